#pragma once

// A window's running camera tour: tovik's sequencer on the window's clock,
// fed with a tour's steps, each of its announcements handed to the window.
// Shared by the main window and the monitor windows.

#include <functional>
#include <vector>

#include "platform/ComBase.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"
#include "tovik/typelib/RemoteTypes.h"

namespace platform {
class Clock;
}

namespace qenodvr {

class TourRunner {
public:
    // Group g now shows the camera of the DVR.
    using Ready = std::function<void(long group, long dvr, long camera)>;

    TourRunner() = default;
    ~TourRunner();
    TourRunner(const TourRunner&) = delete;
    TourRunner& operator=(const TourRunner&) = delete;

    // A new sequencer with the steps, started; every group shows its first
    // camera at once. Any earlier tour is stopped first. False when the
    // sequencer cannot be made.
    bool Start(platform::Clock& clock, const std::vector<sequencer::TourStep>& steps, Ready ready);
    // Ends the tour; nothing is announced afterwards.
    void Stop();
    bool Running() const { return sequencer_ != nullptr; }
    IRemoteSequencer* Sequencer() const { return sequencer_.get(); }

private:
    class Sink;
    platform::ComPtr<IRemoteSequencer> sequencer_;
    platform::ComPtr<_IRemoteSequencerEvents> sink_;
    DWORD cookie_ = 0;
};

}  // namespace qenodvr
