/*
 * Encodes synthetic video with libavcodec encoders and feeds it frame by frame to the decoders
 * behind the common video_decoder_t handle. The returned pictures are compared with the pattern
 * that was encoded, so plane layout, range flag and frame order are checked together. A handle
 * keeps stream state between calls, which is why the tests for errors and size changes send
 * several inputs to one handle. The key frame functions need no handle and are tested on raw
 * bytes.
 */
#include <gtest/gtest.h>

#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/codec/video_decoder.h"

#include <string>
#include <vector>

using velmora::test::EncodedFrame;
using velmora::test::EncodeOptions;
using velmora::test::EncodeVideo;
using velmora::test::PlaneError;

namespace {

// One decode call on a fresh or running handle.
struct Decoded {
    int result = -1;
    iop_yuv420_t* image = nullptr;
    ~Decoded() { iop_yuv420_destroy(image); }
};

// The picture field starts as null, so an image seen after a failure can only have been left there
// by the decoder. Pass a fresh Decoded each time: the assignment overwrites a picture already held
// without freeing it.
void Decode(video_decoder_t* dec, const std::vector<uint8_t>& data, Decoded& out) {
    video_decoder_io_t io{data.data(), int(data.size()), nullptr};
    out.result = video_decoder_decode(dec, &io);
    out.image = io.image;
}

// Pairs a decoder with the encoder settings that produce its input and with the values the decoder
// must report. Both MPEG-4 decoders name the same encoder, so they face the same kind of stream.
struct DecoderKind {
    const char* name;
    video_decoder_t* (*create)();
    int codecId;
    const char* encoder;
    AVPixelFormat pixelFormat;
    bool fullRange;
    std::vector<std::pair<std::string, std::string>> encoderOptions;
};

const std::vector<DecoderKind>& Kinds() {
    static const std::vector<DecoderKind> kinds = {
        {"libavcodec MPEG-4", video_decoder_ffmpeg_mpeg4_create, 13, "mpeg4", AV_PIX_FMT_YUV420P, false, {}},
        {"xvidcore MPEG-4", video_decoder_mpeg4_create, 13, "mpeg4", AV_PIX_FMT_YUV420P, false, {}},
        {"H.264",
         video_decoder_h264_create,
         28,
         "libx264",
         AV_PIX_FMT_YUV420P,
         false,
         {{"preset", "ultrafast"}, {"tune", "zerolatency"}}},
        {"MJPEG", video_decoder_jpeg_create, 8, "mjpeg", AV_PIX_FMT_YUVJ420P, true, {}},
    };
    return kinds;
}

std::vector<EncodedFrame> EncodeFor(const DecoderKind& k, int w, int h, int count, int keyInterval = 12) {
    EncodeOptions o;
    o.pixelFormat = k.pixelFormat;
    o.privateOptions = k.encoderOptions;
    o.keyInterval = keyInterval;
    return EncodeVideo(k.encoder, w, h, count, o);
}

}  // namespace

