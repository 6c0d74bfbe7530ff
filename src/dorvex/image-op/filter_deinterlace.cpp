/*
 * Removes the comb pattern of interlaced frames in four ways, on pictures of three 8-bit planes.
 * The two simplest filters rewrite the source, run only when the destination is null and keep no
 * state. The other two read the source and fill a separate destination of the same size; any other
 * pairing makes them return without writing. Only the two-frame filter remembers anything between
 * runs: its private state holds the last source, so one filter object should see the frames of one
 * stream in order.
 */
#include "dorvex/image-op/filter_deinterlace.h"

#include "dorvex/image-op/FilterSupport.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using dorvex::iop::Plane;
using dorvex::iop::PlanesOf;

namespace {

// Rebuilds the odd lines of a plane from the even ones: even lines stay,
// line 2k+1 is the rounded mean of lines 2k and 2k+2, and a last odd line
// repeats the one above it.
void RebuildOddLines(const Plane& p) {
    // Only odd lines are written and only even lines read, so working in place never feeds a
    // rebuilt line into another. Neighbours 10 and 13 give (10 + 13 + 1) >> 1 = 12. A plane of one
    // line stays as it is.
    for (int y = 1; y < p.height; y += 2) {
        uint8_t* out = p.Row(y);
        const uint8_t* above = p.Row(y - 1);
        if (y + 1 >= p.height) {
            std::memcpy(out, above, std::size_t(p.width));
            continue;
        }
        const uint8_t* below = p.Row(y + 1);
        for (int x = 0; x < p.width; ++x) out[x] = uint8_t((above[x] + below[x] + 1) >> 1);
    }
}

// Settings fixed at creation plus what survives between runs. Zero previous sizes mean no frame
// has been stored yet. The two row buffers carry no results from plane to plane; they live here so
// that their memory is reused.
struct TwoFrameState {
    int parity = 0;
    int threshold = 0;
    bool precise = false;
    // Adds the current frame's own lines of the rebuilt parity to the taps. The previous frame's
    // lines are used with or without it.
    bool temporal = false;
    bool mark = false;
    std::vector<uint8_t> previous;  // the last source's planes
    int previousWidth = 0;
    int previousHeight = 0;
    std::vector<uint8_t> moving;  // one row's moving pixels
    std::vector<int16_t> sum;     // one row's integer taps
};

// One pixel by weighted taps around line y. In every variant the weights add up to one, so flat
// areas keep their level: 2 * 0.526 + 0.17 - 2 * 0.116 - 2 * 0.026 + 2 * 0.031 = 1. The floating
// taps reach four lines up and down, so the caller must keep y at least four lines from either
// edge. Both planes are read with the same stride.
int Interpolate(const TwoFrameState& s, const uint8_t* c, const uint8_t* q, int x, int y, int stride, int lo,
                int hi) {
    auto C = [&](int k) { return int(c[std::ptrdiff_t(k) * stride + x]); };
    auto Q = [&](int k) { return int(q[std::ptrdiff_t(k) * stride + x]); };
    if (s.precise) {
        double v;
        if (s.temporal) {
            v = 0.526 * (C(y - 1) + C(y + 1)) + 0.17 * (Q(y) + C(y)) -
                0.116 * (Q(y - 2) + Q(y + 2) + C(y - 2) + C(y + 2)) - 0.026 * (C(y - 3) + C(y + 3)) +
                0.031 * (Q(y - 4) + Q(y + 4) + C(y - 4) + C(y + 4));
        } else {
            v = 0.526 * (C(y - 1) + C(y + 1)) + 0.17 * Q(y) - 0.116 * (Q(y - 2) + Q(y + 2)) -
                0.026 * (C(y - 3) + C(y + 3)) + 0.031 * 2 * Q(y - 4);
        }
        return int(std::clamp(v, double(lo), double(hi)));
    }
    int v;
    if (s.temporal) {
        v = (8 * (C(y - 1) + C(y + 1)) + 2 * (Q(y) + C(y)) - Q(y - 2) - Q(y + 2) - C(y - 2) - C(y + 2)) >> 4;
    } else {
        v = (8 * (C(y - 1) + C(y + 1)) + 2 * Q(y) - Q(y - 2) - Q(y + 2)) >> 4;
    }
    return std::clamp(v, lo, hi);
}

// Whether each pixel of row y moves: a difference from the previous frame
// above the threshold at the pixel or the one above or below it.
void MovingRow(const uint8_t* __restrict cu, const uint8_t* __restrict cy, const uint8_t* __restrict cd,
               const uint8_t* __restrict qu, const uint8_t* __restrict qy, const uint8_t* __restrict qd, int t,
               uint8_t* __restrict moving, int W) {
    // The comparisons are strict, so a difference equal to the threshold is still, and a threshold
    // of 255 finds no motion. Bitwise | evaluates every test and keeps the loop free of branches.
    for (int x = 0; x < W; ++x) {
        const int a = qy[x] - cy[x], b = qu[x] - cu[x], c = qd[x] - cd[x];
        moving[x] = uint8_t((a > t) | (-a > t) | (b > t) | (-b > t) | (c > t) | (-c > t));
    }
}

// The integer taps for a whole row, in separate passes that each vectorise.
void IntegerRow(const uint8_t* const* c, const uint8_t* const* q, bool temporal, int16_t* __restrict sum, int W) {
    const uint8_t* __restrict cu = c[1];
    const uint8_t* __restrict cd = c[3];
    const uint8_t* __restrict qy = q[2];
    const uint8_t* __restrict quu = q[0];
    const uint8_t* __restrict qdd = q[4];
    // The sums are in sixteenths: a flat 100 gives 1600 + 200 - 200 = 1600, and the caller's shift
    // by 4 restores 100. With the second pass they range from -1020 to 5100, which fits int16_t.
    for (int x = 0; x < W; ++x) sum[x] = int16_t(8 * (cu[x] + cd[x]) + 2 * qy[x] - quu[x] - qdd[x]);
    if (!temporal) return;
    const uint8_t* __restrict cuu = c[0];
    const uint8_t* __restrict cy = c[2];
    const uint8_t* __restrict cdd = c[4];
    for (int x = 0; x < W; ++x) sum[x] = int16_t(sum[x] + 2 * cy[x] - cuu[x] - cdd[x]);
}

// Fills one plane in three steps: copy the kept lines, copy kept lines over the rebuilt ones near
// the edges, then decide per pixel on the lines between. Here q is the same plane of the previous
// frame, or the current plane itself when there is none.
void TwoFramePlane(const TwoFrameState& s, const Plane& c, const uint8_t* q, bool havePrevious, const Plane& d,
                   bool luma, std::vector<uint8_t>& moving, std::vector<int16_t>& sum) {
    const int H = c.height;
    const int W = c.width;
    const int p = s.parity;
    for (int y = 1 - p; y < H; y += 2) std::memcpy(d.Row(y), c.Row(y), std::size_t(W));
    // The rebuilt lines nearest the edges lack the taps above or below them.
    const int edge[4][2] = {{p, 1 - p}, {p + 2, 3 - p}, {H + p - 2, H - p - 1}, {H + p - 4, H - p - 3}};
    for (const auto& e : edge) {
        if (e[0] >= 0 && e[0] < H && e[1] >= 0 && e[1] < H) std::memcpy(d.Row(e[0]), c.Row(e[1]), std::size_t(W));
    }
    const int lo = 16;
    // These limits apply to interpolated pixels only; still pixels and copied lines may lie
    // outside them.
    const int hi = luma ? 235 : 240;
    const uint8_t markValue = luma ? 235 : 128;
    const bool all = s.threshold == 0 || !havePrevious;
    moving.resize(std::size_t(W));
    sum.resize(std::size_t(W));
    // Filled once for the whole plane, since MovingRow is skipped below and nothing else writes
    // the flags.
    if (all) std::fill(moving.begin(), moving.end(), 1);
    for (int y = p + 4; y <= H + p - 6; y += 2) {
        const uint8_t* cr[5] = {c.Row(y - 2), c.Row(y - 1), c.Row(y), c.Row(y + 1), c.Row(y + 2)};
        const uint8_t* qr[5];
        for (int k = 0; k < 5; ++k) qr[k] = q + std::ptrdiff_t(y - 2 + k) * W;
        if (!all) MovingRow(cr[1], cr[2], cr[3], qr[1], qr[2], qr[3], s.threshold, moving.data(), W);
        uint8_t* __restrict out = d.Row(y);
        const uint8_t* __restrict cy = cr[2];
        const uint8_t* __restrict m = moving.data();
        if (s.mark) {
            for (int x = 0; x < W; ++x) out[x] = m[x] ? markValue : cy[x];
        } else if (!s.precise) {
            IntegerRow(cr, qr, s.temporal, sum.data(), W);
            const int16_t* __restrict v = sum.data();
            // Limiting must come before the cast, because the sum can be negative next to strong
            // edges and would wrap around as a byte.
            for (int x = 0; x < W; ++x) out[x] = m[x] ? uint8_t(std::clamp(v[x] >> 4, lo, hi)) : cy[x];
        } else {
            for (int x = 0; x < W; ++x) {
                out[x] = m[x] ? uint8_t(Interpolate(s, c.data, q, x, y, W, lo, hi)) : cy[x];
            }
        }
    }
}

// Line y of the result from lines y-1, y, y+1 of the source (edges repeated).
void TrianglePlane(const Plane& s, const Plane& d, int w) {
    // The three weights add up to 512, so the result cannot leave 0..255 and needs no limiting.
    // With w = 128, a line of 100 between two lines of 0 gives (25600 + 256) >> 9 = 50.
    const int side = 256 - w;
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* __restrict up = s.Row(y > 0 ? y - 1 : 0);
        const uint8_t* __restrict mid = s.Row(y);
        const uint8_t* __restrict down = s.Row(y + 1 < s.height ? y + 1 : y);
        uint8_t* __restrict out = d.Row(y);
        for (int x = 0; x < s.width; ++x) out[x] = uint8_t((side * (up[x] + down[x]) + 2 * w * mid[x] + 256) >> 9);
    }
}

