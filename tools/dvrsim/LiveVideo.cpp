/*
 * Paints numbered test pictures, encodes them as MPEG-4 or JPEG, and reads the numbers back from
 * luma. LiveVideo::Frame finds or makes the Loop for a camera and size; the Loop pulls pictures
 * from its LiveVideoEncoder up to the index asked for and keeps them. Video and snapshots both
 * paint through FillTestPicture, so they look alike. ReadFrameMarks samples the same dot layout
 * that DrawFrameMarks paints, so a change to the layout constants or the font affects both. One
 * lock guards the process-wide map of loops, and each Loop encodes under a lock of its own.
 */
#include "LiveVideo.h"

#include <map>
#include <mutex>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace dvrsim {

namespace {

// Rows of the digits 0..9, five dots each, top row first.
constexpr uint8_t kFont[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
constexpr int kFontWidth = 5;
constexpr int kFontHeight = 7;
constexpr int kDigitPitch = kFontWidth + 1;

// Layout in font dots.
constexpr int kDotsAcross = 88;
constexpr int kDotsDown = 60;
// Right and bottom are exclusive. The counter's four digits cover columns 3 to 25 and rows 12 to
// 18, so the box leaves a dark margin around them.
constexpr int kBoxLeft = 2, kBoxTop = 2, kBoxRight = 28, kBoxBottom = 21;
constexpr int kTextLeft = 3;
constexpr int kCameraTop = 3;
constexpr int kCounterTop = 12;
constexpr int kCameraDigits = 2;
constexpr int kCounterDigits = 4;

// Ink and paper lie far to either side of the threshold, so compression noise seldom flips a dot.
constexpr uint8_t kInk = 235;
constexpr uint8_t kPaper = 16;
constexpr uint8_t kThreshold = 128;

struct Geometry {
    int dotWidth;
    int dotHeight;
};

// Integer division: 352x240 gives dots of 4x4 pixels, 704x240 gives 8x4. Below 88 pixels across or
// 60 down a side becomes 0, and the marks can be neither drawn nor read.
Geometry GeometryOf(int width, int height) { return {width / kDotsAcross, height / kDotsDown}; }

void FillDots(uint8_t* luma, int stride, Geometry g, int left, int top, int right, int bottom, uint8_t value) {
    for (int y = top * g.dotHeight; y < bottom * g.dotHeight; ++y) {
        for (int x = left * g.dotWidth; x < right * g.dotWidth; ++x) luma[y * stride + x] = value;
    }
}

// Works from the last digit to the first, so short values get leading zeros: 42 in four digits
// becomes 0042. The value must not be negative, because its remainder indexes the font.
void DrawNumber(uint8_t* luma, int stride, Geometry g, int left, int top, int digits, int value) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) {
        const uint8_t* glyph = kFont[value % 10];
        const int x0 = left + i * kDigitPitch;
        for (int row = 0; row < kFontHeight; ++row) {
            for (int col = 0; col < kFontWidth; ++col) {
                if (glyph[row] & (0x10 >> col)) FillDots(luma, stride, g, x0 + col, top + row, x0 + col + 1, top + row + 1, kInk);
            }
        }
    }
}

// Looks only at the middle pixel of each dot, where blurred edges matter least. On failure `value`
// holds just the digits read so far.
bool ReadNumber(const uint8_t* luma, int stride, Geometry g, int left, int top, int digits, int& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        uint8_t rows[kFontHeight] = {};
        for (int row = 0; row < kFontHeight; ++row) {
            for (int col = 0; col < kFontWidth; ++col) {
                const int x = (left + i * kDigitPitch + col) * g.dotWidth + g.dotWidth / 2;
                const int y = (top + row) * g.dotHeight + g.dotHeight / 2;
                if (luma[y * stride + x] > kThreshold) rows[row] |= uint8_t(0x10 >> col);
            }
        }
        // The nearest glyph, allowing a dot or two lost to compression.
        int best = -1, bestDistance = 3;
        // The distance counts differing dots out of 35. Starting from 3 with a strict comparison
        // accepts at most two wrong dots, and a tie keeps the lower digit.
        for (int d = 0; d < 10; ++d) {
            int distance = 0;
            for (int row = 0; row < kFontHeight; ++row) distance += __builtin_popcount(rows[row] ^ kFont[d][row]);
            if (distance < bestDistance) {
                best = d;
                bestDistance = distance;
            }
        }
        if (best < 0) return false;
        value = value * 10 + best;
    }
    return true;
}

