// The device with tovik's live stream against a simulated DVR on loopback;
// the stream's waits run on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/http/HostLookup.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "support/HeldNames.h"
#include "support/LateRelease.h"
#include "tovik/stream/StreamTestSupport.h"

namespace {

using namespace std::chrono_literals;
using stream_test::Pump;
using stream_test::WaitFor;

// A window's view of the device: what it was told, and which camera it
// shows.
struct Window {
    std::vector<int32_t> info;
    std::vector<std::pair<int32_t, int32_t>> errors;
    std::vector<uint32_t> stops;
    int starts = 0;
    int32_t shownCamera = -1;

    // The handlers keep this object's address, so a Window must not be moved or copied once it is
    // subscribed.
    void Subscribe(CDvrDevice& d) {
        d.AddStatusInfoHandler(qenodvr::Bind(this, &Window::Info));
        d.AddErrorHandler(qenodvr::Bind(this, &Window::Error));
        d.AddStartedHandler(qenodvr::Bind(this, &Window::Started));
        d.AddStoppedHandler(qenodvr::Bind(this, &Window::Stopped));
        d.AddChannelQueryHandler(qenodvr::Bind(this, &Window::Query));
    }
    void Info(CDvrDevice*, int32_t code, int32_t) { info.push_back(code); }
    void Error(CDvrDevice*, int32_t code, int32_t param) { errors.emplace_back(code, param); }
    void Started(CDvrDevice*) { ++starts; }
    void Stopped(CDvrDevice*, uint32_t reason) { stops.push_back(reason); }
    // The size is answered for whatever camera is asked about, but shown is true only for
    // shownCamera. At its initial -1 it matches no camera.
    bool Query(CDvrDevice*, int32_t camera, bool* shown, CAMERA_RESOLUTION* resolution) {
        *shown = camera == shownCamera;
        *resolution = CAMERA_RESOLUTION_QVGA;
        return true;
    }
    // Looks through everything noted since info was last cleared, so a test that waits for a
    // second connection has to clear info first.
    bool Ready() const { return std::count(info.begin(), info.end(), RMMSG_I_DATALINK_SUCCEEDED) > 0; }
};

// One simulated DVR with a device whose settings match it, plus a window that listens. The
// constructor only prepares them; each test calls Start() itself.
struct LiveDevice {
    explicit LiveDevice(const std::string& host = "127.0.0.1") {
        dvrsim::DeviceState state;
        state.channels = 4;
        // The bytes C3 A4 are one non-ASCII letter in UTF-8. The device below gets the same bytes,
        // so tests that connect also cover a password outside ASCII.
        state.password = "p\xC3\xA4ss";
        state.dido = {{1, 1}, {2, 3}};
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        EXPECT_TRUE(dvr->Start());
        DEVICEINFO info;
        info.name = "Lobby";
        info.host = host;
        info.port = dvr->Port();
        info.user = "admin";
        info.password = "p\xC3\xA4ss";
        info.bandwidth = B_1500K;
        info.quality = 1;
        info.retryTimes = 9;
        info.pollingDuration = 10;
        for (int c = 0; c < 4; ++c) info.cameras.push_back({"cam", 0});
        // The factory runs when the device needs its stream, not here. Each stream made gets this
        // object's clock, which is why captured this must stay valid as long as the device.
        device = std::make_unique<CDvrDevice>(info, [this](IRemoteMonitorStream** out) {
            auto stream = platform::MakeComObject<RemoteMonitorStream>(clock);
            if (!stream) return E_FAIL;
            *out = stream.detach();
            return S_OK;
        });
        window.Subscribe(*device);
    }
    // The device is stopped and destroyed while the window its handlers point to and the DVR it
    // talks to still exist. Left to the members' own order, the window would go first, being
    // declared last.
    ~LiveDevice() {
        device->Stop();
        device.reset();
        dvr->Stop();
    }
    // Hellos refused with 401 are left out, so that a refused login attempt does not look like
    // another connection.
    std::size_t Hellos() const {
        std::size_t n = 0;
        for (const auto& e : dvr->Requests("/qaxil/crm/hello")) n += e.status != 401;
        return n;
    }
    STREAM_STATE State() const {
        // Starting from FAILED means that a call which fills in nothing cannot pass for the STOP
        // state a test waits for.
        STREAM_STATE s = STREAM_STATE_FAILED;
        device->stream->get_StreamState(&s);
        return s;
    }

