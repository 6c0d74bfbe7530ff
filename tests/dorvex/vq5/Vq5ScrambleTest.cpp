/*
 * Checks payload scrambling from three sides: the writer's bytes on disk against a separate
 * computation, the reader's restored payloads against the originals, and the transform applied
 * twice in memory. Mode 0 leaves data as it is, mode 1 uses a repeating XOR and mode 2 a stream
 * cipher, all with the key and start value from TestKeys(). A further test removes the installed
 * keys and expects a scrambled file not to open.
 */
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Scramble.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

using namespace vq5test;

namespace {

// The stored form of a payload, computed here with the cipher directly.
Bytes Scrambled(int mode, const Bytes& plain) {
    const auto& keys = *TestKeys();
    Bytes out = plain;
    // The key repeats every 16 bytes, so byte 17 is combined with key byte 1. Mode 0 takes neither
    // branch and returns the plain copy.
    if (mode == 1) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= keys.scrambleKey[i % 16];
    } else if (mode == 2) {
        // OFB is a stream mode: the output is as long as the input and needs no padding, so no
        // final call follows. The new context starts again from scrambleIv, so the comparison on
        // disk holds only if the writer restarts the key stream for every payload.
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0;
        EVP_EncryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr, keys.scrambleKey.data(), keys.scrambleIv.data());
        EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
        EVP_CIPHER_CTX_free(ctx);
    }
    return out;
}

}  // namespace

TEST(Vq5Scramble, ScrambledStreamsRoundTripThroughWriterAndReader) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const std::string path = TempFile("scrambled.vq5");
        // Every mask byte differs from its neighbours, so a shifted or truncated mask shows up in
        // the comparison.
        std::uint8_t mask[150];
        for (int i = 0; i < 150; ++i) mask[i] = static_cast<std::uint8_t>(i);
        std::vector<Bytes> payloads;
        {
            CVQ5WriteFile w(path.c_str());
            w.SetKeys(TestKeys());
            ASSERT_TRUE(w.SetDS(17, 1000));
            auto* codec = new CVideoCodec(9);
            codec->Init(352, 240);
            ASSERT_TRUE(w.scrambled_video_stream_open(0, codec, mode, mask));
            w.WriteHeader();
            for (int i = 0; i < 4; ++i) {
                // The sizes are 37, 57, 77 and 97. All stay below 256, which keeps the size field
                // at one byte and the payload 14 bytes into its packet.
                payloads.push_back(Payload(i, 37 + 20 * i));  // not a multiple of the key or block size
                ASSERT_EQ(VQ5_PUSH_WRITTEN, w.PushFrame(kT0 + 500 * i, 0, i == 0, 0, payloads.back().data(),
                                                        static_cast<int>(payloads.back().size())));
            }
            w.WriteClose();
        }
        auto reader = OpenReader(path);
        std::vector<CVQ5ReadStream*> streams;
        reader->GetStreams(streams);
        ASSERT_EQ(1u, streams.size());
        ASSERT_EQ(VQ5MEDIA_SCRAMBLED_VIDEO, streams[0]->GetType());
        // The type check just above is what makes this unchecked cast valid.
        auto* v2 = static_cast<CVQ5ReadVideoV2Stream*>(streams[0]);
        EXPECT_EQ(mode, v2->GetScrambleMode());
        EXPECT_EQ(0, std::memcmp(mask, v2->GetMask(), 150));

        auto packets = ReadPackets(*reader);
        ASSERT_EQ(payloads.size(), packets.size());
        const Bytes raw = ReadAll(path);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            // The reader hands out payloads already unscrambled; the stored form is checked
            // separately on the raw file.
            EXPECT_EQ(payloads[i], packets[i].payload);
            // On disk: header word, time, 1-byte size, marker, flags, signature length, payload.
            const std::size_t at = static_cast<std::size_t>(reader->GetDataStart() + packets[i].position) + 14;
            EXPECT_EQ(Scrambled(mode, payloads[i]), Bytes(raw.begin() + at, raw.begin() + at + payloads[i].size()));
        }
        // Signatures cover the payloads as the camera sent them.
        VQ5_DSCHECK_REPORT report;
        EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report, *TestKeys()));
        EXPECT_TRUE(report.header_valid);
        // Without this check an empty list would let the loop below pass with nothing verified.
        ASSERT_FALSE(report.intervals.empty());
        for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
    }
}

TEST(Vq5Scramble, AScrambledFileNeedsTheInstalledKey) {
    const std::string path = TempFile("scrambled-nokey.vq5");
    {
        CVQ5WriteFile w(path.c_str());
        w.SetKeys(TestKeys());
        auto* codec = new CVideoCodec(9);
        codec->Init(352, 240);
        ASSERT_TRUE(w.scrambled_video_stream_open(0, codec, 1, nullptr));
        w.WriteHeader();
        Bytes p = Payload(0, 20);
        w.PushFrame(kT0, 0, true, 0, p.data(), 20);
        w.WriteClose();
    }
    // The reader gets no SetKeys call, so it depends on installed keys; removing them makes the
    // open fail with 2011.
    RemoveInstalledKeys();
    CVQ5ReadFile reader;
    EXPECT_FALSE(reader.Open(path.c_str()));
    EXPECT_EQ(2011, reader.GetLastError());
}

TEST(Vq5Scramble, TransformIsItsOwnInverse) {
    const std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::uint8_t iv[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (int mode : {1, 2}) {
        // 1000 is 62 * 16 + 8, so the last part is shorter than a key or cipher block.
        Bytes data = Payload(3, 1000);
        const Bytes original = data;
        ASSERT_TRUE(dorvex::Vq5Scramble(mode, key, iv, data.data(), data.size()));
        EXPECT_NE(original, data);
        // Both modes XOR the data with a stream that depends only on key and iv, so a second pass
        // with the same values cancels the first: (b ^ k) ^ k = b.
        ASSERT_TRUE(dorvex::Vq5Scramble(mode, key, iv, data.data(), data.size()));
        EXPECT_EQ(original, data);
    }
    Bytes data(4);
    // Modes beyond 2 are refused through the return value.
    EXPECT_FALSE(dorvex::Vq5Scramble(3, key, iv, data.data(), data.size()));
}
