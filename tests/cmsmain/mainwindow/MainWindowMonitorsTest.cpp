// The main window's monitor windows of further screens: the hand-over in its
// order, quick select and view saving, and letting the windows go before the
// devices they know.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>

#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "MainWindowFixture.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

namespace {

using main_test::MainFixture;

// A monitor window that writes down what the main window does with it.
struct RecordingMonitor final : remotemonitor::MonitorWindow {
    // The calls are written to one list as short texts, so a test can compare their order as a
    // whole. Views applied and captured are kept apart from it.
    void SetCaption(const std::string& name) override { steps.push_back("caption " + name); }
    void ShowMonitorButtons() override { steps.push_back("buttons"); }
    void SetRefreshConnecting(std::function<void()> handler) override {
        // Kept so that a test can ask for the refresh as the monitor window's user would.
        refresh = std::move(handler);
        steps.push_back("refresh");
    }
    void RefuseCloseRequests() override { steps.push_back("refuse closes"); }
    void HideConnectingStatusPage() override { steps.push_back("hide status page"); }
    void SetNetworkSaving(const std::array<int32_t, MAX_SERVERS>& modes) override {
        saving = modes;
        steps.push_back("network saving");
    }
    void Setup(int language, const MONITOR_FORM_CONFIG* c, const std::vector<CDvrDevice*>& d) override {
        steps.push_back("setup " + std::to_string(language));
        // Copied, so the checks don't depend on how long the caller's object lives; a null pointer
        // gives default settings.
        config = c ? *c : MONITOR_FORM_CONFIG{};
        devices = d;
        // Reads the fixture's counter at this moment, which tells whether any stream was made
        // before the hand-over. The pointer must be set before Setup is called.
        streamsAtSetup = *streams;
    }
    void SetAlarmRules(const std::vector<CMS_ALARM_RULE>& r) override {
        rules = r;
        steps.push_back("rules");
    }
    void ShowOnDisplay(int left, int top, int width, int height, std::uintptr_t) override {
        steps.push_back("show " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(width) +
                        "," + std::to_string(height));
    }
    void ApplyView(const POS_SET_DATA& view) override { applied.push_back(view.NAME); }
    // Fills in fixed values that the saving test looks for in the written file.
    void CaptureView(POS_SET_DATA& view) override {
        view.SPLIT_MODE = 4;
        view.POS[0] = {"10.1.1.1", 6};
        captured++;
    }
    void Release() override {
        // The hook runs before the step is recorded, so a test can look at the devices while the
        // release is still in progress.
        if (onRelease) onRelease();
        steps.push_back("release");
    }

    // Not owned; points at the counter of the fixture that made this window.
    const std::size_t* streams = nullptr;
    std::vector<std::string> steps;
    std::function<void()> refresh;
    std::array<int32_t, MAX_SERVERS> saving{};
    MONITOR_FORM_CONFIG config;
    std::vector<CDvrDevice*> devices;
    std::size_t streamsAtSetup = 0;
    std::vector<CMS_ALARM_RULE> rules;
    std::vector<std::string> applied;
    int captured = 0;
    std::function<void()> onRelease;
};

struct MonitorsFixture : MainFixture {
    // Registry, displays, views and hooks are all prepared here, before a test opens the main
    // window.
    MonitorsFixture() {
        platform::RegistryKey key;
        EXPECT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey));
        key.WriteString("EnableMultiscreen", "Y");
        // The second display begins where the first one's width ends, at x = 1280, so a window
        // placed on the wrong display shows in its coordinates.
        displays = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
        config->DVR[1].NETWORK_SAVING_MODE = 1;
        CMS_CONFIG_SET views;
        POS_SET_DATA last;
        last.NAME = "[Last]";
        POS_SET_DATA night = last;
        night.NAME = "Night";
        night.SPLIT_MODE = 7;
        // Both screens know a view named "Night", at index 1 after "[Last]", so one choice in
        // quick select applies to both.
        views.CONFIG_DATA.MONITOR_LIST = {{"Desk", 1, cms::kScreenMain, {last, night}},
                                          {"Wall", 2, cms::kScreenMonitor, {last, night}}};
        CMS_ALARM_RULE rule;
        rule.RULE_INFO.NAME = "door";
        rule.RULE_INFO.MONITOR = "Wall";
        views.ALARM.RULE_LIST = {rule};
        WriteViews(views);
        monitorWindow = [this](const USER_MONITOR_DATA&, const cmsmain::DISPLAY_INFO&) {
            // The fixture owns the window and hands out a plain pointer. Release() deletes
            // nothing, so the recorded steps can still be read afterwards.
            made.push_back(std::make_unique<RecordingMonitor>());
            made.back()->streams = &streamCount;
            return made.back().get();
        };
        onStream = [this](device_test::RecordingStream&) { ++streamCount; };
    }
    // The main window lets its monitor windows go as it goes.
    ~MonitorsFixture() { delete window.data(); }
    std::size_t streamCount = 0;
    std::vector<std::unique_ptr<RecordingMonitor>> made;
};

