/*
 * Improves YUV420 pictures by working on byte levels: temporal noise reduction, equalisation,
 * colour adjustment and sharpening. Noise reduction writes to a separate destination and remembers
 * the previous source; the rest change the picture in place and refuse a destination. Equalisation
 * and colour adjustment reduce their arithmetic to 256-entry tables, through which each byte is
 * then replaced. Equalisation builds its table anew for every picture, colour adjustment at
 * creation and again per picture only in the automatic modes. Filters with private state overwrite
 * it while running, so one object must not run twice at once.
 */
#include "dorvex/image-op/filter_enhance.h"

#include "dorvex/image-op/FilterSupport.h"
#include "dorvex/image-op/iop_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using dorvex::iop::Clamp8;
using dorvex::iop::Plane;
using dorvex::iop::PlanesOf;

namespace {

// The previous source frame is empty until the first reduced picture, and it is then used as the
// reference for the next one.
struct NoiseState {
    int thresholds[3];  // Y, U, V
    bool hold;
    std::vector<uint8_t> previous;
};

struct HistogramState {
    int strength;
    int range;
    std::array<uint32_t, 256> histogram;
    std::array<uint32_t, 256> mapping;
};

// The settings are a private copy, because the automatic modes overwrite some of them with
// measured values.
struct ColorState {
    filter_color_adjustment_param_t p;
    std::array<uint8_t, 256> table[3];  // Y, U, V
};

// The input level of luma table entry i under the range mode: studio range
// expanded to full range (1) or full range compressed to studio range (2, 3).
long long LumaInput(int mode, long long i) {
    // Computed in eighths of a level, then rounded by adding 4 and dividing by 8. Mode 1 maps 16
    // to 0 and 235 to 255; modes 2 and 3 map 0 to 16 and 255 to 235. Inputs below 16 turn negative
    // in mode 1, which the limit in BuildTables absorbs.
    if (mode == 1) return ((610472 * i - 9767552) / 65536 + 4) / 8;
    if (mode == 2 || mode == 3) return ((524288 * i) / 76309 + 132) / 8;
    return i;
}

// Scales around the neutral level: 128 cancels the subtracted constant, and 1028 / 8 gives 128
// back. Results may pass the byte range, as U level 240 in mode 1 gives 256; BuildTables limits
// them. Mode 3 changes luma only.
long long ChromaInput(int mode, bool u, long long j) {
    if (mode == 1) {
        return u ? ((1057608 * j - 135373824) / 116129 + 1028) / 8 : ((836776 * j - 107107328) / 91881 + 1028) / 8;
    }
    if (mode == 2) {
        return u ? ((929032 * j - 118916096) / 132201 + 1028) / 8 : ((735048 * j - 94086144) / 104597 + 1028) / 8;
    }
    return j;
}

void BuildTables(ColorState& s) {
    const auto& p = s.p;
    for (int i = 0; i < 256; ++i) {
        const double l = double(LumaInput(p.range_mode, i)) / 256.0;
        // Contrast turns around mid scale while gain scales from black. For level 192, contrast 64
        // gives 1.25 * 0.25 + 0.5 = 0.8125, or 208, and gain 64 gives 0.75 * 1.25 = 0.9375, or
        // 240.
        double m = p.y_brightness / 256.0 + (1.0 + p.y_contrast / 256.0) * (l - 0.5) + 0.5 + l * p.y_gain / 256.0;
        // A negative base with a fractional exponent would give NaN, so levels at or below zero
        // skip the gamma. A y_gamma of 256 makes g = 2, a square root: level 64 becomes 128.
        if (p.y_gamma != 0 && m > 0) {
            const double g = std::max((p.y_gamma + 256.0) / 256.0, 0.01);
            m = std::pow(m, 1.0 / g);
        }
        int out = std::clamp(int(std::floor(m * 256.0 + 0.5)), 0, 255);
        if (p.studio_clamp) out = out <= 15 ? 16 : out >= 236 ? 235 : out;
        s.table[0][i] = uint8_t(out);
    }
    const struct {
        double contrast, offset, gain;
        bool u;
    } chroma[2] = {{p.u_contrast, p.u_offset, p.u_gain, true}, {p.v_contrast, p.v_offset, p.v_gain, false}};
    for (int c = 0; c < 2; ++c) {
        for (int j = 0; j < 256; ++j) {
            const double r = double(ChromaInput(p.range_mode, chroma[c].u, j));
            // Unlike luma, this works in levels of 0..255, so the offset adds whole levels.
            // Contrast leaves 128 in place; gain scales from 0 and moves it.
            const double v =
                chroma[c].offset + (r - 128.0) * (1.0 + chroma[c].contrast / 256.0) + 128.0 + r * chroma[c].gain / 256.0;
            int out = std::clamp(int(std::floor(v + 0.5)), 0, 255);
            if (p.studio_clamp) out = out <= 15 ? 16 : out > 240 ? 240 : out;
            s.table[1 + c][j] = uint8_t(out);
        }
    }
}

// The 256-level histogram of n bytes, counted into four tables so that runs
// of one level do not wait on each other's stores.
void CountLevels(const uint8_t* d, std::size_t n, std::array<uint32_t, 256>& out) {
    uint32_t part[4][256] = {};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        ++part[0][d[k]];
        ++part[1][d[k + 1]];
        ++part[2][d[k + 2]];
        ++part[3][d[k + 3]];
    }
    for (; k < n; ++k) ++part[0][d[k]];
    // Overwrites every entry, so callers may pass an uninitialised or used array.
    for (int i = 0; i < 256; ++i) out[i] = part[0][i] + part[1][i] + part[2][i] + part[3][i];
}

