// Each image filter's cost per 704 x 480 picture as a share of decoding that
// picture (an MPEG-4 key frame, decoded in the same run): the "per_decode"
// counter. Goals: per-pixel filters below 0.5; the 2-frame deinterlacer, the
// analysis filters and the smart search below 1.

#include <benchmark/benchmark.h>

#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/codec/video_decoder.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_analysis.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/image-op/filter_enhance.h"
#include "dorvex/image-op/filter_resize.h"
#include "dorvex/image-op/iop_picture.h"
#include "dorvex/image-op/smart_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Times filters on two decoded pictures and divides each result by the cost of decoding the key
// frame, so the figures compare across machines better than plain times do. Shared encodes and
// decodes the pictures once and takes the reference time; the benchmarks then read them without
// changing them. RunFilter works on copies, picks the output size and releases the filter, while
// Measure does the timing and sets the counter. Decoding and smart search have no filter_t and
// call Measure directly.
constexpr int kWidth = 704;
constexpr int kHeight = 480;

// A camera-like interlaced picture: a gradient with noise and a bright block
// whose odd lines lag behind its even lines (combing).
void FillInterlaced(AVFrame* f, int index) {
    uint32_t seed = 2166136261u ^ uint32_t(index);
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Values from -8 to 7, repeatable for a given picture index.
        return int(seed >> 28) - 8;
    };
    for (int y = 0; y < f->height; ++y) {
        // Even and odd lines place the block 12 pixels apart, as if the fields were taken at
        // different moments. In picture 0 it starts at 200 on even lines and at 212 on odd ones;
        // in picture 1 at 206 and 218, which gives the temporal filters motion.
        const int bx = 200 + index * 6 + (y % 2) * 12;
        for (int x = 0; x < f->width; ++x) {
            int v = 50 + (x * 120) / f->width + (y * 40) / f->height + noise();
            if (x >= bx && x < bx + 96 && y >= 120 && y < 300) v = 220;
            f->data[0][y * f->linesize[0] + x] = uint8_t(std::clamp(v, 16, 235));
        }
    }
    for (int y = 0; y < f->height / 2; ++y) {
        for (int x = 0; x < f->width / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = uint8_t(118 + (x * 20) / f->width);
            f->data[2][y * f->linesize[2] + x] = uint8_t(130 + (y * 20) / f->height);
        }
    }
}

struct Fixture {
    std::vector<uint8_t> keyFrame;
    iop_yuv420_t* picture = nullptr;  // the decoded key frame
    iop_yuv420_t* next = nullptr;     // the following picture
    double decodeSeconds = 0;
};

// Returns a picture that the caller owns and must release with iop_yuv420_destroy. The frame bytes
// are only borrowed for the call.
iop_yuv420_t* Decode(video_decoder_t* decoder, const std::vector<uint8_t>& frame) {
    video_decoder_io_t io{frame.data(), int(frame.size()), nullptr};
    video_decoder_decode(decoder, &io);
    return io.image;
}

