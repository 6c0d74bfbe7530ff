/*
 * Puts the system's streaming sound output behind the interface that playback uses. Init describes
 * the PCM format to it, and the other calls pass straight through with their arguments and results
 * unchanged.
 */
#include "tovik/playback/PlaybackSound.h"

#include "dorvex/sound/CStreamNotifySound.h"

namespace tovik {

namespace {

class SystemSound final : public PlaybackSound {
public:
    HRESULT Init(int sampleRate, int channels) override {
        VQ5_WAVE_FORMAT format;
        format.formatTag = 1;
        format.channels = static_cast<std::uint16_t>(channels);
        format.samplesPerSec = static_cast<std::uint32_t>(sampleRate);
        // Block and byte figures are those of one 16-bit channel: 8000 samples a second make 16000
        // bytes.
        format.blockAlign = 2;
        format.bitsPerSample = 16;
        format.avgBytesPerSec = format.samplesPerSec * 2;
        // The window of the cooperative level has no counterpart here.
        return sound_.init(&format, nullptr);
    }
    void RegisterCB(IDSoundCB* client) override { sound_.RegisterCB(client); }
    std::uint16_t Play(int priority, std::uint32_t flags, int volume, int frequency, int pan) override {
        return sound_.Play(priority, flags, volume, frequency, pan);
    }
    std::uint16_t Pause() override { return sound_.Pause(); }
    std::uint16_t Stop() override { return sound_.Stop(); }
    bool CheckIfPutTheChunk() override { return sound_.check_if_put_the_chunk(); }
    std::uint16_t FilledWithOneChunk(const char* data, int length, std::uint16_t mode) override {
        return sound_.filled_with_one_chunk(data, length, mode);
    }
    // The caller sizes its chunks by this, and SoundDeviceInit reads it only after Init has
    // succeeded.
    std::uint32_t ChunkSize() const override { return sound_.get_notify_size(); }

private:
    CStreamNotifySound sound_;
};

}  // namespace

std::unique_ptr<PlaybackSound> MakeSystemPlaybackSound() { return std::make_unique<SystemSound>(); }

}  // namespace tovik
