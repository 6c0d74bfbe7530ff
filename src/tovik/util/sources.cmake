# Shared utilities of the device library: version numbers, host-name lookup
# and UTF-8 / wide text conversion.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HostName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextConvert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionText.cpp)
