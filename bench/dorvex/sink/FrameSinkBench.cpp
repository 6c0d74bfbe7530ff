// The frame sink's work per frame (conversion to BGR, doubling a field,
// time stamp and name) against decoding the same frame as an MPEG-4 key
// frame with libavcodec, in the same run: the sink should cost less than the
// decode it follows.

#include <benchmark/benchmark.h>

#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/sink/CVideoFrameSink.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Runs a libavcodec decode and the frame sink at the same picture sizes, so their times can be
// read side by side. KeyFrame encodes one frame per size and caches it, which keeps encoding out
// of the timed loops; the sink is fed a synthetic picture instead of the decoded one. The main
// function creates the Qt application before the benchmarks run.
const std::vector<uint8_t>& KeyFrame(int w, int h) {
    static std::map<std::pair<int, int>, std::vector<uint8_t>> cache;
    auto& f = cache[{w, h}];
    if (f.empty()) {
        velmora::test::EncodeOptions o;
        o.keyInterval = 1;
        o.quantiser = 4;
        f = velmora::test::EncodeVideo("mpeg4", w, h, 1, o).at(0).data;
    }
    return f;
}

void DecodeKeyFrame(benchmark::State& state, int w, int h) {
    const auto& data = KeyFrame(w, h);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Allocates the padding libavcodec needs behind the data. The packet can be sent again in each
    // iteration, as avcodec_send_packet leaves it with the caller.
    av_new_packet(packet, int(data.size()));
    std::copy(data.begin(), data.end(), packet->data);
    for (auto _ : state) {
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

void Sink(benchmark::State& state, int w, int h) {
    // A full luma plane and two quarter-size chroma planes: 704 x 480 x 3 / 2 is 506880 bytes.
    std::vector<uint8_t> planes(std::size_t(w * h * 3 / 2));
    for (std::size_t i = 0; i < planes.size(); ++i) planes[i] = uint8_t(i * 7);
    DATA_PACKET p;
    p.media_type = DATA_PACKET::kPicture;
    p.data = planes.data();
    p.size = uint32_t(planes.size());
    p.seconds = 1700000000;
    CVideoFrameSink sink;
    sink.SetDimension(w, h);
    sink.SetCameraName("Entrance 01", 3);
    sink.SetTimeStamp(2, 0, true);
    for (auto _ : state) {
        // Moves the time on by 40 ms, one frame at 25 a second, and wraps to 0 after 960000 so
        // that it stays below a second.
        p.microseconds = (p.microseconds + 40000) % 1000000;
        sink.SetFrame(&p);
        benchmark::DoNotOptimize(sink.GetBitmapData());
    }
}

}  // namespace

BENCHMARK_CAPTURE(DecodeKeyFrame, 704x480, 704, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sink, 704x480, 704, 480)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeKeyFrame, 704x240, 704, 240)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Sink, 704x240_doubled, 704, 240)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which reads it when constructed. The final 0 keeps a
    // platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);  // fonts need it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
