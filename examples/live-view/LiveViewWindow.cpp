/*
 * Shows a device's live cameras in a split window by joining a stream object to a view object.
 * Start creates both, embeds the view's widget, subscribes a sink and begins to play. From then on
 * the stream's events pass through the sink to the window, which fetches pictures for the view and
 * keeps each camera's window status up to date. The number of windows in use starts at the split
 * and is cut to the device's camera count once the data link is up. Shutdown stops the stream
 * before it lets go of the sink and the view.
 */
#include "LiveViewWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"

// Passes the stream's events to the window while it is there.
class LiveViewSink : public platform::ComObject<LiveViewSink, _IRemoteMonitorStreamEvents> {
public:
    explicit LiveViewSink(LiveViewWindow* window) : window_(window) {}
    // From here on the sink ignores events, even if someone else still holds a reference to it.
    void Detach() { window_ = nullptr; }

    HRESULT OnError(long code, long param) override {
        if (window_) window_->OnError(code, param);
        return S_OK;
    }
    HRESULT OnStatusInfo(long code, long param) override {
        if (window_) window_->OnStatusInfo(code, param);
        return S_OK;
    }
    HRESULT OnReceivedImage(long camera) override {
        if (window_) window_->OnReceivedImage(camera);
        return S_OK;
    }
    HRESULT OnDeviceStatusChanged() override {
        if (window_) window_->OnDeviceStatusChanged();
        return S_OK;
    }
    // The window has no use for the events from here on; they are answered with success and
    // dropped.
    HRESULT OnReceivedStream(long, long, const unsigned char*, long) override { return S_OK; }
    HRESULT OnReceivedEventLog(long, long, const std::string&) override { return S_OK; }
    HRESULT OnCameraStateChanged(long, long) override { return S_OK; }
    HRESULT OnSetupStatusChanged() override { return S_OK; }
    HRESULT OnPTZStatusInfo(long, long, long) override { return S_OK; }
    HRESULT OnCameraLineCrossing(long) override { return S_OK; }
    HRESULT OnCameraMissingObject(long) override { return S_OK; }
    HRESULT OnCameraUnattendedObject(long) override { return S_OK; }
    HRESULT OnCameraFlowCounting(long) override { return S_OK; }
    HRESULT OnDOStatusInfo(long, long, long) override { return S_OK; }

private:
    // Borrowed, not owned. The window has to call Detach before it goes away, and the forwarding
    // handlers test for null.
    LiveViewWindow* window_;
};

namespace {

// The view's screen mode of a split: 2x2, 3x3 or 4x4 windows.
long ScreenMode(int split) { return split == 4 ? 1 : split == 9 ? 4 : 7; }

constexpr long kBorderColour = 0x0000FF;  // red, as COLORREF

}  // namespace

// shown_ begins at the full split because the camera count is not known until the device has
// answered.
LiveViewWindow::LiveViewWindow(const std::string& host, const std::string& port, const std::string& user,
                               const std::string& password, int split)
    : host_(host), port_(port), user_(user), password_(password), split_(split), shown_(split) {
    setWindowTitle(QString::fromStdString("live-view  " + host + ":" + port));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(1280, 960);
}

// After a close this second call finds the pointers already empty and does nothing.
LiveViewWindow::~LiveViewWindow() { Shutdown(); }

// Returns false as soon as a step fails. Objects made up to then stay in the members, where
// Shutdown releases them.
bool LiveViewWindow::Start() {
    if (FAILED(platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, view_.put_void())) ||
        FAILED(platform::CoCreateInstance(CLSID_RemoteMonitorStream, nullptr, IID_IRemoteMonitorStream,
                                          stream_.put_void()))) {
        return false;
    }
    // The view is created as a COM object, so its Qt widget has to be asked for through IQtWidget.
    // Adding it to the layout makes it a child of this window.
    platform::ComPtr<IQtWidget> widget;
    if (FAILED(view_.As(&widget)) || !widget->widget()) return false;
    layout()->addWidget(widget->widget());
    // F2 and F3 switch the on-screen texts and frames.
    widget->widget()->setFocus();
    // A split of 9 gives mode 4 and a split of 4 gives mode 1; any other value falls to mode 7,
    // the 4x4 layout.
    view_->ChangeScreenMode(ScreenMode(split_));

    // Subscribed before ConnectTo and Play, so that the first connection events reach the window.
    sink_ = platform::MakeComObject<LiveViewSink>(this);
    if (!sink_ || FAILED(platform::AdviseSink(stream_.get(), DIID__IRemoteMonitorStreamEvents, sink_.get(), &cookie_)))
        return false;

    // Reconnect by itself for as long as the window is open.
    stream_->put_AutoRetry(1);
    stream_->put_RetryTimes(-1);
    stream_->ConnectTo(host_, port_, user_, password_);
    // Sets up every window of the split as waiting; OnStatusInfo later stops those the device has
    // no camera for.
    for (long ch = 0; ch < split_; ++ch) {
        view_->SetCHStatus(ch, STATUS_WAIT);
        view_->ChannelOsdSet(ch, "Camera " + std::to_string(ch + 1), CHANNEL_OSD_ALL, kBorderColour);
        // The view knows the picture size that suits its window.
        CAMERA_RESOLUTION resolution = CAMERA_RESOLUTION_QVGA;
        // QVGA stands if this call does not fill in a size.
        view_->GetChannelResolution(ch, &resolution);
        stream_->SetMonitorCH(ch, 1, resolution);
    }
    std::printf("live-view: connecting to %s:%s\n", host_.c_str(), port_.c_str());
    std::fflush(stdout);
    // Comes last, when the sink, the windows and the wanted cameras are all in place.
    stream_->Play();
    return true;
}

