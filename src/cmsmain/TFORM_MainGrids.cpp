// The main window's lower panel: the five status grids (columns, drawing,
// hints), the event list's clicks and drags, the lists' menus, the camera
// menu's motion switch and the blinking "DVR Events" tab.
#include "cmsmain/TFORM_Main.h"

#include <QAction>
#include <QCursor>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "cmsmain/DvrTree.h"
#include "qenodvr-client/libqenodvr/StatusGrids.h"
#include "tovik/typelib/IRemoteMonitorStream.h"
#include "tovik/view/CameraMime.h"

// Grid rows are tied to an index, not to a record: a DVR's row in the connection and server grids
// is its DVR index, and a channel row is its window number. InitStatusGrids fits the columns and
// fills these grids as a whole; UpdateConnectStatusRow and UpdateStringGridCH then rewrite single
// rows from the live stream status. A press on the event list becomes a camera selection shared
// with the tree and the video grid, and then a drag. BuildStatusControls puts a submenu into the
// camera menu, so BuildLiveControls must have run before it.
void RegisterStatusTexts();

namespace {

// Bounds the row used to look into m_EventRowCamera: a click is accepted for rows 0 to 999.
constexpr int kEventRows = 1000;
constexpr int kConnectLogRows = 10000;

using qenodvr::Fixed2;
using qenodvr::GridMouse;
using qenodvr::HintFromCell;
using qenodvr::StatusGridKind;

void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    qenodvr::SetGridCell(grid, row, column, text);
}

}  // namespace

void TFORM_Main::BuildStatusControls() {
    RegisterStatusTexts();
    STRINGGRID_MonitorEvent->setObjectName("STRINGGRID_MonitorEvent");
    STRINGGRID_Connectlog->setObjectName("STRINGGRID_Connectlog");
    qenodvr::StyleStatusGrid(STRINGGRID_MonitorEvent, StatusGridKind::kEvents);
    qenodvr::StyleStatusGrid(STRINGGRID_Connect, StatusGridKind::kConnect);
    qenodvr::StyleStatusGrid(STRINGGRID_Server, StatusGridKind::kServer);
    qenodvr::StyleStatusGrid(STRINGGRID_CH, StatusGridKind::kChannels);
    qenodvr::StyleStatusGrid(STRINGGRID_Connectlog, StatusGridKind::kConnectLog);
    // One row for each window, made up front: UpdateStringGridCH ignores a window beyond the row
    // count and only hides or shows rows.
    STRINGGRID_CH->setRowCount(TOVIK_MAX_CHANNEL);

    // Presses on the event list select its camera and drag it; the other
    // grids show the cell under the mouse as their hint.
    new GridMouse(
        STRINGGRID_MonitorEvent,
        [this](QMouseEvent* e) {
            // The mouse-down method works from the current index, not from the pointer, so the row
            // under the press has to become current first.
            const QModelIndex index = STRINGGRID_MonitorEvent->indexAt(e->position().toPoint());
            if (index.isValid()) STRINGGRID_MonitorEvent->setCurrentIndex(index);
            // False means there is no camera to drag. A right press still reports true, because
            // its menu has been opened.
            if (!STRINGGRID_MonitorEventMouseDown(e->button())) return e->button() == Qt::RightButton;
            const int current = STRINGGRID_MonitorEvent->currentIndex().row();
            // The true result has already proved that this row is in range and valid.
            const qenodvr::EventRowCamera& row = m_EventRowCamera[static_cast<std::size_t>(current)];
            auto* drag = new QDrag(STRINGGRID_MonitorEvent);
            drag->setMimeData(tovik::view::MakeCameraMimeData({row.dvr, row.camera}));
            // This blocks until the drag ends while other events go on being handled; Qt deletes
            // the QDrag itself afterwards.
            drag->exec(Qt::CopyAction);
            return true;
        },
        {});
    for (QAbstractItemView* grid : std::initializer_list<QAbstractItemView*>{STRINGGRID_Connect, STRINGGRID_Server,
                                                                            STRINGGRID_CH, STRINGGRID_Connectlog}) {
        // The pointer is captured by value, since the loop variable is gone when the mouse moves.
        new GridMouse(grid, {}, [grid](QMouseEvent* e) { HintFromCell(grid, e->position().toPoint()); });
    }

    const qenodvr::StatusGridMenus menus = qenodvr::BuildStatusGridMenus(
        this, STRINGGRID_Connectlog,
        {[this] { POPUOMENU_MonitorEventPopup(); }, [this] { On1Click(); }, [this] { Off1Click(); },
         [this] { ClearAll1Click(); }},
        {[this] { POPUPMENU_ConnectLogPopup(); }, [this] { On2Click(); }, [this] { Off2Click(); },
         [this] { ConnectLogClearAllClick(); }});
    // The menu handlers tick their items through these members, so they must be set before a menu
    // can open.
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
    // Needs StopAll1 as its anchor, which keeps "Stop All" below the submenu.
    POPUPMENU_Camera->insertMenu(StopAll1, MotionDetect);
    On3 = qenodvr::AddMenuAction(MotionDetect, "On3", "On", true);
    Off3 = qenodvr::AddMenuAction(MotionDetect, "Off3", "Off", true);
    // The ticks are worked out at each opening, because the menu serves whichever window was
    // clicked last.
    connect(POPUPMENU_Camera, &QMenu::aboutToShow, this, [this] { POPUPMENU_CameraPopup(); });
    connect(On3, &QAction::triggered, this, [this] { On3Click(); });
    connect(Off3, &QAction::triggered, this, [this] { Off3Click(); });

    SetTimerEnabled(cmsmain::kTimerCheck, true, cmsmain::kCheckTimerMs);
}

