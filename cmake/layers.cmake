# A layer is one folder and one target. No target has the source tree on its include path: a layer
# sees its own headers and those of the layers that it links, so an upward include does not compile.

set(VELMO_BIN_DIR "${VELMO_STAGE_DIR}/bin")

# Lets the target, and whatever links it, include the given headers by their path in the tree.
function(velmo_publish_headers target scope)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  foreach(header IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH header NORMALIZE)
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE name)
    file(CONFIGURE OUTPUT "${root}/${name}" CONTENT "#include \"${header}\"\n")
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# A staged file finds the staged libraries in its own folder, wherever the tree has been copied. The
# build's own paths lie outside the build folder, where CMake would not make them relative.
function(velmo_find_libraries_beside target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endfunction()

# velmo_add_layer(<target> STATIC|SHARED|MODULE|INTERFACE
#                 [FILES <file>...] [EXPORTS <symbol>...] [PUBLIC <target>...] [PRIVATE <target>...])
#
# FILES defaults to the headers and sources of the current folder. SHARED and MODULE libraries are
# staged. With EXPORTS a library shows those symbols and no others.
function(velmo_add_layer target kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "FILES;EXPORTS;PUBLIC;PRIVATE")
  if(NOT arg_FILES)
    file(GLOB arg_FILES CONFIGURE_DEPENDS *.h *.cc)
  endif()
  set(headers ${arg_FILES})
  list(FILTER headers INCLUDE REGEX "\\.h$")

  add_library(${target} ${kind} ${arg_FILES})
  if(kind STREQUAL "INTERFACE")
    velmo_publish_headers(${target} INTERFACE ${headers})
    target_link_libraries(${target} INTERFACE ${arg_PUBLIC})
    return()
  endif()

  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX)
  velmo_publish_headers(${target} PUBLIC ${headers})
  target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
  if(kind STREQUAL "STATIC")
    return()
  endif()

  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${VELMO_BIN_DIR}")
  velmo_find_libraries_beside(${target})
  if(kind STREQUAL "SHARED")
    # The toolkit and the engine keep callbacks into these libraries for the life of the process.
    target_link_options(${target} PRIVATE LINKER:-z,nodelete)
  endif()
  if(arg_EXPORTS)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    list(JOIN arg_EXPORTS "; " symbols)
    file(CONFIGURE OUTPUT "${script}" CONTENT "{ global: ${symbols}; local: *; };\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${script}")
  endif()
endfunction()