// Built on the first call and kept until the process ends. Callers reach it before their timed
// loop, so the encoding and the reference decodes do not enter their results.
const Fixture& Shared() {
    static Fixture f = [] {
        Fixture x;
        velmora::test::EncodeOptions o;
        // With a key interval of 1 the second picture is a key frame as well, and the first can be
        // decoded again and again without depending on what came before.
        o.keyInterval = 1;
        o.quantiser = 4;
        const auto frames = velmora::test::EncodeVideo("mpeg4", kWidth, kHeight, 2, o, FillInterlaced);
        x.keyFrame = frames.at(0).data;
        video_decoder_t* decoder = video_decoder_ffmpeg_mpeg4_create();
        // These two decodes also warm up the decoder before the reference is timed.
        x.picture = Decode(decoder, x.keyFrame);
        x.next = Decode(decoder, frames.at(1).data);
        // The reference cost: the median of many decodes of the key frame.
        std::vector<double> times;
        for (int i = 0; i < 60; ++i) {
            const auto start = std::chrono::steady_clock::now();
            // Destroying the picture is timed too, just as in BM_DecodeKeyFrame, so both measure
            // the same work.
            iop_yuv420_destroy(Decode(decoder, x.keyFrame));
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        // nth_element puts at index 30 the value that a full sort would put there, which is the
        // upper median of 60. A few decodes slowed by other processes do not move it much, as they
        // would an average.
        std::nth_element(times.begin(), times.begin() + 30, times.end());
        x.decodeSeconds = times[30];
        video_decoder_destroy(&decoder);
        return x;
    }();
    return f;
}

// The caller owns the copy. RunFilter needs it because a filter that works in place writes to its
// input, and the shared pictures must stay the same for the benchmarks that follow.
iop_yuv420_t* CopyOf(const iop_yuv420_t* p) {
    iop_yuv420_t* c = iop_yuv420_create(p->width, p->height);
    iop_yuv420_copy(p, c);
    return c;
}

// Times `body` per picture and reports it against the decode.
void Measure(benchmark::State& state, const std::function<void(int)>& body) {
    const Fixture& f = Shared();
    int round = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body(round++);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["per_decode"] = seconds / double(state.iterations()) / f.decodeSeconds;
}

// A filter run the way the list runs it, alternating two pictures so the
// temporal filters see motion.
void RunFilter(benchmark::State& state, filter_t* filter) {
    const Fixture& f = Shared();
    iop_yuv420_t* in[2] = {CopyOf(f.picture), CopyOf(f.next)};
    int w = kWidth, h = kHeight;
    // The filter is asked for its output size because resizing changes it; w and h start as the
    // source size. The output picture is then created once, outside the timing.
    filter->dst_size_get(filter, in[0], &w, &h);
    iop_yuv420_t* out = iop_yuv420_create(w, h);
    // Even rounds use the first picture and odd rounds the second. A filter that works in place
    // gets no output picture.
    Measure(state, [&](int round) { filter->run(filter, in[round % 2], filter->in_place ? nullptr : out); });
    iop_yuv420_destroy(in[0]);
    iop_yuv420_destroy(in[1]);
    iop_yuv420_destroy(out);
    filter->destroy(filter);
}

// Should report a per_decode near 1, since it repeats the reference work; a value far from that
// means the machine's speed changed during the run.
void BM_DecodeKeyFrame(benchmark::State& state) {
    const Fixture& f = Shared();
    video_decoder_t* decoder = video_decoder_ffmpeg_mpeg4_create();
    Measure(state, [&](int) { iop_yuv420_destroy(Decode(decoder, f.keyFrame)); });
    video_decoder_destroy(&decoder);
}

// Deinterlacing.
void BM_DeinterlaceEvenOnly(benchmark::State& s) { RunFilter(s, filter_deinterlace_create(0)); }
void BM_DeinterlaceWeave(benchmark::State& s) { RunFilter(s, filter_deinterlace_create(1)); }
void BM_Deinterlace2FrameInteger(benchmark::State& s) {
    RunFilter(s, filter_deinterlace_2frame_create(0, 10, 0, 1, 0));
}
// Differs from the integer variant in the third argument alone, so the two results can be compared
// directly.
void BM_Deinterlace2FramePrecise(benchmark::State& s) {
    RunFilter(s, filter_deinterlace_2frame_create(0, 10, 1, 1, 0));
}
void BM_DeinterlaceTriangle(benchmark::State& s) { RunFilter(s, filter_deinterlace_triangle_create(128)); }

// Enhancement and resizing.
void BM_NoiseReducing(benchmark::State& s) {
    const filter_noise_reducing_param_t p{8, -1, -1, -1, -1, -1, 0};
    RunFilter(s, filter_noise_reducing_create(&p));
}
void BM_HistogramEqualization(benchmark::State& s) {
    const filter_histogram_equalization_param_t p{200, 255};
    RunFilter(s, filter_histogram_equalization_create(&p));
}
void BM_ColorAdjustmentAuto(benchmark::State& s) {
    // The empty braces zero the fields, leaving the two automatic corrections as the ones
    // requested here.
    filter_color_adjustment_param_t p{};
    p.auto_levels = 1;
    p.auto_color = 1;
    RunFilter(s, filter_color_adjustment_create(&p));
}
void BM_Sharpen(benchmark::State& s) { RunFilter(s, filter_sharpen_create()); }
void BM_ResizeHalfArea(benchmark::State& s) { RunFilter(s, filter_resize_create(352, 240, IOP_RESIZE_SUPERSAMPLE)); }
// Unlike the exact halving above, 480 to 288 lines is a factor of 5/3, so source positions fall
// between lines.
void BM_ResizeCifLinear(benchmark::State& s) { RunFilter(s, filter_resize_create(352, 288, IOP_RESIZE_LINEAR)); }

// Analysis.
void BM_BorderingBox(benchmark::State& s) {
    const iop_size_t min{1, 1}, max{kWidth - 20, kHeight - 20};
    RunFilter(s, filter_bordering_box_create(&min, &max, 48));
}
void BM_LocalBinaryPattern(benchmark::State& s) { RunFilter(s, filter_local_binary_pattern_create()); }
// The reference is the picture that even rounds show again, while odd rounds bring the following
// one, so both an unchanged and a changed scene are timed.
void BM_SceneChange(benchmark::State& s) { RunFilter(s, filter_scene_change_create(Shared().picture, 60)); }
void BM_LineCrossing(benchmark::State& s) {
    const iop_line_t a{200, 10, 200, 470, 1}, b{500, 10, 500, 470, 1};
    RunFilter(s, filter_line_crossing_create(Shared().picture, &a, &b));
}

// Smart search over the luma plane.
void BM_SmartSearch(benchmark::State& state) {
    const Fixture& f = Shared();
    iop_smrt_sch_t* ctx = nullptr;
    iop_smrt_sch_result_t* result = nullptr;
    iop_smrt_sch_create(&ctx);
    iop_smrt_sch_result_create(&result, 64);
    // One byte per pixel, all set to 1, so the region covers the whole picture.
    std::vector<uint8_t> roi(kWidth * kHeight, 1);
    iop_smrt_sch_reference_set(1, kWidth, kHeight, ctx, f.picture->data);
    iop_smrt_sch_sensitivity_set(ctx, 70);
    iop_smrt_sch_type_set(ctx, 1);
    iop_smrt_sch_region_mode_set(ctx, 1);
    iop_smrt_sch_roi_set(kWidth, kHeight, ctx, roi.data(), kHeight, 4, 4, kWidth);
    // The reference was set from the first picture and the search runs on the second, so there are
    // differences to find. Setting up the context is outside the timing.
    Measure(state, [&](int) { iop_smrt_sch_run(1, kHeight, ctx, f.next->data, kWidth, result); });
    iop_smrt_sch_result_destroy(&result);
    iop_smrt_sch_destroy(&ctx);
}

}  // namespace

// Benchmarks run in the order of registration. Whichever runs first, also under a command-line
// filter, makes Shared build the fixture.
BENCHMARK(BM_DecodeKeyFrame);
BENCHMARK(BM_DeinterlaceEvenOnly);
BENCHMARK(BM_DeinterlaceWeave);
BENCHMARK(BM_Deinterlace2FrameInteger);
BENCHMARK(BM_Deinterlace2FramePrecise);
BENCHMARK(BM_DeinterlaceTriangle);
BENCHMARK(BM_NoiseReducing);
BENCHMARK(BM_HistogramEqualization);
BENCHMARK(BM_ColorAdjustmentAuto);
BENCHMARK(BM_Sharpen);
BENCHMARK(BM_ResizeHalfArea);
BENCHMARK(BM_ResizeCifLinear);
BENCHMARK(BM_BorderingBox);
BENCHMARK(BM_LocalBinaryPattern);
BENCHMARK(BM_SceneChange);
BENCHMARK(BM_LineCrossing);
BENCHMARK(BM_SmartSearch);

BENCHMARK_MAIN();
