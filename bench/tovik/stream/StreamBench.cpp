// The live stream's read-thread path on a recorded flow of 16 cameras
// (reassembly, MPEG-4 decoding, conversion, storing) against libavcodec
// decoding the same frames alone on the same core: time per frame, the
// ratio, and heap allocations per frame in the steady state. Then the
// resident memory of 1 and 64 stream objects with all 64 cameras wanted.
//
// The flow holds 16 cameras of camera-like video (a gradient, a moving
// bright block and sensor noise that changes every frame, different per
// camera), interleaved frame by frame as a DVR sends it and handed over in
// the data link's chunks of 16384 bytes.
//
// The decode cost per frame is written to bench-results/stream-decode.txt
// next to the program, where the view benchmark finds it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "LiveHub.h"
#include "dorvex/codec/EncodedVideo.h"
#include "platform/HiddenWindow.h"
#include "support/ResidentMemory.h"
#include "tovik/live/CLiveSession.h"
#include "tovik/live/stream/RemoteMonitorStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using velmora::bench::AllocationCount;

constexpr int kCameras = 16;
constexpr int kFramesPerCamera = 50;
constexpr std::size_t kChunk = 16384;

void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

// What one camera sees: its own gradient and block, noise in every frame.
velmora::test::FillFrame CameraScene(int camera) {
    return [camera](AVFrame* f, int index) {
        uint32_t seed = 0x9E3779B9u * uint32_t(camera + 1) + uint32_t(index) * 2654435761u;
        const int blockX = (camera * 37 + index * 5) % std::max(1, f->width - 48);
        const int blockY = (camera * 23) % std::max(1, f->height - 48);
        for (int y = 0; y < f->height; ++y) {
            uint8_t* row = f->data[0] + y * f->linesize[0];
            for (int x = 0; x < f->width; ++x) {
                seed = seed * 1103515245u + 12345u;
                int v = 40 + camera * 4 + (x * 100) / f->width + (y * 50) / f->height + int(seed >> 29) - 4;
                if (x >= blockX && x < blockX + 48 && y >= blockY && y < blockY + 48) v = 210;
                row[x] = uint8_t(std::clamp(v, 16, 235));
            }
        }
        for (int plane = 1; plane <= 2; ++plane) {
            for (int y = 0; y < f->height / 2; ++y) {
                uint8_t* row = f->data[plane] + y * f->linesize[plane];
                for (int x = 0; x < f->width / 2; ++x) row[x] = uint8_t(112 + (plane * 7 + camera + x / 16) % 32);
            }
        }
    };
}

struct Flow {
    int width = 0;
    int height = 0;
    std::string bytes;                   // the data flow
    std::vector<AVPacket*> packets;      // the same frames for libavcodec, in flow order
    std::vector<int> packetCamera;
    int frames = 0;
};

const Flow& FlowOf(int w, int h) {
    static std::map<std::pair<int, int>, Flow> cache;
    Flow& flow = cache[{w, h}];
    if (flow.frames) return flow;
    flow.width = w;
    flow.height = h;
    std::vector<std::vector<velmora::test::EncodedFrame>> cameras;
    velmora::test::EncodeOptions options;
    options.keyInterval = 25;
    options.quantiser = 4;
    for (int c = 0; c < kCameras; ++c)
        cameras.push_back(velmora::test::EncodeVideo("mpeg4", w, h, kFramesPerCamera, options, CameraScene(c)));

    std::string status;
    for (int c = 0; c < 16; ++c) PutLe32(status, 0x10);  // enabled, signal
    PutLe32(status, 0);
    flow.bytes = dvrsim::LivePacketBytes(dvrsim::kPacketStatus16, status);
    for (int i = 0; i < kFramesPerCamera; ++i) {
        for (int c = 0; c < kCameras; ++c) {
            const std::vector<uint8_t>& data = cameras[c][i].data;
            std::string payload;
            PutLe32(payload, uint32_t(c + 1));  // handler
            payload.push_back(char(c));
            PutLe32(payload, uint32_t(w));
            PutLe32(payload, uint32_t(h));
            PutLe32(payload, 1'700'000'000u + uint32_t(i / 25));
            PutLe32(payload, 1501u << 20);
            payload.append(reinterpret_cast<const char*>(data.data()), data.size());
            payload.append(5, '\0');
            flow.bytes += dvrsim::LivePacketBytes(dvrsim::kPacketVideo, payload);

            AVPacket* p = av_packet_alloc();
            av_new_packet(p, int(data.size()));
            std::copy(data.begin(), data.end(), p->data);
            flow.packets.push_back(p);
            flow.packetCamera.push_back(c);
            ++flow.frames;
        }
    }
    return flow;
}

// Runs one pass untimed, then timed passes; allocations per frame of the
// timed part. `between` runs outside the timing after every pass.
template <typename Pass, typename Between>
void RunPasses(benchmark::State& state, int framesPerPass, Pass&& pass, Between&& between) {
    pass();
    between();
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = AllocationCount();
        pass();
        allocations += AllocationCount() - before;
        state.PauseTiming();
        between();
        state.ResumeTiming();
    }
    const double frames = double(state.iterations()) * framesPerPass;
    state.counters["allocs_per_frame"] = double(allocations) / frames;
    state.counters["frames_per_pass"] = framesPerPass;
}

