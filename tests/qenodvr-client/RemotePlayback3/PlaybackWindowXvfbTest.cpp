// The playback window on a real X server against simulated DVRs of both
// recording protocols: opened as the main window opens it, a day picked in
// the calendar, four cameras shown, an hour and a minute picked; each camera
// then plays its own advancing pictures at 1.0x and at 8.0x, and the minute
// track follows the play time.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "support/XvfbSupport.h"

namespace {

struct Frame {
    std::string phase;
    long camera = 0;
    int counter = 0;
    double ms = 0;
};

struct Report {
    std::vector<Frame> frames;
    std::map<std::string, std::vector<int>> minutes;  // by phase
    std::map<std::string, double> lasted;             // ms of each phase
    std::vector<std::string> steps;
};

Report Parse(const QByteArray& out) {
    Report r;
    std::istringstream in(out.toStdString());
    std::string word;
    while (in >> word) {
        if (word == "frame") {
            Frame f;
            in >> f.phase >> f.camera >> f.counter >> f.ms;
            r.frames.push_back(f);
        } else if (word == "minute") {
            std::string phase;
            int minute = 0;
            in >> phase >> minute;
            r.minutes[phase].push_back(minute);
        } else if (word == "lasted") {
            std::string phase;
            double ms = 0;
            in >> phase >> ms;
            r.lasted[phase] = ms;
        } else if (word == "step") {
            in >> word;
            r.steps.push_back(word);
        }
    }
    return r;
}

// A DVR whose 2024-03-08 holds recordings of cameras 0, 1, 2 and 4 in hour
// 12 (the simulator's calendar leaves camera 3 out that day).
dvrsim::DeviceState Recorder(const char* api) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = 8;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 2;
    s.live.statusIntervalMs = 3600 * 1000;
    return s;
}

class PlaybackWindowOnX : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(PlaybackWindowOnX, FourCamerasPlayTheirOwnPicturesAtNormalAndEightfoldSpeed) {
    for (const char* tool : {"Xvfb"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed (scripts/install-deps.sh)";
    }
    dvrsim::DvrServer other(Recorder("7.43"));
    dvrsim::DvrServer dvr(Recorder(GetParam()));
    ASSERT_TRUE(other.Start());
    ASSERT_TRUE(dvr.Start());

    xvfb_test::XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QProcess opener;
    opener.setProcessEnvironment(xvfb_test::DisplayEnvironment(x.display()));
    // The second DVR of the list, asked for on the 9th; the 8th is picked.
    // Each speed lasts until the cameras have shown a few pictures (and at
    // 8.0x until the minute track has moved on), however busy the machine.
    opener.start(PLAYBACK_OPENER_BIN,
                 {QString("%1,%2").arg(other.Port()).arg(dvr.Port()), "--dvr", "1", "--request", "24", "3", "9",
                  "--day", "2024-03-08", "--cameras", "0,1,2,4", "--hour", "12", "--minute", "20"});
    ASSERT_TRUE(opener.waitForStarted(30000));
    ASSERT_TRUE(opener.waitForFinished(180000)) << opener.readAllStandardError().toStdString();
    const QByteArray out = opener.readAllStandardOutput();
    ASSERT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
    const Report r = Parse(out);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"day", "cameras", "hour", "minute", "fast", "done"}));

    // The play time starts at 12:20 of the day picked.
    const double start = 1709900400000.0;  // 2024-03-08 12:20:00 on the DVR's clock
    for (const char* phase : {"1x", "8x"}) {
        SCOPED_TRACE(phase);
        std::map<long, std::vector<const Frame*>> byCamera;
        double first = 0, last = 0;
        for (const Frame& f : r.frames) {
            if (f.phase != phase) continue;
            byCamera[f.camera].push_back(&f);
            if (f.ms < start) continue;
            if (first == 0) first = f.ms;
            last = f.ms;
        }
        for (long camera : {0L, 1L, 2L, 4L}) {
            SCOPED_TRACE(camera);
            const std::vector<const Frame*>& frames = byCamera[camera];
            ASSERT_GE(frames.size(), 3u);
            // Its own pictures, advancing.
            int forward = 0;
            for (std::size_t i = 1; i < frames.size(); ++i) forward += frames[i]->counter > frames[i - 1]->counter;
            EXPECT_GE(forward, int(frames.size()) / 2);
            // A picture or two decoded before the seek may still come out
            // right after it; everything else is from the minute picked on.
            int before = 0;
            for (const Frame* f : frames) before += f->ms < start;
            EXPECT_LE(before, 3);
        }
        EXPECT_EQ(byCamera.count(3), 0u);
        if (std::string(phase) == "8x") {
            // Played faster than the recordings' own time: at 1.0x the
            // pictures would cover no more than the time the phase lasted.
            ASSERT_TRUE(r.lasted.count("8x"));
            EXPECT_GT(last - first, 2.0 * r.lasted.at("8x")) << "over " << r.lasted.at("8x") << " ms";
            // The minute track follows the play time.
            ASSERT_FALSE(r.minutes.at("8x").empty());
            EXPECT_GT(r.minutes.at("8x").back(), 20);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothProtocols, PlaybackWindowOnX, ::testing::Values("1.31", "7.43"),
                         [](const auto& info) { return std::string(info.param[0] == '1' ? "Api131" : "Api743"); });
