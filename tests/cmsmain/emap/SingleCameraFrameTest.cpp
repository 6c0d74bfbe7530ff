#include <gtest/gtest.h>

#include <QApplication>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "cmsmain/SnapshotFrameAdapter.h"
#include "cmsmain/TFORM_Monitor.h"
#include "support/WaitFor.h"

namespace {

// The single-camera window with the program's own snapshot frame: its wait
// box goes with the first picture the simulated DVR sends of the camera.
TEST(SingleCameraWindow, ShowsTheCamerasSnapshotsThroughTheProgramsFrame) {
    dvrsim::DeviceState state;
    state.channels = 4;
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());
    cmsmain::SetMonitorServices({cmsmain::MakeSnapshotFrame, {}});

    TFORM_Monitor window(nullptr, "127.0.0.1", dvr.Port(), "admin", "admin", 3);
    window.show();
    ASSERT_NE(window.WaitBox(), nullptr);
    ASSERT_TRUE(velmora::test::WaitFor([&] { return window.WaitBox() == nullptr; }));
    const QImage& picture = window.Bitmap();
    std::vector<uint8_t> luma(std::size_t(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) luma[std::size_t(y) * picture.width() + x] = uint8_t(qGray(picture.pixel(x, y)));
    }
    dvrsim::FrameMarks marks;
    ASSERT_TRUE(dvrsim::ReadFrameMarks(luma.data(), 352, 240, picture.width(), marks));
    EXPECT_EQ(marks.camera, 3);
    window.IMAGEBTN_CloseClick();
    cmsmain::SetMonitorServices({});
}

}  // namespace
