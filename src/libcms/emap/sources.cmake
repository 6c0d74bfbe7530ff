# The e-map graph and its file emap.xml; shared by velmora's viewer and
# quillet.
target_sources(cms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CEmapGraph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CEmapNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmapFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmapLog.cpp)
target_link_libraries(cms PUBLIC pugixml::pugixml)
