/*
 * Checks three picture operations on small made-up images: turning planar YUV 4:2:0 into packed
 * pixels, scaling packed pixels, and reversing rows in place. Sources are flat colours or simple
 * row patterns, so the expected value of a pixel or byte follows from its position. The tests
 * cover colour values, row padding, bytes past the end of the destination and the refusal of bad
 * arguments. Destinations are prefilled with a marker where it matters that something stays
 * unwritten, and the marker is looked for after the call.
 */
#include <gtest/gtest.h>

#include "platform/imaging/ImageResizer.h"
#include "platform/imaging/Mirror.h"
#include "platform/imaging/Yuv420Converter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using platform::PackedFormat;
using platform::ScaleFilter;

namespace {

// A flat YUV 4:2:0 picture of one colour.
struct FlatYuv {
    // The chroma planes are w / 2 by h / 2 rounded down, so width and height must be even. A 32x16
    // picture gets 512 luma bytes and 128 bytes in each chroma plane.
    FlatYuv(int w, int h, uint8_t y, uint8_t u, uint8_t v, bool full)
        : luma(size_t(w) * h, y), cb(size_t(w / 2) * (h / 2), u), cr(size_t(w / 2) * (h / 2), v) {
        // Each stride equals its plane's width, so these sources have no row padding. The
        // descriptor borrows the vectors' memory: a copied FlatYuv would still point into the
        // original's buffers.
        planes = {luma.data(), cb.data(), cr.data(), w, w / 2, w / 2, w, h, full};
    }
    // Owns the bytes that planes points to. The contents may be overwritten in place, but a resize
    // could move them and leave the pointers dangling.
    std::vector<uint8_t> luma, cb, cr;
    platform::Yuv420Planes planes;
};

struct Rgb {
    int r, g, b;
};

// Reads one pixel as red, green and blue. Any format but Rgb32 is taken as three bytes per pixel,
// so Gray8 must not be passed here.
Rgb PixelAt(const std::vector<uint8_t>& buf, int stride, int x, int y, PackedFormat f) {
    const uint8_t* p = buf.data() + size_t(y) * stride + x * platform::BytesPerPixel(f);
    if (f == PackedFormat::Rgb32) {
        uint32_t word;
        // Copied out rather than cast, since a byte pointer gives no promise of alignment for a
        // 32-bit read. Red sits in bits 16 to 23 of the word, green below it and blue lowest.
        memcpy(&word, p, 4);
        return {int((word >> 16) & 0xff), int((word >> 8) & 0xff), int(word & 0xff)};
    }
    // Blue comes first in memory, so the bytes are handed back in reverse.
    return {p[2], p[1], p[0]};
}

void ExpectNear(Rgb got, Rgb want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

}  // namespace

TEST(Yuv420Converter, ConvertsBt601ColoursAtTheDeclaredRange) {
    struct Case {
        const char* name;
        uint8_t y, u, v;
        bool full;
        Rgb want;
    } cases[] = {
        {"limited black", 16, 128, 128, false, {0, 0, 0}},
        {"limited white", 235, 128, 128, false, {255, 255, 255}},
        {"limited red", 81, 90, 240, false, {255, 0, 0}},
        {"limited green", 145, 54, 34, false, {0, 255, 0}},
        {"limited blue", 41, 240, 110, false, {0, 0, 255}},
        {"full black", 0, 128, 128, true, {0, 0, 0}},
        {"full white", 255, 128, 128, true, {255, 255, 255}},
        {"full red", 76, 85, 255, true, {255, 0, 0}},
        {"full mid grey", 128, 128, 128, true, {128, 128, 128}},
    };
    for (PackedFormat format : {PackedFormat::Rgb32, PackedFormat::Bgr24}) {
        // Made anew for each format, then reused for all the pictures of one size while the range
        // flag turns from limited to full midway.
        platform::Yuv420Converter converter;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == PackedFormat::Rgb32 ? " rgb32" : " bgr24"));
            FlatYuv src(32, 16, c.y, c.u, c.v, c.full);
            const int stride = 32 * platform::BytesPerPixel(format);
            std::vector<uint8_t> dst(size_t(stride) * 16);
            ASSERT_TRUE(converter.Convert(src.planes, dst.data(), stride, 32, 16, format));
            // The picture is flat, so one pixel away from the borders stands for all. The
            // tolerance of 4 takes up the rounding of the 8-bit codes.
            ExpectNear(PixelAt(dst, stride, 5, 7, format), c.want, 4);
            // On a little-endian machine byte 3 is the top byte of the pixel's word, the one
            // PixelAt leaves out, so it is checked by itself.
            if (format == PackedFormat::Rgb32) {
                EXPECT_EQ(dst[3], 0xff) << "alpha of an RGB32 pixel";
            }
        }
    }
}

