// A full wall as operators run it: one DVR's 16 cameras at 10 frames a
// second in the 64-window split of the live view, each camera's pictures
// scaled on the read thread to its window's size, the view keeping every
// window's last picture while the stream reuses its buffers, and the layout
// switched to and from the 64 windows meanwhile. Real stream, store and view
// against the simulator on loopback; the address-sanitizer build runs it
// too, where any read or write of freed or foreign memory on either thread
// ends the test.
#include "StreamTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <array>

#include "platform/ComRuntime.h"
#include "platform/IQtWidget.h"
#include "tovik/typelib/IRemoteMonitorStream.h"
#include "tovik/view/CMPCView2.h"
#include "tovik/view/MultiChannelView.h"

using platform::ComPtr;
using namespace stream_test;

namespace {

constexpr int kCameras = 16;
constexpr int kSixtyFour = 12;  // the 64-window split
constexpr int kSixteen = 7;
constexpr int kFour = 1;

class LiveWall : public StreamFixture {
protected:
    void SetUp() override {
        dvrsim::DeviceState state = Device(kCameras);
        state.live.videoWidth = 352;
        state.live.videoHeight = 240;
        state.live.frameRate = 10;
        Open(state);
        view = platform::MakeComObject<CMPCView2>();
        ASSERT_TRUE(view);
        ComPtr<IQtWidget> qt;
        ASSERT_EQ(view.As(&qt), S_OK);
        widget = qobject_cast<tovik::view::MultiChannelView*>(qt->widget());
        ASSERT_NE(widget, nullptr);
        // Windows of sizes libswscale's vector code overruns when rows are
        // not padded: 8 windows of odd widths, even heights.
        widget->resize(1140, 856);
        widget->show();
        ASSERT_EQ(stream.As(&sizes), S_OK);
        // What the device layer does with each new picture: lend it to the
        // view and give it back.
        sink->onEvent = [this](const Event& e) {
            if (e.name != "OnReceivedImage") return;
            DEVICE_IMAGE picture;
            if (stream->DeviceImageGet(e.a, &picture) != S_OK) return;
            if (view->SetImage(e.a, &picture) == S_OK) {
                ++arrived[std::size_t(e.a)];
                if (picture.Width != wanted[std::size_t(e.a)].width() || picture.Height != wanted[std::size_t(e.a)].height()) {
                    ++otherSize[std::size_t(e.a)];
                }
            }
            EXPECT_EQ(stream->DeviceImageRelease(&picture), S_OK);
        };
        for (long camera = 0; camera < kCameras; ++camera) {
            ASSERT_EQ(stream->SetMonitorCH(camera, 1, CAMERA_RESOLUTION_QVGA), S_OK);
            ASSERT_EQ(view->SetCHStatus(camera, STATUS_WAIT), S_OK);
        }
        ASSERT_EQ(stream->Play(), S_OK);
        ASSERT_TRUE(WaitReady());
    }
    void TearDown() override {
        if (stream) stream->Stop();
        sink->onEvent = nullptr;
    }

    // A layout and the picture size each camera is asked for in it, as the
    // device layer asks.
    void Show(int mode) {
        ASSERT_EQ(view->ChangeScreenMode(mode), S_OK);
        for (int camera = 0; camera < kCameras; ++camera) {
            const QSize size = widget->ChannelPictureSize(camera);
            wanted[std::size_t(camera)] = size.width() > 0 ? size : QSize(352, 240);
            const bool own = size.width() <= 0;
            ASSERT_EQ(sizes->SetCameraPictureSize(camera, own ? 0 : size.width(), own ? 0 : size.height()), S_OK);
        }
    }
    // Runs the loop for `ms`, painting the view as the screen would.
    void Run(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            widget->repaint();
        }
    }
    void ForgetCounts() {
        arrived.fill(0);
        otherSize.fill(0);
    }

    ComPtr<CMPCView2> view;
    ComPtr<IStreamPictureSize> sizes;
    tovik::view::MultiChannelView* widget = nullptr;
    std::array<QSize, kCameras> wanted{};
    std::array<int, kCameras> arrived{};
    std::array<int, kCameras> otherSize{};
};

}  // namespace

TEST_F(LiveWall, SixteenCamerasKeepMovingInTheSixtyFourSplitWhileTheLayoutChanges) {
    Show(kSixtyFour);
    Run(2000);
    for (int round = 0; round < 6; ++round) {
        Show(round % 2 ? kSixteen : kFour);
        Run(300);
        Show(kSixtyFour);
        Run(300);
    }
    // The wall settles in the 64 windows: every camera keeps coming, at
    // its window's size.
    ForgetCounts();
    Run(3000);
    for (int camera = 0; camera < kCameras; ++camera) {
        SCOPED_TRACE(camera);
        EXPECT_GE(arrived[std::size_t(camera)], 10) << "pictures in the last 3 s";
        EXPECT_LE(otherSize[std::size_t(camera)], 2) << "pictures not at the window's size " << wanted[std::size_t(camera)].width()
                                                     << "x" << wanted[std::size_t(camera)].height();
        EXPECT_EQ(widget->Canvas(camera).bitmap.size(), wanted[std::size_t(camera)]);
    }
}
