set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# The staged tree works wherever it is copied.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Designated initialisers that leave the other fields at their defaults are house style.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers
                    -fno-semantic-interposition "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
add_link_options(LINKER:--as-needed)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A unique symbol pins its library in memory, and the runtime has to unload.
  add_compile_options(-fno-gnu-unique)
  # GCC 12 reports overlaps that do not exist in std::string concatenation (its bug 105329).
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
  endif()
endif()

# Code that is loaded into another program's process opts out with the target property UNSANITIZED.
if(VELMO_SANITIZE)
  set(sanitized "$<NOT:$<BOOL:$<TARGET_PROPERTY:UNSANITIZED>>>")
  add_compile_options("$<${sanitized}:-fsanitize=address,undefined>"
                      "$<${sanitized}:-fno-sanitize-recover=all>" -fno-omit-frame-pointer)
  add_link_options("$<${sanitized}:-fsanitize=address,undefined>")
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
