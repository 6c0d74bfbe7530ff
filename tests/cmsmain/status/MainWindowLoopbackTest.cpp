// The main window against a simulated DVR on loopback, with tovik's live
// stream on the window's manual clock: status changes, refusals, dropped
// flows, the DVR's own warnings and the analytics overlays end to end.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include "StatusFixture.h"
#include "cmsmain/DvrTreeNodes.h"
#include "tovik/stream/StreamTestSupport.h"

namespace {

using namespace std::chrono_literals;
using stream_test::WaitFor;

// One DVR of four cameras, "Lobby", on a simulated device.
struct LoopbackFixture : status_test::StatusFixture {
    // Prepares the device and the settings but does not show the window, so a test can still add
    // faults or an alarm server before the first connection. The change is applied before the
    // device starts.
    explicit LoopbackFixture(const std::function<void(dvrsim::DeviceState&)>& change = {}) {
        dvrsim::DeviceState state = stream_test::Device(4);
        if (change) change(state);
        dvr = stream_test::StartDevice(state);
        DVR_CONFIG& lobby = config->DVR[0];
        lobby.PORT = dvr->Port();
        lobby.USER_PASSWD = "p\xC3\xA4ss";
        config->DVR_COUNT = 1;
        platform::RegistryKey key;
        key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey);
        // Two retries are what the refused hello test counts before it expects the stop.
        key.WriteInt("RetryTimes", 2);
    }
    ~LoopbackFixture() {
        // The window stops its devices before the device goes.
        if (window) Quit();
        dvr->Stop();
    }

    TFORM_Main* ShowLive() {
        // The stream runs on the fixture's clock, so a retry delay passes when a test advances
        // that clock. detach() hands the reference to the caller without releasing it.
        return Show([this](IRemoteMonitorStream** out) {
            auto stream = platform::MakeComObject<RemoteMonitorStream>(clock);
            if (!stream) return E_FAIL;
            *out = stream.detach();
            return S_OK;
        });
    }
    bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool WaitLine(const std::string& line) {
        // Searches all lines still in the list, old ones included. To wait for a second line of
        // the same text, clear the list first.
        return WaitFor([&] { return Has(ConnectLines(), line); });
    }
    bool WaitConnected() { return WaitLine("DVR# [1] Lobby: Connected"); }

    std::unique_ptr<dvrsim::DvrServer> dvr;
};

TEST(MainWindowLoopback, MotionOnACameraIsListedStoredSoundedAndMarked) {
    LoopbackFixture f;
    TFORM_Main* w = f.ShowLive();
    ASSERT_TRUE(f.WaitConnected());
    f.Place(0, 2, 0);
    // The camera must be playing before its status changes, so that the mark and the motion flag
    // have a window to appear in.
    ASSERT_TRUE(WaitFor([&] { return f.view->Canvas(0).windowState == STATUS_PLAY; }));
    f.dvr->Live().SetStatusWord(2, 0x30);
    ASSERT_TRUE(WaitFor([&] {
        const auto m = f.EventMessages();
        return !m.empty() && m.back() == "DVR#1:Lobby: Motion Event Detected on Camera:[3]cam3";
    }));
    std::vector<cms::EventRow> motion;
    // Connecting may store rows of its own, so the motion rows are picked out by their code before
    // they are counted.
    for (const cms::EventRow& r : f.Rows(false)) {
        if (r.param2 == 1) motion.push_back(r);
    }
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_EQ(std::tie(motion[0].param2, motion[0].start, motion[0].camera, motion[0].value2),
              std::make_tuple(1, 1, 2, 1));
    // Counts the one sound instead of comparing the whole list, which may also hold sounds from
    // connecting.
    EXPECT_EQ(std::count(f.sounds.played.begin(), f.sounds.played.end(), "motion.wav"), 1);
    EXPECT_EQ(f.view->Canvas(0).motionMark, 1);
    ASSERT_TRUE(WaitFor([&] { return f.view->Canvas(0).eventFlags & CAMERA_EVENT_FLAG_MOTION; }))
        << "the pictures carry the motion flag, so the window shows \"Motion\"";
    (void)w;
}