// ---- the grids' contents ----

void TFORM_Main::InitStatusGrids() {
    const int W = std::max(0, PAGECONTROL_Log->widget(0)->width());
    // Fractions are cut off: at W = 1001 a share of 0.15 gives 150.15 and so 150 pixels. The
    // shares of a grid add up to 1, so the columns do not outgrow the page before they are
    // widened.
    auto width = [W](double share) { return static_cast<int>(W * share); };
    // The designed widths, widened where a header, the "No Data" row or a
    // date and time would be cut at this width.
    auto headers = [this](auto* grid, std::initializer_list<std::pair<const char*, int>> columns,
                          const std::vector<QStringList>& cellTexts) {
        std::vector<int> designed;
        QStringList titles;
        int c = 0;
        for (auto [id, pixels] : columns) {
            // A grid over a LogRing has no header items and takes its titles through the model;
            // the cast yields null for the plain tables, which go the other way.
            if (auto* ring = qobject_cast<qenodvr::LogRing*>(grid->model())) {
                ring->SetHeader(c, siLang1.q(id));
            } else if (auto* table = qobject_cast<QTableWidget*>(grid)) {
                // The table owns the item and frees the one it replaces, so this can run again
                // with other texts.
                table->setHorizontalHeaderItem(c, new QTableWidgetItem(siLang1.q(id)));
            }
            designed.push_back(pixels);
            titles << siLang1.q(id);
            ++c;
        }
        const std::vector<int> widths = qenodvr::FitStatusColumns(grid, designed, titles, cellTexts);
        for (c = 0; c < static_cast<int>(widths.size()); ++c) {
            grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
            // A width of 0 hides the column but keeps its index, so cell writes need not know
            // which columns are visible. Passing false as well brings a column back once it has a
            // width.
            grid->setColumnHidden(c, widths[static_cast<std::size_t>(c)] == 0);
        }
    };
    // The event list and the log write the clock's date and time into their
    // DATETIME column: at the designed share of a narrow page it was cut.
    const QStringList noData{siLang1.q("IDS_93")};
    // The last argument lists sample texts by column position: "No Data" for column 0, nothing for
    // column 1 and the date and time for column 2.
    headers(STRINGGRID_MonitorEvent, {{"IDS_82", width(0.075)}, {"IDS_99", 0}, {"IDS_100", width(0.15)},
                                      {"IDS_101", 0}, {"IDS_102", width(0.13)}, {"IDS_103", width(0.13)},
                                      {"IDS_104", width(0.1)}, {"IDS_105", width(0.415)}, {"IDS_106", 0}},
            {noData, {}, {qenodvr::WidestDateTimeText(STRINGGRID_MonitorEvent)}});
    headers(STRINGGRID_Connect, {{"IDS_82", width(0.05)}, {"IDS_83", width(0.2)}, {"IDS_84", width(0.14)},
                                 {"IDS_85", width(0.14)}, {"IDS_86", width(0.19)}, {"IDS_87", width(0.14)},
                                 {"IDS_88", width(0.14)}},
            {});
    headers(STRINGGRID_Server, {{"IDS_82", width(0.1)}, {"IDS_83", width(0.2)}, {"IDS_89", width(0.2)},
                                {"IDS_90", width(0.15)}, {"IDS_91", width(0.2)}, {"IDS_92", width(0.15)}},
            {noData});
    // At W = 1000 a fifth is 200, so the three middle columns get 200 + 75 = 275 and the last one
    // 200.
    const int fifth = W / 5;
    headers(STRINGGRID_CH, {{"IDS_94", 0}, {"IDS_95", fifth + (fifth - 50) / 2}, {"IDS_96", fifth + (fifth - 50) / 2},
                            {"IDS_85", fifth + (fifth - 50) / 2}, {"IDS_97", fifth}},
            {});
    headers(STRINGGRID_Connectlog, {{"IDS_82", width(0.1)}, {"IDS_100", width(0.25)}, {"IDS_105", width(0.65)}},
            {noData, {qenodvr::WidestDateTimeText(STRINGGRID_Connectlog)}});

    m_EventRing->SetEmptyText(siLang1.q("IDS_93"));
    m_ConnectRing->SetEmptyText(siLang1.q("IDS_93"));
    FillDeviceRows();
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) UpdateStringGridCH(w, 0);
}

