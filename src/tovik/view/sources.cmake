# Views: channel drawing, the multi-channel and single-channel live and
# playback views, analytics overlays, the offscreen bitmap and the camera
# drag format.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyticsGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraMime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CChannelCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMPCView2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMultiChannelPlaybackView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/COffscreenBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LaidOutText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultiChannelView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultiChannelView.h
  ${CMAKE_CURRENT_LIST_DIR}/PictureCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackSplitView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaybackSplitView.h
  ${CMAKE_CURRENT_LIST_DIR}/ScreenLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleChannelMonitorView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SingleChannelPlaybackView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplitView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SplitView.h
  ${CMAKE_CURRENT_LIST_DIR}/ViewFonts.cpp)
