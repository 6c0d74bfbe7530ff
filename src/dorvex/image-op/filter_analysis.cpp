/*
 * Provides three filters: one writes a six-bit neighbourhood code for each luma pixel, one
 * compares such codes with those of a reference picture, and one follows moving boxes over two
 * lines. The last two scale the source to the size of the picture given at creation, copy the
 * source to the destination and leave a 0 or 1 in an int slot there when the slot is available.
 * Line crossing carries its background, boxes and history from picture to picture, so pictures
 * must arrive in stream order.
 */
#include "dorvex/image-op/filter_analysis.h"

#include "dorvex/image-op/FilterSupport.h"
#include "dorvex/image-op/LineGeometry.h"
#include "dorvex/image-op/PictureResizer.h"
#include "dorvex/image-op/filter_resize.h"
#include "dorvex/image-op/iop_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using dorvex::iop::Plane;
using dorvex::iop::PlanesOf;

namespace {

// Clockwise from the upper left; the position in these tables is the bit number, and the fast path
// in PatternCodes spells out the same order, so both must change together.
constexpr int kNeighbourX[6] = {-1, 1, 2, 1, -1, -2};
constexpr int kNeighbourY[6] = {-2, -2, 0, 2, 2, 0};

int Code(const uint8_t* luma, int W, int H, int x, int y) {
    const int c = luma[y * W + x];
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        const int nx = std::clamp(x + kNeighbourX[i], 0, W - 1);
        const int ny = std::clamp(y + kNeighbourY[i], 0, H - 1);
        // A neighbour up to 3 darker still sets its bit: for c = 100, 97 does and 96 does not. A
        // flat area gives 63.
        if (luma[ny * W + nx] + 3 >= c) code |= 1 << i;
    }
    return code;
}

// The codes of a whole plane. The six neighbours lie within two pixels, so
// only the outer two rows and columns need clamping.
void PatternCodes(const uint8_t* luma, int W, int H, uint8_t* codes) {
    auto clamped = [&](int x, int y) { codes[y * W + x] = uint8_t(Code(luma, W, H, x, y)); };
    for (int y = 0; y < H; ++y) {
        const bool edgeRow = y < 2 || y >= H - 2;
        if (edgeRow) {
            for (int x = 0; x < W; ++x) clamped(x, y);
            continue;
        }
        for (int x = 0; x < std::min(2, W); ++x) clamped(x, y);
        const uint8_t* up = luma + (y - 2) * W;
        const uint8_t* mid = luma + y * W;
        const uint8_t* down = luma + (y + 2) * W;
        uint8_t* out = codes + y * W;
        for (int x = 2; x < W - 2; ++x) {
            // Subtracting 3 here equals adding 3 to each neighbour; c may go negative, which the
            // int comparison handles.
            const int c = mid[x] - 3;
            out[x] = uint8_t((up[x - 1] >= c) | (up[x + 1] >= c) << 1 | (mid[x + 2] >= c) << 2 |
                             (down[x + 1] >= c) << 3 | (down[x - 1] >= c) << 4 | (mid[x - 2] >= c) << 5);
        }
        // The lower bound of 2 keeps a narrow picture from coding a column twice: at W = 3 the
        // first loop does 0 and 1, this one does 2.
        for (int x = std::max(2, W - 2); x < W; ++x) clamped(x, y);
    }
}

// Owns the reference and scaled pictures through plain pointers, so they must be destroyed before
// the state is deleted.
struct SceneChangeState {
    iop_yuv420_t* reference;
    int sensitivity;
    std::vector<uint8_t> referenceCodes;  // fixed with the reference
    std::vector<uint8_t> codes;
    iop_yuv420_t* scaled = nullptr;  // the source at the reference's size
    dorvex::iop::PictureResizer resizer;
};

// The percentage of differing codes that must be exceeded to report a change. It falls as s rises:
// 0 gives 95, 50 gives 70, 61 gives 64, 100 gives 25. The halving is integer division, so 59 gives
// 65, as do 60 and values out of range.
double SceneThreshold(int s) {
    if (s >= 0 && s <= 59) return 65 + (60 - s) / 2;
    if (s >= 61 && s <= 100) return 125 - s;
    return 65;
}

