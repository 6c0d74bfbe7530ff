// Stop and Play against a device that keeps requests waiting: the caller's
// thread goes on with its events, a stop is bounded by the closing limit,
// and the calls nested inside a stop's events behave.
#include "StreamTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

#include "support/LateRelease.h"
#include "tovik/live/CCrmRequest.h"

using namespace stream_test;
using namespace std::chrono_literals;

namespace {

constexpr auto kClosingLimit = CCrmRequest::kClosingRequestLimit;

dvrsim::Fault Hold(const char* path) {
    dvrsim::Fault f;
    f.pathPrefix = path;
    f.hold = true;
    return f;
}

class StopWait : public StreamFixture {
protected:
    void StartStreaming() {
        Open(Device());
        ASSERT_EQ(stream->SetMonitorCH(0, 1, CAMERA_RESOLUTION_QVGA), S_OK);
        ASSERT_EQ(stream->Play(), S_OK);
        ASSERT_TRUE(WaitReady());
    }
    std::chrono::milliseconds TimedStop() {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(stream->Stop(), S_OK);
        return std::chrono::milliseconds(timer.elapsed());
    }
};

TEST_F(StopWait, ADeviceHoldingTheCloseDelaysAStopByTheClosingLimitAtMostWhileTheCallersTimerRuns) {
    StartStreaming();
    dvr->AddFault(Hold("/qaxil/crm/dataflow/close"));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);

    // The device lets the close go only after 20 s: the stop ends by its own
    // limit long before.
    velmora::test::LateRelease late([&] { dvr->Release(); });
    const auto took = TimedStop();
    tick.stop();
    EXPECT_FALSE(late.Done()) << "the stop waited for the device";
    EXPECT_EQ(dvr->HeldCount(), 1u) << "the close went out and was held";
    EXPECT_GE(took, kClosingLimit - 500ms) << "the close is given its time";
    EXPECT_GE(ticks, 10) << "the caller's timer fired " << ticks << " times in " << took.count() << " ms";
    EXPECT_TRUE(sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_CLOSED})) << "the session's end is told before Stop returns";
    EXPECT_EQ(State(), STREAM_STATE_STOP);
    EXPECT_EQ(sink->Count("OnError"), 0u);
}

TEST_F(StopWait, AStopDuringAHeldHelloEndsAtOnceAndAsksTheDeviceNothingMore) {
    Open(Device());
    dvr->AddFault(Hold("/qaxil/crm/hello"));
    ASSERT_EQ(stream->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));

    // The device lets the hello go only after 20 s.
    velmora::test::LateRelease late([&] { dvr->Release(); });
    EXPECT_EQ(stream->Stop(), S_OK);
    EXPECT_FALSE(late.Done()) << "the stop waited for the hello";
    EXPECT_EQ(State(), STREAM_STATE_STOP);
    dvr->ClearFaults();
    Pump();
    std::size_t hellos = 0;
    for (const auto& e : dvr->Requests("/qaxil/crm/hello")) hellos += e.status != 401;
    EXPECT_EQ(hellos, 1u) << "no second attempt after the stop";
    EXPECT_TRUE(dvr->Requests("/qaxil/crm/dataflow").empty());
    EXPECT_EQ(sink->Count("OnError"), 0u);
}

