/*
 * Checks the byte buffer and the packets laid out in it: what the login and audio builders write,
 * and which bytes the parser accepts. A packet opens with its type and its total length, header
 * included, as two little-endian 16-bit numbers. Buffers are raw pointers, so the tests destroy
 * what they create.
 */
#include <gtest/gtest.h>

#include "tovik/voice/VoiceProtocol.h"

#include <cstring>

using namespace tovik::voice;

namespace {

std::vector<uint8_t> Bytes(const byte_buffer_t* b) { return std::vector<uint8_t>(b->data, b->data + b->len); }

byte_buffer_t* Of(std::vector<uint8_t> bytes) {
    byte_buffer_t* b = byte_buffer_create(bytes.size());
    byte_buffer_append(b, bytes.data(), bytes.size());
    return b;
}

}  // namespace

TEST(VoiceProtocol, ByteBufferMirrorsItsStorage) {
    // The size asked for is not reserved at once: 100000 leaves a capacity of at most 4096, and
    // data stays null until something is appended.
    byte_buffer_t* b = byte_buffer_create(100000);
    EXPECT_EQ(b->data, nullptr);
    EXPECT_EQ(b->len, 0u);
    EXPECT_LE(b->storage.capacity(), 4096u);
    byte_buffer_append_u16(0x1234A, b);  // the low 16 bits, low byte first
    byte_buffer_append(b, "xyz", 3);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x4A, 0x23, 'x', 'y', 'z'}));
    byte_buffer_erase_front(b, 2);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{'x', 'y', 'z'}));
    // Erasing more than is left empties the buffer instead of running past its end.
    byte_buffer_erase_front(b, 10);
    EXPECT_EQ(b->data, nullptr);
    byte_buffer_append(b, "a", 1);
    byte_buffer_clear(b);
    EXPECT_EQ(b->len, 0u);
    byte_buffer_destroy(b);
}

TEST(VoiceProtocol, LoginPacketCutsAndPadsItsFields) {
    byte_buffer_t* p = voice_packet_login("exactly-twenty-bytes", "pw");
    // 5 leading bytes, 21 for the user and 65 for the password make 91; each field keeps its last
    // byte for a terminating zero.
    ASSERT_EQ(p->len, 91u);
    EXPECT_EQ(std::vector<uint8_t>(p->data, p->data + 5), (std::vector<uint8_t>{2, 0, 0x5B, 0, 0}));
    EXPECT_EQ(std::memcmp(p->data + 5, "exactly-twenty-bytes", 20), 0);
    EXPECT_EQ(p->data[25], 0);
    EXPECT_EQ(std::memcmp(p->data + 26, "pw", 2), 0);
    for (std::size_t i = 28; i < 91; ++i) ASSERT_EQ(p->data[i], 0);
    byte_buffer_destroy(p);

    p = voice_packet_login("a-user-name-of-25-bytes!!", std::string(70, 'p'));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p->data + 5)), "a-user-name-of-25-by");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p->data + 26)), std::string(64, 'p'));
    auto parsed = voice_packet_parse(p);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, uint32_t(kLogin));
    EXPECT_EQ(std::string(parsed->user), "a-user-name-of-25-by");
    byte_buffer_destroy(p);
}

TEST(VoiceProtocol, ParsesOnlyLengthsThatFitTheType) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool parses;
    } cases[] = {
        {"hello", {0, 0, 9, 0, 1, 0x78, 0x56, 0x34, 0x12}, true},
        {"hello of 10", {0, 0, 10, 0, 1, 2, 3, 4, 5, 6}, false},
        {"type 1", {1, 0, 4, 0}, true},
        {"type 1 with a body", {1, 0, 5, 0, 9}, false},
        {"accepted", {3, 0, 4, 0}, true},
        {"type 4", {4, 0, 6, 0, 7, 0}, true},
        {"type 4 long", {4, 0, 8, 0, 7, 0, 1, 1}, true},
        {"empty audio", {6, 0, 4, 0}, true},
        {"audio", {6, 0, 7, 0, 1, 2, 3}, true},
        {"type 5", {5, 0, 4, 0}, false},
        {"length beyond the bytes", {6, 0, 9, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        byte_buffer_t* b = Of(c.bytes);
        auto p = voice_packet_parse(b);
        EXPECT_EQ(bool(p), c.parses);
        byte_buffer_destroy(b);
    }
    // Reuses the first case, so the hello must stay at the head of the table. Its bytes 5 to 8,
    // low byte first, give 0x12345678.
    byte_buffer_t* hello = Of(cases[0].bytes);
    EXPECT_EQ(voice_packet_parse(hello)->hello_number, 0x12345678u);
    byte_buffer_destroy(hello);

    std::vector<uint8_t> samples(800, 0x33);
    byte_buffer_t* audio = voice_packet_audio(samples.size(), samples.data());
    // 800 samples and 4 header bytes make 804, which is 0x0324.
    EXPECT_EQ(std::vector<uint8_t>(audio->data, audio->data + 4), (std::vector<uint8_t>{6, 0, 0x24, 3}));
    auto parsed = voice_packet_parse(audio);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->payload_size, 800);
    EXPECT_EQ(parsed->payload, samples);
    byte_buffer_destroy(audio);
    // 65532 + 4 is 65536, one more than a 16-bit length can hold. The refusal has to come before
    // any copying, since samples holds only 800 bytes.
    EXPECT_EQ(voice_packet_audio(65532, samples.data()), nullptr);
}
