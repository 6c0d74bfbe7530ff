#pragma once

// The main window on the offscreen platform, with recording streams in place
// of tovik's and a manual clock for its timers; message boxes and dialogs
// are answered without a nested event loop.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmsmain/Dialogs.h"
#include "cmsmain/TFORM_Main.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/alarmserver/CAlarmServer.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/AtomicFile.h"
#include "qenodvr-client/libqenodvr/RecordingStream.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"

namespace main_test {

namespace fs = std::filesystem;
using device_test::RecordingStream;


// Message boxes are written down; a question is answered with Yes unless
// `answer` says otherwise; other dialogs go to `dialog` (none: rejected).
class Answers final : public velmora::test::ModalDialogs {
public:
    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    int Answer(QDialog& d) override {
        auto* box = qobject_cast<QMessageBox*>(&d);
        if (!box) return dialog ? dialog(d) : QDialog::Rejected;
        boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        return answer;
    }
    std::vector<std::string> boxes;
    int answer = QMessageBox::Yes;
    std::function<int(QDialog&)> dialog;
};

struct MainFixture {
    MainFixture() {
        cmsmain::RegisterAlarmServer();
        FORM_Wait = &wait;
        fs::create_directories(root / profile);
        const char* names[] = {"Lobby", "", "Gate"};
        for (int i = 0; i < 3; ++i) {
            DVR_CONFIG& dvr = config->DVR[i];
            dvr.NAME = names[i];
            dvr.IP = "127.0.0.1";
            dvr.PORT = 18081 + i;
            dvr.USER_NAME = "admin";
            dvr.USER_PASSWD = "admin";
            dvr.ENABLED = i == 2 ? 0 : 1;
            dvr.CAM_COUNT = 4;
            dvr.UUID = "uuid-" + std::to_string(i);
            for (int c = 0; c < 4; ++c) dvr.ALIAS_NAME[c] = "cam" + std::to_string(c + 1);
        }
        config->DVR_COUNT = 3;
    }
    ~MainFixture() {
        delete window.data();
        FORM_Wait = nullptr;
    }

    cmsmain::MainWindowServices Services() {
        cmsmain::MainWindowServices s;
        s.clock = &clock;
        s.displays = [this] { return displays; };
        s.streams = [this](IRemoteMonitorStream** out) {
            auto stream = platform::MakeComObject<RecordingStream>();
            if (onStream) onStream(*stream);
            streams.push_back(stream);
            return device_test::FactoryFor(stream)(out);
        };
        s.exitProgram = [this] { ++exits; };
        s.outputCounts = [](const DVR_CONNECT_INFO&, CRemoteLinkW&, const std::atomic<bool>&, long& count) {
            count = 4;
            return true;
        };
        // The requests the window sends of its own never leave the process.
        s.queryApiVersion = [this](const cmsmain::DeviceAddress&, std::stop_token) { return apiVersion; };
        s.queryPtz = [this](const cmsmain::DeviceAddress&, int camera) {
            return cmsmain::PtzAnswer{camera < ptzCameras, presets};
        };
        s.makeMonitorWindow = [this](const USER_MONITOR_DATA& screen,
                                     const cmsmain::DISPLAY_INFO& display) -> remotemonitor::MonitorWindow* {
            monitors.push_back(screen.NAME + "@" + std::to_string(display.number));
            return monitorWindow ? monitorWindow(screen, display) : nullptr;
        };
        if (adjust) adjust(s);
        return s;
    }
    TFORM_Main* Open(int level = 1) {
        window = new TFORM_Main(nullptr, root, level, profile, 1, config.get(), Services());
        return window;
    }
    // Shows the window and lets its first start run.
    TFORM_Main* OpenAndShow(int level = 1) {
        Open(level)->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return window;
    }
    void WriteViews(const CMS_CONFIG_SET& set) {
        ASSERT_EQ(SaveConfigSetToXml((root / profile / "Velmora.xml").string(), &set), cms::ConfigSetSave::Written);
    }
    std::vector<std::string> AlarmLog() const {
        std::vector<std::string> lines;
        std::string text = platform::ReadFileBytes(root / profile / cmsmain::kAlarmServerLogName).value_or("");
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = text.substr(start, end - start);
            lines.push_back(line.substr(line.find('\t') + 1));
        }
        return lines;
    }
    // Closes the window as the quit button does, and lets it go.
    void Quit() {
        window->QuitMainWindow(false);
        for (int i = 0; i < 5 && window; ++i) QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Answers dialogs;
    platform::ManualClock clock;
    TFORM_Wait wait;
    fs::path root = velmora::test::MakeTempDir("root");
    std::string profile = "Head Office";
    std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    std::vector<cmsmain::DisplaySource> displays = {{0, 0, 1280, 1024}};
    std::vector<platform::ComPtr<RecordingStream>> streams;
    std::function<void(RecordingStream&)> onStream;
    // Changes the services before the window is made.
    std::function<void(cmsmain::MainWindowServices&)> adjust;
    std::vector<std::string> monitors;
    // Makes the monitor windows the screens open (none: they stay unopened).
    std::function<remotemonitor::MonitorWindow*(const USER_MONITOR_DATA&, const cmsmain::DISPLAY_INFO&)> monitorWindow;
    // The exit watchdog counts on a thread of its own.
    std::atomic<int> exits{0};
    std::optional<unsigned long> apiVersion;
    int ptzCameras = 0;
    long presets = 0;
    QPointer<TFORM_Main> window;
};

}  // namespace main_test