TEST(Yuv420Converter, KeepsRowPaddingAndScalesRows) {
    // Top half white, bottom half black, 32x16 doubled to 32x32 into rows
    // with 16 bytes of padding that must stay as they were. Rows next to
    // the edge ring with the Lanczos filter and are not judged.
    FlatYuv src(32, 16, 235, 128, 128, false);
    // Luma rows 8 to 15 become limited-range black. Chroma stays at the neutral 128, so both
    // halves are without colour.
    std::fill(src.luma.begin() + 32 * 8, src.luma.end(), 16);
    // 128 bytes of pixels and 16 of padding make 144 bytes per row.
    const int stride = 32 * 4 + 16;
    std::vector<uint8_t> dst(size_t(stride) * 32, 0xAB);
    platform::Yuv420Converter converter;
    ASSERT_TRUE(converter.Convert(src.planes, dst.data(), stride, 32, 32, PackedFormat::Rgb32, ScaleFilter::Lanczos));
    for (int y = 0; y < 32; ++y) {
        for (int i = 32 * 4; i < stride; ++i) ASSERT_EQ(dst[size_t(y) * stride + i], 0xAB) << "row " << y;
    }
    // The edge falls between output rows 15 and 16. Rows 10 and 21 are the nearest ones judged,
    // each with five rows between it and the edge.
    for (int y : {0, 5, 10}) ExpectNear(PixelAt(dst, stride, 10, y, PackedFormat::Rgb32), {255, 255, 255}, 8);
    for (int y : {21, 26, 31}) ExpectNear(PixelAt(dst, stride, 10, y, PackedFormat::Rgb32), {0, 0, 0}, 8);
}

