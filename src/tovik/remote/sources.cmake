# Remote control, device information with its recording time map, the
# event-log query and the camera-tour sequencer.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControlWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CQueryContentHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CRemoteSequencer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteInfoReplies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteLog.cpp)