    // Declared first and so destroyed last, after the device whose stream waits on it.
    platform::ManualClock clock;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<CDvrDevice> device;
    Window window;
};

TEST(DvrDeviceLive, StartConnectsInItsStepsAndReadsTheOutputCount) {
    LiveDevice d;
    d.device->Start();
    // The output count is read apart from the session, so its end says nothing about the link;
    // Ready() is waited for separately below.
    ASSERT_TRUE(WaitFor([&] { return !d.device->ReadingDOCount(); }));
    EXPECT_EQ(d.device->GetDOCount(), 3) << "from the product information";
    EXPECT_EQ(d.window.starts, 1);
    ASSERT_TRUE(WaitFor([&] { return d.window.Ready(); }));
    EXPECT_EQ(d.window.info, (std::vector<int32_t>{RMMSG_I_HELLO_START, RMMSG_I_HELLO_SUCCEEDED,
                                                   RMMSG_I_DATALINK_START, RMMSG_I_DATALINK_SUCCEEDED}));
    EXPECT_EQ(d.device->DeviceCameraCount(), 4);
    EXPECT_TRUE(d.window.errors.empty());
}

TEST(DvrDeviceLive, TheDvrStreamsTheCameraAWindowShows) {
    LiveDevice d;
    d.device->Start();
    ASSERT_TRUE(WaitFor([&] { return d.window.Ready(); }));
    // Set before the update, because the device asks its windows during that call and passes their
    // answer on to the DVR.
    d.window.shownCamera = 2;
    d.device->UpdateMonitorChannel(2);
    ASSERT_TRUE(WaitFor([&] { return !d.dvr->Live().PlayedCameras().empty(); }));
    const auto played = d.dvr->Live().PlayedCameras();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].camera, 2);
    EXPECT_FALSE(d.dvr->Requests("/qaxil/crm/control/config").empty());
    EXPECT_FALSE(d.dvr->Requests("/qaxil/crm/control/play").empty());

    // No window claims camera 2 now, so the same call that started the picture has to end it.
    d.window.shownCamera = -1;
    d.device->UpdateMonitorChannel(2);
    EXPECT_TRUE(WaitFor([&] { return d.dvr->Live().PlayedCameras().empty(); })) << "no window shows it any more";
}

TEST(DvrDeviceLive, ADroppedFlowStopsTheDeviceAndTheStreamReconnectsAfterItsIntervalWithoutAStart) {
    LiveDevice d;
    d.device->Start();
    ASSERT_TRUE(WaitFor([&] { return d.window.Ready(); }));
    // The baseline for two later checks: no new hello before the interval is over, and at least
    // one after it.
    const std::size_t hellos = d.Hellos();
    // Without this, the first connection's success would still be in the list and Ready() would be
    // true at once.
    d.window.info.clear();

    d.dvr->Live().DropFlows();
    ASSERT_TRUE(WaitFor([&] { return !d.window.errors.empty(); }));
    EXPECT_EQ(d.window.errors.front(), std::make_pair(int32_t(RMMSG_E_DATALINK_UNEXPECTED_CLOSE), int32_t(0)));
    EXPECT_EQ(d.window.stops, (std::vector<uint32_t>{RMMSG_E_DATALINK_UNEXPECTED_CLOSE}));
    // The clock may move only when the stream has come to rest and queued work has run; otherwise
    // the two seconds might not be counted from here.
    ASSERT_TRUE(WaitFor([&] { return d.State() == STREAM_STATE_STOP; }));
    Pump();

    // 1999 ms must change nothing, and the one millisecond added below completes the 2000 ms
    // interval.
    d.clock.Advance(1999ms);
    Pump();
    EXPECT_EQ(d.State(), STREAM_STATE_STOP) << "not before two seconds";
    EXPECT_EQ(d.Hellos(), hellos);
    d.clock.Advance(1ms);
    ASSERT_TRUE(WaitFor([&] { return d.window.Ready(); }));
    EXPECT_GT(d.Hellos(), hellos);
    // The count is still the one from the first Start(), so a reconnect by the stream raises no
    // second started notice.
    EXPECT_EQ(d.window.starts, 1) << "the stream came back by itself";
}

TEST(DvrDeviceLive, ADvrWhoseNameTakesAgesToLookUpHoldsUpNeitherTheStartNorTheStopNorTheEnd) {
    // The name's lookup answers only when let go (on a thread of its own,
    // which may outlive the device); it is let go after 20 s, so a step
    // that waits for it fails the test.
    velmora::test::HeldNames names("slow-dvr.test", "127.0.0.1");
    // Held by pointer so that the test can end the device at a chosen point, while the breaker is
    // still watching.
    auto d = std::make_unique<LiveDevice>("slow-dvr.test");
    velmora::test::LateRelease breaker(names.LetGoLater());
    d->device->Start();
    EXPECT_FALSE(breaker.Fired()) << "the start waited for the lookup";
    EXPECT_EQ(d->window.starts, 1);
    // With the name unresolved the session gets no further than its first step, so the list holds
    // exactly that one entry.
    EXPECT_TRUE(WaitFor([&] { return d->window.info == std::vector<int32_t>{RMMSG_I_HELLO_START}; }));
    EXPECT_TRUE(d->device->ReadingDOCount());
    d->device->Stop();
    EXPECT_FALSE(breaker.Fired()) << "the stop waited for the session's lookup";
    // Runs LiveDevice's destructor, which stops the device a second time and then destroys it.
    // Neither step may wait for the name, which is still held.
    d.reset();
    EXPECT_FALSE(breaker.Done()) << "the device's end waited for its output-count lookup";
}

}  // namespace
