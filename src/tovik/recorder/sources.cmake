# The VQ5 recorder: received MPEG-4 frames of one camera into a signed VQ5
# file through dorvex's writer.
target_sources(tovik PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Vq5Recorder.cpp)
