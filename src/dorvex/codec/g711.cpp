/*
 * Expands G.711 bytes to 16-bit linear PCM, one sample per byte. The create functions store the
 * law in a small heap record, and g711_decode reads it to pick the conversion. No sample depends
 * on an earlier one, so a stream may be cut at any byte.
 */
#include "dorvex/codec/audio_decoder.h"

#include <cstdint>
#include <cstdlib>

struct g711_state_t {
    int law;  // 0 mu-law, 1 A-law
};

namespace {

// The byte is sent inverted, so 0xFF becomes 0 and gives 0x84 - 0x84 = 0. For 0x00 the inverted
// 0xFF gives (0x78 + 0x84) << 7 = 32256, and the set sign bit makes it 132 - 32256 = -32124.
int16_t MulawToLinear(uint8_t code) {
    code = uint8_t(~code);
    int sum = (((code & 0x0F) << 3) + 0x84) << ((code & 0x70) >> 4);
    return int16_t((code & 0x80) ? 0x84 - sum : sum - 0x84);
}

// A set top bit means positive here, the reverse of the mu-law case. 0xD5 becomes 0x80 and gives
// +8; 0xAA becomes 0xFF and gives (240 + 264) << 6 = 32256.
int16_t AlawToLinear(uint8_t code) {
    code ^= 0x55;
    int value = (code & 0x0F) << 4;
    const int segment = (code & 0x70) >> 4;
    if (segment == 0) {
        value += 8;
    } else {
        value = (value + 0x108) << (segment - 1);
    }
    return int16_t((code & 0x80) ? value : -value);
}

g711_state_t* Create(int law) {
    auto* state = static_cast<g711_state_t*>(std::malloc(sizeof(g711_state_t)));
    if (state) state->law = law;
    return state;
}

}  // namespace

extern "C" {

g711_state_t* g711_mulaw_decoder_create(void) { return Create(0); }
g711_state_t* g711_alaw_decoder_create(void) { return Create(1); }

// capacity counts samples, not bytes. Success is 0, not a sample count.
int g711_decode(g711_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity) {
    if (!state || !data || !samples || length <= 0 || capacity <= 0 || capacity < length) return -1;
    if (state->law != 0 && state->law != 1) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    for (int i = 0; i < length; ++i) {
        samples[i] = uint16_t(state->law == 0 ? MulawToLinear(bytes[i]) : AlawToLinear(bytes[i]));
    }
    return 0;
}

void g711_encoder_destroy(g711_state_t* state) { std::free(state); }

}  // extern "C"
