/*
 * Stands in for a sound card by pulling a buffer each time the clock passes another period and
 * dropping the data. A manual clock drives it through a listener, any other clock through a thread
 * of its own, and both end in PullDue. OpenOutputOrSilence tries the backend's real output first
 * and falls back to this one.
 */
#include "platform/sound/SoundDevice.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::sound {

namespace {

class SilentOutput final : public Stream {
public:
    // The period is the time one buffer lasts: 160 frames at 8000 Hz give 20 ms, and the first
    // pull is due one period after construction.
    SilentOutput(const StreamFormat& format, std::size_t framesPerBuffer, PullCallback pull, Clock& clock)
        : clock_(clock), pull_(std::move(pull)), buffer_(framesPerBuffer * format.BytesPerFrame()),
          period_(std::chrono::duration_cast<Clock::Duration>(
              std::chrono::duration<double>(double(framesPerBuffer) / format.sampleRate))),
          due_(clock.Now() + period_) {
        if (clock_.IsManual()) {
            listener_ = clock_.AddListener([this] { PullDue(); });
        } else {
            thread_ = std::thread([this] { Run(); });
        }
    }

    ~SilentOutput() override {
        if (clock_.IsManual()) {
            clock_.RemoveListener(listener_);
            return;
        }
        {
            // Set under the lock so that Run cannot miss the wake-up between testing the flag and
            // starting to wait.
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void PullDue() {
        // Catches up one buffer per period: with 20 ms periods, a jump from 0 to 50 ms pulls twice
        // and leaves 60 ms due. Adding to due_ instead of to the current time keeps late wake-ups
        // from accumulating as drift.
        while (clock_.Now() >= due_) {
            pull_(buffer_.data(), buffer_.size());
            due_ += period_;
        }
    }

    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        while (!stopping_) {
            if (wake_.wait_until(hold, due_, [this] { return stopping_; })) break;
            // Released during the pull so that the destructor can set stopping_ meanwhile; the
            // loop then ends after this pull.
            hold.unlock();
            PullDue();
            hold.lock();
        }
    }

    Clock& clock_;
    PullCallback pull_;
    std::vector<uint8_t> buffer_;
    // Must stay declared before due_, whose initialiser uses it.
    const Clock::Duration period_;
    Clock::TimePoint due_;
    std::uint64_t listener_ = 0;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

}  // namespace

std::unique_ptr<Stream> OpenSilentOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                         PullCallback pull, Clock& clock) {
    // A zero rate would break the period's division, and zero frames would make the period zero,
    // so PullDue would never finish.
    if (format.sampleRate <= 0 || format.channels <= 0 || framesPerBuffer == 0 || !pull) return nullptr;
    return std::make_unique<SilentOutput>(format, framesPerBuffer, std::move(pull), clock);
}

std::unique_ptr<Stream> OpenOutputOrSilence(const StreamFormat& format, std::size_t framesPerBuffer,
                                            PullCallback pull) {
    Backend& backend = CurrentBackend();
    if (backend.HasOutputDevice()) {
        // Passes a copy of pull, because the fallback below still needs it when the device
        // refuses.
        if (auto out = backend.OpenOutput(format, framesPerBuffer, pull)) return out;
    }
    return OpenSilentOutput(format, framesPerBuffer, std::move(pull), backend.StreamClock());
}

}  // namespace platform::sound
