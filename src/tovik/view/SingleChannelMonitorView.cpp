/*
 * Shows one camera of a live stream in a widget, records the composed window and sends camera
 * commands. Stream events reach the view through a sink: a picture event runs Compose, which fills
 * frame_, then Record if a recorder exists, then a synchronous Paint that reuses frame_ while
 * fresh_ is set. Status and analytics events only update canvas_, the drawing state that Compose
 * and Paint share. SetRemoteMonitor comes first, since pictures, snapshots and camera commands
 * need stream_ and camera_. The first Compose after a bind fixes the frame size that
 * LiveRecordStart uses.
 */
#include "tovik/view/SingleChannelMonitorView.h"

#include "dorvex/avi/CStreamToAvi.h"
#include "platform/ConnectionPoint.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/view/PaintedWidget.h"
#include "tovik/view/PictureCopy.h"
#include "tovik/view/ScreenLayout.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>

namespace tovik::view {

namespace {

// DISPIDs of the stream's analytics events.
enum AnalyticsEvent { kLineCrossing = 13, kMissingObject = 14, kUnattendedObject = 15, kFlowCounting = 16 };

}  // namespace

// The view's connection to the bound stream. It holds the view by a plain
// pointer, so the stream never keeps the view alive; the view detaches it
// when it unbinds.
class SingleChannelSink final : public platform::ComObject<SingleChannelSink, _IRemoteMonitorStreamEvents> {
public:
    explicit SingleChannelSink(SingleChannelMonitorView* view) : view_(view) {}
    // From here on the handlers find no view and just return S_OK, so an event still under way
    // during unbinding does not reach a view that is going away.
    void Detach() { view_ = nullptr; }

    // The arguments of an error or status event are dropped. The view reads the current state from
    // the stream instead, so late or repeated events lead to the same result.
    HRESULT OnError(long, long) override { return Status(); }
    HRESULT OnStatusInfo(long, long) override { return Status(); }
    HRESULT OnReceivedStream(long, long, const unsigned char*, long) override { return S_OK; }
    HRESULT OnReceivedImage(long camera) override {
        if (view_) view_->OnReceivedImage(camera);
        return S_OK;
    }
    HRESULT OnDeviceStatusChanged() override { return Status(); }
    HRESULT OnReceivedEventLog(long, long, const std::string&) override { return S_OK; }
    HRESULT OnCameraStateChanged(long, long) override { return S_OK; }
    HRESULT OnSetupStatusChanged() override { return S_OK; }
    HRESULT OnPTZStatusInfo(long, long, long) override { return S_OK; }
    // The four analytics events share one path; the event's DISPID tells OnAnalytics which record
    // to fetch.
    HRESULT OnCameraLineCrossing(long camera) override { return Analytics(kLineCrossing, camera); }
    HRESULT OnCameraMissingObject(long camera) override { return Analytics(kMissingObject, camera); }
    HRESULT OnCameraUnattendedObject(long camera) override { return Analytics(kUnattendedObject, camera); }
    HRESULT OnCameraFlowCounting(long camera) override { return Analytics(kFlowCounting, camera); }
    HRESULT OnDOStatusInfo(long, long, long) override { return S_OK; }

private:
    HRESULT Status() {
        if (view_) view_->OnStreamStatus();
        return S_OK;
    }
    HRESULT Analytics(int event, long camera) {
        if (view_) view_->OnAnalytics(event, camera);
        return S_OK;
    }

    SingleChannelMonitorView* view_;
};

}  // namespace tovik::view

using tovik::view::SingleChannelSink;
using tovik::view::PaintedWidget;

// The clock is kept by reference and must outlive the view.
SingleChannelMonitorView::SingleChannelMonitorView(platform::Clock& clock) : clock_(clock) {}

SingleChannelMonitorView::~SingleChannelMonitorView() {
    // Unbinding comes first so that no stream event arrives while the recorder and the widget are
    // taken down. The signal connections are cut before the delete, otherwise the destroyed
    // handler would call back into this object.
    Unbind();
    recorder_.reset();
    if (auto* w = static_cast<PaintedWidget*>(widget_.data())) {
        w->Detach();
        QObject::disconnect(w, nullptr, nullptr, nullptr);
        delete w;
    }
}

