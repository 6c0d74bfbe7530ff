/*
 * Walks each group's entries on a window timer whose id is the group index. Start and OnTimer both
 * go through Step, which picks the entry under the cursor, sets the timer, moves the cursor on and
 * only then fires the event. A sink that calls Stop from inside it therefore also ends the timer
 * just set.
 */
#include "tovik/remote/CRemoteSequencer.h"

#include "tovik/module/ObjectMap.h"

CRemoteSequencer::CRemoteSequencer(platform::Clock& clock)
    : window_(std::make_unique<platform::HiddenWindow>(
          [this](platform::Message& msg) -> LRESULT {
              // The timer id becomes an index into groups_, so larger ids are turned away.
              if (msg.message != WM_TIMER || msg.wParam >= TOVIK_MAX_SEQ_GROUP) return 0;
              OnTimer(msg.wParam);
              return 0;
          },
          clock)) {
    events_ = &AddConnectionPoint(DIID__IRemoteSequencerEvents);
}

CRemoteSequencer::~CRemoteSequencer() = default;

unsigned CRemoteSequencer::DwellMilliseconds(long seconds) {
    // As the system's timers take a negative time: an overlong one.
    if (seconds < 0) return platform::kTimerMaximumMs;
    // Widened before the multiplication, which could overflow a 32-bit long; 3 seconds give 3000.
    const long long ms = static_cast<long long>(seconds) * 1000;
    return platform::ClampTimerInterval(ms > platform::kTimerMaximumMs ? platform::kTimerMaximumMs
                                                                       : static_cast<unsigned>(ms));
}

HRESULT CRemoteSequencer::SetSequencerDataByGroup(long GroupIndex, long Dvr, long Camera, long duration) {
    if (GroupIndex < 0 || GroupIndex >= TOVIK_MAX_SEQ_GROUP) return E_INVALIDARG;
    groups_[GroupIndex].entries.push_back({Dvr, Camera, duration});
    return S_OK;
}

HRESULT CRemoteSequencer::Start() {
    // A sink may release the object from inside the event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSequencer*>(this));
    stopped_ = false;
    for (std::size_t g = 0; g < TOVIK_MAX_SEQ_GROUP; ++g) {
        if (!groups_[g].entries.empty()) Step(g);
    }
    return S_OK;
}

HRESULT CRemoteSequencer::Stop() {
    stopped_ = true;
    for (std::size_t g = 0; g < TOVIK_MAX_SEQ_GROUP; ++g) window_->KillTimer(g);
    return S_OK;
}

void CRemoteSequencer::Step(std::size_t g) {
    // A sink may have stopped the tour while an earlier group was announced.
    if (stopped_) return;
    Group& group = groups_[g];
    if (group.cursor >= group.entries.size()) group.cursor = 0;
    // A copy, because a sink may add to this group during the event, and the growing vector could
    // move its entries while the call still reads them.
    const Entry entry = group.entries[group.cursor];
    window_->SetTimer(g, DwellMilliseconds(entry.duration));
    ++group.cursor;
    const long index = static_cast<long>(g);
    events_->Fire<_IRemoteSequencerEvents>(
        [&](_IRemoteSequencerEvents* sink) { return sink->OnSequencerReady(index, entry.dvr, entry.camera); });
}

void CRemoteSequencer::OnTimer(std::size_t g) {
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteSequencer*>(this));
    Group& group = groups_[g];
    if (group.cursor == group.entries.size()) group.cursor = 0;
    // Step sets the timer again with the next entry's dwell time; when the tour is stopped it
    // returns early and no timer is left running.
    window_->KillTimer(g);
    Step(g);
}

namespace tovik {

HRESULT CreateCRemoteSequencer(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<CRemoteSequencer>(outer, iid, ppv);
}

}  // namespace tovik
