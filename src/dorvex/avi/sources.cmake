# The AVI writer over libavformat's muxer (and libavcodec's MJPEG encoder).
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CStreamToAvi.cpp)
target_link_libraries(dorvex PRIVATE PkgConfig::FFMPEG)
