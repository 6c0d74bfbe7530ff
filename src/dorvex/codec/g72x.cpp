/*
 * Decodes 3-bit and 4-bit ADPCM codes to 16-bit linear samples. Both decoders use the same state
 * record and differ in the rate they pass to AdpcmDecode and in how codes are packed into bytes.
 * The predictor state lives in the handle from one call to the next, so each stream needs its own
 * handle and its data must arrive in order.
 */
#include "dorvex/codec/AdpcmPredictor.h"
#include "dorvex/codec/audio_decoder.h"

#include <new>

struct g72x_state_t {
    dorvex::AdpcmState adpcm;
};

namespace {

using dorvex::AdpcmDecode;
using dorvex::AdpcmRate;

// needed is the sample count the input will produce, so a short buffer is refused before the first
// sample is written or the predictor state is touched.
bool BadArguments(const g72x_state_t* state, const char* data, int length,
                  const unsigned short* samples, int capacity, long needed) {
    return !state || !data || !samples || length <= 0 || capacity <= 0 || capacity < needed;
}

}  // namespace

extern "C" {

g72x_state_t* g723_decoder_create(void) { return new (std::nothrow) g72x_state_t; }

// A buffer size that is enough for g723_decode, rounded up for a partial group: 4 bytes give 10 +
// 1 = 11, while decoding writes 10.
int g723_sample_capacity(int length) {
    if (length <= 0) return 0;
    return int(long(length) * 8 / 3 + (length % 3 ? 1 : 0));
}

int g723_decode(g72x_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity) {
    // The exact number the loop writes: 5 bytes give 40 / 3 = 13, which is 8 codes from the full
    // group and 5 from the two bytes left.
    const long count = length > 0 ? long(length) * 8 / 3 : 0;
    if (BadArguments(state, data, length, samples, capacity, count)) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    int written = 0;
    // Eight codes in each group of three bytes, least significant bits first;
    // a trailing byte or two carry the first 2 or 5 codes of a group.
    for (int i = 0; i < length; i += 3) {
        const int have = length - i < 3 ? length - i : 3;
        uint32_t bits = bytes[i];
        if (have > 1) bits |= uint32_t(bytes[i + 1]) << 8;
        if (have > 2) bits |= uint32_t(bytes[i + 2]) << 16;
        // Whole codes only: one byte holds 2 and leaves 2 bits over, two bytes hold 5 and leave 1
        // bit over. Those bits are dropped and not carried into the next call, so a stream should
        // be split at multiples of three bytes.
        const int codes = have * 8 / 3;
        for (int k = 0; k < codes; ++k) {
            samples[written++] =
                uint16_t(AdpcmDecode(state->adpcm, AdpcmRate::k24, (bits >> (3 * k)) & 7));
        }
    }
    return written;
}

void g723_encoder_destroy(g72x_state_t* state) { delete state; }

g72x_state_t* g726_decoder_create(void) { return new (std::nothrow) g72x_state_t; }

int g726_decode(g72x_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity) {
    if (BadArguments(state, data, length, samples, capacity, long(length) * 2)) return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    for (int i = 0; i < length; ++i) {
        // The high nibble comes first, unlike the low-bits-first order of g723_decode: 0xA3 is
        // code 0xA, then code 3.
        samples[2 * i] = uint16_t(AdpcmDecode(state->adpcm, AdpcmRate::k32, bytes[i] >> 4));
        samples[2 * i + 1] = uint16_t(AdpcmDecode(state->adpcm, AdpcmRate::k32, bytes[i] & 0x0F));
    }
    return length * 2;
}

void g726_decoder_destroy(g72x_state_t* state) { delete state; }

}  // extern "C"