TEST(MainWindowLoopback, ARefusedHelloRetriesAsOftenAsSetThenStopsWithANotice) {
    for (bool warn : {true, false}) {
        SCOPED_TRACE(warn);
        LoopbackFixture f;
        dvrsim::Fault refuse;
        refuse.pathPrefix = "/qaxil/crm/hello";
        refuse.status = 500;
        // Added before the window is shown, so that the very first hello is already refused.
        f.dvr->AddFault(refuse);
        f.AlarmServer(warn);
        f.ShowLive();
        ASSERT_TRUE(f.WaitLine("DVR# [1] Lobby Retry 1 Times"));
        // Each step waits for the line of the last failure before moving the clock, because the
        // next delay starts with that failure. Two steps of two seconds lead from retry 1 through
        // retry 2 to the stop.
        f.clock.Advance(2000ms);
        ASSERT_TRUE(f.WaitLine("DVR# [1] Lobby Retry 2 Times"));
        f.clock.Advance(2000ms);
        ASSERT_TRUE(f.WaitLine("DVR# [1] Lobby Retry Stop"));
        // Lets pending events through before counting. Without it the case that expects no notice
        // could pass just because the notice had not arrived yet.
        stream_test::Pump();
        std::size_t notices = 0;
        for (const std::string& line : f.AlarmLog()) notices += line.find("CMS:Head Office, DVR:Lobby, Retry Stop") != std::string::npos;
        EXPECT_EQ(notices, warn ? 1u : 0u);
    }
}

TEST(MainWindowLoopback, ADvrWarningGoesToTheAlarmServer) {
    LoopbackFixture f;
    f.AlarmServer(true);
    f.ShowLive();
    ASSERT_TRUE(f.WaitConnected());
    f.dvr->Live().SendEventText(EVENT_WARNING, HX_DISK, "Disk 1 full");
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : f.AlarmLog()) {
            if (line.find("CMS:Head Office, DVR:Lobby, Disk 1 full") != std::string::npos) return true;
        }
        return false;
    }));
}

TEST(MainWindowLoopback, ADroppedFlowIsReportedAndTheDvrComesBack) {
    LoopbackFixture f;
    TFORM_Main* w = f.ShowLive();
    ASSERT_TRUE(f.WaitConnected());
    EXPECT_EQ(cmsmain::NodeImage(w->GetDvrNode(0)), 0);
    f.sounds.played.clear();
    // Emptied so that the wait for "Connected" further down has to find a new line and not the one
    // from the first connection.
    w->ConnectLogClearAllClick();

    f.dvr->Live().DropFlows();
    ASSERT_TRUE(f.WaitLine("DVR# [1] Lobby: DVR Service Stop or Network Disconnected"));
    EXPECT_EQ(f.sounds.played, std::vector<std::string>{"disconnect.wav"});
    // The tree is polled because its image may change later than the line appears.
    ASSERT_TRUE(WaitFor([&] { return cmsmain::NodeImage(w->GetDvrNode(0)) == cmsmain::kTreeImageStopped; }));
    EXPECT_EQ(cmsmain::NodeSelectedImage(w->GetDvrNode(0)), cmsmain::kTreeImageStopped);
    EXPECT_EQ(w->GetDvrNode(0)->childCount(), 0);

    // The same two-second delay as for a refused hello brings the next attempt, after which the
    // node has its four cameras again.
    f.clock.Advance(2000ms);
    ASSERT_TRUE(f.WaitConnected());
    EXPECT_EQ(cmsmain::NodeImage(w->GetDvrNode(0)), 0);
    EXPECT_EQ(w->GetDvrNode(0)->childCount(), 4);
}

TEST(MainWindowLoopback, RefusedDataFlowsGiveTheirLines) {
    struct Case {
        int code;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {100, {"DVR# [1] Lobby: resource limited"}},
        {200, {"DVR# [1] Lobby is Disabled"}},
        {1007, {"DVR# [1] Lobby: JPEGMODE", "DVR# [1] Lobby: Disconnected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LoopbackFixture f([&](dvrsim::DeviceState& s) { s.live.dataflowErrorCode = c.code; });
        f.ShowLive();
        // Waits for the last expected line, then finds the first and compares the stretch from
        // there, so a case with two lines also proves that nothing comes between them.
        ASSERT_TRUE(f.WaitLine(c.lines.back()));
        const std::vector<std::string> lines = f.ConnectLines();
        const auto first = std::find(lines.begin(), lines.end(), c.lines.front());
        ASSERT_NE(first, lines.end());
        EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(c.lines.size())), c.lines);
    }
}

