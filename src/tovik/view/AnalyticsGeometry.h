#pragma once

// Placement of the video-analytics drawings, free of widgets: which way a
// line runs, where its direction arrows go, and where a count label fits.
// Line and arrow coordinates are in the analytics picture space (320 units
// wide); the drawing scales them to the target.

#include <array>

namespace tovik::view {

struct APoint {
    int x = 0;
    int y = 0;
    bool operator==(const APoint&) const = default;
};

// Tip first, then the two base corners.
using Triangle = std::array<APoint, 3>;

enum class LineKind { Steep = 0, Flat = 1, Slanted = 2 };

// False when a coordinate is negative; otherwise the kind: steep when the x
// distance is at most 15, else flat when the y distance is, else slanted.
bool ClassifyLine(int x1, int y1, int x2, int y2, LineKind* kind);

// Every point within 0..W and 0..H. The points are in the analytics space
// and W, H the target's pixel size: the bounds are compared as given.
bool TriangleInside(const Triangle& t, int W, int H);

// A label position kept inside 0..limit: negative becomes 0, and a label
// that would end past the limit moves to limit - size - 5.
int ClampLabel(int limit, int value, int size);

struct DirectionArrows {
    int count = 0;  // 1 for a one-way line, 2 for a two-way line
    std::array<Triangle, 2> arrows{};
};

// The arrows across the line from (x1, y1) to (x2, y2) for orientation 0
// (negative), 1 (positive) or 2 (two-way): the normal placement where it
// fits the target, else the fallback on the other side of the line. False
// when an arrow fits nowhere or the orientation is unknown; nothing is drawn
// for such a line.
bool MakeDirectionArrows(LineKind kind, int orientation, int x1, int y1, int x2, int y2, int W,
                         int H, DirectionArrows* out);

}  // namespace tovik::view
