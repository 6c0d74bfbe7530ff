/*
 * Start creates the stream and the view, puts the view's widget into the layout, connects and
 * plays the stream, then binds the view to it. From then on a timer polls the stream's state and
 * prints changes, while key presses act on the view alone. Closing and destruction both end in
 * Shutdown, which takes the pair apart in a fixed order.
 */
#include "SingleViewWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <cstdio>

#include "platform/ComRuntime.h"
#include "platform/IQtWidget.h"

SingleViewWindow::SingleViewWindow(const std::string& host, const std::string& port, const std::string& user,
                                   const std::string& password, long camera)
    : host_(host), port_(port), user_(user), password_(password), camera_(camera) {
    // Cameras count from 0 inside and from 1 on screen: camera 0 is titled "camera 1".
    setWindowTitle(QString::fromStdString("live-view  " + host + ":" + port + "  camera " +
                                          std::to_string(camera + 1)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(704, 480);
    watch_.setInterval(200);
    QObject::connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
}

// After a close this is the second Shutdown; the pointers are null by then, so it only stops the
// timer again.
SingleViewWindow::~SingleViewWindow() { Shutdown(); }

bool SingleViewWindow::Start() {
    if (FAILED(platform::CoCreateInstance(CLSID_SingleChannelMonitorView, nullptr, IID_IRemoteMonitorView,
                                          view_.put_void())) ||
        FAILED(platform::CoCreateInstance(CLSID_RemoteMonitorStream, nullptr, IID_IRemoteMonitorStream,
                                          stream_.put_void()))) {
        return false;
    }
    platform::ComPtr<IQtWidget> widget;
    if (FAILED(view_.As(&widget)) || !widget->widget()) return false;
    // This makes the widget a child of the window. Shutdown releases view_ before the QWidget base
    // deletes the children that are left.
    layout()->addWidget(widget->widget());
    stream_->put_AutoRetry(1);
    stream_->put_RetryTimes(-1);
    stream_->ConnectTo(host_, port_, user_, password_);
    view_->ChannelOsdSet("Camera " + std::to_string(camera_ + 1), CHANNEL_OSD_ALL, 0x0000FF);
    std::printf("live-view: connecting to %s:%s\n", host_.c_str(), port_.c_str());
    std::fflush(stdout);
    stream_->Play();
    // Bound to the playing stream, the view asks it for its camera.
    if (FAILED(view_->SetRemoteMonitor(stream_.get(), int(camera_)))) return false;
    watch_.start();
    return true;
}

void SingleViewWindow::Watch() {
    STREAM_STATE state = STREAM_STATE_STOP;
    // A failed query keeps the last known state, so it prints nothing.
    if (!stream_ || FAILED(stream_->get_StreamState(&state))) return;
    if ((state == STREAM_STATE_READY) != streaming_) {
        streaming_ = state == STREAM_STATE_READY;
        std::printf(streaming_ ? "live-view: streaming camera %ld\n" : "live-view: camera %ld waits for the stream\n",
                    camera_ + 1);
        std::fflush(stdout);
    }
}

void SingleViewWindow::keyPressEvent(QKeyEvent* event) {
    if (!view_) return;
    // The number rises with each key press handled here, whatever the key, so names have gaps: R,
    // R, S gives -1.avi and then -3.png.
    const std::string name = "live-view-camera" + std::to_string(camera_ + 1) + "-" + std::to_string(++files_);
    switch (event->key()) {
        case Qt::Key_R: {
            VARIANT_BOOL running = 0;
            view_->get_LiveRecordRunning(&running);
            if (running) {
                view_->LiveRecordStop();
                std::printf("live-view: recording stopped\n");
            } else if (view_->LiveRecordStart(name + ".avi", RECORD_FORMAT_AVI) == S_OK) {
                std::printf("live-view: recording into %s.avi\n", name.c_str());
            } else {
                std::printf("live-view: cannot record yet\n");
            }
            break;
        }
        case Qt::Key_S:
            view_->Snapshot();
            std::printf(view_->SaveSnapshotPic(name + ".png", SNAPSHOT_FORMAT_PNG) == S_OK
                            ? "live-view: snapshot saved\n"
                            : "live-view: no snapshot yet\n");
            break;
        case Qt::Key_Z: {
            VARIANT_BOOL zoom = 0;
            view_->get_StretchImage(&zoom);
            view_->put_StretchImage(zoom ? 0 : 1);
            break;
        }
        default:
            // Other keys go to the base class, so Qt's default handling still applies.
            QWidget::keyPressEvent(event);
            return;
    }
    std::fflush(stdout);
}

void SingleViewWindow::closeEvent(QCloseEvent* event) {
    Shutdown();
    event->accept();
}

// The order matters: the timer stops first, the view is unbound while the stream still exists, and
// only then is the stream stopped and released.
void SingleViewWindow::Shutdown() {
    watch_.stop();
    if (view_) {
        // Unbinding finishes a recording and gives the camera back.
        view_->SetRemoteMonitor(nullptr, 0);
    }
    if (stream_) {
        stream_->Stop();
        stream_.reset();
        std::printf("live-view: stopped\n");
        std::fflush(stdout);
    }
    view_.reset();
}
