/*
 * Sends remote commands to a simulated device and checks the request that arrived, the event fired
 * and the status kept. Commands are synchronous: the event fires on the caller's thread before the
 * call returns, so the tests read the sink straight away without waiting. S_OK only says that a
 * command was tried; what the device or the network made of it is the status. A move with a
 * refused argument sends nothing, fires nothing and keeps the last status. Faults and device state
 * persist in the simulator, so the table tests reset them for each case.
 */
#include <thread>

#include "RemoteTestSupport.h"
#include "tovik/remote/RemoteControl.h"

using namespace remote_test;

namespace {

// One fired event; the defaulted comparison covers all three values, so a test checks an event
// with a single EXPECT_EQ.
struct StatusEvent {
    long status;
    long command;
    long camera;
    bool operator==(const StatusEvent&) const = default;
};

class ControlSink : public platform::ComObject<ControlSink, _IRemoteControlEvents> {
public:
    HRESULT OnStatusInfo(long StatusCode, long Command, long Camera) override {
        EXPECT_EQ(std::this_thread::get_id(), owner) << "events fire on the caller's thread";
        events.push_back({StatusCode, Command, Camera});
        return S_OK;
    }
    // Taken when the sink is made, which Advise does on the test's own thread, the one that later
    // issues the commands.
    std::thread::id owner = std::this_thread::get_id();
    std::vector<StatusEvent> events;
};

class RemoteControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dvr.Start());
        control = Create<IRemoteControl>(CLSID_RemoteControl);
        ASSERT_TRUE(control);
        // Attached before ConnectTo, so that no event of the connection or of a later command is
        // missed.
        sink = Advise<ControlSink>(control.get(), DIID__IRemoteControlEvents);
        ASSERT_EQ(control->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword), S_OK);
    }

    long Status() {
        long status = 0;
        EXPECT_EQ(control->get_LastCommandStatus(&status), S_OK);
        return status;
    }

    // Requests the device answered, its authentication challenges left out.
    std::size_t Sent() {
        std::size_t n = 0;
        // The comparison adds 1 for each entry that isn't a 401 and 0 for the others.
        for (const auto& r : dvr.Requests()) n += r.status != 401;
        return n;
    }

    // The last request the device saw, or an empty path when none.
    dvrsim::JournalEntry LastRequest() {
        auto requests = dvr.Requests();
        return requests.empty() ? dvrsim::JournalEntry{} : requests.back();
    }

    // Declared first and so destroyed last: the control is released while its server still exists.
    dvrsim::DvrServer dvr{Device()};
    platform::ComPtr<IRemoteControl> control;
    platform::ComPtr<ControlSink> sink;
};

TEST_F(RemoteControlTest, EachPtzCommandSendsItsWordAndReportsItsNumber) {
    using Method = HRESULT (IRemoteControl::*)(long, long);
    // The order of the rows matters: the expected command number is the row's position counted
    // from 1, so left is 1, zoom-in 8 and autopan-stop 11. A row put in between would shift all
    // that follow.
    const struct {
        Method method;
        const char* word;
    } commands[] = {
        {&IRemoteControl::CameraLeft, "left"},          {&IRemoteControl::CameraRight, "right"},
        {&IRemoteControl::CameraUp, "up"},              {&IRemoteControl::CameraDown, "down"},
        {&IRemoteControl::CameraFocusNear, "focus-near"}, {&IRemoteControl::CameraFocusFar, "focus-far"},
        {&IRemoteControl::CameraAutoFocus, "auto-focus"}, {&IRemoteControl::CameraZoomIn, "zoom-in"},
        {&IRemoteControl::CameraZoomOut, "zoom-out"},   {&IRemoteControl::CameraAutoPanStart, "autopan-start"},
        {&IRemoteControl::CameraAutoPanStop, "autopan-stop"},
    };
    long number = 1;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.word);
        // Calls the method through the member pointer with camera 2 and argument 7, which must
        // come back as channel and arg0 in the query.
        ASSERT_EQ(((*control).*c.method)(2, 7), S_OK);
        EXPECT_EQ(LastRequest().path, "/qaxil/misc/ptz");
        EXPECT_EQ(LastRequest().query, std::string("channel=2&command=") + c.word + "&arg0=7");
        ASSERT_FALSE(sink->events.empty());
        EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_UPDATE_OK, number, 2}));
        EXPECT_EQ(Status(), RMINFO_UPDATE_OK);
        ++number;
    }
    // One event for each of the eleven rows and none besides.
    EXPECT_EQ(sink->events.size(), 11u);
}

