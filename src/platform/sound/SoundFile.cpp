#include "platform/sound/SoundDevice.h"

#include <sndfile.h>

#include <algorithm>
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
    std::atomic<std::size_t> position{0};  // in samples
};

std::mutex g_lock;
std::unique_ptr<Stream> g_stream;
std::shared_ptr<Clip> g_clip;

}  // namespace

bool PlaySoundFile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    const bool sane = info.channels > 0 && info.channels <= kMaxChannels && info.samplerate > 0 &&
                      info.samplerate <= kMaxRate && info.frames > 0 &&
                      info.frames <= kMaxSeconds * info.samplerate;
    auto clip = std::make_shared<Clip>();
    if (sane) {
        clip->samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, clip->samples.data(), info.frames);
        clip->samples.resize(std::size_t(std::max<sf_count_t>(got, 0)) * std::size_t(info.channels));
    }
    sf_close(file);
    if (!sane || clip->samples.empty()) return false;

    StopSoundFile();
    Backend& backend = CurrentBackend();
    if (!backend.HasOutputDevice()) return false;
    const StreamFormat format{info.samplerate, info.channels, SampleType::kInt16};
    auto stream = backend.OpenOutput(format, std::size_t(info.samplerate / 50), [clip](uint8_t* out, std::size_t bytes) {
        const std::size_t wanted = bytes / 2;
        const std::size_t at = clip->position.load();
        const std::size_t n = std::min(wanted, clip->samples.size() - at);
        std::memcpy(out, clip->samples.data() + at, n * 2);
        std::memset(out + n * 2, 0, bytes - n * 2);
        clip->position.store(at + n);
    });
    if (!stream) return false;
    std::lock_guard<std::mutex> hold(g_lock);
    g_stream = std::move(stream);
    g_clip = std::move(clip);
    return true;
}

void StopSoundFile() {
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