struct TriangleState {
    int weight;
};

}  // namespace

extern "C" {

filter_t* filter_deinterlace_create(int kind) {
    if (kind == 0) {
        return dorvex::iop::MakeFilter("deinterlace even only", 1, filter_deinterlace_even_only,
                                       filter_deinterlace_destroy, nullptr);
    }
    if (kind == 1) {
        return dorvex::iop::MakeFilter("deinterlace weave", 1, filter_deinterlace_weave, filter_deinterlace_destroy,
                                       nullptr);
    }
    return nullptr;
}

void filter_deinterlace_even_only(filter_t*, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || dst) return;
    for (const Plane& p : PlanesOf(src)) RebuildOddLines(p);
}

void filter_deinterlace_weave(filter_t*, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || dst) return;
    const Plane y = PlanesOf(src)[0];
    // Going downwards is what keeps the next line unmodified when it is read; only lines already
    // finished have changed.
    for (int row = 0; row + 1 < y.height; ++row) {
        uint8_t* line = y.Row(row);
        const uint8_t* next = y.Row(row + 1);
        for (int x = 0; x < y.width; ++x) line[x] = uint8_t((line[x] + next[x]) / 2);
    }
}

void filter_deinterlace_destroy(filter_t* filter) { dorvex::iop::FreeFilterAndData(filter); }

