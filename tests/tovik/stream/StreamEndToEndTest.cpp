// The stream object in a headless container against the simulated DVR:
// created by ProgID, its cameras' pictures, status, statistics, event texts
// and analytics, and the end of a session.
#include "StreamTestSupport.h"

#include <QImage>

#include <set>

#include "LiveVideo.h"
#include "platform/ComRuntime.h"
#include "tovik/module/DllExports.h"

using platform::ComPtr;
using namespace stream_test;

namespace {

// Holds what one borrow yielded, copied out so that it stays usable after the image record has
// been released. The zero size and readable = false are what a caller gets while the camera has no
// picture.
struct Picture {
    int width = 0;
    int height = 0;
    dvrsim::FrameMarks marks;
    // marks may be relied on only when this is true.
    bool readable = false;
};

// The camera's current picture as the container sees it.
Picture Borrow(IRemoteMonitorStream* stream, long camera) {
    Picture p;
    DEVICE_IMAGE image;
    // A failed get returns the empty Picture without a test failure, so Borrow can be polled
    // before the camera's first picture. Once a get has succeeded, the code runs through to the
    // release below, because the EXPECTs in between do not leave the function.
    if (stream->DeviceImageGet(camera, &image) != S_OK) return p;
    EXPECT_EQ(image.Camera, camera);
    p.width = image.Width;
    p.height = image.Height;
    EXPECT_EQ(image.Image.size(), QSize(image.Width, image.Height));
    const QImage grey = image.Image.convertToFormat(QImage::Format_Grayscale8);
    // The stride is passed separately because QImage pads its rows to four bytes, so a row can be
    // longer than the width. The marks are read before the release, while the borrowed pixels are
    // still held.
    p.readable = dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), p.marks);
    EXPECT_EQ(stream->DeviceImageRelease(&image), S_OK);
    return p;
}

// Reduces the session's events to the steps of connecting. The name test drops the errors that
// SessionEvents also returns, and the range test relies on the four codes lying between
// HELLO_START and DATALINK_SUCCEEDED in value.
std::vector<Event> Progress(const Sink& sink) {
    std::vector<Event> out;
    for (const Event& e : sink.SessionEvents()) {
        if (e.name == "OnStatusInfo" && e.a >= RMMSG_I_HELLO_START && e.a <= RMMSG_I_DATALINK_SUCCEEDED) out.push_back(e);
    }
    return out;
}