void FillPicture(AVFrame* f, int camera, int counter) {
    FillTestPicture(f->data, f->linesize, f->width, f->height, camera, counter);
}

// One camera's loop at one size, encoded as far as it was asked for.
class Loop {
public:
    Loop(int camera, int width, int height) : encoder_(std::make_unique<LiveVideoEncoder>(camera, width, height)) {}

    // The index must lie in 0..kLoopFrames-1. Frames depend on earlier ones, so asking first for
    // frame 20 encodes 0 to 20 while other callers of this loop wait.
    std::shared_ptr<const std::vector<uint8_t>> Frame(int index) {
        std::lock_guard<std::mutex> lock(mutex_);
        while (static_cast<int>(frames_.size()) <= index) {
            // Reached without an encoder only after a failure, since a complete loop already holds
            // every index. Frames encoded before the failure are still served.
            if (!encoder_) return nullptr;
            std::vector<uint8_t> next = encoder_->Next();
            if (next.empty()) {
                encoder_.reset();
                return nullptr;
            }
            // Each frame has its own shared buffer, so growing the vector never moves bytes a
            // caller is holding.
            frames_.push_back(std::make_shared<const std::vector<uint8_t>>(std::move(next)));
            // The loop is complete; its encoder is no longer needed.
            if (static_cast<int>(frames_.size()) == LiveVideo::kLoopFrames) encoder_.reset();
        }
        return frames_[static_cast<std::size_t>(index)];
    }

private:
    std::mutex mutex_;
    std::unique_ptr<LiveVideoEncoder> encoder_;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames_;
};

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> LiveVideo::Frame(int camera, int width, int height, int index) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Loop>> loops;
    std::shared_ptr<Loop> loop;
    {
        // Held only to find or create the entry; encoding happens after it is released, so a slow
        // loop does not block other cameras.
        std::lock_guard<std::mutex> lock(mutex);
        auto& slot = loops[{camera, width, height}];
        if (!slot) slot = std::make_shared<Loop>(camera, width, height);
        loop = slot;
    }
    // The second modulo brings negative indexes into range: -1 becomes 299, and 300 becomes 0.
    return loop->Frame(((index % kLoopFrames) + kLoopFrames) % kLoopFrames);
}

LiveVideoEncoder::LiveVideoEncoder(int camera, int width, int height) : camera_(camera), width_(width), height_(height) {}

LiveVideoEncoder::~LiveVideoEncoder() { Release(); }

// May fail with some objects already allocated; Next then calls Release to free them.
bool LiveVideoEncoder::Open() {
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg4");
    if (!codec) return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) return false;
    context_->width = width_;
    context_->height = height_;
    context_->time_base = AVRational{1, 25};
    context_->framerate = AVRational{25, 1};
    context_->pix_fmt = AV_PIX_FMT_YUV420P;
    context_->gop_size = LiveVideo::kKeyInterval;
    // Without B-frames the encoder need not wait for later pictures, which Next relies on when it
    // expects one packet for each frame sent.
    context_->max_b_frames = 0;
    context_->thread_count = 1;
    context_->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    if (avcodec_open2(context_, codec, nullptr) < 0) return false;
    frame_->width = width_;
    frame_->height = height_;
    frame_->format = AV_PIX_FMT_YUV420P;
    return av_frame_get_buffer(frame_, 0) >= 0;
}

// The libav free functions accept null and reset the pointers, so this works after a partial Open
// and again from the destructor.
void LiveVideoEncoder::Release() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

// A failure is final: everything is released and later calls return empty without trying to open
// again.
std::vector<uint8_t> LiveVideoEncoder::Next() {
    if (failed_) return {};
    if (!context_ && !Open()) {
        failed_ = true;
        Release();
        return {};
    }
    // The encoder may still refer to the previous picture's buffer, so the next one must not be
    // painted over it.
    av_frame_make_writable(frame_);
    // The painted counter wraps at 300, while the timestamp below keeps rising as the encoder
    // requires.
    FillPicture(frame_, camera_, index_ % LiveVideo::kLoopFrames);
    frame_->pts = index_;
    // Quality is given in lambda units, so this asks for quantiser 4; it takes effect through the
    // QSCALE flag set in Open.
    frame_->quality = FF_QP2LAMBDA * 4;
    // Forces key frames at 0, 10, 20 and so on, so going from frame 299 back to 0 lands on a
    // picture that needs no earlier one.
    frame_->pict_type = index_ % LiveVideo::kKeyInterval == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    ++index_;
    if (avcodec_send_frame(context_, frame_) < 0 || avcodec_receive_packet(context_, packet_) < 0) {
        failed_ = true;
        Release();
        return {};
    }
    // Copied out first, because the unref gives up the packet's data.
    std::vector<uint8_t> out(packet_->data, packet_->data + packet_->size);
    av_packet_unref(packet_);
    return out;
}

