# Sound output of recorded audio over the platform's sound layer.
target_sources(dorvex PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CStreamNotifySound.cpp)
