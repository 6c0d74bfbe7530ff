# Recorded files: the record-list query with its file-list reader, the
# recorded-file download and the export object.
target_sources(tovik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DownloadRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryRecordList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RemoteExport.cpp)
