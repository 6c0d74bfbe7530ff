#pragma once

#include "tovik/typelib/StreamTypes.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik {
class CCameraImagePool;
}

// One decoded live picture. Reference counted: 1 while it is a camera's
// current picture, plus one per borrower; the last release sends it back to
// its pool.
struct CAMERA_IMAGE {
    std::atomic<int> refCount{0};
    int width = 0;
    int height = 0;
    int64_t timeSeconds = 0;  // since 1970, after the time-zone correction
    int featureFlags = 0;     // IMAGE_FEATURE_FLAGS
    QImage picture;           // Format_RGB32, width x height
    tovik::CCameraImagePool* pool = nullptr;
};

namespace tovik {

// The records and pixel buffers of one stream's pictures, reused so that the
// steady flow of frames allocates nothing: a frame takes a free record of its
// size whose pixels no container still shares (a view keeps the last picture
// of each window by reference), or a new one while the pool warms up. Free
// records are bounded, those still shared dropped first; the pool owns every
// record it made and frees them all when it goes.
//
// Thread-safe: the read thread takes records, whichever thread drops the
// last reference gives them back. Its lock is taken last, after any slot or
// status lock.
class CCameraImagePool {
public:
    CCameraImagePool();
    ~CCameraImagePool();
    CCameraImagePool(const CCameraImagePool&) = delete;
    CCameraImagePool& operator=(const CCameraImagePool&) = delete;

    // A record with a picture of width x height (contents undefined) and a
    // reference count of 0; null when memory is short.
    CAMERA_IMAGE* Acquire(int width, int height);

    // Takes back a record nobody references any more.
    void Recycle(CAMERA_IMAGE* image);

    int FreeCount() const;
    int RecordCount() const;
    // Pixel buffers made since the pool was made.
    int PixelBuffersMade() const { return pixelBuffers_.load(); }

    // Enough for every camera's picture still shown by a view, one more in
    // flight per camera, and some slack.
    static constexpr int kMaxFree = 2 * TOVIK_MAX_CHANNEL + 16;

private:
    mutable std::mutex lock_;
    std::vector<CAMERA_IMAGE*> free_;
    std::vector<CAMERA_IMAGE*> all_;
    std::atomic<int> pixelBuffers_{0};
};

// Copies every even row (counted from 0 at the top) over the row below it,
// so each field line is shown twice.
void DeinterlaceLineDouble(CAMERA_IMAGE* image);

}  // namespace tovik
