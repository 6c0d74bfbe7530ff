#pragma once

// A container's sink on a playback stream's events: each event calls the
// handler assigned to it, if any. Assigning a handler replaces the one
// before, so a container that connects the sink once and re-assigns its
// handlers never hears an event twice. Detach clears every handler, for an
// owner that goes while the stream may still hold the sink.
//
// Events arrive on the stream's thread (the GUI thread of its container).

#include "platform/ComBase.h"
#include "tovik/typelib/PlaybackTypes.h"

#include <functional>

namespace tovik::view {

class PlaybackStreamSink final : public platform::ComObject<PlaybackStreamSink, _IRemotePlaybackStreamEvents> {
public:
    std::function<void(DATE playTime)> onPlayTimeInfo;
    std::function<void(RMPB_STATUS_UPDATED status)> onStatusUpdate;
    std::function<void(RMPB_STATE oldState, RMPB_STATE newState)> onStateChanged;
    std::function<void()> onFrameReady;
    std::function<void(long camera, ORRIN_STATUS status)> onErrorInfo;

    void Detach() {
        onPlayTimeInfo = nullptr;
        onStatusUpdate = nullptr;
        onStateChanged = nullptr;
        onFrameReady = nullptr;
        onErrorInfo = nullptr;
    }

    HRESULT OnPlayTimeInfo(DATE PlayTime) override {
        if (auto f = onPlayTimeInfo) f(PlayTime);
        return S_OK;
    }
    HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED Status) override {
        if (auto f = onStatusUpdate) f(Status);
        return S_OK;
    }
    HRESULT OnStateChanged(RMPB_STATE OldState, RMPB_STATE NewState) override {
        if (auto f = onStateChanged) f(OldState, NewState);
        return S_OK;
    }
    HRESULT OnFrameReady() override {
        if (auto f = onFrameReady) f();
        return S_OK;
    }
    HRESULT OnErrorInfo(long Camera, ORRIN_STATUS ErrorStatus) override {
        if (auto f = onErrorInfo) f(Camera, ErrorStatus);
        return S_OK;
    }
};

}  // namespace tovik::view
