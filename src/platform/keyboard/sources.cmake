# The keyboard layout in force, asked of the X server.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/KeyboardLayout.cpp)
target_link_libraries(platform PRIVATE PkgConfig::X11)
