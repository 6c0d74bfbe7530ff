// The handle interface over libavcodec: MPEG-4 video, H.264 and MJPEG.

#include "dorvex/codec/CFfmpegVideoDecoder.h"
#include "dorvex/codec/video_decoder_internal.h"

#include <new>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// codecId is the number the handle reports, which is separate from the AVCodecID that the decoder
// was opened with.
struct FfmpegState {
    int codecId;
    dorvex::CFfmpegVideoDecoder decoder;
};

FfmpegState* StateOf(video_decoder_t* self) {
    return static_cast<FfmpegState*>(self->state);
}

int FfmpegCodecId(video_decoder_t* self) {
    return StateOf(self)->codecId;
}

int FfmpegDecode(video_decoder_t* self, video_decoder_io_t* io) {
    dorvex::CFfmpegVideoDecoder& dec = StateOf(self)->decoder;
    // Input that completes no picture counts as a failure here too. io->image is set only on
    // success, and the new image then belongs to the caller.
    if (dec.Decode(io->data, io->size) != dorvex::CFfmpegVideoDecoder::Result::Picture) return VIDEO_DECODER_FAILED;

    // The picture's own size decides; a size iop_yuv420_t cannot hold fails.
    iop_yuv420_t* image = iop_yuv420_create(dec.PictureWidth(), dec.PictureHeight());
    if (!image) return VIDEO_DECODER_FAILED;
    const int w = image->width;
    const int h = image->height;
    uint8_t* y = image->data;
    // The planes lie one after another: for 640 x 480, U starts at 307200 and V at 384000.
    uint8_t* u = y + w * h;
    uint8_t* v = y + w * h * 5 / 4;
    if (!dec.CopyPicture(y, u, v, w, w / 2)) {
        iop_yuv420_destroy(image);
        return VIDEO_DECODER_FAILED;
    }
    image->full_range = dec.PictureIsFullRange() ? 1 : 0;
    io->image = image;
    return VIDEO_DECODER_OK;
}

void FfmpegDestroy(video_decoder_t** self) {
    // The state goes first, because it is reached through the handle.
    delete StateOf(*self);
    delete *self;
}

video_decoder_t* CreateFfmpegHandle(int avCodecId, int codecId) {
    dorvex::QuietAvLog();
    auto* handle = new (std::nothrow) video_decoder_t{FfmpegCodecId, FfmpegDecode, FfmpegDestroy, nullptr};
    if (!handle) return nullptr;
    // CFfmpegVideoDecoder can be neither copied nor moved, so it is built in place inside the
    // state. If libavcodec's decoder did not open, a handle is still returned, and its decode
    // calls then report VIDEO_DECODER_FAILED.
    auto* state = new (std::nothrow) FfmpegState{codecId, dorvex::CFfmpegVideoDecoder(avCodecId)};
    if (!state) {
        delete handle;
        return nullptr;
    }
    handle->state = state;
    return handle;
}

}  // namespace

extern "C" {

video_decoder_t* video_decoder_ffmpeg_mpeg4_create(void) {
    return CreateFfmpegHandle(AV_CODEC_ID_MPEG4, VIDEO_CODEC_ID_MPEG4);
}

video_decoder_t* video_decoder_h264_create(void) {
    return CreateFfmpegHandle(AV_CODEC_ID_H264, VIDEO_CODEC_ID_H264);
}

video_decoder_t* video_decoder_jpeg_create(void) {
    return CreateFfmpegHandle(AV_CODEC_ID_MJPEG, VIDEO_CODEC_ID_MJPEG);
}

}  // extern "C"
