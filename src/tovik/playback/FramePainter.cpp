#include "tovik/playback/FramePainter.h"

#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/sink/CVideoFrameSink.h"
#include "tovik/playback/CameraFrame.h"

namespace tovik {

// Pixels of pictures nobody holds any more, kept for the painter's next
// pictures: a fresh picture of 704x480 is over a megabyte the system maps
// and zeroes page by page, which cost more than drawing it.
struct FramePainterPool {
    std::mutex mutex;
    std::size_t pixels = 0;  // of each kept buffer
    std::vector<std::unique_ptr<std::uint32_t[]>> kept;
};

namespace {

// Enough for a lane's few pictures in flight; more go back to the system.
constexpr std::size_t kFramePainterKept = 4;

struct FramePainterBuffer {
    std::shared_ptr<FramePainterPool> pool;
    std::size_t count = 0;
    std::unique_ptr<std::uint32_t[]> pixels;
};

// Called when the last holder of a picture lets go of it.
void ReturnFramePainterPixels(void* info) {
    std::unique_ptr<FramePainterBuffer> buffer(static_cast<FramePainterBuffer*>(info));
    std::lock_guard<std::mutex> lock(buffer->pool->mutex);
    FramePainterPool& pool = *buffer->pool;
    if (buffer->count == pool.pixels && pool.kept.size() < kFramePainterKept) pool.kept.push_back(std::move(buffer->pixels));
}

// BGR24 rows into RGB32 ones.
void FramePainterToRgb32(const std::uint8_t* in, std::uint32_t* out, int width) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four pixels from three words.
        for (; x + 4 <= width; x += 4, in += 12) {
            std::uint32_t a, b, c;
            std::memcpy(&a, in, 4);
            std::memcpy(&b, in + 4, 4);
            std::memcpy(&c, in + 8, 4);
            out[x] = 0xFF000000u | a;
            out[x + 1] = 0xFF000000u | (a >> 24) | (b << 8);
            out[x + 2] = 0xFF000000u | (b >> 16) | (c << 16);
            out[x + 3] = 0xFF000000u | (c >> 8);
        }
    }
    for (; x < width; ++x, in += 3) out[x] = 0xFF000000u | (in[2] << 16) | (in[1] << 8) | in[0];
}

}  // namespace

FramePainter::FramePainter() : pool_(std::make_shared<FramePainterPool>()) {}
FramePainter::~FramePainter() = default;

QImage FramePainter::Paint(cm_camera_frame_t& frame, bool evenFieldOnly) {
    if (evenFieldOnly && frame.image) {
        if (filter_list_t* list = filter_list_create()) {
            filter_list_add(list, filter_deinterlace_create(0));
            frame.image = filter_list_run(list, frame.image);
            filter_list_destroy(list);
        }
    }
    if (!frame.image) return {};
    DATA_PACKET packet;
    packet.media_type = DATA_PACKET::kPicture;
    packet.data = frame.image->data;
    packet.size = static_cast<std::uint32_t>(frame.image->size);
    packet.seconds = static_cast<int>(frame.time_ms / 1000);
    packet.no_signal = (frame.status & FRAME_STATUS_NO_SIGNAL) != 0;
    packet.mask_detected = (frame.status & FRAME_STATUS_MASKING) != 0;
    packet.scene_change = (frame.status & FRAME_STATUS_SCENE_CHANGE) != 0;
    if (!sink_) sink_ = std::make_unique<CVideoFrameSink>();
    sink_->SetDimension(frame.image->width, frame.image->height);
    sink_->SetCameraName(frame.camera_name, frame.name_corner);
    sink_->SetTimeStamp(frame.timestamp_corner, 0, false);
    const bool drawn = sink_->SetFrame(&packet);
    packet.data = nullptr;  // the frame owns the picture
    // Queued until it is handed out, the frame keeps only what pacing and
    // the hand-out read.
    iop_yuv420_destroy(frame.image);
    frame.image = nullptr;
    if (!drawn) return {};

    const int width = sink_->bitmap_width(), height = sink_->bitmap_height();
    if (width <= 0 || height <= 0) return {};
    auto buffer = std::make_unique<FramePainterBuffer>();
    buffer->pool = pool_;
    buffer->count = std::size_t(width) * std::size_t(height);
    {
        std::lock_guard<std::mutex> lock(pool_->mutex);
        if (pool_->pixels != buffer->count) {
            pool_->kept.clear();
            pool_->pixels = buffer->count;
        }
        if (!pool_->kept.empty()) {
            buffer->pixels = std::move(pool_->kept.back());
            pool_->kept.pop_back();
        }
    }
    if (!buffer->pixels) buffer->pixels.reset(new (std::nothrow) std::uint32_t[buffer->count]);
    if (!buffer->pixels) return {};
    std::uint32_t* pixels = buffer->pixels.get();
    QImage picture(reinterpret_cast<uchar*>(pixels), width, height, qsizetype(width) * 4, QImage::Format_RGB32,
                   ReturnFramePainterPixels, buffer.get());
    if (picture.isNull()) return {};  // the cleanup was not taken on
    buffer.release();  // the picture's last holder gives it back
    const std::uint8_t* source = sink_->GetBitmapData();
    for (int y = 0; y < height; ++y) {
        FramePainterToRgb32(source + std::size_t(y) * std::size_t(width) * 3, pixels + std::size_t(y) * std::size_t(width), width);
    }
    return picture;
}

}  // namespace tovik
