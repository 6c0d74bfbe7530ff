// The fennick program itself: what its command line decides, and one
// interactive instance per user on a real X server.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>

#include "FennickTestSupport.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AppPaths.h"
#include "platform/Autostart.h"
#include "support/XvfbSupport.h"

namespace fs = std::filesystem;
using xvfb_test::WaitFor;
using xvfb_test::XdoTool;
using xvfb_test::XServer;

namespace {

// The caller owns the process, and destroying the QProcess kills it if it still runs. A start that
// fails is not reported here; it shows up in the caller's own checks.
std::unique_ptr<QProcess> StartFennick(const QProcessEnvironment& env, const QStringList& arguments) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProgram(FENNICK_BIN);
    p->setArguments(arguments);
    p->start();
    p->waitForStarted(30000);
    return p;
}

TEST(FennickProgram, OtherCommandLinesEndAtOnceWithoutAWindow) {
    // No display at all: a run that tried to show anything could not start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    // Forces the X11 plugin, so that Qt cannot fall back to another platform and hide an attempt
    // to open a window.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Near misses of the accepted forms: the wrong case, a word too many, and an unknown word.
    for (const QStringList& arguments : {QStringList{"DEBUG"}, QStringList{"View"}, QStringList{"debug", "x"},
                                         QStringList{"x"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        std::unique_ptr<QProcess> run = StartFennick(env, arguments);
        ASSERT_TRUE(run->waitForFinished(30000));
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0);
        // Qt writes to standard error when it cannot reach a display, so silence shows that the
        // run ended before trying.
        EXPECT_TRUE(run->readAllStandardError().isEmpty());
    }
}

// Gives each test its own X server and runs the real program against it. The processes are kept in
// running, so TearDown can end them while the server still exists.
class FennickOnX : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here also skips the test body. TearDown still runs, but finds no process to end.
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        }
        x = std::make_unique<XServer>();
        ASSERT_FALSE(x->display().isEmpty()) << "Xvfb did not start";
        env = xvfb_test::DisplayEnvironment(x->display());
        // The program is not told where its data is. The tests must therefore write to the folder
        // it works out for itself.
        root = platform::VelmoraDataDir() / GetVersionFolderName();
        fs::create_directories(root);
    }
    void TearDown() override {
        for (auto& p : running) {
            p->terminate();
            p->waitForFinished(30000);
        }
    }
    // The visible windows of a process.
    QStringList Windows(const QProcess& p) const {
        const QString found =
            XdoTool(x->display(), {"search", "--onlyvisible", "--pid", QString::number(p.processId())});
        // Splitting an empty string would give one empty entry, which would count as a window.
        return found.isEmpty() ? QStringList{} : found.split('\n');
    }
    // The tool's raw text, good for comparing before and after and for finding a size in it.
    QString Geometry(const QString& window) const { return XdoTool(x->display(), {"getwindowgeometry", window}); }

    std::unique_ptr<XServer> x;
    QProcessEnvironment env;
    fs::path root;
    std::vector<std::unique_ptr<QProcess>> running;
};

TEST_F(FennickOnX, ASecondStartBringsUpTheFirstOnesMainWindowAndEnds) {
    // The first start logs into its auto-login profile: its main window
    // opens without a prompt.
    fennick_test::DataRoot data;
    // Points the helper at the program's own folder; this has to come before the profile and the
    // logs are written.
    data.root = root;
    data.AddProfile("Site", "pw", "", [this](CMS_CONFIG& c) {
        fennick_test::AddDvr(c, 0, "Gate", 1, (root / "backup").string());
    });
    fs::create_directories(root / "backup");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    data.SetAutoLogin("Site");
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));

    running.push_back(StartFennick(env, {}));
    QProcess& first = *running.back();
    QString main;
    ASSERT_TRUE(WaitFor([&] {
        main = XdoTool(x->display(), {"search", "--onlyvisible", "--name", "^Fennick$"});
        // The tool prints one window per line, so a line break would mean two matches. Exactly one
        // is needed, as its id is used from here on.
        return !main.isEmpty() && !main.contains('\n');
    })) << first.readAllStandardError().toStdString();
    // Taken before the second start, so that a change can be put down to it.
    const QString before = Geometry(main);

    std::unique_ptr<QProcess> second = StartFennick(env, {});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    // The second process may end before the first has acted on its request, hence the wait instead
    // of a single look.
    EXPECT_TRUE(WaitFor([&] { return Geometry(main) != before; })) << "maximized: " << before.toStdString();
    EXPECT_TRUE(Geometry(main).contains("1280x1024")) << Geometry(main).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(FennickOnX, APlainStartBesideADebugInstanceRuns) {
    fennick_test::DataRoot data;
    data.root = root;
    data.AddProfile("Site", "pw", "");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    // A debug instance must not count as the running one, or the plain start after it would end at
    // once like the second start in the test above.
    running.push_back(StartFennick(env, {"debug"}));
    // The debug window must be up first; otherwise the two starts could overtake each other and
    // the test would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return !Windows(*running.back()).isEmpty(); }));
    running.push_back(StartFennick(env, {}));
    ASSERT_TRUE(WaitFor([&] { return !Windows(*running.back()).isEmpty(); }))
        << "the plain start shows its own profile window";
    EXPECT_EQ(running.front()->state(), QProcess::Running);
}

}  // namespace

namespace {

TEST_F(FennickOnX, ARequestToEndClosesTheOpenProfileInOrderAndEndsWithZero) {
    fennick_test::DataRoot data;
    data.root = root;
    data.AddProfile("Site", "pw", "", [this](CMS_CONFIG& c) {
        fennick_test::AddDvr(c, 0, "Gate", 1, (root / "backup").string());
    });
    fs::create_directories(root / "backup");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    data.SetAutoLogin("Site");
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));
    // What a write killed before its rename leaves: the instance that takes
    // the lock clears it.
    const fs::path leftover = root / "Site" / ".server.xml.tmp-Ab12Cd";
    { std::ofstream(leftover) << "half"; }

    running.push_back(StartFennick(env, {}));
    QProcess& run = *running.back();
    ASSERT_TRUE(WaitFor([&] {
        return !XdoTool(x->display(), {"search", "--onlyvisible", "--name", "^Fennick$"}).isEmpty();
    })) << run.readAllStandardError().toStdString();
    // The window is up by now, so the lock has been taken and the clearing is done.
    EXPECT_FALSE(fs::exists(leftover));

    run.terminate();  // SIGTERM, as a log-out or a service stop sends it
    ASSERT_TRUE(run.waitForFinished(30000)) << "the close question is not asked of no one";
    // A process killed by an unhandled SIGTERM would be reported as CrashExit. NormalExit with
    // code 0 means the program caught the signal and left by its usual way.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    // The main window's own close ran: the Run entry goes as at a quit.
    EXPECT_FALSE(platform::Autostart("Fennick").Present());
}

}  // namespace
