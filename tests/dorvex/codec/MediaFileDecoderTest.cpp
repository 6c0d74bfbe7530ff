/*
 * Tests the MPEG-4 decoder and two libavcodec-backed decoders on short streams encoded on the
 * spot. The first takes a key frame in two calls: one reports the header and its length, and the
 * next starts behind it and writes the picture. The other two do both in one call. FrameOf builds
 * each request, and decoded planes are judged by their mean distance from the generated pattern.
 */
#include <gtest/gtest.h>

#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/codec/m4vdec.h"

#include <vector>

using velmora::test::EncodeVideo;
using velmora::test::PlaneError;

namespace {

// Both are even, so the I420 chroma planes are exact halves and a picture takes kW * kH * 3 / 2 =
// 4608 bytes.
constexpr int kW = 64, kH = 48;

// Describes the bytes from `offset` to the end, so the size shrinks as the offset grows. The frame
// borrows both vectors, which must outlive it. The values follow the field order of codec_frame_t.
codec_frame_t FrameOf(const std::vector<uint8_t>& data, int offset, std::vector<uint8_t>& output, int flags,
                      int stride) {
    return codec_frame_t{const_cast<uint8_t*>(data.data()) + offset,
                         int(data.size()) - offset,
                         flags,
                         output.data(),
                         int(output.size()),
                         stride};
}

}  // namespace

