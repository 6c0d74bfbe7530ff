/*
 * Moves PCM from a client through a ring of chunks to an output stream. init sizes the ring and
 * starts the notification thread. Play opens the output, which takes bytes through Pull; at chunk
 * ends Pull wakes NotifyLoop, which asks the client for more with OnFillChunk. The client answers
 * with filled_with_one_chunk, which advances writePos_ as Pull advances cursor_. ringLock_ guards
 * the ring's contents and eventLock_ the wake-up flags.
 */
#include "dorvex/sound/CStreamNotifySound.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/SoundDevice.h"

namespace {

constexpr uint32_t kBlockAlign = 2;
constexpr int kMinRate = 100;
constexpr int kMaxRate = 192000;
constexpr int kMaxChannels = 8;

// Keeps the low half of the code: E_FAIL, 0x80004005, becomes 0x4005.
uint16_t Low16(HRESULT hr) { return uint16_t(uint32_t(hr) & 0xFFFF); }

}  // namespace

CStreamNotifySound::CStreamNotifySound() = default;

CStreamNotifySound::~CStreamNotifySound() {
    // The output goes first because its pulls call Wake. The join then waits for a running
    // OnFillChunk, so the object must not be destroyed from inside one.
    CloseOutput();
    StopNotifyThread();
}

HRESULT CStreamNotifySound::init(const VQ5_WAVE_FORMAT* format, void*) {
    // With the output closed no pull can run while the ring is replaced.
    CloseOutput();
    {
        std::lock_guard<std::mutex> hold(ringLock_);
        playing_ = false;
        cursor_ = 0;
    }
    hasBuffer_ = false;
    state_ = kStateIdle;
    ended_ = false;
    endPos_ = writePos_ = 0;
    endOfData_ = false;
    totalSize_ = chunkSize_ = 0;
    if (!format) return E_POINTER;
    const int rate = int(format->samplesPerSec);
    if (format->channels < 1 || format->channels > kMaxChannels || rate < kMinRate || rate > kMaxRate) {
        return E_INVALIDARG;
    }
    channels_ = format->channels;
    sampleRate_ = outputRate_ = rate;
    // At 8000 Hz this gives 3000 bytes, and a ring of 48000. The next line keeps whole samples:
    // 100 Hz gives 37, cut to 36.
    chunkSize_ = uint32_t(rate) * kBlockAlign * 3 / 16;
    chunkSize_ -= chunkSize_ % kBlockAlign;
    totalSize_ = chunkSize_ * kChunks;
    {
        std::lock_guard<std::mutex> hold(ringLock_);
        ring_.assign(totalSize_, 0);
    }
    hasBuffer_ = true;
    StartNotifyThread();
    return S_OK;
}

uint16_t CStreamNotifySound::Play(int, uint32_t flags, int, int frequency, int) {
    if (!hasBuffer_) return kResultNoBuffer;
    // Only init clears ended_; until then Play reports success and starts nothing.
    if (ended_) return kResultOk;
    if (playing_) return kResultAlreadyPlaying;
    // An idle sound is filled on this thread first, so that the output finds data. A paused one
    // still has its ring and skips this.
    if (state_ == kStateIdle && client_) client_->OnFillChunk();
    state_ = kStatePlaying;
    if (frequency != -1 && frequency >= kMinRate && frequency <= kMaxRate && frequency != outputRate_) {
        outputRate_ = frequency;
        // An output keeps the rate it was opened with, so a new rate needs a new output, opened
        // below.
        CloseOutput();
    }
    {
        std::lock_guard<std::mutex> hold(ringLock_);
        looping_ = (flags & kPlayLooping) != 0;
        // Set before the output opens, so that its first pull already takes sound and not silence.
        playing_ = true;
    }
    if (!output_ && !OpenOutput()) {
        playing_ = false;
        return Low16(E_FAIL);
    }
    return kResultOk;
}

uint16_t CStreamNotifySound::Pause() {
    if (!hasBuffer_) return kResultNoBuffer;
    // Cursor and write position stay put, so the next Play goes on where this one stopped.
    state_ = kStatePaused;
    playing_ = false;
    CloseOutput();
    return kResultOk;
}

uint16_t CStreamNotifySound::Stop() {
    if (!hasBuffer_) return kResultNoBuffer;
    playing_ = false;
    CloseOutput();
    writePos_ = 0;
    endOfData_ = false;
    state_ = kStateIdle;
    return Reset();
}

uint16_t CStreamNotifySound::Reset() {
    if (!hasBuffer_) return kResultOk;
    // Pull works on a copy of the cursor and stores it back under this lock; without the lock a
    // pull in progress could undo the rewind.
    std::lock_guard<std::mutex> hold(ringLock_);
    cursor_ = 0;
    return kResultOk;
}

int CStreamNotifySound::IsSoundPlaying() const { return hasBuffer_ && playing_ ? 1 : 0; }

