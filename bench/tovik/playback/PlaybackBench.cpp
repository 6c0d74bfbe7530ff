// The playback stream against the simulated DVR on loopback, as a container
// uses it (one NextFrame per OnFrameReady):
// - pictures handed out per second at 1, 4 and 16 cameras of 704x480 at
//   speeds 1.0, 8.0 and unlimited, as a share of libavcodec decoding the
//   same frames on one core in the same run;
// - drift of play time against wall time x speed over a longer run
//   (PLAYBACK_DRIFT_SECONDS, 300 unless set; 0 leaves it out), with the
//   machine's load before and after each run;
// - the speed 16 cameras of 704x480 at 10 frames a second reach at 8x
//   (PLAYBACK_SPEED_SECONDS, 60 unless set; 0 leaves it out), and the CPU
//   time the decoding threads (which also draw each picture) and the
//   whole client side spend on it (the simulator's own threads, named
//   "dvrsim-...", left out) against four yardsticks measured just before:
//   decoding one camera's pictures alone on one thread, decoding and
//   drawing them on one thread (the least any client spends), decoding the
//   run's 16 cameras in turn on one thread (the same cameras' bare
//   decoding), and decoding alone on as many threads as the pool at once
//   (cores as contended as in the pool); the decoding threads' page faults;
//   and how full the stream's queue stood (full: the container's thread
//   holds playback back; low: fetching or decoding does);
// - resident memory per playing camera.
// PLAYBACK_SECONDS sets the length of each throughput run (5 unless set).

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "DvrServer.h"
#include "support/PlaybackContainer.h"
#include "support/ResidentMemory.h"
#include "RecordingMedia.h"
#include "RecordingStore.h"
#include "dorvex/codec/video_decoder.h"
#include "platform/ConnectionPoint.h"
#include "tovik/playback/CDataHandler2.h"
#include "tovik/playback/CameraFrame.h"
#include "tovik/playback/FramePainter.h"
#include "tovik/playback/RemotePlaybackStream.h"

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr int kFrameRate = 25;

int EnvSeconds(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

using bench_support::ResidentKiB;

using Container = bench_support::PlaybackContainer;
using bench_support::RunEvents;

// A DVR whose cameras record every minute of 2024-03-09 at 25 frames a
// second, 704x480, with their loops encoded before the clock starts.
std::unique_ptr<dvrsim::DvrServer> StartRecorder(int cameras, int frameRate = kFrameRate) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.43";
    s.channels = std::max(cameras, 1);
    s.calendar.end = "2024-03-09";
    s.calendar.days = 1;
    s.live.statusIntervalMs = 3600 * 1000;
    s.recording.width = kWidth;
    s.recording.height = kHeight;
    s.recording.frameRate = frameRate;
    s.recording.grain = true;
    s.Normalize();
    const dvrsim::RecordingStore store(s);
    for (int c = 0; c < cameras; ++c) dvrsim::RecordingMedia::Video("mpeg4", c, kWidth, kHeight, store.KeyInterval(), 0, true);
    auto dvr = std::make_unique<dvrsim::DvrServer>(s);
    if (!dvr->Start()) return nullptr;
    // Every camera records every minute of the day (the simulator's own
    // calendar leaves gaps, which playback would jump over).
    dvr->Update([](dvrsim::DeviceState& state) {
        for (auto& days : state.recordings) {
            if (days.empty()) {
                dvrsim::RecordedDay day;
                day.year = 2024;
                day.month = 3;
                day.day = 9;
                days.push_back(day);
            }
            for (dvrsim::RecordedDay& day : days) {
                for (std::string& hour : day.minutes) hour.assign(60, '2');
            }
        }
    });
    return dvr;
}

struct Session {
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemotePlaybackStream> stream;
    platform::ComPtr<Container> container;
};

// Connects to a DVR of `cameras` cameras and waits for the time map.
bool Connect(Session& s, int cameras, int frameRate = kFrameRate) {
    s.dvr = StartRecorder(cameras, frameRate);
    if (!s.dvr) return false;
    s.stream = platform::MakeComObject<RemotePlaybackStream>();
    s.container = platform::MakeComObject<Container>();
    s.container->stream = s.stream.get();
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemotePlaybackStream*>(s.stream.get()), DIID__IRemotePlaybackStreamEvents,
                         s.container.get(), &cookie);
    s.stream->Connect("127.0.0.1", s.dvr->Port(), "admin", "admin");
    return RunEvents([&] { return s.container->state == RMPB_STATE_PAUSE; }, std::chrono::seconds(30));
}

