#pragma once

// The one place that turns picture descriptions into libswscale settings,
// shared by the imaging classes and by decoders that convert pixel formats.

#include "platform/imaging/PixelTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SwsContext;

namespace platform {

// libavutil's pixel format (an AVPixelFormat) of a packed layout.
int ToAvPixelFormat(PackedFormat format);

// A context cached in *ctx for the given conversion (formats are
// AVPixelFormat values), re-made only when a parameter changed. A YUV source
// is read with BT.601 coefficients at the given range. Null for sizes outside
// 1..kMaxImageSide or when libswscale refuses the conversion.
SwsContext* PrepareSwsContext(SwsContext** ctx, int srcWidth, int srcHeight, int srcFormat, bool srcFullRange,
                              int dstWidth, int dstHeight, int dstFormat, bool dstFullRange, ScaleFilter filter,
                              bool yuvSource);

void FreeSwsContext(SwsContext** ctx);

// Where a conversion's planes go: per plane (up to 4, data null for unused
// ones) its rows, their length in bytes, the distance between rows, and the
// bytes writable from data (0 when the caller does not know: exactly the
// rows).
struct SwsTarget {
    uint8_t* data[4] = {nullptr, nullptr, nullptr, nullptr};
    int stride[4] = {0, 0, 0, 0};
    int rowBytes[4] = {0, 0, 0, 0};
    int rows[4] = {0, 0, 0, 0};
    std::size_t capacity[4] = {0, 0, 0, 0};
};

// sws_scale of the whole source into `target` without a byte written outside
// each plane's rows: planes padded as kSwsRowAlignment and kSwsTailBytes ask
// are written in place, the others go through `scratch` (kept between calls,
// so a steady stream allocates nothing) and only their rows are copied out.
// True when libswscale produced every row.
bool ScaleWithinRows(SwsContext* ctx, const uint8_t* const src[4], const int srcStride[4], int srcHeight,
                     const SwsTarget& target, std::vector<uint8_t>& scratch);

}  // namespace platform