TEST_F(RemoteControlTest, MoveSpeedsOutsideOneToTenAreRefusedWithoutARequest) {
    using Method = HRESULT (IRemoteControl::*)(long, long);
    for (Method move : {&IRemoteControl::CameraLeft, &IRemoteControl::CameraRight, &IRemoteControl::CameraUp,
                        &IRemoteControl::CameraDown}) {
        // The values just outside the range 1 to 10, and a negative one.
        for (long speed : {0L, 11L, -1L}) {
            EXPECT_EQ(((*control).*move)(1, speed), E_INVALIDARG) << speed;
        }
        EXPECT_EQ(((*control).*move)(1, 10), S_OK);
        EXPECT_EQ(((*control).*move)(1, 1), S_OK);
    }
    // Four directions with two valid speeds each make 8; the twelve refused calls add neither a
    // request nor an event.
    EXPECT_EQ(Sent(), 8u) << "only the valid speeds reached the device";
    EXPECT_EQ(sink->events.size(), 8u);

    // Focus, zoom and auto-pan pass any speed on.
    EXPECT_EQ(control->CameraZoomIn(1, 0), S_OK);
    EXPECT_EQ(LastRequest().query, "channel=1&command=zoom-in&arg0=0");
    EXPECT_EQ(control->CameraAutoPanStart(1, 99), S_OK);
    EXPECT_EQ(LastRequest().query, "channel=1&command=autopan-start&arg0=99");
}

TEST_F(RemoteControlTest, ARefusedArgumentKeepsTheLastStatus) {
    EXPECT_EQ(Status(), RMINFO_INIT);
    // Camera 0 exists, so it is the speed of 0 that is refused.
    EXPECT_EQ(control->CameraLeft(0, 0), E_INVALIDARG);
    EXPECT_EQ(Status(), RMINFO_INIT);
    EXPECT_TRUE(sink->events.empty());
    EXPECT_TRUE(dvr.Requests().empty());
}

TEST_F(RemoteControlTest, PresetsAreRefusedUntilAPtzStatusToldTheirNumber) {
    // Even 1, valid later on, is refused while the number of presets is unknown.
    for (long point : {0L, 1L, 16L}) EXPECT_EQ(control->CameraPreset(0, point), E_INVALIDARG);
    EXPECT_TRUE(dvr.Requests().empty());

    // A value no reply gives, so that the 1 below must have been written by the call.
    long enabled = -5;
    ASSERT_EQ(control->CameraPTZStatus(0, &enabled), S_OK);
    EXPECT_EQ(enabled, 1);
    long count = 0;
    ASSERT_EQ(control->get_MaxPresetPoint(&count), S_OK);
    EXPECT_EQ(count, 16);

    EXPECT_EQ(control->CameraPreset(0, 0), E_INVALIDARG);
    EXPECT_EQ(control->CameraPreset(0, 17), E_INVALIDARG);
    // The count was learned from camera 0 and is applied to camera 3: it is kept once for the
    // control, not per camera. Presets run from 1 to the count, 16 included and 17 not.
    ASSERT_EQ(control->CameraPreset(3, 16), S_OK);
    EXPECT_EQ(LastRequest().query, "channel=3&command=preset&arg0=16");
    EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_UPDATE_OK, RemoteControl::kCommandPreset, 3}));
}

