#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qenodvr {

// The zoom rectangle of a digital-zoom overview: which part of a picture of
// `width` x `height` pixels is shown enlarged at `rate` percent, and the
// centre the operator asked for. Pixels are whole numbers, every conversion
// from a real number truncates toward zero. The stored centre is what was
// asked for; where the rectangle cannot be centred on it (near an edge) the
// rectangle stands flush with the edge, and a later, smaller rectangle moves
// closer to the asked point.
class ZoomGeometry {
public:
    // The rates the rectangle can take, in percent.
    static constexpr std::array<int, 17> kRates = {100, 125, 150, 175, 200, 240,  250,  300, 350,
                                                   450, 550, 700, 850, 1000, 1200, 1400, 1600};
    static bool AcceptedRate(int rate);

    ZoomGeometry(int pictureWidth, int pictureHeight, int left, int top, int width, int height);

    // False, with nothing changed, for a rate outside kRates and for the
    // current rate; otherwise the rectangle takes the rate's size and is
    // centred on the stored centre.
    bool SetRate(int rate);
    // Moves the rectangle, kept inside the picture; the centre stays.
    void MoveRect(int left, int top);
    // Stores the centre (percent) and centres the rectangle on it as far as
    // the edges allow.
    void SetCenter(float x, float y);
    // The centre of the rectangle where it stands, in percent.
    void GetCenter(float* x, float* y) const;
    // A new picture size: the rectangle takes the rate's size again and is
    // kept inside at its place, not re-centred.
    void Resize(int pictureWidth, int pictureHeight);

    // Dragging: positions relative to the rectangle, as its own mouse
    // events report them. Move does nothing unless a drag is on; it shifts
    // the rectangle by the pointer's travel since the press and stores the
    // rectangle's new centre.
    void Press(int x, int y);
    void Release() { dragging_ = false; }
    bool Move(int x, int y);
    bool Dragging() const { return dragging_; }

    int Rate() const { return rate_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PictureWidth() const { return pictureWidth_; }
    int PictureHeight() const { return pictureHeight_; }
    float StoredCenterX() const { return centerX_; }
    float StoredCenterY() const { return centerY_; }

private:
    void SizeFromRate();
    void StoreActualCenter();

    int pictureWidth_;
    int pictureHeight_;
    int left_;
    int top_;
    int width_;
    int height_;
    int rate_ = 100;
    float centerX_ = 50.0f;
    float centerY_ = 50.0f;
    bool dragging_ = false;
    int dragX_ = 0;
    int dragY_ = 0;
};

// The steps of a window's digital zoom: the rate list it offers, what a
// click or a drag in the zoomed picture does, and where a drag moves the
// centre. Shared by the main window and the monitor windows.
namespace digital_zoom {

// The items of the rate list, "100%" first.
inline constexpr std::array<const char*, 16> kRateItems = {"100%",  "125%",  "150%",  "175%",  "200%",  "250%",
                                                            "300%",  "350%",  "450%",  "550%",  "700%",  "850%",
                                                            "1000%", "1200%", "1400%", "1600%"};

// The rate an item's text names: its decimal digits taken as one number
// (0 when there are none, or too many to be a rate).
int RateFromText(const std::string& text);

// The item a click steps to from `item`: the next one zooming in, the one
// before zooming out; none at either end of the list.
std::optional<int> StepItem(int item, bool zoomIn);

// What releasing the left button in the zoomed picture does, by the time
// since its press (milliseconds, as unsigned tick counts; a press tick of 0
// means no press): under 400 ms a step, over 400 ms a pan, exactly 400 ms
// nothing.
enum class ReleaseAction { kNone, kStep, kPan };
ReleaseAction ActionAtRelease(std::uint32_t pressTick, std::uint32_t nowTick);
// A step still counts within 600 ms of the press.
bool StepStillDue(std::uint32_t pressTick, std::uint32_t nowTick);

// A drag from `press` to `release` (percent of the picture) moves the
// centre away from the release by the distance between them as a whole
// number (rounded in the live windows, its fraction cut in the playback
// window), each axis kept within 0..100.
enum class PanDistance { kRounded, kCut };
float PanAxis(float press, float release, PanDistance distance = PanDistance::kRounded);

}  // namespace digital_zoom

}  // namespace qenodvr
