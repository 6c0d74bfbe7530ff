#pragma once

// Small video streams encoded with libavcodec inside the tests and
// benchmarks, so no sample files are needed.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace velmora::test {

struct EncodedFrame {
    std::vector<uint8_t> data;
    bool key = false;
};

// Fills frame `index` of a sequence; the frame's planes are allocated.
using FillFrame = std::function<void(AVFrame* frame, int index)>;

// A smooth pattern that moves with the frame index: easy to compress and
// to compare after a lossy round trip.
inline uint8_t PatternLuma(int x, int y, int index) {
    return uint8_t(40 + (x + 2 * y + 3 * index) % 160);
}
inline uint8_t PatternCb(int x, int, int index) {
    return uint8_t(90 + (2 * x + index) % 60);
}
inline uint8_t PatternCr(int x, int y, int) {
    return uint8_t(100 + (x + 3 * y) % 50);
}

inline void FillPattern(AVFrame* f, int index) {
    const int cw = f->width / 2;
    const int ch = f->format == AV_PIX_FMT_YUVJ422P || f->format == AV_PIX_FMT_YUV422P ? f->height : f->height / 2;
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x) f->data[0][y * f->linesize[0] + x] = PatternLuma(x, y, index);
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < cw; ++x) {
            f->data[1][y * f->linesize[1] + x] = PatternCb(x, y, index);
            f->data[2][y * f->linesize[2] + x] = PatternCr(x, y, index);
        }
    }
}

struct EncodeOptions {
    int keyInterval = 12;
    int quantiser = 3;  // fixed quantiser; lower is closer to the source
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    std::vector<std::pair<std::string, std::string>> privateOptions;
};

// Encodes `count` frames with the named libavcodec encoder; empty when the
// encoder is missing or refuses the settings. Every packet is one frame.
inline std::vector<EncodedFrame> EncodeVideo(const char* encoderName, int width, int height, int count,
                                             const EncodeOptions& options = {}, const FillFrame& fill = FillPattern) {
    std::vector<EncodedFrame> out;
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->pix_fmt = options.pixelFormat;
    ctx->gop_size = options.keyInterval;
    ctx->max_b_frames = 0;
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->thread_count = 1;
    if (options.pixelFormat == AV_PIX_FMT_YUVJ420P || options.pixelFormat == AV_PIX_FMT_YUVJ422P) {
        ctx->color_range = AVCOL_RANGE_JPEG;
    }
    for (const auto& [key, value] : options.privateOptions) av_opt_set(ctx->priv_data, key.c_str(), value.c_str(), 0);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return out;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = options.pixelFormat;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            out.push_back(
                {std::vector<uint8_t>(pkt->data, pkt->data + pkt->size), (pkt->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < count; ++i) {
        av_frame_make_writable(frame);
        fill(frame, i);
        frame->pts = i;
        frame->quality = FF_QP2LAMBDA * options.quantiser;
        frame->pict_type = AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

// Mean absolute difference between a decoded plane and the pattern.
inline double PlaneError(const uint8_t* plane, int stride, int w, int h, int index,
                         uint8_t (*expected)(int, int, int)) {
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += std::abs(int(plane[y * stride + x]) - int(expected(x, y, index)));
    return sum / (double(w) * h);
}

}  // namespace velmora::test
