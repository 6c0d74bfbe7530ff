/*
 * Pure geometry for the split views, without widgets or stored state. Window tables hold edges as
 * fractions of the control, so one table serves every control size, and pixel values arise only
 * when a caller multiplies by width and height. The playback modes reuse the live tables through a
 * small mapping. The zoom functions turn a rate and a centre in percent into a source rectangle
 * inside the picture, and ImagePosition maps a cursor back to a picture percentage.
 */
#include "tovik/view/ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tovik::view {

namespace {

constexpr int kResolutionDefault = 1;  // CAMERA_RESOLUTION_QVGA

// Advances next, so a large window and the grid cells added after it are numbered without gaps.
// Rectangles are written in the order top, left, right, bottom.
void SetWindow(ScreenLayout& layout, int& next, const LayoutRect& rect, int32_t resolution) {
    layout.rect[next] = rect;
    layout.resolution[next] = resolution;
    ++next;
}

// Cells of an n x n grid row by row, skipping the excluded ones. The edges
// are running sums of the step, as the tables were laid out, so a step that
// is not an exact fraction leaves the last edge slightly off 1.
void AddGrid(ScreenLayout& layout, int& next, int n, double step, int32_t resolution,
             const std::function<bool(int, int)>& excluded = {}) {
    // Nine edges are enough for the largest grid, 8 x 8; a larger n would write past the array.
    std::array<double, 9> edge{};
    for (int i = 0; i < n; ++i) edge[i + 1] = edge[i] + step;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            if (excluded && excluded(r, c)) continue;
            SetWindow(layout, next, {edge[r], edge[c], edge[c + 1], edge[r + 1]}, resolution);
        }
    }
}

}  // namespace

bool IsScreenMode(int mode) { return mode >= 0 && mode < kScreenModeCount; }

// These counts must agree with the tables in BuildScreenLayout: mode 2, for example, has one large
// window plus 9 - 4 = 5 cells, which makes 6. Unknown modes count 0.
int SplitWindows(int mode) {
    static constexpr int kCounts[kScreenModeCount] = {1, 4, 6, 8, 9, 10, 13, 16, 13, 1, 25, 36, 64, 16};
    return IsScreenMode(mode) ? kCounts[mode] : 0;
}

void BuildScreenLayout(int mode, ScreenLayout& layout) {
    // The whole table is reset first, so entries beyond the new mode's windows do not keep
    // rectangles of the mode before.
    layout.rect.fill(LayoutRect{});
    layout.resolution.fill(kResolutionDefault);
    int next = 0;
    switch (mode) {
    case 0:
        SetWindow(layout, next, {0, 0, 1, 1}, 4);
        break;
    case 1:
        AddGrid(layout, next, 2, 0.5, 2);
        break;
    case 2:
        SetWindow(layout, next, {0, 0, 0.6666667, 0.6666667}, 2);
        // The large window covers the upper-left 2 x 2 cells, so those are left out of the grid;
        // the other mixed modes work the same way.
        AddGrid(layout, next, 3, 0.33334, 1, [](int r, int c) { return r < 2 && c < 2; });
        break;
    case 3:
        SetWindow(layout, next, {0, 0, 0.75, 0.75}, 2);
        AddGrid(layout, next, 4, 0.25, 0, [](int r, int c) { return r < 3 && c < 3; });
        break;
    case 4:
        AddGrid(layout, next, 3, 0.33333334, 1);
        break;
    case 5:
        SetWindow(layout, next, {0, 0, 0.5, 0.5}, 1);
        SetWindow(layout, next, {0, 0.5, 1.0, 0.5}, 1);
        // Two half-width windows fill the upper half, so only rows 2 and 3 of the grid are added:
        // 2 + 8 = 10 windows.
        AddGrid(layout, next, 4, 0.25, 0, [](int r, int) { return r < 2; });
        break;
    case 6:
        SetWindow(layout, next, {0, 0, 0.5, 0.5}, 1);
        AddGrid(layout, next, 4, 0.25, 0, [](int r, int c) { return r < 2 && c < 2; });
        break;
    case 7:
    case 13:
        AddGrid(layout, next, 4, 0.25, 0);
        break;
    case 8:
        // The centre window is set first and so becomes window 0, ahead of the 12 cells around it.
        SetWindow(layout, next, {0.25, 0.25, 0.75, 0.75}, 1);
        AddGrid(layout, next, 4, 0.25, 0,
                [](int r, int c) { return (r == 1 || r == 2) && (c == 1 || c == 2); });
        break;
    case 10:
        AddGrid(layout, next, 5, 0.2, 0);
        break;
    case 11:
        AddGrid(layout, next, 6, 0.1666667, 0);
        break;
    case 12:
        AddGrid(layout, next, 8, 0.125, 0);
        break;
    // Mode 9 and unknown modes end here with the reset table, although SplitWindows counts one
    // window for mode 9.
    default:
        break;
    }
}

