/*
 * Feeds compressed frames to libavcodec and hands back the newest finished picture as planar
 * 4:2:0. Decode copies the input into input_, sends it through packet_ and drains finished frames
 * by way of incoming_ into picture_, which the size and range queries and CopyPicture then read.
 * ctx_ is set only once the constructor has everything it needs, and without it Decode returns an
 * error. A call that completes no picture leaves the earlier one readable.
 */
#include "dorvex/codec/CFfmpegVideoDecoder.h"

#include "platform/imaging/SwsSetup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace dorvex {

namespace {
std::atomic<uint64_t> framesDecoded{0};
}  // namespace

uint64_t CFfmpegVideoDecoder::FramesDecoded() { return framesDecoded.load(std::memory_order_relaxed); }

void QuietAvLog() {
    // The log level belongs to the whole process, not to one decoder; call_once lets threads that
    // create decoders at the same time share a single call.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_PANIC); });
}

CFfmpegVideoDecoder::CFfmpegVideoDecoder(int avCodecId) {
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(avCodecId));
    if (!codec) return;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx) return;
    // If a step below fails, these stay allocated until the destructor frees them; only the local
    // context is released, so ctx_ remains null.
    picture_ = av_frame_alloc();
    incoming_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!picture_ || !incoming_ || !packet_ || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return;
    }
    ctx_ = ctx;
}

CFfmpegVideoDecoder::~CFfmpegVideoDecoder() {
    avcodec_free_context(&ctx_);
    av_frame_free(&picture_);
    av_frame_free(&incoming_);
    if (packet_) packet_->buf = nullptr;  // input_ is released below, not through the packet
    av_packet_free(&packet_);
    av_buffer_unref(&input_);
    platform::FreeSwsContext(&sws_);
}

bool CFfmpegVideoDecoder::FillPacket(const uint8_t* data, int size) {
    const std::size_t need = std::size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    // The decoder drops its reference to the previous input once it has
    // used it, so the buffer is normally reused; a decoder that still holds
    // it gets a fresh one.
    if (!input_ || !av_buffer_is_writable(input_) || std::size_t(input_->size) < need) {
        // A decoder still using the old buffer holds its own reference, so dropping this one does
        // not take the data away from it. The 64 KiB minimum means that a 1000-byte frame gets
        // 65536 bytes and somewhat larger frames can reuse them.
        av_buffer_unref(&input_);
        input_ = av_buffer_alloc(std::max<std::size_t>(need, 64 * 1024));
        if (!input_) return false;
    }
    std::memcpy(input_->data, data, std::size_t(size));
    // A reused buffer can hold bytes of an earlier, longer frame right behind the new data, so the
    // padding is cleared each time.
    std::memset(input_->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // The packet borrows input_ without taking a reference. Decode has to clear buf after sending,
    // or the same reference could be released twice.
    packet_->buf = input_;
    packet_->data = input_->data;
    packet_->size = size;
    return true;
}

bool CFfmpegVideoDecoder::TakeFrames() {
    bool took = false;
    while (avcodec_receive_frame(ctx_, incoming_) == 0) {
        // av_frame_move_ref overwrites its target without releasing it, so the old picture is
        // dropped first. When several frames are waiting, only the last one stays.
        av_frame_unref(picture_);
        av_frame_move_ref(picture_, incoming_);
        took = true;
    }
    return took;
}

CFfmpegVideoDecoder::Result CFfmpegVideoDecoder::Decode(const uint8_t* data, int size) {
    if (!ctx_ || !data || size <= 0) return Result::Error;
    if (!FillPacket(data, size)) return Result::Error;

    bool took = false;
    int ret = avcodec_send_packet(ctx_, packet_);
    if (ret == AVERROR(EAGAIN)) {
        // Pictures of earlier input still wait; take them and send again.
        took = TakeFrames();
        ret = avcodec_send_packet(ctx_, packet_);
    }
    packet_->buf = nullptr;
    packet_->data = nullptr;
    packet_->size = 0;
    if (ret < 0) return Result::Error;
    // Counts input the decoder accepted, whether or not it completes a picture.
    framesDecoded.fetch_add(1, std::memory_order_relaxed);

    // TakeFrames comes first so that it runs even when took is already true; the other way round,
    // || would skip it and leave the new picture waiting.
    took = TakeFrames() || took;
    if (!took) return Result::NoPicture;
    hasPicture_ = true;
    keyFrame_ = picture_->key_frame != 0;
    return Result::Picture;
}

int CFfmpegVideoDecoder::PictureWidth() const {
    return hasPicture_ ? picture_->width : 0;
}
int CFfmpegVideoDecoder::PictureHeight() const {
    return hasPicture_ ? picture_->height : 0;
}
int CFfmpegVideoDecoder::ContextWidth() const {
    return ctx_ ? ctx_->width : 0;
}
int CFfmpegVideoDecoder::ContextHeight() const {
    return ctx_ ? ctx_->height : 0;
}

bool CFfmpegVideoDecoder::PictureIsFullRange() const {
    if (!hasPicture_) return false;
    // The YUVJ formats mean full range by themselves; for other formats the frame's color_range
    // decides.
    switch (picture_->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P:
            return true;
        default:
            return picture_->color_range == AVCOL_RANGE_JPEG;
    }
}

namespace {

void CopyRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows, int srcStep) {
    for (int r = 0; r < rows; ++r) {
        // With srcStep 2, four output rows come from source rows 0, 2, 4 and 6. Only rowBytes are
        // copied, since either stride may be wider than the picture.
        std::memcpy(dst + std::ptrdiff_t(r) * dstStride, src + std::ptrdiff_t(r) * srcStep * srcStride,
                    std::size_t(rowBytes));
    }
}

}  // namespace

