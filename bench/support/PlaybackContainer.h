#pragma once

// A playback stream's container for the benchmarks: it takes a picture at
// every OnFrameReady, the way the playback views do, and keeps the state.

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace bench_support {

class PlaybackContainer : public platform::ComObject<PlaybackContainer, _IRemotePlaybackStreamEvents> {
public:
    IRemotePlaybackStream* stream = nullptr;
    RMPB_STATE state = RMPB_STATE_INIT;
    long handed = 0;
    double firstTime = 0;
    double lastTime = 0;

    HRESULT OnPlayTimeInfo(DATE) override { return S_OK; }
    HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED) override { return S_OK; }
    HRESULT OnStateChanged(RMPB_STATE, RMPB_STATE now) override {
        state = now;
        return S_OK;
    }
    HRESULT OnFrameReady() override {
        DEVICE_IMAGE image;
        long camera = TOVIK_MAX_CHANNEL;
        stream->NextFrame(&camera, &image);
        if (camera != TOVIK_MAX_CHANNEL) {
            if (handed == 0) firstTime = image.TimeStampMilliseconds;
            lastTime = image.TimeStampMilliseconds;
            ++handed;
        }
        return S_OK;
    }
    HRESULT OnErrorInfo(long, ORRIN_STATUS) override { return S_OK; }
};

// Runs the thread's events until `done` holds; false after `limit`. The
// thread sleeps between events as a container's event loop does: a loop
// that polled would count a core of spinning into the client's CPU time.
template <class Done>
bool RunEvents(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Wakes the wait to look at the limit when no event comes.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace bench_support
