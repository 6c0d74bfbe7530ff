# tovik's HTTP links to a DVR and the device queries and commands built on
# them.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteLinkW.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DvrParsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DvrQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkStatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplyBuffer.cpp)
target_link_libraries(tovik PUBLIC pugixml::pugixml)
