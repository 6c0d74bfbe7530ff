# The profile list (profiles.xml and its auto-login choice), the profile-name
# check, LIST files, CXMLParser, the rules of opening, creating, editing and
# deleting a profile, profile packages, the older server list and the
# carry-over of an older version's profiles; shared by velmora, fennick and
# quillet.
target_sources(cms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CConfigData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CXMLParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileLogin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfilePackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileStaging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfilesLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionMigration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteLeftovers.cpp)
