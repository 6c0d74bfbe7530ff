/*
 * Stands in for the video view behind the IMPCView2 interface, so that code driving a view can be
 * tested without drawing anything. Calls that change state update plain public arrays, which a
 * test reads directly or sets up beforehand. Several calls also append a line of text to one log,
 * in call order, so a test can check what was called, how often and in what sequence. The
 * remaining methods return fixed answers or E_NOTIMPL.
 */
#pragma once

// A video grid without a widget for the live tables' tests: it keeps the
// position map, the window states and names as the view does (SetPosCH
// swaps, a stopped window forgets its camera state) and writes down every
// other call.

#include <array>
#include <string>
#include <vector>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"
#include "tovik/view/ScreenLayout.h"

namespace device_test {

class RecordingGrid final : public platform::ComObject<RecordingGrid, IMPCView2> {
public:
    // At the start each position shows the camera of the same number, every window is stopped and
    // the layout matches mode 1.
    RecordingGrid() {
        for (int i = 0; i < TOVIK_MAX_CHANNEL; ++i) pos[i] = i;
        status.fill(STATUS_STOP);
        cameraStatus.fill(CAMERA_STATUS_DISABLE);
        tovik::view::BuildScreenLayout(mode, layout);
    }

    // Indexed by window position and holding a camera number, unlike the arrays below, which are
    // indexed by channel.
    std::array<long, TOVIK_MAX_CHANNEL> pos{};
    std::array<long, TOVIK_MAX_CHANNEL> status{};
    std::array<long, TOVIK_MAX_CHANNEL> cameraStatus{};
    std::array<long, TOVIK_MAX_CHANNEL> motionMark{};
    std::array<std::string, TOVIK_MAX_CHANNEL> names;
    std::array<bool, TOVIK_MAX_CHANNEL> stretch{};
    long mode = 1;
    // Stays -1 until PosSelectCH is called.
    long selected = -1;
    bool analytics = false;
    std::vector<std::string> calls;
    tovik::view::ScreenLayout layout;

