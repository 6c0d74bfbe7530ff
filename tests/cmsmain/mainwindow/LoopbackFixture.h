#pragma once

// Simulated DVRs on loopback, each on an address of its own, and the main
// window of a profile that names them, with tovik's live streams.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "MainWindowFixture.h"
#include "support/WaitFor.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/view/MultiChannelView.h"

namespace main_test {

inline constexpr uint32_t kEnabled = CHANNEL_SIGNAL_ENABLEFLAG;

// Starts a simulated DVR for each (name, cameras), each on a loopback address
// of its own and all on one port, with every camera enabled, and names them in
// the profile's first slots; `uuid` gives slot i its UUID.
inline std::vector<std::unique_ptr<dvrsim::DvrServer>> StartLoopbackDvrs(
    CMS_CONFIG& config, const std::vector<std::pair<std::string, int>>& dvrs,
    const std::function<std::string(std::size_t)>& uuid) {
    std::vector<std::unique_ptr<dvrsim::DvrServer>> servers;
    int port = 0;
    for (std::size_t i = 0; i < dvrs.size(); ++i) {
        dvrsim::DeviceState state;
        state.name = dvrs[i].first;
        state.channels = dvrs[i].second;
        state.apiVersion = "7.43";
        auto server = std::make_unique<dvrsim::DvrServer>(state, port, "127.0.0." + std::to_string(i + 1));
        EXPECT_TRUE(server->Start());
        port = server->Port();  // the others take the same port on their own address
        for (int c = 0; c < state.channels; ++c) server->Live().SetStatusWord(c, kEnabled);
        servers.push_back(std::move(server));
    }
    for (int i = 0; i < 3; ++i) config.DVR[i] = DVR_CONFIG{};
    for (std::size_t i = 0; i < dvrs.size(); ++i) {
        DVR_CONFIG& slot = config.DVR[i];
        slot.NAME = dvrs[i].first;
        slot.IP = servers[i]->Address();
        slot.PORT = servers[i]->Port();
        slot.USER_NAME = "admin";
        slot.USER_PASSWD = "admin";
        slot.ENABLED = 1;
        slot.UUID = uuid(i);
        slot.CAM_COUNT = dvrs[i].second;
        for (int c = 0; c < slot.CAM_COUNT; ++c) slot.ALIAS_NAME[c] = slot.NAME + " " + std::to_string(c + 1);
    }
    config.DVR_COUNT = static_cast<int>(dvrs.size());
    return servers;
}

// Moves the mouse over a grid position, as the operator does.
inline void HoverCell(tovik::view::MultiChannelView* view, int position) {
    const QPoint at = view->CellRect(position).center();
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// Simulated DVRs, each on a loopback address of its own, and the main
// window of a profile that names them.
struct LoopbackFixture : main_test::MainFixture {
    explicit LoopbackFixture(std::vector<std::pair<std::string, int>> dvrs = {{"Lobby", 16}}) {
        servers = StartLoopbackDvrs(*config, dvrs, [](std::size_t i) { return "uuid-" + std::to_string(i); });
        displays = {{0, 0, 1920, 1080}};
        adjust = [](cmsmain::MainWindowServices& s) {
            s.streams = [](IRemoteMonitorStream** out) {
                auto stream = platform::MakeComObject<RemoteMonitorStream>();
                if (!stream) return E_FAIL;
                *out = stream.detach();
                return S_OK;
            };
        };
    }
    ~LoopbackFixture() {
        if (window) Quit();
        for (auto& s : servers) s->Stop();
    }

    TFORM_Main* Show() {
        TFORM_Main* w = OpenAndShow();
        view = qobject_cast<tovik::view::MultiChannelView*>(w->VCL_MonitorWidget);
        return w;
    }
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return velmora::test::WaitFor(done, limit);
    }
    bool Connected(int dvr) {
        return Until([&] { return window->GetDvrNode(dvr) && window->GetDvrNode(dvr)->childCount() > 0; });
    }
    // Lets the window's 800 ms view timer run out.
    void AdvanceViewTimer() {
        clock.Advance(std::chrono::milliseconds(cmsmain::kViewApplyDelayMs));
        QApplication::processEvents();
    }
    // Drops the tree's camera on the grid position, as the operator does.
    void Drop(int dvr, int camera, int position) {
        window->TREEVIEW_Server->setCurrentItem(window->GetCameraNode(dvr, camera));
        window->TREEVIEW_ServerStartDrag();
        ASSERT_TRUE(window->VCL_MonitorDragOver(window->TREEVIEW_Server));
        HoverAt(position);
        window->VCL_MonitorDragDrop();
    }
    void HoverAt(int position) { HoverCell(view, position); }
    void DoubleClick(int position) {
        const QPoint at = view->CellRect(position).center();
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &twice);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    }
    // The marks the simulator drew into the picture a window shows.
    std::optional<dvrsim::FrameMarks> Marks(int ch) const {
        const CChannelCanvas& c = view->Canvas(ch);
        if (c.windowState != STATUS_PLAY || c.cameraStatus != CAMERA_STATUS_NORMAL) return std::nullopt;
        // The marks sit on a grid of 88 x 60 dots whatever the size: read
        // them from the picture brought back to whole dots.
        const QImage grey = c.bitmap.convertToFormat(QImage::Format_Grayscale8)
                                .scaled(352, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        dvrsim::FrameMarks marks;
        if (!dvrsim::ReadFrameMarks(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), marks)) {
            return std::nullopt;
        }
        return marks;
    }
    // The resolutions the DVR was asked to play a camera at, in order.
    std::vector<std::string> Resolutions(int dvr, int camera) const {
        std::vector<std::string> out;
        for (const auto& e : servers[dvr]->Requests("/qaxil/crm/control/config")) {
            if (e.Header("Camera") == std::to_string(camera)) out.push_back(e.Header("Resolution"));
        }
        return out;
    }
    std::vector<int> Played(int dvr) const {
        std::vector<int> cameras;
        for (const auto& p : servers[dvr]->Live().PlayedCameras()) cameras.push_back(p.camera);
        std::sort(cameras.begin(), cameras.end());
        return cameras;
    }

    std::vector<std::unique_ptr<dvrsim::DvrServer>> servers;
    tovik::view::MultiChannelView* view = nullptr;
};

}  // namespace main_test
