#pragma once

// The packets of the two-way audio connection and the growable byte buffer
// they are built, queued and collected in. Numbers are little-endian; every
// packet starts with its type and its whole length (header included), two
// bytes each.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik::voice {

enum PacketType : uint32_t {
    kHello = 0,
    kUnused1 = 1,
    kLogin = 2,
    kAccepted = 3,
    kUnused4 = 4,
    kAudio = 6,
};

inline constexpr std::size_t kHeaderSize = 4;
inline constexpr std::size_t kHelloSize = 9;
inline constexpr std::size_t kLoginSize = 91;
inline constexpr std::size_t kUserField = 21;
inline constexpr std::size_t kPasswordField = 65;
inline constexpr std::size_t kAudioBytes = 800;  // 100 ms of 8 kHz unsigned 8-bit mono
inline constexpr std::size_t kMaxAudioBytes = 0xFFFF - kHeaderSize;

}  // namespace tovik::voice

struct byte_buffer_t {
    uint8_t* data = nullptr;  // null when empty
    std::size_t len = 0;
    std::vector<uint8_t> storage;
};

// An empty buffer with room for min(capacity, 4096) bytes to start with.
byte_buffer_t* byte_buffer_create(std::size_t capacity);
void byte_buffer_append(byte_buffer_t* buffer, const void* bytes, std::size_t count);
// The low 16 bits of value, low byte first.
void byte_buffer_append_u16(unsigned value, byte_buffer_t* buffer);
// Removes the first count bytes (all of them when count is larger).
void byte_buffer_erase_front(byte_buffer_t* buffer, std::size_t count);
void byte_buffer_clear(byte_buffer_t* buffer);
void byte_buffer_destroy(byte_buffer_t* buffer);

struct voice_packet_t {
    uint32_t type = 0;
    uint32_t length = 0;
    // hello
    uint8_t hello_byte = 0;
    uint32_t hello_number = 0;
    // login
    uint8_t login_flag = 0;
    char user[tovik::voice::kUserField] = {};
    char password[tovik::voice::kPasswordField] = {};
    // type 4
    uint16_t number = 0;
    // audio
    uint16_t payload_size = 0;
    std::vector<uint8_t> payload;
};

// The 91-byte login packet: flag 0, the user name's first 20 bytes and the
// password's first 64, each zero-filled to its field.
byte_buffer_t* voice_packet_login(const std::string& user, const std::string& password);
// An audio packet of `size` samples; null when size is above 65531.
byte_buffer_t* voice_packet_audio(std::size_t size, const uint8_t* samples);
void voice_packet_header(const uint8_t* bytes, uint32_t* type, uint32_t* length);
// The packet that fills `buffer`, or none for an unknown type or a length
// that does not fit the type (hello 9, types 1 and 3 4, login 91; types 4 and
// 6 at any length from 4, type 4 needing its number).
std::optional<voice_packet_t> voice_packet_parse(const byte_buffer_t* buffer);
