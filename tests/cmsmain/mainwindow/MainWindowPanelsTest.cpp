// The main window's outputs, de-interlacing, two-way audio, snapshot,
// System Info tab and free-space check on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <fstream>

#include "LoopbackFixture.h"
#include "MainWindowFixture.h"
#include "cmsmain/PerformanceGraph.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"
#include "support/LateRescue.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using device_test::RecordingStream;
using velmora::test::WaitFor;
namespace fs = std::filesystem;

// The window over recording streams whose DVRs have 16 cameras.
struct PanelFixture : main_test::MainFixture {
    // Both counts are raised to 16 before Show() opens the window, so the configuration and the
    // streams agree and camera 5, used below, exists.
    PanelFixture() {
        onStream = [](RecordingStream& s) { s.cameraCount = 16; };
        config->DVR[0].CAM_COUNT = 16;
    }
    // Opens the window and turns the event loop until device 0 has finished reading its output
    // count, which the output dialog's rows depend on. A time-out is recorded as a failure but the
    // window is still returned, so the test goes on.
    TFORM_Main* Show() {
        TFORM_Main* w = OpenAndShow();
        EXPECT_TRUE(WaitFor([&] { return !w->m_DvrDevices.empty() && !w->m_DvrDevices[0]->ReadingDOCount(); }));
        return w;
    }
    // Reports a DVR as connected. The state is set before the event fires, so a handler that asks
    // the stream for it already finds it ready; the event round then runs what the handler queued.
    void Connect(int dvr) {
        streams[dvr]->state = STREAM_STATE_READY;
        streams[dvr]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        QApplication::processEvents();
    }
    // Moves the manual clock, then runs one event round so that what fell due has acted before the
    // caller checks.
    void Advance(std::chrono::milliseconds time) {
        clock.Advance(time);
        QApplication::processEvents();
    }
};

}  // namespace

TEST(MainWindowPanels, TheOutputDialogListsTheDevicesAndEachAnswerHasItsBox) {
    PanelFixture f;
    TFORM_Main* w = f.Show();
    std::vector<std::string> rows;
    // The hook gets the dialog instead of an operator. The cast to a reference throws if some
    // other dialog opens, and the row texts are copied out as strings because the dialog need not
    // outlive the hook.
    f.dialogs.dialog = [&](QDialog& d) {
        auto& outputs = dynamic_cast<TFORM_DoControl&>(d);
        outputs.show();
        EXPECT_EQ(outputs.COMBOBOX_DvrList->count(), 3);
        for (QLabel* label : outputs.Rows().labels) rows.push_back(label->text().toStdString());
        return int(QDialog::Accepted);
    };
    // The hook runs inside trigger(), which is why the rows can be compared straight away without
    // an event round.
    w->DoControl1->trigger();
    EXPECT_EQ(rows, (std::vector<std::string>{"DO 1", "DO 2", "DO 3", "DO 4"}));

    // A null box marks the one code that must stay silent. 42 stands for a code outside the known
    // ones and shares the text of 8192.
    struct Case {
        long code;
        const char* box;
    } cases[] = {{4096, nullptr},
                 {1, "No Operating Authority"},
                 {3, "Parameter Error"},
                 {4, "No Device Support"},
                 {7, "Event Interval Is  Small than 1 sec"},
                 {8192, "Unknow Error"},
                 {8193, "Network Error"},
                 {8194, "Authority Error"},
                 {8195, "Command Error"},
                 {42, "Unknow Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Emptied for each code, so the exact comparison below also fails if one answer raises two
        // boxes.
        f.dialogs.boxes.clear();
        f.streams[0]->FireDOStatusInfo(c.code, 13, 1);
        QApplication::processEvents();
        if (c.box) {
            EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{std::string("DO ERROR: ") + c.box}));
        } else {
            EXPECT_TRUE(f.dialogs.boxes.empty());
        }
    }

    // While a box of that caption is open, further answers show none.
    f.dialogs.boxes.clear();
    // A plain widget with the right title is enough: what counts is the caption of a visible
    // window, not who opened it. The answers come from two DVRs, so one open box silences both.
    QWidget open;
    open.setWindowTitle("DO ERROR");
    open.show();
    f.streams[0]->FireDOStatusInfo(8193, 13, 1);
    f.streams[1]->FireDOStatusInfo(3, 13, 2);
    QApplication::processEvents();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    open.hide();
    f.streams[0]->FireDOStatusInfo(8193, 13, 1);
    QApplication::processEvents();
    // Exactly one box also shows that the two answers silenced before were dropped and not kept
    // for later.
    EXPECT_EQ(f.dialogs.boxes.size(), 1u);
}

