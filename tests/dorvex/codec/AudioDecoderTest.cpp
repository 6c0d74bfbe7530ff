/*
 * Checks the G.711, G.723 and G.726 decoders against implementations that share no code with them:
 * libavcodec for the first, and spandsp, loaded at run time, for the other two. The tests keep
 * codes one per byte, which is the form spandsp takes; the packing helpers turn them into the byte
 * stream that the decoder under test reads. Both sides start from a fresh state, so their outputs
 * can be compared sample for sample. The remaining tests fix the refusals, the sample counts and
 * the packed bit order.
 */
#include <gtest/gtest.h>

#include "dorvex/codec/audio_decoder.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

// libavcodec's own G.711 expansion of every code, as an independent table.
std::vector<int16_t> AvcodecExpand(AVCodecID id) {
    const AVCodec* codec = avcodec_find_decoder(id);
    EXPECT_TRUE(codec);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    ctx->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    // libavcodec requires readable padding after the input. It stays outside pkt->size, so it
    // yields no samples.
    std::vector<uint8_t> codes(256 + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    for (int i = 0; i < 256; ++i) codes[std::size_t(i)] = uint8_t(i);
    AVPacket* pkt = av_packet_alloc();
    // The packet only borrows the vector's memory and holds no buffer reference, so freeing the
    // packet leaves `codes` alone.
    pkt->data = codes.data();
    pkt->size = 256;
    AVFrame* frame = av_frame_alloc();
    EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
    EXPECT_EQ(avcodec_receive_frame(ctx, frame), 0);
    // Each code gives one 16-bit sample, so the index in `out` is the code itself. The copy has to
    // happen before the frame that owns the samples is freed.
    std::vector<int16_t> out(reinterpret_cast<int16_t*>(frame->data[0]),
                             reinterpret_cast<int16_t*>(frame->data[0]) + frame->nb_samples);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

// The caller owns the state. One byte expands to one sample, and success is reported as 0 here,
// not as a sample count as the G.723 and G.726 decoders do.
std::vector<int16_t> DecodeG711(g711_state_t* state, const std::vector<uint8_t>& codes) {
    std::vector<unsigned short> out(codes.size());
    EXPECT_EQ(g711_decode(state, reinterpret_cast<const char*>(codes.data()), int(codes.size()),
                          out.data(), int(out.size())),
              0);
    // The decoder writes the signed sample's bit pattern into an unsigned short; the conversion
    // restores the sign, for example 0x8284 = 33412 becomes 33412 - 65536 = -32124.
    return std::vector<int16_t>(out.begin(), out.end());
}

// spandsp as a second, independent G.726 decoder. It exports a g726_decode
// of its own, so it is opened privately and called through its handle.
class Spandsp {
public:
    Spandsp() {
        lib_ = dlopen("libspandsp.so.2", RTLD_NOW | RTLD_LOCAL);
        // The function pointers stay null when the library is absent, which is what ok() reports.
        if (!lib_) return;
        init_ = reinterpret_cast<Init>(dlsym(lib_, "g726_init"));
        decode_ = reinterpret_cast<Codec>(dlsym(lib_, "g726_decode"));
        encode_ = reinterpret_cast<Codec>(dlsym(lib_, "g726_encode"));
        free_ = reinterpret_cast<Free>(dlsym(lib_, "g726_free"));
    }
    ~Spandsp() {
        if (lib_) dlclose(lib_);
    }
    // Must hold before Decode or Encode is called, as both call through the pointers without a
    // check.
    bool ok() const { return init_ && decode_ && encode_ && free_; }

    // One code per byte in, linear samples out.
    std::vector<int16_t> Decode(int bitRate, const std::vector<uint8_t>& codes) {
        // A null first argument makes spandsp allocate the state, so each call starts with a reset
        // predictor. The bit rate selects the code width at 8000 samples a second: 24000 means 3
        // bits, 32000 means 4.
        void* s = init_(nullptr, bitRate, 0 /* linear */, 0 /* one code per byte */);
        std::vector<int16_t> out(codes.size());
        const int n = decode_(s, out.data(), const_cast<uint8_t*>(codes.data()), int(codes.size()));
        out.resize(std::size_t(n));
        free_(s);
        return out;
    }
    // Returns unpacked codes, ready for Decode as they are or for one of the packing helpers.
    std::vector<uint8_t> Encode(int bitRate, const std::vector<int16_t>& samples) {
        void* s = init_(nullptr, bitRate, 0, 0);
        std::vector<uint8_t> codes(samples.size());
        const int n = encode_(s, codes.data(), const_cast<int16_t*>(samples.data()), int(samples.size()));
        codes.resize(std::size_t(n));
        free_(s);
        return codes;
    }

private:
    using Init = void* (*)(void*, int, int, int);
    using Codec = int (*)(void*, void*, void*, int);
    using Free = int (*)(void*);
    void* lib_ = nullptr;
    Init init_ = nullptr;
    // Decoding and encoding share one pointer type because both take the state, the output, the
    // input and a count, in that order.
    Codec decode_ = nullptr;
    Codec encode_ = nullptr;
    Free free_ = nullptr;
};

// Packs 3-bit codes eight to three bytes, least significant bits first.
std::vector<uint8_t> PackG723(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < codes.size(); i += 8) {
        uint32_t bits = 0;
        // Reads eight codes per group without a bounds check, so the count must be a multiple of
        // 8. Codes 1, 2, 3 and five zeros give 1 + (2 << 3) + (3 << 6) = 209, stored as the bytes
        // D1 00 00.
        for (int k = 0; k < 8; ++k) bits |= uint32_t(codes[i + std::size_t(k)] & 7) << (3 * k);
        bytes.push_back(uint8_t(bits));
        bytes.push_back(uint8_t(bits >> 8));
        bytes.push_back(uint8_t(bits >> 16));
    }
    return bytes;
}

// The same codes with the bit order of each group reversed: first code in
// the top bits.
std::vector<uint8_t> PackG723Swapped(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < codes.size(); i += 8) {
        uint32_t bits = 0;
        // The shift falls from 21 to 0, so codes 1, 2, 3 and five zeros give 0x298000, stored as
        // 29 80 00. This also needs whole groups of eight.
        for (int k = 0; k < 8; ++k) bits |= uint32_t(codes[i + std::size_t(k)] & 7) << (21 - 3 * k);
        bytes.push_back(uint8_t(bits >> 16));
        bytes.push_back(uint8_t(bits >> 8));
        bytes.push_back(uint8_t(bits));
    }
    return bytes;
}

