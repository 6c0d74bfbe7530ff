// The main window's events: LogEvent and the two running lists, the device
// handlers' log rows and alarm sounds, the connection states, the analytics
// overlays, the half-second refresh and the trimming of the event tables.
#include "cmsmain/TFORM_Main.h"

#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "cmsmain/DvrTree.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/LogSearch.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "controls/TImageBtn.h"
#include "tovik/typelib/IRemoteMonitorStream.h"

Q_DECLARE_LOGGING_CATEGORY(lcMain)

namespace {

// The list columns the writers fill.
enum EventColumn { kEventNumber, kEventIcon, kEventTime, kEventDvrTime, kEventDvr, kEventCamera, kEventType,
                   // kEventColumns comes last and so counts the columns; AddMonitorEventRow sizes
                   // its row with it, and the order here is the order of the cells.
                   kEventMessage, kEventMemo, kEventColumns };
enum ConnectColumn { kConnectNumber, kConnectTime, kConnectMessage, kConnectColumns };

}  // namespace

// The tour code shares these ids: Setup2Click shows IDS_117. LogEvent fills the placeholders from
// the line's arguments, so a changed text has to keep their number, order and kinds: IDS_119 takes
// a number, a text, a number and a text.
void RegisterStatusTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"IDS_12", "Server Disable"},
        {"IDS_13", "Server Reach Litmited"},
        {"IDS_15", "QAXIL Version Error"},
        {"IDS_16", "DVR Stop ,Net Disconnected"},
        {"IDS_17", "JPEG-MODE"},
        {"IDS_18", "Network Error #1"},
        {"IDS_38", "Motion"},
        {"IDS_39", "DI"},
        {"IDS_40", "DO"},
        {"IDS_41", "PTZ"},
        {"IDS_42", "Signal"},
        {"IDS_43", "Record"},
        {"IDS_44", "POS"},
        {"IDS_45", "Camera"},
        {"IDS_46", "GC"},
        {"IDS_47", "Clear"},
        {"IDS_48", "Set"},
        {"IDS_58", "STOP"},
        {"IDS_69", "Enter System Setup"},
        {"IDS_70", "Leave System Setup"},
        {"IDS_82", "NO."},
        {"IDS_83", "DVR NAME"},
        {"IDS_84", "RECEIVE SIZE"},
        {"IDS_85", "FRAMES"},
        {"IDS_86", "DVR FPS"},
        {"IDS_87", "BW"},
        {"IDS_88", "STATUS"},
        {"IDS_89", "ADDRESS"},
        {"IDS_90", "PORT"},
        {"IDS_91", "ENABLED"},
        {"IDS_92", "CAMERAS"},
        {"IDS_93", "No Data"},
        {"IDS_94", "CH."},
        {"IDS_95", "CAMERA NAME"},
        {"IDS_96", "DVR/CAMERA"},
        {"IDS_97", "FPS"},
        {"IDS_98", "EVENTS"},
        {"IDS_99", "ICON"},
        {"IDS_100", "DATETIME"},
        {"IDS_101", "DVR TIME"},
        {"IDS_102", "DVR.NO"},
        {"IDS_103", "DEV.NO"},
        {"IDS_104", "TYPE"},
        {"IDS_105", "MESSAGE"},
        {"IDS_106", "USERMEMO"},
        {"IDS_107", " k/sec"},
        {"IDS_108", "Enable"},
        {"IDS_109", "Disable"},
        {"IDS_111", "/ Camera: "},
        {"IDS_112", "Connecting"},
        {"IDS_113", "Connected"},
        {"IDS_114", "Clear Monitor Log"},
        {"IDS_115", "Clear Connect Log"},
        {"IDS_117", "No available server"},
        {"IDS_119", "DVR#%d:%s: Motion Event Detected on Camera:[%d]%s"},
        {"IDS_120", "DVR#%d:%s: Motion Event Stop on Camera:[%d]%s"},
        {"IDS_121", "DVR#%d:%s: DI:[%d]%s alarm on"},
        {"IDS_122", "DVR#%d:%s: DI:[%d]%s alarm off"},
        {"IDS_123", "DVR#%d:%s: DO:[%d]%s alarm on"},
        {"IDS_124", "DVR#%d:%s: DO:[%d]%s alarm off"},
        {"IDS_125", "DVR#%d:%s: No Signal on Camera:[%d]%s"},
        {"IDS_126", "DVR#%d:%s: Signal fail on Camera:[%d]%s"},
        {"IDS_129", "DVR#%d:%s: Camera :[%d]%s Enable"},
        {"IDS_130", "DVR#%d:%s: Camera:[%d]%s Disable"},
        {"IDS_131", "DVR#%d:%s: Signal success detect on Camera:[%d]%s"},
        {"IDS_132", "DVR# [%d] %s: found"},
        {"IDS_133", "DVR# [%d] %s: Connecting"},
        {"IDS_134", "DVR# [%d] %s: Connected"},
        {"IDS_135", "DVR# [%d] %s is Disabled"},
        {"IDS_136", "DVR# [%d] %s: Hello Connect Error"},
        {"IDS_137", "DVR# [%d] %s: JPEGMODE"},
        {"IDS_138", "DVR# [%d] %s: Disconnected"},
        {"IDS_139", "DVR# [%d] %s: resource limited"},
        {"IDS_140", "DVR# [%d] %s: Not a Support DVR!"},
        {"IDS_141", "DVR# [%d] %s: Auth Fail!"},
        {"IDS_142", "DVR# [%d] %s: Version mismatch!"},
        {"IDS_143", "DVR# [%d] %s: DVR Service Stop or Network Disconnected"},
        {"IDS_144", "DVR# [%d] %s: Connect Timeout"},
        {"IDS_145", "DVR# [%d] %s: DVR not available!"},
        {"IDS_146", "DVR# [%d] %s: Server Internal Error"},
        {"IDS_147", "DVR# [%d] %s Retry %d Times"},
        {"IDS_148", "DVR# [%d] %s Retry Stop"},
        {"IDS_149", "DVR# [%d] %s: Get DVR infomation retry.."},
        {"IDS_150", "Evenlog Database GC : dvrevent"},
        {"IDS_151", "Evenlog Database GC : cmsevent"},
        {"IDS_152", "User Clear All Log"},
        {"IDS_153", "User Select Refresh"},
        {"IDS_154", "DVR#%d:%s: User Start Motion Event Detect on Camera:%s"},
        {"IDS_155", "DVR#%d:%s: User Stop Motion Event Detect on Camera:%s"},
        {"IDS_160", "DVR#%d:%s: Masking on Camera:[%d]%s"},
        {"IDS_161", "DVR#%d:%s: Scene Change on Camera:[%d]%s"},
        {"IDS_162", "DVR#%d:%s: Line Crossing on Camera:[%d]%s"},
        {"IDS_163", "DVR#%d:%s: Missing Object on Camera:[%d]%s"},
        {"IDS_164", "DVR#%d:%s: Unattended Object on Camera:[%d]%s"},
        {"IDS_165", "DVR#%d:%s: Flow Counting on Camera:[%d]%s"},
        {"IDS_166", "Detection"},
        {"IDS_167", "System"},
    });
}

