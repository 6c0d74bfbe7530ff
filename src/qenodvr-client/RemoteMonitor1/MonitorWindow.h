#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFormConfig.h"

class CDvrDevice;

namespace remotemonitor {

// What the main window does with the monitor window of a further screen,
// in the order it hands the window over when it builds its screens, then
// while the window lives: its saved views, and letting it go.
//
// GUI thread only.
class MonitorWindow {
public:
    virtual ~MonitorWindow() = default;

    // The hand-over, steps 2 to 10 (step 1 made the window).
    virtual void SetCaption(const std::string& screenName) = 0;
    // Quit, setup and playback hidden; events-to-zoom shown.
    virtual void ShowMonitorButtons() = 0;
    // "Refresh Connecting" runs the main window's handler.
    virtual void SetRefreshConnecting(std::function<void()> handler) = 0;
    // Every close request is refused from now on.
    virtual void RefuseCloseRequests() = 0;
    // The "Connecting Status" page (the second log page) hidden.
    virtual void HideConnectingStatusPage() = 0;
    // NETWORK_SAVING_MODE of every DVR slot.
    virtual void SetNetworkSaving(const std::array<int32_t, MAX_SERVERS>& modes) = 0;
    // Once: the language, the settings (null: the defaults), the main
    // window's devices (not owned; the position is the DVR index).
    virtual void Setup(int language, const MONITOR_FORM_CONFIG* config, const std::vector<CDvrDevice*>& devices) = 0;
    virtual void SetAlarmRules(const std::vector<CMS_ALARM_RULE>& rules) = 0;
    // Shown, then placed over the display's rectangle; `display` is the
    // display source's own handle (a QScreen of the program's, 0 none), for
    // screens whose rectangles do not tell them apart.
    virtual void ShowOnDisplay(int left, int top, int width, int height, std::uintptr_t display = 0) = 0;

    // Quick select: the view of this window's screen.
    virtual void ApplyView(const POS_SET_DATA& view) = 0;
    // View saving: fills the view from what the window shows (its name is
    // the caller's).
    virtual void CaptureView(POS_SET_DATA& view) = 0;

    // The main window lets the window go before it deletes the devices the
    // window knows: timers stop, the devices are forgotten, the window hides
    // and is destroyed on a later pass of the event loop. Nothing may be
    // called on it afterwards.
    virtual void Release() = 0;
};

}  // namespace remotemonitor
