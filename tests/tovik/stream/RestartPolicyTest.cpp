// What the stream does after each session error: the events it fires and
// whether it starts again after RetryInterval on its clock.
#include "StreamTestSupport.h"

#include "platform/ConnectionPoint.h"

using platform::ComPtr;
using namespace stream_test;
using namespace std::chrono_literals;

namespace {

constexpr long kInterval = 3000;

dvrsim::Fault RefusedHello() {
    dvrsim::Fault f;
    f.pathPrefix = "/qaxil/crm/hello";
    f.status = 500;
    return f;
}

class RestartPolicy : public StreamFixture {
protected:
    void Start(const std::function<void(dvrsim::DeviceState&)>& change, long autoRetry, long retryTimes,
               bool refuseHello = false) {
        dvrsim::DeviceState state = Device(4);
        if (change) change(state);
        Open(state);
        if (refuseHello) dvr->AddFault(RefusedHello());
        ASSERT_EQ(stream->put_AutoRetry(autoRetry), S_OK);
        ASSERT_EQ(stream->put_RetryTimes(retryTimes), S_OK);
        ASSERT_EQ(stream->put_RetryInterval(kInterval), S_OK);
        ASSERT_EQ(stream->SetMonitorCH(0, 1, CAMERA_RESOLUTION_QVGA), S_OK);
        ASSERT_EQ(stream->Play(), S_OK);
    }

    // Hellos the device judged, without the rounds that only fetched its
    // authentication challenge.
    std::size_t Hellos() const {
        std::size_t n = 0;
        for (const auto& e : dvr->Requests("/qaxil/crm/hello")) n += e.status != 401;
        return n;
    }

    // Waits for the session to end with an OnError, then tells whether a
    // new session starts once RetryInterval has passed, and not before.
    // `heal` mends the device before that.
    bool EndsAndRestarts(std::size_t errorsBefore, const std::function<void()>& heal = {}) {
        EXPECT_TRUE(WaitFor([&] { return sink->Count("OnError") > errorsBefore; }));
        EXPECT_TRUE(WaitFor([&] { return State() == STREAM_STATE_STOP; }));
        Pump();
        if (heal) heal();
        const std::size_t hellos = Hellos();
        clock.Advance(std::chrono::milliseconds(kInterval - 1));
        Pump();
        EXPECT_EQ(State(), STREAM_STATE_STOP) << "restarted before RetryInterval";
        clock.Advance(1ms);
        Pump();
        if (State() == STREAM_STATE_STOP) {
            // Nothing ever comes back: a long wait changes nothing either.
            clock.Advance(std::chrono::milliseconds(kInterval * 10));
            Pump();
            EXPECT_EQ(State(), STREAM_STATE_STOP);
            EXPECT_EQ(Hellos(), hellos);
            return false;
        }
        EXPECT_TRUE(WaitFor([&] { return Hellos() > hellos; }));
        return true;
    }
};

}  // namespace