// Every byte through a 256-entry table. The table is copied first: the
// compiler then knows the stores cannot change it and overlaps the lookups.
void MapThrough(const uint8_t* table, uint8_t* d, std::size_t n) {
    uint8_t lut[256];
    std::memcpy(lut, table, sizeof lut);
    for (std::size_t k = 0; k < n; ++k) d[k] = lut[d[k]];
}

uint64_t SumOf(const uint8_t* d, std::size_t n) {
    uint64_t sum = 0;
    for (std::size_t k = 0; k < n; ++k) sum += d[k];
    return sum;
}

// Auto colour and auto levels from this picture's histograms.
void MeasurePicture(ColorState& s, const iop_yuv420_t* pic) {
    const auto planes = PlanesOf(pic);
    const uint64_t pixels = uint64_t(pic->width) * pic->height;
    if (s.p.auto_color) {
        // The mean level of a plane is its byte sum over its size.
        const uint64_t quarter = pixels / 4;
        const std::size_t n = std::size_t(planes[1].width) * planes[1].height;
        // A mean of 120 gives an offset of 7. The measured value replaces the caller's offset,
        // while contrast, gain and range mode still apply on top.
        s.p.u_offset = 127 - int(SumOf(planes[1].data, n) / quarter);
        s.p.v_offset = 127 - int(SumOf(planes[2].data, n) / quarter);
    }
    if (!s.p.auto_levels) return;
    std::array<uint32_t, 256> hist;
    CountLevels(planes[0].data, std::size_t(pixels), hist);
    // About 0.4 % of the pixels at either end are ignored, so a few outliers do not set the range:
    // 640 x 480 gives 1200. Each scan stops at the first level where its count exceeds this.
    const uint64_t tail = pixels / 256;
    int e = 0;
    for (uint64_t count = 0; e < 255; ++e) {
        count += hist[e];
        if (count > tail) break;
    }
    int f = 255;
    for (uint64_t count = 0; f > 0; --f) {
        count += hist[f];
        if (count > tail) break;
    }
    if (f > 235) f = 236;
    if (e <= 16) e = 16;
    // With both ends on one level there is nothing to stretch, and the gain and brightness already
    // in the settings stay.
    if (e != f) {
        // Maps e to 16 and f to 236. For e = 56 and f = 166 the factor is 2, gain 256 and
        // brightness -96: level 56 becomes 112 - 96 = 16 and 166 becomes 332 - 96 = 236.
        const double o = 220.0 / double(f - e);
        s.p.y_gain = std::trunc(256.0 * o) - 256.0;
        s.p.y_brightness = -std::trunc(o * e - 16.0);
    }
}

}  // namespace