void TFORM_Main::FillDeviceRows() {
    // A device's rows stand at its DVR index; those of DVRs without a name
    // stay hidden.
    int rows = 0;
    // Ends at the highest named index plus one: names at 0 and 3 give four rows, of which 1 and 2
    // are hidden.
    for (std::size_t i = 0; i < m_DvrDevices.size(); ++i) {
        if (!m_DvrDevices[i]->name.empty()) rows = static_cast<int>(i) + 1;
    }
    STRINGGRID_Server->setRowCount(std::max(rows, 1));
    STRINGGRID_Connect->setRowCount(rows);
    // Written before the loop: a named device 0 overwrites it with its number, and without any
    // named device the loop does not run and the text stays.
    SetCell(STRINGGRID_Server, 0, 0, siLang1.q("IDS_93"));
    for (int i = 0; i < rows; ++i) {
        const CDvrDevice* device = m_DvrDevices[static_cast<std::size_t>(i)];
        const bool named = !device->name.empty();
        STRINGGRID_Connect->setRowHidden(i, !named);
        STRINGGRID_Server->setRowHidden(i, !named);
        if (!named) continue;
        STREAM_STATUS status{};
        // Zeroed again after a failure, so that a partly filled struct cannot reach the cells.
        if (!device->stream || FAILED(device->stream->StreamStatusGet(&status))) status = STREAM_STATUS{};
        const QString number = QString::number(i + 1);
        const QString name = QString::fromStdString(device->name);
        SetCell(STRINGGRID_Connect, i, 0, number);
        SetCell(STRINGGRID_Connect, i, 1, name);
        SetCell(STRINGGRID_Connect, i, 2, QString::number(status.TotalReceivedBytes / 1000));
        SetCell(STRINGGRID_Connect, i, 3, QString::number(status.TotalFrames));
        SetCell(STRINGGRID_Connect, i, 4, Fixed2(status.TotalFPS));
        SetCell(STRINGGRID_Connect, i, 5, Fixed2(status.StreamBandwidth) + siLang1.q("IDS_107"));
        // The state stays blank here until UpdateConnectStatusRow writes it.
        SetCell(STRINGGRID_Connect, i, 6, QString());
        const DVR_CONFIG& slot = (*dvrList_)[static_cast<std::size_t>(i)];
        SetCell(STRINGGRID_Server, i, 0, number);
        SetCell(STRINGGRID_Server, i, 1, name);
        SetCell(STRINGGRID_Server, i, 2, QString::fromStdString(slot.IP));
        SetCell(STRINGGRID_Server, i, 3, QString::number(slot.PORT));
        SetCell(STRINGGRID_Server, i, 4, siLang1.q(slot.ENABLED ? "IDS_108" : "IDS_109"));
        SetCell(STRINGGRID_Server, i, 5, QString::number(slot.CAM_COUNT));
    }
}