TEST(MainWindowMonitors, TheMainWindowHandsAMonitorWindowOverInItsOrderBeforeAnyDeviceStarts) {
    MonitorsFixture f;
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_EQ(f.made.size(), 1u);
    RecordingMonitor& m = *f.made.front();
    // Comparing the whole list catches a missing, repeated or swapped call alike.
    EXPECT_EQ(m.steps, (std::vector<std::string>{"caption Wall", "buttons", "refresh", "refuse closes",
                                                 "hide status page", "network saving", "setup 1", "rules",
                                                 "show 1280,0,1920,1080"}));
    // The counter stood at 0 during the setup and is 3 once the window is open, so the streams
    // came after the hand-over.
    EXPECT_EQ(m.streamsAtSetup, 0u) << "devices start once every screen is built";
    EXPECT_EQ(f.streamCount, 3u);
    EXPECT_EQ(m.devices, w->m_DvrDevices);
    // Only DVR 1 was configured for saving; DVR 0 is checked to see that the modes keep their
    // places.
    EXPECT_EQ(m.saving[1], 1);
    EXPECT_EQ(m.saving[0], 0);
    ASSERT_EQ(m.rules.size(), 1u);
    EXPECT_EQ(m.rules.front().RULE_INFO.NAME, "door");
    // The settings are the registry's eleven.
    const REGISTRY_CONFIG& r = w->RegistryConfig();
    EXPECT_EQ(m.config.ColorMotion, static_cast<uint32_t>(r.ColorMotion));
    EXPECT_EQ(m.config.ColorSequencer, static_cast<uint32_t>(r.ColorSequencer));
    EXPECT_EQ(m.config.EnableAlarmDisconnect, r.EnableAlarmDisconnect);
    EXPECT_EQ(m.config.AlarmMotion, r.AlarmMotion);
    EXPECT_EQ(m.config.RangeOption, r.RangeOption);
    EXPECT_EQ(m.config.reserved, (std::array<uint8_t, 256>{}));
    EXPECT_EQ(w->m_MonitorWindows, (std::vector<remotemonitor::MonitorWindow*>{&m}));
}

TEST(MainWindowMonitors, QuickSelectAndViewSavingCarryTheMonitorScreensViews) {
    MonitorsFixture f;
    TFORM_Main* w = f.OpenAndShow();
    RecordingMonitor& m = *f.made.front();
    w->COMBOBOX_QuickSelect->setCurrentIndex(1);
    w->COMBOBOX_QuickSelectChange();
    EXPECT_EQ(m.applied, (std::vector<std::string>{"Night"}));

    w->SaveMonitorViews("Saved");
    // A lower bound, as the number of captures doesn't matter here.
    EXPECT_GE(m.captured, 1);
    CMS_CONFIG_SET read;
    // Read back from the file, so the check covers what was written and not just what is in
    // memory.
    ASSERT_EQ(LoadConfigSetFromXml((f.root / f.profile / "Velmora.xml").string(), &read), cms::ConfigSetLoad::Read);
    // Entry 1 is "Wall", the screen of the monitor window.
    const std::vector<POS_SET_DATA>& wall = read.CONFIG_DATA.MONITOR_LIST.at(1).POS_SET_LIST;
    const auto saved = std::find_if(wall.begin(), wall.end(), [](const POS_SET_DATA& v) { return v.NAME == "Saved"; });
    ASSERT_NE(saved, wall.end());
    EXPECT_EQ(saved->SPLIT_MODE, 4);
    EXPECT_EQ(saved->POS[0], (POS_DATA{"10.1.1.1", 6}));
}