TEST(MainWindowPanels, DeinterlacingReachesTheStreamAndAnEmptyWindowChangesNothing) {
    PanelFixture f;
    TFORM_Main* w = f.Show();
    f.Connect(0);
    w->AssignCameraToWindow(0, 5, "cam", 2);
    ASSERT_EQ(w->m_WindowCamera[2], qenodvr::CameraCode(0, 5));
    RecordingStream& stream = *f.streams[0];
    // Forgets the calls made while the camera was placed, so the one found below comes from the
    // click.
    stream.calls.clear();

    // The click handlers act on the window named here. Window 2 holds DVR 0's camera 5, hence the
    // 5 in the expected call.
    w->m_PopupWindow = 2;
    w->Deinterlace_EnableClick();
    EXPECT_TRUE(stream.Called("put_CameraDeinterlace(5,1)"));
    EXPECT_TRUE(w->Deinterlace_Enable->isChecked());
    EXPECT_FALSE(w->Deinterlace_Disable->isChecked());
    EXPECT_EQ(w->m_Live.Deinterlace(0, 5), CAMERA_DEINTERLACE_EVEN_ONLY);

    // The menu shows the switch of the window's camera.
    w->m_PopupWindow = 2;
    w->POPUPMENU_Camera->popup(QPoint(0, 0));
    EXPECT_TRUE(w->Deinterlace_Enable->isChecked());
    w->POPUPMENU_Camera->hide();
    // Window 7 holds no camera, so the menu must fall back to Disable and not keep the tick it
    // showed for window 2.
    w->m_PopupWindow = 7;
    w->POPUPMENU_Camera->popup(QPoint(0, 0));
    EXPECT_FALSE(w->Deinterlace_Enable->isChecked());
    EXPECT_TRUE(w->Deinterlace_Disable->isChecked());
    w->POPUPMENU_Camera->hide();

    stream.calls.clear();
    // On an empty window the handler must neither call the stream nor touch the table. Camera 0 of
    // DVR 0 is checked too, since an empty window taken for code zero could land there.
    w->Deinterlace_DisableClick();
    EXPECT_EQ(stream.CountOf("put_CameraDeinterlace"), 0u) << "window 7 is empty";
    EXPECT_EQ(w->m_Live.Deinterlace(0, 5), CAMERA_DEINTERLACE_EVEN_ONLY);
    EXPECT_EQ(w->m_Live.Deinterlace(0, 0), CAMERA_DEINTERLACE_DISABLE);

    // A camera placed again gets its switch from the table.
    w->RemoveCameraFromWindow(0, 5);
    // Cleared after the removal, so only the new placing in window 9 can account for the call
    // found.
    stream.calls.clear();
    w->AssignCameraToWindow(0, 5, "cam", 9);
    EXPECT_TRUE(stream.Called("put_CameraDeinterlace(5,1)"));
}

TEST(MainWindowPanels, TwoWayAudioOpensForTheTreesDvrAndTheSnapshotForTheGrid) {
    PanelFixture f;
    // Set before Show() builds the window. The factory hands out a null pointer, so the audio
    // dialog has to open without a call object behind it.
    f.adjust = [](cmsmain::MainWindowServices& s) { s.voiceCalls = [] { return platform::ComPtr<IVoiceCall>(); }; };
    TFORM_Main* w = f.Show();
    std::vector<std::string> opened;
    // One hook serves both dialogs: the pointer cast that fails gives null and adds nothing, so
    // the list keeps kind and order of what opened.
    f.dialogs.dialog = [&](QDialog& d) {
        if (auto* call = dynamic_cast<TFORM_VoiceCall*>(&d)) opened.push_back("call " + call->windowTitle().toStdString());
        if (auto* shot = dynamic_cast<TFORM_SnapShot*>(&d)) opened.push_back("snapshot " + std::to_string(shot->Count()));
        return int(QDialog::Accepted);
    };
    // Picks the DVR that the menu action works on; index 0 gives the caption "Lobby".
    w->m_MenuDvr = 0;
    w->VoiceCall->trigger();
    w->IMAGEBTN_SnapShotClick(w->IMAGEBTN_SnapShot);
    EXPECT_EQ(opened, (std::vector<std::string>{"call Lobby", "snapshot 64"}));
}

