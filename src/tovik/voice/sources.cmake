# The two-way audio call and its packets.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CVoiceCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoiceProtocol.cpp)