// ---- LogEvent and the two running lists ----

void TFORM_Main::LogEvent(int kind, int code, int subKind, int detail, int on, int dvr, int camera, int value,
                          int shown, const std::string& text1, const std::string& text2, const std::string& text3,
                          std::int64_t dvrClock) {
    // The braces fill the call by position, so this list has to follow the order of the fields in
    // LogEventCall.
    LogEvent(qenodvr::LogEventCall{kind, code, subKind, detail, on, dvr, camera, value, shown, text1, text2, text3,
                                   dvrClock});
}

// DecideLogEvent works out from the call and the settings what has to happen, and the code after
// it carries that out: clear lists, add rows, write to the database, post notices, raise the
// popup. Callers pass codes and leave the wording to the text ids of the decision.
void TFORM_Main::LogEvent(const qenodvr::LogEventCall& call) {
    qenodvr::LogEventContext context;
    // An event that belongs to no DVR, such as one with dvr -1, has no slot; the range check also
    // keeps a bad index away from the list.
    context.slot = call.dvr >= 0 && call.dvr < MAX_SERVERS ? &(*dvrList_)[call.dvr] : nullptr;
    context.profileName = profileName_;
    context.alarmServer = configSet_.GSM_DATA;
    context.popupsEnabled = registryConfig_.EnableAlarmPopup != 0;
    context.rangeOption = registryConfig_.RangeOption;
    const qenodvr::LogEventDecision decision = qenodvr::DecideLogEvent(call, context);

    // Lists are emptied before the lines are added, so a line that reports the clearing itself
    // stays visible.
    if (decision.clearEventList) ClearEventList();
    if (decision.clearConnectLog) ClearConnectLog();
    for (const qenodvr::LogLine& line : decision.lines) {
        const std::string text = siLang1.FormatList(line.textId, line.args);
        if (line.connectLog) {
            AddConnectLogRow(text);
        } else {
            AddMonitorEventRow(line.dvr, line.camera, line.type, text);
        }
    }
    if (FORM_Event) {
        for (const qenodvr::LogDbRow& r : decision.rows) {
            FORM_Event->WriteLog(r.eventClass, r.code, r.param3, r.param4, r.start, r.server, r.camera, r.value1,
                                 r.value2, r.value3, r.Value4, r.ps, r.dvrtime, r.alarmpopup, 0);
        }
    }
    for (const qenodvr::LogNotice& n : decision.notices) {
        // The notice goes out as a payload of its own because decision is gone when the message is
        // handled.
        PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0, platform::MakePayload<SMS_MSG>(SMS_MSG{n.text, n.kind, n.dvr, n.channel}));
    }
    if (decision.popupDue && !PopupHeldBack() && FORM_AlarmPopup) {
        // The DVR list is handed over even with the box unchecked; the box governs just the
        // showing, which is given the window's own rectangle.
        FORM_AlarmPopup->SetServerList(dvrList_.get());
        if (CHECKBOX_Alarmpopup->isChecked()) FORM_AlarmPopup->ShowAt(x(), y(), width(), height());
    }
}