namespace {

// A /proc of the test's own, rewritten between readings.
struct FakeProc {
    // An output stream creates no folders, so "net" must exist before the first write to net/dev.
    // The root is already set here, as member initialisers run before the constructor's body.
    FakeProc() { fs::create_directories(root / "net"); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anyone reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name, std::ios::trunc) << text; }
    // Writes one set of counters. Busy time goes into the first cpu column and idle time into the
    // fourth, with the rest zero, so their sum is the total. The same byte count stands in the
    // receive and the transmit column. Processor and network values are running totals: a test
    // passes ever larger numbers, not the load it wants.
    void Readings(int busy, int idle, int committedKb, std::uint64_t bytes) {
        Write("stat", "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\n");
        Write("meminfo", "MemTotal: 100 kB\nCommitted_AS: " + std::to_string(committedKb) + " kB\n");
        Write("net/dev", "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n  eth0: " +
                             std::to_string(bytes) + " 1 0 0 0 0 0 0 " + std::to_string(bytes) + " 1 0 0 0 0 0 0\n");
    }
    // The clock refers back to this object, so a FakeProc must outlive the window; the test
    // declares it before its fixture for that reason. This clock is separate from the fixture's
    // and moves only when a test changes `now`.
    cms::PerfSources Sources() {
        cms::PerfSources s;
        s.procRoot = root;
        s.clock = [this] { return now; };
        return s;
    }
    fs::path root = velmora::test::MakeTempDir("proc");
    std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};
};

std::string Text(QLabel* label) { return label->text().toStdString(); }

}  // namespace

TEST(MainWindowPanels, SystemInfoShowsTheReadingsEveryTwoSeconds) {
    FakeProc proc;
    // The starting point for the processor load. 2048 * 1024 kB of committed memory is the 2048
    // MBytes expected later.
    proc.Readings(100, 100, 2048 * 1024, 0);
    PanelFixture f;
    f.adjust = [&](cmsmain::MainWindowServices& s) { s.perfSources = proc.Sources(); };
    TFORM_Main* w = f.Show();
    EXPECT_TRUE(w->TimerRunning(cmsmain::kTimerSystemInfo));
    EXPECT_EQ(Text(w->LABEL_CpuUsage), "CPU Usage : 0 %");

    // The first network reading only starts the count.
    proc.Readings(150, 150, 2048 * 1024, 0);
    // Busy and idle each grew by 50 since the start, so 50 of 100 gives 50 %.
    f.Advance(2000ms);
    EXPECT_EQ(Text(w->LABEL_CpuUsage), "CPU Usage : 50 %");
    EXPECT_EQ(Text(w->LABEL_MemoryUsage), "Memory Usage : 2048 MBytes");
    EXPECT_EQ(Text(w->LABEL_NetworkUsage), "Network Usage : 0 Kbps");
    // A single point: the 0 % shown at the start was never a reading.
    EXPECT_EQ(w->PerformanceGraph_CpuUsage->Points(), (std::deque<int>{50}));
    EXPECT_EQ(w->PerformanceGraph_CpuUsage->LastColour(), QColor(Qt::red));

    // 256000 bytes each way in two seconds: 2000 kbit/s. A memory reading
    // that fails leaves its label and graph alone.
    proc.Readings(250, 150, 4096 * 1024, 256000);
    // Replaces the file just written by one without Committed_AS, so the 4096 MB never reach the
    // window.
    proc.Write("meminfo", "MemTotal: 100 kB\n");
    // Must come before Advance(), whose timer takes the reading. The rate divides by this clock: 2
    // * 256000 bytes are 4096000 bits, over 2 s 2048000 bit/s, and at 1024 to the kilobit 2000.
    proc.now += 2s;
    f.Advance(2000ms);
    // Only the growth counts: busy rose by 100 and idle by 0, hence 100 %. The totals alone, 250
    // of 400, would give 62 %.
    EXPECT_EQ(Text(w->LABEL_CpuUsage), "CPU Usage : 100 %");
    EXPECT_EQ(Text(w->LABEL_MemoryUsage), "Memory Usage : 2048 MBytes");
    EXPECT_EQ(w->PerformanceGraph_MemoryUsage->Points().size(), 1u);
    EXPECT_EQ(Text(w->LABEL_NetworkUsage), "Network Usage : 2000 Kbps");
    EXPECT_EQ(w->PerformanceGraph_NetworkUsage->Points(), (std::deque<int>{0, 2000}));
    EXPECT_GE(w->PerformanceGraph_NetworkUsage->Scale(), 2000);
}

