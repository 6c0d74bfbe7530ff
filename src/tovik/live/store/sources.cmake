# The live stream's per-camera image store and status block.
# Guarded because the live folder's own list may include it as well.
include_guard(GLOBAL)
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CImageStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamStatusBlock.cpp)