// Enables every camera, seeks to 10:00 and waits until the stream runs.
bool PlayAll(Session& s, int cameras, RMPB_PLAY_SPEED speed) {
    for (long c = 0; c < cameras; ++c) s.stream->CameraConfig(c, 1);
    platform::DateParts at;
    at.year = 2024;
    at.month = 3;
    at.day = 9;
    at.hour = 10;
    s.stream->Seek(*platform::PartsToDate(at), DST_TYPE_OUT);
    if (!RunEvents([&] { return s.container->state == RMPB_STATE_RUNNING; }, std::chrono::seconds(60))) return false;
    s.stream->put_PlaySpeed(speed);
    return true;
}

bool Start(Session& s, int cameras, RMPB_PLAY_SPEED speed) { return Connect(s, cameras) && PlayAll(s, cameras, speed); }

std::map<std::string, double> g_results;

// One camera's handler alone, its frames popped as soon as they are there:
// how fast the fetching goes.
double FetchOnlyFps(int seconds) {
    auto dvr = StartRecorder(1);
    tovik::FetchContext context;
    context.connection.host = "127.0.0.1";
    context.connection.port = static_cast<unsigned short>(dvr->Port());
    context.connection.user = "admin";
    context.connection.password = "admin";
    tovik::CDataHandler2 handler(context);
    handler.Seek(0, SEEK_TIME{0, 0, 10, 9, 3, 24, 0, 0, 0});
    long frames = 0;
    const auto started = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(seconds)) {
        if (handler.PeekVideo()) {
            handler.PopVideo();
            ++frames;
        } else {
            std::this_thread::yield();
        }
    }
    return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

double g_decodeFps = 0;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds of the process's threads but the simulator's, and of those
// the decoding pool's alone; and the page faults the decoding pool took
// (memory it touched for the first time).
struct CpuSeconds {
    double client = 0;
    double decoding = 0;
    double container = 0;  // the thread that takes the pictures (this one)
    double decodingFaults = 0;
};
CpuSeconds ClientCpuSeconds() {
    const double tick = double(sysconf(_SC_CLK_TCK));
    CpuSeconds total;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (stat.compare(open + 1, 6, "dvrsim") == 0) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double ticks = 0, faults = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 10) faults = std::stod(field);  // minflt
            if (i >= 14) ticks += std::stod(field);  // utime, stime
        }
        total.client += ticks / tick;
        if (stat.compare(open + 1, 12, "tovik-decode") == 0) {
            total.decoding += ticks / tick;
            total.decodingFaults += faults;
        }
        if (task.path().filename() == std::to_string(getpid())) total.container += ticks / tick;
    }
    return total;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A camera's loop of frames, encoded once.
std::vector<std::shared_ptr<const std::vector<uint8_t>>> LoopFrames(int camera) {
    const int keyInterval = std::min(10, 2 * kFrameRate);
    const int loop = dvrsim::RecordingMedia::LoopLength(keyInterval);
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> frames;
    for (int i = 0; i < loop; ++i) {
        frames.push_back(dvrsim::RecordingMedia::Video("mpeg4", camera, kWidth, kHeight, keyInterval, i, true));
    }
    return frames;
}

