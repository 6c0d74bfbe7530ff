#include "platform/imaging/Yuv420Converter.h"

#include "platform/imaging/SwsSetup.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

Yuv420Converter::~Yuv420Converter() {
    FreeSwsContext(&ctx_);
}

bool Yuv420Converter::Convert(const Yuv420Planes& src, uint8_t* dst, int dstStride, int dstWidth, int dstHeight,
                              PackedFormat format, ScaleFilter filter) {
    if (!src.y || !src.u || !src.v || !dst) return false;
    const int chromaWidth = (src.width + 1) / 2;
    if (src.width <= 0 || src.height <= 0 || src.yStride < src.width || src.uStride < chromaWidth ||
        src.vStride < chromaWidth) {
        return false;
    }
    if (dstWidth <= 0 || dstWidth > kMaxImageSide || dstStride < dstWidth * BytesPerPixel(format)) return false;

    SwsContext* ctx = PrepareSwsContext(&ctx_, src.width, src.height, AV_PIX_FMT_YUV420P, src.fullRange, dstWidth,
                                        dstHeight, ToAvPixelFormat(format), true, filter, true);
    if (!ctx) return false;

    const uint8_t* const srcPlanes[4] = {src.y, src.u, src.v, nullptr};
    const int srcStrides[4] = {src.yStride, src.uStride, src.vStride, 0};
    uint8_t* const dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    return sws_scale(ctx, srcPlanes, srcStrides, 0, src.height, dstPlanes, dstStrides) == dstHeight;
}

}  // namespace platform
