#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dorvex/sound/IDSoundCB.h"
#include "dorvex/vq5/CAudioCodec.h"
#include "platform/HResult.h"

namespace platform::sound {
class Stream;
}

// Plays a stream of 16-bit PCM through the sound layer. The sound lives in a
// ring of 16 chunks of 3/16 s; the output takes it from the play cursor on
// (looping or once), and passing the last byte of a chunk wakes the
// notification thread, which asks the client to refill. Without an output
// device a silent output consumes the ring in real time, so the client's
// timing and its end notice stay the same.
//
// Threads: the client's (init, Play, Pause, Stop, fills) and the
// notification thread (OnFillChunk, and through the client fills and
// OnPlayEnd). The object does not serialise the fills; the client does.
class CStreamNotifySound {
public:
    enum : uint16_t {
        kStateIdle = 0,
        kStatePlaying = 1,
        kStatePaused = 2,
        kStateLastWritten = 5,
    };
    enum : uint16_t {
        kResultOk = 0,
        kResultNoBuffer = 5,
        kResultAlreadyPlaying = 6,
    };
    static constexpr int kChunks = 16;
    static constexpr uint32_t kPlayLooping = 1;
    static constexpr uint16_t kModeMoreFollows = 3;

    CStreamNotifySound();
    ~CStreamNotifySound();
    CStreamNotifySound(const CStreamNotifySound&) = delete;
    CStreamNotifySound& operator=(const CStreamNotifySound&) = delete;

    // Takes the channel count and sample rate of `format`; `window` is not
    // used here. E_POINTER for a null format, E_INVALIDARG for a rate or
    // channel count the ring cannot hold (no buffer then).
    HRESULT init(const VQ5_WAVE_FORMAT* format, void* window);
    void RegisterCB(IDSoundCB* client) { client_ = client; }

    // Volume and pan have no meaning here; a frequency other than -1 reopens
    // the output at that rate.
    uint16_t Play(int priority, uint32_t flags, int volume, int frequency, int pan);
    uint16_t Pause();
    uint16_t Stop();
    uint16_t Reset();
    int IsSoundPlaying() const;

    uint16_t filled_with_one_chunk(const char* data, int length, uint16_t mode);
    bool check_if_put_the_chunk() const;
    uint32_t get_space() const;
    uint32_t get_total_buffer_size() const { return totalSize_; }
    uint32_t get_notify_size() const { return chunkSize_; }
    int HandleWaveStreamNotification(int);

    // Inspection for tests and the owner.
    uint16_t state() const { return state_; }
    bool ended() const { return ended_; }
    uint32_t play_cursor() const { return cursor_.load(); }
    uint32_t write_position() const { return writePos_; }
    int output_rate() const { return outputRate_; }
    // True when no wake-up is pending and the client is not being asked.
    bool notifier_idle();

private:
    void Pull(uint8_t* out, std::size_t bytes);
    void NotifyLoop();
    void Wake();
    void StartNotifyThread();
    void StopNotifyThread();
    bool OpenOutput();
    void CloseOutput();

    std::atomic<uint16_t> state_{kStateIdle};
    std::atomic<bool> ended_{false};
    bool hasBuffer_ = false;
    int channels_ = 0;
    int sampleRate_ = 0;
    int outputRate_ = 0;
    uint32_t totalSize_ = 0;
    uint32_t chunkSize_ = 0;
    uint32_t endPos_ = 0;
    uint32_t writePos_ = 0;
    bool endOfData_ = false;
    IDSoundCB* client_ = nullptr;

    // The ring and the output's cursor into it.
    mutable std::mutex ringLock_;
    std::vector<uint8_t> ring_;
    std::atomic<uint32_t> cursor_{0};
    std::atomic<bool> playing_{false};
    bool looping_ = false;
    std::unique_ptr<platform::sound::Stream> output_;

    // The notification thread and its auto-reset event.
    std::thread notifier_;
    std::mutex eventLock_;
    std::condition_variable eventWake_;
    bool signalled_ = false;
    bool calling_ = false;
    bool quit_ = false;
};
