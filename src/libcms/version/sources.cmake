# Installed version, version data folder, stored settings version, language.
target_sources(cms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VersionSettings.cpp)
