#pragma once

#include "platform/imaging/PixelTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SwsContext;

namespace platform {

// Turns planar YUV 4:2:0 pictures into packed pixels (BT.601, at the range
// the source declares), scaling on the way when the target size differs.
//
// Keeps its libswscale contexts and scratch planes between calls, so
// converting a stream of pictures of one size allocates nothing after the
// first picture. One converter per stream of pictures; not shared between
// threads.
class Yuv420Converter {
public:
    Yuv420Converter() = default;
    ~Yuv420Converter();
    Yuv420Converter(const Yuv420Converter&) = delete;
    Yuv420Converter& operator=(const Yuv420Converter&) = delete;

    // Writes dstWidth x dstHeight pixels of the given format to dst, rows
    // dstStride bytes apart, and nothing outside those rows. `dstCapacity`
    // is the bytes writable from dst: a destination laid out as
    // PaddedPictureBytes says takes the pixels in place, any other (0, the
    // default) through the converter's own padded buffer. False, with dst
    // untouched, when an argument is missing or out of range (dstStride
    // shorter than a row, a side outside 1..kMaxImageSide) or libswscale
    // refuses the conversion.
    bool Convert(const Yuv420Planes& src, uint8_t* dst, int dstStride, int dstWidth, int dstHeight, PackedFormat format,
                 ScaleFilter filter = ScaleFilter::Lanczos, std::size_t dstCapacity = 0);

private:
    SwsContext* scale_ = nullptr;    // planar to planar at the target size
    SwsContext* convert_ = nullptr;  // planar to packed at one size
    std::vector<uint8_t> planes_;    // the scaled planes, padded
    std::vector<uint8_t> packed_;    // packed pixels for a destination without padding
};

}  // namespace platform
