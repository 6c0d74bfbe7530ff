# Backslash-path access to the device's XML replies over TinyXML.
target_sources(tovik PRIVATE ${CMAKE_CURRENT_LIST_DIR}/XmlPath.cpp ${CMAKE_CURRENT_LIST_DIR}/XmlBounds.cpp)
target_link_libraries(tovik PUBLIC PkgConfig::TINYXML)
