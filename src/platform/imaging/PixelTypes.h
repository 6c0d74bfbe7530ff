#pragma once

#include <cstddef>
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

// libswscale's vector code stores whole blocks, so it writes past the end of
// a row, and of a picture's last row, by up to a block (60 bytes past a
// packed row of exact length, 16 past the last of rows 64 bytes apart, on
// the machines we measured). A destination whose rows are
// kSwsRowAlignment-aligned and which has kSwsTailBytes after its last row
// takes a conversion in place; any other gets its pixels through a padded
// buffer of the converter's own.
inline constexpr int kSwsRowAlignment = 64;
inline constexpr std::size_t kSwsTailBytes = 256;

// The row length of a padded destination `width` pixels wide.
int PaddedRowBytes(int width, PackedFormat format);
// The bytes a padded destination of width x height needs: its rows and the
// tail.
std::size_t PaddedPictureBytes(int width, int height, PackedFormat format);

}  // namespace platform
