#pragma once

// The single-channel playback view control (ProgID
// "Tovik.SingleChannelPlaybackView"): one camera of a playback stream in one
// window, with a digital zoom and snapshots, and the time-range downloads of
// that camera: to an AVI file it writes itself from the frames, or to a VQ5
// recording the stream writes while the view watches for the end of the
// range. It answers for ISingleChannelPlaybackView, IQtWidget and
// IConnectionPointContainer (source _ISingleChannelPlaybackViewEvents).
//
// Each frame (OnFrameReady, then NextFrame) is zoomed into the view's
// picture and drawn at once. While an AVI download runs, the frame's pixels
// are taken as they are at that moment (the stream overwrites its picture
// with the next frame) and written by a call queued behind the frame event;
// a VQ5 download's end check is queued the same way. Download outcomes
// arrive as OnDownloadStatus: INIT and READY once the AVI file is open,
// DOWNLOADING per frame of the range, then FINISHED, or CANCELED when it
// was stopped, when the file could not be made or written, or when the
// stream paused by itself before any frame of the range came.
//
// Everything runs on the GUI thread of a QApplication, where the stream
// fires its events; the widget is made on first use and belongs to the
// object.

#include "platform/Clock.h"
#include "platform/ComDate.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "platform/Message.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/typelib/IRemoteMonitorView.h"
#include "tovik/typelib/PlaybackTypes.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CStreamToAvi;
class QPainter;
class QRect;
class QWidget;

namespace platform {
class HiddenWindow;
struct Message;
}  // namespace platform

namespace tovik::view {
class PlaybackStreamSink;
}

class SingleChannelPlaybackView final
    : public tovik::TovikObject<SingleChannelPlaybackView, ISingleChannelPlaybackView, IQtWidget,
                                platform::ConnectionPointContainerImpl> {
public:
    // The window's messages: the queued AVI step, VQ5 end check and end of
    // the recordings.
    static constexpr UINT kWriteAviFrame = WM_USER + 1;
    static constexpr UINT kCheckVq5End = WM_USER + 2;
    static constexpr UINT kStreamPaused = WM_USER + 3;

    SingleChannelPlaybackView();
    ~SingleChannelPlaybackView() override;

    // IQtWidget
    QWidget* widget() override;

    // ISingleChannelPlaybackView
    HRESULT put_AutoSize(VARIANT_BOOL newVal) override;
    HRESULT get_AutoSize(VARIANT_BOOL* pVal) override;
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT SetPlaybackStream(IUnknown* m, long Camera) override;
    HRESULT Snapshot() override;
    HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) override;
    HRESULT DownloadToAvi(const std::string& savePath, const std::string& YYMMDD, long startHour, long startMinute,
                          long startSecond, long Daylight, long Catched_Minute) override;
    HRESULT DownloadToVq5(const std::string& savePath, const std::string& YYMMDD, long startHour, long startMinute,
                          long startSecond, long Daylight, long Catched_Minute) override;
    HRESULT StopDownloadToAvi() override;
    HRESULT get_StretchImage(VARIANT_BOOL* pVal) override;
    HRESULT put_StretchImage(VARIANT_BOOL newVal) override;
    HRESULT get_StretchImageRate(long* percentageRate) override;
    HRESULT put_StretchImageRate(long percentageRate) override;
    HRESULT ZoomCenterSet(long percentageX, long percentageY) override;

    // For tests: the picture drawn last, the download's kind (0 none, 1
    // AVI, 2 VQ5) and the frames written or checked so far.
    const QImage& Picture() const { return picture_; }
    int DownloadMode() const { return downloadMode_; }
    long FramesTaken() const { return framesTaken_; }

private:
public:
    // The moment and pixels of one frame of an AVI download.
    struct AviFrame {
        std::vector<unsigned char> bgr;  // rows packed to width x 3
        int width = 0;
        int height = 0;
        std::int64_t timeMs = 0;  // on the DVR's clock
    };

private:
    QWidget* Widget();
    void Paint(QPainter& p, const QRect& r);
    void Unbind();
    void OnStreamFrameReady();
    void OnStreamStateChanged(RMPB_STATE oldState, RMPB_STATE newState);
    void OnMessage(platform::Message& msg);
    void WriteAviFrame(AviFrame& frame);
    void CheckVq5End(std::int64_t timeMs);
    void EndAtPause();
    void EndDownload(DOWNLOAD_EXECSTATE outcome, bool cancelled = false);
    HRESULT StartDownload(int mode, const std::string& savePath, const std::string& YYMMDD, long startHour,
                          long startMinute, long startSecond, long Daylight, long Catched_Minute);
    bool InRange(std::int64_t timeMs) const;
    void Notify(DOWNLOAD_EXECSTATE status);
    void Repaint();

    QPointer<QWidget> widget_;
    bool widgetMade_ = false;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;

    platform::ComPtr<IRemotePlaybackStream> stream_;
    long camera_ = -1;
    platform::ComPtr<tovik::view::PlaybackStreamSink> sink_;
    DWORD cookie_ = 0;

    VARIANT_BOOL autoSize_ = 0;
    VARIANT_BOOL stretch_ = 0;
    long rate_ = 100;
    long zoomX_ = 50;
    long zoomY_ = 50;
    QImage picture_;
    QImage snapshot_;

    int downloadMode_ = 0;
    std::string path_;
    DATE start_ = 0;
    std::int64_t startMs_ = 0;
    long minutes_ = 0;
    long framesTaken_ = 0;
    std::unique_ptr<CStreamToAvi> writer_;
    bool openAtNextFrame_ = false;
    std::vector<std::vector<unsigned char>> spare_;  // pixel buffers to reuse
};
