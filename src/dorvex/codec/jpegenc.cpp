/*
 * Encodes I420 pictures to JPEG with libavcodec's MJPEG encoder at one fixed quantiser. Creation
 * sets the size, quality and time base for the life of the handle; each encode lends the caller's
 * planes to a reused frame and copies the resulting packet into the caller's buffer.
 */
#include "dorvex/codec/CFfmpegVideoDecoder.h"
#include "dorvex/codec/jpeg_codec.h"

#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

struct jpegenc_t {
    AVCodecContext* ctx = nullptr;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;
    int height = 0;

    // Also runs on a half-built handle when jpegenc_create fails; the libav free functions accept
    // pointers to null.
    ~jpegenc_t() {
        avcodec_free_context(&ctx);
        if (picture) {
            // The planes are the caller's; only the record is ours.
            for (auto& plane : picture->data) plane = nullptr;
        }
        av_frame_free(&picture);
        av_packet_free(&packet);
    }
};

extern "C" {

// Quality 60 gives 24 - 15 = 9. Everything from 84 up gives 3, and everything from 51 down gives
// 12.
int jpegenc_quantiser(int quality) {
    int q = 24 - quality / 4;
    if (q < 3) q = 3;
    if (q > 12) q = 12;
    return q;
}

jpegenc_t* jpegenc_create(int width, int height, float frame_rate, int quality) {
    constexpr int kMaxSide = 8196;
    // Written as a negated comparison so that NaN is refused too. Rates below 1 would truncate to
    // a zero denominator in time_base.
    if (width < 0 || width > kMaxSide || height < 0 || height > kMaxSide || quality < 0 ||
        quality > 100 || !(frame_rate >= 1.0f)) {
        return nullptr;
    }
    dorvex::QuietAvLog();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        std::fputs("codec not found\n", stderr);
        return nullptr;
    }
    auto* h = new (std::nothrow) jpegenc_t;
    if (!h) return nullptr;
    h->ctx = avcodec_alloc_context3(codec);
    h->picture = av_frame_alloc();
    h->packet = av_packet_alloc();
    if (!h->ctx || !h->picture || !h->packet) {
        delete h;
        return nullptr;
    }
    h->width = width;
    h->height = height;
    h->ctx->width = width;
    h->ctx->height = height;
    h->ctx->time_base = AVRational{1, int(frame_rate)};
    h->ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // Equal limits leave rate control no choice of quantiser. global_quality takes the same value
    // in libavcodec's lambda units.
    h->ctx->qmin = h->ctx->qmax = jpegenc_quantiser(quality);
    h->ctx->flags |= AV_CODEC_FLAG_QSCALE;
    h->ctx->global_quality = h->ctx->qmin * FF_QP2LAMBDA;
    if (avcodec_open2(h->ctx, codec, nullptr) < 0) {
        std::fputs("could not open codec\n", stderr);
        delete h;
        return nullptr;
    }
    return h;
}

int jpegenc_encode(jpegenc_t* h, const codec_frame_t* in, codec_result_t* out) {
    if (!h || !in || !out || !(in->flags & 1) || !in->data || !in->output || in->size <= 0) return 0;
    AVFrame* f = h->picture;
    const long lumaSize = long(h->width) * h->height;
    f->format = AV_PIX_FMT_YUVJ420P;
    f->width = h->width;
    f->height = h->height;
    // Planes lie back to back: at 640 x 480, U starts at byte 307200 and V at 384000.
    f->data[0] = in->output;
    f->data[1] = in->output + lumaSize;
    f->data[2] = in->output + lumaSize + lumaSize / 4;
    f->linesize[0] = h->width;
    f->linesize[1] = f->linesize[2] = h->width / 2;
    // A fixed quantiser: every picture at the quality the encoder was made for.
    f->quality = h->ctx->qmin * FF_QP2LAMBDA;
    // A new frame has no timestamp, so the first picture gets 0 and each later one counts up by
    // one.
    f->pts = f->pts == AV_NOPTS_VALUE ? 0 : f->pts + 1;
    // One picture in, one packet out: if the encoder does not return a packet at once, the call
    // fails.
    int ok = avcodec_send_frame(h->ctx, f) == 0 && avcodec_receive_packet(h->ctx, h->packet) == 0;
    // Done before any return below, so the frame keeps no pointer into the caller's buffer between
    // calls.
    for (auto& plane : f->data) plane = nullptr;
    if (!ok) return 0;
    // in->size is the room in the output buffer. A JPEG that exceeds it is dropped whole, with
    // nothing copied and out left as it was.
    if (h->packet->size > in->size) {
        av_packet_unref(h->packet);
        return 0;
    }
    std::memcpy(in->data, h->packet->data, size_t(h->packet->size));
    out->frame_type = 1;
    out->bytes = h->packet->size;
    out->width = h->width;
    out->height = h->height;
    av_packet_unref(h->packet);
    return 1;
}

void jpegenc_destroy(jpegenc_t* h) { delete h; }

}  // extern "C"
