# The image operations over YUV 4:2:0 pictures: the privacy mask, the filter
# list, deinterlacing, enhancement, resizing, analysis and the smart search.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LineGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegionLabeler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bordering_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_analysis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_deinterlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_enhance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_resize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/iop_mask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/iop_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/smart_search.cpp)
