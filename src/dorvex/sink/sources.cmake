# The frame sink: decoded frames to a BGR bitmap with time stamp, camera name
# and picture status.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CVideoFrameSink.cpp)
target_link_libraries(dorvex PUBLIC Qt6::Gui)