TEST_F(RestartPolicy, FollowsEachErrorWithItsEventsAndRestart) {
    using Live = dvrsim::LiveSettings;
    struct Case {
        const char* name;
        std::function<void(dvrsim::DeviceState&)> device;
        std::function<void(dvrsim::DvrServer&)> breakIt;  // once the flow runs
        long autoRetry;
        bool refuseHello;
        std::vector<Event> events;  // OnStatusInfo retries and OnError, in order
        bool restarts;
    };
    auto live = [](std::function<void(Live&)> f) { return [f](dvrsim::DeviceState& s) { f(s.live); }; };
    const std::vector<Event> helloRetries = {{"OnStatusInfo", RMMSG_I_HELLO_ERROR_RETRY, 1},
                                             {"OnStatusInfo", RMMSG_I_HELLO_ERROR_RETRY, 2},
                                             {"OnStatusInfo", RMMSG_I_HELLO_ERROR_RETRY, 3}};
    const std::vector<Event> linkRetries = {{"OnStatusInfo", RMMSG_I_DATALINK_ERROR_RETRY, 1},
                                            {"OnStatusInfo", RMMSG_I_DATALINK_ERROR_RETRY, 2},
                                            {"OnStatusInfo", RMMSG_I_DATALINK_ERROR_RETRY, 3}};
    auto with = [](std::vector<Event> v, Event e) {
        v.push_back(e);
        return v;
    };
    const Case cases[] = {
        {"hello given up, no AutoRetry", {}, nullptr, 0, true, with(helloRetries, {"OnError", 0x8000, 0}), false},
        {"data link given up", live([](Live& l) { l.dataflowErrorCode = 5; }), nullptr, 1, false,
         with(linkRetries, {"OnError", 0x8001, 0}), false},
        {"flow broke while streaming", {}, [](dvrsim::DvrServer& d) { d.Live().DropFlows(); }, 0, false,
         {{"OnError", 0x8003, 0}}, true},
        {"client too old", live([](Live& l) { l.clientMinVersion = 258; }), nullptr, 1, false, {{"OnError", 0x8004, 0}}, false},
        {"server disabled", live([](Live& l) { l.dataflowErrorCode = 200; }), nullptr, 0, false, {{"OnError", 0x8006, 0}}, true},
        {"resource limit", live([](Live& l) { l.dataflowErrorCode = 100; }), nullptr, 0, false, {{"OnError", 0x8007, 0}}, true},
        {"JPEG mode", live([](Live& l) { l.dataflowErrorCode = 1007; }), nullptr, 0, false, {{"OnError", 0x8008, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.device, c.autoRetry, 10, c.refuseHello);
        if (c.breakIt) {
            ASSERT_TRUE(WaitFor([&] { return sink->Count("OnReceivedImage") > 0; }));
            c.breakIt(*dvr);
        }
        const std::size_t images = sink->Count("OnReceivedImage");
        EXPECT_EQ(EndsAndRestarts(0, [&] { dvr->Update([](dvrsim::DeviceState& s) { s.live.dataflowErrorCode = 0; }); }),
                  c.restarts);
        std::vector<Event> seen;
        for (const Event& e : sink->SessionEvents()) {
            if (e.a < RMMSG_I_DATALINK_CLOSED || e.name == "OnError") seen.push_back(e);
        }
        // A restarted session may have begun to report; only the first
        // session's share counts.
        if (seen.size() > c.events.size()) seen.erase(seen.begin() + std::ptrdiff_t(c.events.size()), seen.end());
        EXPECT_EQ(seen, c.events);
        // The new session plays the cameras the container still wants.
        if (c.restarts) {
            EXPECT_TRUE(WaitFor([&] { return sink->Count("OnReceivedImage") > images; }));
        }
        stream.reset();
        dvr.reset();
    }
}

TEST_F(RestartPolicy, RestartsAfterARefusedHelloOnlyWhileRetriesRemain) {
    Start({}, 1, 2, true);
    EXPECT_TRUE(EndsAndRestarts(0));
    EXPECT_TRUE(EndsAndRestarts(1));
    EXPECT_FALSE(EndsAndRestarts(2));
    // No session is left to carry a command out.
    EXPECT_EQ(stream->CameraLeft(0, 5), E_FAIL);
    EXPECT_EQ(sink->Named("OnError"),
              (std::vector<Event>{{"OnError", 0x8000, 1}, {"OnError", 0x8000, 2}, {"OnError", 0x8000, 0}}));
    EXPECT_EQ(Hellos(), 12u) << "three sessions of four attempts";

    // A flow that becomes ready gives the stream its retries back.
    dvr->ClearFaults();
    ASSERT_EQ(stream->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnReceivedImage") > 0; }));
    dvr->AddFault(RefusedHello());
    dvr->Live().DropFlows();
    EXPECT_TRUE(EndsAndRestarts(3));
    EXPECT_TRUE(EndsAndRestarts(4));
    EXPECT_EQ(sink->Named("OnError").back(), Event("OnError", 0x8000, 1));
}

TEST_F(RestartPolicy, RestartsAfterEveryRefusedHelloWithoutALimit) {
    Start({}, 1, -1, true);
    for (std::size_t round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(EndsAndRestarts(round));
    }
    EXPECT_EQ(sink->Named("OnError").back(), Event("OnError", 0x8000, 12));
}

TEST_F(RestartPolicy, ACameraThatCannotBePlayedLeavesTheStreamRunning) {
    Start([](dvrsim::DeviceState& s) { s.live.SetCodec(1, "JPEG"); }, 1, 10);
    ASSERT_EQ(stream->SetMonitorCH(1, 1, CAMERA_RESOLUTION_QVGA), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->Has({"OnError", 0x8005, 1}); }));
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnReceivedImage") > 0; }));
    EXPECT_EQ(State(), STREAM_STATE_READY);
    for (const Event& e : sink->Named("OnReceivedImage")) EXPECT_EQ(e.a, 0) << "no picture of the refused camera";
    clock.Advance(std::chrono::milliseconds(kInterval * 2));
    Pump();
    EXPECT_EQ(Hellos(), 1u);
}

TEST_F(RestartPolicy, APlayFromInsideTheEventsOfAnotherPlayIsTheOnlyNewSession) {
    Start({}, 0, 10);
    ASSERT_TRUE(WaitFor([&] { return sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}); }));
    // A second Play ends the running session and delivers its last events
    // before it goes on; the container answers the closing notice with a
    // Play of its own, against a device that now refuses every hello.
    bool replayed = false;
    sink->onEvent = [&](const Event& e) {
        if (e == Event("OnStatusInfo", RMMSG_I_DATALINK_CLOSED) && !replayed) {
            replayed = true;
            dvr->AddFault(RefusedHello());
            EXPECT_EQ(stream->Play(), S_OK);
        }
    };
    ASSERT_EQ(stream->Play(), S_OK);
    sink->onEvent = nullptr;
    ASSERT_TRUE(replayed);
    // The state turns to STOP on the session thread; its error still has to
    // come through the stream's window.
    ASSERT_TRUE(WaitFor([&] { return State() == STREAM_STATE_STOP && sink->Count("OnError") > 0; }));
    Pump();
    // The first session's hello, then the four of the container's own.
    EXPECT_EQ(Hellos(), 5u);
    EXPECT_EQ(sink->Named("OnError"), std::vector<Event>{Event("OnError", 0x8000, 0)});
}