TEST(MainWindowPanels, WithoutCountersTheSystemInfoTabKeepsItsDesignTexts) {
    PanelFixture f;
    f.adjust = [](cmsmain::MainWindowServices& s) {
        cms::PerfSources none;
        // With no counters to read the timer is not even started, so ten seconds, five periods'
        // worth, leave the labels and the graph untouched.
        none.procRoot = "/nonexistent-proc";
        s.perfSources = none;
    };
    TFORM_Main* w = f.Show();
    EXPECT_FALSE(w->TimerRunning(cmsmain::kTimerSystemInfo));
    f.Advance(10s);
    EXPECT_EQ(Text(w->LABEL_CpuUsage), "CPU Usage : 0 %");
    EXPECT_EQ(Text(w->LABEL_MemoryUsage), "Memory Usage : 0 MBytes");
    EXPECT_EQ(Text(w->LABEL_NetworkUsage), "Network Usage : 0 Kbps");
    EXPECT_TRUE(w->PerformanceGraph_CpuUsage->Points().empty());
}

TEST(MainWindowPanels, TheFreeSpaceCheckWarnsOnceAMinuteAndClosesBelowOneGigabyte) {
    constexpr std::int64_t MB = 1024 * 1024;
    // The cases sit on the edges. The limits are 1000 and 5000 MB, not 1024 and 5120, and each is
    // exclusive: one byte under 1000 MB closes the window, exactly 1000 MB only warns, exactly
    // 5000 MB says nothing. Zero counts as a failed query, with its own text, and closes too.
    struct Case {
        std::int64_t free;
        const char* box;
        bool closes;
    } cases[] = {
        {0, "Error: Could not get free space!", true},
        {999 * MB + MB - 1,
         "Warning: Because HDD free space is already below 1G, CMS server would malfunction . Please immediately clean "
         "CMS HDD space and reserve 40GB free space at least.",
         true},
        {1000 * MB,
         "Warning: HDD free space is already below 5G. Please immediately clean CMS HDD space and reserve 40GB free "
         "space at least.",
         false},
        {5000 * MB, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free / MB);
        PanelFixture f;
        std::vector<std::string> asked;
        f.adjust = [&](cmsmain::MainWindowServices& s) {
            s.diskFreeBytes = [&, free = c.free](const std::string& folder) {
                asked.push_back(folder);
                return free;
            };
        };
        f.Show();
        // Stops one millisecond short, so the next step lands exactly on the minute.
        f.Advance(59999ms);
        EXPECT_TRUE(f.dialogs.boxes.empty()) << "the first check comes after a minute";
        f.Advance(1ms);
        ASSERT_EQ(asked, (std::vector<std::string>{f.root.string()}));
        if (c.box) {
            EXPECT_EQ(f.dialogs.boxes, (std::vector<std::string>{c.box}));
        } else {
            EXPECT_TRUE(f.dialogs.boxes.empty());
        }
        // The close may need several event rounds; the loop ends early once the window is gone.
        for (int i = 0; i < 5 && f.window; ++i) QApplication::processEvents();
        // processEvents() does not carry out deferred deletions, so they are sent by hand before
        // the window pointer is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.window.isNull(), c.closes);
        if (!c.closes) {
            f.Advance(60000ms);
            EXPECT_EQ(asked.size(), 2u) << "once a minute";
        }
    }
}

