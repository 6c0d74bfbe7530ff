// The multi-channel playback view's share of playback: 16 cameras of
// 704x480 at 25 frames a second handed out by a stand-in stream (one
// OnFrameReady per frame, as the stream paces them) into a view of 16
// windows in a real X window.
//
//   painted_ratio   handed-out frames that reached the screen (a frame that
//                   is replaced before its window was repainted is lost)
//   cpu_us/frame    GUI-thread CPU per frame: NextFrame, the copy into the
//                   camera's bitmap, the event, painting
//   of_decode       that cost as a share of decoding the same frame with
//                   libavcodec, measured in the same run (goal: at most 0.5)
//
// Without a display the program runs itself again under xvfb-run.

#include "tovik/view/PlaybackSplitView.h"

#include "RecordingMedia.h"
#include "dorvex/codec/video_decoder.h"
#include "support/FakePlaybackStream.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include "support/PaintCounter.h"
#include "support/PictureFeed.h"
#include "support/UnderXvfb.h"

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kCameras = 16;
constexpr int kFps = 25;
constexpr int kSeconds = 6;

using velmora::bench::ThreadCpuUs;

// Microseconds of thread CPU libavcodec takes to decode one 704x480 frame
// of the simulator's recordings.
double DecodeUsPerFrame() {
    const int keyInterval = 10;
    const int loop = dvrsim::RecordingMedia::LoopLength(keyInterval);
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames;
    for (int i = 0; i < loop; ++i) {
        frames.push_back(dvrsim::RecordingMedia::Video("mpeg4", 0, kWidth, kHeight, keyInterval, i, true));
    }
    video_decoder_t* decoder = video_decoder_ffmpeg_mpeg4_create();
    long decoded = 0;
    const double start = ThreadCpuUs();
    while (ThreadCpuUs() - start < 2e6) {
        for (const auto& f : frames) {
            video_decoder_io_t io{f->data(), static_cast<int>(f->size()), nullptr};
            if (video_decoder_decode(decoder, &io) == VIDEO_DECODER_OK) {
                iop_yuv420_destroy(io.image);
                ++decoded;
            }
        }
    }
    const double used = ThreadCpuUs() - start;
    video_decoder_destroy(&decoder);
    return decoded ? used / decoded : 0.0;
}

void BM_Playback16D1(benchmark::State& state) {
    const std::vector<QImage> pictures = velmora::bench::MakePictures(kWidth, kHeight, 8);
    const double decodeUs = DecodeUsPerFrame();

    auto stream = platform::MakeComObject<testing_support::FakePlaybackStream>();
    tovik::view::PlaybackSplitView view;
    view.resize(1280, 960);
    view.ChangeScreenMode(2);
    for (long camera = 0; camera < kCameras; ++camera) {
        view.SetPlaybackStream(static_cast<IRemotePlaybackStream*>(stream.get()), camera);
    }
    view.show();
    QApplication::processEvents();

    for (auto _ : state) {
        velmora::bench::PaintCounter counter(&view, kCameras);
        const double cpuStart = ThreadCpuUs();
        velmora::bench::FeedCameras(kCameras, kFps, kSeconds, [&](int camera, long n) {
            stream->Queue(camera, pictures[(n + camera) % pictures.size()], 1.7e12 + n * (1000.0 / kFps));
            stream->FireFrameReady();
            counter.Received(camera);
        });

        const double cpuUs = ThreadCpuUs() - cpuStart;
        const double perFrame = counter.received ? cpuUs / counter.received : 0.0;
        state.counters["received"] = static_cast<double>(counter.received);
        state.counters["painted_ratio"] =
            counter.received ? static_cast<double>(counter.painted) / counter.received : 0.0;
        state.counters["cpu_us/frame"] = perFrame;
        state.counters["decode_us/frame"] = decodeUs;
        state.counters["of_decode"] = decodeUs > 0 ? perFrame / decodeUs : 0.0;
    }
    view.ClearPlaybackStream(nullptr);
}

}  // namespace

BENCHMARK(BM_Playback16D1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    velmora::bench::RunUnderXvfbWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
