#pragma once

#include "platform/imaging/PixelTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SwsContext;

namespace platform {

// Scales packed pictures (one, three or four bytes per pixel) to another
// size. Keeps its libswscale context between calls like Yuv420Converter;
// one resizer per stream of pictures, not shared between threads.
class ImageResizer {
public:
    ImageResizer() = default;
    ~ImageResizer();
    ImageResizer(const ImageResizer&) = delete;
    ImageResizer& operator=(const ImageResizer&) = delete;

    // Writes nothing outside dst's dstHeight rows; `dstCapacity` as in
    // Yuv420Converter::Convert. False, with dst untouched, when an argument
    // is missing or out of range (a stride shorter than its row, a side
    // outside 1..kMaxImageSide) or libswscale refuses. Source and
    // destination must not overlap.
    bool Resize(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                int dstWidth, int dstHeight, PackedFormat format, ScaleFilter filter, std::size_t dstCapacity = 0);

private:
    SwsContext* ctx_ = nullptr;
    std::vector<uint8_t> scratch_;
};

}  // namespace platform
