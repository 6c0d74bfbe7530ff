// The handle interface over xvidcore (MPEG-4 video).

#include "dorvex/codec/CXvidDecoder.h"
#include "dorvex/codec/video_decoder_internal.h"

#include <new>

#include <xvid.h>

namespace {

struct XvidState {
    dorvex::CXvidDecoder decoder;
    int width = 0;  // 0 until the stream's header has been seen
    int height = 0;
};

XvidState* XvidStateOf(video_decoder_t* self) {
    return static_cast<XvidState*>(self->state);
}

int XvidCodecId(video_decoder_t*) {
    return VIDEO_CODEC_ID_MPEG4;
}

// Steps through the loaded frame until a picture comes out, at most five times. On a new stream
// the size is still 0, so there is no image at first; a header step supplies the size and the
// image, and a later step fills it. On success the image passes to the caller through io->image,
// and on failure the caller's own pointer stays there.
int XvidDecode(video_decoder_t* self, video_decoder_io_t* io) {
    constexpr int kFlags = XVID_LOWDELAY | XVID_DEBLOCKY | XVID_DEBLOCKUV | XVID_DERINGY | XVID_DERINGUV;
    constexpr int kAttempts = 5;
    XvidState* s = XvidStateOf(self);
    iop_yuv420_t* const callers = io->image;

    s->decoder.Load(io->data, io->size);
    iop_yuv420_t* image = s->width && s->height ? iop_yuv420_create(s->width, s->height) : nullptr;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        dorvex::CXvidDecoder::Output out;
        if (image) out = {XVID_CSP_I420, image->data, image->width};
        const dorvex::CXvidDecoder::Step step = s->decoder.DecodeStep(kFlags, out);
        if (step.kind == dorvex::CXvidDecoder::Kind::Failed) break;
        if (step.kind == dorvex::CXvidDecoder::Kind::Header) {
            if (step.width > 0 && step.height > 0) {
                // A new stream header may change the size; a size that
                // iop_yuv420_t cannot hold leaves no output for the frame.
                s->width = step.width;
                s->height = step.height;
                iop_yuv420_destroy(image);
                image = iop_yuv420_create(s->width, s->height);
            }
            continue;
        }
        if (step.kind == dorvex::CXvidDecoder::Kind::Picture) {
            // The picture was decoded without an output, so there is nothing to hand over.
            if (!image) break;
            io->image = image;
            return VIDEO_DECODER_OK;
        }
    }
    iop_yuv420_destroy(image);
    io->image = callers;
    return VIDEO_DECODER_FAILED;
}

void XvidDestroy(video_decoder_t** self) {
    // Deleting the state also destroys the xvidcore instance, through CXvidDecoder's destructor.
    delete XvidStateOf(*self);
    delete *self;
}

}  // namespace

extern "C" {

video_decoder_t* video_decoder_mpeg4_create(void) {
    // xvidcore's global set-up has to come before an instance is created. The handle is made last,
    // so a failure at any step has only the state to release.
    if (!dorvex::InitXvid(0)) return nullptr;
    auto* state = new (std::nothrow) XvidState;
    if (!state) return nullptr;
    if (!state->decoder.Open()) {
        delete state;
        return nullptr;
    }
    auto* handle = new (std::nothrow) video_decoder_t{XvidCodecId, XvidDecode, XvidDestroy, state};
    if (!handle) delete state;
    return handle;
}

}  // extern "C"
