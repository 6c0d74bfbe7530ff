#pragma once

// A monitor window on the offscreen platform over devices with recording
// streams, a manual clock for its timers and tovik's video grid; boxes and
// dialogs are answered by script.

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"
#include "qenodvr-client/libqenodvr/DialogScript.h"
#include "qenodvr-client/libqenodvr/RecordingStream.h"
#include "tovik/view/CMPCView2.h"
#include "tovik/view/MultiChannelView.h"

namespace monitor_test {

using device_test::RecordingStream;

class RecordingSounds final : public qenodvr::AlarmSounds {
public:
    bool HasOutput() override { return output; }
    void Play(const std::string& file) override { played.push_back(file); }
    bool output = true;
    std::vector<std::string> played;
};

// The checks the window makes of its own invariants, written down instead
// of stopping the test.
struct Assertions {
    Assertions() {
        remotemonitor::SetAssertionFailure([this](const std::string& m) { failed.push_back(m); });
    }
    ~Assertions() { remotemonitor::SetAssertionFailure({}); }
    std::vector<std::string> failed;
};

struct MonitorFixture {
    // `named` cameras of each DVR have a name in its DEVICEINFO.
    // `adjust` may change each DVR's DEVICEINFO before its device is made.
    explicit MonitorFixture(int dvrs = 2, long cameras = 16, int named = 16,
                            const std::function<void(DEVICEINFO&, int dvr)>& adjust = {}) {
        for (int d = 0; d < dvrs; ++d) {
            auto stream = platform::MakeComObject<RecordingStream>();
            stream->cameraCount = cameras;
            DEVICEINFO info;
            info.name = "DVR" + std::to_string(d + 1);
            info.host = "10.0.0." + std::to_string(d + 1);
            info.port = 80;
            info.user = "admin";
            info.password = "secret";
            for (int c = 0; c < named; ++c) info.cameras.push_back({Name(d, c), 1});
            if (adjust) adjust(info, d);
            auto* device = new CDvrDevice(info, device_test::FactoryFor(stream),
                                          [](const DVR_CONNECT_INFO&, CRemoteLinkW&, const std::atomic<bool>&, long&) {
                                              return false;
                                          });
            device->index = d;
            device->Start();
            stream->state = STREAM_STATE_READY;
            streams.push_back(stream);
            devices.push_back(device);
        }
    }
    ~MonitorFixture() {
        delete window.data();
        for (CDvrDevice* d : devices) DeleteDvrDevice(d);
    }
    static std::string Name(int d, int c) { return "D" + std::to_string(d + 1) + " cam" + std::to_string(c + 1); }

    remotemonitor::RemoteMonitorServices Services() {
        remotemonitor::RemoteMonitorServices s;
        s.clock = &clock;
        s.videoGrid = [this](IMPCView2** out) {
            auto grid = platform::MakeComObject<CMPCView2>(clock);
            if (!grid) return E_FAIL;
            *out = grid.detach();
            return S_OK;
        };
        s.primaryDisplay = [this] { return primary; };
        s.queryApiVersion = [this](const qenodvr::DeviceAddress&, std::stop_token) { return apiVersion; };
        if (answerPtz) {
            s.queryPtz = [this](const qenodvr::DeviceAddress&, int camera) {
                return qenodvr::PtzAnswer{camera < ptzCameras, presets};
            };
        }
        s.sounds = &sounds;
        return s;
    }
    // Made, set up with the devices and shown on a display of its own.
    TFORM_RemoteMonitor* Open(const MONITOR_FORM_CONFIG* config = nullptr) {
        window = new TFORM_RemoteMonitor(nullptr, Services());
        window->SetCaption("Monitor 2");
        window->ShowMonitorButtons();
        window->RefuseCloseRequests();
        window->HideConnectingStatusPage();
        window->Setup(1, config, devices);
        window->ShowOnDisplay(1280, 0, 1280, 1024);
        QApplication::processEvents();
        return window;
    }
    tovik::view::MultiChannelView* View() const {
        return qobject_cast<tovik::view::MultiChannelView*>(window->VCL_MonitorWidget);
    }
    // The camera code of window w.
    int32_t Code(int w) const { return window->m_WindowCode[w]; }
    void Fire(int d, long camera) { streams[d]->FireReceivedImage(camera); }
    // The pointer over the window at a position of the current layout.
    void Hover(int position) {
        tovik::view::MultiChannelView* view = View();
        const QPoint at = view->CellRect(position).center();
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }

    dialog_test::DialogScript dialogs;
    Assertions assertions;
    platform::ManualClock clock;
    RecordingSounds sounds;
    QRect primary{0, 0, 1280, 1024};
    std::optional<unsigned long> apiVersion;
    // False: the window asks the DVR itself whether a camera has PTZ.
    bool answerPtz = true;
    int ptzCameras = 0;
    long presets = 0;
    std::vector<platform::ComPtr<RecordingStream>> streams;
    std::vector<CDvrDevice*> devices;
    QPointer<TFORM_RemoteMonitor> window;
};

}  // namespace monitor_test