    // Counts logged calls that begin with the prefix. End a channel number with its delimiter:
    // "SetCHStatus(1" also counts channel 10, while "SetCHStatus(1," counts channel 1 alone. An
    // empty prefix counts every logged call.
    std::size_t CountOf(const std::string& prefix) const {
        std::size_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

    HRESULT get_hwnd(long* pHwnd) override {
        *pHwnd = 0;
        return S_OK;
    }
    HRESULT ChangeScreenMode(long m) override {
        calls.push_back("ChangeScreenMode(" + std::to_string(m) + ")");
        mode = m;
        // The layout has to be rebuilt with each mode change, because GetChannelResolution answers
        // from it while GetSplitWindows works from the mode. The position map is left as it was.
        tovik::view::BuildScreenLayout(static_cast<int>(m), layout);
        return S_OK;
    }
    HRESULT SetPosCH(long Pos, long ch) override {
        if (Pos < 0 || Pos >= TOVIK_MAX_CHANNEL) return E_FAIL;
        if (pos[Pos] == ch) return S_OK;
        // The position that showed ch until now takes over this position's old camera, so no
        // camera appears twice. From the identity map, SetPosCH(0, 3) gives position 3 camera 0
        // and then position 0 camera 3. The assignment after the loop must stay last, since the
        // loop still needs the old value. If no position shows ch, the old camera just drops out
        // of the map.
        for (long& p : pos) {
            if (p == ch) {
                p = pos[Pos];
                break;
            }
        }
        pos[Pos] = ch;
        return S_OK;
    }
    HRESULT get_PosCH(long Pos, long* pVal) override {
        if (Pos < 0 || Pos >= TOVIK_MAX_CHANNEL) return E_FAIL;
        *pVal = pos[Pos];
        return S_OK;
    }
    HRESULT DragMode(long) override { return S_OK; }
    HRESULT GetMousePosCH(long* Pos, long* ch) override {
        *Pos = *ch = -1;
        return S_OK;
    }
    HRESULT ChannelOsdSet(long ch, const std::string& name, long flags, long colour) override {
        // The range check comes before the log entry, so a refused call leaves no trace in calls.
        if (ch < 0 || ch >= TOVIK_MAX_CHANNEL) return E_FAIL;
        names[ch] = name;
        calls.push_back("ChannelOsdSet(" + std::to_string(ch) + "," + name + "," + std::to_string(flags) + "," +
                        std::to_string(colour) + ")");
        return S_OK;
    }
    // Not logged: a test sees the effect in cameraStatus and motionMark only.
    HRESULT ChannelCameraSet(long ch, CAMERA_STATUS s, long mark) override {
        if (ch < 0 || ch >= TOVIK_MAX_CHANNEL) return E_FAIL;
        cameraStatus[ch] = s;
        motionMark[ch] = mark;
        return S_OK;
    }
    // Takes two positions, not a position and a camera as SetPosCH does. A pair with either one
    // out of range changes nothing and still returns S_OK.
    HRESULT SwapWindow(long a, long b) override {
        if (a >= 0 && a < TOVIK_MAX_CHANNEL && b >= 0 && b < TOVIK_MAX_CHANNEL) std::swap(pos[a], pos[b]);
        return S_OK;
    }
    HRESULT PosSelectCH(long ch) override {
        selected = ch;
        return S_OK;
    }
    HRESULT SnapshotFullView(QPainter*, unsigned long, unsigned long) override { return E_NOTIMPL; }
    // Only the channel is recorded; the image pointer is never read.
    HRESULT SetImage(long ch, const DEVICE_IMAGE*) override {
        calls.push_back("SetImage(" + std::to_string(ch) + ")");
        return S_OK;
    }
    HRESULT SetCHStatus(long ch, long s) override {
        if (ch < 0 || ch >= TOVIK_MAX_CHANNEL) return E_FAIL;
        calls.push_back("SetCHStatus(" + std::to_string(ch) + "," + std::to_string(s) + ")");
        // This must run before the new status is stored, as it compares with the old one. Only a
        // running window that stops has its camera state set to normal; stopping a window that is
        // already stopped leaves it alone, so the initial disabled state survives. The call is
        // logged in both cases.
        if (s == STATUS_STOP && status[ch] != STATUS_STOP) cameraStatus[ch] = CAMERA_STATUS_NORMAL;
        status[ch] = s;
        return S_OK;
    }
    HRESULT SnapShotEx(long, double*, double*, double*, double*, QImage*) override { return E_NOTIMPL; }
    HRESULT GetSplitWindows(long* n) override {
        *n = tovik::view::SplitWindows(static_cast<int>(mode));
        return S_OK;
    }
    HRESULT SetMotion2Zoom(long, long, long) override { return S_OK; }
    HRESULT SetMotion2ZoomLock(long, long, long) override { return S_OK; }
    HRESULT SetMotion2ZoomUnlock(long, long, long) override { return S_OK; }
    HRESULT GetMotion2ZoomLockPosCH(long, long* s) override {
        *s = 0;
        return S_OK;
    }
    // This and the three setters that follow log the channel but keep nothing of the settings
    // passed in.
    HRESULT SetLineCrossing(long ch, LINE_CROSSING_INFO) override {
        calls.push_back("SetLineCrossing(" + std::to_string(ch) + ")");
        return S_OK;
    }
    HRESULT SetMissingObj(long ch, MISSING_OBJECT_INFO) override {
        calls.push_back("SetMissingObj(" + std::to_string(ch) + ")");
        return S_OK;
    }
    HRESULT SetUnattendedObj(long ch, UNATTENDED_OBJECT_INFO) override {
        calls.push_back("SetUnattendedObj(" + std::to_string(ch) + ")");
        return S_OK;
    }
    HRESULT SetFlowCounting(long ch, FLOW_COUNTING_INFO) override {
        calls.push_back("SetFlowCounting(" + std::to_string(ch) + ")");
        return S_OK;
    }
    // The argument is a window position, not a camera, and the answer depends on the current
    // screen mode through the layout.
    HRESULT GetChannelResolution(long position, CAMERA_RESOLUTION* r) override {
        if (position < 0 || position >= TOVIK_MAX_CHANNEL) return E_FAIL;
        *r = static_cast<CAMERA_RESOLUTION>(layout.resolution[position]);
        return S_OK;
    }
    HRESULT get_StretchImage(long ch, VARIANT_BOOL* v) override {
        *v = stretch[ch] ? 1 : 0;
        return S_OK;
    }
    // Any nonzero value switches stretching on, and get_StretchImage then reports it as 1,
    // whatever value was passed.
    HRESULT SetStretchImage(long ch, VARIANT_BOOL v) override {
        stretch[ch] = v != 0;
        return S_OK;
    }
    // The rate is fixed at 100; SetStretchImageRate accepts a value but doesn't store it.
    HRESULT get_StretchImageRate(long, long* r) override {
        *r = 100;
        return S_OK;
    }
    HRESULT SetStretchImageRate(long, long) override { return S_OK; }
    HRESULT ZoomCenterSet(long, float, float) override { return S_OK; }
    HRESULT GetImagePos(long, float*, float*) override { return E_NOTIMPL; }
    // A nonzero argument sets analytics to true, despite the word Invalid in the method's name.
    HRESULT SetIntelligentInvalid(VARIANT_BOOL on) override {
        analytics = on != 0;
        return S_OK;
    }
};

}  // namespace device_test
