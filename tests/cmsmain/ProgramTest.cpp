// The whole program on a real X server: a fresh user's first start and a
// second copy started beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/XvfbSupport.h"
#include "libcms/eventdb/EventDatabase.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfb_test::WaitFor;
using xvfb_test::XdoTool;
using xvfb_test::XServer;

namespace {

// A file that cannot be opened gives an empty string here, so a missing file shows up as a failed
// comparison in the test and not as an exception.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The child gets the test's own environment with two values replaced, so it sees the same
// XDG_DATA_HOME from which the test works out the data folder. The environment must be set before
// start(), and start() does not wait: callers follow it with waitForStarted().
std::unique_ptr<QProcess> StartVelmora(const QString& display) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    p->setProcessEnvironment(env);
    p->setProgram(VELMORA_BIN);
    p->start();
    return p;
}

TEST(Program, FirstStartAndSecondCopy) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    }
    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";

    fs::path root = fs::path(qEnvironmentVariable("XDG_DATA_HOME").toStdString()) / "Velmora" / "2.30";
    std::unique_ptr<QProcess> first = StartVelmora(x.display());
    ASSERT_TRUE(first->waitForStarted(30000));
    std::vector<cms::EventRow> lobby;
    // Polls with a fresh handle on each try. kExistingOnly keeps the test from creating the
    // database itself, and the rows are awaited as well because the file can exist before the
    // first event is in it.
    ASSERT_TRUE(WaitFor([&] {
        cms::EventDatabase db;
        if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return false;
        lobby = db.LobbyRows();
        return !lobby.empty();
    })) << (first->waitForReadyRead(1000), first->readAllStandardError().toStdString());
    ASSERT_EQ(lobby.size(), 1u);
    EXPECT_EQ(lobby[0].param1, 4);
    EXPECT_EQ(lobby[0].param2, 10);
    EXPECT_EQ(Read(root / "profiles.xml"), "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>");

    std::unique_ptr<QProcess> second = StartVelmora(x.display());
    ASSERT_TRUE(second->waitForStarted(30000));
    // Collected across tries, since the message may arrive in pieces.
    QByteArray told;
    ASSERT_TRUE(WaitFor([&] {
        second->waitForReadyRead(100);
        told += second->readAllStandardError();
        return told.contains("Velmora Already running");
    }));
    // The box is the second copy's only window; Return closes it. Pressed
    // again until the copy ends, in case the box was not up yet.
    ASSERT_TRUE(WaitFor([&] {
        // section with -1 keeps the text after the last newline: of several window ids the last is
        // used, and a lone id is used whole.
        QString window = XdoTool(x.display(), {"search", "--onlyvisible", "--pid",
                                               QString::number(second->processId())})
                             .section('\n', -1);
        if (!window.isEmpty()) XdoTool(x.display(), {"windowfocus", "--sync", window, "key", "Return"});
        // Waiting up to half a second for the end also spaces out the repeated key presses.
        return second->waitForFinished(500);
    }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy is not disturbed";
    cms::EventDatabase db;
    // Opened again after the second copy has ended, so a start event written by it would show as a
    // second row.
    ASSERT_EQ(db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly), cms::OpenOutcome::kOpened);
    EXPECT_EQ(db.LobbyRows().size(), 1u) << "the second copy wrote nothing";
    // The wait gives the program time to end by itself, because destroying a QProcess that still
    // runs kills the process.
    first->terminate();
    first->waitForFinished(30000);
}

}  // namespace
