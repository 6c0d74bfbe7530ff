// The quillet program itself: the libraries it loads, and how it ends when
// asked from outside, on an X server of its own.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <filesystem>

#include "QuilletTestSupport.h"
#include "support/XvfbSupport.h"

namespace fs = std::filesystem;
using xvfb_test::WaitFor;
using xvfb_test::XdoTool;

namespace {

// xdotool prints one window id per line, so the first match is taken; no match gives an empty
// string, which callers poll on. The name is a regular expression, anchored here so that "Open"
// does not match a longer title.
QString FindWindow(const QString& display, const QString& name) {
    return XdoTool(display, {"search", "--onlyvisible", "--name", "^" + name + "$"}).section('\n', 0, 0);
}

}  // namespace

TEST(QuilletProgram, LoadsNeitherTheDeviceLibraryNorTheMediaLibrary) {
    QProcess ldd;
    ldd.start("ldd", {QUILLET_BIN});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Checked first because empty ldd output would satisfy all the absence checks below.
    ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libtovik")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libdorvex")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("not found")) << libraries.toStdString();
}

TEST(QuilletProgram, ATerminateSignalSavesTheOpenEmapAndEndsWithStatusZero) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    }
    quillet_test::Profiles profiles;
    profiles.Add("Site", "rw", "ro", 1);
    profiles.WriteList();
    const fs::path emap = profiles.root / "Site" / "emap.xml";
    // Absent now, so finding it at the end proves that this run wrote it.
    ASSERT_FALSE(fs::exists(emap));

    xvfb_test::XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    QProcess quillet;
    quillet.setProcessEnvironment(xvfb_test::DisplayEnvironment(x.display()));
    quillet.setProcessChannelMode(QProcess::ForwardedChannels);
    quillet.start(QUILLET_BIN, QStringList());
    // The profile dialog: a double click on the first profile, then the
    // password.
    QString dialog;
    // Each poll assigns the id, so it is set once the wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return !(dialog = FindWindow(x.display(), "Profile")).isEmpty(); }));
    // The position is relative to the dialog; two clicks 80 ms apart count as one double click.
    XdoTool(x.display(), {"mousemove", "--sync", "--window", dialog, "40", "35", "click", "--repeat", "2", "--delay",
                          "80", "1"});
    QString prompt;
    ASSERT_TRUE(WaitFor([&] { return !(prompt = FindWindow(x.display(), "Open")).isEmpty(); }));
    // xdotool types into whichever window has the focus, so the prompt is focused before each
    // input.
    XdoTool(x.display(), {"windowfocus", "--sync", prompt, "type", "rw"});
    XdoTool(x.display(), {"windowfocus", "--sync", prompt, "key", "Return"});
    // Both dialogs must be gone, or the signal would arrive before the profile is open.
    ASSERT_TRUE(WaitFor([&] {
        return FindWindow(x.display(), "Open").isEmpty() && FindWindow(x.display(), "Profile").isEmpty();
    }));
    // The operator's own close asks whether to save; a log-out cannot wait
    // for the answer.
    ASSERT_TRUE(::kill(static_cast<pid_t>(quillet.processId()), SIGTERM) == 0);

    ASSERT_TRUE(WaitFor([&] { return quillet.waitForFinished(200); }));
    // A process killed by an unhandled SIGTERM would report CrashExit, so NormalExit shows that
    // the program ended by itself.
    EXPECT_EQ(quillet.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillet.exitCode(), 0);
    EXPECT_TRUE(fs::exists(emap)) << "the e-map is saved";
}
