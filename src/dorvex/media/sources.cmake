# Media files: VQ5 recordings and raw MPEG-4 streams read and decoded into
# DATA_PACKETs.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CMPEG4VideoFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVQ5VideoFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataPacket.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaFileFactory.cpp)
