/*
 * Builds planar YUV 4:2:0 pictures from per-pixel functions and reads single samples back, so a
 * test can state its input and expected output as formulas. The planes lie one after another in
 * one buffer, Y, then U, then V, and the accessors derive their offsets from the picture's width
 * and height.
 */
#pragma once

// Small generated pictures for the image-operation tests.

#include "dorvex/codec/iop_yuv420.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::test {

struct PictureDeleter {
    void operator()(iop_yuv420_t* p) const { iop_yuv420_destroy(p); }
};
using Picture = std::unique_ptr<iop_yuv420_t, PictureDeleter>;

using PixelFn = std::function<int(int x, int y)>;

inline uint8_t* LumaOf(const iop_yuv420_t* p) { return p->data; }
inline uint8_t* UOf(const iop_yuv420_t* p) { return p->data + p->width * p->height; }
// For a 40 x 30 picture U starts at 1200 and V at 1200 + 20 * 15 = 1500.
inline uint8_t* VOf(const iop_yuv420_t* p) { return UOf(p) + (p->width / 2) * (p->height / 2); }

// A picture whose luma is luma(x, y) and whose chroma planes are u(x, y)
// and v(x, y) at chroma resolution (flat 128 unless given).
inline Picture MakePicture(int w, int h, const PixelFn& luma, const PixelFn& u = nullptr, const PixelFn& v = nullptr) {
    Picture p(iop_yuv420_create(w, h));
    // A failed create comes back as an empty pointer, which the caller has to test before reading
    // samples.
    if (!p) return p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) LumaOf(p.get())[y * w + x] = uint8_t(luma(x, y));
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            UOf(p.get())[y * (w / 2) + x] = uint8_t(u ? u(x, y) : 128);
            VOf(p.get())[y * (w / 2) + x] = uint8_t(v ? v(x, y) : 128);
        }
    }
    return p;
}

inline int Luma(const iop_yuv420_t* p, int x, int y) { return LumaOf(p)[y * p->width + x]; }
inline int U(const iop_yuv420_t* p, int x, int y) { return UOf(p)[y * (p->width / 2) + x]; }
inline int V(const iop_yuv420_t* p, int x, int y) { return VOf(p)[y * (p->width / 2) + x]; }

inline bool SamePlanes(const iop_yuv420_t* a, const iop_yuv420_t* b) {
    if (a->width != b->width || a->height != b->height) return false;
    // Indexes b by a's size, so the dimensions have to be compared first.
    for (int i = 0; i < a->size; ++i)
        if (a->data[i] != b->data[i]) return false;
    return true;
}

}  // namespace velmora::test
