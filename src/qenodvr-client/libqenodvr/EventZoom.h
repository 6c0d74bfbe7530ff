#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qenodvr-client/libqenodvr/AlarmRules.h"
#include "tovik/typelib/TovikTypeLib.h"

struct IMPCView2;

namespace qenodvr {

class CLiveGrid;

// What a window does around event-to-zoom: its device tree and its split
// buttons. Every hook runs on the GUI thread inside an EventZoom call.
class EventZoomHost {
public:
    virtual ~EventZoomHost() = default;
    // The camera's tree node gets `image` as image and selected image (a
    // camera held in a window the layout does not show gets its own).
    virtual void EventZoomCameraImage(int /*dvr*/, int /*camera*/, int /*image*/) {}
    // Switches the grid to the split type as the window's split buttons do,
    // after the mode has been left.
    virtual void EventZoomSplit(int /*type*/) {}
};

// Event-to-zoom over one video grid: the main window and every monitor
// window keep one. In the rule mode (1, 4 or 8 reserved windows) the alarm
// rules call cameras up for their durations; in the auto mode a camera
// whose motion starts is swapped into the large window of the 1 + 12
// layout and the earlier ones rotate through the small windows. Entering
// parks the grid's layout and cameras; leaving with the button restores
// them. Call-ups expire inside the view, which reports each one through
// OnDeselectMotion2Zoom; the window hands that to HandleZoomExpired.
//
// GUI thread only; the grid, the view and the host are not owned.
class EventZoom {
public:
    static constexpr int kOff = 0;
    static constexpr int kAuto = 1;
    static constexpr int kByRule = 2;
    static constexpr int kAutoWindows = 99;
    static constexpr int kAutoSmallWindows = 12;
    // The tree image of a camera called up (one held in a window the layout
    // does not show takes the grid policy's busyCallUpImage).
    static constexpr int kImageCalledUp = 9;

    void Attach(CLiveGrid* grid, IMPCView2* view, EventZoomHost* host);

    int Mode() const { return mode_; }
    bool On() const { return mode_ == kAuto || mode_ == kByRule; }
    // 1, 4 or 8 in the rule mode, 99 in the auto mode, 0 when off.
    int Windows() const { return windows_; }
    int AutoCounter() const { return counter_; }
    // The screen mode of the grid for a number of windows; -1 for none.
    static int ScreenModeFor(int windows);

    // Enters with 1, 4, 8 (rules) or 99 (auto) windows: parks the layout and
    // switches the grid. False, changing nothing, when a mode is on or the
    // number is no choice.
    bool Enter(int windows);
    // Parks the split type and every window's camera, and empties the
    // windows.
    void SaveLayout();
    // Leaves the mode. With `restore` (the button) the parked layout and
    // cameras come back; a split button or the sequencer only end the
    // call-ups.
    void Leave(bool restore);
    // The mode ends where it stands, every window keeping its camera (the
    // window is closing).
    void SwitchOff();
    // Unlocks every window; the view then reports each called-up camera
    // expired at once.
    void UnlockAll();

    // One evaluation of the rules; each matched event calls its camera up.
    void ApplyRules(const RulePassInputs& in);
    void ZoomCameraByRule(int dvr, int camera, int duration);
    void ZoomCameraAuto(int dvr, int camera);
    // The view's timer for the camera ran out or was unlocked.
    void HandleZoomExpired(int dvr, int camera);
    // "Lock" and "Unlock" of a window's camera; Locked asks the view.
    void Lock(int channel);
    void Unlock(int channel);
    bool Locked(int channel) const;

    // The parked layout: split type and each window's DVR and camera.
    int SavedSplit() const { return savedSplit_; }
    int SavedDvr(int channel) const { return savedDvr_[std::size_t(channel)]; }
    int SavedCamera(int channel) const { return savedCamera_[std::size_t(channel)]; }

    const AlarmRuleEvaluator& Evaluator() const { return evaluator_; }

private:
    int ExclusiveChannel() const;

    CLiveGrid* grid_ = nullptr;
    IMPCView2* view_ = nullptr;
    EventZoomHost defaultHost_;
    EventZoomHost* host_ = &defaultHost_;
    int mode_ = kOff;
    int windows_ = 0;
    int counter_ = 0;
    int savedSplit_ = 0;
    std::array<int, TOVIK_MAX_CHANNEL> savedDvr_{};
    std::array<int, TOVIK_MAX_CHANNEL> savedCamera_{};
    AlarmRuleEvaluator evaluator_;
};

}  // namespace qenodvr