void DecodeAlone(benchmark::State& state, int w, int h) {
    const Flow& flow = FlowOf(w, h);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    std::vector<AVCodecContext*> contexts;
    for (int c = 0; c < kCameras; ++c) {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        contexts.push_back(ctx);
    }
    AVFrame* frame = av_frame_alloc();
    RunPasses(
        state, flow.frames,
        [&] {
            for (std::size_t i = 0; i < flow.packets.size(); ++i) {
                AVCodecContext* ctx = contexts[std::size_t(flow.packetCamera[i])];
                avcodec_send_packet(ctx, flow.packets[i]);
                while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
            }
        },
        [] {});
    av_frame_free(&frame);
    for (AVCodecContext*& ctx : contexts) avcodec_free_context(&ctx);
}

// The read thread's work on the flow. With `notices` the new-picture
// notices go to a real window of this thread (drained between passes),
// else nowhere.
void ReadPath(benchmark::State& state, int w, int h, bool notices) {
    const Flow& flow = FlowOf(w, h);
    platform::HiddenWindow window;
    tovik::CLiveSession session(notices ? window.handle() : 0);
    for (int c = 0; c < kCameras; ++c) {
        session.Store().SetCameraWanted(c, true);
        session.Store().SetCameraHandler(c, c + 1);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(flow.bytes.data());
    RunPasses(
        state, flow.frames,
        [&] {
            for (std::size_t at = 0; at < flow.bytes.size(); at += kChunk)
                session.OnDataLinkData(bytes + at, std::min(kChunk, flow.bytes.size() - at));
        },
        [] { QCoreApplication::processEvents(); });
}

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            const auto frames = r.counters.find("frames_per_pass");
            if (frames == r.counters.end()) continue;
            const std::string name = r.run_name.function_name;
            const double secondsPerPass = r.real_accumulated_time / double(r.iterations);
            usPerFrame[name] = secondsPerPass * 1e6 / frames->second.value;
            allocsPerFrame[name] = r.counters.at("allocs_per_frame").value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> usPerFrame;
    std::map<std::string, double> allocsPerFrame;
};

using bench_support::ResidentKiB;

