/*
 * Scales a packed picture in one libswscale pass with the same pixel format on both sides. Resize
 * fits the cached ctx_ to the sizes and filter, then passes the picture as plane 0 to
 * ScaleWithinRows, which writes to dst directly or by way of scratch_.
 */
#include "platform/imaging/ImageResizer.h"

#include "platform/imaging/SwsSetup.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace platform {

ImageResizer::~ImageResizer() {
    FreeSwsContext(&ctx_);
}

bool ImageResizer::Resize(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                          int dstWidth, int dstHeight, PackedFormat format, ScaleFilter filter,
                          std::size_t dstCapacity) {
    if (!src || !dst) return false;
    const int bpp = BytesPerPixel(format);
    // Widths are bounded before they are multiplied: 16384 * 4 is 65536 at most. The heights are
    // left to PrepareSwsContext.
    if (srcWidth <= 0 || srcWidth > kMaxImageSide || dstWidth <= 0 || dstWidth > kMaxImageSide) return false;
    if (srcStride < srcWidth * bpp || dstStride < dstWidth * bpp) return false;

    const int pixFmt = ToAvPixelFormat(format);
    // With yuvSource false, the two range arguments are not read.
    SwsContext* ctx =
        PrepareSwsContext(&ctx_, srcWidth, srcHeight, pixFmt, true, dstWidth, dstHeight, pixFmt, true, filter, false);
    if (!ctx) return false;

    const uint8_t* const srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    SwsTarget target;
    target.data[0] = dst;
    target.stride[0] = dstStride;
    target.rowBytes[0] = dstWidth * bpp;
    target.rows[0] = dstHeight;
    target.capacity[0] = dstCapacity;
    return ScaleWithinRows(ctx, srcPlanes, srcStrides, srcHeight, target, scratch_);
}

}  // namespace platform