// Rewrites only the columns that change while streaming. Number and name come from FillDeviceRows,
// which also sets the row count checked here.
void TFORM_Main::UpdateConnectStatusRow(int dvr) {
    if (dvr < 0 || dvr >= STRINGGRID_Connect->rowCount()) return;
    CDvrDevice* device = m_Live.Device(dvr);
    STREAM_STATUS status{};
    STREAM_STATE state = STREAM_STATE_STOP;
    if (!device || !device->stream || FAILED(device->stream->StreamStatusGet(&status))) status = STREAM_STATUS{};
    // Asked separately from the counters, so a failed status call does not hide a known state.
    // Without a device the state stays at STOP.
    if (device && device->stream && FAILED(device->stream->get_StreamState(&state))) state = STREAM_STATE_STOP;
    // 2,500,000 bytes show as "2500k".
    SetCell(STRINGGRID_Connect, dvr, 2, QString::number(status.TotalReceivedBytes / 1000) + "k");
    SetCell(STRINGGRID_Connect, dvr, 3, QString::number(status.TotalFrames));
    SetCell(STRINGGRID_Connect, dvr, 4, Fixed2(status.TotalFPS));
    SetCell(STRINGGRID_Connect, dvr, 5, Fixed2(status.StreamBandwidth) + siLang1.q("IDS_107"));
    // Every state other than connecting and ready shares the text IDS_58.
    const char* id = state == STREAM_STATE_CONNECTING ? "IDS_112" : state == STREAM_STATE_READY ? "IDS_113" : "IDS_58";
    SetCell(STRINGGRID_Connect, dvr, 6, siLang1.q(id));
}

