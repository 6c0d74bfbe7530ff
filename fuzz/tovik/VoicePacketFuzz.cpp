// The two-way audio byte stream as a DVR may send it, cut into packets the
// way the call collects them (header first, then at most the rest of the
// length, 1024 bytes a read) and parsed.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "tovik/voice/VoiceProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace tovik::voice;
    byte_buffer_t* collected = byte_buffer_create(4096);
    std::size_t at = 0;
    while (at < size) {
        std::size_t want = kHeaderSize - std::min(collected->len, kHeaderSize);
        uint32_t type = 0, length = 0;
        if (collected->len >= kHeaderSize) {
            voice_packet_header(collected->data, &type, &length);
            if (length < kHeaderSize) break;  // the call ends receiving here
            want = std::min<std::size_t>(length - collected->len, 1024);
        }
        const std::size_t n = std::min(want, size - at);
        byte_buffer_append(collected, data + at, n);
        at += n;
        if (collected->len >= kHeaderSize) {
            voice_packet_header(collected->data, &type, &length);
            if (length < kHeaderSize) break;
            if (collected->len == length) {
                voice_packet_parse(collected);
                byte_buffer_clear(collected);
            }
        }
    }
    byte_buffer_destroy(collected);
    return 0;
}
