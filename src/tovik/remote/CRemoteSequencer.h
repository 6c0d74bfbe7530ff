#pragma once

// The camera-tour object (ProgID "Tovik.RemoteSequencer"): up to 16 groups,
// each an ordered list of (DVR, camera, dwell time) entries. Once started,
// every group that has entries runs on its own timer and announces each
// entry as it becomes due with OnSequencerReady; after its last entry a
// group starts again with its first.
//
// Threads: apartment-threaded. Calls, the group timers (window timers of the
// object's hidden window, on the clock given at creation) and the event all
// run on the creating thread's event loop.

#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/RemoteTypes.h"

class CRemoteSequencer final
    : public tovik::TovikObject<CRemoteSequencer, IRemoteSequencer, platform::ConnectionPointContainerImpl> {
public:
    explicit CRemoteSequencer(platform::Clock& clock = platform::SystemClock());
    ~CRemoteSequencer() override;

    // IRemoteSequencer
    // Appends to group GroupIndex (0 to 15; another index changes nothing and
    // gives E_INVALIDARG).
    HRESULT SetSequencerDataByGroup(long GroupIndex, long Dvr, long Camera, long duration) override;
    // Steps every group that has entries, in group order.
    HRESULT Start() override;
    // Ends every timer; each group keeps its place.
    HRESULT Stop() override;

    // The timer interval of a dwell time in seconds: 0 and negative times
    // give the shortest period, overlong ones the longest.
    static unsigned DwellMilliseconds(long seconds);

private:
    struct Entry {
        long dvr;
        long camera;
        long duration;
    };
    struct Group {
        std::vector<Entry> entries;
        std::size_t cursor = 0;
    };

    void Step(std::size_t group);
    void OnTimer(std::size_t group);

    Group groups_[TOVIK_MAX_SEQ_GROUP];
    bool stopped_ = true;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;
};