uint16_t CStreamNotifySound::filled_with_one_chunk(const char* data, int length, uint16_t mode) {
    if (!hasBuffer_) return kResultNoBuffer;
    // Reached when silence has gone once round the ring after the last data. If that data was in
    // chunk 4, endPos_ is chunk 5, and 16 silent chunks bring writePos_ back there. The callback
    // runs without ringLock_, so the client may call Stop from it.
    if (endOfData_ && endPos_ == writePos_) {
        if (client_) client_->OnPlayEnd();
        ended_ = true;
        return 0;
    }
    const uint32_t n = uint32_t(std::clamp(length, 0, int(chunkSize_)));
    {
        std::lock_guard<std::mutex> hold(ringLock_);
        uint8_t* chunk = ring_.data() + writePos_;
        if (!endOfData_) {
            if (data) std::memcpy(chunk, data, n);
            // Only the last chunk has its tail zeroed; while more follows, chunks are expected to
            // be get_notify_size() bytes long.
            if (mode != kModeMoreFollows) {
                std::memset(chunk + n, 0, chunkSize_ - n);
                endOfData_ = true;
                state_ = kStateLastWritten;
            }
        } else {
            if (state_ == kStateLastWritten) {
                // The first silent chunk marks where the data ended; the state change makes this
                // happen once.
                state_ = kStatePlaying;
                endPos_ = writePos_;
            }
            std::memset(chunk, 0, chunkSize_);
        }
    }
    writePos_ = (writePos_ + chunkSize_) % totalSize_;
    return 1;
}

bool CStreamNotifySound::check_if_put_the_chunk() const {
    if (!hasBuffer_) return false;
    // One reading serves both comparisons, as the output may move the cursor between them. With
    // 3000-byte chunks and writePos_ at 6000, cursors 6001 to 9000 refuse the write.
    const uint32_t cursor = cursor_;
    return !(writePos_ < cursor && cursor <= writePos_ + chunkSize_);
}

uint32_t CStreamNotifySound::get_space() const {
    if (!hasBuffer_) return 0;
    const int p = int(cursor_ / chunkSize_);
    const int w = int(writePos_ / chunkSize_);
    if (p == w) return 0;
    // Counts chunks from the write position forward to the cursor: cursor chunk 2 and write chunk
    // 14 give 2 - 14 + 16 = 4.
    return uint32_t(p > w ? p - w : p - w + kChunks) * chunkSize_;
}

int CStreamNotifySound::HandleWaveStreamNotification(int) {
    if (client_) client_->OnFillChunk();
    return 0;
}

// The output thread: hands out the ring from the cursor on and wakes the
// notification thread once for every call that passed a chunk's last byte.
void CStreamNotifySound::Pull(uint8_t* out, std::size_t bytes) {
    bool passedChunkEnd = false;
    {
        std::lock_guard<std::mutex> hold(ringLock_);
        std::size_t done = 0;
        while (done < bytes && playing_ && totalSize_) {
            uint32_t c = cursor_;
            const uint32_t n = uint32_t(std::min<std::size_t>(bytes - done, totalSize_ - c));
            std::memcpy(out + done, ring_.data() + c, n);
            // Compared before the wrap, so reaching the ring's end counts too. With 3000-byte
            // chunks, 200 bytes from 2900 go from chunk 0 to chunk 1.
            if ((c + n) / chunkSize_ > c / chunkSize_) passedChunkEnd = true;
            c += n;
            done += n;
            if (c == totalSize_) {
                c = 0;
                if (!looping_) playing_ = false;
            }
            cursor_ = c;
        }
        // Whatever the ring did not supply, when stopped or played out, becomes silence.
        std::memset(out + done, 0, bytes - done);
    }
    if (passedChunkEnd) Wake();
}

bool CStreamNotifySound::OpenOutput() {
    // Whole pieces of a chunk per pull, so the notices keep the chunk rhythm.
    const uint32_t bytesPerFrame = kBlockAlign * uint32_t(channels_);
    uint32_t frames = std::max<uint32_t>(chunkSize_ / bytesPerFrame, 1);
    // A mono chunk at 8000 Hz has 1500 frames: 8 does not divide it, 6 does, so each pull asks for
    // 250.
    for (uint32_t d : {8u, 6u, 5u, 4u, 3u, 2u}) {
        if (frames % d == 0) {
            frames /= d;
            break;
        }
    }
    output_ = platform::sound::OpenOutputOrSilence(
        {outputRate_, channels_, platform::sound::SampleType::kInt16}, frames,
        [this](uint8_t* out, std::size_t bytes) { Pull(out, bytes); });
    return output_ != nullptr;
}

void CStreamNotifySound::CloseOutput() {
    // Never under ringLock_: closing waits for the output's last pull.
    std::unique_ptr<platform::sound::Stream> old = std::move(output_);
}

void CStreamNotifySound::Wake() {
    {
        std::lock_guard<std::mutex> hold(eventLock_);
        // Set under the lock, so the notifier cannot miss it between testing its condition and
        // going to sleep.
        signalled_ = true;
    }
    eventWake_.notify_one();
}

void CStreamNotifySound::StartNotifyThread() {
    // The thread outlives a repeated init; only the destructor stops it.
    if (notifier_.joinable()) return;
    quit_ = false;
    notifier_ = std::thread([this] { NotifyLoop(); });
}

void CStreamNotifySound::StopNotifyThread() {
    if (!notifier_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(eventLock_);
        quit_ = true;
    }
    eventWake_.notify_one();
    notifier_.join();
}

void CStreamNotifySound::NotifyLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(eventLock_);
            eventWake_.wait(hold, [this] { return signalled_ || quit_; });
            if (quit_) return;
            signalled_ = false;  // auto-reset: boundaries passed meanwhile give this one call
            // Raised in the same locked step that clears signalled_, so notifier_idle never sees a
            // gap between the two.
            calling_ = true;
        }
        // Called without eventLock_, so a slow client does not hold up the output thread in Wake.
        if (client_) client_->OnFillChunk();
        std::lock_guard<std::mutex> hold(eventLock_);
        calling_ = false;
    }
}

bool CStreamNotifySound::notifier_idle() {
    std::lock_guard<std::mutex> hold(eventLock_);
    return !signalled_ && !calling_;
}