void LiveViewWindow::OnReceivedImage(long camera) {
    // Camera numbers start at 0, so with 4 windows in use camera 4 is already outside.
    if (camera >= shown_ || !stream_ || !view_) return;
    DEVICE_IMAGE image;
    // Compared with S_OK rather than tested with FAILED, so a success code such as S_FALSE also
    // ends here, with no picture to show or release.
    if (stream_->DeviceImageGet(camera, &image) != S_OK) return;
    // The view takes its own reference to the pixels; the picture goes back
    // to the stream at once.
    view_->SetImage(camera, &image);
    stream_->DeviceImageRelease(&image);
}

void LiveViewWindow::OnDeviceStatusChanged() {
    if (!stream_ || !view_) return;
    DEVICE_STATUS status;
    if (stream_->DeviceStatusGet(&status) != S_OK) return;
    // Goes only up to shown_, so windows without a camera get no camera status.
    for (long ch = 0; ch < shown_; ++ch) view_->ChannelCameraSet(ch, status.CameraStatus[ch], 1);
}

void LiveViewWindow::OnStatusInfo(long code, long param) {
    if (!stream_ || !view_) return;
    if (code == RMMSG_I_HELLO_ERROR_RETRY || code == RMMSG_I_DATALINK_ERROR_RETRY) {
        std::printf("live-view: attempt %ld failed, trying again\n", param);
    } else if (code == RMMSG_I_DATALINK_SUCCEEDED) {
        // Starts at 0, so a call that leaves it unset counts as a device without cameras.
        long cameras = 0;
        stream_->get_CameraCount(&cameras);
        // With a split of 16 and a device of 4 cameras, shown_ becomes 4 and windows 4 to 15 are
        // stopped. With 64 cameras it stays 16.
        shown_ = std::clamp<long>(cameras, 0, split_);
        // Windows beyond the device's cameras stay empty.
        for (long ch = shown_; ch < split_; ++ch) {
            stream_->SetMonitorCH(ch, 0, CAMERA_RESOLUTION_QVGA);
            view_->SetCHStatus(ch, STATUS_STOP);
        }
        std::printf("live-view: streaming %ld of the device's %ld cameras\n", shown_, cameras);
    }
    std::fflush(stdout);
}

// An error of one camera stops only its own window. A refused stream stops all windows in use,
// while any other error leaves them waiting for the automatic retry.
void LiveViewWindow::OnError(long code, long param) {
    if (!stream_ || !view_) return;
    if (code == RMMSG_E_CHANNEL_PLAY) {
        // The code counts cameras from 0 and the user from 1: param 0 is printed as camera 1,
        // matching the on-screen names.
        std::printf("live-view: camera %ld cannot be played\n", param + 1);
        view_->SetCHStatus(param, STATUS_STOP);
    } else if (code == RMMSG_E_DATALINK_CONNECTION || code == RMMSG_E_VERSION_MISMATCH) {
        std::printf("live-view: the device refused the stream (0x%lx)\n", code);
        SetWindows(STATUS_STOP);
    } else {
        std::printf("live-view: the stream broke off (0x%lx); it comes back by itself\n", code);
        SetWindows(STATUS_WAIT);
    }
    std::fflush(stdout);
}

void LiveViewWindow::SetWindows(long status) {
    for (long ch = 0; ch < shown_; ++ch) view_->SetCHStatus(ch, status);
}

// Closing a widget need not destroy it, so the stream is ended here instead of being left to the
// destructor.
void LiveViewWindow::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

// Each part is tested before use, so this also works after a failed Start and when called twice.
void LiveViewWindow::Shutdown() {
    if (stream_) {
        // Stop returns once the stream's last events were delivered.
        stream_->Stop();
        // A zero cookie is taken to mean that no subscription was made.
        if (cookie_) platform::UnadviseSink(stream_.get(), DIID__IRemoteMonitorStreamEvents, cookie_);
        stream_.reset();
        std::printf("live-view: stopped\n");
        std::fflush(stdout);
    }
    if (sink_) {
        // Detached first, because dropping this reference need not destroy the sink, and it must
        // not keep pointing at a window that is going away.
        sink_->Detach();
        sink_.reset();
    }
    view_.reset();
}