// Cameras first..first+cameras-1 decoded in turn, a frame of each, each
// with its own decoder, and with `painter` also drawn as the lanes draw
// them, on the calling thread for `seconds`: pictures and the thread's CPU
// seconds.
struct AloneRun {
    long pictures = 0;
    double cpu = 0;
    double wall = 0;
};
AloneRun DecodeAlone(int first, int cameras, double seconds, tovik::FramePainter* painter) {
    std::vector<std::vector<std::shared_ptr<const std::vector<uint8_t>>>> frames;
    std::vector<video_decoder_t*> decoders;
    for (int c = first; c < first + cameras; ++c) {
        frames.push_back(LoopFrames(c));
        decoders.push_back(video_decoder_ffmpeg_mpeg4_create());
    }
    AloneRun run;
    const double cpuStarted = ThreadCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    while (run.wall < seconds) {
        for (std::size_t i = 0; i < frames.front().size(); ++i) {
            for (int k = 0; k < cameras; ++k) {
                const auto& f = frames[std::size_t(k)][i];
                video_decoder_io_t io{f->data(), static_cast<int>(f->size()), nullptr};
                if (video_decoder_decode(decoders[std::size_t(k)], &io) != VIDEO_DECODER_OK) continue;
                ++run.pictures;
                if (!painter) {
                    iop_yuv420_destroy(io.image);
                    continue;
                }
                tovik::CameraFramePtr frame(cm_camera_frame_create());
                frame->camera = first + k;
                frame->image = io.image;
                frame->time_ms = 1709978400000 + run.pictures * 100;
                frame->timestamp_corner = 2;
                std::snprintf(frame->camera_name, sizeof frame->camera_name, "Camera %02d", first + k + 1);
                painter->Paint(*frame, false);
            }
        }
        run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    run.cpu = ThreadCpuSeconds() - cpuStarted;
    for (video_decoder_t*& decoder : decoders) video_decoder_destroy(&decoder);
    return run;
}

// libavcodec decoding a camera's frames alone on this thread: pictures a
// second.
double DecodeAloneFps() {
    const AloneRun run = DecodeAlone(0, 1, 2.0, nullptr);
    return double(run.pictures) / run.wall;
}

// CPU seconds a picture of decoding with nothing else in the process, as
// the speed run's yardsticks: one camera on one thread; one camera on one
// thread drawing each picture as well (what any client must spend, the
// floor); all the run's cameras in turn on one thread (a decoder's state
// and reference pictures no longer stay in the core's caches between its
// frames, as in any client decoding that many cameras); and on as many
// threads as the decoding pool, each its own cameras, so the cores are as
// contended as in the pool.
struct Yardsticks {
    double decode = 0;
    double decodeAndDraw = 0;
    double inTurn = 0;
    double sideBySide = 0;
    unsigned threads = 0;
};
Yardsticks MeasureYardsticks(int cameras) {
    Yardsticks y;
    AloneRun run = DecodeAlone(0, 1, 2.0, nullptr);
    y.decode = run.cpu / double(run.pictures);
    tovik::FramePainter painter;
    run = DecodeAlone(0, 1, 2.0, &painter);
    y.decodeAndDraw = run.cpu / double(run.pictures);
    run = DecodeAlone(0, cameras, 2.0, nullptr);
    y.inTurn = run.cpu / double(run.pictures);
    y.threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<AloneRun> runs(y.threads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < y.threads; ++t) threads.emplace_back([&runs, t] { runs[t] = DecodeAlone(int(t), 1, 2.0, nullptr); });
    double cpu = 0;
    long pictures = 0;
    for (unsigned t = 0; t < y.threads; ++t) {
        threads[t].join();
        cpu += runs[t].cpu;
        pictures += runs[t].pictures;
    }
    y.sideBySide = cpu / double(pictures);
    return y;
}

void HandOut(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    const auto speed = static_cast<RMPB_PLAY_SPEED>(state.range(1));
    const int seconds = EnvSeconds("PLAYBACK_SECONDS", 5);
    for (auto _ : state) {
        Session s;
        if (!Start(s, cameras, speed)) {
            state.SkipWithError("the stream did not run");
            return;
        }
        const long before = s.container->handed;
        const auto started = std::chrono::steady_clock::now();
        RunEvents([] { return false; }, std::chrono::seconds(seconds));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double fps = double(s.container->handed - before) / elapsed;
        state.counters["handed_fps"] = fps;
        state.counters["of_decode"] = fps / g_decodeFps;
        state.counters["demand_fps"] =
            speed == RMPB_PLAY_SPEED_RATE_UNLIMTED ? 0 : cameras * kFrameRate * RemotePlaybackStream::SpeedFactor(speed);
        g_results[std::to_string(cameras) + "x" + std::to_string(int(speed))] = fps;
        s.stream->Stop();
    }
}

// Runs the events for `seconds` and gives the stream's average queue
// filling: near its cap, the container's thread is what holds playback
// back; near empty, fetching or decoding is.
double RunSamplingQueue(Session& s, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    double sum = 0;
    long samples = 0;
    while (std::chrono::steady_clock::now() < end) {
        RunEvents([] { return false; }, std::chrono::milliseconds(20));
        sum += double(s.stream->QueuedEntries());
        ++samples;
    }
    return samples > 0 ? sum / double(samples) : 0;
}

void ReportDrift(int seconds) {
    if (seconds <= 0) return;
    std::printf("\nDrift of play time against wall time x speed over %d s:\n", seconds);
    struct Run {
        int cameras;
        RMPB_PLAY_SPEED speed;
    };
    for (const Run r : {Run{1, RMPB_PLAY_SPEED_RATE_8_000}, Run{4, RMPB_PLAY_SPEED_RATE_1_000},
                        Run{16, RMPB_PLAY_SPEED_RATE_1_000}}) {
        Session s;
        if (!Start(s, r.cameras, r.speed)) {
            std::printf("  %2d cameras at %.1fx: the stream did not run\n", r.cameras, RemotePlaybackStream::SpeedFactor(r.speed));
            continue;
        }
        // Measured from the first picture handed out after the start.
        RunEvents([&] { return s.container->handed > 0; }, std::chrono::seconds(10));
        const long first = s.container->handed;
        const double playStart = s.container->lastTime;
        const std::string loadBefore = LoadAverage();
        const auto started = std::chrono::steady_clock::now();
        const double queued = RunSamplingQueue(s, seconds);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        const double played = s.container->lastTime - playStart;
        const double wanted = wall * RemotePlaybackStream::SpeedFactor(r.speed);
        std::printf("  %2d cameras at %.1fx: played %.1f s in %.1f s of wall time (%.1f s wanted): drift %+.2f %%, %ld pictures,"
                    " queue %.1f of %zu on average (load %s before, %s after)\n",
                    r.cameras, RemotePlaybackStream::SpeedFactor(r.speed), played / 1000, wall / 1000, wanted / 1000,
                    100.0 * (played - wanted) / wanted, s.container->handed - first, queued,
                    RemotePlaybackStream::kDecodedCap + 1, loadBefore.c_str(), LoadAverage().c_str());
        s.stream->Stop();
    }
}

// 16 cameras of 704x480 at 10 frames a second played at 8x: the speed
// reached (play time against wall time) and the client's CPU time against
// decoding as many pictures alone.
void ReportSpeed(int seconds) {
    if (seconds <= 0) return;
    constexpr int kCameras = 16;
    constexpr int kRate = 10;
    Session s;
    if (!Connect(s, kCameras, kRate) || !PlayAll(s, kCameras, RMPB_PLAY_SPEED_RATE_8_000)) {
        std::printf("\n16 cameras at 8x: the stream did not run\n");
        return;
    }
    RunEvents([&] { return s.container->handed > 0; }, std::chrono::seconds(10));
    // Past the first buffering.
    RunEvents([] { return false; }, std::chrono::seconds(3));
    // Measured while the stream stands paused, next to the run in time, so
    // the machine's load is about the same.
    s.stream->Pause();
    RunEvents([&] { return s.container->state == RMPB_STATE_PAUSE; }, std::chrono::seconds(10));
    const Yardsticks alone = MeasureYardsticks(kCameras);
    s.stream->Play();
    RunEvents([&] { return s.container->state == RMPB_STATE_RUNNING; }, std::chrono::seconds(30));
    s.stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_8_000);  // a play starts at 1x
    RunEvents([] { return false; }, std::chrono::seconds(3));
    const std::string loadBefore = LoadAverage();
    const long first = s.container->handed;
    const double playStart = s.container->lastTime;
    const CpuSeconds cpuStart = ClientCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    const double queued = RunSamplingQueue(s, seconds);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    const CpuSeconds cpuEnd = ClientCpuSeconds();
    const double cpu = cpuEnd.client - cpuStart.client;
    const double decoding = cpuEnd.decoding - cpuStart.decoding;
    const long pictures = s.container->handed - first;
    const double played = s.container->lastTime - playStart;
    const double bare = double(pictures) * alone.decode;
    std::printf("\n%d cameras of 704x480 at %d frames a second, 8x, %d s (load %s before, %s after, %u cores):\n", kCameras,
                kRate, seconds, loadBefore.c_str(), LoadAverage().c_str(), std::thread::hardware_concurrency());
    std::printf("  speed reached %.2fx (goal at least 7.6x), %ld pictures, %.0f a second\n", played / wall, pictures,
                pictures / (wall / 1000));
    const double container = cpuEnd.container - cpuStart.container;
    auto perPicture = [&](double seconds) { return pictures > 0 ? 1000.0 * seconds / double(pictures) : 0.0; };
    std::printf("  decoding threads' CPU (decoding and drawing each picture) %.1f s against %.1f s decoding the same"
                " pictures alone: %.2f (goal at most 1.3); %.2f ms a picture against %.2f ms\n",
                decoding, bare, decoding / bare, perPicture(decoding), perPicture(bare));
    std::printf("  the whole client (fetching, decoding, drawing, merging, handing out) %.1f s: %.2f; %.2f ms a picture\n",
                cpu, cpu / bare, perPicture(cpu));
    std::printf("  yardsticks a picture, measured just before: decoding alone on one thread %.2f ms; decoding and"
                " drawing on one thread %.2f ms (the floor; %.2f of decoding alone); decoding alone on %u threads at"
                " once %.2f ms\n",
                1000 * alone.decode, 1000 * alone.decodeAndDraw, alone.decodeAndDraw / alone.decode, alone.threads,
                1000 * alone.sideBySide);
    std::printf("  decoding the %d cameras in turn on one thread %.2f ms a picture (%.2f of one camera's); the decoding"
                " threads against it %.2f, the whole client %.2f\n",
                kCameras, 1000 * alone.inTurn, alone.inTurn / alone.decode, decoding / (double(pictures) * alone.inTurn),
                cpu / (double(pictures) * alone.inTurn));
    std::printf("  decoding threads against the floor %.2f, against decoding on %u threads at once %.2f; the whole"
                " client against the floor %.2f\n",
                decoding / (double(pictures) * alone.decodeAndDraw), alone.threads,
                decoding / (double(pictures) * alone.sideBySide), cpu / (double(pictures) * alone.decodeAndDraw));
    std::printf("  the container's thread %.1f s (%.2f ms a picture); the stream's queue held %.1f of %zu entries on average\n",
                container, perPicture(container), queued, RemotePlaybackStream::kDecodedCap + 1);
    std::printf("  page faults in the decoding threads %.0f, %.2f a picture (a new 704x480 picture's pixels take about 330)\n",
                cpuEnd.decodingFaults - cpuStart.decodingFaults,
                pictures > 0 ? (cpuEnd.decodingFaults - cpuStart.decodingFaults) / double(pictures) : 0.0);
    s.stream->Stop();
}