// Two 4-bit codes share a byte: 1 and 2 become 0x12 with highFirst and 0x21 without. The last code
// of an odd count is dropped.
std::vector<uint8_t> PackG726(const std::vector<uint8_t>& codes, bool highFirst) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < codes.size(); i += 2) {
        const uint8_t a = codes[i] & 15, b = codes[i + 1] & 15;
        bytes.push_back(highFirst ? uint8_t(a << 4 | b) : uint8_t(b << 4 | a));
    }
    return bytes;
}

std::vector<int16_t> DecodeG723(const std::vector<uint8_t>& bytes) {
    g72x_state_t* s = g723_decoder_create();
    // The capacity rounds up to cover a partial last sample, so the decoder may write fewer; the
    // return value says how many are valid.
    std::vector<unsigned short> out(std::size_t(g723_sample_capacity(int(bytes.size()))));
    const int n = g723_decode(s, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), out.data(),
                              int(out.size()));
    g723_encoder_destroy(s);
    EXPECT_GE(n, 0);
    // EXPECT_GE records a failure but carries on, so the clamp keeps the range valid when the
    // decoder returned a negative value.
    return std::vector<int16_t>(out.begin(), out.begin() + std::max(n, 0));
}

std::vector<int16_t> DecodeG726(const std::vector<uint8_t>& bytes) {
    g72x_state_t* s = g726_decoder_create();
    // Every byte holds two codes, so the sample count is known exactly and a short return is a
    // failure.
    std::vector<unsigned short> out(bytes.size() * 2);
    const int n = g726_decode(s, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), out.data(),
                              int(out.size()));
    g726_decoder_destroy(s);
    EXPECT_EQ(n, int(out.size()));
    return std::vector<int16_t>(out.begin(), out.end());
}

// The rate is fixed at 8000 samples a second, so a 1000 Hz tone repeats every 8 samples. The
// amplitude must stay within the 16-bit range.
std::vector<int16_t> Sine(int count, double hz, double amplitude) {
    std::vector<int16_t> s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) s[std::size_t(i)] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * i / 8000)));
    return s;
}

// Signal-to-noise ratio in dB of `decoded` against `original`.
double Snr(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < original.size() && i < decoded.size(); ++i) {
        signal += double(original[i]) * original[i];
        const double d = double(original[i]) - decoded[i];
        noise += d * d;
    }
    // The floor of 1 on the noise avoids a division by zero for identical signals. Noise at a
    // hundredth of the signal's energy gives 20 dB.
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

}  // namespace

TEST(G711, EveryCodeOfBothLawsMatchesLibavcodec) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[std::size_t(i)] = uint8_t(i);
    struct Law {
        const char* name;
        g711_state_t* (*create)();
        AVCodecID reference;
    } laws[] = {{"mu-law", g711_mulaw_decoder_create, AV_CODEC_ID_PCM_MULAW},
                {"A-law", g711_alaw_decoder_create, AV_CODEC_ID_PCM_ALAW}};
    for (const Law& law : laws) {
        SCOPED_TRACE(law.name);
        g711_state_t* s = law.create();
        EXPECT_EQ(DecodeG711(s, all), AvcodecExpand(law.reference));
        g711_encoder_destroy(s);
    }
    g711_state_t* mu = g711_mulaw_decoder_create();
    g711_state_t* a = g711_alaw_decoder_create();
    // Fixed values that don't depend on libavcodec. Mu-law 0xFF is zero and 0x00 the most negative
    // sample; A-law has no zero, so its two smallest codes give 8 and -8.
    EXPECT_EQ(DecodeG711(mu, {0xFF, 0x00}), (std::vector<int16_t>{0, -32124}));
    EXPECT_EQ(DecodeG711(a, {0xD5, 0x55}), (std::vector<int16_t>{8, -8}));
    g711_encoder_destroy(mu);
    g711_encoder_destroy(a);
    g711_encoder_destroy(nullptr);
}

