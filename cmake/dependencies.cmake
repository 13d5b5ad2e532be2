find_package(PkgConfig REQUIRED)

set(missing_libraries "")

# Makes the target PkgConfig::<name>, or notes the library as missing.
macro(velmo_require name module)
  pkg_check_modules(${name} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${name}_FOUND)
    list(APPEND missing_libraries "${module}")
  endif()
endmacro()

velmo_require(fontconfig fontconfig)
velmo_require(gio gio-unix-2.0>=2.74)
velmo_require(gtk gtk+-3.0)
velmo_require(json json-c)
velmo_require(pango pangocairo)
velmo_require(pixbuf gdk-pixbuf-2.0)
velmo_require(soup libsoup-3.0)
velmo_require(webkit webkit2gtk-4.1)
velmo_require(webkit_extension webkit2gtk-web-extension-4.1)
velmo_require(x11 x11)
velmo_require(xext xext)
velmo_require(xtst xtst)

if(missing_libraries)
  list(JOIN missing_libraries ", " missing_libraries)
  message(FATAL_ERROR "Install the development files of: ${missing_libraries}")
endif()
