/*
 * Puts cameras into windows when events call for them and restores the operator's layout
 * afterwards. Enter saves and empties the windows and switches the screen; from then on rule
 * results fill free windows for a set time, or automatic calls take positions in turn by counter_.
 * Leave can put the saved cameras back. The state is shared with the grid through two tables that
 * must agree: m_WindowCamera holds a camera code per window, with 0 for empty, and m_CameraWindow
 * holds the window number plus one per camera, with 0 for none.
 */
#include "qenodvr-client/libqenodvr/EventZoom.h"

#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/CLiveGrid.h"
#include "tovik/typelib/IMPCView2.h"

namespace qenodvr {

namespace {

bool IsZoomChannel(int c) { return c >= 0 && c < TOVIK_MAX_CHANNEL; }

}  // namespace

void EventZoom::Attach(CLiveGrid* grid, IMPCView2* view, EventZoomHost* host) {
    grid_ = grid;
    view_ = view;
    // After Attach host_ is not null, so it is called without a check, while grid_ and view_ may
    // be null.
    host_ = host ? host : &defaultHost_;
}

// Window counts without a screen mode give -1, which makes Enter refuse them before anything is
// changed.
int EventZoom::ScreenModeFor(int windows) {
    switch (windows) {
        case 1: return 0;
        case 4: return 1;
        case 8: return 3;
        case kAutoWindows: return 6;
        default: return -1;
    }
}

bool EventZoom::Enter(int windows) {
    const int screenMode = ScreenModeFor(windows);
    // Entering twice is refused, as a second save would replace the operator's layout with the
    // event layout.
    if (On() || screenMode < 0 || !grid_) return false;
    // The save must come first, because it reads the split and the cameras that the event layout
    // replaces.
    SaveLayout();
    windows_ = windows;
    if (view_) view_->ChangeScreenMode(screenMode);
    mode_ = windows == kAutoWindows ? kAuto : kByRule;
    return true;
}

void EventZoom::SaveLayout() {
    if (!grid_) return;
    savedSplit_ = grid_->m_SplitMode;
    // All windows are recorded before the first removal, since removals change the table being
    // read.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = grid_->m_WindowCamera[std::size_t(w)];
        savedDvr_[std::size_t(w)] = CodeDvr(code);
        savedCamera_[std::size_t(w)] = CodeCamera(code);
    }
    // An empty window decodes to camera -1, which removes nothing.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) grid_->RemoveCameraFromWindow(savedDvr_[std::size_t(w)], savedCamera_[std::size_t(w)]);
}

void EventZoom::Leave(bool restore) {
    if (!grid_) return;
    if (restore) grid_->ApplyArrangement(savedSplit_);
    // Cleared before the host is told of the split, so the host's handler finds the event mode
    // already off.
    mode_ = kOff;
    if (restore) host_->EventZoomSplit(savedSplit_);
    UnlockAll();
    if (restore) {
        for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
            const int dvr = savedDvr_[std::size_t(w)];
            const int camera = savedCamera_[std::size_t(w)];
            // Each camera goes back to its old window number. Windows that were empty when saved
            // decode to negative values and are skipped.
            if (dvr >= 0 && camera >= 0) grid_->AssignCameraToWindow(dvr, camera, grid_->CameraAlias(dvr, camera), w);
        }
    }
    windows_ = 0;
    counter_ = 0;
}

// Clears only this object's own state; the grid, the locks and the saved layout stay as they are.
void EventZoom::SwitchOff() {
    mode_ = kOff;
    windows_ = 0;
    counter_ = 0;
}

void EventZoom::UnlockAll() {
    if (!view_ || !grid_) return;
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = grid_->m_WindowCamera[std::size_t(w)];
        view_->SetMotion2ZoomUnlock(CodeDvr(code), CodeCamera(code), w);
    }
}

void EventZoom::ApplyRules(const RulePassInputs& in) {
    for (const RuleCallUp& up : evaluator_.Pass(in)) ZoomCameraByRule(up.dvr, up.camera, up.duration);
}

// Cameras take the lowest free window. With windows_ at 4 and windows 0 to 3 busy, the first free
// one is 4, which is not less than 4, so the camera is only booked there and not shown.
void EventZoom::ZoomCameraByRule(int dvr, int camera, int duration) {
    if (!grid_ || dvr < 0 || dvr >= MAX_SERVERS || !IsZoomChannel(camera)) return;
    if (grid_->m_CameraWindow[std::size_t(dvr)][std::size_t(camera)] != 0) {
        // Already up: not extended.
        if (view_) view_->PosSelectCH(-1);
        return;
    }
    if (dvr == grid_->m_ExclusiveDvr && camera == grid_->m_ExclusiveCamera) return;
    const int32_t code = CameraCode(dvr, camera);
    int free = -1;
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t held = grid_->m_WindowCamera[std::size_t(w)];
        // Finds a camera that a window holds although its m_CameraWindow entry is 0, so that it
        // does not get a second window.
        if (held == code) return;
        if (free < 0 && held == 0) free = w;
    }
    if (free < 0) return;
    if (free >= windows_) {
        // Every reserved window is busy: the camera holds a window the
        // layout does not show until its time runs out. Only a camera its
        // device knows, so that the expiry can take it out again.
        if (camera >= grid_->CameraCount(dvr)) return;
        // Both tables are written by hand because AssignCameraToWindow is not used here. Window 4
        // is stored as 5, as 0 means no window, and a repeated call for this camera then ends at
        // the first check.
        grid_->m_CameraWindow[std::size_t(dvr)][std::size_t(camera)] = free + 1;
        grid_->m_WindowCamera[std::size_t(free)] = code;
        host_->EventZoomCameraImage(dvr, camera, grid_->Policy().busyCallUpImage);
        if (view_) view_->SetMotion2Zoom(dvr, camera, duration);
        return;
    }
    if (grid_->StreamStateOf(dvr) != STREAM_STATE_READY || camera >= grid_->CameraCount(dvr)) return;
    grid_->AssignCameraToWindow(dvr, camera, grid_->CameraAlias(dvr, camera), free);
    // The grid's table tells whether the assignment took effect. Without this test the image and
    // the timer would be set for a camera that has no window.
    if (grid_->m_CameraWindow[std::size_t(dvr)][std::size_t(camera)] == 0) return;
    host_->EventZoomCameraImage(dvr, camera, kImageCalledUp);
    if (view_) {
        view_->SetMotion2Zoom(dvr, camera, duration);
        view_->PosSelectCH(-1);
    }
}

