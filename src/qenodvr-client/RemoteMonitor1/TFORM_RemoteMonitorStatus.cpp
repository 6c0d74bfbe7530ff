// The monitor window's status half: the devices' status passes and their
// events in the window's own "DVR Event" list, the status grids with their
// menus and hints, the camera menu's motion switch, the blinking event tab,
// the analytics overlays, the output answers and minimising.
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

#include <QAction>
#include <QCursor>
#include <QDrag>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/OutputStatusTexts.h"
#include "qenodvr-client/libqenodvr/StatusGrids.h"
#include "tovik/view/CameraMime.h"

namespace {

// The placeholders must match the values LogEvent passes. The texts with [%d]%s take four: device
// number, device name, camera number and camera name. IDS_154 and IDS_155 take three, without the
// camera number, and the DI and DO texts end their values with the input or output number.
void RegisterStatusTexts() {
    platform::RegisterTexts("TFORM_RemoteMonitor", {
        {"IDS_58", "STOP"},
        {"IDS_85", "FRAMES"},
        {"IDS_94", "CH."},
        {"IDS_95", "CAMERA NAME"},
        {"IDS_97", "FPS"},
        {"IDS_107", " k/sec"},
        {"IDS_110", "Not Set"},
        {"IDS_112", "Connecting"},
        {"IDS_113", "Connected"},
        {"IDS_119", "DVR#%d:%s: Motion Event Detected on Camera:[%d]%s"},
        {"IDS_120", "DVR#%d:%s: Motion Event Stop on Camera:[%d]%s"},
        {"IDS_121", "DVR#%d:%s: DI:[%d] alarm on"},
        {"IDS_122", "DVR#%d:%s: DI:[%d] alarm off"},
        {"IDS_123", "DVR#%d:%s: DO:[%d] alarm on"},
        {"IDS_124", "DVR#%d:%s: DO:[%d] alarm off"},
        {"IDS_125", "DVR#%d:%s: No Signal on Camera:[%d]%s"},
        {"IDS_126", "DVR#%d:%s: Signal fail on Camera:[%d]%s"},
        {"IDS_127", "DVR#%d:%s: Record Start on Camera:[%d]%s"},
        {"IDS_128", "DVR#%d:%s: Record Stop on Camera:[%d]%s"},
        {"IDS_129", "DVR#%d:%s: Camera :[%d]%s Enable"},
        {"IDS_130", "DVR#%d:%s: Camera:[%d]%s Disable"},
        {"IDS_131", "DVR#%d:%s: Signal success detect on Camera:[%d]%s"},
        {"IDS_152", "User Clear All Log"},
        {"IDS_154", "DVR#%d:%s: User Start Motion Event Detect on Camera:%s"},
        {"IDS_155", "DVR#%d:%s: User Stop Motion Event Detect on Camera:%s"},
        {"IDS_163", "DVR#%d:%s: Masking on Camera:[%d]%s"},
        {"IDS_164", "DVR#%d:%s: Scene Change on Camera:[%d]%s"},
        {"IDS_165", "DVR#%d:%s: Line Crossing on Camera:[%d]%s"},
        {"IDS_166", "DVR#%d:%s: Missing Object on Camera:[%d]%s"},
        {"IDS_167", "DVR#%d:%s: Unattended Object on Camera:[%d]%s"},
        {"IDS_168", "DVR#%d:%s: Flow Counting on Camera:[%d]%s"},
        {"IDS_204", "Unknow Error"},
        {"IDS_205", "Network Error"},
        {"IDS_206", "Authority Error"},
        {"IDS_207", "Command Error"},
        {"IDS_208", "No Operating Authority"},
        {"IDS_209", "Parameter Error"},
        {"IDS_210", "No Device Support"},
        {"IDS_211", "Event Interval Is  Small than 1 sec"},
        {"IDS_212", "DO ERROR"},
    });
}

// Serves both as the height of the label row and as the top of the channel grid, so the two cannot
// overlap when it is changed.
constexpr int kStatusLabelHeight = 20;

}  // namespace

// ---- the controls ----

