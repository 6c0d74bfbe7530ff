#pragma once

// JPEG pictures of MJPEG recordings: decoding from memory over libjpeg and
// encoding I420 pictures over libavcodec's MJPEG encoder.

#include "dorvex/codec/codec_frame.h"

extern "C" {

typedef struct jpegdec_t jpegdec_t;
typedef struct jpegenc_t jpegenc_t;

enum {
    JPEGDEC_MAX_WIDTH = 2592,
    JPEGDEC_MAX_HEIGHT = 1944,
};

// `unused` is ignored. Null when memory is short.
jpegdec_t* jpegdec_create(void* unused);

// Decodes in->data (in->size bytes) into in->output in the format of in's
// colour bits: CODEC_FRAME_I420 (even sizes only), CODEC_FRAME_BGR24 or
// CODEC_FRAME_RGB24, rows packed. 1 with out holding frame type 0 and the
// size; 0 for corrupt data, another format, a picture over 2592 x 1944 or one
// that does not fit in->output_size (nothing written then). Data that ends
// early or is corrupt is completed with grey, unless in->flags has
// CODEC_FRAME_WHOLE: then it gives 0 (with part of the picture written).
// After a failure the handle may be reused, though callers re-create it.
int jpegdec_decode(jpegdec_t* handle, const codec_frame_t* in, codec_result_t* out);

void jpegdec_destroy(jpegdec_t* handle);

// The quantiser the encoder uses for `quality` (0..100): 24 - quality / 4,
// limited to 3..12.
int jpegenc_quantiser(int quality);

// An encoder of width x height I420 pictures (each 0..8196, frame rate above
// 0, quality 0..100); null for other arguments or when the encoder cannot be
// opened.
jpegenc_t* jpegenc_create(int width, int height, float frame_rate, int quality);

// in->data and in->size name the buffer that receives the JPEG bytes, bit 0
// of in->flags must be set and in->output names the I420 picture. 1 with out
// holding frame type 1, the byte count and the size; 0 for a null handle, a
// clear bit 0 or a failed encode.
int jpegenc_encode(jpegenc_t* handle, const codec_frame_t* in, codec_result_t* out);

void jpegenc_destroy(jpegenc_t* handle);

}  // extern "C"