// Brings one window's row in line with m_WindowCamera; a non-zero select also makes that row
// current.
void TFORM_Main::UpdateStringGridCH(int window, int select) {
    if (window < 0 || window >= TOVIK_MAX_CHANNEL || window >= STRINGGRID_CH->rowCount()) return;
    SetCell(STRINGGRID_CH, window, 0, QString::number(window + 1));
    const int32_t code = m_WindowCamera[window];
    if (!qenodvr::HoldsCamera(code)) {
        STRINGGRID_CH->setRowHidden(window, true);
    } else {
        const int dvr = qenodvr::CodeDvr(code);
        const int camera = qenodvr::CodeCamera(code);
        // The code is decoded into two table indexes, so both are checked before dvrList_ and
        // m_CameraWindow are read.
        if (dvr >= 0 && dvr < MAX_SERVERS && camera >= 0 && camera < TOVIK_MAX_CHANNEL) {
            const DVR_CONFIG& slot = (*dvrList_)[dvr];
            // For a camera not recorded in a window the alias cell keeps its earlier text.
            if (m_CameraWindow[dvr][camera] > 0) SetCell(STRINGGRID_CH, window, 1, QString::fromStdString(slot.ALIAS_NAME[camera]));
            // Cameras count from 0 inside and from 1 on screen: camera 0 reads as 1.
            SetCell(STRINGGRID_CH, window, 2,
                    QString::fromStdString(slot.NAME) + siLang1.q("IDS_111") + QString::number(camera + 1));
            STREAM_STATUS status{};
            CDvrDevice* device = m_Live.Device(dvr);
            if (!device || !device->stream || FAILED(device->stream->StreamStatusGet(&status))) status = STREAM_STATUS{};
            SetCell(STRINGGRID_CH, window, 3, QString::number(status.CamStatus[camera].Frames));
            SetCell(STRINGGRID_CH, window, 4, Fixed2(status.CamStatus[camera].FPS));
        }
        STRINGGRID_CH->setRowHidden(window, false);
    }
    if (select) STRINGGRID_CH->setCurrentCell(window, 0);
}

// ---- the event list's clicks ----

bool TFORM_Main::STRINGGRID_MonitorEventMouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) {
        POPUOMENU_MonitorEvent->popup(QCursor::pos());
        return false;
    }
    const int row = STRINGGRID_MonitorEvent->currentIndex().row();
    // Without a current row the index is -1. An empty ring is refused as well, whatever row is
    // current.
    if (m_EventRing->Count() == 0 || row < 0 || row >= kEventRows) return false;
    // Copied, so that all the calls below work with the same camera.
    const qenodvr::EventRowCamera record = m_EventRowCamera[static_cast<std::size_t>(row)];
    if (!record.valid) return false;
    // Picking a row by hand switches the list's On setting to Off; the menu shows it at its next
    // opening.
    m_EventListTag = 0;
    SelectPreviewCamera(record.dvr, record.camera);
    // A drop on the video grid takes the camera's name from the tree's current node, so a drag
    // from this list needs the node selected too.
    SelectCameraNode(record.dvr, record.camera);
    TREEVIEW_Server->setFocus();
    const int window = m_Live.WindowOf(record.dvr, record.camera);
    // A camera that is in no window is only selected in the tree.
    if (window >= 0) {
        if (VCL_Monitor) VCL_Monitor->PosSelectCH(window);
        UpdateStringGridCH(window, 1);
    }
    return true;
}

// ---- the lists' menus ----

void TFORM_Main::POPUOMENU_MonitorEventPopup() {
    // Any value but 1 counts as off, so exactly one of the two is ticked.
    On1->setChecked(m_EventListTag == 1);
    Off1->setChecked(m_EventListTag != 1);
}

void TFORM_Main::On1Click() {
    m_EventListTag = 1;
    // A click flips only the clicked item's own tick; setting both again keeps On ticked when it
    // is chosen twice.
    POPUOMENU_MonitorEventPopup();
}

void TFORM_Main::Off1Click() {
    m_EventListTag = 0;
    POPUOMENU_MonitorEventPopup();
}

void TFORM_Main::ClearAll1Click() {
    // The method itself only logs. The connection log's counterpart differs in the fourth
    // argument, 2 instead of 1, and in the text; the two -1 stand where other calls pass DVR and
    // camera.
    LogEvent(qenodvr::kLogStation, 2, 1, 1, 1, -1, -1, 0, 1, {}, {}, siLang1("IDS_114"));
}

void TFORM_Main::POPUPMENU_ConnectLogPopup() {
    On2->setChecked(m_ConnectLogTag == 1);
    Off2->setChecked(m_ConnectLogTag != 1);
}

void TFORM_Main::On2Click() {
    m_ConnectLogTag = 1;
    POPUPMENU_ConnectLogPopup();
}

void TFORM_Main::Off2Click() {
    m_ConnectLogTag = 0;
    POPUPMENU_ConnectLogPopup();
}