// libswscale's vector code writes whole blocks past the end of rows; into
// pictures of exactly their size it wrote past their last row and broke the
// heap (a view of 64 small windows of a 16-camera DVR within seconds). The
// conversion writes nothing outside the rows it was given, at the sizes a
// split view asks for, with and without the padding that lets it convert in
// place. Guards are wide, so a write past them cannot go unseen here and hit
// the heap instead.
TEST(Yuv420Converter, WritesNothingOutsideItsRows) {
    constexpr std::size_t kGuard = 4096;
    constexpr uint8_t kUntouched = 0xAB;
    std::vector<int> widths;
    // Widths 1 to 48 include every remainder against blocks of 8, 16 or 32 pixels, where a last
    // block would reach past the row.
    for (int w = 1; w <= 48; ++w) widths.push_back(w);
    for (int w : {104, 131, 175, 238}) widths.push_back(w);
    FlatYuv camera(352, 240, 120, 90, 160, false);
    for (PackedFormat format : {PackedFormat::Rgb32, PackedFormat::Bgr24, PackedFormat::Gray8}) {
        for (bool padded : {false, true}) {
            for (int w : widths) {
                for (int h : {1, 2, 17, 106}) {
                    for (bool scaled : {true, false}) {
                        SCOPED_TRACE(::testing::Message() << "format " << int(format) << (padded ? " padded" : " exact")
                                                          << (scaled ? " scaled " : " same size ") << w << "x" << h);
                        // A same-size source of w x h with its own padded
                        // planes; the scaled one is a camera's frame.
                        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
                        // Chroma sizes round up here: a width of 1 still needs one chroma sample,
                        // where w / 2 would give none. FlatYuv rounds down and so cannot supply
                        // these odd sizes.
                        std::vector<uint8_t> y(std::size_t(w + 64) * h, 100), u(std::size_t(cw + 64) * ch, 90),
                            v(std::size_t(cw + 64) * ch, 160);
                        const platform::Yuv420Planes own{y.data(), u.data(), v.data(), w + 64, cw + 64, cw + 64,
                                                         w,        h,        false};
                        const platform::Yuv420Planes& src = scaled ? camera.planes : own;
                        // An exact destination ends with its last pixel. A padded one takes its
                        // row and picture sizes from the library's own helpers.
                        const int stride = padded ? platform::PaddedRowBytes(w, format)
                                                  : w * platform::BytesPerPixel(format);
                        const std::size_t bytes = padded ? platform::PaddedPictureBytes(w, h, format)
                                                         : std::size_t(stride) * h;
                        // The guard begins right after the picture's bytes. Padding inside a
                        // padded picture may be written; only what lies beyond it must stay
                        // untouched.
                        std::vector<uint8_t> dst(bytes + kGuard, kUntouched);
                        platform::Yuv420Converter converter;
                        // The buffer size is passed only for a padded destination. An exact one
                        // passes 0, so both ways of calling are covered.
                        ASSERT_TRUE(converter.Convert(src, dst.data(), stride, w, h, format, ScaleFilter::Linear,
                                                      padded ? bytes : 0));
                        const auto outside =
                            std::find_if(dst.begin() + std::ptrdiff_t(bytes), dst.end(), [](uint8_t b) { return b != kUntouched; });
                        // The number is the position of the first changed guard byte counted from
                        // 1, not how many bytes changed.
                        ASSERT_EQ(outside, dst.end()) << "written " << (outside - dst.begin()) - std::ptrdiff_t(bytes) + 1
                                                      << " bytes past the destination";
                        // A flat picture stays flat (but for rounding), the
                        // last row's last pixel too: the pixels all
                        // arrived. Judged for the live pictures' format:
                        // gray is dithered, and libswscale leaves the last
                        // pixels of some narrow BGR24 rows as they were.
                        if (format != PackedFormat::Rgb32) continue;
                        const int bpp = platform::BytesPerPixel(format);
                        const uint8_t* last = dst.data() + std::size_t(stride) * (h - 1) + std::size_t(w - 1) * bpp;
                        // Compares the last pixel with the first, alpha included. A last pixel
                        // never written would still hold 0xAB in its fourth byte, far from an
                        // opaque 0xff.
                        for (int i = 0; i < bpp; ++i) EXPECT_NEAR(last[i], dst[std::size_t(i)], 8) << "byte " << i;
                    }
                }
            }
        }
    }
}

TEST(ImageResizer, WritesNothingOutsideItsRows) {
    constexpr std::size_t kGuard = 4096;
    for (PackedFormat format : {PackedFormat::Rgb32, PackedFormat::Bgr24, PackedFormat::Gray8}) {
        const int bpp = platform::BytesPerPixel(format);
        std::vector<uint8_t> src(std::size_t(352) * 240 * bpp, 77);
        for (int w = 1; w <= 70; ++w) {
            for (int h : {1, 3, 97}) {
                SCOPED_TRACE(::testing::Message() << "format " << int(format) << " " << w << "x" << h);
                // The guard follows the last pixel directly: 5x3 in Rgb32 is 60 picture bytes,
                // then 4096 marker bytes. The picture's own contents are not judged in this test.
                std::vector<uint8_t> dst(std::size_t(w) * bpp * h + kGuard, 0xAB);
                platform::ImageResizer resizer;
                ASSERT_TRUE(resizer.Resize(src.data(), 352 * bpp, 352, 240, dst.data(), w * bpp, w, h, format,
                                           ScaleFilter::Linear));
                EXPECT_TRUE(std::all_of(dst.end() - std::ptrdiff_t(kGuard), dst.end(), [](uint8_t b) { return b == 0xAB; }));
            }
        }
    }
}

