#pragma once

// Geometry of the multi-channel live view, free of widgets: the screen-mode
// layout tables, the window hit test, the fit of a zoomed picture, the zoom
// levels, the digital-zoom source rectangles, where a window lands on the
// control and the picture point under the cursor.

#include <array>
#include <cstdint>

namespace tovik::view {

// Fractions of the control's width and height.
struct LayoutRect {
    double top = 0.0;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

constexpr int kWindowCount = 64;        // window positions and channels
constexpr int kZoomEntry = 64;          // layout entry of the zoomed picture
constexpr int kNoWindow = 99;           // "no window" for selection and hover
constexpr int kZoomMode = 9;
constexpr int kScreenModeCount = 14;
constexpr int kZoomLevelCount = 10;
constexpr int kFullZoomIndex = 9;

struct ScreenLayout {
    std::array<LayoutRect, kWindowCount + 1> rect{};
    std::array<int32_t, kWindowCount> resolution{};  // CAMERA_RESOLUTION per position
};

bool IsScreenMode(int mode);

// Window count of a mode (0 for a value outside 0..13).
int SplitWindows(int mode);

// Resets every resolution class to 1 and every rectangle to zero, then fills
// the mode's table. Mode 9 fills nothing: its one rectangle is the fit of a
// picture, which the caller places with FitPicture.
void BuildScreenLayout(int mode, ScreenLayout& layout);

// The first of `count` windows containing (x, y), or -1. w and h are the
// control's width and height plus one, x and y the point relative to the
// control's top-left; edges are inclusive, so a shared edge belongs to the
// lower window.
int HitTestWindow(const ScreenLayout& layout, int count, int w, int h, int x, int y);

// The rectangle that shows a picture of c x d pixels in a window of a x b:
// each dimension in which the picture is smaller keeps its size and is
// centred, the others fill the window; at the full zoom index it fills both.
LayoutRect FitPicture(double a, double b, double c, double d, bool fullIndex);

double ZoomFactor(int index);
// "50%" ... "250%", or "FULL" at index 9 and whenever the picture already
// fills the control.
const char* ZoomLabel(int index, bool fullFlag);
// True when a picture (320 x 240 unless told) at the index's factor reaches
// the control's width or height.
bool ZoomFillsControl(int index, int width, int height, int pictureWidth = 320, int pictureHeight = 240);

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The part of a width x height picture that a digital zoom of `rate` percent
// around (cx, cy) percent shows. The canvas form truncates the centre before
// subtracting half the size; the offscreen-bitmap form after.
PixelRect CanvasZoomSource(int width, int height, int rate, float cx, float cy);
PixelRect OffscreenZoomSource(int width, int height, int rate, int cx, int cy);

// Where one window lands on a control of ww x wh pixels. The cell is
// {L, T, R, B} (right and bottom exclusive); the picture is stretched over
// the destination, which leaves room for the 1-pixel white separators: every
// window has them at its right and bottom edges, a window touching the
// control's top or left edge also there, the zoomed picture on all sides.
struct CellPlacement {
    int L = 0, T = 0, R = 0, B = 0;
    PixelRect picture;
    bool topLine = false;
    bool leftLine = false;
};
CellPlacement PlaceCell(const LayoutRect& rect, int ww, int wh, bool zoomMode);

// The picture point under the cursor, in percent of the whole picture, for
// a picture shown in `shown` (fractions of a control whose width and height
// plus one are w and h), digitally zoomed by `rate` around (zx, zy);
// clamped to 0..100 unless told otherwise.
void ImagePosition(const LayoutRect& shown, int w, int h, int cx, int cy, int rate, float zx,
                   float zy, float* x, float* y, bool clamp = true);

// The playback view's modes: 0 one window, 1 four (2 x 2), 2 sixteen
// (4 x 4), 3 one camera enlarged. Window counts 1, 4, 16 and 1; 0 for
// another value.
constexpr int kPlaybackZoomMode = 3;
int PlaybackSplitWindows(int mode);
// Modes 0..2 as the live view's modes 0, 1 and 7; the zoom mode keeps the
// layout it was entered from, so it fills nothing here.
void BuildPlaybackLayout(int mode, ScreenLayout& layout);

}  // namespace tovik::view
