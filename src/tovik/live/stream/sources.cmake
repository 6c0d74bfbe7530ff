# The live stream object (RemoteMonitorStream) over the live session: its
# properties, events and restart policy, the analytics records it keeps and
# the PTZ and output commands it sends through the session.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyticsRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteMonitorStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamCommands.cpp)
