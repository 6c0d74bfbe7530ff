/*
 * Opens capture and playback streams through PortAudio and chooses which backend the rest of the
 * program talks to. The backend checks device and format, then builds a stream object that hands
 * itself to PortAudio as callback data; from then on PortAudio's thread drives the pull or push
 * callback until the object is destroyed. Each entry point initialises PortAudio first, since its
 * other calls need that. CurrentBackend returns the installed backend if there is one, otherwise
 * the PortAudio one.
 */
#include "platform/sound/SoundDevice.h"

#include <portaudio.h>

#include <atomic>
#include <mutex>

namespace platform::sound {

namespace {

// PortAudio stays initialised for the life of the process once a stream or
// the device list was asked for; a machine without sound support answers
// with no devices.
bool EnsurePortAudio() {
    // A static local is initialised once even when several threads arrive together. A failure is
    // remembered too, so later calls do not try again.
    static const bool ok = Pa_Initialize() == paNoError;
    return ok;
}

// Must agree with StreamFormat::BytesPerFrame, which counts 2 bytes a sample for kInt16 and 1
// otherwise; the callback sizes its buffers by that.
PaSampleFormat SampleFormatOf(SampleType type) {
    return type == SampleType::kInt16 ? paInt16 : paUInt8;
}

class PortAudioStream final : public Stream {
public:
    PortAudioStream(PullCallback pull, PushCallback push, std::size_t bytesPerFrame)
        : pull_(std::move(pull)), push_(std::move(push)), bytesPerFrame_(bytesPerFrame) {}

    ~PortAudioStream() override {
        // Null when Open failed or was not called; there is then nothing to stop. Otherwise the
        // stream must end before the members go, because the callback uses them.
        if (!stream_) return;
        Pa_StopStream(stream_);  // returns after the last callback ended
        Pa_CloseStream(stream_);
    }

    bool Open(const PaStreamParameters* in, const PaStreamParameters* out, double rate,
              std::size_t framesPerBuffer) {
        if (Pa_OpenStream(&stream_, in, out, rate, (unsigned long)framesPerBuffer, paNoFlag,
                          &PortAudioStream::Callback, this) != paNoError) {
            // Cleared so that the destructor leaves the failed handle alone.
            stream_ = nullptr;
            return false;
        }
        // The callback may run before this returns, so pull_ and push_ are already set in the
        // constructor. A stream that opened but did not start is closed here.
        if (Pa_StartStream(stream_) != paNoError) {
            Pa_CloseStream(stream_);
            stream_ = nullptr;
            return false;
        }
        return true;
    }

private:
    // Serves both directions: PortAudio passes null for the side that was not opened. 160 frames
    // of 16-bit stereo give 160 * 4 = 640 bytes. It asks to continue each time, so only the
    // destructor ends the stream.
    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
        auto* s = static_cast<PortAudioStream*>(self);
        const std::size_t bytes = std::size_t(frames) * s->bytesPerFrame_;
        if (output && s->pull_) s->pull_(static_cast<uint8_t*>(output), bytes);
        if (input && s->push_) s->push_(static_cast<const uint8_t*>(input), bytes);
        return paContinue;
    }

    PaStream* stream_ = nullptr;
    PullCallback pull_;
    PushCallback push_;
    const std::size_t bytesPerFrame_;
};

class PortAudioBackend final : public Backend {
public:
    std::vector<InputDevice> InputDevices() override {
        std::vector<InputDevice> list;
        if (!EnsurePortAudio()) return list;
        const int count = Pa_GetDeviceCount();
        for (int i = 0; i < count; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            // The index is PortAudio's device number, which OpenInput expects back, not the place
            // in this list: if only devices 1 and 3 can capture, the list holds 1 and 3. A
            // negative count, PortAudio's error result, gives an empty list.
            if (info && info->maxInputChannels > 0) list.push_back({i, info->name ? info->name : ""});
        }
        return list;
    }

    bool HasOutputDevice() override {
        return EnsurePortAudio() && Pa_GetDefaultOutputDevice() != paNoDevice;
    }

    std::unique_ptr<Stream> OpenInput(int device, const StreamFormat& format, std::size_t framesPerBuffer,
                                      PushCallback push) override {
        if (!EnsurePortAudio() || device < 0 || device >= Pa_GetDeviceCount()) return nullptr;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
        if (!info) return nullptr;
        PaStreamParameters in{};
        in.device = device;
        in.channelCount = format.channels;
        in.sampleFormat = SampleFormatOf(format.type);
        in.suggestedLatency = info->defaultLowInputLatency;
        if (Pa_IsFormatSupported(&in, nullptr, format.sampleRate) != paFormatIsSupported) return nullptr;
        auto stream = std::make_unique<PortAudioStream>(nullptr, std::move(push), format.BytesPerFrame());
        if (!stream->Open(&in, nullptr, format.sampleRate, framesPerBuffer)) return nullptr;
        return stream;
    }

    std::unique_ptr<Stream> OpenOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                       PullCallback pull) override {
        // Also initialises PortAudio, which the calls below rely on.
        if (!HasOutputDevice()) return nullptr;
        PaStreamParameters out{};
        out.device = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = Pa_GetDeviceInfo(out.device);
        if (!info) return nullptr;
        out.channelCount = format.channels;
        out.sampleFormat = SampleFormatOf(format.type);
        out.suggestedLatency = info->defaultLowOutputLatency;
        if (Pa_IsFormatSupported(nullptr, &out, format.sampleRate) != paFormatIsSupported) return nullptr;
        auto stream = std::make_unique<PortAudioStream>(std::move(pull), nullptr, format.BytesPerFrame());
        if (!stream->Open(nullptr, &out, format.sampleRate, framesPerBuffer)) return nullptr;
        return stream;
    }
};

// Not owned; null means the machine's devices. Atomic so that one thread can install while another
// asks.
std::atomic<Backend*> g_installed{nullptr};

}  // namespace

Backend& CurrentBackend() {
    static PortAudioBackend machine;
    Backend* installed = g_installed.load();
    return installed ? *installed : machine;
}

void InstallBackend(Backend* backend) { g_installed.store(backend); }

}  // namespace platform::sound
