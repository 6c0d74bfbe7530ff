# The event database cmslog.mdb: SQLite under the old file name, behind a
# typed interface; no SQL leaves this folder.
target_sources(cms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseFileLock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseRepair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventSchema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventTypes.cpp)
target_link_libraries(cms PUBLIC SQLiteCpp)
