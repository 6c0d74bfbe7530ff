/*
 * Runs CLiveSession against a simulated recorder and checks both what it posts to its window and
 * what it asks of the device. A test starts the device, adds faults if it needs them, starts the
 * session and then waits through the StreamWindow, whose pumping delivers the session's messages
 * on the test thread. The device's journal of requests gives the other half of the evidence. The
 * session's clock is a manual one, so keep-alive intervals and the flow request's time limit pass
 * when a test advances it. The LivePacketRouting tests need no device and feed packets straight
 * into the session.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "LiveHarness.h"
#include "LiveVideo.h"
#include "platform/Clock.h"
#include "tovik/live/CLiveSession.h"
#include "tovik/live/LiveMessages.h"

using namespace std::chrono_literals;
using tovik::CLiveSession;
using velmora::test::StreamWindow;
using Codes = std::vector<std::pair<WPARAM, LPARAM>>;

namespace {

// Measured in real time, unlike the session's manual clock, and used where a test waits on the
// device or on another thread.
constexpr auto kRealWait = 30s;

// Errors only, in arrival order.
Codes Errors(const StreamWindow& window) {
    Codes out;
    for (const auto& code : window.SessionCodes()) {
        // Codes below 0x8000 report progress, such as the start and success of the hello, and are
        // left out.
        if (code.first >= 0x8000) out.push_back(code);
    }
    return out;
}

// The requests the device answered, without the rounds that only fetched
// its authentication challenge.
std::vector<dvrsim::JournalEntry> Answered(const std::vector<dvrsim::JournalEntry>& entries) {
    std::vector<dvrsim::JournalEntry> out;
    for (const auto& e : entries) {
        if (e.status != 401) out.push_back(e);
    }
    return out;
}

std::vector<std::string> Paths(const dvrsim::DvrServer& dvr) {
    std::vector<std::string> out;
    for (const auto& e : Answered(dvr.Requests())) out.push_back(e.method + " " + e.path);
    return out;
}

// Holds one device, one window and one session, with the helpers that start them and wait on them.
// Tests that loop over cases reuse the fixture, so each round has to end its session and clear the
// window before the next begins.
class LiveSessionTest : public ::testing::Test {
protected:
    void StartDevice(const std::function<void(dvrsim::DeviceState&)>& change = {}) {
        dvrsim::DeviceState state;
        state.password = "pw";
        state.channels = 4;
        state.live.statusIntervalMs = 3600 * 1000;  // an idle flow stays silent unless a test says otherwise
        // The change is made before the server is built from the state, so the device has it from
        // its first answer.
        if (change) change(state);
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
    }

    void StartSession(const std::vector<int>& wanted, tovik::LiveSessionTimings timings = {}) {
        session = std::make_unique<CLiveSession>(window.handle(), clock, timings);
        // The handler and the wanted cameras are set before StartSession, as the session thread
        // may need them as soon as it runs. A test that wants a handler must therefore fill
        // `commands` before calling this helper.
        if (commands) session->SetCommandHandler(commands);
        window.SetSession(session.get());
        for (int camera : wanted) session->Store().SetCameraWanted(camera, true);
        settings = {};
        settings.hostPort = "127.0.0.1:" + std::to_string(dvr->Port());
        settings.user = "admin";
        settings.password = "pw";
        ASSERT_TRUE(session->StartSession(settings));
    }

    bool WaitForNotice(WPARAM code, LPARAM param = 0) {
        // Searches everything recorded since the last Clear, so a notice from an earlier step
        // satisfies the wait at once. Clear the window first when a new one is meant.
        return window.WaitFor([&] {
            for (const auto& n : window.Notices()) {
                if (n.code == code && n.param == param) return true;
            }
            return false;
        });
    }
    bool WaitReady() { return WaitForNotice(RMMSG_I_DATALINK_SUCCEEDED); }
    bool WaitRunning(const std::vector<int>& cameras) {
        return window.WaitFor([&] {
            return std::all_of(cameras.begin(), cameras.end(), [&](int c) {
                return session->CameraStreamState(c) == CAMERA_STREAM_STATE_RUNNING;
            });
        });
    }
    // Waits for the session thread to end and takes its last messages.
    bool WaitEnded() {
        // The state can read STOP while the thread is still finishing. Joining in WaitSessionEnd
        // and pumping afterwards makes sure its last notices are in the list before a test
        // compares them.
        if (!window.WaitFor([&] { return session->StreamState() == STREAM_STATE_STOP; })) return false;
        session->WaitSessionEnd();
        window.Pump();
        return true;
    }
    // The camera's current picture: its size and the marks drawn into it.
    bool ReadPicture(int camera, int& width, int& height, dvrsim::FrameMarks& marks) {
        DEVICE_IMAGE image;
        // An image is borrowed from the store and has to be given back. The release comes before
        // the marks are read, so a failed reading cannot keep the borrow.
        if (session->Store().DeviceImageGet(camera, &image) != tovik::ImageBorrow::Ok) return false;
        width = image.Width;
        height = image.Height;
        const QImage grey = image.Image.convertToFormat(QImage::Format_Grayscale8);
        session->Store().DeviceImageRelease(&image);
        return dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks);
    }
    std::vector<dvrsim::JournalEntry> Requests(const std::string& path) { return Answered(dvr->Requests(path)); }
    // Requests whose path starts with `path` get `status`, or are held
    // until released when it is 0; `times` of them, or all with -1.
    void Fault(const std::string& path, int status, int times = -1, const std::string& method = "") {
        dvr->AddFault(DeviceFault(path, status, times, method));
    }
    static dvrsim::Fault DeviceFault(const std::string& path, int status, int times, const std::string& method = "") {
        dvrsim::Fault fault;
        fault.pathPrefix = path;
        fault.method = method;
        fault.times = times;
        fault.status = status;
        // One hour is longer than any wait in these tests, so the request stays unanswered until
        // the test calls Release.
        if (status == 0) fault.delayBeforeHeaders = 1h;
        return fault;
    }

    // Members are destroyed in reverse order: the session goes first, then the device, then the
    // window and the clock. The session is built on the window's handle and the clock, so both
    // must stay declared above it.
    platform::ManualClock clock;
    tovik::LiveSessionSettings settings;
    CLiveSession::CommandHandler commands;
    StreamWindow window;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<CLiveSession> session;
};

}  // namespace

// Follows one session from the hello to the close. Cameras 0 and 2 are wanted and camera 1 is not,
// which shows that the session plays by the wish list and not by the device's channel count.
TEST_F(LiveSessionTest, GreetsOpensTheFlowPlaysEveryWantedCameraAndClosesInOrder) {
    StartDevice();
    StartSession({0, 2});
    ASSERT_TRUE(WaitReady());
    ASSERT_TRUE(WaitRunning({0, 2}));
    EXPECT_EQ(session->StreamState(), STREAM_STATE_READY);
    EXPECT_EQ(session->CameraStreamState(1), CAMERA_STREAM_STATE_STOP);
    EXPECT_EQ(session->RunResult(), 0);
    EXPECT_EQ(session->Store().StatusBlock().Product(), "hx1600");
    EXPECT_EQ(session->Store().StatusBlock().ProductVersion(), "3.10.00");
    // The version is held as one number, major times 100 plus minor, in the way "1.01" reads as
    // 101 further down.
    EXPECT_EQ(session->Store().StatusBlock().ApiVersion(), 743);
    EXPECT_EQ(session->Store().StatusBlock().CameraCount(), 4);

    const Codes progress = {{RMMSG_I_HELLO_START, 0}, {RMMSG_I_HELLO_SUCCEEDED, 0}, {RMMSG_I_DATALINK_START, 0},
                            {RMMSG_I_DATALINK_SUCCEEDED, 0}};
    // Compares the whole list, so an extra code, a missing one or a changed order fails here, and
    // so does any error.
    EXPECT_EQ(window.SessionCodes(), progress);

    // The flow request carries the hello's token and the stream's wishes.
    const auto open = Requests("/qaxil/crm/dataflow/open");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].method, "POST");
    EXPECT_EQ(open[0].Header("HX-Auth").size(), 32u);
    EXPECT_EQ(open[0].Header("Bandwidth"), "768000");
    EXPECT_EQ(open[0].Header("Language"), "eng");
    EXPECT_EQ(open[0].Header("Stream-Mode"), "bandwidth");
    EXPECT_EQ(open[0].Header("HX-KeepAlive"), "1");
    // The product information is asked for when the hello tells version 1.00 or older, which is
    // not the case here.
    EXPECT_EQ(Requests("/qaxil/info/productinfo.php").size(), 0u);

    // Both cameras are configured on this flow at the first resolution.
    const auto configs = Requests("/qaxil/crm/control/config");
    ASSERT_EQ(configs.size(), 2u);
    for (const auto& config : configs) {
        EXPECT_EQ(config.Header("Handler"), "0");
        EXPECT_EQ(config.Header("Resolution"), "OVGA");
        EXPECT_EQ(config.Header("User-Agent"), "HARVANE REMOTE MONITOR");
    }
    EXPECT_EQ(Requests("/qaxil/crm/control/play").size(), 2u);

    // Pictures of both cameras arrive, each showing its own camera.
    for (int camera : {0, 2}) {
        // Running does not yet mean that a picture has been decoded, so the test waits for the
        // camera's own image notice before it borrows from the store.
        ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_NEW_IMAGE, camera)) << camera;
        int width = 0, height = 0;
        dvrsim::FrameMarks marks;
        ASSERT_TRUE(ReadPicture(camera, width, height, marks)) << camera;
        EXPECT_EQ(marks.camera, camera);
        EXPECT_EQ(width, 352);
        EXPECT_EQ(height, 240);
    }

    // Taken before the stop, while the cameras still play: the close is then expected to name
    // handler 1.
    const std::string flowHandler = std::to_string(dvr->Live().PlayedCameras().empty() ? -1 : 1);
    session->StopSession();
    // The stop has returned, but its closing notice still waits in this thread's queue and would
    // be missed without the pump.
    window.Pump();
    EXPECT_EQ(session->StreamState(), STREAM_STATE_STOP);
    const auto close = Requests("/qaxil/crm/dataflow/close");
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0].Header("Handler"), flowHandler);
    EXPECT_TRUE(window.Has(RMMSG_I_DATALINK_CLOSED));
    EXPECT_TRUE(Errors(window).empty());
    // The device notices the end of the flow on its own threads, so its count is waited for and
    // not read once.
    EXPECT_TRUE(dvr->Live().WaitFor([&] { return dvr->Live().OpenFlowCount() == 0; }, kRealWait));
}

// The two versions sit on either side of the threshold: 7.29 is the last below it and 7.30 the
// first that gets a resolution.
TEST_F(LiveSessionTest, SendsTheResolutionFromApiVersion730On) {
    for (const auto& [api, resolution] : {std::pair<std::string, std::string>{"7.29", ""}, {"7.30", "OVGA"}}) {
        SCOPED_TRACE(api);
        StartDevice([&](dvrsim::DeviceState& s) { s.apiVersion = api; });
        StartSession({1});
        ASSERT_TRUE(WaitRunning({1}));
        const auto configs = Requests("/qaxil/crm/control/config");
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_EQ(configs[0].Header("Resolution"), resolution);
        EXPECT_EQ(configs[0].Header("Camera"), "1");
        // The session ends before the window is cleared, so that its last messages are swept away
        // too. The next round can then replace the device with no session attached to it.
        session.reset();
        window.Clear();
    }
}

TEST_F(LiveSessionTest, ReadsTheApiVersionOfOldDevicesFromTheProductInformation) {
    // "1.0" reads as 100 and leads to the extra request, while "1.01" reads as 101 and is taken
    // from the hello as it is.
    for (const auto& [api, asks] : {std::pair<std::string, bool>{"1.0", true}, {"1.01", false}}) {
        SCOPED_TRACE(api);
        StartDevice([&](dvrsim::DeviceState& s) { s.apiVersion = api; });
        StartSession({});
        ASSERT_TRUE(WaitReady());
        EXPECT_EQ(Requests("/qaxil/info/productinfo.php").size(), asks ? 1u : 0u);
        EXPECT_EQ(session->Store().StatusBlock().ApiVersion(), asks ? 100 : 101);
        // The extra request belongs to the hello, so success is reported once on both paths.
        EXPECT_EQ(window.Count(RMMSG_I_HELLO_SUCCEEDED), 1u);
        session.reset();
        window.Clear();
    }
}

TEST_F(LiveSessionTest, ReportsEachFailureBeforeTheFlowWithItsCodeAndAttempts) {
    // The parameter is the number of the failed attempt, and -1 marks the one after which the
    // session gives up. Four tries therefore give 1, 2, 3, -1, which matches the 4 hellos or 4
    // opens in the table.
    const Codes helloGivenUp = {{0x8000, 1}, {0x8000, 2}, {0x8000, 3}, {0x8000, -1}};
    const Codes linkGivenUp = {{0x8001, 1}, {0x8001, 2}, {0x8001, 3}, {0x8001, -1}};
    struct Case {
        const char* name;
        std::function<void(dvrsim::DvrServer&)> setup;
        Codes errors;
        std::size_t hellos;
        std::size_t opens;
    };
    // Wraps a change to the live settings as a case's setup. The change is captured by value
    // because the returned function runs long after this call has ended.
    auto live = [](auto change) {
        return [change](dvrsim::DvrServer& dvr) { dvr.Update([&](dvrsim::DeviceState& s) { change(s.live); }); };
    };
    // A device of API 1.00 or older tells its version only in the product
    // information.
    auto oldDevice = [](dvrsim::Fault fault) {
        return [fault](dvrsim::DvrServer& dvr) {
            dvr.Update([](dvrsim::DeviceState& s) { s.apiVersion = "1.0"; });
            dvr.AddFault(fault);
        };
    };
    // The document still names the product, so the case tests a missing version and not an
    // unreadable answer.
    dvrsim::Fault noVersion;
    noVersion.pathPrefix = "/qaxil/info/productinfo.php";
    noVersion.replaceBody = true;
    noVersion.body = "<supervision><dvr product=\"hx1600\"/></supervision>";
    // Failures fall into two groups. A missing hello field, a failed hello or an unlisted flow
    // error such as 5 is tried four times. A refused client version, the flow errors 100, 200 and
    // 1007, and a failed product information request end the session at the first answer, each
    // with a single code.
    const Case cases[] = {
        {"hello without a token", live([](auto& l) { l.helloOmitHeader = "CRM-Hello-Auth"; }), helloGivenUp, 4, 0},
        {"hello without a channel count", live([](auto& l) { l.helloOmitHeader = "CRM-Hello-ChannelNum"; }), helloGivenUp, 4,
         0},
        {"hello answered 500", [](dvrsim::DvrServer& dvr) { dvr.AddFault(DeviceFault("/qaxil/crm/hello", 500, -1)); },
         helloGivenUp, 4, 0},
        {"client too old", live([](auto& l) { l.clientMinVersion = 258; }), {{0x8004, 0}}, 1, 0},
        {"client version 0", live([](auto& l) { l.clientMinVersion = 0; }), {{0x8004, 0}}, 1, 0},
        {"flow refused 100", live([](auto& l) { l.dataflowErrorCode = 100; }), {{0x8007, 0}}, 1, 1},
        {"flow refused 200", live([](auto& l) { l.dataflowErrorCode = 200; }), {{0x8006, 0}}, 1, 1},
        {"flow refused 1007", live([](auto& l) { l.dataflowErrorCode = 1007; }), {{0x8008, 0}}, 1, 1},
        {"flow refused otherwise", live([](auto& l) { l.dataflowErrorCode = 5; }), linkGivenUp, 1, 4},
        {"old device's product information answered 500", oldDevice(DeviceFault("/qaxil/info/productinfo.php", 500, -1)),
         {{0x8000, -1}}, 1, 0},
        {"old device's product information without a version", oldDevice(noVersion), {{0x8000, -1}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDevice();
        // Setup runs on the started device but before the session, so the very first hello meets
        // the changed behaviour.
        c.setup(*dvr);
        StartSession({0});
        ASSERT_TRUE(WaitEnded());
        EXPECT_EQ(Errors(window), c.errors);
        EXPECT_FALSE(window.Has(RMMSG_I_DATALINK_SUCCEEDED));
        // A run that ended by its own failure gives 1; a session still streaming reads 0, and one
        // stopped during its hello gives 2.
        EXPECT_EQ(session->RunResult(), 1);
        EXPECT_EQ(session->SessionThreadId(), platform::ThreadId{0}) << "no session thread is left";
        EXPECT_EQ(Requests("/qaxil/crm/hello").size(), c.hellos);
        EXPECT_EQ(Requests("/qaxil/crm/dataflow/open").size(), c.opens);
        // Camera requests need an open flow, so none may be sent in these cases even though camera
        // 0 is wanted.
        EXPECT_TRUE(Requests("/qaxil/crm/control").empty());
        session.reset();
        window.Clear();
    }
}

TEST_F(LiveSessionTest, EndsWithAnUnexpectedCloseWhenTheFlowBreaksWhileStreaming) {
    struct Case {
        const char* name;
        std::function<void(dvrsim::LiveHub&)> breakIt;
    };
    // The second case sends just a packet header: one type byte, then the length with its lowest
    // byte first, 0x000F4255 or 1,000,021. The session has to give up on the declared length
    // without waiting for the data. The string's size is passed explicitly because the literal
    // contains a zero byte.
    const Case cases[] = {
        {"flow dropped", [](dvrsim::LiveHub& live) { live.DropFlows(); }},
        {"packet above the limit", [](dvrsim::LiveHub& live) { live.SendRaw(std::string("\x01\x55\x42\x0F\x00", 5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartDevice();
        StartSession({0});
        ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_NEW_IMAGE, 0));
        c.breakIt(dvr->Live());
        ASSERT_TRUE(WaitEnded());
        // A broken flow gives the single error 0x8003 and no orderly-close notice, so the two
        // endings can be told apart.
        EXPECT_EQ(Errors(window), (Codes{{0x8003, 0}}));
        EXPECT_FALSE(window.Has(RMMSG_I_DATALINK_CLOSED));

        // The stream's restart runs a new session on the same object.
        window.Clear();
        // The window was cleared just before; otherwise the old picture notice of camera 0 would
        // satisfy the next wait without any new stream.
        ASSERT_TRUE(session->StartSession(settings));
        ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_NEW_IMAGE, 0));
        EXPECT_TRUE(Errors(window).empty());
        session.reset();
        window.Clear();
    }
}

TEST_F(LiveSessionTest, RefusesToPlayACameraWhoseCodecIsNotExactlyMpeg4) {
    for (const char* codec : {"JPEG", "mpg4"}) {
        SCOPED_TRACE(codec);
        StartDevice([&](dvrsim::DeviceState& s) { s.live.SetCodec(1, codec); });
        StartSession({0, 1});
        // Both outcomes are awaited, the refusal of camera 1 and the running of camera 0, before
        // the play requests are counted. A count taken earlier could miss a late one.
        ASSERT_TRUE(WaitForNotice(RMMSG_E_CHANNEL_PLAY, 1));
        ASSERT_TRUE(WaitRunning({0}));
        EXPECT_EQ(session->CameraStreamState(1), CAMERA_STREAM_STATE_STOP);
        EXPECT_EQ(Requests("/qaxil/crm/control/play").size(), 1u);
        EXPECT_EQ(session->StreamState(), STREAM_STATE_READY);
        session.reset();
        window.Clear();
    }
}

TEST_F(LiveSessionTest, StoppingDuringTheSecondHelloReportsNoHelloError) {
    StartDevice();
    // The first hello fails at once and the second is held, which puts the session inside its
    // second attempt when the stop comes.
    Fault("/qaxil/crm/hello", 500, 1);
    Fault("/qaxil/crm/hello", 0, 1);
    StartSession({0});
    ASSERT_TRUE(WaitForNotice(RMMSG_E_HELLO_COMMAND, 1));
    ASSERT_TRUE(window.WaitFor([&] { return dvr->Waiting() == 1; }));

    session->StopSession();
    window.Pump();
    // The first attempt's error stays, but the interrupted one adds neither {0x8000, 2} nor the
    // final -1.
    EXPECT_EQ(Errors(window), (Codes{{0x8000, 1}}));
    EXPECT_EQ(session->StreamState(), STREAM_STATE_STOP);
    EXPECT_EQ(session->RunResult(), 2);
    EXPECT_EQ(Requests("/qaxil/crm/hello").size(), 2u);
    dvr->Release();
}

TEST_F(LiveSessionTest, DropsACameraSwitchedOffAndRestartsOneWithItsNewResolution) {
    // Atomic because the handler writes them on the session thread while the test thread reads
    // them.
    std::atomic<int> ptzCommands{0};
    std::atomic<platform::ThreadId> commandThread{0};
    commands = [&](platform::Message& msg) {
        if (msg.message == tovik::LIVE_SESSION_PTZ_COMMAND && msg.lParam == 7) ++ptzCommands;
        commandThread = platform::CurrentThreadId();
    };
    StartDevice();
    StartSession({0, 1});
    ASSERT_TRUE(WaitRunning({0, 1}));

    // Commands of the stream object run on the session thread.
    ASSERT_TRUE(session->PostToSession(tovik::LIVE_SESSION_PTZ_COMMAND, 0, 7));
    ASSERT_TRUE(window.WaitFor([&] { return ptzCommands == 1; }));
    EXPECT_EQ(commandThread.load(), session->SessionThreadId());

    // Read while the camera still plays, to be compared with the handler the destroy request names
    // later.
    const int32_t handler1 = session->Store().CameraHandler(1);

    session->Store().SetCameraWanted(1, false);
    ASSERT_TRUE(session->PostToSession(tovik::LIVE_SESSION_STOP_CAMERA, 1, 0));
    // The journal is read once: a try still unanswered counts, and drops out
    // again when the answer is the authentication challenge.
    std::vector<dvrsim::JournalEntry> destroys;
    ASSERT_TRUE(window.WaitFor([&] {
        destroys = Requests("/qaxil/crm/control/destroy");
        return destroys.size() == 1;
    }));
    EXPECT_EQ(destroys[0].Header("Handler"), std::to_string(handler1));
    ASSERT_TRUE(window.WaitFor([&] { return session->CameraStreamState(1) == CAMERA_STREAM_STATE_STOP; }));

    // Without this the first configuration requests and the destroy of camera 1 would still be in
    // the journal, and the exact list below would not match.
    dvr->ClearJournal();
    ASSERT_TRUE(session->PostToSession(tovik::LIVE_SESSION_RESTART_CAMERA, 0, CAMERA_RESOLUTION_D1));
    // The device's own view is awaited: one camera left, now at 704 by 480, which also confirms
    // that camera 1 was not brought back by the restart.
    ASSERT_TRUE(window.WaitFor([&] {
        const auto played = dvr->Live().PlayedCameras();
        return played.size() == 1 && played[0].width == 704 && played[0].height == 480;
    }));
    EXPECT_EQ(Paths(*dvr), (std::vector<std::string>{"GET /qaxil/crm/control/destroy", "GET /qaxil/crm/control/config",
                                                     "GET /qaxil/crm/control/play"}));
    EXPECT_EQ(Requests("/qaxil/crm/control/config")[0].Header("Resolution"), "D1/VGA");
    ASSERT_TRUE(WaitRunning({0}));
    // The store may still hold a picture of the old size for a moment after the restart, so the
    // reading is repeated until one of the new size arrives.
    ASSERT_TRUE(window.WaitFor([&] {
        int width = 0, height = 0;
        dvrsim::FrameMarks marks;
        return ReadPicture(0, width, height, marks) && width == 704 && height == 480 && marks.camera == 0;
    }));
}

TEST_F(LiveSessionTest, AStopDuringACamerasRestartAsksTheDeviceNothingMore) {
    StartDevice();
    StartSession({0});
    ASSERT_TRUE(WaitRunning({0}));
    // The device does not answer the drop; the stop must not wait for it,
    // nor for a new configuration of the camera.
    Fault("/qaxil/crm/control/destroy", 0, 1);
    ASSERT_TRUE(session->PostToSession(tovik::LIVE_SESSION_RESTART_CAMERA, 0, CAMERA_RESOLUTION_D1));
    // Waiting until the device holds the destroy request places the stop in the middle of the
    // restart, between the drop and the new configuration.
    ASSERT_TRUE(window.WaitFor([&] { return dvr->Waiting() == 1; }));

    session->StopSession();
    window.Pump();
    EXPECT_EQ(session->StreamState(), STREAM_STATE_STOP);
    // The one configuration is that of the first start; a second would mean the restart went on
    // after the stop.
    EXPECT_EQ(Requests("/qaxil/crm/control/config").size(), 1u);
    EXPECT_TRUE(Errors(window).empty());
    dvr->Release();
}

TEST_F(LiveSessionTest, TurnsEventsStatusAndAnalyticsIntoNotices) {
    StartDevice();
    StartSession({});
    ASSERT_TRUE(WaitReady());
    // Takes the flow's first status notice now, ahead of the packets sent below.
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_STATUS_CHANGED));
    dvrsim::LiveHub& live = dvr->Live();

    // A notice one byte short is dropped; a whole one is asked about.
    live.SendPacket(dvrsim::kPacketEventNotice, std::string(127, 'x'));
    live.SendEventNotice(1, 4, 2, "Disk 1 full");
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_EVENT_TEXT));
    const auto queries = Requests("/qaxil/device/storage");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].query, "type=log&control=message-query&language=eng");
    EXPECT_EQ(queries[0].bodySize, 128u);
    // This refers into the window's own list, so it is valid until the next pump or Clear changes
    // that list.
    const EVENT_LOG_TEXT& asked = *window.Notices().back().text;
    EXPECT_EQ(asked.type, EVENT_WARNING);
    EXPECT_EQ(asked.source, HX_DISK);
    EXPECT_EQ(asked.content, "Disk 1 full");

    window.Clear();
    live.SendEventText(0, 5, "Door 3", true);
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_EVENT_TEXT));
    const EVENT_LOG_TEXT& read = *window.Notices().back().text;
    EXPECT_EQ(read.type, EVENT_INFO);
    EXPECT_EQ(read.source, HX_ALARM);
    EXPECT_EQ(read.content, "Door 3");
    // The window hands each text back through EventTextTaken, which brings the waiting count down
    // to zero again.
    EXPECT_EQ(session->EventTextsWaiting(), 0);

    // Analytics arrive as copies of their packets; an unknown kind is
    // passed over without ending the flow.
    window.Clear();
    live.SendPacket(99, "unknown");
    // The sizes include the 5-byte header: 47 is 42 bytes of data plus 5, and 141 is 136 plus 5.
    const std::pair<uint8_t, std::size_t> analytics[] = {{8, 47}, {9, 141}, {16, 141}, {17, 87}};
    for (const auto& [type, size] : analytics) live.SendAnalytics(type, 3);
    // Sent last as a marker. Packets of one flow are handled in order, so once its notice is here
    // the analytics before it have been handled as well.
    live.SendPacket(dvrsim::kPacketSetupChanged, "");
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_SETUP_CHANGED));
    for (const auto& [type, size] : analytics) {
        SCOPED_TRACE(int(type));
        const WPARAM code = type == 8 ? 0x9004 : type == 9 ? 0x9005 : type == 16 ? 0x9006 : 0x9007;
        auto it = std::find_if(window.Notices().begin(), window.Notices().end(), [&](const auto& n) { return n.code == code; });
        ASSERT_NE(it, window.Notices().end());
        ASSERT_EQ(it->packet.size(), size);
        EXPECT_EQ(it->packet[0], type);
        // Index 5 is the first byte after the header of type and length.
        EXPECT_EQ(it->packet[5], 3);  // the camera
    }

    // Status words and the DI/DO word.
    window.Clear();
    live.SetStatusWord(1, 0x30);
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_STATUS_CHANGED));
    DEVICE_STATUS status;
    session->Store().StatusBlock().CopyDeviceStatus(&status);
    EXPECT_EQ(status.CameraStatus[1], CAMERA_STATUS_NORMAL);
    EXPECT_EQ(status.CameraEventFlags[1], CAMERA_EVENT_FLAG_MOTION);
    // The notice of the status word just checked has the same code, so it must go before the DI/DO
    // change is awaited.
    window.Clear();
    live.SetDido(0x00010002);
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_STATUS_CHANGED));
    session->Store().StatusBlock().CopyDeviceStatus(&status);
    EXPECT_EQ(status.Dido, 0x00010002u);
    EXPECT_EQ(session->StreamState(), STREAM_STATE_READY);
    EXPECT_TRUE(Errors(window).empty());
}

TEST_F(LiveSessionTest, AStopEndsAnEventTextQueryTheDeviceHoldsBack) {
    StartDevice();
    StartSession({});
    ASSERT_TRUE(WaitReady());
    Fault("/qaxil/device/storage", 0);
    dvr->Live().SendEventNotice(1, 4, 2, "Disk 1 full");
    ASSERT_TRUE(window.WaitFor([&] { return dvr->Waiting() == 1; }));

    // Left alone, the query would hold the stop for its two-minute receive
    // limit.
    auto stopped = std::async(std::launch::async, [&] { session->StopSession(); });
    const bool inTime = stopped.wait_for(kRealWait) == std::future_status::ready;
    dvr->Release();
    stopped.wait();
    ASSERT_TRUE(inTime) << "the stop waited for the device's reply";
    window.Pump();
    EXPECT_EQ(session->StreamState(), STREAM_STATE_STOP);
    EXPECT_EQ(session->EventTextsWaiting(), 0);
    EXPECT_TRUE(Errors(window).empty());
}

TEST_F(LiveSessionTest, KeepsAQuietFlowOpenForAsLongAsItsKeepAlivesAreAnswered) {
    StartDevice();
    StartSession({});
    ASSERT_TRUE(WaitReady());
    // The flow's first status packet is the last byte it sends.
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_STATUS_CHANGED));

    // The search for "/" can bring back other requests too, so entries whose path is exactly "/"
    // are picked out.
    auto keepAlives = [&] {
        std::vector<dvrsim::JournalEntry> out;
        for (const auto& e : Requests("/")) {
            if (e.path == "/") out.push_back(e);
        }
        return out;
    };
    // One keep-alive per interval of silence, each on a connection of its
    // own, for five intervals: the flow stays.
    // (A session slow to take an answer sees the next interval start later;
    // the clock then moves once more.)
    std::size_t want = 1;
    // `want` is the number of keep-alives expected next and moves on once that many have been
    // seen. After the fifth it is 6 and the loop ends, which is what the assertion below checks. A
    // round that sees nothing new within 2 seconds just advances the clock again, up to 20 times.
    for (int round = 0; round < 20 && want <= 5; ++round) {
        clock.Advance(10s);
        if (window.WaitFor([&] { return keepAlives().size() >= want; }, 2s)) ++want;
    }
    ASSERT_GT(want, 5u);
    const auto sent = keepAlives();
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_NE(sent[0].connection, Requests("/qaxil/crm/dataflow/open")[0].connection);
    EXPECT_EQ(session->StreamState(), STREAM_STATE_READY);
    EXPECT_TRUE(Errors(window).empty());
    // Still one flow, and no error in between, so the session has kept the first one and not
    // opened another.
    EXPECT_EQ(dvr->Live().OpenFlowCount(), 1u);
}

TEST_F(LiveSessionTest, ClosesTheFlowWhenAKeepAliveIsNotAnswered) {
    StartDevice();
    tovik::LiveSessionTimings timings;
    timings.dataLink.keepAliveWatchdog = 300ms;
    StartSession({}, timings);
    ASSERT_TRUE(WaitReady());
    ASSERT_TRUE(WaitForNotice(tovik::LIVE_NOTICE_STATUS_CHANGED));
    // The prefix "/" fits every path, so from here on each GET is held. It is added once the flow
    // is up, so that the start itself is not disturbed.
    Fault("/", 0, -1, "GET");

    // One interval of silence makes a keep-alive due; the held answer then leaves the watchdog to
    // end the session.
    clock.Advance(10s);
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(Errors(window), (Codes{{0x8003, 0}}));
    dvr->ClearFaults();
    dvr->Release();
}

TEST_F(LiveSessionTest, TriesAgainWhenTheDeviceDoesNotAnswerTheFlowRequestInTime) {
    StartDevice();
    Fault("/qaxil/crm/dataflow/open", 0, 1);
    StartSession({0});
    // The request has to be with the device before the clock moves, or the advance would pass
    // before its time limit had begun.
    ASSERT_TRUE(window.WaitFor([&] { return dvr->Waiting() == 1; }));
    clock.Advance(2s);
    ASSERT_TRUE(WaitRunning({0}));
    // One error for the first attempt and then a running camera: the retry succeeded, so no final
    // -1 follows.
    EXPECT_EQ(Errors(window), (Codes{{0x8001, 1}}));
    EXPECT_EQ(Requests("/qaxil/crm/dataflow/open").size(), 2u);
    dvr->Release();
}

TEST(LivePacketRouting, DropsPacketsShorterThanTheirLayout) {
    struct Case {
        uint8_t type;
        std::size_t whole;
        WPARAM notice;
    };
    // `whole` counts the data without the 5-byte header. Each size is tried one byte short and
    // then complete, and the notice may appear for the complete one alone.
    const Case cases[] = {
        {2, 68, 0x9000}, {4, 132, 0x9000}, {5, 260, 0x9000}, {8, 42, 0x9004}, {9, 136, 0x9005}, {16, 136, 0x9006}, {17, 82, 0x9007},
    };
    StreamWindow window;
    for (const Case& c : cases) {
        for (const std::size_t size : {c.whole - 1, c.whole}) {
            SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", " << size << " bytes");
            // A fresh session for every size keeps its status words at their initial values. A
            // status equal to the stored one might post nothing and would look like a dropped
            // packet.
            CLiveSession session(window.handle());
            // The length is written lowest byte first; two bytes are enough here, as 260 becomes
            // 4, 1, 0, 0.
            std::vector<uint8_t> packet = {c.type, uint8_t(size), uint8_t(size >> 8), 0, 0};
            packet.resize(5 + size, 0x11);  // every status word differs from the initial one
            window.Clear();
            // A short packet is dropped without ending the flow, so the answer is true for both
            // sizes.
            EXPECT_TRUE(session.OnDataLinkData(packet.data(), packet.size()));
            window.Pump();
            EXPECT_EQ(window.Has(c.notice), size == c.whole);
        }
    }
}

TEST(LivePacketRouting, EndsTheFlowOnAPacketAboveTheLimitButNotOnAnUnknownKind) {
    StreamWindow window;
    CLiveSession session(window.handle());
    // Two packets in one buffer: kind 42 with 3 bytes of data, then kind 7 with none. The setup
    // notice arrives only if the unknown packet is skipped by exactly its declared length.
    const uint8_t unknown[] = {42, 3, 0, 0, 0, 1, 2, 3, 7, 0, 0, 0, 0};
    EXPECT_TRUE(session.OnDataLinkData(unknown, sizeof unknown));
    window.Pump();
    EXPECT_TRUE(window.Has(tovik::LIVE_NOTICE_SETUP_CHANGED));
    // A header alone, declaring 1,000,021 bytes. False tells the caller to end the flow, and it
    // comes before any of that data has arrived.
    const uint8_t oversized[] = {1, 0x55, 0x42, 0x0F, 0x00};
    EXPECT_FALSE(session.OnDataLinkData(oversized, sizeof oversized));
}

namespace {

TEST_F(LiveSessionTest, AFloodOfEventNoticesQueuesNoMoreThanItsLimit) {
    StartDevice();
    // The session thread is kept busy in its hello, so nothing it is sent
    // is taken meanwhile.
    dvrsim::Fault hold;
    // The hello is held open, and the test waits until the device confirms it before sending the
    // flood.
    hold.pathPrefix = "/qaxil/crm/hello";
    hold.hold = true;
    dvr->AddFault(hold);
    StartSession({});
    ASSERT_TRUE(window.WaitFor([&] { return dvr->Holding() == 1; }));

    constexpr int kNotices = 100000;
    // A complete event notice of kind 3: its length byte says 128, and 128 bytes of filler follow
    // the header.
    std::vector<uint8_t> packet = {3, 128, 0, 0, 0};
    packet.resize(5 + 128, 0x21);
    // Fed directly from the test thread, without a flow. Each call returns true, so a full queue
    // costs the notice and not the connection.
    for (int i = 0; i < kNotices; ++i) ASSERT_TRUE(session->OnDataLinkData(packet.data(), packet.size()));
    // The three counters must agree: the queue is full, it never stood above the limit, and every
    // notice beyond the limit was counted as dropped.
    EXPECT_EQ(session->QueuedEventBlocks(), tovik::kMaxQueuedEventBlocks);
    EXPECT_EQ(session->QueuedEventBlocksHighWater(), tovik::kMaxQueuedEventBlocks);
    EXPECT_EQ(session->DroppedEventBlocks(), kNotices - tovik::kMaxQueuedEventBlocks);

    // The stop has to work with the queue full and the hello still unanswered.
    session->StopSession();
    EXPECT_EQ(session->StreamState(), STREAM_STATE_STOP);
}

}  // namespace