// Uses grid_ without a check, so callers must have tested it. A negative result means the
// exclusive camera has no window.
int EventZoom::ExclusiveChannel() const {
    return grid_->WindowOf(grid_->m_ExclusiveDvr, grid_->m_ExclusiveCamera);
}

void EventZoom::ZoomCameraAuto(int dvr, int camera) {
    if (!grid_ || !view_ || dvr < 0 || dvr >= MAX_SERVERS || !IsZoomChannel(camera)) return;
    if (dvr == grid_->m_ExclusiveDvr && camera == grid_->m_ExclusiveCamera) return;
    const int exclusive = ExclusiveChannel();
    // Passes over the position where the exclusive camera stands, so that it is not displaced.
    // With counter_ at 2 and that camera at position 2, counter_ becomes 3. The step limit ends
    // the search after one full round.
    for (int step = 0; step < kAutoSmallWindows && exclusive >= 0 &&
                       grid_->PosCH(counter_ % kAutoSmallWindows) == exclusive;
         ++step) {
        ++counter_;
    }
    const int r = counter_ % kAutoSmallWindows;
    const int shown = grid_->WindowOf(dvr, camera);
    if (shown < 0) {
        int target;
        if (grid_->m_ExclusiveMode != 0) {
            target = grid_->PosCH(r);
        } else {
            // The large camera moves into small position r; the camera
            // that stood there leaves.
            view_->SwapWindow(0, r);
            target = grid_->PosCH(0);
        }
        // The grid may answer with no usable window, and target is used as an array index next.
        if (!IsZoomChannel(target)) return;
        const int32_t held = grid_->m_WindowCamera[std::size_t(target)];
        // The window is emptied before the new camera is assigned, so the old camera does not keep
        // an entry for it.
        if (HoldsCamera(held)) grid_->RemoveCameraFromWindow(CodeDvr(held), CodeCamera(held));
        grid_->AssignCameraToWindow(dvr, camera, grid_->CameraAlias(dvr, camera), target);
        view_->PosSelectCH(-1);
        // Moves on so that the next new camera takes another position. A camera already on screen
        // does not use up a turn.
        ++counter_;
    } else {
        if (grid_->m_ExclusiveMode != 0) {
            view_->SetPosCH(r, shown);
        } else {
            view_->SwapWindow(0, shown);
            view_->SetPosCH(0, shown);
            if (CDvrDevice* device = grid_->Device(dvr)) device->UpdateMonitorChannel(camera);
        }
        view_->PosSelectCH(-1);
    }
    // The streams learn the new window sizes.
    for (int p = 1; p <= kAutoSmallWindows; ++p) {
        const int w = grid_->PosCH(p);
        if (!IsZoomChannel(w)) continue;
        const int32_t held = grid_->m_WindowCamera[std::size_t(w)];
        if (!HoldsCamera(held)) continue;
        if (CDvrDevice* device = grid_->Device(CodeDvr(held))) device->UpdateMonitorChannel(CodeCamera(held));
    }
}

// Also ends a booking in a window the layout does not show, which frees that window number for
// later calls.
void EventZoom::HandleZoomExpired(int dvr, int camera) {
    if (grid_) grid_->RemoveCameraFromWindow(dvr, camera);
}

void EventZoom::Lock(int channel) {
    if (!view_ || !grid_ || !IsZoomChannel(channel)) return;
    // The camera is looked up at the time of the call, so the lock names whichever camera the
    // window holds now.
    const int32_t code = grid_->m_WindowCamera[std::size_t(channel)];
    view_->SetMotion2ZoomLock(CodeDvr(code), CodeCamera(code), channel);
}

void EventZoom::Unlock(int channel) {
    if (!view_ || !grid_ || !IsZoomChannel(channel)) return;
    const int32_t code = grid_->m_WindowCamera[std::size_t(channel)];
    view_->SetMotion2ZoomUnlock(CodeDvr(code), CodeCamera(code), channel);
}

// A missing view, a channel out of range or a failed query all count as not locked.
bool EventZoom::Locked(int channel) const {
    long status = 0;
    return view_ && IsZoomChannel(channel) && SUCCEEDED(view_->GetMotion2ZoomLockPosCH(channel, &status)) && status == 1;
}

}  // namespace qenodvr
