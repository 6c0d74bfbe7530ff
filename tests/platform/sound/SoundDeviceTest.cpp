/*
 * Checks sound output without needing a sound card: the silent output that only pulls data in
 * time, the playing of sound files and alarms, and the fallback when no device exists. Most tests
 * install a fake backend driven by a manual clock, so each step of time asks for a known amount of
 * sound, and the fake keeps the played bytes for comparison. Two tests use real time or the
 * machine's own backend instead. The installed backend and the playing file are shared by the
 * whole process, so a test must put both back before its fake goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound/FakeSoundBackend.h"
#include "platform/sound/SoundDevice.h"

#include <sndfile.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <thread>

using namespace std::chrono_literals;
using platform::ManualClock;
using namespace platform::sound;

namespace {

// Writes a 16-bit PCM wave file and returns its path. For more than one channel the samples are
// interleaved, left and right in turn for stereo.
std::string WriteWav(const QString& dir, const char* name, const std::vector<int16_t>& samples, int rate,
                     int channels = 1) {
    const std::string path = QDir(dir).filePath(name).toStdString();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_TRUE(f);
    // The count is in frames, one sample for each channel: 1600 stereo samples are 800 frames.
    sf_writef_short(f, samples.data(), sf_count_t(samples.size() / std::size_t(channels)));
    // Closing completes the file, so it must happen before a test plays the path.
    sf_close(f);
    return path;
}

// Must be declared after the fake and its clock, so that it is destroyed before them. The playing
// file is stopped first because its stream came from the installed backend.
struct BackendScope {
    explicit BackendScope(Backend* b) { InstallBackend(b); }
    ~BackendScope() {
        StopSoundFile();
        InstallBackend(nullptr);
    }
};

}  // namespace

// 800 frames at 8000 per second last 100 ms, and at two bytes each fill 1600 bytes. So nothing is
// pulled at 99 ms, the first pull comes at 100 ms, and one more second brings ten more.
TEST(SilentOutput, TakesSoundAtTheFormatsRateAsTheClockMoves) {
    ManualClock clock;
    std::atomic<int> pulls{0};
    std::size_t lastBytes = 0;
    auto out = OpenSilentOutput({8000, 1, SampleType::kInt16}, 800,
                                [&](uint8_t*, std::size_t bytes) {
                                    lastBytes = bytes;
                                    ++pulls;
                                },
                                clock);
    ASSERT_TRUE(out);
    clock.Advance(99ms);
    EXPECT_EQ(pulls, 0);
    clock.Advance(1ms);
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(lastBytes, 1600u);
    clock.Advance(1s);  // one step of time still gives every buffer it covers
    EXPECT_EQ(pulls, 11);
    // Once the output is destroyed, its callback must not run again; it refers to locals of this
    // test.
    out.reset();
    clock.Advance(1s);
    EXPECT_EQ(pulls, 11);
    // A sample rate of 0 gives no buffer duration, so no output is made.
    EXPECT_EQ(OpenSilentOutput({0, 1, SampleType::kInt16}, 800, [](uint8_t*, std::size_t) {}, clock), nullptr);
}

// 80 frames at 8 kHz are due every 10 ms, so three pulls need about 30 ms. The 20 s limit only
// keeps a stuck output from hanging the test. The counter is atomic because the pulls come from
// another thread, and it is declared before the output so that it outlives it.
TEST(SilentOutput, RunsOnItsOwnThreadOnTheRealClock) {
    std::atomic<int> pulls{0};
    auto out = OpenSilentOutput({8000, 1, SampleType::kUint8}, 80, [&](uint8_t*, std::size_t) { ++pulls; },
                                platform::SystemClock());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (pulls < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(pulls, 3);
}

TEST(SoundFile, PlaysTheWholeFileOnceThenSilence) {
    ManualClock clock;
    FakeSoundBackend fake(clock);
    BackendScope scope(&fake);
    QTemporaryDir dir;
    std::vector<int16_t> samples(8000 * 2 / 10);  // 0.1 s of stereo at 8 kHz
    // A ramp from -3000 to 8193, which fits 16 bits. Neighbouring samples differ, so swapped
    // channels or a shifted start would show.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 7 - 3000);
    const std::string path = WriteWav(dir.path(), "alarm.wav", samples, 8000, 2);

    ASSERT_TRUE(PlaySoundFile(path));
    EXPECT_EQ(fake.LastOutputFormat(), (StreamFormat{8000, 2, SampleType::kInt16}));
    EXPECT_TRUE(SoundFilePlaying());
    // Twice the length of the file, so playing must end by itself without a stop.
    clock.Advance(200ms);
    EXPECT_FALSE(SoundFilePlaying());
    const auto played = fake.TakePlayed();
    // Counted in bytes: 1600 samples are 3200. The output may take more than that, and the rest
    // must be zero.
    ASSERT_GE(played.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(played.data(), samples.data(), samples.size() * 2), 0);
    for (std::size_t i = samples.size() * 2; i < played.size(); ++i) ASSERT_EQ(played[i], 0);

    // A new file ends the one before; a stop ends the stream.
    ASSERT_TRUE(PlaySoundFile(path));
    ASSERT_TRUE(PlaySoundFile(path));
    EXPECT_EQ(fake.OpenOutputs(), 1);
    StopSoundFile();
    EXPECT_EQ(fake.OpenOutputs(), 0);
    EXPECT_FALSE(SoundFilePlaying());
}

TEST(SoundFile, RefusesMissingDevicesAndUnreadableOrOverlongFiles) {
    ManualClock clock;
    FakeSoundBackend fake(clock);
    BackendScope scope(&fake);
    QTemporaryDir dir;
    const std::string good = WriteWav(dir.path(), "ok.wav", std::vector<int16_t>(800, 100), 8000);
    // 8000 * 61 samples at 8 kHz last 61 s, which the player must refuse.
    const std::string tooLong = WriteWav(dir.path(), "long.wav", std::vector<int16_t>(8000 * 61, 1), 8000);
    const std::string notSound = QDir(dir.path()).filePath("x.wav").toStdString();
    FILE* f = std::fopen(notSound.c_str(), "wb");
    // Starts with the tag of a real wave file, so looking at the first four bytes is not enough to
    // accept it.
    std::fputs("RIFF garbage that is no wave file", f);
    std::fclose(f);

    EXPECT_FALSE(PlaySoundFile(tooLong));
    EXPECT_FALSE(PlaySoundFile(notSound));
    EXPECT_FALSE(PlaySoundFile(QDir(dir.path()).filePath("missing.wav").toStdString()));
    // The refusals above had a working output and came from the files. From here the file is good
    // and the output is what fails.
    fake.SetOutput(false);
    EXPECT_FALSE(PlaySoundFile(good));
    fake.SetOutput(true, true);
    EXPECT_FALSE(PlaySoundFile(good));
    fake.SetOutput(true);
    EXPECT_TRUE(PlaySoundFile(good));
    EXPECT_EQ(fake.OutputsOpened(), 1);
}

TEST(SoundFile, AnAlarmWhoseFileCannotBeReadPlaysTheBuiltInSound) {
    ManualClock clock;
    FakeSoundBackend fake(clock);
    BackendScope scope(&fake);
    QTemporaryDir dir;
    // The rate differs from the built-in sound's 8000, so the opened format tells which of the two
    // is playing.
    const std::string good = WriteWav(dir.path(), "ok.wav", std::vector<int16_t>(800, 100), 11025);
    for (const std::string& path : {QDir(dir.path()).filePath("missing.wav").toStdString(), std::string()}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(PlayAlarmSound(path));
        EXPECT_EQ(fake.LastOutputFormat(), (StreamFormat{8000, 1, SampleType::kInt16}));
        clock.Advance(100ms);
        const auto played = fake.TakePlayed();
        EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](uint8_t b) { return b != 0; })) << "not silence";
    }
    ASSERT_TRUE(PlayAlarmSound(good));
    EXPECT_EQ(fake.LastOutputFormat().sampleRate, 11025) << "a readable file plays itself";
    EXPECT_EQ(fake.OpenOutputs(), 1) << "one alarm sound at a time";
    // The built-in sound replaces an unreadable file, not a missing device: without an output the
    // alarm reports failure.
    fake.SetOutput(false);
    EXPECT_FALSE(PlayAlarmSound(good));
}

TEST(SoundLayer, FallsBackToSilenceWithoutAnOutputDevice) {
    ManualClock clock;
    FakeSoundBackend fake(clock);
    BackendScope scope(&fake);
    fake.SetOutput(false);
    int pulls = 0;
    // The call is given no clock, yet the pulls must follow the fake's manual one: 300 ms at 100
    // ms per buffer makes three.
    auto out = OpenOutputOrSilence({8000, 1, SampleType::kInt16}, 800, [&](uint8_t*, std::size_t) { ++pulls; });
    ASSERT_TRUE(out);
    EXPECT_EQ(fake.OutputsOpened(), 0);
    clock.Advance(300ms);
    EXPECT_EQ(pulls, 3);
}

TEST(SoundLayer, TheMachinesBackendAnswersWithOrWithoutDevices) {
    // Build machines have no sound card: the real backend must still answer
    // sanely, and an output always exists through the silent stand-in.
    Backend& machine = CurrentBackend();
    for (const auto& d : machine.InputDevices()) EXPECT_GE(d.index, 0);
    if (!machine.HasOutputDevice()) {
        EXPECT_EQ(machine.OpenOutput({8000, 1, SampleType::kInt16}, 800, [](uint8_t*, std::size_t) {}), nullptr);
    }
    // Zeroes the buffer, so a machine that does have a sound card stays quiet during the test.
    auto out = OpenOutputOrSilence({8000, 1, SampleType::kInt16}, 800,
                                   [](uint8_t* o, std::size_t n) { std::memset(o, 0, n); });
    EXPECT_TRUE(out);
}
