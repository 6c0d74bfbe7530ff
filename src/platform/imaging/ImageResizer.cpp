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
                          int dstWidth, int dstHeight, PackedFormat format, ScaleFilter filter) {
    if (!src || !dst) return false;
    const int bpp = BytesPerPixel(format);
    if (srcWidth <= 0 || srcWidth > kMaxImageSide || dstWidth <= 0 || dstWidth > kMaxImageSide) return false;
    if (srcStride < srcWidth * bpp || dstStride < dstWidth * bpp) return false;

    const int pixFmt = ToAvPixelFormat(format);
    SwsContext* ctx =
        PrepareSwsContext(&ctx_, srcWidth, srcHeight, pixFmt, true, dstWidth, dstHeight, pixFmt, true, filter, false);
    if (!ctx) return false;

    const uint8_t* const srcPlanes[4] = {src, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    uint8_t* const dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    return sws_scale(ctx, srcPlanes, srcStrides, 0, srcHeight, dstPlanes, dstStrides) == dstHeight;
}

}  // namespace platform