bool TFORM_Main::PopupHeldBack() const {
    // While the operator is in the setup, the playback or the snapshot, no
    // popup comes up over it.
    for (const char* name : {"IMAGEBTN_Setup", "IMAGEBTN_Playback", "IMAGEBTN_SnapShot"}) {
        const auto* button = findChild<TImageBtn*>(name);
        if (button && button->Down()) return true;
    }
    return false;
}

// Adds one line to the event list and notes its camera beside it. A kind outside 0 to 15 is
// dropped without a row. The icon, DVR time and memo cells stay empty.
void TFORM_Main::AddMonitorEventRow(int dvr, int camera, int kind, const std::string& message) {
    if (kind < 0 || kind > 15) return;
    const char* kindId = qenodvr::RowTypeTextId(kind);
    // Taken before the append: with a count of 40 the new row gets number 41.
    const std::int64_t n = m_EventRing->Count();
    QStringList cells(kEventColumns);
    cells[kEventNumber] = QString::number(n + 1);
    cells[kEventTime] = LABEL_Time->text();
    // Indexes count from 0 and the list from 1, so camera 4 reads 5 and -1 reads 0.
    cells[kEventDvr] = QString::number(dvr + 1);
    cells[kEventCamera] = QString::number(camera + 1);
    cells[kEventType] = kindId ? siLang1.q(kindId) : QString();
    cells[kEventMessage] = QString::fromStdString(message);
    const int row = m_EventRing->Append(cells);
    // m_EventRowCamera runs parallel to the ring by row. A ring hands out its rows again, so the
    // record has to be written for each new line, or marked invalid when no camera belongs to it;
    // otherwise it would still point at the camera of the older line.
    qenodvr::EventRowCamera& record = m_EventRowCamera[static_cast<std::size_t>(row)];
    if (dvr == -1 || camera == -1) {
        record.valid = 0;
    } else {
        record = {1, dvr, camera};
    }
    // With the tag at 1 the list follows the newest row; with other values the current row is not
    // moved here.
    if (m_EventListTag == 1) STRINGGRID_MonitorEvent->setCurrentIndex(m_EventRing->index(row, 0));
}

