#pragma once

// The widget of the multi-channel playback view (the
// CMultiChannelPlaybackView control): the cameras of one bound playback
// stream in 1, 4 or 16 windows (modes 0, 1, 2), or the selected window's
// camera enlarged (mode 3, the zoom mode). Selection, drag swap, the zoom
// mode's keys and wheel, frames and zoom label are SplitView's; this view
// has four modes, draws no texts, takes its pictures from the stream, fits
// its single window like the zoom mode, measures the full flag against its
// compose size and plays the enlarged camera's sound.
//
// Each camera has an offscreen bitmap with its own digital zoom; a frame the
// stream hands out (OnFrameReady, then NextFrame) is copied into it, the
// event OnReceivedImage is raised, and the camera's window is repainted
// later in the event loop. Windows are drawn at the compose size, which
// starts at 320 x 240 and only grows, to the first frame larger in both
// directions. Drops are refused.
//
// Everything runs on the GUI thread, where the stream fires its events.

#include "platform/ComBase.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/typelib/IRemoteMonitorView.h"
#include "tovik/typelib/PlaybackTypes.h"
#include "tovik/typelib/StreamTypes.h"
#include "tovik/view/COffscreenBitmap.h"
#include "tovik/view/SplitView.h"

#include <QImage>

#include <array>
#include <string>

namespace tovik::view {

class PlaybackStreamSink;

// Where the view's events go; the default bodies ignore them.
class PlaybackViewEvents : public SplitViewEvents {
public:
    // The frame just copied into the camera's bitmap; valid during the call.
    virtual void OnReceivedImage(long /*camera*/, const DEVICE_IMAGE& /*image*/) {}
};

class PlaybackSplitView : public SplitView {
    Q_OBJECT

public:
    explicit PlaybackSplitView(QWidget* parent = nullptr, platform::Clock& clock = platform::SystemClock());
    ~PlaybackSplitView() override;

    // The one sink of the view's events (null: none). Not owned.
    void SetEventSink(PlaybackViewEvents* sink) {
        events_ = sink;
        SetSink(sink);
    }

    // --- IMultiChannelPlaybackView (the shared members are SplitView's) ---
    HRESULT SetPlaybackStream(IUnknown* m, long Camera);
    HRESULT ClearPlaybackStream(IUnknown* m);
    HRESULT Snapshot();
    HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format);
    HRESULT get_AudioStatus(AUDIO_STATUS* pVal);
    HRESULT put_AudioStatus(AUDIO_STATUS newVal);
    HRESULT SnapShotEx(long Camera, QImage* Picture, long* Width, long* Height);
    HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal);
    HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal);
    HRESULT get_StretchImageRate(long Camera, long* percentageRate);
    HRESULT SetStretchImageRate(long Camera, long percentageRate);
    HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY);
    HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY);

    // The bound stream has a frame ready.
    void OnStreamFrameReady();

    // --- state, for the container and tests ---
    QSize ComposeSize() const { return compose_; }
    const COffscreenBitmap& Bitmap(int camera) const { return bitmaps_.at(camera); }
    const QImage& SnapshotPicture() const { return snapshot_; }
    bool IsBound() const { return static_cast<bool>(stream_); }

protected:
    // The playback view's side of SplitView.
    int WindowCount(int mode) const override;
    bool SettableMode(int mode) const override;
    void LayOut(int mode) override;
    QSize PictureSize(int) const override { return compose_; }
    void DrawPicture(QPainter& p, int ch, int W, int H) override;
    QSize ZoomReference() const override { return compose_; }
    bool CanEnlarge(int) const override { return true; }
    bool ReportsRightClick(int) const override { return true; }
    void ZoomSwitched(long ch, bool on, bool byDoubleClick) override;
    std::optional<Fitted> FittedPicture() const override;

private:
    void Disconnect();

    PlaybackViewEvents* events_ = nullptr;
    std::array<COffscreenBitmap, kWindowCount> bitmaps_;
    QSize compose_{320, 240};
    platform::ComPtr<IRemotePlaybackStream> stream_;
    platform::ComPtr<PlaybackStreamSink> sink_;
    DWORD cookie_ = 0;
    AUDIO_STATUS audio_ = AUDIO_STATUS_OPEN;
    QImage snapshot_;
};

}  // namespace tovik::view
