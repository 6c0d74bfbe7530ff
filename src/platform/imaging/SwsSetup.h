#pragma once

// The one place that turns picture descriptions into libswscale settings,
// shared by the imaging classes and by decoders that convert pixel formats.

#include "platform/imaging/PixelTypes.h"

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

}  // namespace platform
