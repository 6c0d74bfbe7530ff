#pragma once

#include <mutex>
#include <set>

#include "platform/sound/SoundDevice.h"

namespace platform::sound {

// A sound backend for tests: outputs take sound at the format's rate as the
// manual clock moves (on the advancing thread) and keep what they took;
// inputs deliver what the test captures. Devices can be missing or refuse to
// open. Install it with InstallBackend.
class FakeSoundBackend final : public Backend {
public:
    explicit FakeSoundBackend(ManualClock& clock) : clock_(clock) {}

    // Capture devices offered, in order, and those that refuse to open.
    void SetInputs(std::vector<InputDevice> inputs, std::set<int> refusing = {});
    void SetOutput(bool present, bool refuses = false);

    // Hands `bytes` to the open capture stream as its device would; false
    // when no capture stream is open.
    bool Capture(const std::vector<uint8_t>& bytes);

    // Everything the outputs took so far, in order, and then forgets it.
    std::vector<uint8_t> TakePlayed();
    int OutputsOpened() const;
    int OpenOutputs() const;
    StreamFormat LastOutputFormat() const;
    int OpenedInputDevice() const;  // -1 when none is open
    StreamFormat LastInputFormat() const;

    std::vector<InputDevice> InputDevices() override;
    bool HasOutputDevice() override;
    std::unique_ptr<Stream> OpenInput(int device, const StreamFormat& format, std::size_t framesPerBuffer,
                                      PushCallback push) override;
    std::unique_ptr<Stream> OpenOutput(const StreamFormat& format, std::size_t framesPerBuffer,
                                       PullCallback pull) override;
    Clock& StreamClock() override { return clock_; }

private:
    class FakeInput;
    class FakeOutput;

    ManualClock& clock_;
    mutable std::mutex lock_;
    std::vector<InputDevice> inputs_;
    std::set<int> refusing_;
    bool hasOutput_ = true;
    bool outputRefuses_ = false;
    std::vector<uint8_t> played_;
    int outputsOpened_ = 0;
    int openOutputs_ = 0;
    StreamFormat lastOutput_;
    StreamFormat lastInput_;
    int openInput_ = -1;
    PushCallback push_;
};

}  // namespace platform::sound