// Events compare by every field, so each step must also arrive with a zero parameter. As whole
// vectors are compared, a repeated, missing or reordered step fails as well.
const std::vector<Event> kConnected = {{"OnStatusInfo", RMMSG_I_HELLO_START},
                                       {"OnStatusInfo", RMMSG_I_HELLO_SUCCEEDED},
                                       {"OnStatusInfo", RMMSG_I_DATALINK_START},
                                       {"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}};

class StreamEndToEnd : public StreamFixture {
protected:
    // Opens the device, states the camera wishes, and returns once the data flow is up. A failed
    // ASSERT in here leaves only Start, and the test body that called it goes on.
    void Start(const dvrsim::DeviceState& state, const std::vector<long>& cameras) {
        Open(state);
        for (long camera : cameras) ASSERT_EQ(stream->SetMonitorCH(camera, 1, CAMERA_RESOLUTION_QVGA), S_OK);
        ASSERT_EQ(stream->Play(), S_OK);
        ASSERT_TRUE(WaitReady());
    }
    // Waits for a picture newer than the call. The notices already recorded are counted first and
    // skipped, so with 5 of them the search begins at index 5. Clearing the sink's events during
    // the wait would upset that index.
    bool WaitForImage(long camera) {
        const std::size_t seen = sink->Count("OnReceivedImage");
        return WaitFor([&] {
            const auto images = sink->Named("OnReceivedImage");
            for (std::size_t i = seen; i < images.size(); ++i) {
                if (images[i].a == camera) return true;
            }
            return false;
        });
    }
    // Takes a fresh snapshot on each call, which lets a WaitFor condition poll it. Two calls may
    // see different counts, so values that are compared with each other should come from one
    // snapshot.
    STREAM_STATUS Statistics() {
        STREAM_STATUS status;
        EXPECT_EQ(stream->StreamStatusGet(&status), S_OK);
        return status;
    }
    DEVICE_STATUS Status() {
        DEVICE_STATUS status;
        EXPECT_EQ(stream->DeviceStatusGet(&status), S_OK);
        return status;
    }
};

}  // namespace

// Does without the fixture because the object has to come from registration and the ProgID, as a
// container would make it. The fixture constructs the object directly in order to hand it a manual
// clock.
TEST(StreamContainer, ShowsTheCamerasItWantsAndEndsTheSessionInOrder) {
    dvrsim::DeviceState state = Device(8);
    // Cameras not told a resolution send half-height frames.
    state.live.videoWidth = 704;
    state.live.videoHeight = 240;
    state.live.frameRate = 10;
    auto dvr = StartDevice(state);

    // The ProgID lookup below depends on this registration, so it has to run first.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    ComPtr<IRemoteMonitorStream> stream;
    ASSERT_EQ(platform::CoCreateInstance("Tovik.RemoteMonitorStream", nullptr, IID_IRemoteMonitorStream,
                                         stream.put_void()),
              S_OK);
    // The sink is attached before Play, so it sees the session from its first event and the
    // comparison with kConnected can be exact.
    ComPtr<Sink> sink = AdviseSink(static_cast<IRemoteMonitorStream*>(stream.get()));
    // These four values are set before Play because they travel in the request that opens the data
    // flow, which is checked further down.
    ASSERT_EQ(stream->put_VideoQuality(2), S_OK);
    ASSERT_EQ(stream->put_NetworkBandwidth(B_2000K), S_OK);
    ASSERT_EQ(stream->put_VideoStreamMode(STREAM_MODE_FULLSPEED), S_OK);
    ASSERT_EQ(stream->put_LogLanguage(MULTI_LANGUAGE_JPN), S_OK);
    // The password is spelled as UTF-8 bytes and has to match the one Device() gives the simulated
    // DVR.
    ASSERT_EQ(stream->ConnectTo("127.0.0.1", std::to_string(dvr->Port()), "admin", "p\xC3\xA4ss"), S_OK);
    ASSERT_EQ(stream->Play(), S_OK);
    // Before the flow is ready the wish waits for it, after that it goes
    // out at once; either way the cameras play at the first resolution.
    for (long camera = 0; camera < 4; ++camera) ASSERT_EQ(stream->SetMonitorCH(camera, 1, CAMERA_RESOLUTION_OVGA), S_OK);

    // Every wanted camera shows its own pictures, doubled to full height.
    std::set<long> shown;
    // Each poll rescans the whole event list, and the set folds repeated notices of a camera into
    // one entry. Four entries could still include a camera nobody asked for, which the exact
    // comparison after the wait rules out.
    ASSERT_TRUE(WaitFor([&] {
        for (const Event& e : sink->Named("OnReceivedImage")) shown.insert(e.a);
        return shown.size() >= 4;
    }));
    EXPECT_EQ(shown, (std::set<long>{0, 1, 2, 3}));
    EXPECT_EQ(Progress(*sink), kConnected);
    for (long camera = 0; camera < 4; ++camera) {
        SCOPED_TRACE(camera);
        const Picture p = Borrow(stream.get(), camera);
        EXPECT_EQ(p.width, 704);
        // The device sends 240 lines and the picture is shown with twice that, 480.
        EXPECT_EQ(p.height, 480);
        ASSERT_TRUE(p.readable);
        // The camera number drawn into the pixels shows that the picture was not filed under
        // another camera.
        EXPECT_EQ(p.marks.camera, camera);
    }
    // The counter drawn into the pictures moves on.
    const int first = Borrow(stream.get(), 0).marks.counter;
    // Asks for at least two steps, not an exact value, since frames may pass between two polls:
    // from 7, both 9 and 12 will do.
    ASSERT_TRUE(WaitFor([&] { return Borrow(stream.get(), 0).marks.counter >= first + 2; }));

    std::string product, version;
    unsigned long api = 0;
    long cameras = 0;
    EXPECT_EQ(stream->get_Product(&product), S_OK);
    EXPECT_EQ(stream->get_ProductVersion(&version), S_OK);
    EXPECT_EQ(stream->get_QaxilVersion(&api), S_OK);
    EXPECT_EQ(stream->get_CameraCount(&cameras), S_OK);
    EXPECT_EQ(product, "hx1600");
    EXPECT_EQ(version, "3.10.00");
    // Device() reports API version "7.43" unless told otherwise, and the property gives it as the
    // number 743.
    EXPECT_EQ(api, 743ul);
    EXPECT_EQ(cameras, 8);
    unsigned long serverTime = 0;
    EXPECT_EQ(stream->get_ServerTime(&serverTime), S_OK);
    EXPECT_GT(serverTime, 1'600'000'000ul);

    // The properties reached the device with the data flow.
    const auto open = dvr->Requests("/qaxil/crm/dataflow/open");
    // Guards the calls to back() below, which are undefined on an empty vector.
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back().Header("Quality"), "2");
    EXPECT_EQ(open.back().Header("Bandwidth"), "2000000");
    EXPECT_EQ(open.back().Header("Stream-Mode"), "fullspeed");
    EXPECT_EQ(open.back().Header("Language"), "jpn");

    // Another resolution restarts a camera with it; its full-height
    // pictures stay as they are.
    ASSERT_EQ(stream->SetMonitorCH(1, 1, CAMERA_RESOLUTION_QVGA), S_OK);
    // The old 704 by 480 picture can remain current for a while after the request, hence the
    // polling. All conditions look at one borrowed picture, so the size and the marks cannot come
    // from different frames.
    ASSERT_TRUE(WaitFor([&] {
        const Picture p = Borrow(stream.get(), 1);
        return p.width == 352 && p.height == 240 && p.readable && p.marks.camera == 1;
    }));
    // A camera switched off is dropped on the device.
    ASSERT_EQ(stream->SetMonitorCH(2, 0, CAMERA_RESOLUTION_QVGA), S_OK);
    ASSERT_TRUE(WaitFor([&] {
        // Starts as RUNNING so that a call that wrote nothing could not pass for a stopped camera.
        CAMERA_STREAM_STATE s = CAMERA_STREAM_STATE_RUNNING;
        return stream->CameraStreamStateGet(2, &s) == S_OK && s == CAMERA_STREAM_STATE_STOP;
    }));
    EXPECT_FALSE(dvr->Requests("/qaxil/crm/control/destroy").empty());

    // Stop returns with the session's last event delivered, and nothing of
    // the ended session follows.
    ASSERT_EQ(stream->Stop(), S_OK);
    ASSERT_FALSE(sink->events.empty());
    // There is no wait between Stop and this check, so the closing event must have been delivered
    // before Stop returned.
    EXPECT_EQ(sink->events.back(), Event("OnStatusInfo", RMMSG_I_DATALINK_CLOSED));
    STREAM_STATE streamState = STREAM_STATE_READY;
    EXPECT_EQ(stream->get_StreamState(&streamState), S_OK);
    EXPECT_EQ(streamState, STREAM_STATE_STOP);
    EXPECT_EQ(dvr->Requests("/qaxil/crm/dataflow/close").size(), 1u);
    const std::size_t events = sink->events.size();
    // Runs whatever is still queued for this thread. An unchanged event count afterwards shows
    // that the ended session left nothing behind.
    Pump();
    EXPECT_EQ(sink->events.size(), events);
    // The events have not been cleared since the sink was attached, so this covers the whole first
    // session.
    EXPECT_TRUE(sink->Named("OnError").empty());

    // Stop forgot the wanted cameras: a new session shows none.
    sink->events.clear();
    // The sink was emptied first, as the DATALINK_SUCCEEDED of the first session would otherwise
    // end the next wait at once.
    ASSERT_EQ(stream->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}); }));
    EXPECT_EQ(Progress(*sink), kConnected);
    const std::size_t images = sink->Count("OnReceivedImage");
    // Pictures that stay away raise no event to wait for, so a setup packet is sent to give the
    // wait an end. The picture count must be the same when its notice arrives.
    dvr->Live().SendPacket(dvrsim::kPacketSetupChanged, "");
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnSetupStatusChanged") == 1; }));
    EXPECT_EQ(sink->Count("OnReceivedImage"), images);
    EXPECT_TRUE(dvr->Live().PlayedCameras().empty());
}