TEST(M4vdec, ReportsTheHeaderThenDecodesThePictureInEachFormat) {
    const auto frames = EncodeVideo("mpeg4", kW, kH, 2);
    ASSERT_EQ(frames.size(), 2u);
    struct Case {
        const char* name;
        int flags;
        int bytesPerPixel;
    } cases[] = {{"I420", CODEC_FRAME_I420, 1}, {"BGR24", CODEC_FRAME_BGR24, 3}, {"BGRA", CODEC_FRAME_BGRA, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m4vdec_t* dec = m4vdec_create(nullptr);
        ASSERT_TRUE(dec);
        // Sized for BGRA, the largest of the three formats, and zeroed so that written pixels can
        // be recognised.
        std::vector<uint8_t> output(kW * kH * 4, 0);
        const int stride = kW * c.bytesPerPixel;

        codec_frame_t in = FrameOf(frames[0].data, 0, output, c.flags, stride);
        codec_result_t out{};
        ASSERT_EQ(m4vdec_decode(dec, &in, &out), 1);
        EXPECT_EQ(out.frame_type, 0);
        EXPECT_EQ(out.width, kW);
        EXPECT_EQ(out.height, kH);
        ASSERT_GT(out.bytes, 0);
        // The header call consumes only part of the input; out.bytes is where the next call has to
        // start.
        ASSERT_LT(out.bytes, in.size);

        in = FrameOf(frames[0].data, out.bytes, output, c.flags, stride);
        ASSERT_EQ(m4vdec_decode_best(dec, &in, &out, &in, nullptr), 1);
        EXPECT_EQ(out.frame_type, 1);
        if (c.flags == CODEC_FRAME_I420) {
            EXPECT_LT(PlaneError(output.data(), kW, kW, kH, 0, velmora::test::PatternLuma), 6.0);
        } else {
            // A grey-ish picture: the three colour bytes of a pixel lie close.
            const uint8_t* px = output.data() + (kH / 2) * stride + (kW / 2) * c.bytesPerPixel;
            // The buffer started as zeros, so a non-zero sum shows that the centre pixel was
            // written.
            EXPECT_GT(px[0] + px[1] + px[2], 0);
        }

        in = FrameOf(frames[1].data, 0, output, c.flags, stride);
        ASSERT_EQ(m4vdec_decode(dec, &in, &out), 1);
        // The second frame lies within the key interval of 12, so it is predicted from the first.
        // It has no header to report and needs only one call.
        EXPECT_EQ(out.frame_type, 2);
        m4vdec_destroy(dec);
    }
}

TEST(M4vdec, RefusesAnOutputBufferTooSmallForTheStream) {
    const auto frames = EncodeVideo("mpeg4", kW, kH, 1);
    m4vdec_t* dec = m4vdec_create(nullptr);
    std::vector<uint8_t> output(kW * kH * 3 / 2);
    codec_frame_t in = FrameOf(frames[0].data, 0, output, CODEC_FRAME_I420, kW);
    codec_result_t out{};
    ASSERT_EQ(m4vdec_decode(dec, &in, &out), 1);  // the header alone writes nothing
    in = FrameOf(frames[0].data, out.bytes, output, CODEC_FRAME_I420, kW);
    in.output_size = kW * kH;  // room for the luma only
    EXPECT_EQ(m4vdec_decode(dec, &in, &out), 0);
    // 60 bytes for rows of 64 pixels. The full output size is restored with it, so the stride is
    // the only reason left to refuse.
    in.output_stride = kW - 4;  // rows shorter than the picture
    in.output_size = int(output.size());
    EXPECT_EQ(m4vdec_decode(dec, &in, &out), 0);
    m4vdec_destroy(dec);
    EXPECT_EQ(m4vdec_decode(nullptr, &in, &out), 0);
}

TEST(FfmpegMediaDecoders, DecodeI420AndReportKeyFrames) {
    // The function pointers let one test body run both decoders through the same create, decode
    // and destroy order.
    struct Case {
        const char* name;
        const char* encoder;
        vdec_ffmpeg_t* (*create)();
        int (*decode)(vdec_ffmpeg_t*, const codec_frame_t*, codec_result_t*);
        void (*destroy)(vdec_ffmpeg_t*);
        std::vector<std::pair<std::string, std::string>> options;
    } cases[] = {
        {"MPEG-4", "mpeg4", m4vdec_ffmpeg_create, m4vdec_ffmpeg_decode, m4vdec_ffmpeg_destroy, {}},
        {"H.264",
         "libx264",
         h264dec_ffmpeg_create,
         h264dec_ffmpeg_decode,
         h264dec_ffmpeg_destroy,
         {{"preset", "ultrafast"}, {"tune", "zerolatency"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velmora::test::EncodeOptions o;
        o.privateOptions = c.options;
        const auto frames = EncodeVideo(c.encoder, kW, kH, 2, o);
        // EncodeVideo returns nothing when libx264 is missing, and that case is skipped. The mpeg4
        // encoder gets no such exception and fails the size check below.
        if (frames.empty() && std::string(c.encoder) == "libx264") continue;
        ASSERT_EQ(frames.size(), 2u);
        vdec_ffmpeg_t* dec = c.create();
        ASSERT_TRUE(dec);
        std::vector<uint8_t> output(kW * kH * 3 / 2);
        codec_result_t out{};

        codec_frame_t in = FrameOf(frames[0].data, 0, output, CODEC_FRAME_I420, kW);
        ASSERT_EQ(c.decode(dec, &in, &out), 1);
        EXPECT_EQ(out.frame_type, 1);
        // The whole input is consumed at once, header included.
        EXPECT_EQ(out.bytes, in.size);
        EXPECT_EQ(out.width, kW);
        EXPECT_EQ(out.height, kH);
        EXPECT_LT(PlaneError(output.data(), kW, kW, kH, 0, velmora::test::PatternLuma), 6.0);
        // Cb starts after the 64 * 48 = 3072 luma bytes, in 24 rows of 32.
        EXPECT_LT(PlaneError(output.data() + kW * kH, kW / 2, kW / 2, kH / 2, 0, velmora::test::PatternCb), 6.0);

        // A packed output is not offered: 0, with the result still filled.
        in = FrameOf(frames[1].data, 0, output, CODEC_FRAME_BGR24, kW * 3);
        // Cleared so that the width checked below can only come from this call.
        out = {};
        EXPECT_EQ(c.decode(dec, &in, &out), 0);
        EXPECT_EQ(out.frame_type, 0);
        EXPECT_EQ(out.width, kW);

        in = FrameOf(frames[0].data, 0, output, CODEC_FRAME_I420, kW);
        in.output_size = kW * kH;  // too small for the chroma planes
        EXPECT_EQ(c.decode(dec, &in, &out), 0);
        in.output = nullptr;
        EXPECT_EQ(c.decode(dec, &in, &out), 0);
        c.destroy(dec);
        // A null handle is refused with 0, and destroying null must do nothing.
        EXPECT_EQ(c.decode(nullptr, &in, &out), 0);
        c.destroy(nullptr);
    }
}
