# `cmake --install BUILD --prefix DIR` lays out DIR as the staged tree, so that the runtime finds
# what it needs where it looks: its libraries beside each other in bin/, the skin in
# webappwin_res/ beside the folder of the running program. A host of one's own is built against
# include/velmo/ with lib/pkgconfig/velmo.pc or lib/cmake/Velmo/, and placed in bin/.

# What a host includes: the sdk headers and the few headers of the platform layer that they and
# the host's message loop need. Each stands alone; the installed-SDK test compiles them one by one.
set(VELMO_SDK_HEADERS
    sdk/inc/host_link.h
    sdk/inc/run_info.h
    sdk/inc/velmo_param.h
    sdk/inc/webapp_exports.h
    platform/base/delete_soon.h
    platform/base/geometry.h
    platform/base/text.h
    platform/base/window_handle.h
    platform/graphics/device_context.h
    platform/window/message.h
    platform/window/message_loop.h)

# The libraries that a host links: the message loop and the text helpers of the packets.
set(VELMO_HOST_LIBRARIES velmo_window velmo_base)

install(TARGETS velmo-shell RUNTIME DESTINATION bin)
install(TARGETS webapp velmo_base velmo_window velmo_graphics velmo_page velmo_control velmo_http
                velmo_perflog velmo_webkit LIBRARY DESTINATION bin)
install(TARGETS velmo_page_extension LIBRARY DESTINATION bin/page-extension)
install(DIRECTORY "${VELMO_STAGE_DIR}/webappwin_res" "${VELMO_STAGE_DIR}/demo" DESTINATION .)

foreach(header IN LISTS VELMO_SDK_HEADERS)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES "${PROJECT_SOURCE_DIR}/${header}" DESTINATION "include/velmo/${folder}")
endforeach()

list(TRANSFORM VELMO_HOST_LIBRARIES PREPEND "-l" OUTPUT_VARIABLE VELMO_HOST_LINK_FLAGS)
list(JOIN VELMO_HOST_LINK_FLAGS " " VELMO_HOST_LINK_FLAGS)
list(TRANSFORM VELMO_HOST_LIBRARIES APPEND ".so" OUTPUT_VARIABLE VELMO_HOST_LIBRARY_FILES)
list(TRANSFORM VELMO_HOST_LIBRARY_FILES PREPEND "lib")

configure_file(cmake/velmo.pc.in velmo.pc @ONLY)
configure_file(cmake/VelmoConfig.cmake.in VelmoConfig.cmake @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/velmo.pc" DESTINATION lib/pkgconfig)
install(FILES "${PROJECT_BINARY_DIR}/VelmoConfig.cmake" DESTINATION lib/cmake/Velmo)
