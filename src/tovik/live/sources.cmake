# The live session: its thread and control client, the data link and the
# reassembly of the data flow's packets. The image store (store/) has a list
# of its own.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CCrmRequest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CDataLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CLiveSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CPacketAssembler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveLog.cpp)
target_link_libraries(tovik PUBLIC pugixml::pugixml)
