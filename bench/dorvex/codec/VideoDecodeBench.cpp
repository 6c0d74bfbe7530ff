// The live read-thread path of one camera against libavcodec decoding the
// same MPEG-4 frames alone: time per frame, its ratio, and heap allocations
// per frame in the steady state.

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "dorvex/codec/EncodedVideo.h"
#include "tovik/store/StoreFixtures.h"
#include "dorvex/codec/video_decoder.h"
#include "tovik/live/store/CImageStore.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using velmora::bench::AllocationCount;
using velmora::test::EncodedFrame;

// Feeds one cached encoded sequence per picture size through libavcodec alone, the dorvex decoder
// and the whole camera store, so the three timings cover the same frames. SequenceOf encodes the
// frames and also wraps them as packets and payloads; RunFrames plays them in order, once to warm
// up and then in the timed loop, and reads the process-wide allocation count around the latter.
// SummaryReporter collects time and allocations under the benchmark names, from which main prints
// the ratios. Those names are built in two places in main and must stay the same in both.
constexpr int kFrames = 100;
constexpr uint32_t kHandler = 3;

// Camera-like content: a gradient, a bright block that moves, and sensor
// noise that changes every frame, so predicted frames carry real work.
void FillCameraLike(AVFrame* f, int index) {
    // The seed depends on the frame index alone, so the noise differs between frames but is the
    // same in each run of the program. Unsigned overflow in the generator wraps by definition.
    uint32_t seed = 2166136261u ^ uint32_t(index);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so the noise runs from -8 to 7.
        return int(seed >> 28) - 8;
    };
    // The block moves 6 pixels a frame and starts again at the left before it would leave the
    // picture: at width 352 the modulus is 288, so frame 48 is back at 0. The width must be above
    // 64.
    const int bx = (index * 6) % (f->width - 64);
    for (int y = 0; y < f->height; ++y) {
        for (int x = 0; x < f->width; ++x) {
            int v = 50 + (x * 120) / f->width + (y * 40) / f->height + noise();
            if (x >= bx && x < bx + 64 && y >= 40 && y < 104) v = 220;
            // Rows are linesize apart, which can be more than the width. The clamp keeps luma in
            // the 16 to 235 video range.
            f->data[0][y * f->linesize[0] + x] = uint8_t(std::clamp(v, 16, 235));
        }
    }
    // The chroma planes have half the width and half the height. As x stays below width / 2, the
    // first plane runs from 118 to 127.
    for (int y = 0; y < f->height / 2; ++y) {
        for (int x = 0; x < f->width / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = uint8_t(118 + (x * 20) / f->width);
            f->data[2][y * f->linesize[2] + x] = uint8_t(130 + (y * 20) / f->height);
        }
    }
}

struct Sequence {
    int width = 0;
    int height = 0;
    std::vector<EncodedFrame> frames;
    std::vector<AVPacket*> packets;              // for libavcodec alone
    std::vector<std::vector<uint8_t>> payloads;  // type-1 packet payloads
    double meanFrameBytes = 0;
};

