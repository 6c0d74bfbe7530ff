#pragma once

// Rescaling pictures: the "Resize" filter and the routine under it, which
// the analysis filters use too.

#include "dorvex/image-op/filter.h"

extern "C" {

// Interpolation kinds of the resize routine; any other value is bilinear.
enum {
    IOP_RESIZE_NEAREST = 1,
    IOP_RESIZE_CUBIC = 2,
    IOP_RESIZE_SUPERSAMPLE = 3,  // area averaging, for reductions
    IOP_RESIZE_LANCZOS = 4,
    IOP_RESIZE_LINEAR = 5
};

// Scales all three planes of src to dst's size; 1 on success, 0 when an
// argument is missing or the scaler refuses. A 720 x 240 source (one field
// of a D1 frame) is first reduced to 320 x 240 by averaging 9 columns into
// 4 (2, 2, 2 and 3 of them), chroma alike.
int iop_resize(int kind, const iop_yuv420_t* src, iop_yuv420_t* dst);

// The "Resize" filter: a source of the target size is copied with its
// analysis slots, any other scaled with the kind. Null for a size below 1
// or a kind outside 1..5.
filter_t* filter_resize_create(int width, int height, int kind);
void filter_resize_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_resize_dst_size_get(filter_t* filter, const iop_yuv420_t* src, int* width, int* height);
void filter_resize_destroy(filter_t* filter);

}  // extern "C"
