// Event-to-zoom in the main window: tovik's live streams against simulated
// DVRs on loopback, the video grid's call-up timers and the window's rule
// timer on one manual clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeWidgetItem>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Fleet.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/ComBase.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/CMPCView2.h"

namespace {

namespace fs = std::filesystem;
using qenodvr::CameraCode;
using qenodvr::EventZoom;
using velmora::test::WaitFor;

// Keeps dialogs from blocking the test: messages are dropped and every dialog is answered with 0,
// which is QDialog::Rejected.
class Quiet final : public velmora::test::ModalDialogs {
    void OnMessage(const std::string&, const std::string&) override {}
    int Answer(QDialog&) override { return 0; }
};

// An event that shows a camera when an input goes up. Source and camera count from 0, and the DVR
// is named by its UUID, not its index: Ev(0, 5, 10, "{DVR-Lobby}") calls up camera index 5 of
// Lobby for 10 seconds on DI 0.
CMS_ALARM_EVENT Ev(int source, int camera, int duration, const std::string& uuid) {
    CMS_ALARM_EVENT e;
    e.SOURCE_TYPE = 1;
    e.SOURCE_ARG = source;
    e.ACTION_TYPE = 1;
    e.ACTION_ARG = camera;
    e.DURATION = duration;
    e.DVR_UUID = uuid;
    return e;
}

// Two simulated DVRs, a matching config and one main window. A test calls WriteRules first and
// Open second, because the window takes its screen and rules from the file. Two kinds of time are
// in play: the network runs in real time and is awaited with WaitFor, while call-ups and rule
// intervals follow the manual clock and move only through Pass.
class EventZoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        cmsmain::RegisterAlarmServer();
        FORM_Wait = &wait;
        dvrsim::FleetConfig fleetConfig;
        fleetConfig.adminPort = 0;
        for (const char* name : {"Lobby", "Gate"}) {
            dvrsim::DvrConfig dvr;
            dvr.state.name = name;
            dvr.state.channels = 8;
            dvr.state.dido = {{4, 4}};
            fleetConfig.dvrs.push_back(dvr);
        }
        std::string error;
        // The fleet has to run before the config is filled, as the loop below takes each port from
        // the started DVRs.
        ASSERT_TRUE(fleet.Start(fleetConfig, &error)) << error;
        const char* names[] = {"Lobby", "Gate"};
        for (int i = 0; i < 2; ++i) {
            DVR_CONFIG& d = config->DVR[std::size_t(i)];
            d.NAME = names[i];
            d.IP = "127.0.0.1";
            d.PORT = fleet.Dvrs()[std::size_t(i)]->Port();
            d.USER_NAME = "admin";
            d.USER_PASSWD = "admin";
            d.ENABLED = 1;
            d.CAM_COUNT = 8;
            d.DI_COUNT = 4;
            d.DO_COUNT = 4;
            d.UUID = std::string("{DVR-") + names[i] + "}";
            d.MOTION_ALARM.fill(1);
            // Names count from 1 and indexes from 0, so camera index 2 of the second DVR is "Gate
            // cam3".
            for (int c = 0; c < 8; ++c) d.ALIAS_NAME[std::size_t(c)] = std::string(names[i]) + " cam" + std::to_string(c + 1);
        }
        config->DVR_COUNT = 2;
        fs::create_directories(root / profile);
    }
    void TearDown() override {
        // The window goes first, while the wait form, the clock, the config and the DVRs it uses
        // still exist. If the test never opened one, the pointer is null and the delete does
        // nothing.
        delete window.data();
        // Objects released with deleteLater are destroyed here, before FORM_Wait is cleared and
        // the fleet stops.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FORM_Wait = nullptr;
        fleet.Stop();
    }

    // Velmora.xml with the main screen "Main" and the rules.
    void WriteRules(std::vector<CMS_ALARM_RULE> rules) {
        CMS_CONFIG_SET set;
        USER_MONITOR_DATA main;
        main.NAME = "Main";
        main.TYPE = cms::kScreenMain;
        main.SCREEN_ID = 1;
        set.CONFIG_DATA.MONITOR_LIST = {main};
        set.ALARM.RULE_LIST = std::move(rules);
        ASSERT_EQ(SaveConfigSetToXml((root / profile / "Velmora.xml").string(), &set), cms::ConfigSetSave::Written);
    }
    // The interval is in seconds, and MONITOR must equal the name of the screen that WriteRules
    // puts into the file.
    static CMS_ALARM_RULE InputRule(int interval, std::vector<CMS_ALARM_EVENT> events) {
        CMS_ALARM_RULE r;
        r.RULE_INFO.NO = 1;
        r.RULE_INFO.NAME = "inputs";
        r.RULE_INFO.STAT = 1;
        r.RULE_INFO.MONITOR = "Main";
        r.RULE_INFO.TYPE = 1;
        r.INTERVAL = interval;
        r.EVENT_LIST = std::move(events);
        return r;
    }

    cmsmain::MainWindowServices Services() {
        cmsmain::MainWindowServices s;
        s.clock = &clock;
        s.displays = [] { return std::vector<cmsmain::DisplaySource>{{0, 0, 1280, 1024}}; };
        // Every stream gets its own clock, which nothing here advances, so Pass can skip a minute
        // without any stream seeing time go by. The clocks are held by pointer so that their
        // addresses stay valid when the vector grows. The detach hands the reference over to the
        // caller.
        s.streams = [this](IRemoteMonitorStream** out) {
            streamClocks.push_back(std::make_unique<platform::ManualClock>());
            auto stream = platform::MakeComObject<RemoteMonitorStream>(*streamClocks.back());
            if (!stream) return E_FAIL;
            *out = stream.detach();
            return S_OK;
        };
        // The grid shares the fixture's clock with the window, so that call-ups expire in step
        // with the rule timer.
        s.videoGrid = [this](IMPCView2** out) {
            auto grid = platform::MakeComObject<CMPCView2>(clock);
            if (!grid) return E_FAIL;
            *out = grid.detach();
            return S_OK;
        };
        // Does nothing, so that the window cannot end the test process.
        s.exitProgram = [] {};
        return s;
    }
    // A device without a stream counts as stopped, which lets Open poll before the streams exist.
    STREAM_STATE State(int dvr) {
        STREAM_STATE s = STREAM_STATE_STOP;
        CDvrDevice* d = window->m_DvrDevices.at(std::size_t(dvr));
        if (d->stream) d->stream->get_StreamState(&s);
        return s;
    }
    void Open() {
        window = new TFORM_Main(nullptr, root, 1, profile, 1, config.get(), Services());
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(window->windowTitle(), "Main");
        // This wait takes real time only; the manual clock still stands at its start afterwards,
        // so the second counts in the tests are exact.
        ASSERT_TRUE(WaitFor([&] { return State(0) == STREAM_STATE_READY && State(1) == STREAM_STATE_READY; }));
    }
    // Moves the clock a second at a time, letting the window's events run.
    void Pass(int seconds) {
        // Single steps matter: one jump of 31 s would let the window react once, at the end,
        // instead of at every second in between.
        for (int i = 0; i < seconds; ++i) {
            clock.Advance(std::chrono::seconds(1));
            QApplication::processEvents();
            QApplication::processEvents();
        }
    }
    // Sets the DVR's DI/DO word and waits until the window has it.
    void SetInputs(int dvr, uint32_t word) {
        // The inputs are in the upper half of the word: bit 16 is DI 0, so 0x00010000 raises DI 0
        // and 0x000F0000 raises DI 0 to 3. The manual clock does not move here, so a rule reacts
        // only at the next Pass.
        fleet.Dvrs()[std::size_t(dvr)]->Live().SetDido(word);
        ASSERT_TRUE(WaitFor([&] {
            QApplication::processEvents();
            DEVICE_STATUS s{};
            window->m_DvrDevices.at(std::size_t(dvr))->stream->DeviceStatusGet(&s);
            return s.Dido == word;
        }));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    int WindowOf(int dvr, int camera) { return window->m_Live.WindowOf(dvr, camera); }
    int TreeImage(int dvr, int camera) {
        QTreeWidgetItem* node = window->GetCameraNode(dvr, camera);
        return node ? cmsmain::NodeImage(node) : -1;
    }
    // A snapshot of which window sits at each position, taken before a mode starts and compared
    // after it ends.
    std::array<int32_t, 64> Positions() {
        std::array<int32_t, 64> p{};
        for (int i = 0; i < 64; ++i) p[std::size_t(i)] = window->m_Live.PosCH(i);
        return p;
    }
    // As the operator: the button, then the menu item.
    void EnterBy(QAction* item) {
        // The same button leaves a mode that is on, so this may be called only while event zoom is
        // off.
        window->IMAGEBTN_MotiontoZoomClick();
        window->POPUPMENU_Motion2Zoom->hide();
        item->trigger();
    }

    Quiet dialogs;
    TFORM_Wait wait;
    platform::ManualClock clock;
    std::vector<std::unique_ptr<platform::ManualClock>> streamClocks;
    dvrsim::Fleet fleet;
    fs::path root = velmora::test::MakeTempDir("root");
    std::string profile = "Head Office";
    // The window is given the bare pointer, so the config has to outlive it.
    std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    // Does not own the window; TearDown deletes it.
    QPointer<TFORM_Main> window;
};

