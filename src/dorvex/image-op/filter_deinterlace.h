#pragma once

// Deinterlacing: interlaced cameras take the even and the odd lines of a
// frame 1/50 or 1/60 s apart, so moving objects show combs.
//
// - "deinterlace even only" (kind 0, in place): the odd lines are dropped and
//   rebuilt from the even lines; even lines stay, odd line 2k+1 becomes the
//   rounded mean of even lines 2k and 2k+2 (the last line repeats the one
//   above it). All three planes.
// - "deinterlace weave" (kind 1, in place): each luma line but the last
//   becomes the truncated mean of itself and the (unchanged) next line.
// - "deinterlace 2frame": motion adaptive against the previous frame.
// - "deinterlace triangle": every plane through a vertical three-tap kernel.

#include "dorvex/image-op/filter.h"

extern "C" {

// Kind 0 even-only, kind 1 weave; null for any other kind.
filter_t* filter_deinterlace_create(int kind);
void filter_deinterlace_even_only(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_deinterlace_weave(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_deinterlace_destroy(filter_t* filter);

// The motion-adaptive filter. Lines parity, parity + 2, ... are rebuilt,
// the others kept. A pixel moves when the threshold is 0, when there is no
// previous frame of the same size, or when it or a pixel above or below it
// differs from the previous frame by more than the threshold. Still pixels
// keep their value; moving ones are interpolated (integer or floating taps,
// with or without the previous frame's lines) or, in mark mode, painted 235
// (luma) / 128 (chroma). Null when an argument is outside its range
// (parity 0..1, threshold 0..255, the three switches 0..1).
filter_t* filter_deinterlace_2frame_create(int parity, int threshold, int precise, int temporal, int mark);
void filter_deinterlace_2frame_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_deinterlace_2frame_destroy(filter_t* filter);

// The triangle kernel: line y of a plane becomes
//   ((256 - w) * (r[y-1] + r[y+1]) + 2 * w * r[y] + 256) >> 9
// with w the centre weight limited to 0..256 and the edge lines repeated
// beyond the plane. w = 256 keeps the picture; w = 128 gives the vertical
// [1 2 1] / 4 blend; w = 0 replaces each line by the mean of its neighbours.
filter_t* filter_deinterlace_triangle_create(int centre_weight);
void filter_deinterlace_triangle(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_deinterlace_triangle_destroy(filter_t* filter);

}  // extern "C"
