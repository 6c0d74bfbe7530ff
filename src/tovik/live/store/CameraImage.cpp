#include "tovik/live/store/CameraImage.h"

#include <algorithm>
#include <cstring>

namespace tovik {

namespace {
// Records a stream can hold at once: 64 current pictures, the 192 the store
// allows alive, one in conversion. Reserved up front so that bookkeeping
// never allocates in the steady state.
constexpr std::size_t kExpectedRecords = 256;
}  // namespace

CCameraImagePool::CCameraImagePool() {
    free_.reserve(kMaxFree);
    all_.reserve(kExpectedRecords);
}

CCameraImagePool::~CCameraImagePool() {
    for (CAMERA_IMAGE* image : all_) delete image;
}

CAMERA_IMAGE* CCameraImagePool::Acquire(int width, int height) {
    CAMERA_IMAGE* image = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto fits = [&](CAMERA_IMAGE* r) { return r->picture.width() == width && r->picture.height() == height; };
        // A record whose pixels a container still shares stays free until it
        // lets go: taking it would mean new pixels now, and again next time.
        auto it = std::find_if(free_.begin(), free_.end(),
                               [&](CAMERA_IMAGE* r) { return fits(r) && r->picture.isDetached(); });
        if (it != free_.end()) {
            image = *it;
            free_.erase(it);
        }
    }
    if (!image) {
        image = new (std::nothrow) CAMERA_IMAGE;
        if (!image) return nullptr;
        image->pool = this;
        std::lock_guard<std::mutex> hold(lock_);
        all_.push_back(image);
    }
    // A container that kept a copy of the old picture still shares its
    // pixels; writing would detach and copy them, so take fresh ones.
    if (image->picture.width() != width || image->picture.height() != height || !image->picture.isDetached()) {
        image->picture = QImage(width, height, QImage::Format_RGB32);
        pixelBuffers_.fetch_add(1);
        if (image->picture.isNull()) {
            Recycle(image);
            return nullptr;
        }
    }
    image->refCount.store(0);
    image->width = width;
    image->height = height;
    image->timeSeconds = 0;
    image->featureFlags = 0;
    return image;
}

void CCameraImagePool::Recycle(CAMERA_IMAGE* image) {
    if (!image) return;
    CAMERA_IMAGE* dropped = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (int(free_.size()) == kMaxFree) {
            // A record whose pixels a container still holds is the least
            // useful one; otherwise the one free the longest.
            auto out = std::find_if(free_.begin(), free_.end(), [](CAMERA_IMAGE* r) { return !r->picture.isDetached(); });
            if (out == free_.end()) out = free_.begin();
            dropped = *out;
            free_.erase(out);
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

void DeinterlaceLineDouble(CAMERA_IMAGE* image) {
    if (!image || image->picture.isNull()) return;
    QImage& pic = image->picture;
    const qsizetype rowBytes = pic.bytesPerLine();
    for (int y = 0; y + 1 < pic.height(); y += 2) std::memcpy(pic.scanLine(y + 1), pic.constScanLine(y), rowBytes);
}

}  // namespace tovik
