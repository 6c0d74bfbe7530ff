/*
 * Tests the JPEG decoder with pictures made by libjpeg's own compressor, then the encoder by
 * feeding its output back through that decoder. Decode wraps the C call: it prefills the output
 * with 0xEE, so a test can tell untouched bytes from written ones, and returns the result, the
 * reported sizes and the pixels together. A result of 1 means a picture was produced and 0 a
 * refusal. Several tests keep using one handle after a refusal, which must not spoil later
 * decodes.
 */
#include <gtest/gtest.h>

#include "dorvex/codec/jpeg_codec.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// A JPEG made with libjpeg's own compressor: components 3 (RGB in) or 1.
std::vector<uint8_t> MakeJpeg(int width, int height, int components,
                              uint8_t (*pixel)(int x, int y, int c), int quality = 95) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error, so bad arguments here stop the
    // whole test run.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and grows it as needed; `mem` and
    // `size` are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it is set first, and the quality call then
    // replaces the default tables.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(std::size_t(width * components));
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < components; ++k) row[std::size_t(x * components + k)] = pixel(x, y, k);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    // Destroying the compressor doesn't release the destination buffer; it belongs to the caller
    // and is freed after the copy.
    std::free(mem);
    return out;
}

// One colour everywhere, so compression loss and reduced chroma resolution barely change the
// expected values.
uint8_t Flat(int, int, int c) { return c == 0 ? 200 : c == 1 ? 100 : 30; }  // R, G, B
uint8_t Gray(int x, int, int) { return uint8_t(60 + (x % 2) * 0); }
// Wraps at 256, giving sharp edges as well as slopes. At (10, 10) the red value is 30 + 50 = 80.
uint8_t Gradient(int x, int y, int c) { return uint8_t((x * 3 + y * 5 + c * 40) & 0xFF); }

struct DecodedJpeg {
    int result = 0;
    codec_result_t out{};
    std::vector<uint8_t> pixels;
};

// The data is taken by value because the frame wants a non-const pointer; the caller's bytes are
// never handed out. `format` may also carry CODEC_FRAME_WHOLE.
DecodedJpeg Decode(jpegdec_t* dec, std::vector<uint8_t> jpeg, int format, int outputSize) {
    DecodedJpeg d;
    d.pixels.assign(std::size_t(outputSize), 0xEE);
    codec_frame_t in{};
    in.data = jpeg.data();
    in.size = int(jpeg.size());
    in.flags = format;
    in.output = d.pixels.data();
    in.output_size = outputSize;
    d.result = jpegdec_decode(dec, &in, &d.out);
    return d;
}

// Lossy coding and rounding shift values slightly, so pixels are compared within a tolerance.
bool Near(int a, int b, int tolerance = 3) { return std::abs(a - b) <= tolerance; }

}  // namespace

TEST(JpegDecoder, WritesEachOutputOrder) {
    jpegdec_t* dec = jpegdec_create(nullptr);
    ASSERT_TRUE(dec);
    const auto jpeg = MakeJpeg(32, 16, 3, Flat);

    DecodedJpeg bgr = Decode(dec, jpeg, CODEC_FRAME_BGR24, 32 * 16 * 3);
    ASSERT_EQ(bgr.result, 1);
    EXPECT_EQ(bgr.out.frame_type, 0);
    EXPECT_EQ(bgr.out.width, 32);
    EXPECT_EQ(bgr.out.height, 16);
    EXPECT_TRUE(Near(bgr.pixels[0], 30) && Near(bgr.pixels[1], 100) && Near(bgr.pixels[2], 200));

    DecodedJpeg rgb = Decode(dec, jpeg, CODEC_FRAME_RGB24, 32 * 16 * 3);
    ASSERT_EQ(rgb.result, 1);
    // Start of the last pixel, 1536 - 3 = 1533, which shows that the rows are packed without gaps
    // right to the end.
    const std::size_t last = std::size_t(32 * 16 * 3 - 3);
    EXPECT_TRUE(Near(rgb.pixels[last], 200) && Near(rgb.pixels[last + 1], 100) && Near(rgb.pixels[last + 2], 30));

    // The planes take 512 + 128 + 128 = 768 bytes; the extra one is a guard for the check at the
    // end.
    DecodedJpeg yuv = Decode(dec, jpeg, CODEC_FRAME_I420, 32 * 16 * 3 / 2 + 1);
    ASSERT_EQ(yuv.result, 1);
    // Full-range BT.601 of (200, 100, 30).
    EXPECT_TRUE(Near(yuv.pixels[0], 122));
    EXPECT_TRUE(Near(yuv.pixels[32 * 16], 76));             // Cb
    // Cr follows the 512 luma and 128 Cb bytes, at 640. Luma is 0.299 * 200 + 0.587 * 100 + 0.114
    // * 30, about 122, and Cr is 128 + 0.713 * (200 - 122), about 184.
    EXPECT_TRUE(Near(yuv.pixels[32 * 16 + 16 * 8], 184));   // Cr
    EXPECT_EQ(yuv.pixels[32 * 16 * 3 / 2], 0xEE);           // nothing past the planes
    jpegdec_destroy(dec);
}