TEST_F(RemoteControlTest, TheDevicesResultHeaderDecidesTheStatus) {
    struct Case {
        const char* name;
        std::optional<int> result;  // "RIZOD-Result"; none: left out
        int httpStatus;             // 0: the route answers
        long status;
    };
    // 0, 2, 5 and 309 all count as accepted, and any other number becomes the status unchanged. A
    // missing header and an HTTP error have statuses of their own.
    const Case cases[] = {
        {"0 accepted", 0, 0, RMINFO_UPDATE_OK},
        {"2 accepted", 2, 0, RMINFO_UPDATE_OK},
        {"5 accepted", 5, 0, RMINFO_UPDATE_OK},
        {"309 accepted", 309, 0, RMINFO_UPDATE_OK},
        {"1 passed on", 1, 0, 1},
        {"3 passed on", 3, 0, 3},
        {"4 passed on", 4, 0, 4},
        {"7 passed on", 7, 0, 7},
        {"header missing", std::nullopt, 0, RMINFO_UNKNOWN_ERROR},
        {"login refused", 0, 401, RMINFO_AUTH_ERROR},
        {"server error", 0, 500, RMINFO_INFO_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault of the row before would otherwise answer this one too.
        dvr.ClearFaults();
        dvr.Update([&](dvrsim::DeviceState& s) { s.resultCode = c.result; });
        if (c.httpStatus) {
            dvrsim::Fault fault;
            fault.status = c.httpStatus;
            dvr.AddFault(fault);
        }
        const std::size_t before = sink->events.size();
        ASSERT_EQ(control->DOTrigger("alarm", 2, 5), S_OK);
        ASSERT_EQ(sink->events.size(), before + 1) << "one event, fired before the call returned";
        // For a trigger the event's last value is the output number given to DOTrigger, here 2,
        // and not a camera.
        EXPECT_EQ(sink->events.back(), (StatusEvent{c.status, RemoteControl::kCommandDevice, 2}));
        EXPECT_EQ(Status(), c.status);
    }
}

// The handler's status is reported only for a reply it refused with the
// link's -8; one carrying "RIZOD-Result: 309" leaves the link at -10, which
// is a failed exchange like any other.
TEST_F(RemoteControlTest, ARefusedReplyCarrying309IsAFailedExchange) {
    struct Case {
        const char* name;
        int httpStatus;       // 0: the route answers
        long long cutAfter;   // -1: the whole body arrives
        long status;
    };
    // Without the 309 header the same 401 and 500 give RMINFO_AUTH_ERROR and RMINFO_INFO_ERROR, as
    // the table of the test before shows; with it both become a network error.
    const Case cases[] = {
        {"login refused", 401, -1, RMINFO_NETWORK_ERROR},
        {"server error", 500, -1, RMINFO_NETWORK_ERROR},
        {"reply cut short", 0, 10, RMINFO_NETWORK_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr.ClearFaults();
        dvrsim::Fault fault;
        fault.status = c.httpStatus;
        fault.headers = {{"RIZOD-Result", "309"}};
        fault.replaceBody = true;
        fault.body = std::string(100, 'x');
        // In the last row the connection closes after 10 of the body's 100 bytes.
        fault.closeAfterBytes = c.cutAfter;
        dvr.AddFault(fault);
        ASSERT_EQ(control->CameraZoomIn(1, 2), S_OK);
        // 8 is the number of zoom-in.
        EXPECT_EQ(sink->events.back(), (StatusEvent{c.status, 8, 1}));
        long enabled = -5;
        // The fault is still in place, so the status query meets the same reply and must end in
        // the same way as a plain command.
        ASSERT_EQ(control->CameraPTZStatus(1, &enabled), S_OK);
        EXPECT_EQ(sink->events.back(), (StatusEvent{c.status, RemoteControl::kCommandPtzStatus, 1}));
    }
}

TEST_F(RemoteControlTest, PtzStatusReadsItsReplyAttributeByAttribute) {
    struct Case {
        const char* name;
        std::string body;  // empty: the simulator's own reply
        long camera;
        long status;
        long enabled;
        long maxPreset;  // kept from the reply before when it lacks one
        long autopan;
    };
    // The rows build on each other, because a reply without a preset count leaves the last one
    // standing: the 8 read in the fifth row is still expected in the last. Auto-pan isn't carried
    // over and returns to -1. A status for another channel gives enabled 0, yet the reply counts
    // as good and its capabilities are taken. Without a status element the capabilities aren't
    // read at all, so the 3 offered there doesn't replace the 8.
    const Case cases[] = {
        {"simulator's reply", "", 2, RMINFO_UPDATE_OK, 1, 16, 1},
        {"max_preset in place of preset",
         "<ptz><status enable=\"1\" channel=\"2\"/><capabilities max_preset=\"9\" autopan=\"0\"/></ptz>", 2,
         RMINFO_UPDATE_OK, 1, 9, 0},
        {"another channel", "<ptz><status enable=\"1\" channel=\"3\"/><capabilities preset=\"4\" autopan=\"1\"/></ptz>", 2,
         RMINFO_UPDATE_OK, 0, 4, 1},
        {"PTZ disabled", "<ptz><status enable=\"0\" channel=\"2\"/><capabilities preset=\"5\" autopan=\"1\"/></ptz>", 2,
         RMINFO_UPDATE_OK, 0, 5, 1},
        {"autopan missing keeps what was read",
         "<ptz><status enable=\"1\" channel=\"2\"/><capabilities preset=\"8\"/></ptz>", 2, RMINFO_INFO_ERROR, 1, 8, -1},
        {"no preset count", "<ptz><status enable=\"1\" channel=\"2\"/><capabilities autopan=\"1\"/></ptz>", 2,
         RMINFO_INFO_ERROR, 1, 8, -1},
        {"status element missing", "<ptz><capabilities preset=\"3\" autopan=\"1\"/></ptz>", 2, RMINFO_INFO_ERROR, 0, 8,
         -1},
        {"not XML", "<ptz><status", 2, RMINFO_INFO_ERROR, 0, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr.ClearFaults();
        // With an empty body no fault is added and the simulator answers by itself.
        if (!c.body.empty()) {
            dvrsim::Fault fault;
            fault.replaceBody = true;
            fault.body = c.body;
            dvr.AddFault(fault);
        }
        // Reset for each row, so that a call that left the value alone would show as -5.
        long enabled = -5;
        ASSERT_EQ(control->CameraPTZStatus(c.camera, &enabled), S_OK);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(sink->events.back(), (StatusEvent{c.status, RemoteControl::kCommandPtzStatus, c.camera}));
        long value = 0;
        control->get_MaxPresetPoint(&value);
        EXPECT_EQ(value, c.maxPreset);
        control->get_CameraAutoPanIsSupp(&value);
        EXPECT_EQ(value, c.autopan);
    }
    // A status query has no argument, but arg0 is still sent, empty.
    EXPECT_EQ(LastRequest().query, "channel=2&command=status&arg0=");
}

TEST_F(RemoteControlTest, MaxPresetOnlyDeviceSetsThePresetCount) {
    dvr.Update([](dvrsim::DeviceState& s) {
        // The device now names its count max_preset only, and 12 instead of the usual 16 shows
        // that the number really came from there.
        s.presetAttribute = "max_preset";
        for (auto& camera : s.cameras) camera.ptz.presetCount = 12;
    });
    long enabled = 0;
    ASSERT_EQ(control->CameraPTZStatus(1, &enabled), S_OK);
    long count = 0;
    control->get_MaxPresetPoint(&count);
    EXPECT_EQ(count, 12);
    // 12 is the highest preset allowed and must pass.
    EXPECT_EQ(control->CameraPreset(1, 12), S_OK);
}

TEST_F(RemoteControlTest, DeviceCommandsCarryTheirValuesAndAnEncodedEventType) {
    // The event type holds characters that separate query parameters. Encoded as %26 and %3D they
    // stay part of its value, and the real camera=3 remains the only one.
    ASSERT_EQ(control->CameraRecording("alarm&camera=9", 3, 15, 60), S_OK);
    EXPECT_EQ(LastRequest().path, "/qaxil/device/camera");
    EXPECT_EQ(LastRequest().query, "event-type=alarm%26camera%3D9&control=recording&camera=3&frate=15&recording-sec=60");
    EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_UPDATE_OK, RemoteControl::kCommandDevice, 3}));

    // This command takes no event type; info is sent in its place.
    ASSERT_EQ(control->CameraColorAdjust(1, 10, 20, 30, 40), S_OK);
    EXPECT_EQ(LastRequest().query,
              "event-type=info&control=color-adjust&camera=1&contrast=10&brightness=20&hue=30&saturation=40");

    ASSERT_EQ(control->DOTrigger("info", 3, 3), S_OK);
    EXPECT_EQ(LastRequest().path, "/qaxil/device/do");
    EXPECT_EQ(LastRequest().query, "event-type=info&control=trigger&do=3&duration-sec=3");
    EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_UPDATE_OK, RemoteControl::kCommandDevice, 3}));

    // Event types that would make the path too long are refused unsent.
    const std::size_t sent = Sent();
    EXPECT_EQ(control->CameraRecording(std::string(200, 'a'), 3, 15, 60), E_INVALIDARG);
    // Each ampersand takes three characters once encoded, so 60 of them count as 180.
    EXPECT_EQ(control->CameraRecording(std::string(60, '&'), 3, 15, 60), E_INVALIDARG) << "length counts encoded";
    EXPECT_EQ(control->DOTrigger(std::string(480, 'a'), 4, 3), E_INVALIDARG);
    // A trigger takes 400 characters and refuses 480, while a recording command already refuses
    // 200: the room left depends on the rest of the path.
    EXPECT_EQ(control->DOTrigger(std::string(400, 'a'), 4, 3), S_OK);
    // Of the four calls only the one with 400 characters was sent.
    EXPECT_EQ(Sent(), sent + 1);
}

