# tovik's module: object map, class factories, registration, the exported
# entry points, and the thread helpers shared by its classes.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CTovikModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DllExports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TovikLog.cpp)
target_link_libraries(tovik PRIVATE ${CMAKE_DL_LIBS})
