#pragma once

// Filters that improve a picture: temporal noise reduction, histogram
// equalisation, colour adjustment with automatic levels, and sharpening.

#include "dorvex/image-op/filter.h"

extern "C" {

// Noise reduction settings. A negative chroma strength defaults to
// luma * 3/4, a negative second chroma strength to the chroma strength, and
// a negative threshold to half its strength + 1 (tY from luma, tV from
// chroma, tU from the second chroma strength). Mode 0 blends a still pixel
// with the previous frame, any other holds the previous value.
typedef struct filter_noise_reducing_param_t {
    int luma_strength;
    int chroma_strength;
    int chroma2_strength;
    int threshold_y;
    int threshold_v;
    int threshold_u;
    int mode;
} filter_noise_reducing_param_t;

// "dynamic noise reducing", source to destination; null for a negative luma
// strength. A pixel within its plane's threshold of the previous source
// frame takes the previous value (hold) or (3 previous + current + 2) / 4
// (blend). Pictures whose width is not a multiple of 8 pass unchanged.
filter_t* filter_noise_reducing_create(const filter_noise_reducing_param_t* param);
void filter_noise_reducing_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_noise_reducing_destroy(filter_t* filter);

// Histogram equalisation of the luma plane (in place): strength 0..255 (0
// leaves the picture, 255 equalises fully) and the top of the equalised
// scale. Black (0) pixels stay black.
typedef struct filter_histogram_equalization_param_t {
    int strength;
    int range;
} filter_histogram_equalization_param_t;

filter_t* filter_histogram_equalization_create(const filter_histogram_equalization_param_t* param);
void filter_histogram_equalization_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_histogram_equalization_destroy(filter_t* filter);

// Colour adjustment (in place) through one look-up table per plane. All
// twelve values 0 and no modes keep the picture.
typedef struct filter_color_adjustment_param_t {
    double y_contrast;    // 0 neutral, in 1/256 steps
    double y_brightness;  // in 1/256 of the scale
    double y_gamma;       // 0 none
    double y_gain;
    double u_contrast;
    double u_offset;
    double u_unused;
    double u_gain;
    double v_contrast;
    double v_offset;
    double v_unused;
    double v_gain;
    unsigned char range_mode;    // 1 studio to full range, 2 or 3 full to studio range, else none
    unsigned char studio_clamp;  // keep luma in 16..235 and chroma in 16..240
    unsigned char auto_color;    // centre the mean chroma of each picture on 127
    unsigned char auto_levels;   // stretch each picture's luma to 16..236
} filter_color_adjustment_param_t;

filter_t* filter_color_adjustment_create(const filter_color_adjustment_param_t* param);
void filter_color_adjustment_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_color_adjustment_destroy(filter_t* filter);

// "sharpen" (in place): the luma plane inside its one-pixel border through
// the 3 x 3 kernel of 2 at the centre and -1/8 around it, rounded and
// limited to 0..255. The border and the chroma planes stay.
filter_t* filter_sharpen_create(void);
void filter_sharpen(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst);
void filter_sharpen_destroy(filter_t* filter);

}  // extern "C"