TEST_F(StopWait, InsideAStopsEventsASecondStopReturnsAtOnceAndAPlayFollowsTheStop) {
    StartStreaming();
    dvr->AddFault(Hold("/qaxil/crm/dataflow/close"));
    // Whether the session's end had been told when the nested stop
    // returned: a stop that waited for the first one's held close would
    // return only after it.
    std::optional<bool> endedBeforeNestedStopReturned;
    bool nestedPlayDone = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!endedBeforeNestedStopReturned) {
            EXPECT_EQ(stream->Stop(), S_OK);
            endedBeforeNestedStopReturned = sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_CLOSED});
        } else if (!nestedPlayDone) {
            EXPECT_EQ(stream->Play(), S_OK);
            nestedPlayDone = true;
            EXPECT_EQ(sink->Count("OnStatusInfo") > 0 ? sink->Named("OnStatusInfo").back().a : 0,
                      RMMSG_I_DATALINK_SUCCEEDED)
                << "the play waits for the stop";
        }
    });
    tick.start(100);
    const std::size_t before = sink->CountOf({"OnStatusInfo", RMMSG_I_HELLO_START});
    TimedStop();
    tick.stop();

    ASSERT_TRUE(endedBeforeNestedStopReturned.has_value()) << "the timer ran inside the stop";
    EXPECT_FALSE(*endedBeforeNestedStopReturned) << "the nested stop returned at once";
    ASSERT_TRUE(nestedPlayDone);
    // The play asked for inside the stop starts a new session once the old
    // one has ended and told its end.
    ASSERT_TRUE(WaitFor([&] { return sink->CountOf({"OnStatusInfo", RMMSG_I_HELLO_START}) == before + 1; }));
    const auto events = sink->SessionEvents();
    const auto closed = std::find(events.begin(), events.end(), Event{"OnStatusInfo", RMMSG_I_DATALINK_CLOSED});
    ASSERT_NE(closed, events.end());
    EXPECT_NE(std::find(closed, events.end(), Event{"OnStatusInfo", RMMSG_I_HELLO_START}), events.end());
    dvr->ClearFaults();
    EXPECT_TRUE(WaitFor([&] { return sink->CountOf({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}) == 2; }));
    EXPECT_EQ(State(), STREAM_STATE_READY);
}

}  // namespace

namespace {

TEST(ControlRequestsAfterAClose, AreRefusedWithoutReachingTheDeviceWhileTheClosingOnesStillGoOut) {
    auto dvr = StartDevice(Device());
    CCrmRequest crm("127.0.0.1:" + std::to_string(dvr->Port()), "admin", "p\xC3\xA4ss");
    CRM_HELLO_RESULT hello;
    ASSERT_TRUE(crm.Hello(hello));
    auto answered = [&](const char* path) {
        std::size_t n = 0;
        for (const auto& e : dvr->Requests(path)) n += e.status != 401;
        return n;
    };

    crm.Close();
    EXPECT_TRUE(crm.Closed());
    // A later request, however it comes, does not clear the close.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(crm.Hello(hello));
        EXPECT_TRUE(crm.Failed());
        CRM_CONFIG_RESULT config;
        EXPECT_FALSE(crm.Config(0, 0, std::nullopt, config));
        EXPECT_FALSE(crm.Play(1));
    }
    EXPECT_EQ(answered("/qaxil/crm/hello"), 1u);
    EXPECT_EQ(answered("/qaxil/crm/control/"), 0u);
    crm.Destroy(7);
    crm.CloseDataflow(3);
    EXPECT_EQ(answered("/qaxil/crm/control/destroy"), 1u);
    EXPECT_EQ(answered("/qaxil/crm/dataflow/close"), 1u);
}

}  // namespace

namespace {

TEST(QuietFlow, AKeepAliveLeftUnansweredEndsTheFlowWith0x8003AndTheStreamComesBack) {
    platform::ManualClock clock;
    auto dvr = StartDevice(Device());
    tovik::RemoteMonitorStreamTimings timings;
    timings.session.dataLink.keepAliveWatchdog = 300ms;
    auto stream = MakeStream(clock, dvr.get(), timings);
    auto sink = AdviseSink(static_cast<IRemoteMonitorStream*>(stream.get()));
    ASSERT_EQ(stream->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->Has({"OnDeviceStatusChanged"}); })) << "the flow's one status packet";

    // The first keep-alive is held past its watchdog.
    dvrsim::Fault held = Hold("/");
    held.method = "GET";
    held.times = 1;
    dvr->AddFault(held);
    // The link arms its idle timer once it has seen the flow's acceptance,
    // which may come after the status packet reached the sink: time moves
    // on until the keep-alive has gone out.
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(1s);
        return dvr->HeldCount() >= 1;
    }));
    ASSERT_TRUE(WaitFor([&] { return sink->Has({"OnError", RMMSG_E_DATALINK_UNEXPECTED_CLOSE}); }));
    dvr->Release();
    clock.Advance(2s);
    EXPECT_TRUE(WaitFor([&] { return sink->CountOf({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}) == 2; }))
        << "the restart after the retry interval";
    EXPECT_EQ(stream->Stop(), S_OK);
}

}  // namespace