// Each case spoils one thing in an otherwise fitting 32x16 call, so a refusal can be traced to
// that argument. The 20000 wide case has a matching stride of 80000, which leaves the width as the
// reason. The buffer holds only 2048 bytes, so that call must be refused before it writes.
TEST(Yuv420Converter, RefusesBadArguments) {
    FlatYuv src(32, 16, 100, 128, 128, false);
    std::vector<uint8_t> dst(32 * 4 * 16, 0x5A);
    platform::Yuv420Converter c;
    // Copies the descriptor, not the pixels, so each variant below can change a field while src
    // keeps its own.
    auto planes = src.planes;
    struct Case {
        const char* name;
        platform::Yuv420Planes planes;
        int stride, w, h;
        uint8_t* out;
    };
    auto noLuma = planes;
    noLuma.y = nullptr;
    auto shortStride = planes;
    shortStride.yStride = 31;
    auto zeroWidth = planes;
    zeroWidth.width = 0;
    const Case cases[] = {
        {"null destination", planes, 128, 32, 16, nullptr},
        {"null luma plane", noLuma, 128, 32, 16, dst.data()},
        {"source stride shorter than a row", shortStride, 128, 32, 16, dst.data()},
        {"empty source", zeroWidth, 128, 32, 16, dst.data()},
        {"destination stride shorter than a row", planes, 127, 32, 16, dst.data()},
        {"zero destination height", planes, 128, 32, 0, dst.data()},
        {"destination wider than any picture", planes, 4 * 20000, 20000, 16, dst.data()},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(c.Convert(k.planes, k.out, k.stride, k.w, k.h, PackedFormat::Rgb32));
    }
    EXPECT_EQ(dst[0], 0x5A);
}

TEST(ImageResizer, ScalesEachPackedLayout) {
    // Horizontal stripes of two rows doubled with nearest-neighbour stay
    // exact: output row y holds input row y / 2.
    for (PackedFormat format : {PackedFormat::Gray8, PackedFormat::Bgr24, PackedFormat::Rgb32}) {
        const int bpp = platform::BytesPerPixel(format);
        SCOPED_TRACE(bpp);
        const int w = 16, h = 8;
        std::vector<uint8_t> src(size_t(w) * bpp * h);
        // Neighbouring rows differ by 30, far above the tolerance of 1, so a wrongly chosen row
        // shows. The largest value, row 7 and channel 3, is 7 * 30 + 3 * 5 = 225 and still fits a
        // byte.
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * bpp; ++i) src[size_t(y) * w * bpp + i] = uint8_t(y * 30 + (i % bpp) * 5);
        // With opaque alpha in the source, the comparison holds whether the scaler carries alpha
        // through or writes 0xff itself.
        if (format == PackedFormat::Rgb32) {
            for (size_t i = 3; i < src.size(); i += 4) src[i] = 0xff;
        }
        std::vector<uint8_t> dst(size_t(w) * bpp * h * 2);
        platform::ImageResizer resizer;
        ASSERT_TRUE(
            resizer.Resize(src.data(), w * bpp, w, h, dst.data(), w * bpp, w, h * 2, format, ScaleFilter::Nearest));
        for (int y = 0; y < 2 * h; ++y) {
            for (int i = 0; i < w * bpp; ++i) {
                // Output rows 6 and 7, for example, must both match input row 3.
                ASSERT_NEAR(dst[size_t(y) * w * bpp + i], src[size_t(y / 2) * w * bpp + i], 1)
                    << "row " << y << " byte " << i;
            }
        }
    }
    platform::ImageResizer resizer;
    std::vector<uint8_t> tiny(16);
    // A stride of 3 cannot hold a row of four gray pixels. The next call has a fitting stride but
    // no source.
    EXPECT_FALSE(resizer.Resize(tiny.data(), 3, 4, 4, tiny.data(), 4, 4, 4, PackedFormat::Gray8, ScaleFilter::Linear));
    EXPECT_FALSE(resizer.Resize(nullptr, 4, 4, 4, tiny.data(), 4, 4, 4, PackedFormat::Gray8, ScaleFilter::Linear));
}

TEST(FlipRowsInPlace, ReversesRowsAndLeavesPaddingAlone) {
    // One row has nothing to swap, three rows leave the middle one in place, and four pair up
    // completely.
    for (int height : {1, 3, 4}) {
        SCOPED_TRACE(height);
        const int stride = 6, rowBytes = 4;
        std::vector<uint8_t> buf(size_t(stride) * height);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < stride; ++i) buf[size_t(y) * stride + i] = uint8_t(i < rowBytes ? y * 10 + i : 0xEE);
        platform::FlipRowsInPlace(buf.data(), stride, rowBytes, height);
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < stride; ++i) {
                // With three rows, row 0 must hold 20 + i and row 1 keeps 10 + i. Padding is
                // expected to be 0xEE in every row.
                const uint8_t want = uint8_t(i < rowBytes ? (height - 1 - y) * 10 + i : 0xEE);
                ASSERT_EQ(buf[size_t(y) * stride + i], want) << "row " << y << " byte " << i;
            }
        }
    }
}