void TFORM_RemoteMonitor::BuildStatusControls() {
    RegisterStatusTexts();
    qenodvr::StyleStatusGrid(STRINGGRID_MonitorEvent, qenodvr::StatusGridKind::kEvents);
    qenodvr::StyleStatusGrid(STRINGGRID_CH, qenodvr::StatusGridKind::kChannels);
    qenodvr::StyleStatusGrid(STRINGGRID_Connectlog, qenodvr::StatusGridKind::kConnectLog);

    // A press on an event row takes its camera and drags it at once.
    new qenodvr::GridMouse(
        STRINGGRID_MonitorEvent,
        [this](QMouseEvent* e) {
            const QModelIndex index = STRINGGRID_MonitorEvent->indexAt(e->position().toPoint());
            // The pressed row is made current first because STRINGGRID_MonitorEventMouseDown takes
            // its row from the current index, not from the mouse position.
            if (index.isValid()) STRINGGRID_MonitorEvent->setCurrentIndex(index);
            if (!STRINGGRID_MonitorEventMouseDown(e->button())) return e->button() == Qt::RightButton;
            const int current = STRINGGRID_MonitorEvent->currentIndex().row();
            // No range test is needed at this point: the handler returned true, which it does only
            // for a row inside the table with a valid camera.
            const qenodvr::EventRowCamera& row = m_EventRowCamera[static_cast<std::size_t>(current)];
            auto* drag = new QDrag(STRINGGRID_MonitorEvent);
            drag->setMimeData(tovik::view::MakeCameraMimeData({row.dvr, row.camera}));
            // exec returns when the drag is over. A drop on the view takes its camera from
            // m_PreviewDvr and m_PreviewCamera, which the handler set through SelectPreviewCamera,
            // so that call has to come before the drag.
            drag->exec(Qt::CopyAction);
            return true;
        },
        {});
    for (QAbstractItemView* grid : std::initializer_list<QAbstractItemView*>{STRINGGRID_CH, STRINGGRID_Connectlog}) {
        new qenodvr::GridMouse(grid, {}, [grid](QMouseEvent* e) { qenodvr::HintFromCell(grid, e->position().toPoint()); });
    }

    // The connection labels above the channel grid.
    QWidget* page = STRINGGRID_CH->parentWidget();
    // The loop runs over the addresses of the members, so each new label is stored in the window
    // itself and not in a loop copy.
    for (QLabel** label : {&LABEL_ConnectionReceived, &LABEL_ConnectionFrameCount, &LABEL_ConnectionFPS,
                           &LABEL_ConnectionBandwidth, &LABEL_ConnectionStatus}) {
        *label = new QLabel(page);
    }
    LABEL_ConnectionReceived->setObjectName("LABEL_ConnectionReceived");
    LABEL_ConnectionFrameCount->setObjectName("LABEL_ConnectionFrameCount");
    LABEL_ConnectionFPS->setObjectName("LABEL_ConnectionFPS");
    LABEL_ConnectionBandwidth->setObjectName("LABEL_ConnectionBandwidth");
    LABEL_ConnectionStatus->setObjectName("LABEL_ConnectionStatus");

    // Each brace list gives its callbacks in the same order: menu about to open, on, off, clear
    // all. Swapping two entries would still compile, since they have the same shape.
    const qenodvr::StatusGridMenus menus = qenodvr::BuildStatusGridMenus(
        this, STRINGGRID_Connectlog,
        {[this] { POPUOMENU_MonitorEventPopup(); }, [this] { On1Click(); }, [this] { Off1Click(); },
         [this] { ClearAll1Click(); }},
        {[this] { POPUPMENU_ConnectLogPopup(); }, [this] { On2Click(); }, [this] { Off2Click(); },
         [this] { ConnectLogClearAllClick(); }});
    POPUOMENU_MonitorEvent = menus.events.menu;
    On1 = menus.events.on;
    Off1 = menus.events.off;
    ClearAll1 = menus.events.clearAll;
    POPUPMENU_ConnectLog = menus.connectLog.menu;
    On2 = menus.connectLog.on;
    Off2 = menus.connectLog.off;
    ConnectLogClearAll = menus.connectLog.clearAll;

    MotionDetect = new QMenu("Motion Detect", POPUPMENU_Camera);
    MotionDetect->setObjectName("MotionDetect");
    // The submenu goes in ahead of StopAll1, so the camera menu and that action must have been
    // built before this method runs.
    POPUPMENU_Camera->insertMenu(StopAll1, MotionDetect);
    On3 = qenodvr::AddMenuAction(MotionDetect, "On3", "On", true);
    Off3 = qenodvr::AddMenuAction(MotionDetect, "Off3", "Off", true);
    // aboutToShow fires before the menu is drawn, so the ticks are set for the window just clicked
    // and not left over from the one before.
    connect(POPUPMENU_Camera, &QMenu::aboutToShow, this, [this] { POPUPMENU_CameraPopup(); });
    connect(On3, &QAction::triggered, this, [this] { On3Click(); });
    connect(Off3, &QAction::triggered, this, [this] { Off3Click(); });

    // These buttons are created by BuildLiveControls, which must have run already. Minimize and
    // Playback share one handler, and both minimise the window.
    IMAGEBTN_Minimize->OnClick = [this](QObject*) { IMAGEBTN_MinimizeClick(); };
    IMAGEBTN_Playback->OnClick = [this](QObject*) { IMAGEBTN_MinimizeClick(); };
}

