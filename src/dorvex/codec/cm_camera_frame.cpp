/*
 * Allocates camera frames zero-filled and destroys them together with their image, clearing the
 * caller's pointer so that a repeated destroy does nothing.
 */
#include "dorvex/codec/cm_camera_frame.h"

#include <cstdlib>

extern "C" {

cm_camera_frame_t* cm_camera_frame_create(void) {
    return static_cast<cm_camera_frame_t*>(std::calloc(1, sizeof(cm_camera_frame_t)));
}

void cm_camera_frame_destroy(cm_camera_frame_t** frame) {
    if (!frame || !*frame) return;
    iop_yuv420_destroy((*frame)->image);
    std::free(*frame);
    *frame = nullptr;
}

}  // extern "C"