// Encodes a size on its first request and returns the cached sequence afterwards. References into
// a std::map stay valid when other sizes are added, so callers may keep theirs.
const Sequence& SequenceOf(int w, int h) {
    static std::map<std::pair<int, int>, Sequence> cache;
    Sequence& s = cache[{w, h}];
    if (!s.frames.empty()) return s;
    velmora::test::EncodeOptions o;
    o.keyInterval = 25;
    o.quantiser = 4;
    s.width = w;
    s.height = h;
    s.frames = velmora::test::EncodeVideo("mpeg4", w, h, kFrames, o, FillCameraLike);
    for (const auto& f : s.frames) {
        AVPacket* p = av_packet_alloc();
        // av_new_packet adds the zeroed padding that libavcodec requires behind its input, which
        // the encoder's vector is not known to have; hence the copy.
        av_new_packet(p, int(f.data.size()));
        std::copy(f.data.begin(), f.data.end(), p->data);
        s.packets.push_back(p);
        s.payloads.push_back(
            velmora::test::VideoPayload(kHandler, 0, uint32_t(w), uint32_t(h), 1'700'000'000u, 1501u << 20, f.data));
        s.meanFrameBytes += double(f.data.size()) / kFrames;
    }
    return s;
}

// Runs body(frame index) over the sequence once untimed, then timed; records
// allocations per frame of the timed part.
template <typename Body>
void RunFrames(benchmark::State& state, Body&& body) {
    // The warm-up pass keeps first-use allocations out of the count. It also ends on the last
    // frame, so the timed loop starts again at frame 0.
    for (int i = 0; i < kFrames; ++i) body(i);
    int i = 0;
    const uint64_t before = AllocationCount();
    for (auto _ : state) {
        body(i);
        // Going back to frame 0 is possible without a reset, because the first frame of the
        // sequence is a key frame and needs no earlier picture.
        i = (i + 1) % kFrames;
    }
    // 250 allocations in 100 iterations give 2.5. The counter covers the whole process, so
    // allocations by other threads during the loop are included.
    state.counters["allocs_per_frame"] = double(AllocationCount() - before) / double(state.iterations());
}

void DecodeAlone(benchmark::State& state, int w, int h) {
    const Sequence& s = SequenceOf(w, h);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    RunFrames(state, [&](int i) {
        // One packet goes in, then pictures are taken until the decoder has no more to give. The
        // frame is reused, as avcodec_receive_frame releases its previous content first.
        avcodec_send_packet(ctx, s.packets[i]);
        while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
    });
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

void DorvexDecode(benchmark::State& state, int w, int h) {
    const Sequence& s = SequenceOf(w, h);
    video_decoder_t* dec = video_decoder_ffmpeg_mpeg4_create();
    RunFrames(state, [&](int i) {
        // The decoder hands the picture back in io.image and the caller destroys it, so creating
        // and freeing a picture is part of the measured time.
        video_decoder_io_t io{s.frames[i].data.data(), int(s.frames[i].data.size()), nullptr};
        video_decoder_decode(dec, &io);
        iop_yuv420_destroy(io.image);
    });
    video_decoder_destroy(&dec);
}

void StorePath(benchmark::State& state, int w, int h) {
    const Sequence& s = SequenceOf(w, h);
    // The callback does nothing, so no consumer's work is measured. Camera 0 gets the handler
    // number that SequenceOf wrote into the payloads, and the status packet is delivered before
    // the first frame.
    tovik::CImageStore store([](uint32_t, int) {});
    store.SetCameraWanted(0, true);
    store.SetCameraHandler(0, kHandler);
    const auto on = velmora::test::StatusPayload(std::vector<uint32_t>(16, CHANNEL_SIGNAL_ENABLEFLAG), 0);
    store.OnStatusPacket(2, on.data(), on.size());
    RunFrames(state, [&](int i) { store.OnVideoPacket(s.payloads[i].data(), s.payloads[i].size()); });
}

// Keeps each run's time per frame for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // With repetitions the median stands for the benchmark.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            // The run name has no aggregate suffix, so the median, reported after the single runs,
            // replaces their value under the same key.
            const std::string name = r.run_name.str();
            // The time comes in the benchmark's unit. main sets none, so it is the default,
            // nanoseconds, and the summary divides by 1000 for microseconds.
            nsPerFrame[name] = r.GetAdjustedRealTime();
            const auto it = r.counters.find("allocs_per_frame");
            if (it != r.counters.end()) allocsPerFrame[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nsPerFrame;
    std::map<std::string, double> allocsPerFrame;
};

const std::pair<int, int> kSizes[] = {{704, 480}, {704, 240}, {352, 240}};

std::string SizeName(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& [w, h] : kSizes) {
        const std::string size = SizeName(w, h);
        benchmark::RegisterBenchmark(("DecodeAlone/" + size).c_str(), DecodeAlone, w, h);
        benchmark::RegisterBenchmark(("DorvexDecode/" + size).c_str(), DorvexDecode, w, h);
        benchmark::RegisterBenchmark(("StorePath/" + size).c_str(), StorePath, w, h);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nLive path (decode + convert + store) per frame against libavcodec decoding alone:\n");
    for (const auto& [w, h] : kSizes) {
        const std::string size = SizeName(w, h);
        const auto alone = reporter.nsPerFrame.find("DecodeAlone/" + size);
        const auto path = reporter.nsPerFrame.find("StorePath/" + size);
        // A benchmark filter on the command line can leave out either side; without both there is
        // no ratio to print.
        if (alone == reporter.nsPerFrame.end() || path == reporter.nsPerFrame.end()) continue;
        const double pathAllocs = reporter.allocsPerFrame["StorePath/" + size];
        const double aloneAllocs = reporter.allocsPerFrame["DecodeAlone/" + size];
        // 3,000,000 ns on the path against 2,000,000 ns alone print as 1.50x. The note about the
        // height appears for 704x240, as 240 is below 352, but not for 352x240, where half the
        // width is 176.
        std::printf("  %-8s %.2fx  (%.0f us vs %.0f us; mean frame %.0f bytes%s)\n", size.c_str(),
                    path->second / alone->second, path->second / 1000, alone->second / 1000,
                    SequenceOf(w, h).meanFrameBytes, h < w / 2 ? "; stored at twice the height" : "");
        std::printf("           heap allocations per frame: %.2f in the path, %.2f in libavcodec alone, %.2f added\n",
                    pathAllocs, aloneAllocs, pathAllocs - aloneAllocs);
    }
    benchmark::Shutdown();
    return 0;
}
