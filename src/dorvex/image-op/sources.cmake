# Image operations: the privacy mask and the filters over iop_yuv420_t.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/iop_mask.cpp)