int HitTestWindow(const ScreenLayout& layout, int count, int w, int h, int x, int y) {
    count = std::clamp(count, 0, kWindowCount);
    for (int i = 0; i < count; ++i) {
        const LayoutRect& r = layout.rect[i];
        // Both edges are inclusive, so neighbours share a pixel line and the lower index wins: in
        // a 2 x 2 split 640 wide, x = 320 in the upper half is window 0. Outside all windows the
        // result is -1.
        if (static_cast<int>(r.left * w) <= x && x <= static_cast<int>(r.right * w) &&
            static_cast<int>(r.top * h) <= y && y <= static_cast<int>(r.bottom * h)) {
            return i;
        }
    }
    return -1;
}

// Centres a picture of c x d in an area of a x b at its own size, as fractions of the area. For a
// = 640 and c = 320, left is 320 / 1280 = 0.25 and right 0.75. A direction in which the picture is
// at least as large keeps the full 0 to 1.
LayoutRect FitPicture(double a, double b, double c, double d, bool fullIndex) {
    LayoutRect r{0, 0, 1, 1};
    if (fullIndex || (c >= a && d >= b)) return r;
    if (a > c) {
        r.left = (a - c) / (2 * a);
        r.right = 1 - r.left;
    }
    if (b > d) {
        r.top = (b - d) / (2 * b);
        r.bottom = 1 - r.top;
    }
    return r;
}

double ZoomFactor(int index) {
    static constexpr double kFactors[kZoomLevelCount] = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.0};
    // An index outside the table uses its nearest end instead of failing.
    return kFactors[std::clamp(index, 0, kZoomLevelCount - 1)];
}

const char* ZoomLabel(int index, bool fullFlag) {
    static constexpr const char* kLabels[kZoomLevelCount] = {"50%",  "75%",  "100%", "125%", "150%",
                                                             "175%", "200%", "225%", "250%", "FULL"};
    if (fullFlag) return "FULL";
    return kLabels[std::clamp(index, 0, kZoomLevelCount - 1)];
}

bool ZoomFillsControl(int index, int width, int height, int pictureWidth, int pictureHeight) {
    const double f = ZoomFactor(index);
    // One direction is enough: at 1.5, a 320 x 240 picture fills a control of 480 x 400, since its
    // width reaches 480.
    return f * pictureWidth >= width || f * pictureHeight >= height;
}

int PlaybackSplitWindows(int mode) {
    static constexpr int kCounts[] = {1, 4, 16, 1};
    return mode >= 0 && mode <= kPlaybackZoomMode ? kCounts[mode] : 0;
}

void BuildPlaybackLayout(int mode, ScreenLayout& layout) {
    // Playback mode 2 takes live mode 7, the 4 x 4 grid; the counts in PlaybackSplitWindows must
    // match these choices. The zoom mode passes -1, which only resets the table.
    static constexpr int kLiveMode[] = {0, 1, 7};
    if (mode >= 0 && mode < kPlaybackZoomMode) {
        BuildScreenLayout(kLiveMode[mode], layout);
    } else {
        BuildScreenLayout(-1, layout);
    }
}