void TFORM_RemoteMonitor::ArrangeStatusPage() {
    QWidget* page = STRINGGRID_CH->parentWidget();
    // The last label stands for all five: they are created together, so a layout request that
    // comes before BuildStatusControls is ignored.
    if (!page || !LABEL_ConnectionStatus) return;
    const int w = page->width();
    int x = 0;
    for (QLabel* label : {LABEL_ConnectionReceived, LABEL_ConnectionFrameCount, LABEL_ConnectionFPS,
                          LABEL_ConnectionBandwidth, LABEL_ConnectionStatus}) {
        // Whole-number division leaves a few pixels free at the right: on a page 503 wide each
        // label gets 100 and the last one ends at 500.
        label->setGeometry(x, 0, w / 5, kStatusLabelHeight);
        x += w / 5;
    }
    // On a page lower than the label row the grid gets height 0 and not a negative one.
    STRINGGRID_CH->setGeometry(0, kStatusLabelHeight, w, std::max(0, page->height() - kStatusLabelHeight));
}

// ---- the grids' contents ----

void TFORM_RemoteMonitor::InitStatusGrids() {
    // The designed shares, widened where a header, the "No Data" row or a
    // date and time would be cut at this width.
    auto headers = [this](QAbstractItemView* grid, int W, std::initializer_list<std::pair<const char*, double>> columns,
                          const std::vector<QStringList>& cellTexts) {
        // The cast fits both kinds of grid, because QTableWidget derives from QTableView. The
        // header texts, however, are set in two ways: through the LogRing model for the two logs,
        // and through header items for the channel grid.
        auto* table = qobject_cast<QTableView*>(grid);
        std::vector<int> designed;
        QStringList titles;
        int c = 0;
        for (auto [id, share] : columns) {
            if (auto* ring = qobject_cast<qenodvr::LogRing*>(grid->model())) {
                ring->SetHeader(c, siLang1.q(id));
            } else if (auto* widget = qobject_cast<QTableWidget*>(grid)) {
                widget->setHorizontalHeaderItem(c, new QTableWidgetItem(siLang1.q(id)));
            }
            // The share is cut to whole pixels: 0.25 of a page 410 wide gives 102. A share of 0
            // stays 0, which marks the column as one to hide.
            designed.push_back(static_cast<int>(W * share));
            titles << siLang1.q(id);
            ++c;
        }
        if (!table) return;
        const std::vector<int> widths = qenodvr::FitStatusColumns(grid, designed, titles, cellTexts);
        for (c = 0; c < static_cast<int>(widths.size()); ++c) {
            table->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
            // Hiding is set in both directions, so a column that had width 0 on an earlier call
            // comes back once it is given a width.
            table->setColumnHidden(c, widths[static_cast<std::size_t>(c)] == 0);
        }
    };
    headers(STRINGGRID_CH, std::max(0, STRINGGRID_CH->width()),
            {{"IDS_94", 0.05}, {"IDS_95", 0.7}, {"IDS_85", 0.1}, {"IDS_97", 0.15}}, {});
    // Fractions of the event page; they add up to 1.1 and hide the icon,
    // DVR time, DVR number and memo columns. The DATETIME columns take the
    // clock's whole date and time, which their share of a narrow page cut.
    const int page = std::max(0, PAGECONTROL_Log->widget(0)->width());
    // The lists passed with this hold sample texts by column, in column order. The first column
    // must fit the "No Data" row, and the date column the widest date and time; an empty list asks
    // for nothing beyond the header.
    const QStringList noData{siLang1.q("IDS_93")};
    headers(STRINGGRID_MonitorEvent, page,
            {{"IDS_82", 0.05}, {"IDS_99", 0}, {"IDS_100", 0.15}, {"IDS_101", 0}, {"IDS_102", 0}, {"IDS_103", 0.1},
             {"IDS_104", 0.1}, {"IDS_105", 0.7}, {"IDS_106", 0}},
            {noData, {}, {qenodvr::WidestDateTimeText(STRINGGRID_MonitorEvent)}});
    headers(STRINGGRID_Connectlog, page, {{"IDS_82", 0.1}, {"IDS_100", 0.25}, {"IDS_105", 0.65}},
            {noData, {qenodvr::WidestDateTimeText(STRINGGRID_Connectlog)}});
    m_EventRing->SetEmptyText(siLang1.q("IDS_93"));
    m_ConnectRing->SetEmptyText(siLang1.q("IDS_93"));
    // Rewrites each channel row without selecting it, so setting up the grids does not move the
    // operator's current row.
    for (int r = 0; r < TOVIK_MAX_CHANNEL; ++r) UpdateStringGridCH(r, false);
}

