#pragma once

// One decoded playback frame on its way from the playback stream's decoding
// thread to its drawing side. dorvex only makes and frees it.

#include "dorvex/codec/iop_yuv420.h"

#include <cstdint>

extern "C" {

typedef struct cm_camera_frame_t {
    int camera;
    iop_yuv420_t* image;  // owned by the record
    int64_t time_ms;
    int time_correction_ms;  // added to time_ms by the reader
    int timestamp_corner;
    char camera_name[128];  // zero-terminated
    int name_corner;
    int status;  // no signal, motion, masking and scene-change bits, as the playback stream sets them
} cm_camera_frame_t;

// A record with every field zero; null when memory is short.
cm_camera_frame_t* cm_camera_frame_create(void);

// Frees the record and its image and sets *frame to null; null is ignored.
void cm_camera_frame_destroy(cm_camera_frame_t** frame);

}  // extern "C"