filter_t* filter_deinterlace_2frame_create(int parity, int threshold, int precise, int temporal, int mark) {
    if (parity < 0 || parity > 1 || threshold < 0 || threshold > 255 || precise < 0 || precise > 1 || temporal < 0 ||
        temporal > 1 || mark < 0 || mark > 1) {
        return nullptr;
    }
    auto* state = new (std::nothrow) TwoFrameState();
    if (!state) return nullptr;
    state->parity = parity;
    state->threshold = threshold;
    state->precise = precise == 1;
    state->temporal = temporal == 1;
    state->mark = mark == 1;
    return dorvex::iop::MakeFilterWith("deinterlace 2frame", 0, filter_deinterlace_2frame_run,
                                       filter_deinterlace_2frame_destroy, state);
}

void filter_deinterlace_2frame_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    // The same picture for both is refused because the taps read source lines above y that would
    // already be overwritten, and the stored frame would be the output.
    if (!filter || !src || !dst || src == dst) return;
    if (dst->width != src->width || dst->height != src->height) return;
    auto& s = *static_cast<TwoFrameState*>(filter->private_data);
    // After a size change the stored frame cannot be compared, so the frame is treated like the
    // first one and every pixel counts as moving.
    const bool havePrevious = s.previousWidth == src->width && s.previousHeight == src->height;
    const auto cur = PlanesOf(src);
    const auto out = PlanesOf(dst);
    for (int i = 0; i < 3; ++i) {
        // The stored copy has the source's layout, so a plane sits at the same byte offset in
        // both.
        const uint8_t* q = havePrevious ? s.previous.data() + (cur[i].data - src->data) : cur[i].data;
        TwoFramePlane(s, cur[i], q, havePrevious, out[i], i == 0, s.moving, s.sum);
    }
    dst->full_range = src->full_range;
    // Stored after all planes are done, as they still need the older frame. It is the source, not
    // the result, so motion is measured between unprocessed frames.
    s.previous.assign(src->data, src->data + src->size);
    s.previousWidth = src->width;
    s.previousHeight = src->height;
}

void filter_deinterlace_2frame_destroy(filter_t* filter) { dorvex::iop::DestroyFilterWith<TwoFrameState>(filter); }

filter_t* filter_deinterlace_triangle_create(int centre_weight) {
    auto* state = static_cast<TriangleState*>(std::malloc(sizeof(TriangleState)));
    if (!state) return nullptr;
    state->weight = std::clamp(centre_weight, 0, 256);
    filter_t* f = dorvex::iop::MakeFilter("deinterlace triangle", 0, filter_deinterlace_triangle,
                                          filter_deinterlace_triangle_destroy, state);
    // The filter did not take over the state, so it is released here, with free to match the
    // malloc above.
    if (!f) std::free(state);
    return f;
}

void filter_deinterlace_triangle(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst || src == dst) return;
    if (dst->width != src->width || dst->height != src->height) return;
    const int w = static_cast<TriangleState*>(filter->private_data)->weight;
    const auto in = PlanesOf(src);
    const auto out = PlanesOf(dst);
    for (int i = 0; i < 3; ++i) TrianglePlane(in[i], out[i], w);
    dst->full_range = src->full_range;
}

void filter_deinterlace_triangle_destroy(filter_t* filter) { dorvex::iop::FreeFilterAndData(filter); }

}  // extern "C"
