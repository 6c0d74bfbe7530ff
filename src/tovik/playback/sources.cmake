# Remote playback: the record buffers, the two generations of camera
# handlers with their reply readers, and the playback stream object.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioBlockDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDataHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDataHandler2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRecordFetcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Crp2Reply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecodeLanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FramePainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrpReply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mpeg4Headers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PcmChunker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackSound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemotePlaybackStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vq5Capture.cpp)
