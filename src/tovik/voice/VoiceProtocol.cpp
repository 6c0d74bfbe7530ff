/*
 * Packs voice packets into heap-allocated byte buffers and decodes a fully collected one into a
 * voice_packet_t. The builders write type and whole length through byte_buffer_append_u16, then
 * the body, and the parser reads the same layout back. Once four bytes are present,
 * voice_packet_header tells how long the packet is; voice_packet_parse then needs a buffer holding
 * exactly that packet, with nothing of the next one behind it. Returned buffers belong to the
 * caller, who releases them with byte_buffer_destroy.
 */
#include "tovik/voice/VoiceProtocol.h"

#include <algorithm>
#include <cstring>

using namespace tovik::voice;

namespace {

// Must run after each change to storage: growth can move the vector's memory and would leave data
// pointing at freed bytes.
void Mirror(byte_buffer_t* b) {
    b->len = b->storage.size();
    b->data = b->storage.empty() ? nullptr : b->storage.data();
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

byte_buffer_t* byte_buffer_create(std::size_t capacity) {
    auto* b = new byte_buffer_t;
    b->storage.reserve(std::min<std::size_t>(capacity, 4096));
    return b;
}

// The source must not lie inside this buffer's own storage, which vector::insert forbids for a
// range.
void byte_buffer_append(byte_buffer_t* b, const void* bytes, std::size_t count) {
    if (!b || !bytes || !count) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    b->storage.insert(b->storage.end(), p, p + count);
    Mirror(b);
}

void byte_buffer_append_u16(unsigned value, byte_buffer_t* b) {
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    byte_buffer_append(b, bytes, 2);
}

void byte_buffer_erase_front(byte_buffer_t* b, std::size_t count) {
    if (!b) return;
    b->storage.erase(b->storage.begin(), b->storage.begin() + long(std::min(count, b->storage.size())));
    Mirror(b);
}

void byte_buffer_clear(byte_buffer_t* b) {
    if (!b) return;
    b->storage.clear();
    Mirror(b);
}

void byte_buffer_destroy(byte_buffer_t* b) { delete b; }

byte_buffer_t* voice_packet_login(const std::string& user, const std::string& password) {
    byte_buffer_t* b = byte_buffer_create(kLoginSize);
    byte_buffer_append_u16(kLogin, b);
    byte_buffer_append_u16(kLoginSize, b);
    // 87 zeroed bytes: the flag at 0, the user at 1, the password at 22. Each copy stops one byte
    // short of its field, so a terminating zero remains; a 30-byte name is cut to 20.
    uint8_t body[kLoginSize - kHeaderSize] = {};
    std::memcpy(body + 1, user.data(), std::min(user.size(), kUserField - 1));
    std::memcpy(body + 1 + kUserField, password.data(), std::min(password.size(), kPasswordField - 1));
    byte_buffer_append(b, body, sizeof body);
    return b;
}

byte_buffer_t* voice_packet_audio(std::size_t size, const uint8_t* samples) {
    // The limit keeps the length field within 16 bits: 65531 + 4 = 65535. Null samples are
    // accepted only with size 0, which gives a packet of just the header.
    if (size > kMaxAudioBytes || (size && !samples)) return nullptr;
    byte_buffer_t* b = byte_buffer_create(size + kHeaderSize);
    byte_buffer_append_u16(kAudio, b);
    byte_buffer_append_u16(unsigned(size + kHeaderSize), b);
    byte_buffer_append(b, samples, size);
    return b;
}

// Reads four bytes unchecked, so the caller must have them; either output may be null.
void voice_packet_header(const uint8_t* bytes, uint32_t* type, uint32_t* length) {
    if (type) *type = U16(bytes);
    if (length) *length = U16(bytes + 2);
}

std::optional<voice_packet_t> voice_packet_parse(const byte_buffer_t* b) {
    if (!b || b->len < kHeaderSize) return std::nullopt;
    voice_packet_t p;
    voice_packet_header(b->data, &p.type, &p.length);
    // Equality also bounds the body reads below, since each case tests only p.length.
    if (p.length != b->len) return std::nullopt;
    const uint8_t* body = b->data + kHeaderSize;
    switch (p.type) {
        case kHello:
            if (p.length != kHelloSize) return std::nullopt;
            p.hello_byte = body[0];
            // The top byte is widened first because shifting an int by 24 could reach its sign
            // bit. Bytes 1, 2, 0, 0 give 513.
            p.hello_number = uint32_t(body[1] | body[2] << 8 | body[3] << 16 | uint32_t(body[4]) << 24);
            return p;
        case kUnused1:
        case kAccepted:
            if (p.length != kHeaderSize) return std::nullopt;
            return p;
        case kLogin:
            if (p.length != kLoginSize) return std::nullopt;
            p.login_flag = body[0];
            std::memcpy(p.user, body + 1, kUserField);
            std::memcpy(p.password, body + 1 + kUserField, kPasswordField);
            return p;
        case kUnused4:
            if (p.length < kHeaderSize + 2) return std::nullopt;
            p.number = U16(body);
            return p;
        case kAudio:
            p.payload_size = uint16_t(p.length - kHeaderSize);
            p.payload.assign(body, body + p.payload_size);
            return p;
        default:
            return std::nullopt;
    }
}
