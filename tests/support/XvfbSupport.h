#pragma once

// Tests of programs on a real X server: an Xvfb of their own and xdotool to
// look at and drive its windows.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <thread>

namespace xvfb_test {

// Polls until `done` holds; generous by default, the machine running the
// suite may be busy.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// An Xvfb on a free display, one X screen per size given (1280x1024 unless
// told), ended with the object.
class XServer {
public:
    explicit XServer(const QStringList& screens = {"1280x1024x24"}) {
        process_.setProgram("Xvfb");
        // The server picks a free display and writes its number to stdout.
        QStringList args = {"-displayfd", "1"};
        for (int i = 0; i < screens.size(); ++i) args << "-screen" << QString::number(i) << screens[i];
        args << "-nolisten" << "tcp";
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(30000)) return;
        WaitFor([&] {
            process_.waitForReadyRead(100);
            buffer_ += process_.readAllStandardOutput();
            return buffer_.contains('\n') || process_.state() != QProcess::Running;
        });
        bool ok = false;
        const int number = QString::fromUtf8(buffer_).trimmed().toInt(&ok);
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

// The environment of a Qt program shown on the display.
inline QProcessEnvironment DisplayEnvironment(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

// Runs xdotool on the display; its standard output.
inline QString XdoTool(const QString& display, const QStringList& args) {
    QProcess tool;
    tool.setProcessEnvironment(DisplayEnvironment(display));
    tool.start("xdotool", args, QIODevice::ReadOnly);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

}  // namespace xvfb_test