void ReportMemory() {
    std::printf("Resident memory while playing (704x480, 25 frames a second):\n");
    for (int cameras : {1, 16}) {
        Session s;
        if (!Connect(s, cameras)) continue;
        const long connected = ResidentKiB();
        PlayAll(s, cameras, RMPB_PLAY_SPEED_RATE_1_000);
        RunEvents([] { return false; }, std::chrono::seconds(5));
        const long playing = ResidentKiB();
        std::printf("  %2d cameras: %.1f MiB more than the connected stream, %.2f MiB a camera\n", cameras,
                    (playing - connected) / 1024.0, (playing - connected) / 1024.0 / cameras);
        s.stream->Stop();
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ReportMemory();
    g_decodeFps = DecodeAloneFps();
    std::printf("libavcodec alone decodes %.0f pictures a second of 704x480 on one core\n", g_decodeFps);
    std::printf("one camera's handler alone fetches %.0f frames a second from the simulator\n\n", FetchOnlyFps(3));
    for (int cameras : {1, 4, 16}) {
        for (RMPB_PLAY_SPEED speed : {RMPB_PLAY_SPEED_RATE_1_000, RMPB_PLAY_SPEED_RATE_8_000, RMPB_PLAY_SPEED_RATE_UNLIMTED}) {
            benchmark::RegisterBenchmark(("HandOut/" + std::to_string(cameras) + "cams/speed" +
                                          std::to_string(int(RemotePlaybackStream::SpeedFactor(speed))))
                                             .c_str(),
                                         HandOut)
                ->Args({cameras, speed})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nPictures handed out a second as a share of decoding them alone (goal at unlimited: 0.6 or more):\n");
    for (const auto& [name, fps] : g_results) std::printf("  %-6s %7.0f  %.2f\n", name.c_str(), fps, fps / g_decodeFps);
    ReportSpeed(EnvSeconds("PLAYBACK_SPEED_SECONDS", 60));
    ReportDrift(EnvSeconds("PLAYBACK_DRIFT_SECONDS", 300));
    return 0;
}
