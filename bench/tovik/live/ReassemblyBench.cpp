// The data flow's packet reassembly against a plain copy of the same bytes,
// both read in the link's chunks of 16384 bytes, on a flow recorded the way
// the simulator sends it: 16 cameras of 352x240 video interleaved frame by
// frame, a status packet after every 16 frames and an event text after every
// 100.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "LiveHub.h"
#include "LiveVideo.h"
#include "tovik/live/CPacketAssembler.h"

namespace {

// Compares CPacketAssembler with memcpy on one prepared byte stream. RecordedFlow builds the
// stream once, and both benchmarks fetch it before their loops, so building it is not timed.
// TimeReporter prints the usual console output and also keeps a time for each benchmark, from
// which main prints the ratio after the runs.
constexpr std::size_t kChunk = 16384;
constexpr int kCameras = 16;

// Writes the low byte first whatever the host's byte order: 352 (0x160) becomes 60 01 00 00.
void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

const std::string& RecordedFlow() {
    static const std::string flow = [] {
        std::string out;
        std::string status;
        for (int i = 0; i < 16; ++i) PutLe32(status, 0x10);
        PutLe32(status, 0);
        int packets = 0;
        for (int frame = 0; frame < dvrsim::LiveVideo::kLoopFrames; ++frame) {
            for (int camera = 0; camera < kCameras; ++camera) {
                const auto data = dvrsim::LiveVideo::Frame(camera, 352, 240, frame);
                // The payload is 21 bytes of fields, then the encoded frame, then 5 zero bytes.
                std::string payload;
                PutLe32(payload, uint32_t(100 + camera));
                payload.push_back(char(camera));
                PutLe32(payload, 352);
                PutLe32(payload, 240);
                PutLe32(payload, 1700000000u + uint32_t(frame));
                PutLe32(payload, 0);
                payload.append(reinterpret_cast<const char*>(data->data()), data->size());
                payload.append(5, '\0');
                out += dvrsim::LivePacketBytes(dvrsim::kPacketVideo, payload);
                // The count goes up here, so the event text test below already sees the new value.
                // Packet 400 is a multiple of both 16 and 100 and is followed by the status first,
                // then the text.
                if (++packets % 16 == 0) out += dvrsim::LivePacketBytes(dvrsim::kPacketStatus16, status);
                if (packets % 100 == 0) out += dvrsim::LivePacketBytes(dvrsim::kPacketEventText, dvrsim::EventTextBlock(1, 4, "Disk 1 full"));
            }
        }
        return out;
    }();
    return flow;
}

void Reassemble(benchmark::State& state) {
    const std::string& flow = RecordedFlow();
    const auto* bytes = reinterpret_cast<const uint8_t*>(flow.data());
    std::size_t seen = 0;
    // Summing the lengths and marking the payload as used keeps the compiler from dropping the
    // work.
    tovik::CPacketAssembler assembler([&](uint8_t, const uint8_t* payload, uint32_t length) {
        seen += length;
        benchmark::DoNotOptimize(payload);
    });
    for (auto _ : state) {
        // The last chunk is just what remains, and packets may straddle chunks. The flow ends on a
        // whole packet, so the one assembler can start the next pass at a packet's first byte.
        for (std::size_t at = 0; at < flow.size(); at += kChunk) assembler.Feed(bytes + at, std::min(kChunk, flow.size() - at));
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flow.size()));
}

void Copy(benchmark::State& state) {
    const std::string& flow = RecordedFlow();
    // Allocated once outside the loop, so that only the copying is timed.
    std::vector<char> target(flow.size());
    for (auto _ : state) {
        for (std::size_t at = 0; at < flow.size(); at += kChunk)
            std::memcpy(target.data() + at, flow.data() + at, std::min(kChunk, flow.size() - at));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(flow.size()));
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the median arrives after the single runs under the same run_name
            // and replaces their time; mean and deviation are passed over. Without repetitions the
            // single run's time stays.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            time[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> time;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Reassemble", Reassemble);
    benchmark::RegisterBenchmark("Copy", Copy);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark filter can leave one of the two out; operator[] would then insert a zero and
    // spoil the ratio.
    if (reporter.time.count("Reassemble") && reporter.time.count("Copy")) {
        std::printf("\nReassembly of a %.1f MB flow (%d cameras) against memcpy of the same bytes: %.2fx the time\n",
                    double(RecordedFlow().size()) / 1e6, kCameras, reporter.time["Reassemble"] / reporter.time["Copy"]);
    }
    benchmark::Shutdown();
    return 0;
}