// Fills one row from the camera code of the window with the same number. Rows the grid does not
// have yet are skipped, so this may be called before the grid has its full number of rows.
void TFORM_RemoteMonitor::UpdateStringGridCH(int row, bool select) {
    if (row < 0 || row >= TOVIK_MAX_CHANNEL || row >= STRINGGRID_CH->rowCount()) return;
    qenodvr::SetGridCell(STRINGGRID_CH, row, 0, QString::number(row + 1));
    const int32_t code = m_WindowCode[row];
    if (!qenodvr::HoldsCamera(code)) {
        qenodvr::SetGridCell(STRINGGRID_CH, row, 1, siLang1.q("IDS_110"));
        qenodvr::SetGridCell(STRINGGRID_CH, row, 2, QString());
        qenodvr::SetGridCell(STRINGGRID_CH, row, 3, QString());
    } else {
        const int dvr = qenodvr::CodeDvr(code);
        const int camera = qenodvr::CodeCamera(code);
        // The range tests come first because they guard the table lookup at the end. A window can
        // hold a code while the view table does not count the camera as shown, and its name cell
        // then reads as not set.
        const bool shown = dvr >= 0 && dvr < MAX_SERVERS && camera >= 0 && camera < TOVIK_MAX_CHANNEL &&
                           m_ViewCH[dvr][camera] >= 1;
        qenodvr::SetGridCell(STRINGGRID_CH, row, 1,
                             shown ? QString::fromStdString(m_Live.CameraAlias(dvr, camera)) : siLang1.q("IDS_110"));
        STREAM_STATUS status{};
        CDvrDevice* device = m_Live.Device(dvr);
        // The tests run left to right, so the stream is asked only when device and stream exist.
        // After a failure the status is zeroed again, in case the call had filled part of it, and
        // the row shows zeros.
        if (!device || !device->stream || camera < 0 || camera >= TOVIK_MAX_CHANNEL ||
            FAILED(device->stream->StreamStatusGet(&status))) {
            status = STREAM_STATUS{};
        }
        // A camera out of range has already been given a zeroed status above, so the clamp only
        // keeps the index inside the array; it never shows another camera's figures.
        const int c = std::clamp(camera, 0, TOVIK_MAX_CHANNEL - 1);
        qenodvr::SetGridCell(STRINGGRID_CH, row, 2, QString::number(status.CamStatus[c].Frames));
        qenodvr::SetGridCell(STRINGGRID_CH, row, 3, qenodvr::Fixed2(status.CamStatus[c].FPS));
    }
    if (select) STRINGGRID_CH->setCurrentCell(row, 0);
}

// There is one set of labels for all the devices, so they show the device this was last called
// for. A missing device or stream shows zeros and the stopped text.
void TFORM_RemoteMonitor::UpdateConnectStatus(int dvr) {
    CDvrDevice* device = m_Live.Device(dvr);
    STREAM_STATUS status{};
    STREAM_STATE state = STREAM_STATE_STOP;
    // The figures and the state are asked for separately, so a failure of one leaves the other
    // usable.
    if (!device || !device->stream || FAILED(device->stream->StreamStatusGet(&status))) status = STREAM_STATUS{};
    if (!device || !device->stream || FAILED(device->stream->get_StreamState(&state))) state = STREAM_STATE_STOP;
    LABEL_ConnectionReceived->setText(QString::number(status.TotalReceivedBytes / 1000) + "k");
    LABEL_ConnectionFrameCount->setText(QString::number(status.TotalFrames));
    LABEL_ConnectionFPS->setText(qenodvr::Fixed2(status.TotalFPS));
    LABEL_ConnectionBandwidth->setText(qenodvr::Fixed2(status.StreamBandwidth) + siLang1.q("IDS_107"));
    // Connecting and ready have texts of their own, and any other state reads as stopped.
    const char* id = state == STREAM_STATE_CONNECTING ? "IDS_112" : state == STREAM_STATE_READY ? "IDS_113" : "IDS_58";
    LABEL_ConnectionStatus->setText(siLang1.q(id));
}

void TFORM_RemoteMonitor::TIMER_CalculateTimer() {
    // The channel grid is refreshed once per device, as in the main window.
    for (std::size_t d = 0; d < m_DvrDevices.size(); ++d) {
        UpdateConnectStatus(static_cast<int>(d));
        for (int r = 0; r < TOVIK_MAX_CHANNEL; ++r) UpdateStringGridCH(r, false);
    }
}

