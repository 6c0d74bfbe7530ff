// The playback sample plays the cameras of the simulated DVR from a moment
// and shows each camera's own pictures in its quarter of the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include "DvrServer.h"
#include "LiveVideo.h"


namespace {

// Runs the sample as a separate process without a display of its own, lets it save a picture of
// its window, and reads the camera number back out of the marks in each quarter. The picture can
// only be read after the process has ended.
TEST(PlaybackSample, PlaysEachCameraInItsQuarter) {
    dvrsim::DeviceState state;
    state.apiVersion = "7.43";
    state.channels = 4;
    state.calendar.end = "2024-03-09";
    state.calendar.days = 1;
    state.live.statusIntervalMs = 3600 * 1000;
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());

    const QString shot = qEnvironmentVariable("HOME") + "/playback.png";
    QProcess sample;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    sample.setProcessEnvironment(env);
    sample.start(PLAYBACK_BIN, {"127.0.0.1", QString::number(dvr.Port()), "admin", "admin", "--at", "2024-03-09 00:01:00",
                                "--snapshot", shot, "--after", "24"});
    ASSERT_TRUE(sample.waitForFinished(120000)) << sample.readAllStandardError().toStdString();
    EXPECT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
    const QImage window = QImage(shot).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(window.isNull());
    // The bottom 24 pixels of the window lie outside the 2 by 2 grid. A window of 704 by 504 gives
    // quarters of 352 by 240.
    const int w = window.width() / 2, h = (window.height() - 24) / 2;
    // The simulator's fourth camera records no hour 0.
    for (int camera = 0; camera < 3; ++camera) {
        SCOPED_TRACE(camera);
        // Quarters run row by row: camera 2 has column 0 and row 1. The last pixel column and row
        // of each quarter are left out.
        const QImage cell = window.copy((camera % 2) * w, (camera / 2) * h, w - 1, h - 1);
        dvrsim::FrameMarks marks;
        ASSERT_TRUE(dvrsim::ReadFrameMarks(cell.constBits(), cell.width(), cell.height(), int(cell.bytesPerLine()), marks));
        EXPECT_EQ(marks.camera, camera);
    }
}

}  // namespace
