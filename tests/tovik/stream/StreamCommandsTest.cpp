// PTZ and output commands through the stream against the simulated DVR:
// the requests they make and the status their events carry.
#include "StreamTestSupport.h"

#include "tovik/live/stream/StreamCommands.h"

using platform::ComPtr;
using namespace stream_test;

namespace {

// Each test starts with a stream that is already streaming. A command returns S_OK once it is
// accepted and reports its outcome later as an event, so the tests issue commands through Run,
// which pairs the two, and then read the request the device logged.
class StreamCommands : public StreamFixture {
protected:
    void SetUp() override {
        dvrsim::DeviceState state = Device(4);
        // These three entries are the outputs that get_DOCount is expected to report as 3.
        state.dido = {{1, 1}, {2, 2}, {3, 3}};
        Open(state);
        ASSERT_EQ(stream->Play(), S_OK);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs
        // commands without a ready session.
        ASSERT_TRUE(WaitReady());
    }

    // Runs a command and waits for its one event.
    Event Run(const std::function<HRESULT()>& command) {
        // Taken before the command is given, so an event left by an earlier command cannot pass
        // for this one's.
        const std::size_t before = sink->events.size();
        EXPECT_EQ(command(), S_OK);
        // Session notices may arrive in between, so the search goes by name. Either command event
        // ends the wait; the caller's comparison then tells whether it was the right one.
        EXPECT_TRUE(WaitFor([&] {
            for (std::size_t i = before; i < sink->events.size(); ++i) {
                if (sink->events[i].name == "OnPTZStatusInfo" || sink->events[i].name == "OnDOStatusInfo") return true;
            }
            return false;
        }));
        for (std::size_t i = before; i < sink->events.size(); ++i) {
            if (sink->events[i].name == "OnPTZStatusInfo" || sink->events[i].name == "OnDOStatusInfo") return sink->events[i];
        }
        // Reached only when the wait has failed. The placeholder equals no expected event, so the
        // caller's comparison fails too.
        return Event("none");
    }
    std::string LastQuery(const std::string& path) {
        const auto requests = dvr->Requests(path);
        return requests.empty() ? "" : requests.back().query;
    }
};

}  // namespace

TEST_F(StreamCommands, SendEachCommandWithItsWordAndReportItsCode) {
    using Move = HRESULT (IRemoteMonitorStream::*)(long, long);
    // The word goes to the device in the query, while the code comes back in the event.
    struct Case {
        Move call;
        const char* word;
        long code;
    };
    const Case moves[] = {
        {&IRemoteMonitorStream::CameraLeft, "left", 1},
        {&IRemoteMonitorStream::CameraRight, "right", 2},
        {&IRemoteMonitorStream::CameraUp, "up", 3},
        {&IRemoteMonitorStream::CameraDown, "down", 4},
        {&IRemoteMonitorStream::CameraFocusNear, "focus-near", 5},
        {&IRemoteMonitorStream::CameraFocusFar, "focus-far", 6},
        {&IRemoteMonitorStream::CameraAutoFocus, "auto-focus", 7},
        {&IRemoteMonitorStream::CameraZoomIn, "zoom-in", 8},
        {&IRemoteMonitorStream::CameraZoomOut, "zoom-out", 9},
        {&IRemoteMonitorStream::CameraAutoPanStart, "autopan-start", 10},
        {&IRemoteMonitorStream::CameraAutoPanStop, "autopan-stop", 11},
    };
    IRemoteMonitorStream* s = stream.get();
    for (const Case& c : moves) {
        SCOPED_TRACE(c.word);
        // Gives neighbouring commands different speeds within 1 to 10, so a stale query is
        // noticed: code 1 gets 2, code 9 gets 10, code 10 gets 1 and code 11 gets 2.
        const long speed = c.code % 10 + 1;
        EXPECT_EQ(Run([&] { return (s->*c.call)(2, speed); }), Event("OnPTZStatusInfo", RMINFO_UPDATE_OK, c.code, 2));
        EXPECT_EQ(LastQuery("/qaxil/misc/ptz"),
                  std::string("channel=2&command=") + c.word + "&arg0=" + std::to_string(speed));
    }

    // Presets go as far as the camera has them, beyond the speeds' 10.
    long presets = 0;
    ASSERT_EQ(s->CameraMaxPresetPoint(1, &presets), S_OK);
    ASSERT_EQ(presets, 16);
    // Refused by its return value, one past the 16 just queried. Run would not do here, since it
    // expects S_OK and waits for an event.
    EXPECT_EQ(s->CameraPreset(1, 17), E_INVALIDARG);
    // The two twelves differ in meaning: in the event 12 is the command's code, between
    // autopan-stop's 11 and info's 13, while arg0=12 in the query is the preset number.
    EXPECT_EQ(Run([&] { return s->CameraPreset(1, 12); }), Event("OnPTZStatusInfo", RMINFO_UPDATE_OK, 12, 1));
    EXPECT_EQ(LastQuery("/qaxil/misc/ptz"), "channel=1&command=preset&arg0=12");

    const struct {
        Move call;
        const char* word;
        long code;
    } outputs[] = {{&IRemoteMonitorStream::DOInfo, "info", 13},
                   {&IRemoteMonitorStream::DOWarn, "warn", 14},
                   {&IRemoteMonitorStream::DOError, "error", 15}};
    for (const auto& c : outputs) {
        SCOPED_TRACE(c.word);
        // The first argument is the output and the second the duration in seconds, as the query
        // below shows.
        EXPECT_EQ(Run([&] { return (s->*c.call)(2, 0); }), Event("OnDOStatusInfo", RMINFO_UPDATE_OK, c.code, 2));
        EXPECT_EQ(LastQuery("/qaxil/device/do"),
                  std::string("event-type=") + c.word + "&control=trigger&do=2&duration-sec=0");
    }

    // Credentials travel as HTTP authentication only.
    for (const auto& e : dvr->Requests("/qaxil/")) {
        EXPECT_EQ(e.query.find("admin"), std::string::npos);
        EXPECT_EQ(e.query.find("p\xC3\xA4ss"), std::string::npos);
    }
}