extern "C" {

filter_t* filter_noise_reducing_create(const filter_noise_reducing_param_t* param) {
    if (!param || param->luma_strength < 0) return nullptr;
    const int s = param->luma_strength;
    // The defaults build on each other, so the order matters. Luma strength 8 with the rest
    // negative gives chroma strengths 6 and 6, then thresholds 5 for Y and 4 for U and V.
    const int c = param->chroma_strength < 0 ? s * 3 / 4 : param->chroma_strength;
    const int c2 = param->chroma2_strength < 0 ? c : param->chroma2_strength;
    const int tY = param->threshold_y < 0 ? s / 2 + 1 : param->threshold_y;
    const int tV = param->threshold_v < 0 ? c / 2 + 1 : param->threshold_v;
    const int tU = param->threshold_u < 0 ? c2 / 2 + 1 : param->threshold_u;
    return dorvex::iop::MakeFilterWith("dynamic noise reducing", 0, filter_noise_reducing_run,
                                       filter_noise_reducing_destroy,
                                       new (std::nothrow) NoiseState{{tY, tU, tV}, param->mode != 0, {}});
}

void filter_noise_reducing_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst || src == dst) return;
    if (dst->width != src->width || dst->height != src->height) return;
    auto& s = *static_cast<NoiseState*>(filter->private_data);
    // Other widths are not reduced; the picture passes as it is rather than
    // leaving the destination unwritten.
    if (src->width % 8 != 0) {
        std::memcpy(dst->data, src->data, std::size_t(src->size));
        return;
    }
    if (s.previous.size() != std::size_t(src->size)) s.previous.clear();
    // The first picture is compared with itself, so it comes out unchanged in both modes.
    const uint8_t* reference = s.previous.empty() ? src->data : s.previous.data();
    const auto in = PlanesOf(src);
    const auto out = PlanesOf(dst);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* cur = in[i].data;
        const uint8_t* ref = reference + (in[i].data - src->data);
        uint8_t* o = out[i].data;
        const int t = s.thresholds[i];
        const std::size_t n = std::size_t(in[i].width) * in[i].height;
        if (s.hold) {
            for (std::size_t k = 0; k < n; ++k) {
                const int d = cur[k] - ref[k];
                // The test is strict on both sides: threshold 1 accepts only equal pixels, and
                // threshold 0 accepts none and copies the source.
                o[k] = (d < t && -d < t) ? ref[k] : cur[k];
            }
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                const int d = cur[k] - ref[k];
                // The added 2 rounds the division: 100 before and 103 now give 405 >> 2 = 101.
                const uint8_t blend = uint8_t((3 * ref[k] + cur[k] + 2) >> 2);
                o[k] = (d < t && -d < t) ? blend : cur[k];
            }
        }
    }
    // Keeps the source rather than the result, so a blend reaches back one frame and does not
    // build up over time.
    s.previous.assign(src->data, src->data + src->size);
}

void filter_noise_reducing_destroy(filter_t* filter) { dorvex::iop::DestroyFilterWith<NoiseState>(filter); }

filter_t* filter_histogram_equalization_create(const filter_histogram_equalization_param_t* param) {
    if (!param || param->strength < 0 || param->strength > 255 || param->range < 0 || param->range > 255) {
        return nullptr;
    }
    return dorvex::iop::MakeFilterWith("histogram equalization", 1, filter_histogram_equalization_run,
                                       filter_histogram_equalization_destroy,
                                       new (std::nothrow) HistogramState{param->strength, param->range, {}, {}});
}

