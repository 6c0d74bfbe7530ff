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
                              PackedFormat format, ScaleFilter filter) {
    if (!src.y || !src.u || !src.v || !dst) return false;
    const int chromaWidth = (src.width + 1) / 2;
    if (src.width <= 0 || src.height <= 0 || src.yStride < src.width || src.uStride < chromaWidth ||
        src.vStride < chromaWidth) {
        return false;
    }
    if (dstWidth <= 0 || dstWidth > kMaxImageSide || dstStride < dstWidth * BytesPerPixel(format)) return false;

    // Scaling planar samples first and converting at the target size runs
    // libswscale's fast unscaled conversion; scaling straight into packed
    // pixels takes its generic path, about twice as slow.
    Yuv420Planes at = src;
    if (dstWidth != src.width || dstHeight != src.height) {
        if (dstHeight <= 0 || dstHeight > kMaxImageSide) return false;
        SwsContext* scale = PrepareSwsContext(&scale_, src.width, src.height, AV_PIX_FMT_YUV420P, src.fullRange,
                                              dstWidth, dstHeight, AV_PIX_FMT_YUV420P, src.fullRange, filter, true);
        if (!scale) return false;
        const int cw = (dstWidth + 1) / 2;
        const int ch = (dstHeight + 1) / 2;
        const std::size_t lumaBytes = std::size_t(dstWidth) * dstHeight;
        const std::size_t chromaBytes = std::size_t(cw) * ch;
        if (scratch_.size() < lumaBytes + 2 * chromaBytes) scratch_.resize(lumaBytes + 2 * chromaBytes);
        uint8_t* const planes[4] = {scratch_.data(), scratch_.data() + lumaBytes,
                                    scratch_.data() + lumaBytes + chromaBytes, nullptr};
        const int strides[4] = {dstWidth, cw, cw, 0};
        const uint8_t* const srcPlanes[4] = {src.y, src.u, src.v, nullptr};
        const int srcStrides[4] = {src.yStride, src.uStride, src.vStride, 0};
        if (sws_scale(scale, srcPlanes, srcStrides, 0, src.height, planes, strides) != dstHeight) return false;
        at = {planes[0], planes[1], planes[2], dstWidth, cw, cw, dstWidth, dstHeight, src.fullRange};
    }

    SwsContext* convert = PrepareSwsContext(&convert_, at.width, at.height, AV_PIX_FMT_YUV420P, at.fullRange, at.width,
                                            at.height, ToAvPixelFormat(format), true, filter, true);
    if (!convert) return false;
    const uint8_t* const srcPlanes[4] = {at.y, at.u, at.v, nullptr};
    const int srcStrides[4] = {at.yStride, at.uStride, at.vStride, 0};
    uint8_t* const dstPlanes[4] = {dst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStride, 0, 0, 0};
    return sws_scale(convert, srcPlanes, srcStrides, 0, at.height, dstPlanes, dstStrides) == at.height;
}

}  // namespace platform
