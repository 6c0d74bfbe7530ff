#pragma once

// The older decoder entry points the media-file readers use. All return 1 on
// success and 0 on failure.

#include "dorvex/codec/codec_frame.h"

extern "C" {

typedef struct m4vdec_t m4vdec_t;
typedef struct vdec_ffmpeg_t vdec_ffmpeg_t;

// MPEG-4 video over xvidcore. Bit 0 of *options (when options is not null)
// makes xvidcore run without processor-specific code, for the whole process.
// Null when xvidcore cannot be set up.
m4vdec_t* m4vdec_create(const int* options);

// Decode with xvidcore's low-delay flag; the output format comes from
// in->flags (I420 for values other than BGR24 and BGRA), rows in->output_stride
// bytes apart. A stream header alone gives 1 with frame type 0 and its size.
int m4vdec_decode(m4vdec_t* handle, const codec_frame_t* in, codec_result_t* out);

// As m4vdec_decode, with luma and chroma deblocking when deblock is not null
// and deringing when dering is not null.
int m4vdec_decode_best(m4vdec_t* handle, const codec_frame_t* in, codec_result_t* out, const void* deblock,
                       const void* dering);

void m4vdec_destroy(m4vdec_t* handle);

// MPEG-4 video and H.264 over libavcodec; null when the codec is missing or
// cannot be opened. Decoding writes I420 only: other output formats give 0
// (with out filled).
vdec_ffmpeg_t* m4vdec_ffmpeg_create(void);
vdec_ffmpeg_t* h264dec_ffmpeg_create(void);
int m4vdec_ffmpeg_decode(vdec_ffmpeg_t* handle, const codec_frame_t* in, codec_result_t* out);
int h264dec_ffmpeg_decode(vdec_ffmpeg_t* handle, const codec_frame_t* in, codec_result_t* out);
void m4vdec_ffmpeg_destroy(vdec_ffmpeg_t* handle);
void h264dec_ffmpeg_destroy(vdec_ffmpeg_t* handle);

}  // extern "C"