// A box slot of the line-crossing history.
struct HistoryEntry {
    bool used = false;
    iop_box_t box{};
};

constexpr int kHistory = 24;
constexpr int kBlock = 20;
constexpr int kBoxCapacity = 48;

// boxes.items points at boxItems inside the same object, so the state must stay where it was
// allocated and the items are not freed apart from it.
struct LineCrossingState {
    iop_yuv420_t* background = nullptr;
    iop_yuv420_t* foreground = nullptr;
    iop_yuv420_t* scaled = nullptr;
    iop_box_list_t boxes{};  // the previous picture's boxes
    iop_box_t boxItems[kBoxCapacity]{};
    iop_line_t a{};
    iop_line_t b{};
    std::array<HistoryEntry, kHistory> history{};
    std::vector<iop_box_t> previous;
    dorvex::iop::PictureResizer resizer;
};

bool SameBox(const iop_box_t& p, const iop_box_t& q) {
    return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
}

iop_point_t Centre(const iop_box_t& b) { return {b.x + b.width / 2, b.y + b.height / 2}; }

int FindInHistory(const LineCrossingState& s, const iop_box_t& box) {
    for (int i = 0; i < kHistory; ++i) {
        if (s.history[i].used && SameBox(s.history[i].box, box)) return i;
    }
    return -1;
}

// Moves entries 0..end-1 back by one (dropping entry `end`) and puts the box
// at the front.
void PutInFront(LineCrossingState& s, int end, const iop_box_t& box) {
    // Runs from the back so that each entry is copied before it is overwritten.
    for (int j = end; j > 0; --j) s.history[j] = s.history[j - 1];
    s.history[0] = HistoryEntry{true, box};
}

void RemoveFromHistory(LineCrossingState& s, int at) {
    for (int j = at; j + 1 < kHistory; ++j) s.history[j] = s.history[j + 1];
    s.history[kHistory - 1] = HistoryEntry{};
}

// Updates the background where the picture differs from it and marks the
// 20 x 20 blocks (cut to the picture) where enough of it did.
void UpdateForeground(LineCrossingState& s) {
    const Plane bg = PlanesOf(s.background)[0];
    const Plane cur = PlanesOf(s.scaled)[0];
    const Plane fg = PlanesOf(s.foreground)[0];
    std::memset(s.foreground->data, 0, std::size_t(s.foreground->size));
    for (int by = 0; by < bg.height; by += kBlock) {
        const int bottom = std::min(by + kBlock, bg.height);
        for (int bx = 0; bx < bg.width; bx += kBlock) {
            const int right = std::min(bx + kBlock, bg.width);
            int changed = 0;
            for (int y = by; y < bottom; ++y) {
                uint8_t* b = bg.Row(y);
                const uint8_t* c = cur.Row(y);
                for (int x = bx; x < right; ++x) {
                    // A lasting change is absorbed: background 50 under a steady 100 becomes 80,
                    // then 92, where the difference of 8 no longer counts. Such a pixel thus adds
                    // to its block's count for two pictures.
                    if (std::abs(c[x] - b[x]) > 8) {
                        // round(0.6 c + 0.4 b); the sum is never halfway.
                        b[x] = uint8_t((6 * c[x] + 4 * b[x] + 5) / 10);
                        ++changed;
                    }
                }
            }
            // A full block needs 26 of its 400 pixels changed. The limit is the same for cut
            // blocks, so one of 25 pixels or fewer is never marked. The value 75 matters to the
            // box search only as non-zero.
            if (changed > 25) {
                for (int y = by; y < bottom; ++y) std::memset(fg.Row(y) + bx, 75, std::size_t(right - bx));
            }
        }
    }
}