void TFORM_Main::ConnectLogClearAllClick() {
    LogEvent(qenodvr::kLogStation, 2, 1, 2, 1, -1, -1, 0, 1, {}, {}, siLang1("IDS_115"));
}

// ---- the camera menu's motion switch ----

void TFORM_Main::POPUPMENU_CameraPopup() {
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCamera[m_PopupWindow] : 0;
    // The order matters: the code is decoded only if it holds a camera, and the DVR is bounded
    // before it indexes the list.
    const bool on = qenodvr::HoldsCamera(code) && qenodvr::CodeDvr(code) < MAX_SERVERS &&
                    (*dvrList_)[qenodvr::CodeDvr(code)].MOTION_ALARM[qenodvr::CodeCamera(code)] != 0;
    On3->setChecked(on);
    Off3->setChecked(!on);
}

void TFORM_Main::On3Click() {
    const int32_t code = m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL ? m_WindowCamera[m_PopupWindow] : 0;
    if (!qenodvr::HoldsCamera(code) || qenodvr::CodeDvr(code) >= MAX_SERVERS) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    (*dvrList_)[dvr].MOTION_ALARM[camera] = 1;
    // The fifth argument is the new state: 1 here, 0 in Off3Click.
    LogEvent(qenodvr::kLogStation, 3, 3, 1, 1, dvr, camera, 0, 1);
    // The status pass hands the MOTION_ALARM flags to the video grid, so asking for one makes the
    // new flag visible.
    PostDeviceStatus(dvr);
    On3->setChecked(true);
    Off3->setChecked(false);
}

void TFORM_Main::Off3Click() {
    const int window = m_PopupWindow;
    const int32_t code = window >= 0 && window < TOVIK_MAX_CHANNEL ? m_WindowCamera[window] : 0;
    if (!qenodvr::HoldsCamera(code) || qenodvr::CodeDvr(code) >= MAX_SERVERS) return;
    const int dvr = qenodvr::CodeDvr(code);
    const int camera = qenodvr::CodeCamera(code);
    (*dvrList_)[dvr].MOTION_ALARM[camera] = 0;
    PostDeviceStatus(dvr);
    On3->setChecked(false);
    Off3->setChecked(true);
    LogEvent(qenodvr::kLogStation, 3, 3, 1, 0, dvr, camera, 0, 1);
    // The mark goes at once, before the status pass comes round.
    const int shownIn = m_Live.WindowOf(dvr, camera);
    if (VCL_Monitor && shownIn >= 0) VCL_Monitor->ChannelCameraSet(shownIn, latestStatus_[dvr].CameraStatus[camera], 0);
}

// ---- the blinking tab ----

void TFORM_Main::TIMER_CheckTimer() {
    // The first camera with the bit set decides the tick and ends the loop. Without that return,
    // two such cameras would flip the colour twice and the tab would not blink.
    for (int w = 0; w < TOVIK_MAX_CHANNEL; ++w) {
        const int32_t code = m_WindowCamera[w];
        if (!qenodvr::HoldsCamera(code) || qenodvr::CodeDvr(code) >= MAX_SERVERS) continue;
        // Reads the status that the pass has already taken up, not the newest one received.
        if (handledStatus_[qenodvr::CodeDvr(code)].ChannelStatus[qenodvr::CodeCamera(code)] & 1) {
            eventTabHighlight_ = !eventTabHighlight_;
            // An invalid QColor gives the tab its normal text colour back.
            PAGECONTROL_Log->tabBar()->setTabTextColor(0, eventTabHighlight_ ? QColor(Qt::red) : QColor());
            return;
        }
    }
    // With the tab already normal, a quiet tick touches nothing.
    if (!eventTabHighlight_) return;
    eventTabHighlight_ = false;
    PAGECONTROL_Log->tabBar()->setTabTextColor(0, QColor());
}