TEST_F(EventZoomTest, AnInputRuleCallsItsCameraUpForItsDurationAndLocksHoldIt) {
    WriteRules({InputRule(30, {Ev(0, 5, 10, "{DVR-Lobby}")})});
    Open();
    // Gives the layout something to restore: this camera must be back in window 7 at the end.
    window->AssignCameraToWindow(1, 2, "Gate cam3", 7);
    const auto before = Positions();
    EnterBy(window->Motion2Zoom_Full);
    EXPECT_EQ(window->m_EventZoomMode, EventZoom::kByRule);
    EXPECT_EQ(window->m_EventZoom.Windows(), 1);
    EXPECT_EQ(WindowOf(1, 2), -1) << "entering empties every window";
    EXPECT_TRUE(window->TimerRunning(cmsmain::kTimerMotion2Zoom));

    Pass(31);  // the rule's interval counts from the clock's start
    EXPECT_EQ(WindowOf(0, 5), -1);
    SetInputs(0, 0x00010000);
    Pass(1);
    ASSERT_EQ(WindowOf(0, 5), 0) << "DI 0 calls camera 5 into the reserved window";
    EXPECT_EQ(window->m_WindowCamera[0], CameraCode(0, 5));
    EXPECT_EQ(TreeImage(0, 5), EventZoom::kImageCalledUp);
    Pass(9);
    EXPECT_EQ(WindowOf(0, 5), 0);
    Pass(1);
    EXPECT_EQ(WindowOf(0, 5), -1) << "gone after its 10 s";

    // The input is still up: the rule fires again once more than its
    // interval has passed since it last fired (at 32 s).
    Pass(20);
    EXPECT_EQ(WindowOf(0, 5), -1) << "30 s are not more than 30 s";
    Pass(1);
    // The second firing is at 63 s, so without a lock the camera would leave at 73 s.
    ASSERT_EQ(WindowOf(0, 5), 0);
    // Names the window the lock items act on, in place of opening the popup menu over it.
    window->m_PopupWindow = 0;
    window->Event2Zoom_LockClick();
    EXPECT_TRUE(window->Event2Zoom_Lock->isChecked());
    EXPECT_TRUE(window->m_EventZoom.Locked(0));
    // Now at 88 s: well past the call-up's 10 s, but within the rule's 30 s, so a new firing
    // cannot be mistaken for the lock's effect.
    Pass(25);
    EXPECT_EQ(WindowOf(0, 5), 0) << "a locked call-up stays";
    window->Event2Zoom_UnlockClick();
    QApplication::processEvents();
    EXPECT_EQ(WindowOf(0, 5), -1) << "Unlock removes it at once";
    EXPECT_TRUE(window->Event2Zoom_Unlock->isChecked());

    // Leaving with the button restores the layout, the arrangement and the
    // cameras, empty windows included.
    window->IMAGEBTN_MotiontoZoomClick();
    QApplication::processEvents();
    EXPECT_EQ(window->m_EventZoomMode, EventZoom::kOff);
    EXPECT_FALSE(window->TimerRunning(cmsmain::kTimerMotion2Zoom));
    EXPECT_EQ(window->m_Live.m_SplitMode, 12);
    EXPECT_EQ(Positions(), before);
    EXPECT_EQ(WindowOf(1, 2), 7);
    for (int w = 0; w < 64; ++w) {
        if (w != 7) {
            EXPECT_EQ(window->m_WindowCamera[std::size_t(w)], 0) << w;
        }
    }
}

