#include "tovik/playback/FramePainter.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/sink/CVideoFrameSink.h"
#include "platform/imaging/PixelTypes.h"
#include "tovik/playback/CameraFrame.h"

namespace tovik {

// A fresh picture of 704x480 is over a megabyte the system maps and zeroes
// page by page, which cost more than drawing it: pictures let go of leave
// their pixels here for the next.
struct FramePainterPool {
    explicit FramePainterPool(std::size_t keepBuffers) : keep(keepBuffers) {}
    std::mutex mutex;
    std::size_t keep;  // under mutex
    // Each buffer with the picture bytes it was made for.
    std::vector<std::pair<std::size_t, std::unique_ptr<std::uint8_t[]>>> kept;
};

std::shared_ptr<FramePainterPool> MakeFramePainterPool(std::size_t keep) {
    return std::make_shared<FramePainterPool>(keep);
}

void KeepInFramePainterPool(FramePainterPool& pool, std::size_t keep) {
    std::vector<std::pair<std::size_t, std::unique_ptr<std::uint8_t[]>>> gone;  // freed outside the lock
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.keep = keep;
    while (pool.kept.size() > keep) {
        gone.push_back(std::move(pool.kept.back()));
        pool.kept.pop_back();
    }
}

namespace {

// A picture's pixels: rows and tail as the converter takes in place, the
// first row aligned as it wants.
struct FramePainterBuffer {
    std::shared_ptr<FramePainterPool> pool;
    std::size_t bytes = 0;
    std::unique_ptr<std::uint8_t[]> memory;  // bytes and room to align

    std::uint8_t* Pixels() const {
        const auto base = reinterpret_cast<std::uintptr_t>(memory.get());
        return memory.get() + (platform::kSwsRowAlignment - base % platform::kSwsRowAlignment) % platform::kSwsRowAlignment;
    }
};

// Called when the last holder of a picture lets go of it.
void ReturnFramePainterPixels(void* info) {
    std::unique_ptr<FramePainterBuffer> buffer(static_cast<FramePainterBuffer*>(info));
    FramePainterPool& pool = *buffer->pool;
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.kept.size() < pool.keep) pool.kept.emplace_back(buffer->bytes, std::move(buffer->memory));
}

// A buffer of `bytes` from the pool, or a new one (null when memory ran out).
std::unique_ptr<FramePainterBuffer> TakeFramePainterBuffer(const std::shared_ptr<FramePainterPool>& pool, std::size_t bytes) {
    auto buffer = std::make_unique<FramePainterBuffer>();
    buffer->pool = pool;
    buffer->bytes = bytes;
    std::unique_ptr<std::uint8_t[]> otherSize;  // freed outside the lock
    {
        std::lock_guard<std::mutex> lock(pool->mutex);
        for (auto it = pool->kept.begin(); it != pool->kept.end(); ++it) {
            if (it->first != bytes) continue;
            buffer->memory = std::move(it->second);
            pool->kept.erase(it);
            break;
        }
        // Cameras of another size leave buffers nobody takes: one goes at
        // each miss, so the pool comes to hold the sizes drawn now.
        if (!buffer->memory && !pool->kept.empty()) {
            otherSize = std::move(pool->kept.front().second);
            pool->kept.erase(pool->kept.begin());
        }
    }
    if (!buffer->memory) buffer->memory.reset(new (std::nothrow) std::uint8_t[bytes + platform::kSwsRowAlignment]);
    if (!buffer->memory) return nullptr;
    return buffer;
}

}  // namespace

FramePainter::FramePainter(std::shared_ptr<FramePainterPool> pool)
    : pool_(pool ? std::move(pool) : MakeFramePainterPool(4)) {}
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

    QImage picture;
    const int width = sink_->bitmap_width(), height = sink_->bitmap_height();
    if (width > 0 && height > 0) {
        const int stride = platform::PaddedRowBytes(width, platform::PackedFormat::Rgb32);
        const std::size_t bytes = platform::PaddedPictureBytes(width, height, platform::PackedFormat::Rgb32);
        if (std::unique_ptr<FramePainterBuffer> buffer = TakeFramePainterBuffer(pool_, bytes)) {
            std::uint8_t* pixels = buffer->Pixels();
            picture = QImage(pixels, width, height, stride, QImage::Format_RGB32, ReturnFramePainterPixels, buffer.get());
            if (!picture.isNull()) {
                buffer.release();  // the picture's last holder gives it back
                if (!sink_->SetFrameInto(&packet, pixels, stride, bytes)) picture = QImage();
            }
        }
    }
    // Queued until it is handed out, the frame keeps only what pacing and
    // the hand-out read.
    iop_yuv420_destroy(frame.image);
    frame.image = nullptr;
    return picture;
}

}  // namespace tovik
