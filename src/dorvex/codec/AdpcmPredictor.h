#pragma once

// The adaptive predictor and quantiser of ITU-T G.726, shared by the 24 and
// 32 kbit/s decoders. Integer arithmetic as the recommendation gives it, so
// the output matches other conforming decoders sample for sample.

#include <cstdint>

namespace dorvex {

struct AdpcmState {
    int32_t yl = 34816;  // locked quantiser scale
    int16_t yu = 544;    // unlocked quantiser scale
    int16_t dms = 0;     // short-term mean magnitude
    int16_t dml = 0;     // long-term mean magnitude
    int16_t ap = 0;      // speed control
    int16_t a[2] = {0, 0};
    int16_t b[6] = {0, 0, 0, 0, 0, 0};
    int16_t pk[2] = {0, 0};
    int16_t dq[6] = {32, 32, 32, 32, 32, 32};  // floating-point format
    int16_t sr[2] = {32, 32};                  // floating-point format
    int8_t td = 0;                             // tone detected
};

enum class AdpcmRate { k24, k32 };

// Decodes one code (3 or 4 bits) into a 16-bit linear sample and updates the
// state.
int16_t AdpcmDecode(AdpcmState& state, AdpcmRate rate, unsigned code);

}  // namespace dorvex