// Stream objects as a container makes them: created, every camera wanted.
void ReportStreamMemory() {
    std::vector<platform::ComPtr<RemoteMonitorStream>> streams;
    auto add = [&] {
        auto stream = platform::MakeComObject<RemoteMonitorStream>();
        for (long c = 0; c < TOVIK_MAX_CHANNEL; ++c) stream->SetMonitorCH(c, 1, CAMERA_RESOLUTION_OVGA);
        streams.push_back(stream);
    };
    const long base = ResidentKiB();
    add();
    const long one = ResidentKiB() - base;
    while (streams.size() < 64) add();
    const long all = ResidentKiB() - base;

    // One stream whose 64 cameras each hold a 352x240 picture.
    const Flow& flow = FlowOf(352, 240);
    platform::ComPtr<RemoteMonitorStream> playing = platform::MakeComObject<RemoteMonitorStream>();
    tovik::CLiveSession& session = *playing->Session();
    const long beforePlaying = ResidentKiB();
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        session.Store().SetCameraWanted(c, true);
        session.Store().SetCameraHandler(c, 1 + c % kCameras);
    }
    std::string status;
    for (int c = 0; c < 64; ++c) PutLe32(status, 0x10);
    PutLe32(status, 0);
    std::string bytes = dvrsim::LivePacketBytes(dvrsim::kPacketStatus64, status);
    // The flow's first frame of each recorded camera, sent for all 64.
    std::size_t at = dvrsim::LivePacketBytes(dvrsim::kPacketStatus16, std::string(68, '\0')).size();
    for (int c = 0; c < kCameras; ++c) {
        const uint32_t length = uint8_t(flow.bytes[at + 1]) | uint8_t(flow.bytes[at + 2]) << 8 |
                                uint8_t(flow.bytes[at + 3]) << 16 | uint32_t(uint8_t(flow.bytes[at + 4])) << 24;
        const std::string packet = flow.bytes.substr(at, 5 + length);
        for (int copy = 0; copy < TOVIK_MAX_CHANNEL / kCameras; ++copy) {
            std::string p = packet;
            p[5 + 4] = char(c + copy * kCameras);  // the camera byte
            bytes += p;
        }
        at += 5 + length;
    }
    session.OnDataLinkData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const long withPictures = ResidentKiB() - beforePlaying;

    std::printf("\nResident memory of stream objects with 64 cameras wanted (not playing):\n");
    std::printf("  1 stream:   %6.1f MiB\n", one / 1024.0);
    std::printf("  64 streams: %6.1f MiB (%.2f MiB each)\n", all / 1024.0, all / 1024.0 / 64);
    std::printf("  1 stream with a 352x240 picture in each of its 64 cameras: %.1f MiB more (%d pictures stored)\n",
                withPictures / 1024.0, session.Store().LiveImageCount());
}

void PinToCurrentCore() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

const std::pair<int, int> kSizes[] = {{352, 240}, {704, 240}, {704, 480}};

std::string SizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Decoding alone and the path compete on the same core, one at a time.
    PinToCurrentCore();
    ReportStreamMemory();
    std::printf("\n");

    for (const auto& [w, h] : kSizes) {
        const std::string size = SizeName(w, h);
        benchmark::RegisterBenchmark(("DecodeAlone/16x" + size).c_str(), DecodeAlone, w, h)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadPath/16x" + size).c_str(), ReadPath, w, h, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ReadPathWithNotices/16x" + size).c_str(), ReadPath, w, h, true)
            ->Unit(benchmark::kMillisecond);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRead-thread path per frame (reassembly, decode, conversion, store) against libavcodec alone, 16 cameras:\n");
    std::string decodeCost;
    for (const auto& [w, h] : kSizes) {
        const std::string size = SizeName(w, h);
        const auto alone = reporter.usPerFrame.find("DecodeAlone/16x" + size);
        const auto path = reporter.usPerFrame.find("ReadPath/16x" + size);
        const auto noticed = reporter.usPerFrame.find("ReadPathWithNotices/16x" + size);
        if (alone == reporter.usPerFrame.end()) continue;
        decodeCost += size + " " + std::to_string(alone->second) + "\n";
        if (path == reporter.usPerFrame.end()) continue;
        std::printf("  %-8s %.2fx  (%.0f us vs %.0f us%s)\n", size.c_str(), path->second / alone->second, path->second,
                    alone->second, h < w / 2 ? "; stored at twice the height" : "");
        const double pathAllocs = reporter.allocsPerFrame["ReadPath/16x" + size];
        const double aloneAllocs = reporter.allocsPerFrame["DecodeAlone/16x" + size];
        std::printf("           heap allocations per frame: %.2f in the path, %.2f in libavcodec alone, %.2f added\n",
                    pathAllocs, aloneAllocs, pathAllocs - aloneAllocs);
        if (noticed != reporter.usPerFrame.end()) {
            std::printf("           with the new-picture notice posted to a window: %.2fx, %.2f allocations added\n",
                        noticed->second / alone->second,
                        reporter.allocsPerFrame["ReadPathWithNotices/16x" + size] - aloneAllocs);
        }
    }
    // A run that measured no decoding leaves the last figures in place.
    if (!decodeCost.empty()) {
        const QString resultsDir = QCoreApplication::applicationDirPath() + "/bench-results";
        QDir().mkpath(resultsDir);
        std::ofstream((resultsDir + "/stream-decode.txt").toStdString())
            << "# libavcodec MPEG-4 decoding alone, microseconds per frame\n" << decodeCost;
    }
    std::printf("Goal: at most 1.25x, no allocation per frame added to libavcodec's own.\n");
    benchmark::Shutdown();
    return 0;
}