// Pixels of `colour` in a band around row y, in the middle of the picture
// (between 30% and 70% of its width).
int CountInBand(const QImage& image, const QRect& picture, int y, const std::function<bool(QRgb)>& colour) {
    int n = 0;
    // Takes in three rows either side of y, as scaling can shift a line slightly, and stays inside
    // the image at its top and bottom. A picture 500 wide is searched over 200 columns.
    for (int row = std::max(0, y - 3); row <= std::min(image.height() - 1, y + 3); ++row) {
        for (int x = picture.left() + picture.width() * 3 / 10; x < picture.left() + picture.width() * 7 / 10; ++x) {
            n += colour(image.pixel(x, row));
        }
    }
    return n;
}

TEST(MainWindowLoopback, ALineCrossingAndAFlowCountAreDrawnOverTheEnlargedWindow) {
    LoopbackFixture f;
    TFORM_Main* w = f.ShowLive();
    ASSERT_TRUE(f.WaitConnected());
    f.Place(0, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return f.view->Canvas(0).Width() > 0 && f.view->Canvas(0).windowState == STATUS_PLAY; }));
    // Enlarge window 0: select it, then a double click.
    const QPoint at = f.view->CellRect(0).center();
    QTest::mouseClick(f.view, Qt::LeftButton, {}, at);
    // The double click is sent as a single event straight to the view; the plain click before it
    // has made the selection.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, f.view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.view, &twice);
    stream_test::Pump();
    ASSERT_EQ(w->m_ExclusiveCamera, 1);
    // The enlarged camera starts again: its pictures come back.
    ASSERT_TRUE(WaitFor([&] {
        const CChannelCanvas& c = f.view->Canvas(0);
        // Waits for a picture as well as for the playing state, because the scaling below divides
        // by the picture's height.
        return c.Width() == 352 && c.windowState == STATUS_PLAY;
    }));

    // The picture may hold yellow or red of its own, so the checks below compare against this
    // image and count just the increase.
    const QImage before = f.view->grab().toImage();

    f.dvr->Live().SendAnalytics(dvrsim::kPacketLineCrossing, 1);
    f.dvr->Live().SendAnalytics(dvrsim::kPacketFlowCounting, 1);
    // Waits on the flow count alone, which was sent second.
    ASSERT_TRUE(WaitFor([&] { return f.view->Canvas(0).flowCounting.Count == 2; }));
    const QImage after = f.view->grab().toImage();
    const int W = f.view->Canvas(0).Width();
    const int H = f.view->Canvas(0).Height();
    // The enlarged picture keeps its proportions: find it on the black.
    QRect cell;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            // Uniting a null rectangle with one pixel gives that pixel, so the rectangle grows
            // into the box around all pixels brighter than the black border.
            if (qGray(after.pixel(x, y)) > 40) cell |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_GT(cell.width(), 100);
    // Analytics coordinates are in a picture 320 wide, scaled to the
    // picture and then to the window.
    const auto rowOf = [&](int y) { return cell.top() + static_cast<int>(y * (W / 320.0) * cell.height() / H); };
    const auto yellow = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 90; };
    const auto red = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 70 && qBlue(p) < 70; };
    // The same two fifths of the width that CountInBand searches. Asking for more than half of it
    // in new pixels, over 100 for a picture 500 wide, rules out a few stray ones.
    const int middle = cell.width() * 2 / 5;
    EXPECT_GT(CountInBand(after, cell, rowOf(20), yellow), CountInBand(before, cell, rowOf(20), yellow) + middle / 2)
        << "the crossing's start line";
    EXPECT_GT(CountInBand(after, cell, rowOf(50), red), CountInBand(before, cell, rowOf(50), red) + middle / 2)
        << "the first counting line";
}

}  // namespace
