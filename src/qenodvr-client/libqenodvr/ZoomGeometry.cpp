/*
 * Keeps a zoom rectangle inside a picture and holds the rules for stepping and panning a digital
 * zoom. The rate fixes the rectangle's size, the stored centre its wanted place, and MoveRect does
 * the final clamping for every move. A drag runs from Press through Move to Release and overwrites
 * the stored centre, so the next rate change zooms around the new place.
 */
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"

#include <algorithm>
#include <cmath>

namespace qenodvr {

bool ZoomGeometry::AcceptedRate(int rate) { return std::find(kRates.begin(), kRates.end(), rate) != kRates.end(); }

ZoomGeometry::ZoomGeometry(int pictureWidth, int pictureHeight, int left, int top, int width, int height)
    : pictureWidth_(std::max(0, pictureWidth)),
      pictureHeight_(std::max(0, pictureHeight)),
      left_(left),
      top_(top),
      width_(width),
      height_(height) {}

// A picture 704 wide at 250 percent gives 704 / 2.5 = 281.6, cut to 281. Accepted rates start at
// 100, so the result never exceeds the picture.
void ZoomGeometry::SizeFromRate() {
    const double scale = rate_ / 100.0;
    width_ = static_cast<int>(pictureWidth_ / scale);
    height_ = static_cast<int>(pictureHeight_ / scale);
}

bool ZoomGeometry::SetRate(int rate) {
    if (!AcceptedRate(rate) || rate == rate_) return false;
    rate_ = rate;
    // The size must come first, as centring uses half of it: 704 wide at 200 percent gives 352,
    // and centre 50 puts the left edge at 352 - 176 = 176.
    SizeFromRate();
    MoveRect(static_cast<int>(pictureWidth_ * centerX_ / 100) - width_ / 2,
             static_cast<int>(pictureHeight_ * centerY_ / 100) - height_ / 2);
    return true;
}

void ZoomGeometry::MoveRect(int left, int top) {
    if (left < 0) left = 0;
    if (left + width_ > pictureWidth_) left = pictureWidth_ - width_;
    if (top < 0) top = 0;
    if (top + height_ > pictureHeight_) top = pictureHeight_ - height_;
    left_ = left;
    top_ = top;
}

void ZoomGeometry::SetCenter(float x, float y) {
    // Stored as asked, before clamping. A centre of 0 leaves the rectangle flush left while the
    // stored value stays 0.
    centerX_ = x;
    centerY_ = y;
    MoveRect(static_cast<int>(pictureWidth_ * x / 100) - width_ / 2,
             static_cast<int>(pictureHeight_ * y / 100) - height_ / 2);
}

void ZoomGeometry::GetCenter(float* x, float* y) const {
    // An empty picture has no centre but its middle.
    if (x) *x = pictureWidth_ > 0 ? static_cast<float>(left_ + width_ / 2) / pictureWidth_ * 100 : 50.0f;
    if (y) *y = pictureHeight_ > 0 ? static_cast<float>(top_ + height_ / 2) / pictureHeight_ * 100 : 50.0f;
}

void ZoomGeometry::Resize(int pictureWidth, int pictureHeight) {
    pictureWidth_ = std::max(0, pictureWidth);
    pictureHeight_ = std::max(0, pictureHeight);
    SizeFromRate();
    MoveRect(left_, top_);
}

void ZoomGeometry::Press(int x, int y) {
    dragging_ = true;
    dragX_ = x;
    dragY_ = y;
}

bool ZoomGeometry::Move(int x, int y) {
    if (!dragging_) return false;
    // Positions are relative to the rectangle, which moves along with the pointer, so the press
    // point stays valid for the whole drag. Pressed at 10 and reported at 15, the rectangle shifts
    // by 5.
    MoveRect(x + left_ - dragX_, y + top_ - dragY_);
    StoreActualCenter();
    return true;
}

void ZoomGeometry::StoreActualCenter() { GetCenter(&centerX_, &centerY_); }

namespace digital_zoom {

int RateFromText(const std::string& text) {
    int rate = 0;
    int digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        // Six digits at most keep the number well inside an int; leading zeros count as digits.
        if (++digits > 6) return 0;
        rate = rate * 10 + (c - '0');
    }
    return rate;
}

std::optional<int> StepItem(int item, bool zoomIn) {
    const int next = zoomIn ? item + 1 : item - 1;
    // The current item is checked as well: stepping in from -1 would otherwise land on item 0.
    if (item < 0 || item >= static_cast<int>(kRateItems.size())) return std::nullopt;
    if (next < 0 || next >= static_cast<int>(kRateItems.size())) return std::nullopt;
    return next;
}

ReleaseAction ActionAtRelease(std::uint32_t pressTick, std::uint32_t nowTick) {
    if (pressTick == 0) return ReleaseAction::kNone;
    // Unsigned subtraction stays right when the tick count wraps: a press at 0xFFFFFF00 and a
    // release at 0x64 are 356 ms apart.
    const std::uint32_t elapsed = nowTick - pressTick;
    if (elapsed < 400) return ReleaseAction::kStep;
    if (elapsed > 400) return ReleaseAction::kPan;
    return ReleaseAction::kNone;
}

bool StepStillDue(std::uint32_t pressTick, std::uint32_t nowTick) {
    return pressTick != 0 && nowTick - pressTick < 600;
}

// Press 40, release 52.5: the travel of 12.5 rounds to 13 and gives 27, or is cut to 12 and gives
// 28.
float PanAxis(float press, float release, PanDistance how) {
    const float travel = std::fabs(press - release);
    const float distance = how == PanDistance::kCut ? std::trunc(travel) : std::round(travel);
    float value = press;
    if (press > release) value = press + distance;
    if (press < release) value = press - distance;
    return std::clamp(value, 0.0f, 100.0f);
}

}  // namespace digital_zoom

}  // namespace qenodvr