TEST_F(StreamEndToEnd, FollowsTheStatusBitsTheDeviceSets) {
    struct Case {
        const char* api;
        CAMERA_RECORD_STATUS recording;
    };
    // The two versions sit on either side of a boundary: with 1.31 the recording state reads as
    // not supported, with 1.32 the same status word gives full recording.
    for (const Case& c : {Case{"1.31", CAMERA_RECORD_NOSUPPORT}, Case{"1.32", CAMERA_RECORD_FULL_RECORD}}) {
        SCOPED_TRACE(c.api);
        Start(Device(4, c.api), {0});
        ASSERT_TRUE(WaitForImage(0));
        // The exact counts of 1 and 2 below start from here. They also rely on Device() setting an
        // hour between idle status packets, so that the changes come from the test's own calls.
        sink->events.clear();

        // Motion and full-time recording on camera 0, inputs 1 and 2 and
        // output 1 on.
        dvr->Live().SetStatusWord(0, CHANNEL_SIGNAL_ENABLEFLAG | CHANNEL_SIGNAL_MOTION | 0x80);
        ASSERT_TRUE(WaitFor([&] { return sink->Count("OnDeviceStatusChanged") == 1; }));
        DEVICE_STATUS status = Status();
        EXPECT_EQ(status.CameraEventFlags[0], CAMERA_EVENT_FLAG_MOTION);
        EXPECT_EQ(status.CameraStatus[0], CAMERA_STATUS_NORMAL);
        EXPECT_EQ(status.CameraRecordStatus[0], c.recording);
        dvr->Live().SetDido(0x00030001);
        // In 0x00030001 the upper half, 3, has the bits of inputs 1 and 2 set, and the lower half,
        // 1, that of output 1.
        ASSERT_TRUE(WaitFor([&] { return sink->Count("OnDeviceStatusChanged") == 2; }));
        EXPECT_EQ(Status().Dido, 0x00030001u);

        // The pictures carry the camera's marks.
        ASSERT_TRUE(WaitForImage(0));
        DEVICE_IMAGE image;
        ASSERT_EQ(stream->DeviceImageGet(0, &image), S_OK);
        EXPECT_EQ(image.EventFlags, CAMERA_EVENT_FLAG_MOTION);
        EXPECT_EQ(image.RecordStatus, c.recording);
        EXPECT_EQ(stream->DeviceImageRelease(&image), S_OK);

        // A camera that loses its signal shows no new pictures.
        dvr->Live().SetStatusWord(0, CHANNEL_SIGNAL_ENABLEFLAG | CHANNEL_SIGNAL_NOSIGNAL);
        ASSERT_TRUE(WaitFor([&] { return Status().CameraStatus[0] == CAMERA_STATUS_NOSIGNAL; }));
        // The stream is stopped and released while its device still exists; the next round's Start
        // then builds a new device, stream and sink.
        ASSERT_EQ(stream->Stop(), S_OK);
        stream.reset();
        dvr.reset();
    }
}

