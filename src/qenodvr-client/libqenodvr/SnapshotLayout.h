#pragma once

#include <vector>

namespace qenodvr {

// A rectangle as left, top, right and bottom edges (right and bottom lie
// just outside it).
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PictureRect&) const = default;
};

// A window's place on a display picture of `width` x `height` from its
// place in the view as fractions (0..1) of the view, truncated.
PictureRect PlaceOnDisplay(double left, double right, double top, double bottom, int width, int height);

// The first place that holds (x, y) strictly inside its edges; -1 when none
// does (a point on a frame line belongs to no picture).
int PictureAt(const std::vector<PictureRect>& places, int x, int y);

// Where a picture of `pictureWidth` x `pictureHeight` goes on a page of
// `pageWidth` x `pageHeight`: a quarter of the page's width from the left
// and a quarter of its height from the top, as wide as the rest of the page
// allows with the same margin on the right; a picture too tall for that is
// limited by the page's height with the same margin below instead. Lengths
// are truncated. Empty for an empty picture or page.
PictureRect PrintPlacement(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight);

}  // namespace qenodvr