TEST(MainWindowMonitors, RefreshConnectingFromAMonitorWindowLetsItGoBeforeItsDevicesAndBuildsANewOne) {
    MonitorsFixture f;
    TFORM_Main* w = f.OpenAndShow();
    // Stays valid when the second window is added: the vector may move its pointers, but the
    // windows they own stay where they are.
    RecordingMonitor& old = *f.made.front();
    const std::vector<CDvrDevice*> before = w->m_DvrDevices;
    // The devices it knows are still there, listening to their streams,
    // when it is let go.
    std::vector<std::size_t> listening;
    // Looks at the first three streams only, which belong to the old devices; the rebuild adds its
    // own after them.
    old.onRelease = [&] {
        for (std::size_t i = 0; i < 3; ++i) listening.push_back(f.streams[i]->SinkCount());
    };
    ASSERT_TRUE(old.refresh);
    old.refresh();
    // Gives work queued by the refresh a few rounds of the event loop before the results are read.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(old.steps.back(), "release");
    // One listener on each stream during the release, none on the first afterwards: the window
    // went before its devices.
    EXPECT_EQ(listening, (std::vector<std::size_t>{1, 1, 1}));
    EXPECT_EQ(f.streams[0]->SinkCount(), 0u) << "then the old devices went";
    ASSERT_EQ(f.made.size(), 2u);
    EXPECT_NE(f.made.back()->devices, before);
    EXPECT_EQ(f.made.back()->devices, w->m_DvrDevices);
    // The old window has left the list rather than staying beside the new one.
    EXPECT_EQ(w->m_MonitorWindows.size(), 1u);
}

TEST(MainWindowMonitors, TheMonitorWindowIsARealWindowOnItsDisplayThatTheMainWindowTakesAlong) {
    MonitorsFixture f;
    // Without a factory the main window builds the real monitor window. The hook has to be in
    // place before the window is opened.
    f.adjust = [](cmsmain::MainWindowServices& s) { s.makeMonitorWindow = nullptr; };
    f.displays = {{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};
    TFORM_Main* w = f.OpenAndShow();
    ASSERT_EQ(w->m_MonitorWindows.size(), 1u);
    // The cast also checks the type. The QPointer turns null when the window is deleted, which the
    // last check relies on.
    QPointer<TFORM_RemoteMonitor> monitor = dynamic_cast<TFORM_RemoteMonitor*>(w->m_MonitorWindows.front());
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->windowTitle(), "Wall");
    EXPECT_EQ(monitor->geometry(), QRect(1280, 0, 1280, 1024));
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->IMAGEBTN_Close->isVisibleTo(monitor));
    EXPECT_FALSE(monitor->IMAGEBTN_Setup->isVisibleTo(monitor));
    EXPECT_TRUE(monitor->IMAGEBTN_MotiontoZoom->isVisibleTo(monitor));
    EXPECT_FALSE(monitor->PAGECONTROL_Log->isTabVisible(1));
    EXPECT_EQ(monitor->m_DvrDevices, w->m_DvrDevices);
    EXPECT_EQ(monitor->m_Live.NetworkSaving(1), 1);
    // close() returns false when the window refuses it; the user must not be able to close a
    // monitor window on its own.
    EXPECT_FALSE(monitor->close());
    EXPECT_TRUE(monitor->isVisible());

    f.Quit();
    EXPECT_FALSE(monitor) << "it goes with the main window";
}

}  // namespace
