// The live view's share of the live path: generated pictures fed through
// SetImage at the cameras' frame rate into a view in a real X window, and
// the cost of composing one window.
//
// Figures of the live scenarios:
//   painted_ratio   received frames that reached the screen (a frame that is
//                   replaced before its window was repainted is lost)
//   cpu_us/frame    GUI-thread CPU per received frame: copy, compose, present
//   copy_us/frame   the part of it spent in SetImage (the pixel copy)
//   paint_us/frame  the part spent composing windows onto the widget
//
// Without a display the program runs itself again under xvfb-run.

#include "tovik/view/CChannelCanvas.h"
#include "tovik/view/MultiChannelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "support/PaintCounter.h"
#include "support/PictureFeed.h"
#include "support/UnderXvfb.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>


namespace {

using velmora::bench::MakePictures;
using velmora::bench::ThreadCpuUs;

// The view with its painting timed.
class TimedView : public tovik::view::MultiChannelView {
public:
    double paintUs = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        const double before = ThreadCpuUs();
        tovik::view::MultiChannelView::paintEvent(e);
        paintUs += ThreadCpuUs() - before;
    }
};

void RunLive(benchmark::State& state, int cameras, int mode, int w, int h) {
    constexpr int kFps = 25;
    constexpr int kSeconds = 6;
    const std::vector<QImage> pictures = MakePictures(w, h, 8);

    TimedView view;
    view.resize(1280, 960);
    view.ChangeScreenMode(mode);
    for (int ch = 0; ch < cameras; ++ch) {
        view.SetCHStatus(ch, STATUS_WAIT);
        view.ChannelCameraSet(ch, CAMERA_STATUS_NORMAL, 1);
        view.ChannelOsdSet(ch, "Camera " + std::to_string(ch + 1), CHANNEL_OSD_ALL, 0x0000FF);
    }
    view.show();
    QApplication::processEvents();

    for (auto _ : state) {
        velmora::bench::PaintCounter counter(&view, cameras);
        std::vector<DEVICE_IMAGE> frames(cameras);
        double copyUs = 0;
        view.paintUs = 0;
        const double cpuStart = ThreadCpuUs();
        const qint64 elapsedMs = velmora::bench::FeedCameras(cameras, kFps, kSeconds, [&](int ch, long n) {
            DEVICE_IMAGE& v = frames[ch];
            v.Image = pictures[(n + ch) % pictures.size()];
            v.Width = w;
            v.Height = h;
            v.Camera = ch;
            v.TimeStampSeconds = 1700000000 + n / kFps;
            v.FeatureFlags = IMAGE_DRAW_TIME | IMAGE_SHOW_CAMERA_NAME;
            v.RecordStatus = CAMERA_RECORD_FULL_RECORD;
            const double before = ThreadCpuUs();
            view.SetImage(ch, &v);
            copyUs += ThreadCpuUs() - before;
            counter.Received(ch);
        });

        const double cpuUs = ThreadCpuUs() - cpuStart;
        state.counters["received"] = static_cast<double>(counter.received);
        state.counters["painted_ratio"] =
            counter.received ? static_cast<double>(counter.painted) / counter.received : 0.0;
        state.counters["cpu_us/frame"] = counter.received ? cpuUs / counter.received : 0.0;
        state.counters["copy_us/frame"] = counter.received ? copyUs / counter.received : 0.0;
        state.counters["paint_us/frame"] = counter.received ? view.paintUs / counter.received : 0.0;
        state.counters["gui_cpu_share"] = cpuUs / (elapsedMs * 1000.0);
    }
}

void BM_Live16D1(benchmark::State& state) { RunLive(state, 16, 7, 704, 480); }
void BM_Live64Cif(benchmark::State& state) { RunLive(state, 64, 12, 352, 240); }

// One window composed from a D1 picture into a 320 x 240 cell: picture,
// time stamp, name, marks and the recording dot.
void BM_ComposeWindow(benchmark::State& state) {
    const QImage picture = MakePictures(704, 480, 1).front();
    CChannelCanvas canvas;
    canvas.SetChannelStatus(STATUS_WAIT);
    canvas.cameraStatus = CAMERA_STATUS_NORMAL;
    canvas.motionMark = 1;
    canvas.cameraName = "Camera 1";
    DEVICE_IMAGE v;
    v.Image = picture;
    v.Width = 704;
    v.Height = 480;
    v.FeatureFlags = IMAGE_DRAW_TIME | IMAGE_SHOW_CAMERA_NAME;
    v.EventFlags = CAMERA_EVENT_FLAG_MOTION;
    v.RecordStatus = CAMERA_RECORD_EVENT_RECORD;
    QImage target(320, 240, QImage::Format_RGB32);
    for (auto _ : state) {
        canvas.CopyImageToChannel(v);
        QPainter p(&target);
        p.scale(320.0 / 704, 240.0 / 480);
        canvas.DrawChannel(p, 704, 480, true);
        canvas.DrawOverlays(p, 704, 480, true, true, 0);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// Keeps the GUI-thread CPU per frame of the live scenarios.
class ViewCostReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const auto it = r.counters.find("cpu_us/frame");
            // By the benchmark's own name, without its run options.
            if (it != r.counters.end()) cpuUsPerFrame[r.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpuUsPerFrame;
};

// The view's cost per frame as a share of decoding that frame, with the
// decode cost bench_stream measured on this machine.
void PrintShareOfDecode(const std::map<std::string, double>& viewUs) {
    std::ifstream in(QCoreApplication::applicationDirPath().toStdString() + "/bench-results/stream-decode.txt");
    std::map<std::string, double> decodeUs;
    std::string size;
    double us = 0;
    while (in >> size) {
        if (size[0] == '#') {
            std::getline(in, size);
            continue;
        }
        if (in >> us) decodeUs[size] = us;
    }
    std::printf("\nThe view's GUI-thread cost per frame against decoding the frame (goal: under 0.25):\n");
    const std::pair<const char*, const char*> scenarios[] = {{"BM_Live16D1", "704x480"}, {"BM_Live64Cif", "352x240"}};
    for (const auto& [name, picture] : scenarios) {
        const auto view = viewUs.find(name);
        const auto decode = decodeUs.find(picture);
        if (view == viewUs.end()) continue;
        if (decode == decodeUs.end() || decode->second <= 0) {
            std::printf("  %-13s %.0f us; no decode cost of %s (run bench_stream first)\n", name, view->second, picture);
            continue;
        }
        std::printf("  %-13s %.2f  (%.0f us vs %.0f us decoding %s)\n", name, view->second / decode->second, view->second,
                    decode->second, picture);
    }
}

}  // namespace

BENCHMARK(BM_ComposeWindow);
BENCHMARK(BM_Live16D1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Live64Cif)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    velmora::bench::RunUnderXvfbWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ViewCostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShareOfDecode(reporter.cpuUsPerFrame);
    benchmark::Shutdown();
    return 0;
}
