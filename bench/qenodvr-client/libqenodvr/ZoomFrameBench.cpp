// The digital-zoom overview draws every picture of the zoomed camera on the
// GUI thread: its cost per picture against decoding that picture, with the
// decode cost bench_stream measured on this machine
// (bench-results/stream-decode.txt). Goal: under a quarter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"

namespace {

// A decoded picture as the live image store hands it over (32-bit RGB),
// with some structure, so no drawing shortcut applies.
QImage LivePicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x * 3 + y, y * 5, (x ^ y) & 0xFF);
    }
    return picture;
}

// A picture of range(0) x range(1) drawn again and again.
void BM_DrawImage(benchmark::State& state) {
    TFRAME_DigitalZoom frame;
    frame.show();
    const QImage picture = LivePicture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        frame.DrawImage(picture);
        benchmark::DoNotOptimize(frame.Picture().constBits());
    }
}

class CostReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // In the runs' unit, microseconds.
            if (r.iterations > 0) usPerPicture[r.run_name.str()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Microseconds of CPU per picture by benchmark.
    std::map<std::string, double> usPerPicture;
};

double DecodeMicroseconds(const std::string& size) {
    std::ifstream in(QCoreApplication::applicationDirPath().toStdString() + "/bench-results/stream-decode.txt");
    std::string key;
    double us = 0;
    while (in >> key) {
        if (key[0] == '#') {
            std::getline(in, key);
            continue;
        }
        if (in >> us && key == size) return us;
    }
    return 0;
}

}  // namespace

// A D1 picture is shrunk; a small one is copied as it is.
BENCHMARK(BM_DrawImage)->Args({704, 480})->Args({176, 120})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto drawn = reporter.usPerPicture.find("BM_DrawImage/704/480");
    const double decode = DecodeMicroseconds("704x480");
    if (drawn != reporter.usPerPicture.end()) {
        if (decode > 0) {
            std::printf("\nDrawImage of a 704 x 480 picture against decoding it: %.3f (%.0f us vs %.0f us; goal: under 0.25)\n",
                        drawn->second / decode, drawn->second, decode);
        } else {
            std::printf("\nDrawImage of a 704 x 480 picture: %.0f us; no decode cost of 704x480 (run bench_stream first)\n",
                        drawn->second);
        }
    }
    benchmark::Shutdown();
    return 0;
}