bool CFfmpegVideoDecoder::CopyPicture(uint8_t* y, uint8_t* u, uint8_t* v, int yStride, int cStride) {
    if (!hasPicture_) return false;
    const AVFrame* f = picture_;
    const int w = f->width;
    const int h = f->height;
    if (w <= 0 || h <= 0) return false;

    switch (f->format) {
        case AV_PIX_FMT_YUV420P:
        case AV_PIX_FMT_YUVJ420P:
            // Chroma sizes round down, so a 5 x 5 picture yields 2 x 2 chroma samples.
            CopyRows(y, yStride, f->data[0], f->linesize[0], w, h, 1);
            CopyRows(u, cStride, f->data[1], f->linesize[1], w / 2, h / 2, 1);
            CopyRows(v, cStride, f->data[2], f->linesize[2], w / 2, h / 2, 1);
            return true;
        case AV_PIX_FMT_YUVJ422P:
            // MJPEG cameras send full-range 4:2:2; every second chroma row is
            // enough for 4:2:0.
            CopyRows(y, yStride, f->data[0], f->linesize[0], w, h, 1);
            CopyRows(u, cStride, f->data[1], f->linesize[1], w / 2, h / 2, 2);
            CopyRows(v, cStride, f->data[2], f->linesize[2], w / 2, h / 2, 2);
            return true;
        default:
            break;
    }

    // Any other layout goes through libswscale at the range the decoder
    // reports. Odd sizes would make it write chroma rows wider than ours.
    if (w % 2 != 0 || h % 2 != 0) return false;
    // The same range is given for source and target, so PictureIsFullRange also describes the
    // converted planes.
    const bool full = PictureIsFullRange();
    SwsContext* sws = platform::PrepareSwsContext(&sws_, w, h, f->format, full, w, h, AV_PIX_FMT_YUV420P, full,
                                                  platform::ScaleFilter::Linear, true);
    if (!sws) return false;
    platform::SwsTarget target;
    target.data[0] = y;
    target.data[1] = u;
    target.data[2] = v;
    target.stride[0] = yStride;
    target.stride[1] = target.stride[2] = cStride;
    target.rowBytes[0] = w;
    target.rowBytes[1] = target.rowBytes[2] = w / 2;
    target.rows[0] = h;
    target.rows[1] = target.rows[2] = h / 2;
    return platform::ScaleWithinRows(sws, f->data, f->linesize, h, target, swsScratch_);
}

}  // namespace dorvex