TEST_F(StreamEndToEnd, AskingAgainForTheResolutionWantedBeforeTheFlowRestartsTheCamera) {
    dvrsim::DeviceState state = Device(4);
    state.live.videoWidth = 704;
    state.live.videoHeight = 240;
    Start(state, {0});
    // The flow played the camera at the first resolution, whatever was
    // asked before it was ready.
    ASSERT_TRUE(WaitForImage(0));
    ASSERT_EQ(Borrow(stream.get(), 0).width, 704);
    // Start already asked for QVGA, yet the camera plays 704 wide. The repeated wish must
    // therefore be compared with what is playing, not with what was asked, or nothing would be
    // sent.
    ASSERT_EQ(stream->SetMonitorCH(0, 1, CAMERA_RESOLUTION_QVGA), S_OK);
    ASSERT_TRUE(WaitFor([&] {
        const Picture p = Borrow(stream.get(), 0);
        return p.width == 352 && p.height == 240;
    }));
    EXPECT_EQ(dvr->Requests("/qaxil/crm/control/config").back().Header("Resolution"), "QVGA");
}

TEST_F(StreamEndToEnd, CountsFramesInFiveSecondWindowsOfItsClock) {
    Start(Device(4), {0, 1});
    ASSERT_TRUE(WaitForImage(0));
    ASSERT_TRUE(WaitForImage(1));
    // The manual clock moves only when the test advances it, so no window can close however long
    // the waits above took.
    EXPECT_EQ(Statistics().TotalFPS, 0.0f) << "no window has closed yet";

    // Hold the device so that the window's frames are all counted.
    dvrsim::LiveHub& live = dvr->Live();
    live.StallFlows(true);
    // While the flows are stalled the sent count stands still, and equality means that no frame is
    // still on its way.
    ASSERT_TRUE(WaitFor([&] { return Statistics().TotalFrames == live.FramesSent(); }));
    const STREAM_STATUS before = Statistics();
    ASSERT_GT(before.TotalFrames, 1u);
    EXPECT_EQ(before.CamStatus[0].Frames + before.CamStatus[1].Frames, before.TotalFrames);
    EXPECT_GT(before.TotalReceivedBytes, 0u);

    // Five seconds later the next frame closes the window.
    clock.Advance(std::chrono::seconds(5));
    // The clock was advanced before the flows resume, so the first frame to arrive already finds
    // five seconds gone.
    live.StallFlows(false);
    ASSERT_TRUE(WaitFor([&] { return Statistics().TotalFPS > 0; }));
    const STREAM_STATUS after = Statistics();
    // The frame that closes the window belongs to it: with 24 frames counted before, the rate is
    // 25 / 5 = 5. The clock then stands still, so later frames raise the totals but close no
    // second window.
    const uint32_t windowFrames = before.TotalFrames + 1;
    EXPECT_FLOAT_EQ(after.TotalFPS, windowFrames / 5.0f);
    EXPECT_FLOAT_EQ(after.CamStatus[0].FPS + after.CamStatus[1].FPS, after.TotalFPS);
    EXPECT_EQ(after.CamStatus[2].FPS, 0.0f);
    // Bytes per millisecond of the window: at least the frames counted
    // before it closed.
    EXPECT_GE(after.StreamBandwidth, before.TotalReceivedBytes / 5000.0f);
    // Frames after the closing one may already be in the later byte total, which makes it an upper
    // bound only.
    EXPECT_LT(after.StreamBandwidth, after.TotalReceivedBytes / 5000.0f + 1);
    long bandwidth = -1, fps = -1;
    EXPECT_EQ(stream->VB6StreamStatusGet(&bandwidth, &fps), S_OK);
    // The VB6 form returns whole numbers and cuts off the fraction, so a rate of 4.8 is reported
    // as 4.
    EXPECT_EQ(fps, long(after.TotalFPS));
    EXPECT_EQ(bandwidth, long(after.StreamBandwidth));
}