namespace {

TEST(StopRequest, StreamsAskedToEndFirstCloseSideBySideAndEachStopStillTellsItsEnd) {
    // Three devices that hold the close of the data flow: stopped one after
    // another they would take three closing limits.
    platform::ManualClock clock;
    std::vector<std::unique_ptr<dvrsim::DvrServer>> dvrs;
    std::vector<platform::ComPtr<RemoteMonitorStream>> streams;
    std::vector<platform::ComPtr<Sink>> sinks;
    for (int i = 0; i < 3; ++i) {
        dvrs.push_back(StartDevice(Device()));
        streams.push_back(MakeStream(clock, dvrs.back().get()));
        sinks.push_back(AdviseSink(static_cast<IRemoteMonitorStream*>(streams.back().get())));
        ASSERT_EQ(streams.back()->SetMonitorCH(0, 1, CAMERA_RESOLUTION_QVGA), S_OK);
        ASSERT_EQ(streams.back()->Play(), S_OK);
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitFor([&] { return sinks[i]->Has({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}); })) << i;
        dvrs[i]->AddFault(Hold("/qaxil/crm/dataflow/close"));
    }
    // The closes the devices let in (a first try may be asked to log in).
    auto closes = [&](int i) {
        std::size_t n = 0;
        for (const auto& e : dvrs[i]->Requests("/qaxil/crm/dataflow/close")) n += e.status != 401;
        return n;
    };
    velmora::test::LateRelease late([&] {
        for (auto& dvr : dvrs) dvr->Release();
    });

    for (auto& stream : streams) {
        platform::ComPtr<IStreamStopRequest> request;
        ASSERT_TRUE(SUCCEEDED(stream.As(&request)));
        EXPECT_EQ(request->RequestStop(), S_OK);
        EXPECT_EQ(request->RequestStop(), S_OK) << "a second request changes nothing";
    }
    EXPECT_EQ(streams[0]->Stop(), S_OK);
    // The first stop is over: every device has been asked to close by then.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(closes(i), 1u) << i;
    }
    for (int i = 1; i < 3; ++i) EXPECT_EQ(streams[i]->Stop(), S_OK);
    EXPECT_FALSE(late.Done()) << "the stops waited for the devices";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(closes(i), 1u) << "each flow is closed once";
        EXPECT_TRUE(sinks[i]->Has({"OnStatusInfo", RMMSG_I_DATALINK_CLOSED})) << "told before its Stop returned";
        EXPECT_EQ(sinks[i]->Count("OnError"), 0u);
        STREAM_STATE state = STREAM_STATE_FAILED;
        streams[i]->get_StreamState(&state);
        EXPECT_EQ(state, STREAM_STATE_STOP);
    }

    // A request without a running session does nothing; the next play
    // starts as ever.
    for (auto& dvr : dvrs) dvr->ClearFaults();
    platform::ComPtr<IStreamStopRequest> idle;
    ASSERT_TRUE(SUCCEEDED(streams[0].As(&idle)));
    EXPECT_EQ(idle->RequestStop(), S_OK);
    ASSERT_EQ(streams[0]->Play(), S_OK);
    EXPECT_TRUE(WaitFor([&] { return sinks[0]->CountOf({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}) == 2; }));
    EXPECT_EQ(streams[0]->Stop(), S_OK);
}

}  // namespace
