/*
 * Works out where snapshot pictures lie on a display and on a printed page, and which one holds a
 * given point, as plain arithmetic without state.
 */
#include "qenodvr-client/libqenodvr/SnapshotLayout.h"

namespace qenodvr {

// The edges arrive as left, right, top, bottom but are stored as left, top, right, bottom.
PictureRect PlaceOnDisplay(double left, double right, double top, double bottom, int width, int height) {
    return {static_cast<int>(left * width), static_cast<int>(top * height), static_cast<int>(right * width),
            static_cast<int>(bottom * height)};
}

int PictureAt(const std::vector<PictureRect>& places, int x, int y) {
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PictureRect& r = places[i];
        if (x > r.left && x < r.right && y > r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

PictureRect PrintPlacement(int pageWidth, int pageHeight, int pictureWidth, int pictureHeight) {
    if (pageWidth <= 0 || pageHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const int leftMargin = pageWidth / 4;
    const int topMargin = pageHeight / 4;
    int width = pageWidth - 2 * leftMargin;
    int height = static_cast<int>(static_cast<double>(width) / pictureWidth * pictureHeight);
    // On an 800 x 600 page a 240 x 320 picture first gets 400 x 533, which is too tall with
    // margins of 150, so it becomes 225 x 300.
    if (height + 2 * topMargin > pageHeight) {
        height = pageHeight - 2 * topMargin;
        width = static_cast<int>(static_cast<double>(height) / pictureHeight * pictureWidth);
    }
    return {leftMargin, topMargin, leftMargin + width, topMargin + height};
}

}  // namespace qenodvr