TEST_F(RemoteControlTest, AnUnreachableDeviceIsReportedByStatusNotByResult) {
    // ConnectTo succeeds although nothing listens on this port; the failure shows only with the
    // first command.
    ASSERT_EQ(control->ConnectTo("127.0.0.1", UnusedPort(), "admin", kPassword), S_OK);
    EXPECT_EQ(control->CameraDown(5, 3), S_OK);
    // 4 is the number of CameraDown and 5 the camera, so a failed command still reports which one
    // it was.
    EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_NETWORK_ERROR, 4, 5}));
    long enabled = -5;
    EXPECT_EQ(control->CameraPTZStatus(6, &enabled), S_OK);
    // A failed query writes 0 and doesn't leave the caller's value standing.
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(sink->events.back(), (StatusEvent{RMINFO_NETWORK_ERROR, RemoteControl::kCommandPtzStatus, 6}));

    // Before ConnectTo there is no host at all.
    auto fresh = Create<IRemoteControl>(CLSID_RemoteControl);
    EXPECT_EQ(fresh->CameraZoomOut(0, 1), S_OK);
    long status = 0;
    fresh->get_LastCommandStatus(&status);
    EXPECT_EQ(status, RMINFO_NETWORK_ERROR);
}

TEST_F(RemoteControlTest, CredentialsTravelAsHttpAuthenticationOnly) {
    ASSERT_EQ(control->CameraUp(0, 1), S_OK);
    EXPECT_EQ(Status(), RMINFO_UPDATE_OK) << "the UTF-8 password was accepted";
    EXPECT_EQ(LastRequest().query.find("admin"), std::string::npos);
    // The journal masks the credentials, so this shows the scheme in use and that the header was
    // sent.
    EXPECT_EQ(LastRequest().Header("Authorization"), "Basic ***");

    // The simulator keeps answering 401 to a wrong password, and that becomes the status of the
    // command; ConnectTo itself still returns S_OK.
    ASSERT_EQ(control->ConnectTo("127.0.0.1", dvr.Port(), "admin", "wrong"), S_OK);
    ASSERT_EQ(control->CameraUp(0, 1), S_OK);
    EXPECT_EQ(Status(), RMINFO_AUTH_ERROR);
}