TEST(KeyFrameTests, FollowTheStartCodeRules) {
    struct Case {
        const char* name;
        int (*test)(const uint8_t*);
        // Five bytes are all that a test function may read here. For MPEG-4 the two top bits after
        // 0xB6 give the picture type: 0x3F starts with 00 (intra), 0x40 with 01 (predicted). For
        // H.264 the low five bits of the header byte count: 0x67 and 0x27 both give 7, a sequence
        // parameter set, while 0x65 gives 5. The start code must begin at the first byte, so a
        // leading extra zero yields 0.
        uint8_t bytes[5];
        int want;
    } cases[] = {
        {"MPEG-4 sequence start", vdec_mpeg4_frametype_get, {0, 0, 1, 0xB0, 0x01}, 1},
        {"MPEG-4 layer start 20", vdec_mpeg4_frametype_get, {0, 0, 1, 0x20, 0x00}, 1},
        {"MPEG-4 layer start 21", vdec_mpeg4_frametype_get, {0, 0, 1, 0x21, 0x00}, 0},
        {"MPEG-4 layer start 2F", vdec_mpeg4_frametype_get, {0, 0, 1, 0x2F, 0x00}, 0},
        {"MPEG-4 intra picture 3F", vdec_mpeg4_frametype_get, {0, 0, 1, 0xB6, 0x3F}, 1},
        {"MPEG-4 predicted picture 40", vdec_mpeg4_frametype_get, {0, 0, 1, 0xB6, 0x40}, 0},
        {"MPEG-4 bidirectional picture 80", vdec_mpeg4_frametype_get, {0, 0, 1, 0xB6, 0x80}, 0},
        {"MPEG-4 group of pictures", vdec_mpeg4_frametype_get, {0, 0, 1, 0xB3, 0x00}, 0},
        {"MPEG-4 start code after a zero byte", vdec_mpeg4_frametype_get, {0, 0, 0, 1, 0xB0}, 0},
        {"H.264 sequence parameter set", vdec_h264_frametype_get, {0, 0, 1, 0x67, 0x42}, 1},
        {"H.264 SPS with other reference bits", vdec_h264_frametype_get, {0, 0, 1, 0x27, 0x42}, 1},
        {"H.264 IDR slice without SPS", vdec_h264_frametype_get, {0, 0, 1, 0x65, 0x88}, 0},
        {"H.264 four-byte start code", vdec_h264_frametype_get, {0, 0, 0, 1, 0x67}, 0},
        {"JPEG anything", vdec_jpeg_frametype_get, {1, 2, 3, 4, 5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.test(c.bytes), c.want);
    }

    // And on frames a real encoder made: the first carries the headers.
    const auto frames = EncodeVideo("mpeg4", 64, 48, 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(vdec_mpeg4_frametype_get(frames[0].data.data()), 1);
    EXPECT_EQ(vdec_mpeg4_frametype_get(frames[1].data.data()), 0);
}

TEST(VideoDecoder, EachCodecDecodesEveryFrameInOneCall) {
    constexpr int kW = 96, kH = 64;
    for (const auto& k : Kinds()) {
        SCOPED_TRACE(k.name);
        // A key interval of 4 puts a second key frame among the six, so predicted pictures and a
        // restart in mid-stream are both decoded.
        const auto frames = EncodeFor(k, kW, kH, 6, 4);
        if (frames.empty()) {
            // An empty result means that the encoder gave no frames. That skips the H.264 row but
            // fails the test for the other encoders.
            ASSERT_STREQ(k.encoder, "libx264") << "only the H.264 encoder is optional";
            continue;
        }
        ASSERT_EQ(frames.size(), 6u);
        video_decoder_t* dec = k.create();
        ASSERT_TRUE(dec);
        EXPECT_EQ(video_decoder_codecid_get(dec), k.codecId);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            Decoded d;
            Decode(dec, frames[i].data, d);
            // Checked on each call, so a decoder that delays its output by a frame fails at i = 0.
            ASSERT_EQ(d.result, VIDEO_DECODER_OK);
            ASSERT_TRUE(d.image);
            EXPECT_EQ(d.image->width, kW);
            EXPECT_EQ(d.image->height, kH);
            EXPECT_EQ(d.image->full_range, k.fullRange ? 1 : 0);
            const uint8_t* y = d.image->data;
            const uint8_t* u = y + kW * kH;
            // V follows luma and the quarter-size U plane: 96 * 64 = 6144 is the start of U, and
            // 6144 * 5 / 4 = 7680 the start of V.
            const uint8_t* v = y + kW * kH * 5 / 4;
            // The frame index selects the pattern to compare with, and the limit of 6.0 leaves
            // room for lossy coding.
            EXPECT_LT(PlaneError(y, kW, kW, kH, i, velmora::test::PatternLuma), 6.0);
            EXPECT_LT(PlaneError(u, kW / 2, kW / 2, kH / 2, i, velmora::test::PatternCb), 6.0);
            EXPECT_LT(PlaneError(v, kW / 2, kW / 2, kH / 2, i, velmora::test::PatternCr), 6.0);
        }
        video_decoder_destroy(&dec);
        EXPECT_EQ(dec, nullptr);
    }
    // Both a null address and the address of a null handle must be accepted.
    video_decoder_destroy(nullptr);
    video_decoder_t* none = nullptr;
    video_decoder_destroy(&none);
}

TEST(VideoDecoder, FullRange422JpegKeepsTheEvenChromaRows) {
    // Chroma rows alternate between two values; taking the even rows keeps
    // the first value, averaging pairs would give the middle.
    constexpr int kW = 64, kH = 32;
    auto fill = [](AVFrame* f, int) {
        for (int y = 0; y < f->height; ++y) {
            for (int x = 0; x < f->width; ++x) f->data[0][y * f->linesize[0] + x] = 128;
            // 4:2:2 halves the chroma width but not its height, so chroma is filled on every luma
            // row.
            for (int x = 0; x < f->width / 2; ++x) {
                // Averaging a pair would give (60 + 200) / 2 = 130 for U and (190 + 70) / 2 = 130
                // for V, far outside the tolerance of 20 used below.
                f->data[1][y * f->linesize[1] + x] = y % 2 == 0 ? 60 : 200;
                f->data[2][y * f->linesize[2] + x] = y % 2 == 0 ? 190 : 70;
            }
        }
    };
    EncodeOptions o;
    o.pixelFormat = AV_PIX_FMT_YUVJ422P;
    o.quantiser = 1;
    const auto frames = EncodeVideo("mjpeg", kW, kH, 1, o, fill);
    ASSERT_EQ(frames.size(), 1u);
    video_decoder_t* dec = video_decoder_jpeg_create();
    // Declared outside any inner block, so the picture is freed after the decoder is destroyed and
    // must not depend on the handle.
    Decoded d;
    Decode(dec, frames[0].data, d);
    ASSERT_EQ(d.result, VIDEO_DECODER_OK);
    ASSERT_EQ(d.image->width, kW);
    EXPECT_EQ(d.image->full_range, 1);
    const uint8_t* u = d.image->data + kW * kH;
    const uint8_t* v = u + kW * kH / 4;
    for (int row = 0; row < kH / 2; ++row) {
        // Four columns at each side are left out, and the step of 7 samples columns 4, 11, 18 and
        // 25.
        for (int x = 4; x < kW / 2 - 4; x += 7) {
            EXPECT_NEAR(u[row * kW / 2 + x], 60, 20) << "U row " << row;
            EXPECT_NEAR(v[row * kW / 2 + x], 190, 20) << "V row " << row;
        }
    }
    video_decoder_destroy(&dec);
}

// The streams themselves can be encoded, but their sizes break the limits of iop_yuv420_create:
// 2576 is divisible by 4 yet above 2560, while 34 and 30 are not divisible by 4.
TEST(VideoDecoder, PicturesIopYuv420CannotHoldFail) {
    struct Case {
        int w, h;
        int want;
    } cases[] = {
        {2560, 32, VIDEO_DECODER_OK},
        {2576, 32, VIDEO_DECODER_FAILED},
        {34, 32, VIDEO_DECODER_FAILED},
        {32, 30, VIDEO_DECODER_FAILED},
    };
    for (auto create : {video_decoder_ffmpeg_mpeg4_create, video_decoder_mpeg4_create}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) +
                         (create == video_decoder_mpeg4_create ? " xvidcore" : " libavcodec"));
            const auto frames = EncodeVideo("mpeg4", c.w, c.h, 1);
            ASSERT_EQ(frames.size(), 1u);
            video_decoder_t* dec = create();
            Decoded d;
            Decode(dec, frames[0].data, d);
            EXPECT_EQ(d.result, c.want);
            // Result and picture must agree: an image comes back exactly when the call succeeds.
            EXPECT_EQ(d.image != nullptr, c.want == VIDEO_DECODER_OK);
            video_decoder_destroy(&dec);
        }
    }
}

