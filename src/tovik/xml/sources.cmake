# Backslash-path access to the device's XML replies and configuration trees
# over TinyXML.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/XmlPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlBounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XmlTree.cpp)
target_link_libraries(tovik PUBLIC PkgConfig::TINYXML)
