#include "platform/imaging/SwsSetup.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform {

int BytesPerPixel(PackedFormat format) {
    switch (format) {
        case PackedFormat::Gray8:
            return 1;
        case PackedFormat::Bgr24:
            return 3;
        case PackedFormat::Rgb32:
            return 4;
    }
    return 0;
}

int ToAvPixelFormat(PackedFormat format) {
    switch (format) {
        case PackedFormat::Gray8:
            return AV_PIX_FMT_GRAY8;
        case PackedFormat::Bgr24:
            return AV_PIX_FMT_BGR24;
        case PackedFormat::Rgb32:
            return AV_PIX_FMT_RGB32;
    }
    return AV_PIX_FMT_NONE;
}

namespace {

int ToSwsFlags(ScaleFilter filter) {
    switch (filter) {
        case ScaleFilter::Nearest:
            return SWS_POINT;
        case ScaleFilter::Linear:
            return SWS_BILINEAR;
        case ScaleFilter::Cubic:
            return SWS_BICUBIC;
        case ScaleFilter::Lanczos:
            return SWS_LANCZOS;
        case ScaleFilter::Area:
            return SWS_AREA;
    }
    return SWS_BILINEAR;
}

}  // namespace

SwsContext* PrepareSwsContext(SwsContext** ctx, int srcWidth, int srcHeight, int srcFormat, bool srcFullRange,
                              int dstWidth, int dstHeight, int dstFormat, bool dstFullRange, ScaleFilter filter,
                              bool yuvSource) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || srcWidth > kMaxImageSide ||
        srcHeight > kMaxImageSide || dstWidth > kMaxImageSide || dstHeight > kMaxImageSide) {
        return nullptr;
    }
    SwsContext* before = *ctx;
    SwsContext* now =
        sws_getCachedContext(before, srcWidth, srcHeight, static_cast<AVPixelFormat>(srcFormat), dstWidth, dstHeight,
                             static_cast<AVPixelFormat>(dstFormat), ToSwsFlags(filter), nullptr, nullptr, nullptr);
    *ctx = now;
    if (!now || !yuvSource) return now;

    // Setting the colour details rebuilds lookup tables, so it is done only
    // when they differ from what the context already holds.
    int* inv = nullptr;
    int* table = nullptr;
    int curSrcRange = 0, curDstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    sws_getColorspaceDetails(now, &inv, &curSrcRange, &table, &curDstRange, &brightness, &contrast, &saturation);
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    const bool same = inv && table && std::equal(bt601, bt601 + 4, inv) && std::equal(bt601, bt601 + 4, table) &&
                      curSrcRange == int(srcFullRange) && curDstRange == int(dstFullRange);
    if (!same) {
        sws_setColorspaceDetails(now, bt601, srcFullRange ? 1 : 0, bt601, dstFullRange ? 1 : 0, 0, 1 << 16, 1 << 16);
    }
    return now;
}

void FreeSwsContext(SwsContext** ctx) {
    if (*ctx) sws_freeContext(*ctx);
    *ctx = nullptr;
}

}  // namespace platform
