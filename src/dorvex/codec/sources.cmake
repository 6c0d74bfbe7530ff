# Video decoders over xvidcore and libavcodec, the audio decoders, the JPEG
# coder, the shared YUV 4:2:0 picture and the playback frame record.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdpcmPredictor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFfmpegVideoDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXvidDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDecoderFfmpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VideoDecoderXvid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cm_camera_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/g711.cpp
  ${CMAKE_CURRENT_LIST_DIR}/g72x.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegdec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpegenc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/iop_yuv420.cpp
  ${CMAKE_CURRENT_LIST_DIR}/m4vdec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_decoder.cpp)
target_link_libraries(dorvex PRIVATE PkgConfig::FFMPEG PkgConfig::LIBJPEG Xvid::xvidcore)
