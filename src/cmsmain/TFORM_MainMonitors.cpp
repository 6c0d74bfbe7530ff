// The main window's monitor windows of further screens: making each one,
// handing it over in its order, and letting every one go before the devices
// they know are deleted.
#include "cmsmain/TFORM_Main.h"

#include <QPointer>
#include <QWidget>

#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

// Opens monitor windows on given displays and later releases them all together, with
// m_MonitorWindows holding the open ones in between. OpenMonitorWindow obtains a window, passes it
// the captions, callbacks, saving modes, settings and devices, and only then shows and records it.
// MonitorFormConfig supplies the alarm and colour settings as a fresh copy of the registry values,
// so a window opened later gets the values of that moment. ReleaseMonitorWindows empties the list
// and must run while the devices passed to Setup still exist.
MONITOR_FORM_CONFIG TFORM_Main::MonitorFormConfig() const {
    const REGISTRY_CONFIG& r = registryConfig_;
    MONITOR_FORM_CONFIG config;
    config.EnableAlarmMotion = r.EnableAlarmMotion;
    config.AlarmMotion = r.AlarmMotion;
    config.EnableAlarmDisconnect = r.EnableAlarmDisconnect;
    config.AlarmDisconnect = r.AlarmDisconnect;
    config.ColorMotion = static_cast<uint32_t>(r.ColorMotion);
    config.ColorSequencer = static_cast<uint32_t>(r.ColorSequencer);
    config.EnableAlarmNosignal = r.EnableAlarmNosignal;
    config.AlarmNosignal = r.AlarmNosignal;
    config.EnableAlarmSignalfail = r.EnableAlarmSignalfail;
    config.AlarmSignalfail = r.AlarmSignalfail;
    config.RangeOption = r.RangeOption;
    return config;
}

void TFORM_Main::OpenMonitorWindow(const USER_MONITOR_DATA& screen, const cmsmain::DISPLAY_INFO& display) {
    remotemonitor::MonitorWindow* window = nullptr;
    // A supplied factory replaces the default window entirely, and the services below are then not
    // filled in.
    if (services_.makeMonitorWindow) {
        window = services_.makeMonitorWindow(screen, display);
    } else {
        remotemonitor::RemoteMonitorServices services;
        services.clock = &clock_;
        services.videoGrid = services_.videoGrid;
        // Asks for the primary display at each call, so the answer follows a change of displays
        // while the window is open.
        services.primaryDisplay = [this] {
            const cmsmain::DISPLAY_INFO primary = PrimaryDisplay();
            return QRect(primary.left, primary.top, primary.width, primary.height);
        };
        services.queryApiVersion = services_.queryApiVersion;
        services.queryPtz = services_.queryPtz;
        services.sounds = services_.sounds;
        window = new TFORM_RemoteMonitor(this, std::move(services));
    }
    // A factory may return null; nothing is then set up or added to the list.
    if (!window) return;

    window->SetCaption(screen.NAME);
    window->ShowMonitorButtons();
    // The QPointer turns null when the main window is destroyed, so a refresh request arriving
    // after that does nothing.
    const QPointer<TFORM_Main> self(this);
    window->SetRefreshConnecting([self] {
        if (self) self->Refresh1Click();
    });
    window->RefuseCloseRequests();
    window->HideConnectingStatusPage();
    std::array<int32_t, MAX_SERVERS> saving{};
    // Entries are indexed by DVR slot, and every slot up to MAX_SERVERS is copied.
    for (int d = 0; d < MAX_SERVERS; ++d) saving[d] = (*dvrList_)[d].NETWORK_SAVING_MODE;
    window->SetNetworkSaving(saving);
    const MONITOR_FORM_CONFIG config = MonitorFormConfig();
    window->Setup(siLang1.language(), &config, m_DvrDevices);
    window->SetAlarmRules(configSet_.ALARM.RULE_LIST);
    window->ShowOnDisplay(display.left, display.top, display.width, display.height, display.monitor);
    m_MonitorWindows.push_back(window);
}

// With destroyNow the widgets are deleted here, straight after their Release. A window that is not
// a QWidget casts to null, and deleting null does nothing.
void TFORM_Main::ReleaseMonitorWindows(bool destroyNow) {
    // The member list is emptied before the first Release, so code that runs during a release
    // finds no window that is already going.
    const std::vector<remotemonitor::MonitorWindow*> windows = std::move(m_MonitorWindows);
    m_MonitorWindows.clear();
    for (remotemonitor::MonitorWindow* window : windows) {
        window->Release();
        // Going with the main window, a window cannot wait for a later pass
        // of the event loop.
        if (destroyNow) delete dynamic_cast<QWidget*>(window);
    }
}
