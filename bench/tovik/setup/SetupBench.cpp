// The generation-4 setup object against the simulated DVR on loopback, with
// a tree of 64 cameras: Load, every camera setting read (each attribute of
// each camera, and its codec record), and Save, each against TinyXML
// parsing and printing the same text in the same run. Goal: Load, the reads
// and Save together take at most 3 times the parse and the print.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

#include "DvrServer.h"
#include "tovik/setup/Cameras4.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The mean time of `rounds` runs of `step`, in seconds.
template <class Step>
double Mean(int rounds, Step step) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) step();
    return Seconds(Clock::now() - start) / rounds;
}

void SetupTree(benchmark::State& state) {
    dvrsim::DeviceState device;
    device.apiVersion = "7.43";
    device.channels = 64;
    device.Normalize();
    const char* models[] = {"HX59", "DVR", "VIVOTEK series", "Null Camera"};
    for (std::size_t c = 0; c < device.cameras.size(); ++c) device.cameras[c].model = models[c % 4];
    dvrsim::DvrServer dvr(device);
    if (!dvr.Start()) {
        state.SkipWithError("no simulator");
        return;
    }
    auto setup = platform::MakeComObject<RemoteSetup4>();
    setup->ConnectTo("127.0.0.1", dvr.Port(), device.user, device.password);
    if (setup->Load() != S_OK) {
        state.SkipWithError("the tree did not load");
        return;
    }
    std::string text;
    XmlPrintDocument(*setup->ConfigDocument(), text);
    const int cameras = XmlCountElements(kCameraPath, setup->ConfigDocument());

    constexpr int kRounds = 40;
    double parse = 0, print = 0, load = 0, reads = 0, save = 0;
    for (auto _ : state) {
        TiXmlDocument doc;
        parse = Mean(kRounds, [&] { XmlParse(&doc, text.c_str()); });
        std::string printed;
        print = Mean(kRounds, [&] { XmlPrintDocument(doc, printed); });
        load = Mean(kRounds, [&] { setup->Load(); });
        reads = Mean(kRounds, [&] {
            std::string value;
            auto record = std::make_unique<CAMERA_RECORD_CONFIG>();
            for (int c = 0; c < cameras; ++c) {
                for (std::size_t a = 0; a < tovik::setup::kCameraAttributeCount4; ++a)
                    setup->GetCam(c, tovik::setup::kCameraAttributes4[a], &value);
                *record = {};
                setup->GetCamRecordConfig(c, record.get());
            }
        });
        save = Mean(kRounds, [&] { setup->Save(); });
    }
    long status = 0;
    setup->get_LastTransferStatus(&status);
    if (status != RMSETUP_SAVE_OK) state.SkipWithError("the tree did not save");
    state.counters["tree_kB"] = double(text.size()) / 1024;
    state.counters["tinyxml_parse_ms"] = parse * 1e3;
    state.counters["tinyxml_print_ms"] = print * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["camera_reads_ms"] = reads * 1e3;
    state.counters["save_ms"] = save * 1e3;
    state.counters["load_x_parse"] = load / parse;
    state.counters["save_x_print"] = save / print;
    state.counters["all_x_parse_print"] = (load + reads + save) / (parse + print);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("RemoteSetup4/64cameras", SetupTree)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