// Blinks the event tab while bit 0 is set in the handled status of a camera that has a window. The
// return after the first match matters: with a toggle per camera, two active cameras would cancel
// each other out within one tick.
void TFORM_RemoteMonitor::TIMER_CheckTimer() {
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_WindowCode[w];
        if (!qenodvr::HoldsCamera(code) || qenodvr::CodeDvr(code) >= MAX_SERVERS) continue;
        if (m_HandledStatus[qenodvr::CodeDvr(code)].ChannelStatus[qenodvr::CodeCamera(code)] & 1) {
            eventTabHighlight_ = !eventTabHighlight_;
            // An invalid QColor gives the tab its normal text colour back, so no theme colour has
            // to be remembered.
            PAGECONTROL_Log->tabBar()->setTabTextColor(0, eventTabHighlight_ ? QColor(Qt::red) : QColor());
            return;
        }
    }
    // With the highlight off the colour is normal already, so an idle tick leaves the tab bar
    // alone.
    if (!eventTabHighlight_) return;
    eventTabHighlight_ = false;
    PAGECONTROL_Log->tabBar()->setTabTextColor(0, QColor());
}

// ---- device status ----

void TFORM_RemoteMonitor::HandleDeviceStatusChanged(CDvrDevice* device, const DEVICE_STATUS&,
                                                    const DEVICE_STATUS& current) {
    const int dvr = device->index;
    // The index is used below on tables of MAX_SERVERS entries, so a device outside them is
    // ignored altogether.
    if (dvr < 0 || dvr >= MAX_SERVERS) return;
    const int cameras = m_Live.CameraCount(dvr);
    for (int c = 0; c < cameras; ++c) {
        // The window is noted before the camera is removed, as the lookup would no longer find it
        // afterwards. Cameras without a window are passed over here; HandleDeviceStatus updates
        // their icons.
        const int window = m_Live.WindowOf(dvr, c);
        if (window < 0) continue;
        // Before the first report a camera counts as enabled. A first report with the flag set
        // therefore restarts nothing, while one with the flag clear marks the camera as refused at
        // once.
        const bool was = !statusKnown_[dvr] || (m_LatestStatus[dvr].ChannelStatus[c] & CHANNEL_SIGNAL_ENABLEFLAG);
        const bool is = current.ChannelStatus[c] & CHANNEL_SIGNAL_ENABLEFLAG;
        if (!was && is) {
            // Enabled on the DVR: the camera starts again in its window.
            RemoveCamera(dvr, c);
            AssignCamera(dvr, c, window);
            if (VCL_MonitorWidget) VCL_MonitorWidget->update();
        } else if (was && !is && FindDvrNode(dvr)) {
            SetCameraNodeIcon(dvr, c, qenodvr::kTreeImageCameraRefused);
            UpdateStringGridCH(window, true);
        }
    }
    // The status is stored before the message is posted, because HandleDeviceStatus reads it from
    // this table and gets nothing but the device index.
    m_LatestStatus[dvr] = current;
    statusKnown_[dvr] = true;
    PostDeviceStatus(dvr);
}

