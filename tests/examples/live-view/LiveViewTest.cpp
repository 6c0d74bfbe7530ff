// The live-view sample on a real X server against the simulated DVR: its
// screen shows the 16 cameras, each with its own number and a frame counter
// that moves on, and it ends cleanly when asked to.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "support/TempHome.h"
#include "support/XvfbSupport.h"
#include "tovik/view/ScreenLayout.h"

using namespace std::chrono_literals;

namespace {

// Generous: the machine running the suite may be busy.
constexpr auto kPatience = 60s;
constexpr int kCameras = 16;

using xvfb_test::DisplayEnvironment;
using xvfb_test::XdoTool;
using VirtualDisplay = xvfb_test::XServer;

bool WaitFor(const std::function<bool()>& done) { return xvfb_test::WaitFor(done, kPatience); }

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// What one window of the split shows: the camera number and frame counter
// drawn into the simulator's pictures; camera -1 when unreadable.
struct Shown {
    int camera = -1;
    int counter = -1;
};

std::vector<Shown> ReadScreen(const QString& display, const WindowGeometry& g, const std::string& folder, int shot) {
    const QString file = QString::fromStdString(folder) + "/shot" + QString::number(shot) + ".png";
    QProcess grab;
    grab.setProcessEnvironment(DisplayEnvironment(display));
    grab.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                          QString("%1x%2").arg(g.width).arg(g.height), "-i",
                          QString("%1+%2,%3").arg(display).arg(g.x).arg(g.y), "-frames:v", "1", file});
    grab.waitForFinished(30000);
    const QImage screen(file);
    std::vector<Shown> shown(kCameras);
    if (screen.isNull()) return shown;
    tovik::view::ScreenLayout layout;
    tovik::view::BuildScreenLayout(7, layout);
    for (int pos = 0; pos < kCameras; ++pos) {
        const auto cell = tovik::view::PlaceCell(layout.rect[pos], screen.width(), screen.height(), false).picture;
        // Back to the picture's own size, where the marks' dot grid lies.
        const QImage picture = screen.copy(cell.x, cell.y, cell.w, cell.h)
                                   .scaled(352, 240, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .convertToFormat(QImage::Format_Grayscale8);
        dvrsim::FrameMarks marks;
        if (dvrsim::ReadFrameMarks(picture.constBits(), picture.width(), picture.height(),
                                   int(picture.bytesPerLine()), marks)) {
            shown[pos] = {marks.camera, marks.counter};
        }
    }
    return shown;
}

}  // namespace

TEST(LiveViewSample, ShowsSixteenLiveCamerasAndEndsCleanly) {
    for (const char* tool : {"Xvfb", "xdotool", "ffmpeg"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed (scripts/install-deps.sh)";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.display().isEmpty()) << "Xvfb did not start";

    dvrsim::DeviceState state;
    state.channels = kCameras;
    state.password = "p\xC3\xA4ss";
    state.live.frameRate = 10;
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());

    QProcess sample;
    sample.setProcessEnvironment(DisplayEnvironment(display.display()));
    sample.setProcessChannelMode(QProcess::MergedChannels);
    sample.start(LIVE_VIEW_BIN, {"127.0.0.1", QString::number(dvr.Port()), "admin", "16"});
    ASSERT_TRUE(sample.waitForStarted(30000));
    // The password goes through standard input, never the command line.
    sample.write("p\xC3\xA4ss\n");
    sample.closeWriteChannel();
    QByteArray output;
    auto said = [&](const char* text) {
        sample.waitForReadyRead(100);
        output += sample.readAll();
        return output.contains(text) || sample.state() != QProcess::Running;
    };
    ASSERT_TRUE(WaitFor([&] { return said("streaming 16 of the device's 16 cameras"); })) << output.toStdString();
    ASSERT_EQ(sample.state(), QProcess::Running) << output.toStdString();

    // The window, and F2 to take the camera names off the pictures' marks.
    const QString pid = QString::number(sample.processId());
    QString window;
    ASSERT_TRUE(WaitFor([&] {
        window = XdoTool(display.display(), {"search", "--onlyvisible", "--pid", pid}).section('\n', -1);
        return !window.isEmpty();
    }));
    WindowGeometry g;
    for (const QString& line : XdoTool(display.display(), {"getwindowgeometry", "--shell", window}).split('\n')) {
        const int value = line.section('=', 1).toInt();
        if (line.startsWith("X=")) g.x = value;
        if (line.startsWith("Y=")) g.y = value;
        if (line.startsWith("WIDTH=")) g.width = value;
        if (line.startsWith("HEIGHT=")) g.height = value;
    }
    ASSERT_GT(g.width, 600);
    ASSERT_GT(g.height, 400);
    XdoTool(display.display(), {"windowfocus", "--sync", window, "key", "F2"});

    // Every window shows its own camera, then each one's counter moves on.
    const std::string folder = velmora::test::MakeTempDir("screen");
    int shot = 0;
    std::vector<Shown> first;
    ASSERT_TRUE(WaitFor([&] {
        first = ReadScreen(display.display(), g, folder, shot++);
        for (int pos = 0; pos < kCameras; ++pos) {
            if (first[pos].camera != pos) return false;
        }
        return true;
    })) << "cameras read: " << [&] {
        std::string s;
        for (const Shown& c : first) s += std::to_string(c.camera) + " ";
        return s;
    }();
    std::vector<Shown> later;
    ASSERT_TRUE(WaitFor([&] {
        later = ReadScreen(display.display(), g, folder, shot++);
        for (int pos = 0; pos < kCameras; ++pos) {
            if (later[pos].camera != pos || later[pos].counter == first[pos].counter) return false;
        }
        return true;
    }));

    // Asked to end, it stops its stream in order and leaves with 0.
    sample.terminate();
    ASSERT_TRUE(sample.waitForFinished(30000));
    output += sample.readAll();
    EXPECT_EQ(sample.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sample.exitCode(), 0);
    EXPECT_TRUE(output.contains("live-view: stopped")) << output.toStdString();
    std::size_t closed = 0;
    for (const auto& e : dvr.Requests("/qaxil/crm/dataflow/close")) closed += e.status == 200;
    EXPECT_EQ(closed, 1u);
    EXPECT_TRUE(dvr.Live().WaitFor([&] { return dvr.Live().OpenFlowCount() == 0; }, kPatience));
}

// A password on the command line, where every user of the machine can read
// it, is refused before anything is sent.
TEST(LiveViewSample, RefusesAPasswordOnTheCommandLine) {
    QProcess sample;
    sample.setProcessChannelMode(QProcess::MergedChannels);
    sample.start(LIVE_VIEW_BIN, {"127.0.0.1", "80", "admin", "secret", "16"});
    ASSERT_TRUE(sample.waitForFinished(30000));
    EXPECT_EQ(sample.exitCode(), 2);
    EXPECT_TRUE(sample.readAll().contains("LIVE_VIEW_PASSWORD"));
}