TEST(JpegDecoder, GrayscaleGivesGrayPixelsAndNeutralChroma) {
    jpegdec_t* dec = jpegdec_create(nullptr);
    const auto jpeg = MakeJpeg(16, 16, 1, Gray);
    DecodedJpeg yuv = Decode(dec, jpeg, CODEC_FRAME_I420, 16 * 16 * 3 / 2);
    ASSERT_EQ(yuv.result, 1);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(Near(yuv.pixels[std::size_t(i)], 60));
    // A one-component JPEG carries no chroma, so the decoder has to supply it and the value must
    // be exactly 128, with no tolerance.
    for (int i = 256; i < 384; ++i) ASSERT_EQ(yuv.pixels[std::size_t(i)], 128);
    DecodedJpeg bgr = Decode(dec, jpeg, CODEC_FRAME_BGR24, 16 * 16 * 3);
    ASSERT_EQ(bgr.result, 1);
    EXPECT_EQ(bgr.pixels[0], bgr.pixels[1]);
    EXPECT_EQ(bgr.pixels[1], bgr.pixels[2]);
    jpegdec_destroy(dec);
}

TEST(JpegDecoder, RefusesWhatItCannotWriteBeforeWritingAnything) {
    jpegdec_t* dec = jpegdec_create(nullptr);
    const auto small = MakeJpeg(32, 16, 3, Gradient);
    // Odd in both directions, so its chroma planes can't be exact halves. The same picture is
    // accepted as BGR24 at the end of the test.
    const auto odd = MakeJpeg(33, 17, 3, Gradient);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* jpeg;
        int format;
        int outputSize;
    } cases[] = {
        {"BGRA is not a JPEG output", &small, CODEC_FRAME_BGRA, 1 << 20},
        {"another format value", &small, 0x600, 1 << 20},
        {"one byte short", &small, CODEC_FRAME_BGR24, 32 * 16 * 3 - 1},
        {"I420 of an odd size", &odd, CODEC_FRAME_I420, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedJpeg d = Decode(dec, *c.jpeg, c.format, c.outputSize);
        EXPECT_EQ(d.result, 0);
        // Every byte must still hold the prefill, so the refusal has to come before the first row
        // is written.
        for (uint8_t b : d.pixels) ASSERT_EQ(b, 0xEE);
    }
    // The handle still decodes afterwards.
    EXPECT_EQ(Decode(dec, odd, CODEC_FRAME_BGR24, 33 * 17 * 3).result, 1);
    jpegdec_destroy(dec);
}

TEST(JpegDecoder, TakesTheLargestPictureAndRefusesALargerOne) {
    jpegdec_t* dec = jpegdec_create(nullptr);
    // Exactly enough for 2600 x 1944 in three bytes a pixel, so the refusals below come from the
    // picture's dimensions and not from a short buffer.
    const int bytes = 2600 * 1944 * 3;
    EXPECT_EQ(Decode(dec, MakeJpeg(2592, 1944, 1, Gray, 50), CODEC_FRAME_I420, bytes).result, 1);
    DecodedJpeg wide = Decode(dec, MakeJpeg(2600, 1944, 1, Gray, 50), CODEC_FRAME_BGR24, bytes);
    EXPECT_EQ(wide.result, 0);
    EXPECT_EQ(wide.pixels[0], 0xEE);
    // Narrow but two rows taller than the accepted picture, so height is limited separately from
    // width.
    EXPECT_EQ(Decode(dec, MakeJpeg(16, 1946, 1, Gray, 50), CODEC_FRAME_BGR24, bytes).result, 0);
    jpegdec_destroy(dec);
}

