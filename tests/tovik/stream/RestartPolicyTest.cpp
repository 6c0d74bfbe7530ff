// What the stream does after each session error: the events it fires and
// whether it starts again after RetryInterval on its clock.
#include "StreamTestSupport.h"

#include <QDeadlineTimer>

#include <thread>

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
    // authentication challenge. A hello still being answered has no status
    // yet, and may still turn out to be a challenge.
    std::size_t Hellos() const {
        std::size_t n = 0;
        for (const auto& e : dvr->Requests("/qaxil/crm/hello")) n += e.status != 401 && e.status != 0;
        return n;
    }

    // Sessions the stream has begun: each one's first notice is
    // RMMSG_I_HELLO_START.
    std::size_t Starts() const { return sink->CountOf({"OnStatusInfo", RMMSG_I_HELLO_START}); }

    // Whether a session began since `startsBefore`, asked right after a
    // Pump that may have run the restart timer. The stream's state alone
    // cannot tell: against a device that refuses every hello, the pauses
    // pass at once on the manual clock, so a restarted session may run to
    // its end inside that Pump. Play returns only once the new session has
    // left STOP, so a session it started either runs still, or has ended,
    // and then its first notice was posted before its state went back to
    // STOP and the next Pump delivers it.
    bool Started(std::size_t startsBefore) {
        const bool running = State() != STREAM_STATE_STOP;
        Pump();
        return running || Starts() > startsBefore;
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
        const std::size_t starts = Starts();
        clock.Advance(std::chrono::milliseconds(kInterval - 1));
        Pump();
        EXPECT_FALSE(Started(starts)) << "restarted before RetryInterval";
        clock.Advance(1ms);
        Pump();
        if (!Started(starts)) {
            // Nothing ever comes back: a long wait changes nothing either.
            clock.Advance(std::chrono::milliseconds(kInterval * 10));
            Pump();
            EXPECT_FALSE(Started(starts));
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
    // The session restarted last is refused too; its error ends the count.
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnError") == 6; }));
    const std::vector<Event> errors = sink->Named("OnError");
    EXPECT_EQ(std::vector<Event>(errors.begin() + 3, errors.end()),
              (std::vector<Event>{{"OnError", 0x8003, 0}, {"OnError", 0x8000, 1}, {"OnError", 0x8000, 2}}));
}

TEST_F(RestartPolicy, RestartsAfterEveryRefusedHelloWithoutALimit) {
    Start({}, 1, -1, true);
    for (std::size_t round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(EndsAndRestarts(round));
    }
    // The session restarted last is refused too and counts on.
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnError") == 13; }));
    std::vector<Event> counted;
    for (long n = 1; n <= 13; ++n) counted.emplace_back("OnError", 0x8000, n);
    EXPECT_EQ(sink->Named("OnError"), counted);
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

// A second Play ends the running session and delivers its last events
// before it goes on; the container answers the closing notice with a Play
// of its own. Each case holds the stop's delivery until the container's
// session has reached a state, without running the thread's events.
TEST_F(RestartPolicy, APlayFromInsideTheEventsOfAnotherPlayIsTheOnlyNewSession) {
    struct Case {
        const char* name;
        bool refuseHello;      // the device refuses the container's session
        STREAM_STATE reached;  // what that session reaches before the stop goes on
        std::size_t hellos;    // by the end of the case
        std::vector<Event> errors;
    };
    const Case cases[] = {
        // The first session's hello, then the four of the container's own.
        {"ended by itself", true, STREAM_STATE_STOP, 5, {{"OnError", 0x8000, 0}}},
        // A later Play replaces the container's session like any other.
        {"streaming", false, STREAM_STATE_READY, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({}, 0, 10);
        ASSERT_TRUE(WaitReady());
        bool replayed = false;
        sink->onEvent = [&](const Event& e) {
            if (e == Event("OnStatusInfo", RMMSG_I_DATALINK_CLOSED) && !replayed) {
                replayed = true;
                if (c.refuseHello) dvr->AddFault(RefusedHello());
                EXPECT_EQ(stream->Play(), S_OK);
                // Against a refusing device the pauses pass at once on the
                // manual clock, so the session can end before the stop goes
                // on; here it always has.
                QDeadlineTimer deadline(30000);
                while (State() != c.reached && !deadline.hasExpired()) std::this_thread::yield();
                EXPECT_EQ(State(), c.reached);
            }
        };
        ASSERT_EQ(stream->Play(), S_OK);
        sink->onEvent = nullptr;
        ASSERT_TRUE(replayed);
        if (c.refuseHello) {
            // The state turns to STOP on the session thread; its error still
            // has to come through the stream's window.
            ASSERT_TRUE(WaitFor([&] { return State() == STREAM_STATE_STOP && sink->Count("OnError") > 0; }));
            Pump();
        } else {
            EXPECT_EQ(State(), STREAM_STATE_READY);
            ASSERT_EQ(stream->Play(), S_OK);
            EXPECT_EQ(sink->CountOf({"OnStatusInfo", RMMSG_I_DATALINK_CLOSED}), 2u) << "the container's session ended";
            ASSERT_TRUE(WaitFor([&] { return Starts() == 3; }));
            ASSERT_TRUE(WaitFor([&] { return Hellos() == c.hellos; }));
        }
        EXPECT_EQ(Hellos(), c.hellos);
        EXPECT_EQ(sink->Named("OnError"), c.errors);
        stream.reset();
        dvr.reset();
    }
}
