// The media-file decoder entry points over xvidcore and libavcodec.

#include "dorvex/codec/m4vdec.h"

#include "dorvex/codec/CFfmpegVideoDecoder.h"
#include "dorvex/codec/CXvidDecoder.h"
#include "dorvex/codec/video_decoder_internal.h"

#include <cstdio>
#include <new>

#include <xvid.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

// The size is kept between calls because a stream header and its pictures are reported by separate
// decode calls.
struct m4vdec_t {
    dorvex::CXvidDecoder decoder;
    int width = 0;  // size of the last stream header, 0 before one
    int height = 0;
};

struct vdec_ffmpeg_t {
    explicit vdec_ffmpeg_t(int avCodecId) : decoder(avCodecId) {}
    dorvex::CFfmpegVideoDecoder decoder;
};

namespace {

// Bytes an output of the given format needs for a picture of w x h with
// rows stride bytes apart; -1 when the stride cannot hold a row.
long long OutputBytes(int colourSpace, int stride, int w, int h) {
    switch (colourSpace) {
        case XVID_CSP_BGR:
            if (stride < w * 3) return -1;
            return (long long)stride * h;
        case XVID_CSP_BGRA:
            if (stride < w * 4) return -1;
            return (long long)stride * h;
        // Planar output has chroma rows of stride / 2: 352 x 288 with stride 352 needs 101376 + 2
        // * 176 * 144 = 152064 bytes. The sum is done in 64 bits so that a large stride cannot
        // overflow it.
        default:
            if (stride < w) return -1;
            return (long long)stride * h + 2LL * (stride / 2) * (h / 2);
    }
}

int XvidColourSpace(int flags) {
    switch (flags & CODEC_FRAME_FORMAT_MASK) {
        case CODEC_FRAME_BGR24:
            return XVID_CSP_BGR;
        case CODEC_FRAME_BGRA:
            return XVID_CSP_BGRA;
        // CODEC_FRAME_RGB24 also ends up here and is written as I420.
        default:
            return XVID_CSP_I420;
    }
}

int FrameTypeOf(int xvidType) {
    switch (xvidType) {
        case XVID_TYPE_IVOP:
            return 1;
        case XVID_TYPE_PVOP:
            return 2;
        case XVID_TYPE_BVOP:
            return 3;
        case XVID_TYPE_SVOP:
            return 2;  // a sprite frame is predicted from the last one
        case 5:
            return 4;
        // An unknown type counts as predicted, so it is not taken for a key frame.
        default:
            return 2;
    }
}

// Loads the input once, then steps the decoder until it reports a header, a picture or a failure.
// Six steps without any of these give 0, which bounds the loop.
int XvidMediaDecode(m4vdec_t* h, const codec_frame_t* in, codec_result_t* out, int flags) {
    constexpr int kAttempts = 6;
    if (!h || !in || !out) return 0;
    h->decoder.Load(in->data, in->size);
    const int colourSpace = XvidColourSpace(in->flags);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // xvidcore writes a picture of the size of the last stream header;
        // an output buffer that cannot hold it gets nothing written.
        dorvex::CXvidDecoder::Output output;
        // Without an output buffer the stride and size checks are skipped and the step gets a
        // default Output.
        if (in->output) {
            const long long need = h->width ? OutputBytes(colourSpace, in->output_stride, h->width, h->height) : 0;
            // Refused before the step runs, so out is not filled.
            if (need < 0 || need > in->output_size) return 0;
            output = {colourSpace, in->output, in->output_stride};
        }
        const dorvex::CXvidDecoder::Step step = h->decoder.DecodeStep(flags, output);
        switch (step.kind) {
            case dorvex::CXvidDecoder::Kind::Failed:
                return 0;
            case dorvex::CXvidDecoder::Kind::Nothing:
                // Continues the for loop, not the switch, and uses up one attempt.
                continue;
            case dorvex::CXvidDecoder::Kind::Header:
                // Remembered for the size check and the result of later pictures. The call returns
                // without a picture; consumed tells the caller how much of the input the header
                // took.
                h->width = step.width;
                h->height = step.height;
                *out = {0, step.consumed, step.width, step.height};
                return 1;
            // The size comes from the last header, not from this step.
            case dorvex::CXvidDecoder::Kind::Picture:
                *out = {FrameTypeOf(step.xvidType), step.consumed, h->width, h->height};
                return 1;
        }
    }
    return 0;
}

vdec_ffmpeg_t* CreateFfmpegMediaDecoder(int avCodecId) {
    dorvex::QuietAvLog();
    auto* h = new (std::nothrow) vdec_ffmpeg_t(avCodecId);
    // The constructor cannot report failure, so a codec that did not open is noticed here and
    // becomes a null handle.
    if (h && !h->decoder.IsOpen()) {
        delete h;
        return nullptr;
    }
    return h;
}