// Works through the difference between the last status received and the last one handled. Reports
// that arrive between two passes are merged into one comparison, since only the newest is kept.
void TFORM_RemoteMonitor::HandleDeviceStatus(int dvr) {
    if (dvr < 0 || dvr >= static_cast<int>(m_DvrDevices.size())) return;
    CDvrDevice* device = m_DvrDevices[static_cast<std::size_t>(dvr)];
    long count = 0;
    if (device->stream && FAILED(device->stream->get_CameraCount(&count))) count = 0;
    // A count that does not fit the tables ends the pass with m_HandledStatus unchanged, so the
    // next pass still sees the same differences. A device without a stream has count 0 and goes
    // on.
    if (count < 0 || count > TOVIK_MAX_CHANNEL) return;
    const int cameras = static_cast<int>(count);
    // Both are copies on purpose. The comparison below points to them, and m_HandledStatus is
    // overwritten before that comparison runs; with references it would find no difference.
    const DEVICE_STATUS latest = m_LatestStatus[dvr];
    const DEVICE_STATUS handled = m_HandledStatus[dvr];

    // The grid first, with the device's own motion switches.
    std::array<int32_t, TOVIK_MAX_CHANNEL> switches{};
    for (int c = 0; c < cameras; ++c) switches[c] = device->GetCameraMotion(c);
    m_Live.ShowDeviceStatus(dvr, latest, handled, cameras, switches);
    for (int c = 0; c < cameras; ++c) {
        // Only a change of the enable bit touches the icon. If it was clear and is now set, the
        // icon follows m_ViewCH; the other way round it becomes the refused mark, and an unchanged
        // bit leaves it alone.
        const uint32_t now = latest.ChannelStatus[c];
        const uint32_t old = handled.ChannelStatus[c];
        if ((now & qenodvr::kSignalEnabled) && !(old & qenodvr::kSignalEnabled)) {
            SetCameraNodeIcon(dvr, c, m_ViewCH[dvr][c] > 0 ? qenodvr::kTreeImageCameraShown
                                                            : qenodvr::kTreeImageCameraHidden);
        } else if (!(now & qenodvr::kSignalEnabled) && (old & qenodvr::kSignalEnabled)) {
            SetCameraNodeIcon(dvr, c, qenodvr::kTreeImageCameraRefused);
        }
    }

    // The comparison is the main window's, without per-camera switches:
    // every event is listed and sounds as the settings say.
    qenodvr::StatusDiffInput in;
    in.latest = &latest;
    in.handled = &handled;
    in.cameraCount = cameras;
    in.windowOf = &m_ViewCH[dvr];
    in.motionSwitches = switches;
    unsigned long api = 0;
    // If the version cannot be read it is passed as 0, the same value a device without a stream
    // gets.
    if (device->stream && FAILED(device->stream->get_QaxilVersion(&api))) api = 0;
    in.apiVersion = api;
    in.motionSound = m_Config.EnableAlarmMotion != 0;
    in.noSignalSound = m_Config.EnableAlarmNosignal != 0;
    in.signalFailSound = m_Config.EnableAlarmSignalfail != 0;
    in.rangeOption = m_Config.RangeOption;
    in.autoZoom = m_EventZoom.Mode() == qenodvr::EventZoom::kAuto;
    in.rules.perCameraSwitches = false;
    // Marked as handled before the steps are carried out, so a pass that starts while they run
    // compares with this status and does not report the same events again.
    m_HandledStatus[dvr] = latest;
    for (const qenodvr::StatusStep& step : qenodvr::DiffDeviceStatus(in)) {
        switch (step.kind) {
            case qenodvr::StatusStep::Kind::kLog: {
                const qenodvr::StatusLog& l = step.log;
                remotemonitor::EventCall call;
                call.code = l.code;
                call.shown = l.shown;
                call.value = l.value;
                call.camera = l.camera;
                call.on = l.on;
                // The names differ between the two structures: the step's subKind becomes
                // changedBits and its detail becomes newBits.
                call.changedBits = l.subKind;
                call.newBits = l.detail;
                LogEvent(call, dvr);
                break;
            }
            case qenodvr::StatusStep::Kind::kSound:
                PlayAlarmSound(step.sound);
                break;
            case qenodvr::StatusStep::Kind::kZoom:
                m_EventZoom.ZoomCameraAuto(dvr, step.camera);
                break;
        }
    }
    if (VCL_MonitorWidget) VCL_MonitorWidget->update();
}

void TFORM_RemoteMonitor::PlayAlarmSound(qenodvr::AlarmSoundKind kind) {
    // A sound output handed in through the services takes the place of the machine's own. Without
    // any output the method ends before the switch, so the disconnect sound is skipped as well.
    qenodvr::AlarmSounds& sounds = services_.sounds ? *services_.sounds : qenodvr::MachineAlarmSounds();
    if (!sounds.HasOutput()) return;
    switch (kind) {
        case qenodvr::AlarmSoundKind::kMotion: sounds.Play(m_Config.AlarmMotion); break;
        case qenodvr::AlarmSoundKind::kNoSignal: sounds.Play(m_Config.AlarmNosignal); break;
        case qenodvr::AlarmSoundKind::kSignalFail: sounds.Play(m_Config.AlarmSignalfail); break;
        case qenodvr::AlarmSoundKind::kDisconnect: PlayDisconnectSound(); break;
    }
}

// DecideEventRows turns one event into the rows to list, and an empty result lists nothing. Each
// row names its text and, through args, which values fill the placeholders.
void TFORM_RemoteMonitor::LogEvent(const remotemonitor::EventCall& call, int dvr) {
    using Args = remotemonitor::EventRowLine::Args;
    const std::string name = DeviceName(dvr);
    for (const remotemonitor::EventRowLine& row : remotemonitor::DecideEventRows(call, m_Config.RangeOption)) {
        std::string text;
        switch (row.args) {
            case Args::kCamera:
                // Numbers in the text count from 1: device 0 named "Gate" and camera 2 named
                // "Door" give "DVR#1:Gate: Motion Event Detected on Camera:[3]Door". AddEventRow
                // below still gets the indexes counted from 0.
                text = siLang1.Format(row.textId, {dvr + 1, name, row.camera + 1, m_Live.CameraAlias(dvr, row.camera)});
                break;
            case Args::kNumber: text = siLang1.Format(row.textId, {dvr + 1, name, row.number}); break;
            case Args::kCameraName:
                text = siLang1.Format(row.textId, {dvr + 1, name, m_Live.CameraAlias(dvr, row.camera)});
                break;
        }
        AddEventRow(text, dvr, row.kind, row.camera);
    }
}

