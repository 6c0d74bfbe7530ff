/*
 * Plays the part of the machine's audio devices for tests: the Set calls choose what can be
 * opened, and the query calls tell what was opened. Capture passes bytes straight to the push
 * callback stored by OpenInput, while an output wraps a silent stream on the manual clock and
 * records each pulled buffer until TakePlayed. Stream objects hold a reference to the backend and
 * update its state when destroyed, so the backend must outlive them. One mutex guards that state
 * and is not held while a pull or push callback runs.
 */
#include "platform/sound/FakeSoundBackend.h"

#include <utility>

namespace platform::sound {

class FakeSoundBackend::FakeInput final : public Stream {
public:
    explicit FakeInput(FakeSoundBackend& owner) : owner_(owner) {}
    ~FakeInput() override {
        // Frees the single capture slot: Capture returns false again and OpenInput can succeed.
        std::lock_guard<std::mutex> hold(owner_.lock_);
        owner_.openInput_ = -1;
        owner_.push_ = nullptr;
    }

private:
    FakeSoundBackend& owner_;
};

class FakeSoundBackend::FakeOutput final : public Stream {
public:
    FakeOutput(FakeSoundBackend& owner, std::unique_ptr<Stream> silent) : owner_(owner), silent_(std::move(silent)) {}
    ~FakeOutput() override {
        // The silent stream goes first, without the lock: its pull callback takes the same mutex,
        // so ending it under the lock could deadlock with a pull in progress.
        silent_.reset();
        std::lock_guard<std::mutex> hold(owner_.lock_);
        --owner_.openOutputs_;
    }

private:
    FakeSoundBackend& owner_;
    std::unique_ptr<Stream> silent_;
};

void FakeSoundBackend::SetInputs(std::vector<InputDevice> inputs, std::set<int> refusing) {
    std::lock_guard<std::mutex> hold(lock_);
    inputs_ = std::move(inputs);
    refusing_ = std::move(refusing);
}

void FakeSoundBackend::SetOutput(bool present, bool refuses) {
    std::lock_guard<std::mutex> hold(lock_);
    hasOutput_ = present;
    outputRefuses_ = refuses;
}

bool FakeSoundBackend::Capture(const std::vector<uint8_t>& bytes) {
    PushCallback push;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A copy is called after the lock is released, so the callback may itself use this
        // backend; the mutex is not recursive.
        push = push_;
    }
    if (!push) return false;
    push(bytes.data(), bytes.size());
    return true;
}

std::vector<uint8_t> FakeSoundBackend::TakePlayed() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(played_, {});
}

int FakeSoundBackend::OutputsOpened() const {
    std::lock_guard<std::mutex> hold(lock_);
    return outputsOpened_;
}

int FakeSoundBackend::OpenOutputs() const {
    std::lock_guard<std::mutex> hold(lock_);
    return openOutputs_;
}

StreamFormat FakeSoundBackend::LastOutputFormat() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastOutput_;
}

int FakeSoundBackend::OpenedInputDevice() const {
    std::lock_guard<std::mutex> hold(lock_);
    return openInput_;
}

StreamFormat FakeSoundBackend::LastInputFormat() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastInput_;
}

std::vector<InputDevice> FakeSoundBackend::InputDevices() {
    std::lock_guard<std::mutex> hold(lock_);
    return inputs_;
}

bool FakeSoundBackend::HasOutputDevice() {
    std::lock_guard<std::mutex> hold(lock_);
    return hasOutput_;
}

std::unique_ptr<Stream> FakeSoundBackend::OpenInput(int device, const StreamFormat& format, std::size_t,
                                                    PushCallback push) {
    std::lock_guard<std::mutex> hold(lock_);
    bool known = false;
    for (const auto& d : inputs_) known = known || d.index == device;
    // One capture stream at a time: with device 2 open, a second OpenInput returns null, even for
    // device 2, until the first stream is destroyed.
    if (!known || refusing_.count(device) || openInput_ != -1) return nullptr;
    openInput_ = device;
    lastInput_ = format;
    push_ = std::move(push);
    return std::make_unique<FakeInput>(*this);
}

std::unique_ptr<Stream> FakeSoundBackend::OpenOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                                     PullCallback pull) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!hasOutput_ || outputRefuses_) return nullptr;
        // outputsOpened_ only grows, while openOutputs_ drops when a stream ends: after two
        // openings and one ending they are 2 and 1.
        ++outputsOpened_;
        ++openOutputs_;
        lastOutput_ = format;
    }
    auto recording = [this, pull = std::move(pull)](uint8_t* out, std::size_t bytes) {
        pull(out, bytes);
        std::lock_guard<std::mutex> hold(lock_);
        played_.insert(played_.end(), out, out + bytes);
    };
    return std::make_unique<FakeOutput>(*this, OpenSilentOutput(format, framesPerBuffer, std::move(recording), clock_));
}

}  // namespace platform::sound