TEST_F(StreamCommands, ReportTheDevicesAnswerAsTheStatus) {
    IRemoteMonitorStream* s = stream.get();
    // Returns an action for the table to run later. The result code it sets is not undone after a
    // case, unlike faults and credentials, so it lasts until another case replaces it; the last
    // case still runs with no result header.
    auto result = [&](std::optional<int> code) {
        return [this, code] { dvr->Update([code](dvrsim::DeviceState& st) { st.resultCode = code; }); };
    };
    auto fault = [&](int status) {
        return [this, status] {
            dvrsim::Fault f;
            f.pathPrefix = "/qaxil/";
            f.method = "GET";
            f.status = status;
            f.times = 1;
            dvr->AddFault(f);
        };
    };
    // Commands take the credentials of the moment they are given.
    const std::string port = std::to_string(dvr->Port());
    auto wrongPassword = [this, port] { stream->ConnectTo("127.0.0.1", port, "admin", "wrong"); };
    struct Case {
        const char* name;
        std::function<void()> device;
        long status;
    };
    // The reply names result 309 but breaks off after 10 bytes, short of its 100-byte body. The
    // broken transfer must win over the header, giving a network error.
    auto cutWith309 = [this] {
        dvrsim::Fault f;
        f.pathPrefix = "/qaxil/";
        f.method = "GET";
        f.headers = {{"RIZOD-Result", "309"}};
        f.replaceBody = true;
        f.body = std::string(100, 'x');
        f.closeAfterBytes = 10;
        f.times = 1;
        dvr->AddFault(f);
    };
    const Case cases[] = {
        {"accepted with result 2", result(2), RMINFO_UPDATE_OK},
        {"reply cut short, result 309", cutWith309, RMINFO_NETWORK_ERROR},
        {"refused with result 3", result(3), 3},
        {"refused with result 7", result(7), 7},
        {"no result header", result(std::nullopt), RMINFO_UNKNOWN_ERROR},
        {"authentication refused", wrongPassword, RMINFO_AUTH_ERROR},
        {"another status", fault(500), RMINFO_INFO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.device();
        EXPECT_EQ(Run([&] { return s->CameraUp(0, 3); }), Event("OnPTZStatusInfo", c.status, 3, 0));
        // The device is prepared again before the second command, because a fault with times = 1
        // is used up by the first.
        c.device();
        EXPECT_EQ(Run([&] { return s->DOWarn(1, 5); }), Event("OnDOStatusInfo", c.status, 14, 1));
        dvr->ClearFaults();
        s->ConnectTo("127.0.0.1", port, "admin", "p\xC3\xA4ss");
    }

    // A device that cannot be reached: the session's own flow goes on.
    dvrsim::DvrServer gone{dvrsim::DeviceState{}};
    // Starting a server and stopping it again yields a port number on which nothing listens any
    // more.
    ASSERT_TRUE(gone.Start());
    const int unused = gone.Port();
    gone.Stop();
    ASSERT_EQ(s->ConnectTo("127.0.0.1", std::to_string(unused), "admin", "admin"), S_OK);
    EXPECT_EQ(Run([&] { return s->CameraDown(3, 1); }), Event("OnPTZStatusInfo", RMINFO_NETWORK_ERROR, 4, 3));
    EXPECT_EQ(Run([&] { return s->DOInfo(3, 1); }), Event("OnDOStatusInfo", RMINFO_NETWORK_ERROR, 13, 3));
}

TEST_F(StreamCommands, AnswerTheQueriesOnTheCallersThread) {
    // Changed after the session has started, so the queries must report the device as it is now,
    // not as it was when play began.
    dvr->Update([](dvrsim::DeviceState& s) {
        s.cameras[1].ptz.present = false;
        s.cameras[2].ptz.autopan = 0;
        s.mac = "00:1C:4A:12:34:56";
    });
    IRemoteMonitorStream* s = stream.get();
    long enabled = -1, autopan = -1, outputs = -1;
    EXPECT_EQ(s->CameraPTZStatus(0, &enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(s->CameraPTZStatus(1, &enabled), S_OK);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(s->CameraAutoPanIsSupp(0, &autopan), S_OK);
    EXPECT_EQ(autopan, 1);
    EXPECT_EQ(s->CameraAutoPanIsSupp(2, &autopan), S_OK);
    EXPECT_EQ(autopan, 0);
    EXPECT_EQ(s->get_DOCount(&outputs), S_OK);
    EXPECT_EQ(outputs, 3);
    std::string mac;
    EXPECT_EQ(s->get_EthernetMac(&mac), S_OK);
    EXPECT_EQ(mac, "00:1C:4A:12:34:56");
    // A camera without PTZ has no presets, and a failed query forgets them.
    long presets = -1;
    EXPECT_EQ(s->CameraMaxPresetPoint(0, &presets), S_OK);
    EXPECT_EQ(presets, 16);
    EXPECT_EQ(s->CameraMaxPresetPoint(1, &presets), S_OK);
    EXPECT_EQ(presets, 0);
    // Camera 0 had 16 presets a moment ago, yet preset 1 is refused: the limit checked is the one
    // from the latest query, camera 1's 0.
    EXPECT_EQ(s->CameraPreset(0, 1), E_INVALIDARG);
    EXPECT_TRUE(sink->Named("OnPTZStatusInfo").empty()) << "queries fire no events";
}

TEST_F(StreamCommands, EveryQueuedCommandEndsInOneEventEvenWhenTheSessionEnds) {
    // The device holds the first command; a second waits behind it.
    dvrsim::Fault held;
    held.pathPrefix = "/qaxil/misc/ptz";
    // Far longer than the test runs, so only Stop or Release can end the wait.
    held.delayBeforeHeaders = std::chrono::hours(1);
    dvr->AddFault(held);
    IRemoteMonitorStream* s = stream.get();
    ASSERT_EQ(s->CameraLeft(0, 1), S_OK);
    ASSERT_EQ(s->DOInfo(1, 2), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1; }));

    // Stop does not wait for the device, and reports both before it returns.
    ASSERT_EQ(s->Stop(), S_OK);
    // Compared without a Pump after Stop, so the events must have been delivered inside it. The
    // unsent output command gets its event as well.
    EXPECT_EQ(sink->Named("OnPTZStatusInfo"), (std::vector<Event>{{"OnPTZStatusInfo", RMINFO_NETWORK_ERROR, 1, 0}}));
    EXPECT_EQ(sink->Named("OnDOStatusInfo"), (std::vector<Event>{{"OnDOStatusInfo", RMINFO_NETWORK_ERROR, 13, 1}}));
    EXPECT_TRUE(dvr->Requests("/qaxil/device/do").empty());
    dvr->Release();
    Pump();
    // The late reply to the released command must not add a third event.
    EXPECT_EQ(sink->Count("OnPTZStatusInfo") + sink->Count("OnDOStatusInfo"), 2u);
}

TEST(StreamCommandReplies, StatusOfAFinishedExchange) {
    struct Case {
        bool sent;
        int linkStatus;
        long judged;
        long status;
    };
    // The judged status stands when the exchange succeeded or the device refused it, so a refusal
    // judged 3 stays 3. With the other link errors the judgement is dropped, and even
    // RMINFO_AUTH_ERROR becomes a network error.
    const Case cases[] = {
        {true, LINK_SUCCESS, RMINFO_UPDATE_OK, RMINFO_UPDATE_OK},
        {false, LINK_E_REFUSED, 3, 3},
        {false, LINK_E_RESULT_309, RMINFO_AUTH_ERROR, RMINFO_NETWORK_ERROR},
        {false, LINK_E_CONNECT, RMINFO_UNKNOWN_ERROR, RMINFO_NETWORK_ERROR},
        {false, LINK_E_WATCHDOG, RMINFO_UNKNOWN_ERROR, RMINFO_NETWORK_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linkStatus);
        EXPECT_EQ(tovik::CommandStatus(c.sent, c.linkStatus, c.judged), c.status);
    }
    // Codes 1 to 15 have words; 0 and 16 lie just outside and give an empty string, not a null
    // pointer.
    EXPECT_STREQ(tovik::DeviceCommandWord(0), "");
    EXPECT_STREQ(tovik::DeviceCommandWord(16), "");
    // Building the path checks no ranges: channel 70 goes in as it is, and the unknown code 99
    // leaves the command empty.
    EXPECT_EQ(tovik::PtzCommandPath(70, 99, 4), "/qaxil/misc/ptz?channel=70&command=&arg0=4");
}