TEST_F(StreamEndToEnd, LendsThePictureUntilEveryBorrowerGaveItBack) {
    Start(Device(4), {3});
    ASSERT_TRUE(WaitForImage(3));
    // With the device held, no new frame can replace the current picture between the borrows, and
    // they can be compared.
    dvr->Live().StallFlows(true);
    ASSERT_TRUE(WaitFor([&] { return Statistics().TotalFrames == dvr->Live().FramesSent(); }));

    DEVICE_IMAGE a, b;
    ASSERT_EQ(stream->DeviceImageGet(3, &a), S_OK);
    ASSERT_EQ(stream->DeviceImageGet(3, &b), S_OK);
    // Both borrowers are lent the same source, not a copy each.
    EXPECT_EQ(a.Source, b.Source);
    // A deep copy, so the later comparisons are made against pixels that the releases cannot
    // touch.
    const QImage copy = a.Image.copy();
    EXPECT_EQ(stream->DeviceImageRelease(&a), S_OK);
    EXPECT_EQ(stream->DeviceImageRelease(&b), S_OK);
    EXPECT_EQ(a.Source, nullptr) << "a record handed back is cleared";
    EXPECT_EQ(stream->DeviceImageRelease(&a), S_OK) << "so a second release does nothing";

    // Still the camera's current picture, pixels unchanged.
    DEVICE_IMAGE c;
    ASSERT_EQ(stream->DeviceImageGet(3, &c), S_OK);
    EXPECT_EQ(c.Image, copy);
    EXPECT_EQ(stream->DeviceImageRelease(&c), S_OK);

    // The VB6 form lends and gives back in one call.
    long height = 0, width = 0, events = -1, record = -1;
    QImage picture;
    // There is no record to hand back here. Note that height comes before width in the arguments.
    EXPECT_EQ(stream->VB6DeviceImageGet(3, &height, &width, &picture, &events, &record), S_OK);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(picture, copy);
    EXPECT_EQ(record, CAMERA_RECORD_NO_RECORD);
}