// ---- analytics and output answers ----

void TFORM_RemoteMonitor::ShowLineCrossing(CDvrDevice* device, int32_t camera) {
    // The four analytics handlers differ only in the last argument: 0 line crossing, 1 missing
    // object, 2 unattended object, 3 flow counting.
    m_Live.ShowAnalytics(device->index, camera, 0);
}

void TFORM_RemoteMonitor::ShowMissingObject(CDvrDevice* device, int32_t camera) {
    m_Live.ShowAnalytics(device->index, camera, 1);
}

void TFORM_RemoteMonitor::ShowUnattendedObject(CDvrDevice* device, int32_t camera) {
    m_Live.ShowAnalytics(device->index, camera, 2);
}

void TFORM_RemoteMonitor::ShowFlowCounting(CDvrDevice* device, int32_t camera) {
    m_Live.ShowAnalytics(device->index, camera, 3);
}

void TFORM_RemoteMonitor::HandleDoStatus(CDvrDevice*, int32_t status, int32_t, int32_t) {
    const char* text = qenodvr::DoStatusTextId(status);
    // A status that has no text is not reported, so no box is queued for it.
    if (!text) return;
    // Not inside the device's event: its devices may change while the box
    // is up. While the box of an earlier answer is open (found by its
    // translated caption), later ones show nothing.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // Tested when the queued call runs, not when it is queued, so several answers that
            // arrive together still open a single box.
            if (qenodvr::TopLevelWindowTitled(siLang1.q("IDS_212"))) return;
            cmsmain::ShowMessage(this, siLang1(text), siLang1("IDS_212"));
        },
        Qt::QueuedConnection);
}

// ---- the event list's clicks and the lists' menus ----

bool TFORM_RemoteMonitor::STRINGGRID_MonitorEventMouseDown(Qt::MouseButton button) {
    // The right button opens the menu and returns false, as do rows without a camera. True tells
    // the caller that the preview camera is set and a drag may begin.
    if (button == Qt::RightButton) {
        POPUOMENU_MonitorEvent->popup(QCursor::pos());
        return false;
    }
    const int row = STRINGGRID_MonitorEvent->currentIndex().row();
    // An empty list still displays its "No Data" row, which can be pressed, so the ring's count is
    // tested as well as the row number.
    if (m_EventRing->Count() == 0 || row < 0 || row >= remotemonitor::kEventRows) return false;
    const qenodvr::EventRowCamera record = m_EventRowCamera[static_cast<std::size_t>(row)];
    if (!record.valid) return false;
    // Pressing a row with a camera also sets the menu's switch to off, the same value Off1Click
    // stores.
    m_EventListTag = 0;
    SelectPreviewCamera(record.dvr, record.camera);
    if (QTreeWidgetItem* node = qenodvr::FindCameraNode(TREEVIEW_Server, record.dvr, record.camera)) {
        if (node->parent()) node->parent()->setExpanded(true);
        TREEVIEW_Server->setCurrentItem(node);
        TREEVIEW_Server->setFocus();
    }
    const int window = m_Live.WindowOf(record.dvr, record.camera);
    // The event's camera may no longer be in a window. The preview and the tree still follow it
    // then, and the view and the channel grid stay where they are.
    if (window >= 0) {
        if (VCL_Monitor) VCL_Monitor->PosSelectCH(window);
        UpdateStringGridCH(window, true);
    }
    return true;
}

void TFORM_RemoteMonitor::POPUOMENU_MonitorEventPopup() {
    // Both ticks come from the one tag, so exactly one entry is checked. The click handlers call
    // this too, because a click on a checkable action toggles its tick by itself.
    On1->setChecked(m_EventListTag == 1);
    Off1->setChecked(m_EventListTag != 1);
}

void TFORM_RemoteMonitor::On1Click() {
    m_EventListTag = 1;
    POPUOMENU_MonitorEventPopup();
}

void TFORM_RemoteMonitor::Off1Click() {
    m_EventListTag = 0;
    POPUOMENU_MonitorEventPopup();
}

void TFORM_RemoteMonitor::ClearAll1Click() {
    m_EventRing->Clear();
    // The cameras are matched to the rows by row number, so the two are emptied together;
    // otherwise a press on a new row could pick up an old camera. The line added next means the
    // list is not left empty.
    m_EventRowCamera.fill({});
    AddEventRow(siLang1("IDS_152"), 0, remotemonitor::kEventKindClear, -1);
}

void TFORM_RemoteMonitor::POPUPMENU_ConnectLogPopup() {
    On2->setChecked(m_ConnectLogTag == 1);
    Off2->setChecked(m_ConnectLogTag != 1);
}