void TFORM_Main::AddConnectLogRow(const std::string& text) {
    const std::int64_t n = m_ConnectRing->Count();
    const int row = m_ConnectRing->Append({QString::number(n + 1), LABEL_Time->text(), QString::fromStdString(text)});
    if (m_ConnectLogTag == 1) STRINGGRID_Connectlog->setCurrentIndex(m_ConnectRing->index(row, 0));
}

// Both go together, since a record left behind would tie an emptied row to an old camera.
void TFORM_Main::ClearEventList() {
    m_EventRing->Clear();
    m_EventRowCamera.fill({});
}

void TFORM_Main::ClearConnectLog() { m_ConnectRing->Clear(); }

// ---- device status ----

std::int64_t TFORM_Main::DeviceClock(int dvr) const {
    // 0 stands for no known time: no device, no stream or a failed call.
    CDvrDevice* device = m_Live.Device(dvr);
    unsigned long seconds = 0;
    if (!device || !device->stream || FAILED(device->stream->get_ServerTime(&seconds))) return 0;
    return static_cast<std::int64_t>(seconds);
}

// Turns the difference between two states of a DVR into log rows, sounds and zooms.
// DiffDeviceStatus decides and returns the steps; they are carried out in its order. The input
// points at latest, handled and the window table without copying them, so it serves this one call.
void TFORM_Main::LogDeviceStatus(int dvr, const DEVICE_STATUS& latest, const DEVICE_STATUS& handled) {
    const DVR_CONFIG& slot = (*dvrList_)[dvr];
    qenodvr::StatusDiffInput in;
    in.latest = &latest;
    in.handled = &handled;
    in.cameraCount = slot.CAM_COUNT;
    in.windowOf = &m_CameraWindow[dvr];
    for (int c = 0; c < TOVIK_MAX_CHANNEL; ++c) {
        in.soundSwitches[c] = slot.ALARM_AUDIO[0][c];
        in.logSwitches[c] = slot.SAVE_LOG[0][c];
        in.motionSwitches[c] = slot.MOTION_ALARM[c];
    }
    CDvrDevice* device = m_Live.Device(dvr);
    unsigned long api = 0;
    // A failed call may have left something in api, so it is set back to 0, the value used without
    // a device as well.
    if (device && device->stream && FAILED(device->stream->get_QaxilVersion(&api))) api = 0;
    in.apiVersion = api;
    in.motionSound = registryConfig_.EnableAlarmMotion != 0;
    in.noSignalSound = registryConfig_.EnableAlarmNosignal != 0;
    in.signalFailSound = registryConfig_.EnableAlarmSignalfail != 0;
    in.rangeOption = registryConfig_.RangeOption;
    // Read from the copy that SyncEventZoom keeps; ZoomCameraAuto asks m_EventZoom itself before
    // it acts.
    in.autoZoom = m_EventZoomMode == 1;

    // Read once ahead of the loop, so the rows of one comparison carry the same DVR time.
    const std::int64_t clock = DeviceClock(dvr);
    for (const qenodvr::StatusStep& step : qenodvr::DiffDeviceStatus(in)) {
        switch (step.kind) {
            case qenodvr::StatusStep::Kind::kLog: {
                const qenodvr::StatusLog& l = step.log;
                LogEvent(qenodvr::kLogDevice, l.code, l.subKind, l.detail, l.on, dvr, l.camera, l.value, l.shown, {}, {},
                         {}, clock);
                break;
            }
            case qenodvr::StatusStep::Kind::kSound:
                PlayAlarmSound(step.sound);
                break;
            case qenodvr::StatusStep::Kind::kZoom:
                ZoomCameraAuto(dvr, step.camera);
                break;
        }
    }
}