TEST_F(StreamEndToEnd, RaisesEventTextsSetupChangesAndAnalytics) {
    Start(Device(4), {});
    dvrsim::LiveHub& live = dvr->Live();
    // The device's pair 1, 4 arrives as HX_DISK with EVENT_WARNING, and the pair 0, 5 as HX_ALARM
    // with EVENT_INFO.
    live.SendEventText(1, 4, "Disk 1 full");
    live.SendEventText(0, 5, "Door 3", true);
    live.SendPacket(dvrsim::kPacketSetupChanged, "");
    // The types 8, 9, 16 and 17 raise line crossing, missing object, unattended object and flow
    // counting, in that order.
    for (uint8_t type : {8, 9, 16, 17}) live.SendAnalytics(type, 3);
    // A record of a camera the stream has no room for is dropped.
    live.SendAnalytics(8, 64);
    ASSERT_TRUE(WaitFor([&] { return sink->Count("OnCameraFlowCounting") == 1 && sink->Count("OnReceivedEventLog") == 2; }));

    EXPECT_EQ(sink->Named("OnReceivedEventLog"),
              (std::vector<Event>{{"OnReceivedEventLog", HX_DISK, EVENT_WARNING, 0, "Disk 1 full"},
                                  {"OnReceivedEventLog", HX_ALARM, EVENT_INFO, 0, "Door 3"}}));
    EXPECT_EQ(stream->Session()->EventTextsWaiting(), 0);
    EXPECT_EQ(sink->Count("OnSetupStatusChanged"), 1u);
    const std::vector<Event> analytics = {{"OnCameraLineCrossing", 3},
                                          {"OnCameraMissingObject", 3},
                                          {"OnCameraUnattendedObject", 3},
                                          {"OnCameraFlowCounting", 3}};
    std::vector<Event> seen;
    for (const Event& e : sink->events) {
        // rfind with position 0 is a prefix test. It also lets OnCameraStateChanged through, so
        // the comparison below fails if a camera state change was reported.
        if (e.name.rfind("OnCamera", 0) == 0) seen.push_back(e);
    }
    EXPECT_EQ(seen, analytics);

    LINE_CROSSING_INFO line{};
    ASSERT_EQ(stream->CameraLineCrossingInfoGet(3, &line), S_OK);
    EXPECT_EQ(line.Camera, 3);
    EXPECT_EQ(line.duration, 3);
    EXPECT_EQ(line.start_line_ori, ORI_TWO_WAY);
    EXPECT_EQ(line.finish_line_ori, ORI_POSITIVE);
    EXPECT_EQ(line.finish_line_end_y, 200);
    MISSING_OBJECT_INFO missing{};
    ASSERT_EQ(stream->CameraMissingObjInfoGet(3, &missing), S_OK);
    EXPECT_EQ(missing.Count, 3);
    EXPECT_EQ(missing.object[7].x, 220);
    FLOW_COUNTING_INFO flow{};
    ASSERT_EQ(stream->CameraFlowCountingInfoGet(3, &flow), S_OK);
    EXPECT_EQ(flow.Count, 2);
    EXPECT_EQ(flow.ref_line[1].positive_count, 8);
    LINE_CROSSING_INFO other{};
    ASSERT_EQ(stream->CameraLineCrossingInfoGet(0, &other), S_OK);
    // Camera 0 was sent no record: the call succeeds all the same, and Camera = -1 marks the
    // record as empty.
    EXPECT_EQ(other.Camera, -1);
}

