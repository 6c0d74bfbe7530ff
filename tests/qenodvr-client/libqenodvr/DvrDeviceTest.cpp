/*
 * Checks CDvrDevice mostly against a RecordingStream, which notes what the device asks of it and
 * lets a test fire the stream's events by hand. Calls go from the device to the stream, events
 * come back through the device to its handler lists, and a Recorder turns each into a line of
 * text, so a test can compare whole sequences and not just single calls. The output count is read
 * on a worker of its own, so tests wait for ReadingDOCount() to turn false before using it. One
 * test replaces the faked count with a simulated DVR that holds its reply.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "RecordingStream.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "DvrServer.h"
#include "support/LateRelease.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

using device_test::RecordingStream;
using Calls = std::vector<std::string>;

// Names count from 1 and the motion switch alternates: camera 0 is "cam1" with 0, camera 15 is
// "cam16" with 1. The range test below relies on both ends differing.
DEVICEINFO Info(int cameras = 16) {
    DEVICEINFO info;
    info.name = "Lobby";
    info.host = "127.0.0.1";
    info.port = 8080;
    info.user = "admin";
    info.password = "s3cret";
    info.streamMode = STREAM_MODE_FULLSPEED;
    info.bandwidth = B_1500K;
    info.quality = 2;
    info.retryTimes = 9;
    info.pollingDuration = 30;
    info.uuid = "uuid-1";
    for (int c = 0; c < cameras; ++c) info.cameras.push_back({"cam" + std::to_string(c + 1), c % 2});
    return info;
}

// Subscribes to every list and writes down what arrives, in order.
struct Recorder {
    // One list for all handlers, and for all devices when several are subscribed, so the order
    // between different kinds of notice can be compared too.
    Calls calls;
    std::vector<std::pair<DEVICE_STATUS, DEVICE_STATUS>> statuses;
    // Runs after the stop has been written down and may ask for the deletion of the device it is
    // given.
    std::function<void(CDvrDevice*)> onStopped;

    // The handlers are bound to this object's address, so the Recorder must stay where it is while
    // a subscribed device can still raise events.
    void Subscribe(CDvrDevice& d) {
        d.AddStatusInfoHandler(qenodvr::Bind(this, &Recorder::StatusInfo));
        d.AddErrorHandler(qenodvr::Bind(this, &Recorder::Error));
        d.AddDeviceStatusChangedHandler(qenodvr::Bind(this, &Recorder::StatusChanged));
        d.AddReceivedImageHandler(qenodvr::Bind(this, &Recorder::Image));
        d.AddStartedHandler(qenodvr::Bind(this, &Recorder::Started));
        d.AddStoppedHandler(qenodvr::Bind(this, &Recorder::Stopped));
        d.AddEventLogHandler(qenodvr::Bind(this, &Recorder::EventLog));
        d.AddLineCrossingHandler(qenodvr::Bind(this, &Recorder::LineCrossing));
        d.AddMissingObjectHandler(qenodvr::Bind(this, &Recorder::MissingObject));
        d.AddUnattendedObjectHandler(qenodvr::Bind(this, &Recorder::UnattendedObject));
        d.AddFlowCountingHandler(qenodvr::Bind(this, &Recorder::FlowCounting));
        d.AddDOStatusInfoHandler(qenodvr::Bind(this, &Recorder::DOStatus));
    }
    void Add(std::string text) { calls.push_back(std::move(text)); }
    void StatusInfo(CDvrDevice*, int32_t c, int32_t p) { Add("info " + std::to_string(c) + " " + std::to_string(p)); }
    void Error(CDvrDevice*, int32_t c, int32_t p) { Add("error " + std::to_string(c) + " " + std::to_string(p)); }
    void StatusChanged(CDvrDevice*, const DEVICE_STATUS& previous, const DEVICE_STATUS& current) {
        Add("status");
        // Both statuses come as references and are copied here, so the test can look at them after
        // the device has moved on.
        statuses.emplace_back(previous, current);
    }
    bool Image(CDvrDevice*, int32_t camera) {
        Add("image " + std::to_string(camera));
        return true;
    }
    void Started(CDvrDevice*) { Add("started"); }
    void Stopped(CDvrDevice* d, uint32_t reason) {
        Add("stopped " + std::to_string(reason));
        if (onStopped) onStopped(d);
    }
    void EventLog(CDvrDevice*, int32_t v, EVENT_SOURCE_TYPE s, EVENT_TYPE t, const std::string& text) {
        Add("log " + std::to_string(v) + " " + std::to_string(s) + " " + std::to_string(t) + " " + text);
    }
    void LineCrossing(CDvrDevice*, int32_t c) { Add("line " + std::to_string(c)); }
    void MissingObject(CDvrDevice*, int32_t c) { Add("missing " + std::to_string(c)); }
    void UnattendedObject(CDvrDevice*, int32_t c) { Add("unattended " + std::to_string(c)); }
    void FlowCounting(CDvrDevice*, int32_t c) { Add("flow " + std::to_string(c)); }
    void DOStatus(CDvrDevice*, int32_t s, int32_t c, int32_t n) {
        Add("do " + std::to_string(s) + " " + std::to_string(c) + " " + std::to_string(n));
    }
};

// Answers the device's output-count reads on their worker, after a gate
// when one is set.
struct OutputAnswers {
    // The worker and the test use these at the same time, hence the atomics. The two plain members
    // need care: the gate is set before the start that uses it, and dvr is written by the first
    // read only, so it is read once that read is over.
    std::atomic<long> count{4};
    std::atomic<bool> known{true};
    std::atomic<int> asked{0};
    std::shared_future<void> gate;
    std::string dvr;

};

// The worker may outlive the device and its test's fixture: it keeps the
// answers alive.
qenodvr::OutputCountQuery Query(std::shared_ptr<OutputAnswers> a) {
    return [a](const DVR_CONNECT_INFO& d, CRemoteLinkW&, const std::atomic<bool>& cancelled, long& out) {
        // The worker takes its own copy, so a gate set for a later read does not disturb the one
        // already waiting.
        std::shared_future<void> gate = a->gate;
        if (a->asked++ == 0) a->dvr = d.host + ":" + std::to_string(d.port) + " " + d.user + " " + d.password;
        // Waits in steps of a millisecond to notice a cancel between them. Without a gate valid()
        // is false and the answer comes at once.
        while (gate.valid() && gate.wait_for(1ms) != std::future_status::ready) {
            if (cancelled) return false;
        }
        // The count is written even when the read is then reported as failed, so a device that
        // ignored the result would be caught using it.
        out = a->count;
        return a->known.load();
    };
}

// The order of the members matters: the device's initialiser uses stream and outputs, so both have
// to be declared before it. The recorder subscribes to the finished device in the constructor
// body.
struct Fixture {
    platform::ComPtr<RecordingStream> stream = platform::MakeComObject<RecordingStream>();
    std::shared_ptr<OutputAnswers> outputs = std::make_shared<OutputAnswers>();
    CDvrDevice device{Info(), device_test::FactoryFor(stream), Query(outputs)};
    Recorder recorder;
    Fixture() { recorder.Subscribe(device); }
    // Starts the device and forgets what the start asked and raised.
    void Started(STREAM_STATE state = STREAM_STATE_READY) {
        device.Start();
        // The state is set by hand so that the device meets a stream that is no longer stopped.
        // Clearing both lists afterwards leaves only what the test itself causes.
        stream->state = state;
        stream->calls.clear();
        recorder.calls.clear();
    }
};

TEST(DvrDevice, StartAppliesTheSettingsInOrderThenPlaysAndRaisesStarted) {
    Fixture f;
    f.device.Start();
    // The two switches come ahead of the state question because they belong to making the object;
    // what follows is applied by each start. The numbers are the settings from Info(), such as 9
    // retries and 30 for polling.
    Calls expected = {"put_EnableDecoder(1)", "put_AutoRetry(1)", "get_StreamState()", "put_RetryTimes(9)",
                      "put_VideoStreamMode(1)", "put_NetworkBandwidth(7)", "put_VideoQuality(2)",
                      "put_DvrPollingDuration(30)"};
    // All 64 channels get their level, although only 16 cameras are configured.
    for (int c = 0; c < 64; ++c) expected.push_back("SetPostProcessLevel(" + std::to_string(c) + ",5)");
    // Play comes last, after the settings and the connection data, and the started notice is the
    // only thing the handlers hear.
    expected.insert(expected.end(), {"ConnectTo(127.0.0.1,8080,admin,s3cret)", "Play()"});
    EXPECT_EQ(f.stream->calls, expected);
    EXPECT_EQ(f.recorder.calls, (Calls{"started"}));
    // The worker has to be finished before the count and the DVR it was asked of are compared.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !f.device.ReadingDOCount(); }));
    EXPECT_EQ(f.device.GetDOCount(), 4);
    EXPECT_EQ(f.outputs->dvr, "127.0.0.1:8080 admin s3cret") << "the output count is asked of the same DVR";
    EXPECT_EQ(f.stream->SinkCount(), 1u);

    // A start after a stop reuses the object: decoder and retry switches are
    // not set again.
    f.device.Stop();
    f.stream->calls.clear();
    f.device.Start();
    EXPECT_EQ(f.stream->CountOf("put_EnableDecoder"), 0u);
    EXPECT_EQ(f.stream->CountOf("put_AutoRetry"), 0u);
    EXPECT_TRUE(f.stream->Called("Play()"));
}

TEST(DvrDevice, StartOnAStreamThatIsNotStoppedChangesNothing) {
    // A failed stream counts as not stopped too: only the stopped state lets a start go on.
    for (STREAM_STATE state :
         {STREAM_STATE_CONNECTING, STREAM_STATE_READY, STREAM_STATE_CLOSING, STREAM_STATE_FAILED}) {
        SCOPED_TRACE(state);
        Fixture f;
        f.Started(state);
        f.device.Start();
        // The state question is the only call, so no setting is changed under a running stream and
        // no second Play() is sent.
        EXPECT_EQ(f.stream->calls, (Calls{"get_StreamState()"}));
        EXPECT_TRUE(f.recorder.calls.empty());
    }
}

TEST(DvrDevice, BeforeTheFirstStartNothingReachesAStream) {
    int made = 0;
    auto stream = platform::MakeComObject<RecordingStream>();
    // Counts how often a stream is asked for. It has to stay 0, since the stream is made by the
    // first start and not by the constructor.
    CDvrDevice device(Info(), [&](IRemoteMonitorStream** out) {
        ++made;
        return device_test::FactoryFor(stream)(out);
    });
    Recorder recorder;
    recorder.Subscribe(device);
    device.Stop();
    device.SendDOInfo(1, 5);
    // Answers true even without a stream, so a caller cannot tell from the result that nothing was
    // sent.
    EXPECT_TRUE(device.UpdateMonitorChannel(3));
    EXPECT_EQ(device.GetDOCount(), 0);
    EXPECT_EQ(device.DeviceCameraCount(), 0);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(recorder.calls.empty()) << "no stopped notice for a device that never started";
}

TEST(DvrDevice, AStreamThatCannotBeMadeLeavesTheDeviceWithoutOne) {
    // The failure leaves the out pointer untouched. The device must then stay without a stream and
    // raise neither a started notice nor an error.
    CDvrDevice device(Info(), [](IRemoteMonitorStream**) { return REGDB_E_CLASSNOTREG; });
    Recorder recorder;
    recorder.Subscribe(device);
    device.Start();
    EXPECT_FALSE(device.stream);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(DvrDevice, ErrorsReachTheHandlersAndTheFatalOnesStopTheDevice) {
    struct Case {
        int32_t code;
        int32_t param;
        bool stops;
    };
    // Of the codes 0x8000 to 0x8008 only 0x8005 leaves the device running. 0x8000 stops it with
    // either parameter, and 0x3001 and 0x9000 lie outside the range and are merely passed on.
    const Case cases[] = {
        {0x8000, 2, true},  {0x8000, 0, true}, {0x8001, 0, true}, {0x8002, 0, true},  {0x8003, 0, true},
        {0x8004, 0, true},  {0x8005, 7, false}, {0x8006, 0, true}, {0x8007, 0, true}, {0x8008, 0, true},
        {0x3001, 0, false}, {0x9000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new fixture for each code, so that a device stopped by one case does not affect the
        // next.
        Fixture f;
        f.Started();
        f.stream->FireError(c.code, c.param);
        // The expected text is decimal, so 0x8000 appears as 32768. The error is heard before the
        // stop it causes, and the stop carries the same code as its reason.
        Calls expected = {"error " + std::to_string(c.code) + " " + std::to_string(c.param)};
        if (c.stops) expected.push_back("stopped " + std::to_string(c.code));
        EXPECT_EQ(f.recorder.calls, expected);
        EXPECT_EQ(f.stream->Called("Stop()"), c.stops);
    }
}

TEST(DvrDevice, ChannelQueriesAskForTheLargestSizeAndWhetherAnyWindowShowsIt) {
    struct Answer {
        bool shown;
        CAMERA_RESOLUTION resolution;
    };
    struct Window {
        Answer answer;
        bool sawDefaults = false;
        bool Query(CDvrDevice*, int32_t, bool* shown, CAMERA_RESOLUTION* resolution) {
            // Notes what the device passed in before overwriting it. If the previous window's
            // answer were handed on, this would be false for the second window.
            sawDefaults = !*shown && *resolution == CAMERA_RESOLUTION_OVGA;
            *shown = answer.shown;
            *resolution = answer.resolution;
            return true;
        }
    };
    struct Case {
        const char* name;
        std::vector<Answer> windows;
        std::string request;
    };
    // In the request the second number says whether the camera is shown and the third gives the
    // size. The two are worked out separately: a shown QVGA and a hidden D1 give 1 and D1's 3, and
    // two hidden windows still give the larger size, 4, with 0 for shown. With no window the
    // starting values go out unchanged.
    const Case cases[] = {
        {"no window asks", {}, "SetMonitorCH(5,0,0)"},
        {"QVGA shown, D1 not shown", {{true, CAMERA_RESOLUTION_QVGA}, {false, CAMERA_RESOLUTION_D1}},
         "SetMonitorCH(5,1,3)"},
        {"only windows that do not show it", {{false, CAMERA_RESOLUTION_XGA}, {false, CAMERA_RESOLUTION_2SIF}},
         "SetMonitorCH(5,0,4)"},
        {"two windows show it", {{true, CAMERA_RESOLUTION_2SIF}, {true, CAMERA_RESOLUTION_OVGA}},
         "SetMonitorCH(5,1,2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.Started();
        std::vector<Window> windows;
        // The vector is filled completely before anything is bound, because a later push_back
        // could move the windows and leave the handlers with old addresses.
        for (const Answer& a : c.windows) windows.push_back({a});
        for (Window& w : windows) f.device.AddChannelQueryHandler(qenodvr::Bind(&w, &Window::Query));
        EXPECT_TRUE(f.device.UpdateMonitorChannel(5));
        EXPECT_EQ(f.stream->calls, (Calls{c.request}));
        for (const Window& w : windows) EXPECT_TRUE(w.sawDefaults) << "each window starts from not shown, OVGA";
    }
}

TEST(DvrDevice, AStatusChangePassesThePreviousStatusWhichAStopClears) {
    Fixture f;
    f.Started();
    f.stream->status.ChannelStatus[0] = CHANNEL_SIGNAL_ENABLEFLAG;
    f.stream->FireDeviceStatusChanged();
    f.stream->status.ChannelStatus[0] = CHANNEL_SIGNAL_ENABLEFLAG | CHANNEL_SIGNAL_MOTION;
    f.stream->FireDeviceStatusChanged();
    f.device.Stop();
    f.device.Start();
    // The stream still holds the flags set above, so a zero previous status can only come from the
    // device having cleared its own copy.
    f.stream->FireDeviceStatusChanged();

    ASSERT_EQ(f.recorder.statuses.size(), 3u);
    EXPECT_EQ(f.recorder.statuses[0].first.ChannelStatus[0], 0u) << "all zero after the start";
    EXPECT_EQ(f.recorder.statuses[0].second.ChannelStatus[0], uint32_t(CHANNEL_SIGNAL_ENABLEFLAG));
    EXPECT_EQ(f.recorder.statuses[1].first.ChannelStatus[0], uint32_t(CHANNEL_SIGNAL_ENABLEFLAG));
    EXPECT_EQ(f.recorder.statuses[2].first.ChannelStatus[0], 0u) << "all zero after the stop";
}

TEST(DvrDevice, EveryStreamEventReachesItsOwnList) {
    Fixture f;
    f.Started();
    // 0x3003 is 12291 in the decimal text expected below.
    f.stream->FireStatusInfo(0x3003, 0);
    f.stream->FireReceivedImage(3);
    f.stream->FireLineCrossing(1);
    f.stream->FireMissingObject(2);
    f.stream->FireUnattendedObject(4);
    f.stream->FireFlowCounting(5);
    f.stream->FireDOStatusInfo(4096, 2, 1);
    f.stream->FireEventLog(HX_DISK, EVENT_WARNING, "disk full");
    // A source and a type outside the known values both arrive as 0, while the text is kept. The
    // known pair above arrives as 4 and 1.
    f.stream->FireEventLog(99, 42, "odd");
    EXPECT_EQ(f.recorder.calls, (Calls{"info 12291 0", "image 3", "line 1", "missing 2", "unattended 4", "flow 5",
                                       "do 4096 2 1", "log 0 4 1 disk full", "log 0 0 0 odd"}));
}

TEST(DvrDevice, CameraAliasesAndMotionSwitchesStayWithinTheConfiguredCameras) {
    Fixture f;
    struct Case {
        int32_t camera;
        std::string alias;
        int32_t motion;
    };
    // Valid numbers are 0 to 15, so 15 and 16 test the edge itself. The others lie further out on
    // both sides and must give an empty alias and a motion of 0.
    for (const Case& c : {Case{0, "cam1", 0}, Case{15, "cam16", 1}, Case{16, "", 0}, Case{20, "", 0},
                          Case{-1, "", 0}, Case{64, "", 0}}) {
        SCOPED_TRACE(c.camera);
        EXPECT_EQ(f.device.GetCameraAlias(c.camera), c.alias);
        EXPECT_EQ(f.device.GetCameraMotion(c.camera), c.motion);
        // For a number out of range this must neither write nor extend the list, which the size
        // check after the loop confirms.
        f.device.SetCameraMotion(c.camera, 7);
    }
    EXPECT_EQ(f.device.GetCameraMotion(0), 7);
    EXPECT_EQ(f.device.GetCameraMotion(15), 7);
    EXPECT_EQ(f.device.cameras.size(), 16u);
}

TEST(DvrDevice, CountsTheDvrReportsAreBoundedToTheTables) {
    struct Case {
        long reported;
        HRESULT result;
        int32_t doCount;
    };
    // Above the table size 500 becomes 64, and below zero -3 becomes 0. In the last row the read
    // fails, so the output count is 0 although 4 was written.
    for (const Case& c : {Case{4, S_OK, 4}, Case{500, S_OK, 64}, Case{-3, S_OK, 0}, Case{4, E_FAIL, 0}}) {
        SCOPED_TRACE(c.reported);
        Fixture f;
        f.outputs->count = c.reported;
        f.outputs->known = SUCCEEDED(c.result);
        f.stream->cameraCount = c.reported;
        f.device.Start();
        ASSERT_TRUE(velmora::test::WaitFor([&] { return !f.device.ReadingDOCount(); }));
        EXPECT_EQ(f.device.GetDOCount(), c.doCount);
        // The camera count comes from the stream and not from the output read, so it is only
        // clamped: in the row with the failed read it is still 4.
        EXPECT_EQ(f.device.DeviceCameraCount(), std::clamp<long>(c.reported, 0, 64));
    }
}

TEST(DvrDevice, StartDoesNotWaitForTheOutputCountWhichArrivesLater) {
    std::promise<void> release;
    // Held by pointer so that the test can destroy the device while its second read is waiting.
    auto f = std::make_unique<Fixture>();
    f->outputs->gate = release.get_future().share();
    f->device.Start();
    // The gate is still shut here, so these checks cannot pass by the worker having been quick.
    EXPECT_TRUE(f->stream->Called("Play()")) << "the stream plays while the count is still being read";
    EXPECT_EQ(f->recorder.calls, (Calls{"started"}));
    EXPECT_TRUE(f->device.ReadingDOCount());
    EXPECT_EQ(f->device.GetDOCount(), 0) << "the previous count stays until the answer";
    release.set_value();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !f->device.ReadingDOCount(); }));
    EXPECT_EQ(f->device.GetDOCount(), 4);

    // A device that goes while its read waits ends the read.
    std::promise<void> never;
    f->outputs->gate = never.get_future().share();
    f->device.Stop();
    f->device.Start();
    // Two reads asked means that the worker has taken up the second one, so the device is
    // destroyed during a read and not before it.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return f->outputs->asked == 2; }));
    f.reset();
}

TEST(DvrDevice, TheOutputCountOfADvrThatHoldsItsProductInformationIsGivenUpWhenTheDeviceGoes) {
    dvrsim::DeviceState state;
    state.password = "s3cret";
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/info/productinfo.php";
    hold.hold = true;
    dvr.AddFault(hold);
    DEVICEINFO info = Info();
    info.port = dvr.Port();
    auto stream = platform::MakeComObject<RecordingStream>();
    // No output query is passed, so the device uses its own way of reading the count, which goes
    // to the simulated DVR. The session itself stays on the RecordingStream.
    auto device = std::make_unique<CDvrDevice>(info, device_test::FactoryFor(stream));
    device->Start();
    // The request has reached the DVR and is held there, so the device goes in the middle of a
    // real exchange.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return dvr.Holding() == 1; }));
    EXPECT_TRUE(device->ReadingDOCount());
    // Frees the held reply if the device takes too long to go, so a device that waits fails the
    // check below and does not hang the test.
    velmora::test::LateRelease breaker([&] { dvr.Release(); });
    device.reset();
    EXPECT_FALSE(breaker.Done()) << "the device waited out the DVR";
}

TEST(DvrDevice, SendDOInfoGoesToTheStreamOnceItExists) {
    Fixture f;
    f.Started();
    f.device.SendDOInfo(2, 10);
    EXPECT_EQ(f.stream->calls, (Calls{"DOInfo(2,10)"}));
}

TEST(DvrDevice, ADeviceDeletedFromItsOwnHandlerGoesWhenTheRelayHasReturned) {
    auto stream = platform::MakeComObject<RecordingStream>();
    // A plain pointer, because DeleteDvrDevice takes the device over and decides when it really
    // goes.
    auto* device = new CDvrDevice(Info(), device_test::FactoryFor(stream));
    Recorder recorder;
    recorder.Subscribe(*device);
    device->Start();
    stream->state = STREAM_STATE_READY;
    // The window rebuilds its devices while the error relay stops this one,
    // and the ending session still reports inside the stop.
    recorder.onStopped = [&](CDvrDevice* d) { DeleteDvrDevice(d); };
    // Fires an event from within Stop(), after the deletion was asked for but while the device
    // still exists. It must no longer reach the recorder.
    stream->duringStop = [&] { stream->FireStatusInfo(RMMSG_I_DATALINK_CLOSED, 0); };
    recorder.calls.clear();

    // Everything nests in this one call: the error is relayed, the device raises stopped, the
    // handler asks for the deletion, and the stream is then stopped. Destroying the device at once
    // would pull it from under its own running code.
    stream->FireError(RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0);
    EXPECT_EQ(recorder.calls, (Calls{"error 32771 0", "stopped 32771"})) << "nothing after the delete was asked";
    EXPECT_TRUE(stream->Called("Stop()")) << "the device was still there to stop its stream";
    // The sink is still registered, which shows that the device has outlived the relay.
    EXPECT_EQ(stream->SinkCount(), 1u);

    QCoreApplication::processEvents();
    EXPECT_EQ(stream->SinkCount(), 0u) << "deleted once the event loop was back";
    // An event fired now finds no sink, so the recorder stays at the two entries from before.
    stream->FireReceivedImage(1);
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST(DvrDevice, DevicesStoppedTogetherHearOfTheStopBeforeTheFirstWaitAndStayUntilTheLast) {
    std::vector<platform::ComPtr<RecordingStream>> streams;
    std::vector<CDvrDevice*> devices;
    Recorder recorder;
    for (int d = 0; d < 3; ++d) {
        streams.push_back(platform::MakeComObject<RecordingStream>());
        devices.push_back(new CDvrDevice(Info(), device_test::FactoryFor(streams.back())));
        // The index tells the devices apart in the reports, since the recorder's text does not
        // name the device.
        devices.back()->index = d;
        recorder.Subscribe(*devices.back());
        if (d < 2) devices.back()->Start();  // the third never started: nothing to stop
    }
    recorder.calls.clear();
    // While the first stream's stop waits, every device has heard of its
    // stop, and the window lets the second device go.
    Calls seenDuringFirstWait;
    // Runs inside the first stream's Stop(), so the copy taken here shows exactly what had been
    // announced before any stop was finished.
    streams[0]->duringStop = [&] {
        seenDuringFirstWait = recorder.calls;
        DeleteDvrDevice(devices[1]);
    };
    std::vector<int> reported;
    // The callback is made for each of the three devices in the order of the list, even for the
    // third, which has nothing to stop.
    StopDvrDevices(devices, [&](CDvrDevice* d) { reported.push_back(d->index); });

    // Two notices for three devices: the one that never started raises none.
    EXPECT_EQ(seenDuringFirstWait, (Calls{"stopped 0", "stopped 0"}));
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(streams[1]->Called("Stop()")) << "the device let go is still stopped";
    EXPECT_FALSE(streams[2]->Called("Stop()"));
    // Device 1 is later in the list when it is let go, so its object must last until
    // StopDvrDevices has dealt with it and returned.
    EXPECT_EQ(streams[1]->SinkCount(), 1u) << "and goes only after the call";
    QCoreApplication::processEvents();
    EXPECT_EQ(streams[1]->SinkCount(), 0u);
    // Device 1 was handed over during the stop and must not be deleted again; only the first and
    // the third are left to the test.
    DeleteDvrDevice(devices[0]);
    DeleteDvrDevice(devices[2]);
}

}  // namespace
