#include "tovik/live/store/CameraImage.h"

#include "platform/imaging/PixelTypes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tovik {

namespace {

// Records a stream can hold at once: 64 current pictures, the 192 the store
// allows alive, one in conversion. Reserved up front so that bookkeeping
// never allocates in the steady state.
constexpr std::size_t kExpectedRecords = 256;

constexpr std::align_val_t kBufferAlignment{platform::kSwsRowAlignment};

// One block of pixels: rows padded for libswscale, so the read thread
// converts straight into it.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::size_t bytes = 0;
    uint8_t* pixels = nullptr;
    // Set while a picture is made over the buffer, so its return finds the
    // pool; cleared while the buffer waits in the free list.
    std::shared_ptr<CCameraImagePool::Buffers> home;

    PixelBuffer(int w, int h)
        : width(w),
          height(h),
          stride(platform::PaddedRowBytes(w, platform::PackedFormat::Rgb32)),
          bytes(platform::PaddedPictureBytes(w, h, platform::PackedFormat::Rgb32)),
          pixels(static_cast<uint8_t*>(::operator new(bytes, kBufferAlignment, std::nothrow))) {}
    ~PixelBuffer() { ::operator delete(pixels, kBufferAlignment); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
};

}  // namespace

struct CCameraImagePool::Buffers {
    mutable std::mutex lock;
    std::vector<PixelBuffer*> free;  // oldest first
    bool open = true;                // false once the pool is gone: buffers coming back are freed
    std::atomic<int> made{0};

    Buffers() { free.reserve(kMaxFree); }
    ~Buffers() {
        for (PixelBuffer* b : free) delete b;
    }

    PixelBuffer* Take(int width, int height) {
        {
            std::lock_guard<std::mutex> hold(lock);
            auto it = std::find_if(free.begin(), free.end(),
                                   [&](PixelBuffer* b) { return b->width == width && b->height == height; });
            if (it != free.end()) {
                PixelBuffer* b = *it;
                free.erase(it);
                return b;
            }
        }
        auto* b = new (std::nothrow) PixelBuffer(width, height);
        if (b && !b->pixels) {
            delete b;
            return nullptr;
        }
        if (b) made.fetch_add(1);
        return b;
    }

    void Give(PixelBuffer* buffer) {
        PixelBuffer* dropped = buffer;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (open) {
                dropped = nullptr;
                if (int(free.size()) == kMaxFree) {
                    dropped = free.front();
                    free.erase(free.begin());
                }
                free.push_back(buffer);
            }
        }
        delete dropped;
    }

    // The cleanup function of every picture made over a buffer: runs when
    // the picture's last copy goes, on that copy's thread.
    static void PictureGone(void* info) {
        auto* buffer = static_cast<PixelBuffer*>(info);
        // Taken out of the buffer first: a free buffer holds no reference,
        // and the pool's state may end with this one.
        const std::shared_ptr<Buffers> home = std::move(buffer->home);
        home->Give(buffer);
    }
};

CCameraImagePool::CCameraImagePool() : buffers_(std::make_shared<Buffers>()) {
    free_.reserve(kMaxFree);
    all_.reserve(kExpectedRecords);
}

CCameraImagePool::~CCameraImagePool() {
    std::vector<PixelBuffer*> free;
    {
        std::lock_guard<std::mutex> hold(buffers_->lock);
        buffers_->open = false;
        free.swap(buffers_->free);
    }
    for (PixelBuffer* b : free) delete b;
    // Pictures a view still holds keep their buffers until they go; the
    // others come back now and are freed.
    for (CAMERA_IMAGE* image : all_) delete image;
}

CAMERA_IMAGE* CCameraImagePool::Acquire(int width, int height) {
    CAMERA_IMAGE* image = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!free_.empty()) {
            image = free_.back();
            free_.pop_back();
        }
    }
    if (!image) {
        image = new (std::nothrow) CAMERA_IMAGE;
        if (!image) return nullptr;
        image->pool = this;
        std::lock_guard<std::mutex> hold(lock_);
        all_.push_back(image);
    }
    PixelBuffer* buffer = buffers_->Take(width, height);
    if (!buffer) {
        Recycle(image);
        return nullptr;
    }
    buffer->home = buffers_;
    image->picture = QImage(buffer->pixels, width, height, buffer->stride, QImage::Format_RGB32,
                            &Buffers::PictureGone, buffer);
    if (image->picture.isNull()) {
        // No picture was made, so no cleanup will run for the buffer.
        buffer->home.reset();
        buffers_->Give(buffer);
        Recycle(image);
        return nullptr;
    }
    image->capacity = buffer->bytes;
    image->refCount.store(0);
    image->width = width;
    image->height = height;
    image->timeSeconds = 0;
    image->featureFlags = 0;
    return image;
}

void CCameraImagePool::Recycle(CAMERA_IMAGE* image) {
    if (!image) return;
    // The record lets go of its picture here; the pixels follow once no
    // view holds a copy either.
    image->picture = QImage();
    image->capacity = 0;
    CAMERA_IMAGE* dropped = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (int(free_.size()) == kMaxFree) {
            dropped = free_.front();
            free_.erase(free_.begin());
            all_.erase(std::find(all_.begin(), all_.end(), dropped));
        }
        free_.push_back(image);
    }
    delete dropped;
}

int CCameraImagePool::FreeCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return int(free_.size());
}

int CCameraImagePool::RecordCount() const {
    std::lock_guard<std::mutex> hold(lock_);
    return int(all_.size());
}

int CCameraImagePool::PixelBuffersMade() const { return buffers_->made.load(); }

int CCameraImagePool::FreePixelBuffers() const {
    std::lock_guard<std::mutex> hold(buffers_->lock);
    return int(buffers_->free.size());
}

void DeinterlaceLineDouble(CAMERA_IMAGE* image) {
    if (!image || image->picture.isNull()) return;
    QImage& pic = image->picture;
    const qsizetype rowBytes = qsizetype(pic.width()) * 4;
    for (int y = 0; y + 1 < pic.height(); y += 2) std::memcpy(pic.scanLine(y + 1), pic.constScanLine(y), rowBytes);
}

}  // namespace tovik