void TFORM_Main::PlayAlarmSound(qenodvr::AlarmSoundKind kind) {
    // A sound service given with the services takes the place of the machine's own; without an
    // output nothing is played.
    qenodvr::AlarmSounds& sounds = services_.sounds ? *services_.sounds : qenodvr::MachineAlarmSounds();
    if (!sounds.HasOutput()) return;
    switch (kind) {
        case qenodvr::AlarmSoundKind::kMotion: sounds.Play(registryConfig_.AlarmMotion); break;
        case qenodvr::AlarmSoundKind::kNoSignal: sounds.Play(registryConfig_.AlarmNosignal); break;
        case qenodvr::AlarmSoundKind::kSignalFail: sounds.Play(registryConfig_.AlarmSignalfail); break;
        // The disconnect switch is tested here, while LogDeviceStatus hands the switches of the
        // other three sounds to the comparison.
        case qenodvr::AlarmSoundKind::kDisconnect:
            if (registryConfig_.EnableAlarmDisconnect) sounds.Play(registryConfig_.AlarmDisconnect);
            break;
    }
}

void TFORM_Main::HandleDeviceEventLog(CDvrDevice* device, int32_t, EVENT_SOURCE_TYPE, EVENT_TYPE type,
                                      const std::string& text) {
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    const CMS_GSM_DATA& gsm = configSet_.GSM_DATA;
    // A notice needs the general switch and the one of its own type: a warning with SYS_WARN off
    // sends nothing, even with SYS_ERROR on.
    const bool warning = type == EVENT_WARNING && gsm.SYS_WARN;
    const bool error = type == EVENT_ERROR && gsm.SYS_ERROR;
    if (!gsm.ENABLE || (!warning && !error)) return;
    // type has one value, so warning and error are not both true and the choice between two kinds
    // is complete. The last 0 fills the channel, as the message concerns the DVR and names no
    // camera.
    SMS_MSG notice{qenodvr::NoticeText(profileName_, GetDvrName(dvr), text),
                   warning ? qenodvr::kNoticeSystemWarning : qenodvr::kNoticeSystemError, dvr, 0};
    PostSelf(cmsmain::WM_CMS_ALARM_NOTICE, 0, platform::MakePayload<SMS_MSG>(std::move(notice)));
}

// ---- analytics overlays ----

void TFORM_Main::ShowAnalytics(CDvrDevice* device, int32_t camera, int kind) {
    const int dvr = device->index;
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    m_Live.ShowAnalytics(dvr, camera, kind);
}

// The four callers differ in the number alone, which is passed through to the live view; it has to
// stay in step with what that expects.
void TFORM_Main::ShowLineCrossing(CDvrDevice* device, int32_t camera) { ShowAnalytics(device, camera, 0); }

void TFORM_Main::ShowMissingObject(CDvrDevice* device, int32_t camera) { ShowAnalytics(device, camera, 1); }

void TFORM_Main::ShowUnattendedObject(CDvrDevice* device, int32_t camera) { ShowAnalytics(device, camera, 2); }

void TFORM_Main::ShowFlowCounting(CDvrDevice* device, int32_t camera) { ShowAnalytics(device, camera, 3); }

// ---- the half-second refresh ----

void TFORM_Main::TIMER_CalculateTimer() {
    // The count comes from the profile and sets the number of rows updated, so it is held between
    // 0 and MAX_SERVERS; a missing profile counts as 0.
    const int count = config_ ? std::clamp(config_->DVR_COUNT, 0, MAX_SERVERS) : 0;
    if (count == 0) return;
    for (int d = 0; d < count; ++d) UpdateConnectStatusRow(d);
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) UpdateStringGridCH(w, 0);
}

// ---- trimming ----

void TFORM_Main::BUTTON_LogGCClick() {
    if (!FORM_Event) return;
    for (const cmsmain::TrimmedTable& t : cmsmain::TrimEventTables(FORM_Event->Database())) {
        // One event goes out for each trimmed table. The 64-bit row count has to fit an int and is
        // capped: 3000000000 rows are logged as 2147483647.
        LogEvent(qenodvr::kLogStation, 1, 5, t.detail, 1, 0, -1, static_cast<int>(std::min<std::int64_t>(t.rows, INT32_MAX)),
                 1);
    }
}