// Has three outcomes: an error gives 0 with out untouched; no picture, another output format or a
// buffer that is too small gives 0 with out filled; a copied picture gives 1.
int FfmpegMediaDecode(vdec_ffmpeg_t* h, const codec_frame_t* in, codec_result_t* out) {
    constexpr int kRetries = 4;
    if (!h || !in || !out || !in->data || !in->output) return 0;
    using Result = dorvex::CFfmpegVideoDecoder::Result;
    // The same input is decoded at most five times: here and in up to four retries.
    Result r = h->decoder.Decode(in->data, in->size);
    // A first key frame may only prime the decoder; giving it the same input
    // again brings its picture out.
    for (int retry = 0; r == Result::NoPicture && h->decoder.PictureIsKeyFrame() && retry < kRetries; ++retry) {
        r = h->decoder.Decode(in->data, in->size);
    }
    if (r == Result::Error) {
        std::fputs("Error while decoding frame\n", stderr);
        return 0;
    }
    // Without a picture the codec context's size is reported, so out is filled even though the
    // call returns 0.
    const int w = r == Result::Picture ? h->decoder.PictureWidth() : h->decoder.ContextWidth();
    const int ht = r == Result::Picture ? h->decoder.PictureHeight() : h->decoder.ContextHeight();
    *out = {h->decoder.PictureIsKeyFrame() ? 1 : 0, in->size, w, ht};
    if (r != Result::Picture || (in->flags & CODEC_FRAME_FORMAT_MASK) != CODEC_FRAME_I420) return 0;

    // Packed I420: 1280 x 720 needs 921600 + 2 * 230400 = 1382400 bytes. Odd sizes round the
    // chroma planes down.
    const long long lumaBytes = (long long)w * ht;
    const long long chromaBytes = (long long)(w / 2) * (ht / 2);
    if (lumaBytes + 2 * chromaBytes > in->output_size) return 0;
    uint8_t* y = in->output;
    uint8_t* u = y + lumaBytes;
    uint8_t* v = u + chromaBytes;
    // Rows are w and w / 2 bytes apart; in->output_stride is not used on this path.
    return h->decoder.CopyPicture(y, u, v, w, w / 2) ? 1 : 0;
}

}  // namespace

extern "C" {

m4vdec_t* m4vdec_create(const int* options) {
    // xvidcore's global setup has to succeed before a decoder is opened. Null options count as 0.
    if (!dorvex::InitXvid(options ? *options : 0)) return nullptr;
    auto* h = new (std::nothrow) m4vdec_t;
    if (h && !h->decoder.Open()) {
        delete h;
        return nullptr;
    }
    return h;
}

int m4vdec_decode(m4vdec_t* handle, const codec_frame_t* in, codec_result_t* out) {
    return XvidMediaDecode(handle, in, out, XVID_LOWDELAY);
}

// deblock and dering act as switches: they are compared with null and not read through.
int m4vdec_decode_best(m4vdec_t* handle, const codec_frame_t* in, codec_result_t* out, const void* deblock,
                       const void* dering) {
    int flags = XVID_LOWDELAY;
    if (deblock) flags |= XVID_DEBLOCKY | XVID_DEBLOCKUV;
    if (dering) flags |= XVID_DERINGY | XVID_DERINGUV;
    return XvidMediaDecode(handle, in, out, flags);
}

void m4vdec_destroy(m4vdec_t* handle) {
    delete handle;
}

// The codec is chosen here, at creation. Decoding and destroying are the same code for both kinds
// of handle.
vdec_ffmpeg_t* m4vdec_ffmpeg_create(void) {
    return CreateFfmpegMediaDecoder(AV_CODEC_ID_MPEG4);
}
vdec_ffmpeg_t* h264dec_ffmpeg_create(void) {
    return CreateFfmpegMediaDecoder(AV_CODEC_ID_H264);
}

int m4vdec_ffmpeg_decode(vdec_ffmpeg_t* handle, const codec_frame_t* in, codec_result_t* out) {
    return FfmpegMediaDecode(handle, in, out);
}

int h264dec_ffmpeg_decode(vdec_ffmpeg_t* handle, const codec_frame_t* in, codec_result_t* out) {
    return FfmpegMediaDecode(handle, in, out);
}

void m4vdec_ffmpeg_destroy(vdec_ffmpeg_t* handle) {
    delete handle;
}
void h264dec_ffmpeg_destroy(vdec_ffmpeg_t* handle) {
    delete handle;
}

}  // extern "C"
