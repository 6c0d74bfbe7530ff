# The profile list (profiles.xml and its auto-login choice), the profile-name
# check, LIST files, CXMLParser and the rules of opening a profile; shared by
# velmora, fennick and quillet.
target_sources(cms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CXMLParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileLogin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileName.cpp)
