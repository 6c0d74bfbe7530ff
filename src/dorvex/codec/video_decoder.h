#pragma once

// The codec-neutral decoder handle through which tovik decodes every live and
// played-back video frame into an iop_yuv420_t picture.

#include "dorvex/codec/iop_yuv420.h"

#include <cstdint>

extern "C" {

// Codec identifiers a handle reports.
enum {
    VIDEO_CODEC_ID_MJPEG = 8,
    VIDEO_CODEC_ID_MPEG4 = 13,
    VIDEO_CODEC_ID_H264 = 28,
};

// Results of video_decoder_decode.
enum {
    VIDEO_DECODER_OK = 0,
    VIDEO_DECODER_FAILED = 3,
};

typedef struct video_decoder_t video_decoder_t;

// One decode call. The caller sets image to null before the call and owns
// (frees with iop_yuv420_destroy) whatever it finds there afterwards.
typedef struct video_decoder_io_t {
    const uint8_t* data;  // one compressed frame
    int size;
    iop_yuv420_t* image;
} video_decoder_io_t;

// Decoders over libavcodec for MPEG-4 video, H.264 and MJPEG. A handle comes
// back even when the codec is missing or refuses to open (every decode on it
// then fails); null only when memory is short.
video_decoder_t* video_decoder_ffmpeg_mpeg4_create(void);
video_decoder_t* video_decoder_h264_create(void);
video_decoder_t* video_decoder_jpeg_create(void);

// MPEG-4 video decoder over xvidcore; null when xvidcore cannot be set up.
// It learns the picture size from the stream's header, so a first frame that
// carries the header in front of its picture decodes in one call.
video_decoder_t* video_decoder_mpeg4_create(void);

// Decodes one frame: VIDEO_DECODER_OK with a new picture in io->image, or
// VIDEO_DECODER_FAILED with io->image as the caller left it (a picture the
// decoder made on the way is freed). A picture that cannot be represented as
// iop_yuv420_t (too large, or a side that is not a multiple of 4) fails. The
// input is copied before decoding, so it needs no padding after its end.
int video_decoder_decode(video_decoder_t* decoder, video_decoder_io_t* io);

// VIDEO_CODEC_ID_*; 0 for null.
int video_decoder_codecid_get(video_decoder_t* decoder);

// Frees the handle and sets *decoder to null; null and a null handle are
// ignored.
void video_decoder_destroy(video_decoder_t** decoder);

// Key-frame tests. Each reads the first five bytes of one compressed frame
// (the caller guarantees that many) and returns 1 for a key frame, else 0.
// MPEG-4: 00 00 01 followed by B0 (sequence start), 20 (layer start) or B6
// (picture start) with an intra picture. H.264: 00 00 01 and a sequence
// parameter set. JPEG: always 1.
int vdec_mpeg4_frametype_get(const uint8_t* data);
int vdec_h264_frametype_get(const uint8_t* data);
int vdec_jpeg_frametype_get(const uint8_t* data);

}  // extern "C"