int DetectCrossing(LineCrossingState& s) {
    // Saved first because the box search below overwrites the list in place.
    s.previous.assign(s.boxes.items, s.boxes.items + s.boxes.count);
    UpdateForeground(s);
    const iop_size_t min{1, 1};
    // A box is dropped when it reaches both limits: for a 352 x 288 background, at least 332 wide
    // and 268 high.
    const iop_size_t max{s.background->width - 20, s.background->height - 20};
    filter_bordering_box(&s.boxes, s.foreground, &min, &max);
    int result = 0;
    for (int i = 0; i < s.boxes.count; ++i) {
        const iop_box_t& current = s.boxes.items[i];
        const iop_point_t c = Centre(current);
        // A box with no previous box near enough is new: it has not moved.
        int nearest = -1;
        double best = 0;
        for (int k = 0; k < int(s.previous.size()); ++k) {
            const iop_point_t p = Centre(s.previous[k]);
            const double d = std::hypot(double(p.x - c.x), double(p.y - c.y));
            if (nearest < 0 || d < best) {
                nearest = k;
                best = d;
            }
        }
        if (nearest < 0 || best > 40) continue;
        const iop_box_t& before = s.previous[nearest];
        const iop_point_t b = Centre(before);
        // Carries a tracked object's entry over to its new box. This must precede the line tests,
        // since the test for line b looks up the current box.
        if (const int at = FindInHistory(s, before); at >= 0) PutInFront(s, at, current);
        // The side test treats the line as endless, so the box must also touch the segment itself.
        // Passing a starts tracking; if both lines are passed in one step, only a counts.
        if (dorvex::iop::LineTouchesBox(s.a, current) && dorvex::iop::MovedAcross(s.a, b, c)) {
            PutInFront(s, kHistory - 1, current);
        } else if (dorvex::iop::LineTouchesBox(s.b, current) && dorvex::iop::MovedAcross(s.b, b, c)) {
            if (const int at = FindInHistory(s, current); at >= 0) {
                // The history holds boxes that passed a earlier, so passing b alone reports
                // nothing; removing the entry makes one passage count once.
                RemoveFromHistory(s, at);
                result = 1;
            }
        }
    }
    return result;
}

bool LineInside(const iop_line_t* l, const iop_yuv420_t* p) {
    auto in = [&](int x, int y) { return x >= 0 && x < p->width && y >= 0 && y < p->height; };
    return in(l->x1, l->y1) && in(l->x2, l->y2) && (l->direction == 0 || l->direction == 1);
}

// A picture of the other's size holding a copy of it; null when it cannot be
// made.
iop_yuv420_t* Duplicate(const iop_yuv420_t* p) {
    iop_yuv420_t* copy = iop_yuv420_create(p->width, p->height);
    if (copy && !iop_yuv420_copy(p, copy)) {
        iop_yuv420_destroy(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

extern "C" {

int iop_local_binary_pattern(const uint8_t* luma, int width, int height, int x, int y) {
    // 255 cannot be mistaken for a code, as six bits reach only 63.
    if (!luma || x < 0 || y < 0 || x >= width || y >= height) return 255;
    return Code(luma, width, height, x, y);
}

filter_t* filter_local_binary_pattern_create(void) {
    return dorvex::iop::MakeFilter("Local Binary Pattern", 0, filter_local_binary_pattern_run,
                                   filter_local_binary_pattern_destroy, nullptr);
}

void filter_local_binary_pattern_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    // Working in place would fail, since later pixels need their neighbours' original luma.
    if (!filter || !src || !dst || src == dst) return;
    if (dst->width != src->width || dst->height != src->height) return;
    // Writes only the luma plane; the destination's U and V keep what they held.
    PatternCodes(src->data, src->width, src->height, dst->data);
}

void filter_local_binary_pattern_destroy(filter_t* filter) { dorvex::iop::FreeFilterAndData(filter); }

filter_t* filter_scene_change_create(const iop_yuv420_t* reference, int sensitivity) {
    if (!reference) return nullptr;
    auto* state = new (std::nothrow) SceneChangeState{};
    if (!state) return nullptr;
    // The filter works from its own copy, so it does not hold on to the caller's picture.
    state->reference = Duplicate(reference);
    state->scaled = iop_yuv420_create(reference->width, reference->height);
    state->sensitivity = sensitivity;
    filter_t* f = nullptr;
    if (state->reference && state->scaled) {
        const std::size_t n = std::size_t(reference->width) * reference->height;
        state->referenceCodes.resize(n);
        state->codes.resize(n);
        PatternCodes(state->reference->data, reference->width, reference->height, state->referenceCodes.data());
        f = dorvex::iop::MakeFilter("Scene Change", 0, filter_scene_change_run, filter_scene_change_destroy, state);
    }
    if (!f) {
        iop_yuv420_destroy(state->reference);
        iop_yuv420_destroy(state->scaled);
        delete state;
    }
    return f;
}

void filter_scene_change_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst || src == dst) return;
    auto& s = *static_cast<SceneChangeState*>(filter->private_data);
    if (!s.resizer.Resize(IOP_RESIZE_CUBIC, src, s.scaled)) return;
    const int W = s.scaled->width;
    const int H = s.scaled->height;
    PatternCodes(s.scaled->data, W, H, s.codes.data());
    if (!iop_yuv420_copy(src, dst)) return;
    int* changed = iop_yuv420_int_slot(dst, IOP_SLOT_SCENE_CHANGE);
    if (!changed) return;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < s.codes.size(); ++i) differing += s.codes[i] != s.referenceCodes[i];
    // At sensitivity 50 the share must exceed 70, so exactly 70 percent still gives 0.
    const double share = double(differing) * 100.0 / (double(W) * H);
    *changed = share > SceneThreshold(s.sensitivity) ? 1 : 0;
}

