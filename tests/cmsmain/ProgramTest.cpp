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

#include "libcms/eventdb/EventDatabase.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Generous: the machine running the suite may be busy.
constexpr auto kPatience = 60s;

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = kPatience) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return done();
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class XServer {
public:
    XServer() {
        process_.setProgram("Xvfb");
        // The server picks a free display and writes its number to stdout.
        process_.setArguments({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        process_.start();
        if (!process_.waitForStarted(30000)) return;
        WaitFor([&] {
            process_.waitForReadyRead(100);
            buffer_ += process_.readAllStandardOutput();
            return buffer_.contains('\n');
        });
        bool ok = false;
        int number = QString::fromUtf8(buffer_).trimmed().toInt(&ok);
        if (ok) display_ = ":" + QString::number(number);
    }
    ~XServer() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    const QString& display() const { return display_; }

private:
    QProcess process_;
    QByteArray buffer_;
    QString display_;
};

// Runs xdotool on the display; its standard output.
QString XdoTool(const QString& display, const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start("xdotool", args, QIODevice::ReadOnly);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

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
    ASSERT_TRUE(WaitFor([&] {
        cms::EventDatabase db;
        if (db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) return false;
        lobby = db.LobbyRows();
        return !lobby.empty();
    })) << first->readAllStandardError().toStdString();
    ASSERT_EQ(lobby.size(), 1u);
    EXPECT_EQ(lobby[0].param1, 4);
    EXPECT_EQ(lobby[0].param2, 10);
    EXPECT_EQ(Read(root / "profiles.xml"), "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>");

    std::unique_ptr<QProcess> second = StartVelmora(x.display());
    ASSERT_TRUE(second->waitForStarted(30000));
    QByteArray told;
    ASSERT_TRUE(WaitFor([&] {
        second->waitForReadyRead(100);
        told += second->readAllStandardError();
        return told.contains("Velmora Already running");
    }));
    // The box is the second copy's only window; Return closes it. Pressed
    // again until the copy ends, in case the box was not up yet.
    ASSERT_TRUE(WaitFor([&] {
        QString window = XdoTool(x.display(), {"search", "--onlyvisible", "--pid",
                                               QString::number(second->processId())})
                             .section('\n', -1);
        if (!window.isEmpty()) XdoTool(x.display(), {"windowfocus", "--sync", window, "key", "Return"});
        return second->waitForFinished(500);
    }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy is not disturbed";
    cms::EventDatabase db;
    ASSERT_EQ(db.OpenEventDatabase(root, cms::OpenMode::kExistingOnly), cms::OpenOutcome::kOpened);
    EXPECT_EQ(db.LobbyRows().size(), 1u) << "the second copy wrote nothing";
    first->terminate();
    first->waitForFinished(30000);
}

}  // namespace