void TFORM_RemoteMonitor::On2Click() {
    m_ConnectLogTag = 1;
    POPUPMENU_ConnectLogPopup();
}

void TFORM_RemoteMonitor::Off2Click() {
    m_ConnectLogTag = 0;
    POPUPMENU_ConnectLogPopup();
}

void TFORM_RemoteMonitor::ConnectLogClearAllClick() {
    m_ConnectRing->Clear();
    // This log is given the text's id, whereas ClearAll1Click passes the event list the finished
    // text.
    AddConnectLog("IDS_152", {});
}

// ---- the camera menu's motion switch ----

void TFORM_RemoteMonitor::POPUPMENU_CameraPopup() {
    // A popup window outside the table gives code 0, and the device is looked up only if
    // HoldsCamera accepts the code. With no device, the menu shows motion detection as off.
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCode[m_PopupWindow] : 0;
    CDvrDevice* device = qenodvr::HoldsCamera(code) ? m_Live.Device(qenodvr::CodeDvr(code)) : nullptr;
    const bool on = device && device->GetCameraMotion(qenodvr::CodeCamera(code)) != 0;
    On3->setChecked(on);
    Off3->setChecked(!on);
}

void TFORM_RemoteMonitor::On3Click() {
    // The code is read again and not kept from the time the menu opened, because the window may
    // have been given another camera while the menu was up.
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCode[m_PopupWindow] : 0;
    CDvrDevice* device = qenodvr::HoldsCamera(code) ? m_Live.Device(qenodvr::CodeDvr(code)) : nullptr;
    if (!device) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    // The switch is the shared device's: every monitor window sees it.
    device->SetCameraMotion(camera, 1);
    // The values match those in Off3Click except for the sixth and seventh, which are 1 here and 0
    // there. The switch is set before the status message is posted, since that pass reads it back
    // through GetCameraMotion.
    LogEvent({3, 3, 1, 0, camera, 1, 1, 3}, dvr);
    PostDeviceStatus(dvr);
    On3->setChecked(true);
    Off3->setChecked(false);
}

void TFORM_RemoteMonitor::Off3Click() {
    const int window = m_PopupWindow;
    // The local copy of the window number is used again at the end, so the mark goes to the window
    // this code was read from even if m_PopupWindow changes in between.
    const int32_t code = window >= 0 && window < TOVIK_MAX_CHANNEL ? m_WindowCode[window] : 0;
    CDvrDevice* device = qenodvr::HoldsCamera(code) ? m_Live.Device(qenodvr::CodeDvr(code)) : nullptr;
    if (!device) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    device->SetCameraMotion(camera, 0);
    PostDeviceStatus(dvr);
    On3->setChecked(false);
    Off3->setChecked(true);
    LogEvent({3, 3, 1, 0, camera, 0, 0, 3}, dvr);
    // The mark goes at once, before the status pass comes round.
    if (VCL_Monitor) VCL_Monitor->ChannelCameraSet(window, m_LatestStatus[dvr].CameraStatus[camera], 0);
}

// ---- minimising ----

void TFORM_RemoteMonitor::IMAGEBTN_MinimizeClick() {
    // Set before showMinimized, because changeEvent lets the cameras go only if it finds state 1.
    // A window minimised in another way stays in state 0 and keeps its cameras.
    m_MinimiseState = 1;
    showMinimized();
}

// Moves through the states 1, 2 and 0: from 1 it saves the windows and empties them, from 2 it
// puts the cameras back. In state 0 it does nothing.
void TFORM_RemoteMonitor::MinimiseRestore() {
    if (m_MinimiseState == 1) {
        // A minimised window carries no video: its devices stop the cameras
        // no other window shows.
        m_MinimiseSaved = m_WindowCode;
        // The codes must be saved before this call, which empties the windows they are read from.
        RemoveAllCameras();
        m_MinimiseState = 2;
    } else if (m_MinimiseState == 2) {
        // Each camera returns to the window number it had: a code saved at index 5 is assigned to
        // window 5 again. Windows that were empty are skipped.
        for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
            const int32_t code = m_MinimiseSaved[w];
            if (!qenodvr::HoldsCamera(code)) continue;
            AssignCamera(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code), w);
        }
        m_MinimiseState = 0;
    }
}

void TFORM_RemoteMonitor::changeEvent(QEvent* event) {
    // The base class sees each event first, including those this method has no use for.
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Minimised, the window lets its cameras go; shown again, it takes them
    // back.
    const bool minimised = windowState() & Qt::WindowMinimized;
    // The state has to agree with what the window really did. Maximising in state 0 passes by, and
    // a change that leaves the window minimised in state 2 does not bring the cameras back early.
    if ((m_MinimiseState == 1 && minimised) || (m_MinimiseState == 2 && !minimised)) MinimiseRestore();
}
