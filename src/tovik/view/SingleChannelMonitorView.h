#pragma once

// The single-channel live view control (ProgID
// "Tovik.SingleChannelMonitorView"): one camera of a RemoteMonitorStream in
// one window. It answers for IRemoteMonitorView and IQtWidget.
//
// Bound to a stream with SetRemoteMonitor, it listens to the stream's events
// through a sink of its own. Each picture of its camera is composed at once
// at the window's size through one CChannelCanvas (picture, time stamp,
// name, event marks, recording dot; analytics are stored, not drawn), pushed
// to the AVI file while recording and painted synchronously. With the zoom
// switch on (the default) the window shows the part of the plain picture
// that the zoom rate and centre select, stretched over the window; the
// recording always takes the composed window.
//
// Everything runs on the GUI thread of a QApplication, where the stream
// fires its events; without one the widget members fail with E_FAIL. The
// widget is made on first use and belongs to the object; a container that
// deletes it with its own windows unbinds the view.

#include "platform/Clock.h"
#include "platform/IQtWidget.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/IRemoteMonitorStream.h"
#include "tovik/typelib/IRemoteMonitorView.h"
#include "tovik/view/CChannelCanvas.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CStreamToAvi;
class QPainter;
class QRect;
class QWidget;

namespace tovik::view {
class SingleChannelSink;
}

class SingleChannelMonitorView final
    : public tovik::TovikObject<SingleChannelMonitorView, IRemoteMonitorView, IQtWidget> {
public:
    explicit SingleChannelMonitorView(platform::Clock& clock = platform::SystemClock());
    ~SingleChannelMonitorView() override;

    // IQtWidget
    QWidget* widget() override;

    // IRemoteMonitorView
    HRESULT put_Enabled(VARIANT_BOOL newVal) override;
    HRESULT get_Enabled(VARIANT_BOOL* pVal) override;
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT put_TabStop(VARIANT_BOOL newVal) override;
    HRESULT get_TabStop(VARIANT_BOOL* pVal) override;
    HRESULT get_Picture(void** pPicture) override;
    HRESULT SetRemoteMonitor(IUnknown* m, int Camera) override;
    HRESULT Snapshot() override;
    HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) override;
    HRESULT ChannelOsdSet(const std::string& CameraName, long OsdFlags, long BorderColor) override;
    HRESULT LiveRecordStart(const std::string& savePath, RECORD_FORMAT format) override;
    HRESULT LiveRecordStop() override;
    HRESULT get_LiveRecordRunning(VARIANT_BOOL* pVal) override;
    HRESULT get_StretchImage(VARIANT_BOOL* pVal) override;
    HRESULT put_StretchImage(VARIANT_BOOL newVal) override;
    HRESULT get_StretchImageRate(long* percentageRate) override;
    HRESULT put_StretchImageRate(long percentageRate) override;
    HRESULT ZoomCenterSet(long percentageX, long percentageY) override;
    HRESULT get_PtzStatus(long* pVal) override;
    HRESULT PtzLeft() override;
    HRESULT PtzRight() override;
    HRESULT PtzUp() override;
    HRESULT PtzDown() override;
    HRESULT PtzFocusNear() override;
    HRESULT PtzFocusFar() override;
    HRESULT PtzAutoFocus() override;
    HRESULT PtzZoomIn() override;
    HRESULT PtzZoomOut() override;
    HRESULT PtzAutoPanStart() override;
    HRESULT PtzAutoPanStop() override;
    HRESULT PtzPreset(long Point) override;
    HRESULT get_PtzMaxPresetPoint(long* pVal) override;
    HRESULT get_PtzSpeed(long* pVal) override;
    HRESULT put_PtzSpeed(long newVal) override;

    // The bound stream's events, from the sink.
    void OnReceivedImage(long camera);
    void OnStreamStatus();
    void OnAnalytics(int eventDispId, long camera);

    // For the container's tests: the window's drawing state, the last
    // composed window and how many pictures of the camera were composed.
    const CChannelCanvas& Canvas() const { return canvas_; }
    const QImage& ComposedWindow() const { return frame_; }
    int ComposedPictures() const { return composed_; }

private:
    QWidget* Widget();
    void Paint(QPainter& p, const QRect& r);
    // Borrows the camera's picture into the canvas and composes the window;
    // false when the stream would not take the picture back.
    bool Compose();
    void Record();
    void RefreshStatus();
    void Unbind();
    void Invalidate();
    uint32_t TickCount() const;
    template <typename F>
    HRESULT Ptz(F&& command);

    platform::Clock& clock_;
    QPointer<QWidget> widget_;
    bool widgetMade_ = false;

    platform::ComPtr<IRemoteMonitorStream> stream_;
    long camera_ = -1;
    platform::ComPtr<tovik::view::SingleChannelSink> sink_;
    DWORD cookie_ = 0;

    long ptzSpeed_ = 5;
    VARIANT_BOOL zoom_ = 1;
    long zoomRate_ = 100;
    long zoomX_ = 50;
    long zoomY_ = 50;

    CChannelCanvas canvas_;
    QImage frame_;   // the window composed at its size, with every mark
    QImage zoomed_;  // the zoomed plain picture at the window's size
    bool fresh_ = false;  // frame_ holds the picture just received
    int composed_ = 0;

    QImage snapshot_;  // shares the pixels of the picture Snapshot took

    std::unique_ptr<CStreamToAvi> recorder_;
    std::optional<uint32_t> startTick_;
    int recordWidth_ = 0;
    int recordHeight_ = 0;
    std::vector<unsigned char> recordBuffer_;
};