void filter_histogram_equalization_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || dst) return;
    auto& s = *static_cast<HistogramState*>(filter->private_data);
    const Plane y = PlanesOf(src)[0];
    const std::size_t n = std::size_t(y.width) * y.height;
    CountLevels(y.data, n, s.histogram);
    uint64_t cumulative = 0;
    const uint32_t A = uint32_t(s.strength);
    for (uint32_t i = 0; i < 256; ++i) {
        cumulative += s.histogram[i];
        // The product is taken in 64 bits, as the count times the range can pass 32 bits for very
        // large pictures.
        const uint32_t equalised = uint32_t(cumulative * uint64_t(s.range) / n);
        // Both shares are truncated separately, and their sum stays within a byte. Strength 128
        // with level 100 and equalised level 200 gives 49 + 100 = 149.
        s.mapping[i] = (255 - A) * i / 255 + A * equalised / 255;
    }
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(s.mapping[i]);
    table[0] = 0;  // black stays black
    MapThrough(table, y.data, n);
}

void filter_histogram_equalization_destroy(filter_t* filter) {
    dorvex::iop::DestroyFilterWith<HistogramState>(filter);
}

filter_t* filter_color_adjustment_create(const filter_color_adjustment_param_t* param) {
    if (!param) return nullptr;
    auto* state = new (std::nothrow) ColorState{*param, {}};
    if (state) BuildTables(*state);
    return dorvex::iop::MakeFilterWith("color adjustment", 1, filter_color_adjustment_run,
                                       filter_color_adjustment_destroy, state);
}

void filter_color_adjustment_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || dst) return;
    auto& s = *static_cast<ColorState*>(filter->private_data);
    if (s.p.auto_color || s.p.auto_levels) {
        // Measuring has to come before the mapping below, which overwrites the levels it counts.
        MeasurePicture(s, src);
        BuildTables(s);
    }
    const auto planes = PlanesOf(src);
    for (int i = 0; i < 3; ++i) {
        MapThrough(s.table[i].data(), planes[i].data, std::size_t(planes[i].width) * planes[i].height);
    }
}

void filter_color_adjustment_destroy(filter_t* filter) { dorvex::iop::DestroyFilterWith<ColorState>(filter); }

filter_t* filter_sharpen_create(void) {
    return dorvex::iop::MakeFilter("sharpen", 1, filter_sharpen, filter_sharpen_destroy, nullptr);
}

void filter_sharpen(filter_t*, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || dst) return;
    const Plane y = PlanesOf(src)[0];
    const int W = y.width;
    // The unsharpened rows above and at the row being written; the row below
    // is still untouched in the plane.
    std::vector<uint8_t> rows(std::size_t(W) * 2);
    uint8_t* above = rows.data();
    uint8_t* here = rows.data() + W;
    std::memcpy(above, y.Row(0), std::size_t(W));
    for (int row = 1; row + 1 < y.height; ++row) {
        std::memcpy(here, y.Row(row), std::size_t(W));
        const uint8_t* below = y.Row(row + 1);
        uint8_t* out = y.Row(row);
        for (int x = 1; x + 1 < W; ++x) {
            const int around = above[x - 1] + above[x] + above[x + 1] + here[x - 1] + here[x + 1] + below[x - 1] +
                               below[x] + below[x + 1];
            // The weights add up to 8, so flat areas stay. A pixel of 110 among neighbours of 100
            // gives (1760 - 800 + 4) >> 3 = 120.
            out[x] = Clamp8((16 * here[x] - around + 4) >> 3);
        }
        // The saved original of this row becomes the row above the next one; the other buffer is
        // overwritten on the next pass.
        std::swap(above, here);
    }
}

void filter_sharpen_destroy(filter_t* filter) { dorvex::iop::FreeFilterAndData(filter); }

}  // extern "C"