TEST(MainWindowPanels, TwoWayAudioIsOfferedFromApiVersion700AndTheMenuNeverWaits) {
    main_test::LoopbackFixture f({{"New", 4}, {"Old", 4}, {"Held", 4}, {"Gone", 4}});
    // The limit from both sides: 7.00 is just enough and 6.99 just too old.
    f.servers[0]->Update([](dvrsim::DeviceState& s) { s.apiVersion = "7.00"; });
    f.servers[1]->Update([](dvrsim::DeviceState& s) { s.apiVersion = "6.99"; });
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/info/productinfo.php";
    hold.hold = true;
    // Wraps the hook the fixture already installed, so its own settings stay in force. The capture
    // copies the old hook before the assignment replaces it.
    f.adjust = [previous = f.adjust](cmsmain::MainWindowServices& s) {
        previous(s);
        s.queryApiVersion = nullptr;
    };
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    f.servers[3]->Stop();
    // Hides the menu first so that each call is a fresh opening, and selects the DVR before the
    // popup because the question is about the current tree node.
    auto menuFor = [&](int dvr) {
        w->POPUPMENU_Refresh->hide();
        w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(dvr));
        w->POPUPMENU_Refresh->popup(QPoint(0, 0));
    };
    menuFor(0);
    EXPECT_TRUE(f.Until([&] { return w->VoiceCall->isVisible(); })) << "API 7.00";
    for (int dvr : {1, 3}) {
        SCOPED_TRACE(dvr);
        menuFor(dvr);
        // Nothing shows, whenever the answer (or the refusal) comes.
        EXPECT_FALSE(f.Until([&] { return w->VoiceCall->isVisible(); }, 1000ms));
    }

    // A DVR that holds the request: the menu opens at once and the window
    // goes on handling its events meanwhile.
    f.servers[2]->AddFault(hold);
    menuFor(2);
    // The request must have reached the DVR before the event check, or that check would prove
    // nothing about waiting.
    ASSERT_TRUE(f.Until([&] { return f.servers[2]->Holding() == 1; }));
    bool handled = false;
    QMetaObject::invokeMethod(w, [&] { handled = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(f.Until([&] { return handled; }));
    EXPECT_TRUE(w->POPUPMENU_Refresh->isVisible());
    EXPECT_FALSE(w->VoiceCall->isVisible());
    // The menu is not opened again: the entry has to appear in the one already on screen.
    f.servers[2]->Release();
    EXPECT_TRUE(f.Until([&] { return w->VoiceCall->isVisible(); })) << "its answer, 7.43, comes late";
}

// The window's end used to wait, with the exit watchdog already off, for a
// menu question whose answer the DVR trickles.
TEST(MainWindowPanels, QuittingAbortsAMenuQuestionWhoseAnswerTheDvrTrickles) {
    main_test::LoopbackFixture f({{"Slow", 4}});
    f.adjust = [previous = f.adjust](cmsmain::MainWindowServices& s) {
        previous(s);
        // The real question, with a time-out only an abort can beat.
        s.queryApiVersion = [](const cmsmain::DeviceAddress& dvr, std::stop_token stop) {
            return qenodvr::QueryApiVersion(dvr, stop, 600);
        };
    };
    TFORM_Main* w = f.Show();
    ASSERT_TRUE(f.Connected(0));
    dvrsim::Fault trickle;
    trickle.pathPrefix = "/qaxil/info/productinfo.php";
    trickle.trickleEvery = std::chrono::seconds(1);
    f.servers[0]->AddFault(trickle);
    w->TREEVIEW_Server->setCurrentItem(w->GetDvrNode(0));
    w->POPUPMENU_Refresh->popup(QPoint(0, 0));
    // Quits only once the question is under way; otherwise there would be nothing to abort.
    ASSERT_TRUE(f.Until([&] { return f.servers[0]->Waiting() == 1; })) << "the answer trickles";

    // Ends the wait by stopping the server if the quit hangs, so a failing run still finishes.
    // Dismiss() then tells whether that was needed.
    velmora::test::LateRescue rescue([&] { f.servers[0]->Stop(); });
    f.Quit();
    EXPECT_TRUE(f.window.isNull());
    EXPECT_FALSE(rescue.Dismiss()) << "the quit waited for the DVR's answer";
}

TEST(PerformanceGraph, DrawsOneBarAReadingNewestOnTheRight) {
    PerformanceGraph graph;
    graph.resize(120, 60);
    graph.show();
    for (int v : {10, 100, 40}) graph.AddDataPoint(v, Qt::red);
    graph.Update();
    EXPECT_EQ(graph.Points(), (std::deque<int>{10, 100, 40}));
    const QImage drawn = graph.grab().toImage();
    int reddish = 0;
    // Looks at the right quarter only, measured on the image itself because a grab may be scaled.
    // The thresholds accept darker shades of red but neither white nor grey.
    for (int x = drawn.width() * 3 / 4; x < drawn.width(); ++x) {
        for (int y = 0; y < drawn.height(); ++y) {
            const QColor c = drawn.pixelColor(x, y);
            reddish += c.red() > 120 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_GT(reddish, 20) << "the newest bars stand at the right";
    // Of 500 readings in a graph 120 wide, the last 120 stay; 499 at the back shows that the
    // oldest were dropped.
    for (int i = 0; i < 500; ++i) graph.AddDataPoint(i, Qt::red);
    EXPECT_EQ(graph.Points().size(), 120u) << "as many as the width holds";
    EXPECT_EQ(graph.Points().back(), 499);
}
