# Events of the video windows as plain logic: the running lists, the status
# comparison, the main window's event decision and the alarm sounds.
target_sources(qenodvr PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlarmSounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogEventDecision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogRing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusDiff.cpp)
