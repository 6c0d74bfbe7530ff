#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/HResult.h"

class IDSoundCB;

namespace tovik {

// The sound output the playback stream plays its audio camera through: the
// members of dorvex's CStreamNotifySound it uses. A stream gets its output
// from a factory, so tests can put a fake in its place.
class PlaybackSound {
public:
    virtual ~PlaybackSound() = default;
    // 16-bit PCM of `channels` at `sampleRate`; 0 on success.
    virtual HRESULT Init(int sampleRate, int channels) = 0;
    virtual void RegisterCB(IDSoundCB* client) = 0;
    virtual std::uint16_t Play(int priority, std::uint32_t flags, int volume, int frequency, int pan) = 0;
    virtual std::uint16_t Pause() = 0;
    virtual std::uint16_t Stop() = 0;
    virtual bool CheckIfPutTheChunk() = 0;
    // 1 when the chunk was taken.
    virtual std::uint16_t FilledWithOneChunk(const char* data, int length, std::uint16_t mode) = 0;
    virtual std::uint32_t ChunkSize() const = 0;
};

using PlaybackSoundFactory = std::function<std::unique_ptr<PlaybackSound>()>;

// The system's sound output (the default device, or a silent output that
// keeps time where there is none).
std::unique_ptr<PlaybackSound> MakeSystemPlaybackSound();

}  // namespace tovik
