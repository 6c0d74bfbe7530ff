#pragma once

// Input and output records of the media-file decoders and the JPEG coder.

#include <cstdint>

extern "C" {

// Output colour formats in bits 9-11 of codec_frame_t::flags.
enum {
    CODEC_FRAME_I420 = 0x000,   // Y, then U, then V, rows of width and width/2
    CODEC_FRAME_BGR24 = 0x200,  // packed B, G, R
    CODEC_FRAME_BGRA = 0x400,   // packed B, G, R, A
    CODEC_FRAME_RGB24 = 0x800,  // packed R, G, B (JPEG decoding only)
    CODEC_FRAME_FORMAT_MASK = 0xE00,
};

// JPEG decoding: refuse a picture whose data ends early or is corrupt
// instead of completing it with made-up pixels.
enum { CODEC_FRAME_WHOLE = 0x1000 };

typedef struct codec_frame_t {
    uint8_t* data;  // compressed input (the encoder's output buffer)
    int size;
    int flags;
    uint8_t* output;    // decoded picture, owned by the caller
    int output_size;    // bytes the output holds; a picture that needs more is refused
    int output_stride;  // bytes per output row (xvidcore only; libavcodec writes packed rows)
} codec_frame_t;

// Frame types: 0 stream header only, 1 intra, 2 predicted, 3 bidirectional,
// 4 xvidcore's type 5. libavcodec's decoders report 1 for a key frame, 0
// otherwise.
typedef struct codec_result_t {
    int frame_type;
    int bytes;  // input consumed
    int width;
    int height;
} codec_result_t;

}  // extern "C"
