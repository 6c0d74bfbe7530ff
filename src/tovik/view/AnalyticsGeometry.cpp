/*
 * Computes where direction arrows and labels go, using integers and no drawing calls. A line is
 * first classified by its slope; the kind then selects a fixed offset table or, for slanted lines,
 * offsets scaled to the slope, all measured from the line's midpoint. MakeDirectionArrows tries
 * the normal placement, switches to a fallback when a triangle leaves the target, and checks the
 * final choice once more. No state is kept between calls.
 */
#include "tovik/view/AnalyticsGeometry.h"

#include <cmath>
#include <cstdlib>

namespace tovik::view {

bool ClassifyLine(int x1, int y1, int x2, int y2, LineKind* kind) {
    // Refused before kind is written, so the caller's variable keeps its old value.
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0) return false;
    // The x distance is tested first, so a line short both ways is steep: (10,10) to (20,18)
    // differs by 10 and 8. What remains as slanted differs by more than 15 in both directions.
    if (std::abs(x1 - x2) <= 15) {
        *kind = LineKind::Steep;
    } else if (std::abs(y1 - y2) <= 15) {
        *kind = LineKind::Flat;
    } else {
        *kind = LineKind::Slanted;
    }
    return true;
}

bool TriangleInside(const Triangle& t, int W, int H) {
    for (const APoint& p : t) {
        if (p.x < 0 || p.x > W || p.y < 0 || p.y > H) return false;
    }
    return true;
}

int ClampLabel(int limit, int value, int size) {
    if (value < 0) value = 0;
    // The 5 leaves a margin at the far edge: with limit 100 and size 30, a value of 80 would end
    // at 110 and becomes 65.
    if (value > limit || value + size > limit) value = limit - size - 5;
    return value;
}

namespace {

// Which of the placements of one kind a triangle takes.
enum class Slot {
    Negative,         // o = 0 normal; also the first of a two-way pair
    Positive,         // o = 1 normal; also the second of a two-way pair
    // The one-way fallbacks point the same way as the normal arrows but stand on the other side of
    // the line.
    NegativeFallback,
    PositiveFallback,
    // The last four place a two-way pair when one arrow did not fit: both go to the same side,
    // shifted apart along the line so that they do not overlap.
    FirstFailedFirst,
    FirstFailedSecond,
    SecondFailedFirst,
    SecondFailedSecond,
};

Triangle Tri(APoint tip, APoint a, APoint b) { return {tip, a, b}; }

// Arrows start 8 units from the line and end at 24. Negative points to smaller x, positive to
// larger x. The pair fallbacks are centred 12 above and below the midpoint, leaving a gap of 8
// between them.
Triangle SteepArrow(Slot slot, int mx, int my) {
    switch (slot) {
    case Slot::Negative: return Tri({mx - 24, my}, {mx - 8, my + 7}, {mx - 8, my - 7});
    case Slot::Positive: return Tri({mx + 24, my}, {mx + 8, my + 7}, {mx + 8, my - 7});
    case Slot::NegativeFallback: return Tri({mx + 8, my}, {mx + 24, my + 7}, {mx + 24, my - 7});
    case Slot::PositiveFallback: return Tri({mx - 8, my}, {mx - 24, my + 7}, {mx - 24, my - 7});
    case Slot::FirstFailedFirst: return Tri({mx + 8, my - 12}, {mx + 24, my - 4}, {mx + 24, my - 20});
    case Slot::FirstFailedSecond: return Tri({mx + 24, my + 12}, {mx + 8, my + 20}, {mx + 8, my + 4});
    case Slot::SecondFailedFirst: return Tri({mx - 24, my - 12}, {mx - 8, my - 4}, {mx - 8, my - 20});
    case Slot::SecondFailedSecond: return Tri({mx - 8, my + 12}, {mx - 24, my + 20}, {mx - 24, my + 4});
    }
    return {};
}

// The steep table turned a quarter: negative points to larger y, positive to smaller y, and the
// pair fallbacks sit 11 to either side of the midpoint in x.
Triangle FlatArrow(Slot slot, int mx, int my) {
    switch (slot) {
    case Slot::Negative: return Tri({mx, my + 24}, {mx + 7, my + 8}, {mx - 7, my + 8});
    case Slot::Positive: return Tri({mx, my - 24}, {mx + 7, my - 8}, {mx - 7, my - 8});
    case Slot::NegativeFallback: return Tri({mx, my - 8}, {mx + 7, my - 24}, {mx - 7, my - 24});
    case Slot::PositiveFallback: return Tri({mx, my + 8}, {mx + 7, my + 24}, {mx - 7, my + 24});
    case Slot::FirstFailedFirst: return Tri({mx - 11, my - 8}, {mx - 18, my - 24}, {mx - 4, my - 24});
    case Slot::FirstFailedSecond: return Tri({mx + 11, my - 24}, {mx + 4, my - 8}, {mx + 18, my - 8});
    case Slot::SecondFailedFirst: return Tri({mx - 11, my + 24}, {mx - 18, my + 8}, {mx - 4, my + 8});
    case Slot::SecondFailedSecond: return Tri({mx + 11, my + 8}, {mx + 4, my + 24}, {mx + 18, my + 24});
    }
    return {};
}

// Slanted lines: offsets across and along the line scaled so that the
// arrows keep the sizes of the steep and flat tables whatever the slope.
struct Slant {
    int dx, dy;
    // These are the x components of distances 7, 8, 11 and 24: a8 and a24 across the line, a7 and
    // a11 along it. For (0,0) to (30,40) they come out as 4, 6, 6 and 19 after truncation.
    int a7, a8, a11, a24;

