#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

// The one sound layer of the system: capture and playback streams over the
// machine's audio devices (PortAudio), a silent output that consumes sound in
// real time where no output device exists, and a fake backend for tests.
namespace platform::sound {

enum class SampleType { kInt16, kUint8 };

struct StreamFormat {
    int sampleRate = 8000;
    int channels = 1;
    SampleType type = SampleType::kInt16;

    std::size_t BytesPerFrame() const {
        return std::size_t(channels) * (type == SampleType::kInt16 ? 2 : 1);
    }
    bool operator==(const StreamFormat&) const = default;
};

// Called on the stream's own thread with a buffer to fill completely; the
// sound layer plays whatever the callback leaves there.
using PullCallback = std::function<void(uint8_t* out, std::size_t bytes)>;
// Called on the stream's own thread with captured sound.
using PushCallback = std::function<void(const uint8_t* data, std::size_t bytes)>;

// A running stream; destroying it stops it, after which its callback is
// never called again.
class Stream {
public:
    virtual ~Stream() = default;
};

struct InputDevice {
    int index = 0;
    std::string name;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Capture devices in the backend's own order.
    virtual std::vector<InputDevice> InputDevices() = 0;
    virtual bool HasOutputDevice() = 0;
    // Starts capturing from `device` in `format`, `framesPerBuffer` frames a
    // callback; null when the device is missing or refuses the format.
    virtual std::unique_ptr<Stream> OpenInput(int device, const StreamFormat& format,
                                              std::size_t framesPerBuffer, PushCallback push) = 0;
    // Starts playing on the default output; null when there is none or it
    // refuses the format.
    virtual std::unique_ptr<Stream> OpenOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                               PullCallback pull) = 0;
    // The clock a silent output of this backend runs on.
    virtual Clock& StreamClock() { return SystemClock(); }
};

// The backend in force: the machine's devices unless a test installed one.
Backend& CurrentBackend();
// Installs `backend` (null: back to the machine's); the caller keeps it alive.
void InstallBackend(Backend* backend);

// Takes sound at the format's real rate from `pull` and drops it: the
// stand-in output where the machine has none, so sound-driven timing goes on.
// Pulls in steps of `framesPerBuffer` as the clock passes them; on a manual
// clock on the thread that advances it, otherwise on a thread of its own.
std::unique_ptr<Stream> OpenSilentOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                         PullCallback pull, Clock& clock);

// The default output, or a silent output on the backend's clock when there
// is none.
std::unique_ptr<Stream> OpenOutputOrSilence(const StreamFormat& format, std::size_t framesPerBuffer,
                                            PullCallback pull);

// Plays a sound file (WAV and the other formats libsndfile reads, at most
// 60 s) on the default output without waiting, ending what this call played
// before; false when the file cannot be read or there is no output device.
// Any thread.
bool PlaySoundFile(const std::string& path);
// As PlaySoundFile, but a file that cannot be read plays a short built-in
// sound instead; false only when nothing could be played.
bool PlayAlarmSound(const std::string& path);
// Ends what PlaySoundFile started; nothing when nothing plays.
void StopSoundFile();
// True while a file started by PlaySoundFile still plays.
bool SoundFilePlaying();

}  // namespace platform::sound