void filter_scene_change_destroy(filter_t* filter) {
    if (!filter) return;
    auto* s = static_cast<SceneChangeState*>(filter->private_data);
    iop_yuv420_destroy(s->reference);
    iop_yuv420_destroy(s->scaled);
    delete s;
    std::free(filter);
}

filter_t* filter_line_crossing_create(const iop_yuv420_t* background, const iop_line_t* line_a,
                                      const iop_line_t* line_b) {
    if (!background || !line_a || !line_b) return nullptr;
    // Both lines are in background coordinates, the size at which the boxes are later found.
    if (!LineInside(line_a, background) || !LineInside(line_b, background)) return nullptr;
    auto* state = new (std::nothrow) LineCrossingState{};
    if (!state) return nullptr;
    state->background = Duplicate(background);
    state->foreground = iop_yuv420_create(background->width, background->height);
    state->scaled = iop_yuv420_create(background->width, background->height);
    state->boxes.items = state->boxItems;
    state->boxes.capacity = kBoxCapacity;
    state->a = *line_a;
    state->b = *line_b;
    filter_t* f = nullptr;
    if (state->background && state->foreground && state->scaled) {
        f = dorvex::iop::MakeFilter("Line Crossing", 0, filter_line_crossing_run, filter_line_crossing_destroy, state);
    }
    if (!f) {
        iop_yuv420_destroy(state->background);
        iop_yuv420_destroy(state->foreground);
        iop_yuv420_destroy(state->scaled);
        delete state;
    }
    return f;
}

void filter_line_crossing_run(filter_t* filter, iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!filter || !src || !dst || src == dst) return;
    auto& s = *static_cast<LineCrossingState*>(filter->private_data);
    if (!s.resizer.Resize(IOP_RESIZE_CUBIC, src, s.scaled)) return;
    if (!iop_yuv420_copy(src, dst)) return;
    int* crossed = iop_yuv420_int_slot(dst, IOP_SLOT_LINE_CROSSING);
    // Runs even without a slot, so background, boxes and history keep up with the stream.
    const int result = DetectCrossing(s);
    if (crossed) *crossed = result;
}

void filter_line_crossing_destroy(filter_t* filter) {
    if (!filter) return;
    auto* s = static_cast<LineCrossingState*>(filter->private_data);
    iop_yuv420_destroy(s->background);
    iop_yuv420_destroy(s->foreground);
    iop_yuv420_destroy(s->scaled);
    // The state came from new and the record from calloc, so each is released in its own way.
    delete s;
    std::free(filter);
}

}  // extern "C"
