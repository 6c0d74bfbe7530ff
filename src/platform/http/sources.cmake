# The HTTP client layer over libcurl: blocking requests with the time-outs,
# watchdog and abort the device links need.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpGetWithTimeout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testconnect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpHeaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HostLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HttpTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PercentEncode.cpp)
target_link_libraries(platform PRIVATE CURL::libcurl)
