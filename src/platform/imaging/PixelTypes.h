#pragma once

#include <cstdint>

namespace platform {

// Packed pixel layouts the conversions write and the resizer reads.
enum class PackedFormat {
    Gray8,  // one byte per pixel
    Bgr24,  // bytes B, G, R
    Rgb32,  // 32-bit words 0xffRRGGBB in native byte order (QImage::Format_RGB32)
};

// Interpolation of a scaling step. Area averages the source pixels each
// target pixel covers (super-sampling), the reduction without aliasing.
enum class ScaleFilter { Nearest, Linear, Cubic, Lanczos, Area };

// One planar YUV 4:2:0 picture the caller owns; chroma planes are
// (width + 1) / 2 by (height + 1) / 2.
struct Yuv420Planes {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int width = 0;
    int height = 0;
    bool fullRange = false;  // samples use 0..255 (JPEG levels) rather than 16..235
};

// Bytes one pixel takes in a packed layout.
int BytesPerPixel(PackedFormat format);

// The largest side any conversion accepts; anything bigger is refused
// before libswscale sees it.
inline constexpr int kMaxImageSide = 16384;

}  // namespace platform
