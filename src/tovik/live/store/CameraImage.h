#pragma once

#include "tovik/typelib/StreamTypes.h"

#include <QImage>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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
    QImage picture;           // Format_RGB32, width x height, over one of the pool's pixel buffers
    std::size_t capacity = 0; // bytes writable from picture.bits(): the rows and libswscale's slack
    tovik::CCameraImagePool* pool = nullptr;
};

namespace tovik {

// The records and pixel buffers of one stream's pictures, reused so that the
// steady flow of frames makes no pixel buffer.
//
// A record's picture is a QImage over a pixel buffer of the pool's. The
// buffer comes back to the pool from the cleanup function of that QImage,
// that is when the last copy of the picture goes, on whichever thread lets
// it go: a view that keeps a window's last picture keeps its buffer out of
// the pool until it takes the next one, and the read thread only ever
// writes into a buffer nobody holds. A buffer let go after the pool is gone
// is freed. Free records and free buffers are bounded; the oldest go first.
//
// Thread-safe: the read thread takes records, whichever thread drops the
// last reference to a record or to a picture gives it back. Its locks are
// taken last, after any slot or status lock.
class CCameraImagePool {
public:
    CCameraImagePool();
    ~CCameraImagePool();
    CCameraImagePool(const CCameraImagePool&) = delete;
    CCameraImagePool& operator=(const CCameraImagePool&) = delete;

    // A record with a picture of width x height (contents undefined) that
    // nobody else holds, and a reference count of 0; null when memory is
    // short.
    CAMERA_IMAGE* Acquire(int width, int height);

    // Takes back a record nobody references any more; its picture is
    // dropped, so the buffer follows once no view holds it either.
    void Recycle(CAMERA_IMAGE* image);

    int FreeCount() const;
    int RecordCount() const;
    // Pixel buffers made since the pool was made, and those free now.
    int PixelBuffersMade() const;
    int FreePixelBuffers() const;

    // Enough for every camera's picture still shown by a view, one more in
    // flight per camera, and some slack.
    static constexpr int kMaxFree = 2 * TOVIK_MAX_CHANNEL + 16;

    struct Buffers;

private:
    mutable std::mutex lock_;
    std::vector<CAMERA_IMAGE*> free_;
    std::vector<CAMERA_IMAGE*> all_;
    // Shared with every picture lent out, so a buffer coming back late finds
    // where to go.
    std::shared_ptr<Buffers> buffers_;
};

// Copies every even row (counted from 0 at the top) over the row below it,
// so each field line is shown twice.
void DeinterlaceLineDouble(CAMERA_IMAGE* image);

}  // namespace tovik
