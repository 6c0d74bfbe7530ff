# Media files: recordings read and decoded into DATA_PACKETs.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataPacket.cpp)