TEST_F(StreamEndToEnd, AContainerMayStopOrLetGoOfTheStreamInsideAnEvent) {
    Start(Device(4), {0});
    // The container stops the stream from inside a picture notice, as a
    // device object does on its errors.
    bool stopped = false;
    // The sink calls this from within its event method, so Stop runs nested inside the stream's
    // own notice. The flag is set before the call because Stop delivers events through this same
    // handler.
    sink->onEvent = [&](const Event& e) {
        if (e.name == "OnReceivedImage" && !stopped) {
            stopped = true;
            EXPECT_EQ(stream->Stop(), S_OK);
        }
    };
    ASSERT_TRUE(WaitFor([&] { return stopped; }));
    EXPECT_TRUE(sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_CLOSED}));
    sink->onEvent = nullptr;

    // And it drops its last reference from inside an event.
    ASSERT_EQ(stream->Play(), S_OK);
    // detach hands over the reference without releasing it. The fixture's pointer is empty from
    // here on, so the Release in the handler is the only one for this reference.
    RemoteMonitorStream* raw = stream.detach();
    bool released = false;
    sink->onEvent = [&](const Event& e) {
        if (e.name == "OnReceivedImage" && !released) {
            released = true;
            raw->Release();
        }
    };
    // Stop forgot the wanted cameras, so one has to be asked for again before a picture notice can
    // come.
    ASSERT_EQ(raw->SetMonitorCH(0, 1, CAMERA_RESOLUTION_QVGA), S_OK);
    ASSERT_TRUE(WaitFor([&] { return released; }));
    // The object may no longer be used, so the end of the session is observed from the device,
    // whose count of open flows must fall to zero.
    ASSERT_TRUE(dvr->Live().WaitFor([&] { return dvr->Live().OpenFlowCount() == 0; }, std::chrono::seconds(30)));
}

TEST_F(StreamEndToEnd, AContainerMayLetGoOfTheStreamInsideTheEventsAStopDelivers) {
    Start(Device(4), {0});
    // The last reference goes while Stop runs the ended session's messages;
    // the object lives until Stop has returned.
    RemoteMonitorStream* raw = stream.detach();
    bool released = false;
    sink->onEvent = [&](const Event& e) {
        // This event is the last one Stop delivers for the session, so the reference goes while
        // Stop is still on the call stack.
        if (e == Event("OnStatusInfo", RMMSG_I_DATALINK_CLOSED) && !released) {
            released = true;
            raw->Release();
        }
    };
    // No event loop is run by the test here, so the handler has to be reached from Stop itself,
    // and the result still has to come back after the Release.
    EXPECT_EQ(raw->Stop(), S_OK);
    EXPECT_TRUE(released);
    ASSERT_TRUE(dvr->Live().WaitFor([&] { return dvr->Live().OpenFlowCount() == 0; }, std::chrono::seconds(30)));
}