void FillTestPicture(uint8_t* const planes[3], const int strides[3], int w, int h, int camera, int counter) {
    // A still pattern of 16 x 16 blocks that differs by camera.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) planes[0][y * strides[0] + x] = uint8_t(60 + ((x / 16 + y / 16 + camera) % 4) * 25);
    }
    // Colour tells cameras apart where the luma pattern repeats every four. Camera 1 gets u = 128
    // + 37 - 32 = 133 and v = 149.
    const uint8_t u = uint8_t(128 + (camera * 37) % 64 - 32);
    const uint8_t v = uint8_t(128 + (camera * 53) % 64 - 32);
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            planes[1][y * strides[1] + x] = u;
            planes[2][y * strides[2] + x] = v;
        }
    }
    // Neutral colour behind the marks.
    const Geometry g = GeometryOf(w, h);
    // Chroma planes have half the resolution, hence the halving: at 352x240 the box covers chroma
    // rows 4 to 41 and columns 4 to 55.
    for (int y = kBoxTop * g.dotHeight / 2; y < kBoxBottom * g.dotHeight / 2; ++y) {
        for (int x = kBoxLeft * g.dotWidth / 2; x < kBoxRight * g.dotWidth / 2; ++x) {
            planes[1][y * strides[1] + x] = 128;
            planes[2][y * strides[2] + x] = 128;
        }
    }
    DrawFrameMarks(planes[0], w, h, strides[0], camera, counter);
}

void DrawFrameMarks(uint8_t* luma, int width, int height, int stride, int camera, int counter) {
    const Geometry g = GeometryOf(width, height);
    if (g.dotWidth < 1 || g.dotHeight < 1) return;
    FillDots(luma, stride, g, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kPaper);
    // Camera 0 is shown as 01. Camera 99 would show 00, which ReadFrameMarks rejects.
    DrawNumber(luma, stride, g, kTextLeft, kCameraTop, kCameraDigits, (camera + 1) % 100);
    DrawNumber(luma, stride, g, kTextLeft, kCounterTop, kCounterDigits, counter % 10000);
}

std::vector<uint8_t> SnapshotJpeg(int camera, int width, int height, int counter) {
    if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name("mjpeg");
    if (!codec || width < 16 || height < 16) return {};
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<uint8_t> out;
    // Any step that fails leaves `out` empty and still reaches the frees below.
    if (context && frame && packet) {
        context->width = width;
        context->height = height;
        context->time_base = AVRational{1, 25};
        context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
        frame->width = width;
        frame->height = height;
        frame->format = AV_PIX_FMT_YUVJ420P;
        if (avcodec_open2(context, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            FillPicture(frame, camera, counter);
            frame->quality = FF_QP2LAMBDA * 3;
            if (avcodec_send_frame(context, frame) >= 0 && avcodec_receive_packet(context, packet) >= 0) {
                out.assign(packet->data, packet->data + packet->size);
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return out;
}

// `out` is written only when both numbers were read, so a failed call leaves it as it was.
bool ReadFrameMarks(const uint8_t* luma, int width, int height, int stride, FrameMarks& out) {
    const Geometry g = GeometryOf(width, height);
    if (!luma || g.dotWidth < 1 || g.dotHeight < 1) return false;
    int camera = 0, counter = 0;
    if (!ReadNumber(luma, stride, g, kTextLeft, kCameraTop, kCameraDigits, camera) || camera < 1) return false;
    if (!ReadNumber(luma, stride, g, kTextLeft, kCounterTop, kCounterDigits, counter)) return false;
    out.camera = camera - 1;
    out.counter = counter;
    return true;
}

}  // namespace dvrsim
