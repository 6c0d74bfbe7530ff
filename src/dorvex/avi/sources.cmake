# The AVI writer over libavformat's muxer (and libavcodec's MJPEG encoder),
# and the conversion of whole recordings to AVI.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CStreamToAvi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVq5ToAvi.cpp)
target_link_libraries(dorvex PRIVATE PkgConfig::FFMPEG)