TEST(JpegDecoder, CorruptAndTruncatedDataFailOrEndCleanly) {
    const auto good = MakeJpeg(64, 48, 3, Gradient);
    jpegdec_t* dec = jpegdec_create(nullptr);

    std::vector<uint8_t> notJpeg(200, 0x42);
    EXPECT_EQ(Decode(dec, notJpeg, CODEC_FRAME_BGR24, 64 * 48 * 3).result, 0);
    // Twenty bytes are the start marker and the JFIF segment, so the data ends before any frame
    // header.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
    EXPECT_EQ(Decode(dec, headerOnly, CODEC_FRAME_BGR24, 64 * 48 * 3).result, 0);

    // Cut inside the scan: the memory source ends the picture with an end
    // marker, so the call returns (whatever it decided) and never reads past
    // the data.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() * 2 / 3));
    DecodedJpeg c = Decode(dec, cut, CODEC_FRAME_BGR24, 64 * 48 * 3);
    EXPECT_TRUE(c.result == 0 || c.result == 1);

    // A damaged frame header: a sampling factor of 0 is a libjpeg error.
    std::vector<uint8_t> damaged = good;
    for (std::size_t i = 0; i + 1 < damaged.size(); ++i) {
        if (damaged[i] == 0xFF && damaged[i + 1] == 0xC0) {
            // Counted from the marker: 2 bytes of marker, 2 of length, 1 of precision, 4 of
            // dimensions, 1 of component count and 1 of component id come before the first
            // sampling byte.
            damaged[i + 11] = 0x00;
            break;
        }
    }
    EXPECT_EQ(Decode(dec, damaged, CODEC_FRAME_BGR24, 64 * 48 * 3).result, 0);

    // After failures, as callers do: destroy, re-create, decode.
    jpegdec_destroy(dec);
    dec = jpegdec_create(nullptr);
    DecodedJpeg again = Decode(dec, good, CODEC_FRAME_RGB24, 64 * 48 * 3);
    EXPECT_EQ(again.result, 1);
    // Pixel (10, 10) starts at byte 3 * 650 = 1950 and should be near 80. The tolerance is wider
    // because the gradient's edges lose more than a flat colour.
    EXPECT_TRUE(Near(again.pixels[3 * (10 * 64 + 10)], Gradient(10, 10, 0), 6));
    jpegdec_destroy(dec);
    jpegdec_destroy(nullptr);
}

// Asked for whole pictures, the decoder refuses one whose data ends early or
// is spoilt, where it would otherwise fill the rest with grey; what follows a
// whole scan does not matter.
TEST(JpegDecoder, AWholePictureIsRefusedWhenItsDataIsCutOrSpoilt) {
    const auto good = MakeJpeg(64, 48, 3, Gradient);
    ASSERT_GT(good.size(), 200u);
    // Confirms that the file ends in an end marker, since one case below removes exactly these two
    // bytes.
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    auto cut = [&](std::size_t keep) { return std::vector<uint8_t>(good.begin(), good.begin() + long(keep)); };
    auto withEnd = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes = good;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // A marker in the middle of the scan: the data segment ends there.
    std::vector<uint8_t> marked = good;
    // The original end marker still closes the file, so looking at the last two bytes wouldn't
    // reveal the damage; only the scan itself does.
    marked.insert(marked.begin() + long(good.size() * 3 / 4), {0xFF, 0xD9});

    // The two expected results differ only where scan data is lost. A missing end marker or extra
    // bytes behind it pass either way.
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
        int whole;  // the result when whole pictures are asked for
        int any;    // and when they are not
    } cases[] = {
        {"the whole file", good, 1, 1},
        {"cut at half", cut(good.size() / 2), 0, 1},
        {"cut at three quarters", cut(good.size() * 3 / 4), 0, 1},
        {"a marker inside the scan", marked, 0, 1},
        {"without its end marker", cut(good.size() - 2), 1, 1},
        {"bytes after the end marker", withEnd({0x00, 0x11, 0x22}), 1, 1},
    };
    jpegdec_t* dec = jpegdec_create(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(dec, c.jpeg, CODEC_FRAME_RGB24 | CODEC_FRAME_WHOLE, 64 * 48 * 3).result, c.whole);
        // The same bytes without the flag: a shortened scan now counts as a picture.
        EXPECT_EQ(Decode(dec, c.jpeg, CODEC_FRAME_RGB24, 64 * 48 * 3).result, c.any);
    }
    // A refusal leaves the handle able to decode.
    DecodedJpeg again = Decode(dec, good, CODEC_FRAME_I420 | CODEC_FRAME_WHOLE, 64 * 48 * 3 / 2);
    EXPECT_EQ(again.result, 1);
    jpegdec_destroy(dec);
}

