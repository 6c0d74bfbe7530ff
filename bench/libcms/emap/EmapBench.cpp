// emap.xml of ten maps with pictures of 2 MB each: SaveEmapFile and
// LoadEmapFile against writing and reading the same file's bytes with plain
// file I/O in the same run. The writes of both sides end with fsync, as the
// e-map's atomic write does. Goal: each within 4 times the plain I/O.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "libcms/emap/EmapFile.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// Times saving and loading of one fixed map graph and, beside them, a plain write and read of the
// bytes that saving produces. TenMaps builds the graph on its first call and the four benchmarks
// share it, while each works on an emap.xml in a TempFolder of its own. Three of them call
// SaveEmapFile before the loop to get that file; the save benchmark writes it in the loop.
// Throughput is counted in bytes of that file, so the figures of a pair compare directly.
constexpr int kMaps = 10;
constexpr int kPictureBytes = 2 << 20;

class TempFolder {
public:
    TempFolder() {
        // mkdtemp writes the unique name over the six X in place, so it needs a writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        // With an error_code remove_all reports a failure instead of throwing, which from a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const CEmapGraph& TenMaps() {
    static const std::unique_ptr<CEmapGraph> graph = [] {
        auto g = std::make_unique<CEmapGraph>("Bench", "{ROOT}");
        // The fixed seed gives the same pictures in every run, so separate runs stay comparable.
        std::mt19937 random(7);
        std::vector<unsigned char> picture(kPictureBytes);
        for (int m = 0; m < kMaps; ++m) {
            for (unsigned char& b : picture) b = static_cast<unsigned char>(random());
            auto* map = new CEmapNodeMap("Map " + std::to_string(m), "{MAP-" + std::to_string(m) + "}", "{PIC}",
                                         picture.data(), kPictureBytes, 0);
            g->AddNode(g->Root(), map);
            for (int c = 0; c < 100; ++c) {
                // Ids stay unique across the maps: map 3's camera 7 gets {CAM-307}, the last one
                // {CAM-999}.
                g->AddNode(map, new CEmapNodeCam(c % 16, c * 10, c * 5, "{DVR}", "Camera " + std::to_string(c),
                                                 "{CAM-" + std::to_string(m * 100 + c) + "}", "123", 1 + c % 9, 0));
            }
        }
        return g;
    }();
    return *graph;
}

std::string FileBytes(const fs::path& file) { return platform::ReadFileBytes(file, 1u << 30).value_or(""); }

void PlainWrite(const fs::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A short write counts as a failure too, and fsync runs only after a full write.
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) std::abort();
}

void BM_SaveEmapFile(benchmark::State& state) {
    TempFolder folder;
    const fs::path file = folder.path() / "emap.xml";
    for (auto _ : state) {
        if (!SaveEmapFile(file, TenMaps())) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_SaveEmapFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    TempFolder folder;
    const fs::path file = folder.path() / "emap.xml";
    SaveEmapFile(file, TenMaps());
    const std::string bytes = FileBytes(file);
    for (auto _ : state) PlainWrite(file, bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadEmapFile(benchmark::State& state) {
    TempFolder folder;
    const fs::path file = folder.path() / "emap.xml";
    SaveEmapFile(file, TenMaps());
    const std::vector<std::string> dvrs = {"{DVR}"};
    for (auto _ : state) {
        // The graph is destroyed at the end of each pass, inside the timed loop, so freeing it is
        // part of the measured load.
        std::unique_ptr<CEmapGraph> graph = LoadEmapFile(file, dvrs);
        if (!graph) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(graph.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_LoadEmapFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainReadOfTheSameBytes(benchmark::State& state) {
    TempFolder folder;
    const fs::path file = folder.path() / "emap.xml";
    SaveEmapFile(file, TenMaps());
    for (auto _ : state) {
        std::string bytes = FileBytes(file);
        // FileBytes turns a missing result into an empty string, so empty stands for a failed read
        // here.
        if (bytes.empty()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fs::file_size(file)));
}
BENCHMARK(BM_PlainReadOfTheSameBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
