/*
 * Converts planar pictures in one or two libswscale passes. When the sizes differ, the first pass
 * scales the three planes into planes_ using scale_; the second turns planar samples into packed
 * pixels at an unchanged size using convert_. The local picture description links the two: it
 * refers to the caller's planes or to the scaled ones, so the second pass is the same either way.
 */
#include "platform/imaging/Yuv420Converter.h"

#include "platform/imaging/SwsSetup.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

Yuv420Converter::~Yuv420Converter() {
    FreeSwsContext(&scale_);
    FreeSwsContext(&convert_);
}

bool Yuv420Converter::Convert(const Yuv420Planes& src, uint8_t* dst, int dstStride, int dstWidth, int dstHeight,
                              PackedFormat format, ScaleFilter filter, std::size_t dstCapacity) {
    if (!src.y || !src.u || !src.v || !dst) return false;
    // Rounds up, so a picture 5 pixels wide needs 3 chroma samples per row.
    const int chromaWidth = (src.width + 1) / 2;
    if (src.width <= 0 || src.height <= 0 || src.yStride < src.width || src.uStride < chromaWidth ||
        src.vStride < chromaWidth) {
        return false;
    }
    // dstHeight is not checked here: it is tested below when scaling, and otherwise equals
    // src.height, which PrepareSwsContext bounds.
    if (dstWidth <= 0 || dstWidth > kMaxImageSide || dstStride < dstWidth * BytesPerPixel(format)) return false;

    // Scaling planar samples first and converting at the target size runs
    // libswscale's fast unscaled conversion; scaling straight into packed
    // pixels takes its generic path, about twice as slow.
    Yuv420Planes at = src;
    if (dstWidth != src.width || dstHeight != src.height) {
        if (dstHeight <= 0 || dstHeight > kMaxImageSide) return false;
        // Both sides get the source's range, so this pass keeps the sample levels and the range is
        // expanded only in the conversion.
        SwsContext* scale = PrepareSwsContext(&scale_, src.width, src.height, AV_PIX_FMT_YUV420P, src.fullRange,
                                              dstWidth, dstHeight, AV_PIX_FMT_YUV420P, src.fullRange, filter, true);
        if (!scale) return false;
        // The scaled planes are the next step's source as well: padded rows
        // let both steps run their vector code to the end of every row.
        const int cw = (dstWidth + 1) / 2;
        const int ch = (dstHeight + 1) / 2;
        const int lumaStride = PaddedRowBytes(dstWidth, PackedFormat::Gray8);
        const int chromaStride = PaddedRowBytes(cw, PackedFormat::Gray8);
        // For a 100 x 50 target the strides are 128 and 64, luma takes 128 * 50 + 256 = 6656 bytes
        // and each chroma plane 64 * 25 + 256 = 1856. The extra 64 in the total leaves room to
        // align the start.
        const std::size_t lumaBytes = std::size_t(lumaStride) * dstHeight + kSwsTailBytes;
        const std::size_t chromaBytes = std::size_t(chromaStride) * ch + kSwsTailBytes;
        const std::size_t total = lumaBytes + 2 * chromaBytes + kSwsRowAlignment;
        if (planes_.size() < total) planes_.resize(total);
        const auto base = reinterpret_cast<std::uintptr_t>(planes_.data());
        // Both plane sizes are multiples of 64, so aligning the first plane aligns the two after
        // it.
        uint8_t* const y = planes_.data() + (kSwsRowAlignment - base % kSwsRowAlignment) % kSwsRowAlignment;
        SwsTarget target;
        target.data[0] = y;
        target.data[1] = y + lumaBytes;
        target.data[2] = y + lumaBytes + chromaBytes;
        target.stride[0] = target.rowBytes[0] = lumaStride;
        target.stride[1] = target.stride[2] = target.rowBytes[1] = target.rowBytes[2] = chromaStride;
        target.rows[0] = dstHeight;
        target.rows[1] = target.rows[2] = ch;
        // These capacities just meet ScaleWithinRows's test for padded planes, so this pass writes
        // straight into planes_ and leaves packed_ alone.
        target.capacity[0] = lumaBytes;
        target.capacity[1] = target.capacity[2] = chromaBytes;
        const uint8_t* const srcPlanes[4] = {src.y, src.u, src.v, nullptr};
        const int srcStrides[4] = {src.yStride, src.uStride, src.vStride, 0};
        if (!ScaleWithinRows(scale, srcPlanes, srcStrides, src.height, target, packed_)) return false;
        // From here the picture points into planes_, which must not be resized until the
        // conversion is done. The second pass uses packed_ as its scratch for that reason.
        at = {target.data[0], target.data[1], target.data[2], lumaStride, chromaStride, chromaStride,
              dstWidth,       dstHeight,      src.fullRange};
    }

    // Source and target sizes are equal here, and the packed side is always full range.
    SwsContext* convert = PrepareSwsContext(&convert_, at.width, at.height, AV_PIX_FMT_YUV420P, at.fullRange, at.width,
                                            at.height, ToAvPixelFormat(format), true, filter, true);
    if (!convert) return false;
    const uint8_t* const srcPlanes[4] = {at.y, at.u, at.v, nullptr};
    const int srcStrides[4] = {at.yStride, at.uStride, at.vStride, 0};
    SwsTarget target;
    target.data[0] = dst;
    target.stride[0] = dstStride;
    target.rowBytes[0] = dstWidth * BytesPerPixel(format);
    // Equals dstHeight on both paths.
    target.rows[0] = at.height;
    target.capacity[0] = dstCapacity;
    return ScaleWithinRows(convert, srcPlanes, srcStrides, at.height, target, packed_);
}

}  // namespace platform