TEST(VideoDecoder, FailedDecodeLeavesNoPictureAndTheStreamGoesOn) {
    const auto frames = EncodeVideo(
        "mpeg4", 64, 48, 8,
        EncodeOptions{.keyInterval = 4, .quantiser = 3, .pixelFormat = AV_PIX_FMT_YUV420P, .privateOptions = {}});
    ASSERT_EQ(frames.size(), 8u);
    const std::vector<uint8_t> garbage(300, 0x5A);
    const std::vector<uint8_t> empty;
    // The stream headers of the first frame without its picture.
    std::vector<uint8_t> headersOnly;
    const auto& f0 = frames[0].data;
    // Looks for the first picture start code, 00 00 01 B6, and keeps what precedes it. Writing i +
    // 3 < size avoids the unsigned wrap that size - 3 would give on a short buffer. The loop ends
    // once headersOnly is filled.
    for (size_t i = 0; i + 3 < f0.size() && headersOnly.empty(); ++i) {
        if (f0[i] == 0 && f0[i + 1] == 0 && f0[i + 2] == 1 && f0[i + 3] == 0xB6) {
            headersOnly.assign(f0.begin(), f0.begin() + i);
        }
    }
    ASSERT_FALSE(headersOnly.empty());
    for (auto create : {video_decoder_ffmpeg_mpeg4_create, video_decoder_mpeg4_create}) {
        SCOPED_TRACE(create == video_decoder_mpeg4_create ? "xvidcore" : "libavcodec");
        video_decoder_t* dec = create();
        ASSERT_TRUE(dec);
        {
            Decoded first;
            Decode(dec, frames[0].data, first);
            ASSERT_EQ(first.result, VIDEO_DECODER_OK);
        }
        // The xvidcore handle now knows the size and makes its picture
        // before decoding; a failure must free it again.
        const std::vector<uint8_t>* const bads[] = {&garbage, &headersOnly, &empty};
        for (const std::vector<uint8_t>* bad : bads) {
            SCOPED_TRACE(bad->size());
            Decoded d;
            Decode(dec, *bad, d);
            EXPECT_EQ(d.result, VIDEO_DECODER_FAILED);
            EXPECT_EQ(d.image, nullptr);
        }
        // A null buffer with a non-zero length must be refused before it is read, and so must a
        // null request.
        video_decoder_io_t io{nullptr, 10, nullptr};
        EXPECT_EQ(video_decoder_decode(dec, &io), VIDEO_DECODER_FAILED);
        EXPECT_EQ(video_decoder_decode(dec, nullptr), VIDEO_DECODER_FAILED);
        // The next key frame decodes as if nothing had happened.
        Decoded again;
        // Frame 4 is a key frame because of the interval of 4, so it needs none of the skipped
        // frames 1 to 3. It is compared with pattern 4.
        Decode(dec, frames[4].data, again);
        ASSERT_EQ(again.result, VIDEO_DECODER_OK);
        EXPECT_LT(PlaneError(again.image->data, 64, 64, 48, 4, velmora::test::PatternLuma), 6.0);
        video_decoder_destroy(&dec);
    }
}

TEST(VideoDecoder, XvidTakesANewSizeFromALaterStreamHeader) {
    const auto small = EncodeVideo("mpeg4", 64, 48, 1);
    const auto large = EncodeVideo("mpeg4", 128, 96, 1);
    video_decoder_t* dec = video_decoder_mpeg4_create();
    // One handle goes from 64x48 up to 128x96 and back, so a picture size remembered from an
    // earlier header would show. The address of the buffer tells which width to expect.
    for (const auto* f : {&small[0].data, &large[0].data, &small[0].data}) {
        Decoded d;
        Decode(dec, *f, d);
        ASSERT_EQ(d.result, VIDEO_DECODER_OK);
        EXPECT_EQ(d.image->width, f == &large[0].data ? 128 : 64);
    }
    video_decoder_destroy(&dec);
}
