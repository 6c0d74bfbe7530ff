# The configuration records of a profile and their files (server.xml,
# Velmora.xml), the LIST-file header image, the profile password hash and the
# sealed DVR passwords (in the user's files and in profile packages); shared
# by velmora, fennick and quillet.
target_sources(cms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AesGcm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CmsConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DvrListCommit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DvrSecretBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackageSecretBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PackagedServerXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfilePassword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServerXml.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VelmoraXml.cpp)
target_link_libraries(cms PUBLIC pugixml::pugixml OpenSSL::Crypto)