TEST(JpegEncoder, QuantiserFollowsQualityAndPicturesRoundTrip) {
    struct Case {
        int quality, q;
    } cases[] = {{100, 3}, {84, 3}, {80, 4}, {60, 9}, {51, 12}, {50, 12}, {0, 12}};
    // A lower quality gives a larger quantiser, held between 3 and 12: 84 and 100 both give 3,
    // while 51, 50 and 0 all give 12.
    for (const Case& c : cases) EXPECT_EQ(jpegenc_quantiser(c.quality), c.q) << c.quality;

    // In each call one argument is out of range: the width, then the quality, then the height.
    // Creation reports that with a null handle.
    EXPECT_EQ(jpegenc_create(8200, 16, 1, 50), nullptr);
    EXPECT_EQ(jpegenc_create(64, 48, 1, 101), nullptr);
    EXPECT_EQ(jpegenc_create(64, -1, 1, 50), nullptr);

    const int w = 64, h = 48;
    std::vector<uint8_t> picture(std::size_t(w * h * 3 / 2), 128);
    // A ramp across each row from 0 to 63 * 3 = 189, which never wraps. The chroma keeps its
    // neutral 128.
    for (int i = 0; i < w * h; ++i) picture[std::size_t(i)] = uint8_t(i % w * 3);
    std::vector<uint8_t> jpeg(100000);
    codec_frame_t in{};
    // For encoding the fields swap roles: `data` and `size` describe where the JPEG goes, and
    // `output` holds the I420 picture to read.
    in.data = jpeg.data();
    in.size = int(jpeg.size());
    in.output = picture.data();
    codec_result_t out{};

    jpegenc_t* enc = jpegenc_create(w, h, 25.0f, 90);
    ASSERT_TRUE(enc);
    EXPECT_EQ(jpegenc_encode(enc, &in, &out), 0);  // flag bit 0 clear
    in.flags = 1;
    ASSERT_EQ(jpegenc_encode(enc, &in, &out), 1);
    EXPECT_EQ(out.frame_type, 1);
    EXPECT_EQ(out.width, w);
    EXPECT_EQ(out.height, h);
    ASSERT_GT(out.bytes, 100);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    // Trimmed to the encoded length, because Decode passes the vector's whole size as the data
    // size.
    jpeg.resize(std::size_t(out.bytes));
    EXPECT_EQ(jpegenc_encode(nullptr, &in, &out), 0);
    jpegenc_destroy(enc);

    jpegdec_t* dec = jpegdec_create(nullptr);
    DecodedJpeg back = Decode(dec, jpeg, CODEC_FRAME_I420, w * h * 3 / 2);
    ASSERT_EQ(back.result, 1);
    // A step of 37 shares no factor with the width of 64, so the samples fall on changing columns
    // instead of repeating a few.
    for (int i = 0; i < w * h; i += 37) ASSERT_TRUE(Near(back.pixels[std::size_t(i)], picture[std::size_t(i)], 6)) << i;
    jpegdec_destroy(dec);
}
