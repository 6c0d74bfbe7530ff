// The download dialog on a real X server: the picture tool opens velmora's
// playback window over a simulated DVR, presses Save and works the dialog;
// the dialog's window is on the display while its file bar moves.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

#include "support/XvfbSupport.h"

using namespace std::chrono_literals;

namespace {

TEST(DownloadOnX, SaveOpensTheDialogAndItsProgressMoves) {
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is needed (scripts/install-deps.sh)";
    }
    xvfb_test::XServer x;
    ASSERT_FALSE(x.display().isEmpty());
    QTemporaryDir out;
    QProcess tool;
    tool.setProcessEnvironment(xvfb_test::DisplayEnvironment(x.display()));
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(DOWNLOAD_PICTURES, {out.path()});
    ASSERT_TRUE(tool.waitForStarted(30000));

    // The dialog's window shows on the display while the files come.
    QString found;
    ASSERT_TRUE(xvfb_test::WaitFor([&] {
        found = xvfb_test::XdoTool(x.display(), {"search", "--onlyvisible", "--name", "Change Downloaded Mode"});
        return !found.isEmpty() || tool.state() != QProcess::Running;
    }, 120s));
    EXPECT_FALSE(found.isEmpty()) << "the dialog was never on screen";

    ASSERT_TRUE(tool.waitForFinished(180000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n');
    std::vector<int> first;  // the first file's bar
    for (const QString& line : lines) {
        if (line.startsWith("progress ") && line.contains("(0/3)")) first.push_back(line.section(' ', 1, 1).toInt());
    }
    ASSERT_GE(first.size(), 3u) << lines.join('\n').toStdString();
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    EXPECT_GT(first.back(), first.front());
    EXPECT_TRUE(lines.contains("box: Download Event: Download Finished!"));
    EXPECT_TRUE(lines.contains("range: Download Finished"));
    EXPECT_EQ(lines.filter("file: ").size(), 4) << "three files and the stretch";
}

}  // namespace
