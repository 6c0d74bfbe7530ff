/*
 * Plays one sound at a time on the default output from a clip held wholly in memory. ReadClip
 * decodes a file, or DefaultClip computes tones; PlayClip then ends the previous sound and opens a
 * stream whose callback copies samples and advances the clip's position. SoundFilePlaying compares
 * that position with the clip's length. The stream stays open, giving silence after the last
 * sample, until the next play or StopSoundFile.
 */
#include "platform/sound/SoundDevice.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <mutex>

namespace platform::sound {

namespace {

constexpr sf_count_t kMaxSeconds = 60;
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;

struct Clip {
    std::vector<int16_t> samples;
    // Counts samples over all channels, not frames. Atomic because the stream's callback writes it
    // while SoundFilePlaying reads it.
    std::atomic<std::size_t> position{0};  // in samples
};

// Guards the two pointers below, which are set and cleared together.
std::mutex g_lock;
std::unique_ptr<Stream> g_stream;
std::shared_ptr<Clip> g_clip;

}  // namespace

namespace {

struct ClipFormat {
    int rate = 0;
    int channels = 0;
};

// Reads a whole file into a clip; null when it cannot be read or is out of
// bounds.
std::shared_ptr<Clip> ReadClip(const std::string& path, ClipFormat* format) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    // Checked before allocating, so the header's numbers cannot ask for an unbounded buffer. At
    // 8000 Hz the limit is 60 * 8000 = 480000 frames.
    const bool sane = info.channels > 0 && info.channels <= kMaxChannels && info.samplerate > 0 &&
                      info.samplerate <= kMaxRate && info.frames > 0 &&
                      info.frames <= kMaxSeconds * info.samplerate;
    auto clip = std::make_shared<Clip>();
    if (sane) {
        clip->samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, clip->samples.data(), info.frames);
        // Keeps just the frames really read; a read that yields none leaves the clip empty, which
        // counts as unreadable below.
        clip->samples.resize(std::size_t(std::max<sf_count_t>(got, 0)) * std::size_t(info.channels));
    }
    sf_close(file);
    if (!sane || clip->samples.empty()) return nullptr;
    *format = {info.samplerate, info.channels};
    return clip;
}

// The sound of an alarm whose file cannot be played: two short tones.
std::shared_ptr<Clip> DefaultClip(ClipFormat* format) {
    constexpr int kRate = 8000;
    constexpr double kPi = 3.14159265358979323846;
    auto clip = std::make_shared<Clip>();
    for (double frequency : {880.0, 660.0}) {
        for (int i = 0; i < kRate / 8; ++i) {
            // Ramps over 80 samples (10 ms) at both ends of each 1000-sample tone, avoiding a
            // click: i = 40 and i = 960 both give 0.5.
            const double fade = std::min(1.0, std::min(i, kRate / 8 - i) / 80.0);
            clip->samples.push_back(static_cast<int16_t>(8000 * fade * std::sin(2 * kPi * frequency * i / kRate)));
        }
    }
    *format = {kRate, 1};
    return clip;
}

bool PlayClip(std::shared_ptr<Clip> clip, const ClipFormat& format) {
    StopSoundFile();
    Backend& backend = CurrentBackend();
    if (!backend.HasOutputDevice()) return false;
    const StreamFormat stream{format.rate, format.channels, SampleType::kInt16};
    // The callback holds its own reference to the clip, so the samples outlive g_clip.reset()
    // while the stream is still ending. A buffer is a fiftieth of a second: 160 frames at 8000 Hz.
    auto output = backend.OpenOutput(stream, std::size_t(format.rate / 50), [clip](uint8_t* out, std::size_t bytes) {
        const std::size_t wanted = bytes / 2;
        const std::size_t at = clip->position.load();
        // With 2000 samples, position 1920 and 160 wanted, 80 are copied and the other 80 zeroed.
        // The position never passes the size, so the subtraction cannot wrap.
        const std::size_t n = std::min(wanted, clip->samples.size() - at);
        std::memcpy(out, clip->samples.data() + at, n * 2);
        std::memset(out + n * 2, 0, bytes - n * 2);
        clip->position.store(at + n);
    });
    if (!output) return false;
    std::lock_guard<std::mutex> hold(g_lock);
    g_stream = std::move(output);
    g_clip = std::move(clip);
    return true;
}

}  // namespace

bool PlaySoundFile(const std::string& path) {
    ClipFormat format;
    std::shared_ptr<Clip> clip = ReadClip(path, &format);
    // An unreadable file leaves the current sound playing, since only PlayClip stops it.
    return clip && PlayClip(std::move(clip), format);
}

bool PlayAlarmSound(const std::string& path) {
    ClipFormat format;
    std::shared_ptr<Clip> clip = ReadClip(path, &format);
    if (!clip) clip = DefaultClip(&format);
    return PlayClip(std::move(clip), format);
}

void StopSoundFile() {
    // Declared outside the locked block so that the stream is destroyed after the lock is
    // released.
    std::unique_ptr<Stream> old;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        old = std::move(g_stream);
        g_clip.reset();
    }
    // Stopped outside the lock: a stream's end waits for its last callback.
}

bool SoundFilePlaying() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_clip && g_clip->position.load() < g_clip->samples.size();
}

}  // namespace platform::sound