QWidget* SingleChannelMonitorView::Widget() {
    if (widget_) return widget_.data();
    // Made once: a widget the container has deleted is not made again.
    if (widgetMade_) return nullptr;
    // Without a QApplication, or on another thread than its own, no widget is made. widgetMade_ is
    // still false at this point, so a later call under the right conditions can succeed.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    widgetMade_ = true;
    auto* w = new PaintedWidget([this](QPainter& p, const QRect& r) { Paint(p, r); });
    // A container that deletes the window with its own ends the binding:
    // no picture has anywhere to go.
    QObject::connect(w, &QObject::destroyed, [this] { Unbind(); });
    // The QPointer becomes null by itself when the container deletes the widget, so the tests of
    // widget_ elsewhere need no notice of it.
    widget_ = w;
    return w;
}

QWidget* SingleChannelMonitorView::widget() { return Widget(); }

// Keeps the low 32 bits of the millisecond count, which wrap after about 49.7 days. Unsigned
// subtraction still gives the right distance across the wrap: from 4294967290 to 4 is 10 ms.
uint32_t SingleChannelMonitorView::TickCount() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

// --- stock properties ---

HRESULT SingleChannelMonitorView::put_Enabled(VARIANT_BOOL newVal) {
    // Any of these properties may be the first use of the view, so Widget() creates the window
    // here when needed; null means it could not be made or is already gone.
    QWidget* w = Widget();
    if (!w) return E_FAIL;
    w->setEnabled(newVal != 0);
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_Enabled(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    QWidget* w = Widget();
    if (!w) return E_FAIL;
    *pVal = w->isEnabled() ? 1 : 0;
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_hwnd(long* pHwnd) {
    if (!pHwnd) return E_POINTER;
    // internalWinId does not force a native window into being, so the result can be 0 although the
    // widget exists. A missing widget also gives 0, with S_OK.
    QWidget* w = Widget();
    *pHwnd = w ? static_cast<long>(w->internalWinId()) : 0;
    return S_OK;
}

HRESULT SingleChannelMonitorView::put_TabStop(VARIANT_BOOL newVal) {
    QWidget* w = Widget();
    if (!w) return E_FAIL;
    // StrongFocus takes the focus by Tab and by click, ClickFocus by click alone. Switching the
    // tab stop off therefore leaves the mouse able to focus the window, and the getter tests just
    // the Tab bit.
    w->setFocusPolicy(newVal ? Qt::StrongFocus : Qt::ClickFocus);
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_TabStop(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    QWidget* w = Widget();
    if (!w) return E_FAIL;
    *pVal = (w->focusPolicy() & Qt::TabFocus) ? 1 : 0;
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_Picture(void** pPicture) {
    if (!pPicture) return E_POINTER;
    *pPicture = nullptr;
    return S_OK;
}

// --- binding ---

void SingleChannelMonitorView::Unbind() {
    // The sink is detached before it is unadvised, and stream_ is released last because
    // UnadviseSink needs it. A second call finds nothing to undo, so the destructor and the
    // destroyed handler can both come here.
    if (sink_) {
        sink_->Detach();
        if (stream_ && cookie_) platform::UnadviseSink(stream_.get(), DIID__IRemoteMonitorStreamEvents, cookie_);
        sink_.reset();
        cookie_ = 0;
    }
    stream_.reset();
    camera_ = -1;
}

HRESULT SingleChannelMonitorView::SetRemoteMonitor(IUnknown* m, int Camera) {
    Widget();
    // An existing binding is taken down before the new one is looked at, so a null stream simply
    // unbinds.
    if (stream_) {
        LiveRecordStop();
        // If the old stream refuses to switch the camera off, the call fails with the old binding
        // still in place, but the recording has already ended.
        if (FAILED(stream_->SetMonitorCH(camera_, 0, CAMERA_RESOLUTION_QVGA))) return E_FAIL;
        Unbind();
        canvas_.SetChannelStatus(STATUS_STOP);
    }
    if (m) {
        // The new stream stays in a local until it has accepted the camera. A failure up to that
        // point leaves the view unbound instead of half bound.
        platform::ComPtr<IRemoteMonitorStream> stream;
        if (FAILED(m->QueryInterface(IID_IRemoteMonitorStream, stream.put_void())) || !stream) return E_FAIL;
        if (FAILED(stream->SetMonitorCH(Camera, 1, CAMERA_RESOLUTION_QVGA))) return E_FAIL;
        stream_ = stream;
        camera_ = Camera;
        canvas_.SetChannelStatus(STATUS_WAIT);
        // The sink is not connected yet and will hear only later changes, so the state the stream
        // is in now has to be read by hand. It may replace the waiting status set above.
        RefreshStatus();
        sink_ = platform::MakeComObject<SingleChannelSink>(this);
        const HRESULT hr = sink_ ? platform::AdviseSink(stream_.get(), DIID__IRemoteMonitorStreamEvents, sink_.get(),
                                                        &cookie_)
                                 : E_OUTOFMEMORY;
        // Without a connection no picture would ever arrive, so the binding is undone. The zero
        // cookie makes Unbind skip the unadvise.
        if (FAILED(hr)) {
            cookie_ = 0;
            Unbind();
            canvas_.SetChannelStatus(STATUS_STOP);
            Invalidate();
            return hr;
        }
    }
    Invalidate();
    LiveRecordStop();
    // Zero means that no recording size is fixed yet; the next Compose takes the window's size at
    // that time.
    recordWidth_ = recordHeight_ = 0;
    return S_OK;
}

void SingleChannelMonitorView::Invalidate() {
    // Clearing fresh_ makes the next Paint compose again, so a changed status, name or zoom shows
    // without waiting for a picture. update() only queues that paint.
    fresh_ = false;
    if (widget_) widget_->update();
}

void SingleChannelMonitorView::RefreshStatus() {
    if (!stream_) return;
    STREAM_STATE state = STREAM_STATE_STOP;
    if (FAILED(stream_->get_StreamState(&state))) return;
    // Closing and failed count as stopped, connecting as waiting. Playing is not set here: a ready
    // stream only lifts a stopped window to waiting.
    switch (state) {
        case STREAM_STATE_STOP:
        case STREAM_STATE_CLOSING:
        case STREAM_STATE_FAILED:
            canvas_.SetChannelStatus(STATUS_STOP);
            break;
        case STREAM_STATE_CONNECTING:
            canvas_.SetChannelStatus(STATUS_WAIT);
            break;
        case STREAM_STATE_READY: {
            // The state is read when the event is delivered: a stream that
            // (re)started quickly can be ready before its connecting notices
            // arrive, and a stopped window would then never show a picture.
            if (canvas_.windowState == STATUS_STOP) canvas_.SetChannelStatus(STATUS_WAIT);
            DEVICE_STATUS status;
            // camera_ comes from the caller and indexes the status arrays, so it is checked
            // against their channel count first.
            if (stream_->DeviceStatusGet(&status) == S_OK && camera_ >= 0 && camera_ < TOVIK_MAX_CHANNEL) {
                canvas_.SetCameraStatus(status.CameraStatus[camera_], status.CameraEventFlags[camera_]);
            }
            break;
        }
        // An unlisted state leaves the canvas as it was and asks for no repaint.
        default:
            return;
    }
    Invalidate();
}

void SingleChannelMonitorView::OnStreamStatus() { RefreshStatus(); }

void SingleChannelMonitorView::OnAnalytics(int event, long camera) {
    // Only the bound camera's records: the drawing is switched off here, so
    // they are kept for the container's sake.
    if (!stream_ || camera != camera_) return;
    // The event says only which camera has news. The record is fetched from the stream, and
    // nothing is stored unless the getter returns S_OK.
    switch (event) {
        case tovik::view::kLineCrossing: {
            LINE_CROSSING_INFO info{};
            // Of the four kinds, line crossings alone are stored with a tick; DrawOverlays is
            // given the same tick count when the window is composed.
            if (stream_->CameraLineCrossingInfoGet(camera, &info) == S_OK) canvas_.StoreLineCrossing(info, TickCount());
            break;
        }
        case tovik::view::kMissingObject: {
            MISSING_OBJECT_INFO info{};
            if (stream_->CameraMissingObjInfoGet(camera, &info) == S_OK) canvas_.StoreMissingObjects(info);
            break;
        }
        case tovik::view::kUnattendedObject: {
            UNATTENDED_OBJECT_INFO info{};
            if (stream_->CameraUnattendedObjInfoGet(camera, &info) == S_OK) canvas_.StoreUnattendedObjects(info);
            break;
        }
        case tovik::view::kFlowCounting: {
            FLOW_COUNTING_INFO info{};
            if (stream_->CameraFlowCountingInfoGet(camera, &info) == S_OK) canvas_.StoreFlowCounting(info);
            break;
        }
        default:
            break;
    }
}

// --- drawing ---

bool SingleChannelMonitorView::Compose() {
    QWidget* w = widget_.data();
    if (!w || !stream_) return false;
    DEVICE_IMAGE image;
    // When the stream has no picture to lend, the canvas keeps what it had and the window is still
    // composed.
    if (stream_->DeviceImageGet(camera_, &image) == S_OK) {
        canvas_.CopyImageToChannel(image);
        // The borrowed picture goes back as soon as it is copied. A failed return ends the call
        // before frame_ is touched, so the last composed window survives.
        if (stream_->DeviceImageRelease(&image) != S_OK) return false;
    }
    // A QImage with a zero side is null and cannot be painted on, so a collapsed window is
    // composed at one pixel at least.
    const int width = std::max(w->width(), 1);
    const int height = std::max(w->height(), 1);
    if (frame_.width() != width || frame_.height() != height) frame_ = QImage(width, height, QImage::Format_RGB32);
    // The first composition after a bind fixes the recording size. If the window is 640 x 480 then
    // and 800 x 600 later, recordings stay 640 x 480 until the next bind.
    if (recordWidth_ == 0 && recordHeight_ == 0) {
        recordWidth_ = width;
        recordHeight_ = height;
    }
    // A new QImage has undefined pixels and a reused one still holds the previous marks, so the
    // frame is cleared before drawing.
    frame_.fill(Qt::black);
    QPainter p(&frame_);
    canvas_.DrawChannel(p, width, height, true);
    canvas_.DrawOverlays(p, width, height, true, true, TickCount());
    p.end();
    return true;
}

void SingleChannelMonitorView::OnReceivedImage(long camera) {
    // The window's size determines the composition, so without a widget a picture is neither
    // composed nor recorded.
    if (camera != camera_ || !stream_ || !widget_) return;
    if (!Compose()) return;
    ++composed_;
    if (recorder_) Record();
    // Set before repaint(), which calls Paint synchronously: Paint then shows the very frame that
    // was recorded instead of borrowing the picture from the stream a second time.
    fresh_ = true;
    widget_->repaint();
}

void SingleChannelMonitorView::Paint(QPainter& p, const QRect& r) {
    if (!stream_) {
        p.setPen(Qt::black);
        p.setBrush(QColor(128, 128, 128));
        // An outline drawn with a pen extends one pixel beyond the rectangle's width and height.
        // For a 100 x 50 area the rectangle is 99 x 49, which keeps the border inside.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // A composed frame serves one paint. When the window is exposed again or has changed size, it
    // is composed anew; if that fails, this pass draws nothing.
    if (!fresh_ || frame_.size() != r.size()) {
        if (!Compose()) return;
    }
    fresh_ = false;
    // The zoom shows the plain picture: while the window only has a status
    // to say ("Waiting ...", "No Signal"), it says that instead.
    const bool picture = canvas_.windowState == STATUS_PLAY && canvas_.cameraStatus == CAMERA_STATUS_NORMAL &&
                         !canvas_.bitmap.isNull();
    // The zoom reads canvas_.bitmap, so the marks drawn into frame_ do not show in this branch.
    // frame_ is still needed: the recorder takes it, and it is the picture drawn when this test
    // fails.
    if (zoom_ && picture) {
        const tovik::view::PixelRect source =
            tovik::view::OffscreenZoomSource(canvas_.Width(), canvas_.Height(), int(zoomRate_), int(zoomX_),
                                             int(zoomY_));
        // The buffer is kept between paints and replaced only when the window size changes.
        if (zoomed_.size() != r.size()) zoomed_ = QImage(r.size(), QImage::Format_RGB32);
        tovik::view::StretchPicture(canvas_.bitmap, source, zoomed_);
        p.drawImage(r.topLeft(), zoomed_);
        return;
    }
    p.drawImage(r.topLeft(), frame_);
}

// --- recording ---

void SingleChannelMonitorView::Record() {
    const uint32_t now = TickCount();
    // The first recorded picture sets the zero point, not the start command. Pictures at ticks
    // 5000, 5040 and 5120 are pushed at 0, 40 and 120 ms. The optional keeps "not started" apart
    // from a tick that happens to be 0.
    if (!startTick_) startTick_ = now;
    // A window resized since the recording started is scaled back to the
    // recording's size: the file has one frame size.
    const QImage& source =
        frame_.width() == recordWidth_ && frame_.height() == recordHeight_
            ? frame_
            : frame_.scaled(recordWidth_, recordHeight_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    tovik::view::PackBgr24(source, recordBuffer_);
    long written = 0;
    recorder_->PushVideo(recordBuffer_.data(), int(recordBuffer_.size()), int(now - *startTick_), true, &written);
}

HRESULT SingleChannelMonitorView::LiveRecordStart(const std::string& savePath, RECORD_FORMAT format) {
    // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK to know that recording
    // runs. A refused format leaves a running recording alone.
    if (format != RECORD_FORMAT_AVI) return S_FALSE;
    // A running recording is finished first; its file stays complete.
    LiveRecordStop();
    // The writer becomes recorder_ only after both steps succeed, so a failed start leaves the
    // view not recording. The size is the one fixed by Compose, 0 x 0 until the first composition
    // after a bind.
    auto recorder = std::make_unique<CStreamToAvi>();
    if (!recorder->Init(nullptr, savePath) ||
        !recorder->CreateVideoStream(recordWidth_, recordHeight_, recordWidth_, recordHeight_, false)) {
        return S_FALSE;
    }
    recorder_ = std::move(recorder);
    startTick_.reset();
    return S_OK;
}

HRESULT SingleChannelMonitorView::LiveRecordStop() {
    // Destroying the writer ends the recording. Without one this does nothing, so SetRemoteMonitor
    // and LiveRecordStart call it without asking.
    recorder_.reset();
    startTick_.reset();
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_LiveRecordRunning(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = recorder_ ? 1 : 0;
    return S_OK;
}

// --- snapshots ---

HRESULT SingleChannelMonitorView::Snapshot() {
    // Without a stream or a picture the call still returns S_OK and the previous snapshot stays.
    // That no picture was ever taken shows in SaveSnapshotPic, which then fails.
    if (!stream_) return S_OK;
    DEVICE_IMAGE image;
    if (stream_->DeviceImageGet(camera_, &image) != S_OK) return S_OK;
    // A shared copy of the pixels: the picture goes back to the stream at
    // once and stays valid here until the next snapshot.
    if (tovik::view::IsUsablePicture(image)) snapshot_ = image.Image;
    // A borrowed picture is returned even if it was not usable.
    stream_->DeviceImageRelease(&image);
    return S_OK;
}

HRESULT SingleChannelMonitorView::SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) {
    const char* kind = format == SNAPSHOT_FORMAT_JPEG ? "JPG" : format == SNAPSHOT_FORMAT_PNG ? "PNG" : nullptr;
    if (!kind || snapshot_.isNull()) return E_FAIL;
    return tovik::view::SavePictureFile(snapshot_, savePath, kind) ? S_OK : E_FAIL;
}

// --- settings ---

HRESULT SingleChannelMonitorView::ChannelOsdSet(const std::string& CameraName, long OsdFlags, long BorderColor) {
    // An empty name refuses the whole call, so flags and border colour also keep their old values.
    if (CameraName.empty()) return E_INVALIDARG;
    canvas_.cameraName = CameraName;
    canvas_.osdFlags = static_cast<int32_t>(OsdFlags);
    canvas_.borderColor = static_cast<uint32_t>(BorderColor);
    Invalidate();
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_StretchImage(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = zoom_;
    return S_OK;
}

HRESULT SingleChannelMonitorView::put_StretchImage(VARIANT_BOOL newVal) {
    zoom_ = newVal;
    Invalidate();
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_StretchImageRate(long* percentageRate) {
    // A null pointer is accepted here and ignored, while get_StretchImage answers it with
    // E_POINTER.
    if (percentageRate) *percentageRate = zoomRate_;
    return S_OK;
}

HRESULT SingleChannelMonitorView::put_StretchImageRate(long percentageRate) {
    // Zero and negative rates are ignored, yet the call returns S_OK; the old rate stays in force.
    if (percentageRate > 0) {
        zoomRate_ = percentageRate;
        Invalidate();
    }
    return S_OK;
}

HRESULT SingleChannelMonitorView::ZoomCenterSet(long percentageX, long percentageY) {
    // The centre changes as a pair: with the default 50, 50, a call with 0 and 70 leaves both at
    // 50.
    if (percentageX > 0 && percentageY > 0) {
        zoomX_ = percentageX;
        zoomY_ = percentageY;
        Invalidate();
    }
    return S_OK;
}

// --- PTZ ---

template <typename F>
HRESULT SingleChannelMonitorView::Ptz(F&& command) {
    // Without a stream the command is dropped. What the stream answers is not passed on, so S_OK
    // does not prove that the camera obeyed.
    if (stream_) command(*stream_);
    return S_OK;
}

HRESULT SingleChannelMonitorView::get_PtzStatus(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The zero set above is the answer for an unbound view.
    if (stream_) stream_->CameraPTZStatus(camera_, pVal);
    return S_OK;
}

HRESULT SingleChannelMonitorView::PtzLeft() {
    // The movement, focus, zoom and auto-pan commands read ptzSpeed_ when they are sent, so a new
    // speed applies from the next command.
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraLeft(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzRight() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraRight(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzUp() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraUp(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzDown() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraDown(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzFocusNear() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraFocusNear(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzFocusFar() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraFocusFar(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzAutoFocus() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraAutoFocus(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzZoomIn() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraZoomIn(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzZoomOut() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraZoomOut(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzAutoPanStart() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraAutoPanStart(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzAutoPanStop() {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraAutoPanStop(camera_, ptzSpeed_); });
}
HRESULT SingleChannelMonitorView::PtzPreset(long Point) {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraPreset(camera_, Point); });
}
HRESULT SingleChannelMonitorView::get_PtzMaxPresetPoint(long* pVal) {
    return Ptz([&](IRemoteMonitorStream& s) { s.CameraMaxPresetPoint(camera_, pVal); });
}

HRESULT SingleChannelMonitorView::get_PtzSpeed(long* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = ptzSpeed_;
    return S_OK;
}

HRESULT SingleChannelMonitorView::put_PtzSpeed(long newVal) {
    // Speeds run from 1 to 10; a value outside fails and keeps the old speed.
    if (newVal < 1 || newVal > 10) return E_FAIL;
    ptzSpeed_ = newVal;
    return S_OK;
}

namespace tovik {

// No clock is passed, so views created here run on the constructor's default, the system clock.
HRESULT CreateSingleChannelMonitorView(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<SingleChannelMonitorView>(outer, iid, ppv);
}

}  // namespace tovik
