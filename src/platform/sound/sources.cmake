# The sound layer: PortAudio capture and playback, the silent output, sound
# files through libsndfile and the fake backend of tests.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FakeSoundBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortAudioBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SilentOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SoundFile.cpp)
target_link_libraries(platform PRIVATE PkgConfig::PORTAUDIO PkgConfig::SNDFILE)
