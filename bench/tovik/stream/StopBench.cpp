// How long a stream's Stop takes against a DVR that never answers the
// close of its data flow, as a share of the closing requests' limit, and
// how often a timer of the caller's thread fired meanwhile.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "DvrServer.h"
#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "tovik/live/CCrmRequest.h"
#include "tovik/live/stream/RemoteMonitorStream.h"

namespace {

// Records only whether the flow became ready.
class ReadySink : public platform::ComObject<ReadySink, _IRemoteMonitorStreamEvents> {
public:
    bool ready = false;
    HRESULT OnError(long, long) override { return S_OK; }
    HRESULT OnStatusInfo(long code, long) override {
        if (code == RMMSG_I_DATALINK_SUCCEEDED) ready = true;
        return S_OK;
    }
    HRESULT OnReceivedStream(long, long, const unsigned char*, long) override { return S_OK; }
    HRESULT OnReceivedImage(long) override { return S_OK; }
    HRESULT OnDeviceStatusChanged() override { return S_OK; }
    HRESULT OnReceivedEventLog(long, long, const std::string&) override { return S_OK; }
    HRESULT OnCameraStateChanged(long, long) override { return S_OK; }
    HRESULT OnSetupStatusChanged() override { return S_OK; }
    HRESULT OnPTZStatusInfo(long, long, long) override { return S_OK; }
    HRESULT OnCameraLineCrossing(long) override { return S_OK; }
    HRESULT OnCameraMissingObject(long) override { return S_OK; }
    HRESULT OnCameraUnattendedObject(long) override { return S_OK; }
    HRESULT OnCameraFlowCounting(long) override { return S_OK; }
    HRESULT OnDOStatusInfo(long, long, long) override { return S_OK; }
};

// Each pass opens a new stream, waits until its data flow is up and then times Stop alone. One
// simulator serves all the passes.
void StopAgainstAHeldClose(benchmark::State& state) {
    dvrsim::DeviceState device;
    device.channels = 4;
    // 3600 * 1000 ms is one hour, far longer than a run, so periodic status should not mix with
    // the measured close.
    device.live.statusIntervalMs = 3600 * 1000;
    dvrsim::DvrServer dvr(device);
    if (!dvr.Start()) {
        state.SkipWithError("the simulator did not start");
        return;
    }
    // Added once before the loop and not removed in it, so the Stop of each pass meets the held
    // close.
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/crm/dataflow/close";
    hold.hold = true;
    dvr.AddFault(hold);

    // Converted to fractional milliseconds, so that the ratio below is not cut to a whole number.
    const double limitMs = std::chrono::duration<double, std::milli>(CCrmRequest::kClosingRequestLimit).count();
    double worst = 0;
    double ticksPerSecond = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto stream = platform::MakeComObject<RemoteMonitorStream>();
        auto sink = platform::MakeComObject<ReadySink>();
        DWORD cookie = 0;
        // The sink is attached before ConnectTo and Play, so the notice that the flow is up cannot
        // come before anyone listens.
        platform::AdviseSink(static_cast<IRemoteMonitorStream*>(stream.get()), DIID__IRemoteMonitorStreamEvents,
                             sink.get(), &cookie);
        stream->ConnectTo("127.0.0.1", std::to_string(dvr.Port()), device.user, device.password);
        stream->Play();
        // Polls for up to 30 seconds while running this thread's events. Without a flow, Stop
        // would have nothing to close and its time would mean nothing.
        QElapsedTimer wait;
        wait.start();
        while (!sink->ready && wait.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!sink->ready) {
            state.SkipWithError("the flow did not open");
            return;
        }
        int ticks = 0;
        // A QTimer fires only when its thread handles events. Ticks counted during Stop therefore
        // show that Stop keeps the caller's events running while it waits.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(20);
        state.ResumeTiming();

        // A separate clock gives the time of this single pass, which the worst case needs; the
        // benchmark's own figure covers all passes together.
        QElapsedTimer timer;
        timer.start();
        stream->Stop();
        const double ms = double(timer.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        tick.stop();
        // A value above 1 means Stop outlasted the limit: 2100 ms against a limit of 2000 ms would
        // give 1.05.
        worst = std::max(worst, ms / limitMs);
        // For example, 100 ticks in 2000 ms make 100 / 2.0 = 50 a second.
        ticksPerSecond = ticks / (ms / 1000.0);
        stream.reset();
        state.ResumeTiming();
    }
    state.counters["stop_to_limit_worst"] = worst;
    state.counters["caller_ticks_per_s"] = ticksPerSecond;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmark runs, as the timer and the event processing depend on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stop mostly waits, so real time is what counts, not CPU time. Three fixed passes keep the
    // run short although each may wait out the limit.
    benchmark::RegisterBenchmark("StopAgainstAHeldClose", StopAgainstAHeldClose)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nstop_to_limit_worst: the slowest Stop as a share of the closing limit (%lld ms); a 20 ms timer of the\n"
                "caller's thread should tick about 50 times a second while it waits.\n",
                static_cast<long long>(CCrmRequest::kClosingRequestLimit.count()));
    return 0;
}