TEST_F(EventZoomTest, AFifthCallUpOfFourBusyWindowsIsHeldOutOfSightAndExpiresSilently) {
    // DI 3 calls up two cameras, so four inputs give five call-ups for four visible windows. The
    // last event names a DVR that is not in the config and must show nothing.
    WriteRules({InputRule(60, {Ev(0, 0, 10, "{DVR-Gate}"), Ev(1, 1, 10, "{DVR-Gate}"), Ev(2, 2, 10, "{DVR-Gate}"),
                               Ev(3, 3, 10, "{DVR-Gate}"), Ev(3, 4, 20, "{DVR-Gate}"), Ev(0, 6, 10, "{DVR-None}")})});
    Open();
    EnterBy(window->Motion2Zoom_4Split);
    Pass(61);
    SetInputs(1, 0x000F0000);
    Pass(1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(WindowOf(1, c), c) << c;
    EXPECT_EQ(WindowOf(1, 4), 4) << "held in a window the 4-split does not show";
    EXPECT_EQ(TreeImage(1, 4), qenodvr::kMainWindowPolicy.busyCallUpImage);
    EXPECT_EQ(WindowOf(1, 6), -1);
    // At 72 s the four 10 s call-ups end. The fifth has 20 s and stays in window 4 even though
    // visible windows are free now.
    Pass(10);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(WindowOf(1, c), -1) << c;
    EXPECT_EQ(WindowOf(1, 4), 4);
    // At 82 s the fifth ends too. The inputs are still up, but the rule fired at 62 s and its 60 s
    // are not over, so nothing comes back.
    Pass(10);
    EXPECT_EQ(WindowOf(1, 4), -1);
    EXPECT_NE(TreeImage(1, 4), qenodvr::kMainWindowPolicy.busyCallUpImage);
}

TEST_F(EventZoomTest, AutoModeRotatesTheMotionStartsAndLeavingRestoresTheWindows) {
    WriteRules({});
    Open();
    // Camera index 7 is not among the cameras that move below, so finding it in window 0 at the
    // end can only come from the restore.
    window->AssignCameraToWindow(0, 7, "Lobby cam8", 0);
    const auto before = Positions();
    EnterBy(window->Motion2Zoom_Auto);
    EXPECT_EQ(window->m_EventZoomMode, EventZoom::kAuto);
    EXPECT_EQ(window->m_EventZoom.Windows(), 99);
    EXPECT_FALSE(window->TimerRunning(cmsmain::kTimerMotion2Zoom));
    // Thirteen different cameras start moving, one after the other.
    std::vector<std::pair<int, int>> cameras;
    // k = 0 to 6 gives cameras 0 to 6 of Lobby and k = 7 to 12 gives cameras 0 to 5 of Gate.
    for (int k = 0; k < 13; ++k) cameras.push_back({k / 7, k % 7});
    for (auto [dvr, camera] : cameras) window->ZoomCameraAuto(dvr, camera);
    EXPECT_EQ(window->m_EventZoom.AutoCounter(), 13);
    const int large = window->m_Live.PosCH(0);
    EXPECT_EQ(window->m_WindowCamera[std::size_t(large)], CameraCode(cameras[12].first, cameras[12].second))
        << "the newest is large";
    // The earlier ones moved through small positions 1..11; the twelfth was
    // large when the counter came round to position 0 again and left.
    for (int k = 1; k <= 11; ++k) {
        // Position 1 holds the first camera and position 11 the eleventh, hence the k - 1.
        const int w = window->m_Live.PosCH(k);
        EXPECT_EQ(window->m_WindowCamera[std::size_t(w)], CameraCode(cameras[std::size_t(k - 1)].first,
                                                                     cameras[std::size_t(k - 1)].second))
            << "position " << k;
    }
    EXPECT_EQ(WindowOf(cameras[11].first, cameras[11].second), -1);
    // A camera already shown comes to the large window; the counter stays.
    window->ZoomCameraAuto(cameras[3].first, cameras[3].second);
    EXPECT_EQ(window->m_Live.PosCH(0), WindowOf(cameras[3].first, cameras[3].second));
    EXPECT_EQ(window->m_EventZoom.AutoCounter(), 13);

    window->IMAGEBTN_MotiontoZoomClick();
    QApplication::processEvents();
    EXPECT_EQ(window->m_EventZoomMode, EventZoom::kOff);
    EXPECT_EQ(window->m_EventZoom.AutoCounter(), 0);
    EXPECT_EQ(Positions(), before);
    EXPECT_EQ(WindowOf(0, 7), 0);
    int shown = 0;
    // A code of 0 marks an empty window, so this counts the windows that have a camera.
    for (int32_t code : window->m_WindowCamera) shown += code != 0;
    EXPECT_EQ(shown, 1);
}

TEST_F(EventZoomTest, ASplitButtonEndsTheModeWithoutRestoringAndPurgingKeepsEveryRule) {
    // Its only event names a DVR that is not in the config, so purging leaves this rule without
    // events.
    CMS_ALARM_RULE second = InputRule(5, {Ev(0, 1, 10, "{DVR-Gone}")});
    second.RULE_INFO.NAME = "second";
    WriteRules({InputRule(5, {Ev(0, 1, 10, "{DVR-Gone}"), Ev(0, 2, 10, "{DVR-Gate}")}), second});
    Open();
    EnterBy(window->Motion2Zoom_8Split);
    EXPECT_EQ(window->m_EventZoom.Windows(), 8);
    // Had this taken effect, Windows() would be 99, as in the auto mode test.
    window->Motion2Zoom_Auto->trigger();
    EXPECT_EQ(window->m_EventZoom.Windows(), 8) << "the items do nothing while a mode is on";
    window->IMAGEBTN_1Click(window->IMAGEBTN_4);
    EXPECT_EQ(window->m_EventZoomMode, EventZoom::kOff);
    EXPECT_FALSE(window->TimerRunning(cmsmain::kTimerMotion2Zoom));

    // Drops the events whose UUID matches no configured DVR. The first rule keeps one of its two
    // events; the second loses its only one but stays in the list.
    window->PurgeAlarmRuleEvents();
    const auto& rules = window->ConfigSet().ALARM.RULE_LIST;
    ASSERT_EQ(rules.size(), 2u);
    ASSERT_EQ(rules[0].EVENT_LIST.size(), 1u);
    EXPECT_EQ(rules[0].EVENT_LIST[0].DVR_UUID, "{DVR-Gate}");
    EXPECT_EQ(rules[1].RULE_INFO.NAME, "second");
    EXPECT_TRUE(rules[1].EVENT_LIST.empty());
}

}  // namespace
