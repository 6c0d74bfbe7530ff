/*
 * Decides with integer cross products whether a moving point has passed a line and whether that
 * line meets a box; differences are widened to long long before multiplying, so large coordinates
 * do not overflow the products.
 */
#include "dorvex/image-op/LineGeometry.h"

namespace dorvex::iop {

namespace {

long long Cross(iop_point_t o, iop_point_t a, iop_point_t b) {
    return (long long)(a.x - o.x) * (b.y - o.y) - (long long)(a.y - o.y) * (b.x - o.x);
}

bool Opposite(long long a, long long b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

// Each segment's ends must lie strictly on opposite sides of the other; a zero product is opposite
// to nothing, so touching fails.
bool ProperlyCross(iop_point_t p1, iop_point_t p2, iop_point_t q1, iop_point_t q2) {
    return Opposite(Cross(q1, q2, p1), Cross(q1, q2, p2)) && Opposite(Cross(p1, p2, q1), Cross(p1, p2, q2));
}

}  // namespace

// For the line (0,0)-(10,0) and the point (5,3) this gives 0*5 - 10*3 = -30.
long long LineSide(const iop_line_t& l, iop_point_t p) {
    return (long long)(l.y2 - l.y1) * (p.x - l.x1) - (long long)(l.x2 - l.x1) * (p.y - l.y1);
}

bool MovedAcross(const iop_line_t& l, iop_point_t before, iop_point_t after) {
    const long long s0 = LineSide(l, before);
    const long long s1 = LineSide(l, after);
    return l.direction == 0 ? (s0 >= 0 && s1 < 0) : (s0 <= 0 && s1 > 0);
}

bool LineTouchesBox(const iop_line_t& l, const iop_box_t& b) {
    auto inside = [&](int px, int py) { return b.x <= px && px <= b.x + b.width && b.y <= py && py <= b.y + b.height; };
    if (inside(l.x1, l.y1) || inside(l.x2, l.y2)) return true;
    const iop_point_t p1{l.x1, l.y1}, p2{l.x2, l.y2};
    const iop_point_t tl{b.x, b.y}, tr{b.x + b.width, b.y}, bl{b.x, b.y + b.height},
        br{b.x + b.width, b.y + b.height};
    return ProperlyCross(p1, p2, tl, tr) || ProperlyCross(p1, p2, tr, br) || ProperlyCross(p1, p2, br, bl) ||
           ProperlyCross(p1, p2, bl, tl);
}

}  // namespace dorvex::iop
