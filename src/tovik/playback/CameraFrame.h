#pragma once

// A decoded camera frame as the playback stream queues and hands it out.

#include <memory>

#include "dorvex/codec/cm_camera_frame.h"

namespace tovik {

// Frees a decoded camera frame.
struct CameraFrameDeleter {
    void operator()(cm_camera_frame_t* frame) const { cm_camera_frame_destroy(&frame); }
};
using CameraFramePtr = std::unique_ptr<cm_camera_frame_t, CameraFrameDeleter>;

// Status bits of a decoded camera frame.
enum CameraFrameStatus : int {
    FRAME_STATUS_NO_SIGNAL = 1,
    FRAME_STATUS_MOTION = 2,
    FRAME_STATUS_MASKING = 4,
    FRAME_STATUS_SCENE_CHANGE = 8,
};

}  // namespace tovik
