/*
 * Runs at most one camera tour at a time. Start ends any earlier tour, makes a sequencer on the
 * given clock, connects a Sink to its events, feeds it the steps and starts it; the Sink passes
 * each announcement to the caller's callback.
 */
#include "qenodvr-client/libqenodvr/TourRunner.h"

#include "platform/ConnectionPoint.h"
#include "tovik/remote/CRemoteSequencer.h"

namespace qenodvr {

// Takes the sequencer's announcements to the window while the tour runs.
class TourRunner::Sink final : public platform::ComObject<Sink, _IRemoteSequencerEvents> {
public:
    explicit Sink(Ready ready) : ready_(std::move(ready)) {}
    HRESULT OnSequencerReady(long GroupIndex, long Dvr, long Camera) override {
        if (ready_) ready_(GroupIndex, Dvr, Camera);
        return S_OK;
    }
    // Without its callback the Sink stays silent, even if something else still holds a reference
    // to it.
    void Forget() { ready_ = nullptr; }

private:
    Ready ready_;
};

TourRunner::~TourRunner() { Stop(); }

bool TourRunner::Start(platform::Clock& clock, const std::vector<sequencer::TourStep>& steps, Ready ready) {
    Stop();
    auto sequencer = platform::MakeComObject<CRemoteSequencer>(clock);
    if (!sequencer) return false;
    sequencer_ = sequencer;
    sink_ = platform::MakeComObject<Sink>(std::move(ready));
    // Connected before Start, so the first announcements are not missed; Stop needs the cookie to
    // disconnect.
    platform::AdviseSink(sequencer_.get(), DIID__IRemoteSequencerEvents, sink_.get(), &cookie_);
    for (const sequencer::TourStep& step : steps) {
        sequencer_->SetSequencerDataByGroup(step.group, step.dvr, step.camera, step.duration);
    }
    sequencer_->Start();
    return true;
}

void TourRunner::Stop() {
    if (!sequencer_) return;
    sequencer_->Stop();
    static_cast<Sink*>(sink_.get())->Forget();
    platform::UnadviseSink(sequencer_.get(), DIID__IRemoteSequencerEvents, cookie_);
    sequencer_ = nullptr;
    sink_ = nullptr;
    cookie_ = 0;
}

}  // namespace qenodvr