namespace {

// Keeps a source rectangle inside the picture: a rate below 100 would ask
// for more than the picture has, a huge one for less than a pixel.
PixelRect ClampSource(int width, int height, int x0, int y0, int sw, int sh) {
    // The inner max keeps the upper bound at 1 or more, as std::clamp is undefined when the bounds
    // cross.
    sw = std::clamp(sw, 1, std::max(width, 1));
    sh = std::clamp(sh, 1, std::max(height, 1));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // Shifts the part back inside instead of shrinking it: with width 320, sw 160 and x0 200, x0
    // becomes 160. This needs the final sw, so sizes are clamped first.
    if (x0 + sw > width) x0 = width - sw;
    if (y0 + sh > height) y0 = height - sh;
    return {std::max(x0, 0), std::max(y0, 0), sw, sh};
}

// int(value) for values that may be out of range or not a number.
int TruncateToInt(double v) {
    // NaN would pass through the clamp unchanged, and casting it to int is undefined.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

PixelRect CanvasZoomSource(int width, int height, int rate, float cx, float cy) {
    // At rate 200 with cx 75, a picture 320 wide gives sw = 160 and x0 = 240 - 80 = 160, its right
    // half. A rate of zero or less counts as 100, which also avoids dividing by zero.
    const double k = (rate > 0 ? rate : 100) / 100.0;
    const int sw = TruncateToInt(width / k);
    const int sh = TruncateToInt(height / k);
    const int x0 = TruncateToInt(width * static_cast<double>(cx) / 100) - sw / 2;
    const int y0 = TruncateToInt(height * static_cast<double>(cy) / 100) - sh / 2;
    return ClampSource(width, height, x0, y0, sw, sh);
}

PixelRect OffscreenZoomSource(int width, int height, int rate, int cx, int cy) {
    const double k = (rate > 0 ? rate : 100) / 100.0;
    const int sw = TruncateToInt(width / k);
    const int sh = TruncateToInt(height / k);
    // The centre comes in whole percent here, so dividing by 100.0 matters: integer division would
    // turn 50 into 0.
    const int x0 = TruncateToInt(width * (cx / 100.0) - sw / 2);
    const int y0 = TruncateToInt(height * (cy / 100.0) - sh / 2);
    return ClampSource(width, height, x0, y0, sw, sh);
}

CellPlacement PlaceCell(const LayoutRect& rect, int ww, int wh, bool zoomMode) {
    CellPlacement p;
    p.L = static_cast<int>(ww * rect.left);
    p.T = static_cast<int>(wh * rect.top);
    p.R = static_cast<int>(ww * rect.right);
    p.B = static_cast<int>(wh * rect.bottom);
    // A cell draws its own top and left line only at the control's edge or in the zoom mode;
    // elsewhere the neighbour's line already separates them.
    p.topLine = zoomMode || p.T == 0;
    p.leftLine = zoomMode || p.L == 0;
    const int left = p.L + (p.leftLine ? 1 : 0);
    const int top = p.T + (p.topLine ? 1 : 0);
    // Column R - 1 and row B - 1 stay free of the picture. At ww = 640, a cell from 0 to 0.5 gets
    // x = 1 and width 318, the one beside it x = 320 and width 319. Tiny cells end at size 0, not
    // below.
    p.picture = {left, top, std::max(p.R - 1 - left, 0), std::max(p.B - 1 - top, 0)};
    return p;
}

void ImagePosition(const LayoutRect& shown, int w, int h, int cx, int cy, int rate, float zx,
                   float zy, float* x, float* y, bool clamp) {
    const int l = static_cast<int>(w * shown.left);
    const int r = static_cast<int>(w * shown.right);
    const int t = static_cast<int>(h * shown.top);
    const int b = static_cast<int>(h * shown.bottom);
    // A shown area without width or height would divide by zero; 50 stands for its middle and
    // yields the zoom centre itself.
    const double fx = r != l ? static_cast<double>(cx - l) / (r - l) * 100 : 50.0;
    const double fy = b != t ? static_cast<double>(cy - t) / (b - t) * 100 : 50.0;
    const double k = (rate > 0 ? rate : 100) / 100.0;
    // The distance from the middle shrinks with the zoom: at rate 200 and zx 50, a cursor at 75
    // percent of the shown area points to 50 + 25 / 2 = 62.5 percent of the picture.
    const double px = zx + (fx - 50) / k;
    const double py = zy + (fy - 50) / k;
    *x = static_cast<float>(clamp ? std::clamp(px, 0.0, 100.0) : px);
    *y = static_cast<float>(clamp ? std::clamp(py, 0.0, 100.0) : py);
}

}  // namespace tovik::view
