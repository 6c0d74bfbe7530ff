# The remote configuration objects: RemoteSetup (setup generations 2 and 3)
# and RemoteSetup4 (generation 4), their shared transfer (link, judges, form)
# and, one file per family, the record members over the loaded tree.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlarmModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlarmSenders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlarmTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlarmWords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraClass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigLink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetupAlarms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetupCameras.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetupDevices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetupSchedules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetupUsers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4Alarms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4Cameras.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4Schedules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4System.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteSetup4Users.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupJudges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SetupSession.cpp)
