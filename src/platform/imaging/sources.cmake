# Colour conversion, scaling and mirroring of pictures over libswscale.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImageResizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mirror.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SwsSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Yuv420Converter.cpp)
target_link_libraries(platform PRIVATE PkgConfig::FFMPEG)
