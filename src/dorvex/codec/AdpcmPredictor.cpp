/*
 * Turns 3-bit and 4-bit ADPCM codes into linear samples by predicting each sample and adding the
 * difference its code stands for. AdpcmDecode works out the prediction and the step size from the
 * state, reconstructs the difference and then has Update adapt the state for the next sample. What
 * is carried between samples sits in AdpcmState, so the codes of one stream must go through one
 * state in order. Signal history is kept in a small floating-point format that ToFloat writes and
 * FloatMultiply reads.
 */
#include "dorvex/codec/AdpcmPredictor.h"

#include <cstdlib>

namespace dorvex {

namespace {

// Number of powers of two up to 2^14 that are not above `value` (the
// position of its top bit plus one; 0 for 0).
int Magnitude(int value) {
    int n = 0;
    while (n < 15 && value >= (1 << n)) ++n;
    return n;
}

// Multiplies a predictor coefficient by a signal in floating-point format.
int FloatMultiply(int an, int srn) {
    // srn holds a 6-bit mantissa with a 4-bit exponent above it, and the coefficient is brought to
    // the same form first. With an = 4096 and srn = 498 (the signal 100), the exponents 7 and 7
    // give a left shift of 1 and the mantissas 32 and 50 give 103, so the result is 206.
    const int anmag = an > 0 ? an : ((-an) & 0x1FFF);
    const int anexp = Magnitude(anmag) - 6;
    const int anmant = anmag == 0 ? 32 : anexp >= 0 ? anmag >> anexp : anmag << -anexp;
    const int wanexp = anexp + ((srn >> 6) & 0xF) - 13;
    const int wanmant = (anmant * (srn & 0x3F) + 0x30) >> 4;
    const int result = wanexp >= 0 ? ((wanmant << wanexp) & 0x7FFF) : (wanmant >> -wanexp);
    return (an ^ srn) < 0 ? -result : result;
}

int PredictZero(const AdpcmState& s) {
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += FloatMultiply(s.b[i] >> 2, s.dq[i]);
    return sum;
}

int PredictPole(const AdpcmState& s) {
    return FloatMultiply(s.a[1] >> 2, s.sr[1]) + FloatMultiply(s.a[0] >> 2, s.sr[0]);
}

int StepSize(const AdpcmState& s) {
    // From 256 up, ap selects the fast scale yu alone; below that, ap / 4 is the weight of yu
    // against yl in 64ths.
    if (s.ap >= 256) return s.yu;
    int y = s.yl >> 6;
    const int dif = s.yu - y;
    const int al = s.ap >> 2;
    if (dif > 0) {
        y += (dif * al) >> 6;
    } else if (dif < 0) {
        // Adding 63 makes the shift round toward zero, as it already does for a positive
        // difference.
        y += (dif * al + 0x3F) >> 6;
    }
    return y;
}

// The quantised difference in sign-magnitude form (bit 15 the sign).
int Reconstruct(bool negative, int dqln, int y) {
    // The table value and y / 4 add up to a base-2 logarithm with 7 fraction bits. For dqln = 425
    // and y = 544 the sum is 561: exponent 4, mantissa 128 + 49 = 177, and (177 << 7) >> 10 gives
    // 22.
    const int dql = dqln + (y >> 2);
    if (dql < 0) return negative ? -0x8000 : 0;
    const int dex = (dql >> 7) & 15;
    const int dqt = 128 + (dql & 127);
    const int dq = (dqt << 7) >> (14 - dex);
    return negative ? dq - 0x8000 : dq;
}

int16_t ToFloat(int magnitude, bool negative) {
    const int exp = Magnitude(magnitude);
    const int value = (exp << 6) + ((magnitude << 6) >> exp);
    return int16_t(negative ? value - 0x400 : value);
}

void Update(AdpcmState& s, int y, int wi, int fi, int dq, int sr, int dqsez) {
    const int pk0 = dqsez < 0 ? 1 : 0;
    const int mag = dq & 0x7FFF;

    // Transition detector: a tone that ends resets the predictor.
    const int ylint = s.yl >> 15;
    const int ylfrac = (s.yl >> 10) & 0x1F;
    // For yl = 34816 this is (32 + 2) << 1 = 68, and dqthr is three quarters of it, 51.
    const int thr1 = (32 + ylfrac) << ylint;
    const int thr2 = ylint > 9 ? 31 << 10 : thr1;
    const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    const bool transition = s.td != 0 && mag > dqthr;

    // yu moves 1/32 of the way from y to wi, so y = 544 and wi = 35904 give 1649. The slow scale
    // yl then follows the new, clamped yu by 1/64.
    int yu = y + ((wi - y) >> 5);
    if (yu < 544) yu = 544;
    if (yu > 5120) yu = 5120;
    s.yu = int16_t(yu);
    s.yl += s.yu + ((-s.yl) >> 6);

    int a2p = 0;
    if (transition) {
        s.a[0] = s.a[1] = 0;
        for (int16_t& b : s.b) b = 0;
    } else {
        const int pks1 = pk0 ^ s.pk[0];
        a2p = s.a[1] - (s.a[1] >> 7);
        if (dqsez != 0) {
            const int fa1 = pks1 ? s.a[0] : -s.a[0];
            if (fa1 < -8191) {
                a2p -= 0x100;
            } else if (fa1 > 8191) {
                a2p += 0xFF;
            } else {
                a2p += fa1 >> 5;
            }
            if (pk0 ^ s.pk[1]) {
                if (a2p <= -12160) {
                    a2p = -12288;
                } else if (a2p >= 12416) {
                    a2p = 12288;
                } else {
                    a2p -= 0x80;
                }
            } else if (a2p <= -12416) {
                a2p = -12288;
            } else if (a2p >= 12160) {
                a2p = 12288;
            } else {
                a2p += 0x80;
            }
        }
        s.a[1] = int16_t(a2p);

        int a1 = s.a[0] - (s.a[0] >> 8);
        if (dqsez != 0) a1 += pks1 == 0 ? 192 : -192;
        // The limit for a[0] depends on the new a2p, so a[1] has to be settled first. With a2p at
        // 12288, a1 may only lie between -3072 and 3072.
        const int a1ul = 15360 - a2p;
        if (a1 < -a1ul) a1 = -a1ul;
        if (a1 > a1ul) a1 = a1ul;
        s.a[0] = int16_t(a1);

        // Runs before the history shifts below, because dq[i] must still be the difference that
        // b[i] was multiplied by in this prediction.
        for (int i = 0; i < 6; ++i) {
            int b = s.b[i] - (s.b[i] >> 8);
            if (mag != 0) b += (dq ^ s.dq[i]) >= 0 ? 128 : -128;
            s.b[i] = int16_t(b);
        }
    }

    for (int i = 5; i > 0; --i) s.dq[i] = s.dq[i - 1];
    // A zero difference keeps its sign and gets mantissa 32; ToFloat would give it mantissa 0.
    s.dq[0] = mag == 0 ? int16_t(dq >= 0 ? 0x20 : 0xFC20) : ToFloat(mag, dq < 0);

    s.sr[1] = s.sr[0];
    if (sr == 0) {
        s.sr[0] = 0x20;
    } else if (sr > 0) {
        s.sr[0] = ToFloat(sr, false);
    } else if (sr > -32768) {
        s.sr[0] = ToFloat(-sr, true);
    } else {
        s.sr[0] = int16_t(0xFC20);
    }

    s.pk[1] = s.pk[0];
    s.pk[0] = int16_t(pk0);

    if (transition) {
        s.td = 0;
    } else {
        s.td = a2p < -11776 ? 1 : 0;
    }

    s.dms = int16_t(s.dms + ((fi - s.dms) >> 5));
    s.dml = int16_t(s.dml + (((fi << 2) - s.dml) >> 7));
    // ap moves 1/16 of the way toward 512 while the signal changes and toward 0 while it is
    // steady. dms is multiplied by 4 because dml averages fi at four times the scale.
    if (transition) {
        s.ap = 256;
    } else if (y < 1536 || s.td == 1 || std::abs((s.dms << 2) - s.dml) >= (s.dml >> 3)) {
        s.ap = int16_t(s.ap + ((0x200 - s.ap) >> 4));
    } else {
        s.ap = int16_t(s.ap + ((-s.ap) >> 4));
    }
}

// The tables are indexed by the whole code, and their second half mirrors the first, so the sign
// comes from signBit alone.
struct RateTables {
    const int16_t* dqln;
    const int* wi;  // already scaled by 32
    const int16_t* fi;
    unsigned mask;
    unsigned signBit;
};

constexpr int16_t kDqln24[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr int kWi24[8] = {-128, 960, 4384, 18624, 18624, 4384, 960, -128};
constexpr int16_t kFi24[8] = {0, 0x200, 0x400, 0xE00, 0xE00, 0x400, 0x200, 0};

constexpr int16_t kDqln32[16] = {-2048, 4,   135, 213, 273, 323, 373, 425,
                                 425,   373, 323, 273, 213, 135, 4,   -2048};
constexpr int kWi32[16] = {-12 * 32,  18 * 32,  41 * 32,  64 * 32, 112 * 32, 198 * 32,
                               355 * 32,  1122 * 32, 1122 * 32, 355 * 32, 198 * 32, 112 * 32,
                               64 * 32,   41 * 32,  18 * 32,  -12 * 32};
constexpr int16_t kFi32[16] = {0,     0,     0,     0x200, 0x200, 0x200, 0x600, 0xE00,
                               0xE00, 0x600, 0x200, 0x200, 0x200, 0,     0,     0};

constexpr RateTables kRate24{kDqln24, kWi24, kFi24, 0x07, 0x04};
constexpr RateTables kRate32{kDqln32, kWi32, kFi32, 0x0F, 0x08};

}  // namespace

int16_t AdpcmDecode(AdpcmState& state, AdpcmRate rate, unsigned code) {
    const RateTables& t = rate == AdpcmRate::k24 ? kRate24 : kRate32;
    code &= t.mask;
    const int sezi = PredictZero(state);
    const int sez = sezi >> 1;
    const int se = (sezi + PredictPole(state)) >> 1;
    const int y = StepSize(state);
    // On a fresh state, code 7 at 32 kbit/s gives se = 0, y = 544 and dq = 22, so the returned
    // sample is 22 << 2 = 88.
    const int dq = Reconstruct((code & t.signBit) != 0, t.dqln[code], y);
    // A negative dq carries its magnitude in the low bits, so it is masked out and subtracted
    // rather than added as it stands.
    const int sr = dq < 0 ? se - (dq & 0x3FFF) : se + dq;
    const int dqsez = sr - se + sez;
    Update(state, y, t.wi[code], t.fi[code], dq, sr, dqsez);
    return int16_t(sr << 2);
}

}  // namespace dorvex