TEST(AudioDecoders, RefuseBadArgumentsAndWriteNothing) {
    g711_state_t* mu = g711_mulaw_decoder_create();
    g72x_state_t* g723 = g723_decoder_create();
    g72x_state_t* g726 = g726_decoder_create();
    const char data[10] = {};
    unsigned short out[32];
    // A marker value in every slot, so that even a partial write before a refusal shows up in the
    // loop below.
    std::fill(std::begin(out), std::end(out), 0xABCD);
    EXPECT_EQ(g711_decode(mu, data, 10, out, 9), -1);
    EXPECT_EQ(g711_decode(mu, data, 0, out, 9), -1);
    EXPECT_EQ(g711_decode(nullptr, data, 1, out, 9), -1);
    EXPECT_EQ(g711_decode(mu, nullptr, 1, out, 9), -1);
    // Four bytes hold 32 bits, which is ten whole 3-bit codes, so room for nine is one short.
    EXPECT_EQ(g723_decode(g723, data, 4, out, 9), -1);
    EXPECT_EQ(g723_decode(g723, data, 4, nullptr, 10), -1);
    EXPECT_EQ(g723_decode(g723, data, -3, out, 10), -1);
    // Ten bytes give twenty samples, one more than the room offered.
    EXPECT_EQ(g726_decode(g726, data, 10, out, 19), -1);
    for (unsigned short s : out) ASSERT_EQ(s, 0xABCD);
    g711_encoder_destroy(mu);
    g723_encoder_destroy(g723);
    g726_decoder_destroy(g726);
}

TEST(G723, SampleCountsFollowTheByteLength) {
    struct Case {
        int bytes, samples, capacity;
    } cases[] = {{3, 8, 8}, {4, 10, 11}, {5, 13, 14}, {1, 2, 3}, {2, 5, 6}, {6, 16, 16}, {800, 2133, 2134}};
    g72x_state_t* s = g723_decoder_create();
    std::vector<char> data(800, 0x5A);
    std::vector<unsigned short> out(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The room offered is the exact sample count, not the larger capacity, so the decoder must
        // accept a buffer that fits only the whole samples.
        EXPECT_EQ(g723_decode(s, data.data(), c.bytes, out.data(), c.samples), c.samples);
        EXPECT_EQ(g723_sample_capacity(c.bytes), c.capacity);
    }
    g723_encoder_destroy(s);
}

TEST(G72x, DecodesSampleForSampleLikeSpandspOverALongCodeStream) {
    Spandsp oracle;
    ASSERT_TRUE(oracle.ok()) << "libspandsp.so.2 is needed as the reference decoder";
    // The fixed seed makes each run use the same codes.
    std::mt19937 random(1234);
    // Random codes walk the predictor through its whole range; a stretch of
    // spandsp's own coding of a loud tone adds the tone detector's paths.
    std::vector<uint8_t> codes(48000);
    for (auto& c : codes) c = uint8_t(random() & 15);
    std::vector<uint8_t> tone4 = oracle.Encode(32000, Sine(8000, 1000, 30000));
    std::vector<uint8_t> tone3 = oracle.Encode(24000, Sine(8000, 440, 30000));

    std::vector<uint8_t> codes4 = codes;
    codes4.insert(codes4.end(), tone4.begin(), tone4.end());
    // Random codes again after the tone, so the state the tone leaves behind is compared as well.
    codes4.insert(codes4.end(), codes.begin(), codes.begin() + 8000);
    EXPECT_EQ(DecodeG726(PackG726(codes4, true)), oracle.Decode(32000, codes4));

    std::vector<uint8_t> codes3;
    for (uint8_t c : codes) codes3.push_back(c & 7);
    codes3.insert(codes3.end(), tone3.begin(), tone3.end());
    // PackG723 reads whole groups of eight, so any remainder has to go first.
    codes3.resize(codes3.size() / 8 * 8);
    EXPECT_EQ(DecodeG723(PackG723(codes3)), oracle.Decode(24000, codes3));
}

TEST(G72x, ASineCodedBySpandspComesBackOnlyInThePackedBitOrder) {
    Spandsp oracle;
    ASSERT_TRUE(oracle.ok());
    const std::vector<int16_t> sine = Sine(16000, 1000, 12000);

    const std::vector<uint8_t> codes3 = oracle.Encode(24000, sine);
    EXPECT_GT(Snr(sine, DecodeG723(PackG723(codes3))), 20.0);
    // The reversed order must fail clearly; without this bound, nothing here would show that the
    // measure can tell the two orders apart.
    EXPECT_LT(Snr(sine, DecodeG723(PackG723Swapped(codes3))), 3.0);

    const std::vector<uint8_t> codes4 = oracle.Encode(32000, sine);
    EXPECT_GT(Snr(sine, DecodeG726(PackG726(codes4, true))), 25.0);
    EXPECT_LT(Snr(sine, DecodeG726(PackG726(codes4, false))), 3.0);
}