// Replies no device sends, which must end as the Part's statuses and never
// take the process or the caller's thread with them.
TEST_F(RemoteControlTest, HostileRepliesEndTheCommandWithAStatus) {
    std::string nested;
    // Elements that are opened and never closed, 40000 times 5 characters or 200000 bytes: far
    // smaller than the 2 MiB body below, so this case is about depth and not about size.
    for (int i = 0; i < 40000; ++i) nested += "<ptz>";
    dvrsim::Fault deep;
    deep.pathPrefix = "/qaxil/misc/ptz";
    deep.replaceBody = true;
    deep.body = nested;
    // Copied for its path and replaceBody; only the body differs.
    dvrsim::Fault huge = deep;
    // Well-formed, with 2097152 spaces between the tags, so only its size can be the reason for
    // the refusal, which is reported as a network error and not as bad content.
    huge.body = "<ptz>" + std::string(2u << 20, ' ') + "</ptz>";
    dvrsim::Fault trickle;
    trickle.pathPrefix = "/qaxil/misc/ptz";
    trickle.trickleEvery = std::chrono::milliseconds(200);
    struct Case {
        const char* name;
        dvrsim::Fault fault;
        long status;
    };
    const Case cases[] = {
        {"40000 nested elements", deep, RMINFO_INFO_ERROR},
        {"a body of 2 MiB", huge, RMINFO_NETWORK_ERROR},
        // One byte every 200 ms keeps every idle limit from running out; the
        // command's deadline (three times the request time-out) ends it.
        {"a body trickling in", trickle, RMINFO_NETWORK_ERROR},
    };
    // One second makes the command's deadline three, in which the trickling reply delivers about
    // 15 bytes.
    ASSERT_EQ(control->put_RequestTimeout(1), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr.ClearFaults();
        dvr.AddFault(c.fault);
        long enabled = -5;
        ASSERT_EQ(control->CameraPTZStatus(1, &enabled), S_OK);
        EXPECT_EQ(sink->events.back(), (StatusEvent{c.status, RemoteControl::kCommandPtzStatus, 1}));
        // However the reply failed, the camera is reported as not enabled.
        EXPECT_EQ(enabled, 0);
    }
}

