// Writing a signed VQ5 recording against writing the same bytes plainly, and
// checking it against sha1sum of the same file. Goals: the writer at least
// half the plain write's speed, the check at least half sha1sum's.
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Keys.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes and checks a recording of fixed synthetic frames and compares each task with a plain
// reference doing the same amount of work. WriteRecording serves both the write benchmark and the
// two that read a file, with the keys, frame bytes and temporary directory shared through
// function-local statics. RatioReporter keeps the times by benchmark name; main looks the pairs up
// after the run, prints the ratios and removes the directory.
constexpr int kFrames = 2000;      // 80 s at 25 frames a second
constexpr int kFrameSize = 16384;  // a busy D1 MPEG-4 frame
// In milliseconds, since WriteRecording adds 40 per frame; it falls on a full minute.
constexpr std::uint64_t kT0 = 1700000040000ull;

// mkdtemp replaces the six X characters in place, so the string holds the real directory name
// afterwards. One directory serves the whole process.
const std::string& Dir() {
    static const std::string dir = [] {
        std::string tmpl = std::filesystem::temp_directory_path().string() + "/bench-vq5-XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        return tmpl;
    }();
    return dir;
}

// One set for the process, because a recording must be checked with the keys it was signed with.
std::shared_ptr<const dorvex::Vq5Keys> Keys() {
    static auto keys = [] {
        auto k = std::make_shared<dorvex::Vq5Keys>();
        if (!dorvex::Vq5GenerateKeys(k.get())) throw std::runtime_error("key generation");
        return k;
    }();
    return keys;
}

const std::vector<std::uint8_t>& FrameBytes() {
    static std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> f(kFrameSize);
        // The bytes start 7, 138, 13 (269 - 256) and repeat every 256, as 131 is odd.
        for (int i = 0; i < kFrameSize; ++i) f[i] = static_cast<std::uint8_t>(i * 131 + 7);
        return f;
    }();
    return frame;
}

std::string WriteRecording(const std::string& path) {
    CVQ5WriteFile w(path.c_str());
    w.SetKeys(Keys());
    w.SetDS(17, 10000);
    auto* codec = new CVideoCodec(9);
    codec->Init(720, 480);
    w.video_stream_open(0, codec);
    w.WriteHeader();
    const auto& f = FrameBytes();
    // The third argument is true for frames 0, 25, 50 and so on, once per second of recording. The
    // last frame is at 79.96 s.
    for (int i = 0; i < kFrames; ++i) w.PushFrame(kT0 + 40ull * i, 0, i % 25 == 0, 0, f.data(), kFrameSize);
    w.WriteClose();
    return path;
}

void BM_WriteSigned(benchmark::State& state) {
    const std::string path = Dir() + "/signed.vq5";
    for (auto _ : state) WriteRecording(path);
    // Counts the frame bytes alone, 2000 x 16384 = 32,768,000 per iteration, the same figure as
    // for the plain write.
    state.SetBytesProcessed(state.iterations() * std::int64_t{kFrames} * kFrameSize);
}

// The same payload bytes through a 128 KB buffer, committed once at the end.
void BM_PlainWrite(benchmark::State& state) {
    const std::string path = Dir() + "/plain.bin";
    const auto& f = FrameBytes();
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::setvbuf(out, nullptr, _IOFBF, 0x20000);
        for (int i = 0; i < kFrames; ++i) std::fwrite(f.data(), 1, f.size(), out);
        // fsync sees only what the kernel has, so the stdio buffer must be flushed first.
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{kFrames} * kFrameSize);
}

void BM_Dscheck(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count; the static
    // writes the recording once, outside the timed loop.
    static const std::string path = WriteRecording(Dir() + "/check.vq5");
    for (auto _ : state) {
        VQ5_DSCHECK_REPORT report;
        vq5_dscheck(path.c_str(), &report, *Keys());
        // The time of a check that rejects its recording would say nothing about the goal, so it
        // is reported as an error.
        if (report.status != 0 || !report.header_valid) state.SkipWithError("recording does not verify");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_Sha1sum(benchmark::State& state) {
    static const std::string path = WriteRecording(Dir() + "/check.vq5");
    const std::string command = "sha1sum " + path;
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        char line[256];
        // Reads until sha1sum closes its output, and pclose then waits for it to exit. Starting
        // the shell and the program is part of the measured time.
        while (std::fgets(line, sizeof line, p)) {
        }
        pclose(p);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Real time is needed because this process's CPU time would miss the sha1sum child and the waiting
// for the disk. It also appends "/real_time" to the names, which main has to include in its
// lookups.
BENCHMARK(BM_WriteSigned)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dscheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha1sum)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// Both times are in milliseconds and cover equal data, so reference / ours is the relative speed:
// 100 ms against a reference of 60 ms gives 0.60 and "ok". Prints nothing if a filter left out
// either benchmark.
void PrintRatio(const RatioReporter& r, const char* what, const std::string& ours, const std::string& reference,
                const char* label) {
    auto a = r.times.find(ours);
    auto b = r.times.find(reference);
    if (a == r.times.end() || b == r.times.end() || a->second <= 0) return;
    double ratio = b->second / a->second;
    std::printf("%-42s %.2f x the speed of %s (goal: 0.50 or more) %s\n", what, ratio, label,
                ratio >= 0.5 ? "ok" : "BELOW GOAL");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "signed VQ5 writing with header updates:", "BM_WriteSigned/real_time",
               "BM_PlainWrite/real_time", "a plain buffered write");
    PrintRatio(reporter, "vq5_dscheck:", "BM_Dscheck/real_time", "BM_Sha1sum/real_time", "sha1sum");
    std::error_code ec;
    // With an error code the call does not throw, so a failed removal does not end the program
    // abnormally.
    std::filesystem::remove_all(Dir(), ec);
    return 0;
}
