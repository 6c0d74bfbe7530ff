/*
 * Prepares the global form pointers, an event database, alarm settings and DVR 0 before any main
 * window exists, then lets a test drive that window and read back what it logged. Show() has to
 * come before Place() and the ring readers, which dereference the window. Connect() and Status()
 * change a stream's data, fire its notification and pump the event loop before they return.
 */
#pragma once

// The main window with its event database, log query window and alarm
// popup, recording alarm sounds and the settings its sounds and popups
// follow.

#include <QApplication>

#include <algorithm>
#include <string>
#include <vector>

#include "../mainwindow/MainWindowFixture.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "platform/RegistryKey.h"
#include "qenodvr-client/libqenodvr/events/AlarmSounds.h"
#include "qenodvr-client/libqenodvr/events/LogRing.h"
#include "tovik/view/MultiChannelView.h"

namespace status_test {

// Play() records the file even while `output` is false, so an entry in `played` shows what the
// caller asked for, whatever HasOutput() answered.
class RecordingSounds final : public qenodvr::AlarmSounds {
public:
    bool HasOutput() override { return output; }
    void Play(const std::string& file) override { played.push_back(file); }
    bool output = true;
    std::vector<std::string> played;
};

struct StatusFixture : main_test::MainFixture {
    StatusFixture() {
        FORM_Event = &events;
        FORM_QueryLog = &queryLog;
        FORM_AlarmPopup = &popup;
        events.OpenEventDatabase(root / profile);
        platform::RegistryKey key;
        key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey);
        for (const char* name : {"EnableAlarmMotion", "EnableAlarmNosignal", "EnableAlarmSignalfail",
                                 "EnableAlarmDisconnect", "EnableAlarmPopup"}) {
            key.WriteString(name, "Y");
        }
        // Each alarm kind gets its own file name, so an entry in `played` tells which kind
        // sounded.
        key.WriteString("AlarmMotion", "motion.wav");
        key.WriteString("AlarmNosignal", "nosignal.wav");
        key.WriteString("AlarmSignalfail", "fail.wav");
        key.WriteString("AlarmDisconnect", "disconnect.wav");
        DVR_CONFIG& lobby = config->DVR[0];
        for (int c = 0; c < 4; ++c) {
            lobby.SAVE_LOG[0][c] = 7;
            lobby.ALARM_AUDIO[0][c] = 7;
        }
        lobby.MOTION_ALARM[2] = 1;
        lobby.DI_COUNT = 4;
        lobby.DI_ALIAS_NAME[0] = "Door";
    }
    ~StatusFixture() {
        // The window goes first, while the forms behind the globals and the sounds it was given
        // still exist; members are destroyed only after this body. Clearing the globals then
        // leaves none pointing at a destroyed form.
        delete window.data();
        FORM_AlarmPopup = nullptr;
        FORM_QueryLog = nullptr;
        FORM_Event = nullptr;
    }

    // `streams`: the devices' live streams; none: recording ones.
    TFORM_Main* Show(qenodvr::StreamFactory streams = {}) {
        cmsmain::MainWindowServices s = Services();
        s.sounds = &sounds;
        if (streams) s.streams = std::move(streams);
        window = new TFORM_Main(nullptr, root, 1, profile, 1, config.get(), s);
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        view = qobject_cast<tovik::view::MultiChannelView*>(window->VCL_MonitorWidget);
        return window;
    }
    TFORM_Main* w() { return window.data(); }
    // The profile's alarm server on, with or without the system warnings.
    void AlarmServer(bool systemWarnings) {
        CMS_CONFIG_SET set;
        set.GSM_DATA.ENABLE = true;
        set.GSM_DATA.SYS_WARN = systemWarnings;
        WriteViews(set);
    }
    void Run() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void Connect(int dvr) {
        // The state is set before the notification fires, so a handler that reads it already finds
        // the stream ready.
        streams[dvr]->state = STREAM_STATE_READY;
        streams[dvr]->FireStatusInfo(RMMSG_I_DATALINK_SUCCEEDED, 0);
        Run();
    }
    void Place(int dvr, int camera, int window) {
        // The parameter `window` hides the member of that name, so the main window is reached
        // through w().
        w()->AssignCameraToWindow(dvr, camera, w()->CameraAlias(dvr, camera), window);
    }
    // A new status of the DVR, as its stream reports it.
    void Status(int dvr, const std::function<void(DEVICE_STATUS&)>& change) {
        // The status is edited in place, so fields that `change` leaves alone keep their values
        // from earlier calls.
        change(streams[dvr]->status);
        streams[dvr]->FireDeviceStatusChanged();
        Run();
    }
    std::vector<std::string> EventMessages() const {
        std::vector<std::string> out;
        const qenodvr::LogRing* ring = window->m_EventRing;
        for (int r = 0; r < ring->rowCount(); ++r) out.push_back(ring->Cell(r, 7).toStdString());
        return out;
    }
    std::vector<std::string> ConnectLines() const {
        std::vector<std::string> out;
        const qenodvr::LogRing* ring = window->m_ConnectRing;
        // An empty ring yields no lines, whatever its rowCount() says.
        if (ring->Count() == 0) return out;
        for (int r = 0; r < ring->rowCount(); ++r) out.push_back(ring->Cell(r, 2).toStdString());
        return out;
    }
    std::vector<cms::EventRow> Rows(bool station) {
        cms::EventSearch all;
        all.from = {2000, 1, 1, 0, 0, 0};
        all.to = {2100, 1, 1, 0, 0, 0};
        all.includeCmsEvents = true;
        all.param1 = station ? 3 : 1;
        std::vector<cms::EventRow> rows = events.Database().SearchEvents(all);
        // Sorting by id gives tests a fixed order, independent of how the search returns its rows.
        std::sort(rows.begin(), rows.end(), [](const cms::EventRow& a, const cms::EventRow& b) { return a.id < b.id; });
        return rows;
    }

    TFORM_Event events;
    TFORM_QueryLog queryLog;
    TFORM_AlarmPopup popup;
    RecordingSounds sounds;
    // Null until Show(), and still null after it if the monitor widget is not a MultiChannelView.
    tovik::view::MultiChannelView* view = nullptr;
};

}  // namespace status_test