    Slant(int x1, int y1, int x2, int y2) : dx(x2 - x1), dy(y2 - y1) {
        const double l2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        const double dy2 = static_cast<double>(dy) * dy;
        const double dx2 = static_cast<double>(dx) * dx;
        a8 = static_cast<int>(std::sqrt(64 * dy2 / l2));
        a24 = static_cast<int>(std::sqrt(576 * dy2 / l2));
        a7 = static_cast<int>(std::sqrt(49 * dx2 / l2));
        a11 = static_cast<int>(std::sqrt(121 * dx2 / l2));
    }
    // Steps t in x and finds the matching y at a right angle to the line, so dy must not be 0.
    // With dx 30, dy 40 and t 6 the step is (6, -4), as 180 / 40 is truncated.
    APoint Perp(APoint p, int t) const { return {p.x + t, p.y - (t * dx) / dy}; }
    // The same along the line's own slope; here dx must not be 0.
    APoint Along(APoint p, int t) const { return {p.x + t, p.y + (t * dy) / dx}; }
    Triangle Arrow(APoint base, APoint tip) const { return {tip, Along(base, a7), Along(base, -a7)}; }
};

Triangle SlantedArrow(Slot slot, const Slant& s, APoint m) {
    // Both shifted midpoints are computed for every slot, so even a plain one-way arrow needs the
    // non-zero dx that MakeDirectionArrows ensures.
    const APoint pm = s.Along(m, -s.a11);
    const APoint pp = s.Along(m, s.a11);
    switch (slot) {
    case Slot::Negative: return s.Arrow(s.Perp(m, -s.a8), s.Perp(m, -s.a24));
    case Slot::Positive: return s.Arrow(s.Perp(m, s.a8), s.Perp(m, s.a24));
    case Slot::NegativeFallback: return s.Arrow(s.Perp(m, s.a24), s.Perp(m, s.a8));
    case Slot::PositiveFallback: return s.Arrow(s.Perp(m, -s.a24), s.Perp(m, -s.a8));
    case Slot::FirstFailedFirst: return s.Arrow(s.Perp(pm, s.a24), s.Perp(pm, s.a8));
    case Slot::FirstFailedSecond: return s.Arrow(s.Perp(pp, s.a8), s.Perp(pp, s.a24));
    case Slot::SecondFailedFirst: return s.Arrow(s.Perp(pm, -s.a8), s.Perp(pm, -s.a24));
    case Slot::SecondFailedSecond: return s.Arrow(s.Perp(pp, -s.a24), s.Perp(pp, -s.a8));
    }
    return {};
}

}  // namespace

// The early refusals leave out untouched, while a failed final check returns false with the
// rejected placement already stored. Example: a steep line at x 10 puts the negative tip at -14,
// so the fallback with its tip at 18 is used, still pointing left.
bool MakeDirectionArrows(LineKind kind, int orientation, int x1, int y1, int x2, int y2, int W,
                         int H, DirectionArrows* out) {
    if (orientation < 0 || orientation > 2) return false;
    // Coordinates come from the DVR. A midpoint this far out can never give
    // an arrow inside a picture, and refusing it keeps the integer
    // arithmetic below far from overflow.
    constexpr int kFar = 1 << 20;
    for (int v : {x1, y1, x2, y2}) {
        if (v < -kFar || v > kFar) return false;
    }
    // Slanted lines have both differences non-zero; the placement divides
    // by them.
    if (kind == LineKind::Slanted && (x1 == x2 || y1 == y2)) return false;
    const APoint m{(x1 + x2) / 2, (y1 + y2) / 2};
    const Slant slant = kind == LineKind::Slanted ? Slant(x1, y1, x2, y2) : Slant(0, 0, 1, 1);
    auto arrow = [&](Slot slot) {
        switch (kind) {
        case LineKind::Steep: return SteepArrow(slot, m.x, m.y);
        case LineKind::Flat: return FlatArrow(slot, m.x, m.y);
        case LineKind::Slanted: return SlantedArrow(slot, slant, m);
        }
        return Triangle{};
    };

    DirectionArrows r;
    if (orientation != 2) {
        r.count = 1;
        r.arrows[0] = arrow(orientation == 0 ? Slot::Negative : Slot::Positive);
        if (!TriangleInside(r.arrows[0], W, H)) {
            // The fallback is not tested here; the loop at the end decides whether it fits.
            r.arrows[0] = arrow(orientation == 0 ? Slot::NegativeFallback : Slot::PositiveFallback);
        }
    } else {
        r.count = 2;
        r.arrows[0] = arrow(Slot::Negative);
        r.arrows[1] = arrow(Slot::Positive);
        // Both arrows are replaced even if only one failed, because the fallback slots are
        // designed as pairs. When both fail, the first one decides the side.
        if (!TriangleInside(r.arrows[0], W, H)) {
            r.arrows[0] = arrow(Slot::FirstFailedFirst);
            r.arrows[1] = arrow(Slot::FirstFailedSecond);
        } else if (!TriangleInside(r.arrows[1], W, H)) {
            r.arrows[0] = arrow(Slot::SecondFailedFirst);
            r.arrows[1] = arrow(Slot::SecondFailedSecond);
        }
    }
    *out = r;
    // Needed because a fallback can leave the target too, for example in a very small window.
    for (int i = 0; i < r.count; ++i) {
        if (!TriangleInside(r.arrows[i], W, H)) return false;
    }
    return true;
}

}  // namespace tovik::view