TEST_F(RemoteControlTest, PointersAndTheRequestTimeout) {
    // Null is refused before anything is sent, as the empty journal below confirms.
    EXPECT_EQ(control->CameraPTZStatus(0, nullptr), E_POINTER);
    EXPECT_EQ(control->get_LastCommandStatus(nullptr), E_POINTER);
    EXPECT_EQ(control->get_MaxPresetPoint(nullptr), E_POINTER);
    EXPECT_EQ(control->get_CameraAutoPanIsSupp(nullptr), E_POINTER);
    EXPECT_EQ(control->get_RequestTimeout(nullptr), E_POINTER);
    EXPECT_EQ(control->get_hwnd(nullptr), E_POINTER);
    EXPECT_TRUE(dvr.Requests().empty());

    long seconds = 0;
    ASSERT_EQ(control->get_RequestTimeout(&seconds), S_OK);
    EXPECT_EQ(seconds, 5);
    // A negative time-out is refused, whereas 0 is accepted and read back as 0.
    EXPECT_EQ(control->put_RequestTimeout(-1), E_INVALIDARG);
    EXPECT_EQ(control->put_RequestTimeout(0), S_OK);
    control->get_RequestTimeout(&seconds);
    EXPECT_EQ(seconds, 0);

    long autopan = 0;
    control->get_CameraAutoPanIsSupp(&autopan);
    // -1 means not known yet: no status reply has been read in this test.
    EXPECT_EQ(autopan, -1);
    long hwnd = -1;
    ASSERT_EQ(control->get_hwnd(&hwnd), S_OK);
    EXPECT_EQ(hwnd, 0) << "no window until a container places the control";
}

}  // namespace
