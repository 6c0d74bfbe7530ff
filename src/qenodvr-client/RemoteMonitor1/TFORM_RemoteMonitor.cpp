// The monitor window: construction, the main window's hand-over, set-up,
// its two running lists, the devices' connection and picture events, show,
// resize, the clock and the view's input.
#include "qenodvr-client/RemoteMonitor1/TFORM_RemoteMonitor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteMonitor1/MonitorLogRules.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"
#include "qenodvr-client/libqenodvr/GridInputEvents.h"
#include "qenodvr-client/libqenodvr/LiveVideoGrid.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "qenodvr-client/libqenodvr/PtzPad.h"
#include "qenodvr-client/libqenodvr/WindowKeys.h"

Q_LOGGING_CATEGORY(lcRemoteMonitor, "velmora.monitor")

namespace {

// The function-local static is built on first use, so the handler exists whenever a check runs,
// even during the start-up of other static objects. It is returned by reference:
// SetAssertionFailure writes through it and CheckInvariant reads it.
remotemonitor::AssertionFailure& Failure() {
    static remotemonitor::AssertionFailure failure;
    return failure;
}

// Texts with placeholders are filled by AddConnectLog in the order of its arguments: the DVR
// number counted from 1, the device name, then a count where there is one. A changed text must
// keep that order and those types, as in "DVR# [%d] %s Retry %d Times".
void RegisterMonitorTexts() {
    platform::RegisterTexts("TFORM_RemoteMonitor", {
        {"IDS_0", "Please Adjust Monitor Resolution larger than 1024x768"},
        {"IDS_1", "Resolution"},
        {"IDS_19", "DVR Connecting,please wait.."},
        {"IDS_21", "Preset Points:"},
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
        {"IDS_49", "error"},
        {"IDS_71", "Please leave Sequencer Mode"},
        {"IDS_156", "> PTZ Preset Points"},
        {"IDS_82", "NO."},
        {"IDS_93", "No Data"},
        {"IDS_99", "ICON"},
        {"IDS_100", "DATETIME"},
        {"IDS_101", "DVR TIME"},
        {"IDS_102", "DVR.NO"},
        {"IDS_103", "DEV.NO"},
        {"IDS_104", "TYPE"},
        {"IDS_105", "MESSAGE"},
        {"IDS_106", "USERMEMO"},
        {"IDS_132", "DVR# [%d] %s: found"},
        {"IDS_133", "DVR# [%d] %s: Connecting"},
        {"IDS_134", "DVR# [%d] %s: Connected"},
        {"IDS_135", "DVR# [%d] %s is Disabled"},
        {"IDS_137", "DVR# [%d] %s: JPEGMODE"},
        {"IDS_138", "DVR# [%d] %s: Disconnected"},
        {"IDS_139", "DVR# [%d] %s: resource limited"},
        {"IDS_142", "DVR# [%d] %s: Version mismatch!"},
        {"IDS_143", "DVR# [%d] %s: DVR Service Stop or Network Disconnected"},
        {"IDS_147", "DVR# [%d] %s Retry %d Times"},
        {"IDS_148", "DVR# [%d] %s Retry Stop"},
        {"IDS_162", "Detection"},
        {"IDS_192", "Velmora"},
        {"PANEL_PtzNoSupport", "Please check the setup of PTZ in DVR."},
        {"TABSHEET_Ptz", "PTZ Control"},
        {"TABSHEET_DigitalZoom", "Digital Zoom"},
        {"TABSHEET_MonitorEvent", "DVR Event"},
        {"TAB_ConnectingStatus", "Connecting Status"},
        {"TABSHEET_ConnectLog", "Connecting Log"},
    });
}

// The pad's buttons and their handlers.
const std::pair<QPushButton* TFORM_RemoteMonitor::*, void (TFORM_RemoteMonitor::*)()> kPadHandlers[] = {
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Left, &TFORM_RemoteMonitor::SPEEDBUTTON_LeftClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Right, &TFORM_RemoteMonitor::SPEEDBUTTON_RightClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Up, &TFORM_RemoteMonitor::SPEEDBUTTON_UpClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Down, &TFORM_RemoteMonitor::SPEEDBUTTON_DownClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_FocusIn, &TFORM_RemoteMonitor::SPEEDBUTTON_FocusInClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Out, &TFORM_RemoteMonitor::SPEEDBUTTON_OutClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_AF, &TFORM_RemoteMonitor::SPEEDBUTTON_AFClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Zoomin, &TFORM_RemoteMonitor::SPEEDBUTTON_ZoominClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_Zoomout, &TFORM_RemoteMonitor::SPEEDBUTTON_ZoomoutClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStart, &TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStartClick},
    {&TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStop, &TFORM_RemoteMonitor::SPEEDBUTTON_AutopanStopClick},
};

// The page of the log panel that the main window hides.
constexpr int kConnectingStatusPage = 1;

}  // namespace

namespace remotemonitor {

// Replaces the handler for all monitor windows of the process. An empty function brings the
// default back: a failed check then aborts when NDEBUG is not defined, and is only logged when it
// is.
void SetAssertionFailure(AssertionFailure failure) { Failure() = std::move(failure); }

// Hands the condition back, so callers can test the result and leave early when it fails. A
// failure is logged first, then goes to the installed handler, which takes the place of the abort.
// If that handler returns, the caller gets false and has to cope with it.
bool CheckInvariant(bool holds, const char* expression, const char* file, int line) {
    if (holds) return true;
    const std::string message =
        std::string("Assertion failed: ") + expression + ", file " + file + ", line " + std::to_string(line);
    // The message is passed as an argument and not as the format, because the expression text may
    // itself hold percent signs.
    qCCritical(lcRemoteMonitor, "%s", message.c_str());
    if (Failure()) {
        Failure()(message);
    } else {
#ifndef NDEBUG
        std::abort();
#endif
    }
    return false;
}

}  // namespace remotemonitor

// Members are initialised in the order of their declaration, so services_ must be declared before
// clock_, which reads it, and clock_ before messages_, which takes it. The owner is accepted but
// not used as the Qt parent, so it does not delete this window.
TFORM_RemoteMonitor::TFORM_RemoteMonitor(QWidget* owner, remotemonitor::RemoteMonitorServices services)
    // Every monitor window is a top-level window of its own, placed on its
    // display; the main window keeps it and lets it go.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : platform::SystemClock()),
      messages_({}, clock_) {
    (void)owner;
    // Must come before BuildControls, which already looks up tab captions and column titles by
    // these names.
    RegisterMonitorTexts();
    setObjectName("FORM_RemoteMonitor");
    setWindowTitle("Monitor");
    // An accepted close therefore only hides the window. The object goes through deleteLater in
    // Release.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The handler is in place before the first timer is started, so no tick can arrive without a
    // receiver.
    messages_.SetHandler([this](platform::Message& m) { return Dispatch(m); });

    // 1: the form as designed, with its timers.
    BuildControls();
    // Only the clock label and the check run from construction on. The calculate timer waits for
    // FormShow, when the grid has its split and positions.
    SetTimerEnabled(remotemonitor::kTimerDateTime, true, 1000);
    SetTimerEnabled(remotemonitor::kTimerCheck, true, 1000);

    // 2: empty lists and tables, default settings, an empty current view.
    m_Config = MONITOR_FORM_CONFIG{};
    for (POS_DATA& pos : m_CurrentView.POS) pos = {"", -1};

    // 3: the window's own PTZ control runs on a worker.
    ptzWorker_ = std::make_unique<qenodvr::CPtzWorker>();
    if (services_.queryPtz) {
        // The lambda owns a copy of the query function and touches no member of the window. It
        // copies the DVR and camera from the request into the answer, so PtzStatusAnswered can
        // tell which camera the reply belongs to.
        ptzWorker_->SetStatusQuery([ask = services_.queryPtz](const qenodvr::PtzTarget& t) {
            const qenodvr::PtzAnswer answer = ask({t.host, t.port, t.user, t.password}, t.camera);
            qenodvr::PtzStatusAnswer out;
            out.dvr = t.dvr;
            out.camera = t.camera;
            out.ptz = answer.ptz;
            out.presets = answer.presets;
            return out;
        });
    }
    // This captures the bare window pointer, so the worker must not outlive the window. Release
    // resets the worker before it lets the devices go.
    ptzWorker_->OnStatus = [this](const qenodvr::PtzStatusAnswer& answer) { PtzStatusAnswered(answer); };

    // 4: the corner picture paints its whole area. The form does not: its
    // labels are transparent, so it paints its background under them on
    // every repaint, or a new time is drawn over the old.
    IMAGE_RightTop->setAttribute(Qt::WA_OpaquePaintEvent);

    // 5: English until Setup gives the language.
    siLang1.SetLanguage(1);

    // 6: the view's input goes through the window first.
    CreateVideoGrid();

    // 7.
    PAGECONTROL_Log->setCurrentIndex(0);

    // 8: identity arrangements held in memory, split 1.
    m_Live.SetPolicy(qenodvr::kMonitorWindowPolicy);
    // The device list is attached by address while it is still empty. Setup fills that same list
    // later and does not attach it again.
    m_Live.Attach(VCL_Monitor.get(), &m_DvrDevices, this);
    m_Live.m_SplitMode = 1;
    m_EventZoom.Attach(&m_Live, VCL_Monitor.get(), this);
    // The zoom page gets two functions instead of values, so it asks for the grid and the enlarged
    // channel when it needs them and does not keep what was current at construction.
    zoomPage_.Attach([this] { return VCL_Monitor.get(); }, [this] { return ZoomChannel(); });
    if (VCL_Monitor) VCL_Monitor->DragMode(1);
    for (int p = 0; p < qenodvr::kPositions; ++p) m_SeqSavedPositions[p] = p;

    // 9: rows as high as their text.
    for (QTableView* grid : {STRINGGRID_MonitorEvent, static_cast<QTableView*>(STRINGGRID_CH), STRINGGRID_Connectlog}) {
        // Two pixels are added to the height of the digit's box: a box 14 pixels high gives rows
        // of 16. The cast in the list above is needed because a braced list must have one element
        // type and STRINGGRID_CH is a QTableWidget.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().boundingRect("1").height() + 2);
    }
}

// Runs after Release or without it; the timer list is simply empty the second time. The device
// handlers are taken off in Release and not here, so a window that went through Setup has to be
// released before it is destroyed.
TFORM_RemoteMonitor::~TFORM_RemoteMonitor() {
    StopTimers();
    if (VCL_MonitorWidget) VCL_MonitorWidget->removeEventFilter(this);
    // The grid's three parts were stored separately by CreateVideoGrid and are put together again
    // here, because the disconnect call takes them as one value. The event filter is removed
    // before that, while the widget is still known.
    qenodvr::VideoGrid grid{VCL_Monitor, VCL_MonitorWidget, gridSink_};
    qenodvr::DisconnectVideoGrid(grid);
    // The devices are the main window's; only the pointers go.
    m_DvrDevices.clear();
}

// ---- the form ----

void TFORM_RemoteMonitor::BuildControls() {
    // The black palette is meant for the form and passes down to its children. The loop at the end
    // of this method takes the log, the tree and the control panel out of it again.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);

    PANEL_RIGHT = new QWidget(this);
    PANEL_RIGHT->setObjectName("PANEL_RIGHT");
    IMAGE_RightTop = new QLabel(PANEL_RIGHT);
    IMAGE_RightTop->setObjectName("IMAGE_RightTop");
    IMAGE_RightTop->setPixmap(QPixmap::fromImage(controls::SkinImage("main/logo")));
    IMAGE_RightTop->setAlignment(Qt::AlignCenter);
    IMAGE_RightTop->setAutoFillBackground(true);
    TREEVIEW_Server = new qenodvr::DvrTreeWidget(PANEL_RIGHT);
    TREEVIEW_Server->setObjectName("TREEVIEW_Server");
    TREEVIEW_Server->setIconSize(QSize(16, 16));
    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(PANEL_RIGHT, clock_);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    // Start here has its counterpart in Release, which stops the frame. Both arguments of the
    // event are ignored.
    TFRAME_DvrSnapshot1->OnLoad = [this](QObject*, int) { TFRAME_DvrSnapshot1->Start(); };

    // The enlarged window's panel: PTZ and digital zoom.
    PANEL_Control = new QWidget(PANEL_RIGHT);
    PANEL_Control->setObjectName("PANEL_Control");
    // ZoomPageActive reads this property: while it is 0 the digital zoom page counts as inactive,
    // whichever tab is selected.
    PANEL_Control->setProperty("Tag", 0);
    PANEL_Control->hide();
    PageControl1 = new QTabWidget(PANEL_Control);
    PageControl1->setObjectName("PageControl1");
    TABSHEET_Ptz = new QWidget;
    TABSHEET_Ptz->setObjectName("TABSHEET_Ptz");
    PageControl1->addTab(TABSHEET_Ptz, siLang1.q("TABSHEET_Ptz"));
    TABSHEET_DigitalZoom = new QWidget;
    TABSHEET_DigitalZoom->setObjectName("TABSHEET_DigitalZoom");
    PageControl1->addTab(TABSHEET_DigitalZoom, siLang1.q("TABSHEET_DigitalZoom"));
    // Each tab's hint is its own caption.
    PageControl1->setTabToolTip(0, siLang1.q("TABSHEET_Ptz"));
    PageControl1->setTabToolTip(1, siLang1.q("TABSHEET_DigitalZoom"));
    auto* notice = new QLabel(siLang1.q("PANEL_PtzNoSupport"), TABSHEET_Ptz);
    notice->setObjectName("PANEL_PtzNoSupport");
    notice->setWordWrap(true);
    notice->hide();
    PANEL_PtzNoSupport = notice;
    PANEL_PTZPOS = new QWidget(TABSHEET_Ptz);
    PANEL_PTZPOS->setObjectName("PANEL_PTZPOS");
    PANEL_PTZPOS->resize(190, 246);
    PANEL_PTZPOS->hide();
    qenodvr::PtzPadHandlers handlers;
    // Each pad button has its handler; the presets share theirs.
    handlers.pressed = [this](QPushButton* button, int tag) {
        if (tag == qenodvr::kPtzPreset) {
            SPEEDBUTTON_Click(button);
            return;
        }
        // The table pairs each member holding a button with its handler, and the pressed button is
        // compared with the member's current value. A button that is not in the table does
        // nothing, so a new pad button needs an entry in kPadHandlers as well.
        for (const auto& [member, handler] : kPadHandlers) {
            if (this->*member == button) (this->*handler)();
        }
    };
    handlers.presetChanged = [this] { EDIT_PresetChange(); };
    handlers.presetEnter = [this] { EDIT_PresetKeyDown(Qt::Key_Return); };
    handlers.go = [this] { BUTTON_PTZGOClick(); };
    pad_ = qenodvr::BuildPtzPad(PANEL_PTZPOS, std::move(handlers));
    // These members are second names for the pad's widgets. They must be set before a press can
    // arrive, because the lookup through kPadHandlers compares against them.
    SPEEDBUTTON_Up = pad_.up;
    SPEEDBUTTON_Left = pad_.left;
    SPEEDBUTTON_AF = pad_.autoFocus;
    SPEEDBUTTON_Right = pad_.right;
    SPEEDBUTTON_Down = pad_.down;
    SPEEDBUTTON_Zoomin = pad_.zoomIn;
    SPEEDBUTTON_Zoomout = pad_.zoomOut;
    SPEEDBUTTON_FocusIn = pad_.focusNear;
    SPEEDBUTTON_Out = pad_.focusFar;
    SPEEDBUTTON_AutopanStart = pad_.autoPanStart;
    SPEEDBUTTON_AutopanStop = pad_.autoPanStop;
    SPEEDBUTTON_preset = pad_.presets;
    LABEL_Max = pad_.maxLabel;
    COMBOBOX_Speed = pad_.speed;
    EDIT_Preset = pad_.preset;
    BUTTON_PTZGO = pad_.go;
    LABEL_Msg = pad_.message;
    zoomPage_.Build(TABSHEET_DigitalZoom, "Zoom In", "Zoom Out");
    COMBOBOX_DigitalRate = zoomPage_.rate;
    IMAGEBTN_ZoomIn = zoomPage_.zoomIn;
    IMAGEBTN_ZoomOut = zoomPage_.zoomOut;
    TFRAME_DigitalZoom1 = zoomPage_.frame;

    PANEL_BUTTON = new QWidget(this);
    PANEL_BUTTON->setObjectName("PANEL_BUTTON");
    LABEL_Time = new QLabel(PANEL_BUTTON);
    LABEL_Time->setObjectName("LABEL_Time");

    PAGECONTROL_Log = new QTabWidget(this);
    PAGECONTROL_Log->setObjectName("PAGECONTROL_Log");
    // A view does not own its model in Qt, so the form is made the parent of both rings and
    // deletes them with itself.
    m_EventRing = new qenodvr::LogRing(remotemonitor::kEventRows, remotemonitor::kEventColumns, this);
    m_ConnectRing = new qenodvr::LogRing(remotemonitor::kConnectLogLines, remotemonitor::kConnectLogColumns, this);
    // The page name serves twice, as the tab's object name and as the key of its caption text. The
    // view gets no layout; ArrangeControls has to size it to its page.
    auto addList = [this](qenodvr::LogRing* ring, const char* page, const char* grid) {
        auto* view = new QTableView;
        view->setObjectName(grid);
        view->setModel(ring);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        auto* tab = new QWidget;
        tab->setObjectName(page);
        view->setParent(tab);
        PAGECONTROL_Log->addTab(tab, siLang1.q(page));
        return view;
    };
    STRINGGRID_MonitorEvent = addList(m_EventRing, "TABSHEET_MonitorEvent", "STRINGGRID_MonitorEvent");
    {
        auto* tab = new QWidget;
        tab->setObjectName("TAB_ConnectingStatus");
        STRINGGRID_CH = new QTableWidget(TOVIK_MAX_CHANNEL, 4, tab);
        STRINGGRID_CH->setObjectName("STRINGGRID_CH");
        STRINGGRID_CH->verticalHeader()->hide();
        STRINGGRID_CH->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The order of creation gives the page numbers: the event list was added first and is 0,
        // this page goes in at 1, and the connecting log added next becomes 2.
        // HideConnectingStatusPage depends on that 1.
        PAGECONTROL_Log->insertTab(kConnectingStatusPage, tab, siLang1.q("TAB_ConnectingStatus"));
    }
    STRINGGRID_Connectlog = addList(m_ConnectRing, "TABSHEET_ConnectLog", "STRINGGRID_Connectlog");
    for (int c = 0; c < remotemonitor::kEventColumns; ++c) {
        // One title for each event column, in the order in which AddEventRow fills its cells:
        // column 4 is the DVR number, 5 the camera, 7 the message. A change of kEventColumns needs
        // a matching change here and there.
        static constexpr const char* kTitles[] = {"IDS_82",  "IDS_99",  "IDS_100", "IDS_101", "IDS_102",
                                                  "IDS_103", "IDS_104", "IDS_105", "IDS_106"};
        m_EventRing->SetHeader(c, siLang1.q(kTitles[c]));
    }
    m_EventRing->SetEmptyText(siLang1.q("IDS_93"));
    m_ConnectRing->SetHeader(0, siLang1.q("IDS_82"));
    m_ConnectRing->SetHeader(1, siLang1.q("IDS_100"));
    m_ConnectRing->SetHeader(2, siLang1.q("IDS_105"));
    m_ConnectRing->SetEmptyText(siLang1.q("IDS_93"));

    BuildLiveControls();
    BuildMenus();
    BuildStatusControls();
    BuildCommandControls();
    for (QWidget* w : {static_cast<QWidget*>(PAGECONTROL_Log), static_cast<QWidget*>(TREEVIEW_Server),
                       static_cast<QWidget*>(PANEL_Control)}) {
        QPalette desktop = QApplication::palette();
        // The full resolve mask marks every colour role as set explicitly. Without it Qt would
        // treat the roles as unset and fill them from the parent, and these panels would turn
        // black like the form.
        desktop.setResolveMask(~QPalette::ResolveMask(0));
        w->setPalette(desktop);
    }
}

void TFORM_RemoteMonitor::CreateVideoGrid() {
    // The events hold a guarded pointer, which turns null when the window is destroyed. A late
    // event from the grid then does nothing, and a drag question is answered with false.
    const QPointer<TFORM_RemoteMonitor> self(this);
    qenodvr::VideoGridEvents events;
    events.selectChannel = [self](long ch) {
        if (self) self->VCL_MonitorSelectChannel(ch);
    };
    events.exclusive = [self](long ch, long mode) {
        if (self) self->VCL_MonitorExclusive(ch, mode);
    };
    events.keyUp = [self] {
        if (self) self->VCL_MonitorKeyUp();
    };
    events.mouseDown = [self](long pos, long ch) {
        if (self) self->VCL_MonitorMouseDown(pos, ch);
    };
    events.deselectMotion2Zoom = [self](long dvr, long camera) {
        if (self) self->m_EventZoom.HandleZoomExpired(static_cast<int>(dvr), static_cast<int>(camera));
    };
    events.dragJudge = [self](QObject* source) { return self && self->VCL_MonitorDragOver(source); };
    events.dropped = [self] {
        if (self) self->VCL_MonitorDragDrop();
    };
    qenodvr::VideoGrid grid =
        qenodvr::MakeVideoGrid(services_.videoGrid, this, "VCL_Monitor", std::move(events));
    VCL_Monitor = grid.control;
    VCL_MonitorWidget = grid.widget;
    gridSink_ = grid.sink;
    // The filter makes the window see the grid's events before the grid does, which is how
    // ViewWindowProc can swallow them. The widget may be null, and the other users of it test for
    // that too.
    if (VCL_MonitorWidget) VCL_MonitorWidget->installEventFilter(this);
}

// Places everything by fixed margins, with sizes kept from going below zero in small windows. At
// 1920x1080 the right panel starts at x 1708 and is 1060 high, the tree gets 1060 / 2 - 200 = 330,
// the button bar starts at y 920 and the log at 962, ending at 1070.
void TFORM_RemoteMonitor::ArrangeControls() {
    const int w = width();
    const int h = height();
    PANEL_RIGHT->setGeometry(std::max(0, w - 212), 10, 202, std::max(0, h - 20));
    IMAGE_RightTop->setGeometry(0, 0, 202, 40);
    TREEVIEW_Server->setGeometry(0, 42, 202, std::max(0, PANEL_RIGHT->height() / 2 - 200));
    // QRect's bottom is top + height - 1, so the added 4 leaves a gap of three pixels. A tree from
    // 42 with height 330 has its bottom at 371, and the snapshot starts at 375.
    TFRAME_DvrSnapshot1->setGeometry(1, TREEVIEW_Server->geometry().bottom() + 4, 200, 150);
    PANEL_BUTTON->setGeometry(10, std::max(0, h - 160), std::max(0, w - 232), 40);
    PAGECONTROL_Log->setGeometry(10, std::max(0, h - 118), std::max(0, w - 232), 108);
    for (QTableView* grid : {STRINGGRID_MonitorEvent, STRINGGRID_Connectlog}) {
        // Taken after the tab widget got its own geometry, since the list fills whatever rectangle
        // its page has.
        if (QWidget* page = grid->parentWidget()) grid->setGeometry(page->rect());
    }
    ArrangeStatusPage();
    PageControl1->setGeometry(0, 0, PANEL_Control->width(), PANEL_Control->height());
    PANEL_PtzNoSupport->setGeometry(4, 4, std::max(0, PANEL_Control->width() - 12), 60);
    PANEL_PTZPOS->move(std::max(0, (PANEL_Control->width() - PANEL_PTZPOS->width()) / 2), PANEL_PTZPOS->y());
    zoomPage_.Arrange(std::max(0, PANEL_Control->width() - 12));
    LABEL_Time->setGeometry(std::max(0, PANEL_BUTTON->width() - 150), 10, 150, 20);
    int x = 0;
    for (TImageBtn* button : {IMAGEBTN_Split4, IMAGEBTN_2, IMAGEBTN_3, IMAGEBTN_4, IMAGEBTN_5, IMAGEBTN_6,
                              IMAGEBTN_Split16, IMAGEBTN_Split25, IMAGEBTN_Split36, IMAGEBTN_Split64, IMAGEBTN_Full,
                              IMAGEBTN_Sequencer, IMAGEBTN_SnapShot, IMAGEBTN_MotiontoZoom, IMAGEBTN_Minimize,
                              IMAGEBTN_Playback, IMAGEBTN_Setup, IMAGEBTN_Close}) {
        // A hidden button takes no space, so the rest move up in steps of 38: 36 for the button
        // and 2 for the gap. isHidden is true only for a button hidden on its own account, so the
        // row also comes out right before the window itself is shown.
        if (!button || button->isHidden()) continue;
        button->setGeometry(x, 2, 36, 36);
        x += 38;
    }
}

void TFORM_RemoteMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

// ---- timers and messages ----

void TFORM_RemoteMonitor::SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs) {
    // runningTimers_ mirrors what the message queue was asked to run. Switching on a timer that
    // already runs sets its interval anew but does not list it twice, so every id is in the list
    // at most once and StopTimers reaches them all.
    auto it = std::find(runningTimers_.begin(), runningTimers_.end(), id);
    if (on) {
        messages_.SetTimer(id, intervalMs);
        if (it == runningTimers_.end()) runningTimers_.push_back(id);
    } else {
        messages_.KillTimer(id);
        if (it != runningTimers_.end()) runningTimers_.erase(it);
    }
}

void TFORM_RemoteMonitor::StopTimers() {
    for (UINT_PTR id : runningTimers_) messages_.KillTimer(id);
    runningTimers_.clear();
}

bool TFORM_RemoteMonitor::TimerRunning(UINT_PTR id) const {
    return std::find(runningTimers_.begin(), runningTimers_.end(), id) != runningTimers_.end();
}

LRESULT TFORM_RemoteMonitor::Dispatch(platform::Message& message) {
    // After Release the object still lives until the event loop deletes it. Messages already
    // queued by then are dropped here, before they can reach the devices or controls.
    if (released_) return 0;
    switch (message.message) {
        case WM_TIMER:
            switch (message.wParam) {
                case remotemonitor::kTimerDateTime: TIMER_DATETIMETimer(); break;
                case remotemonitor::kTimerCalculate: TIMER_CalculateTimer(); break;
                case remotemonitor::kTimerCheck: TIMER_CheckTimer(); break;
                case remotemonitor::kTimerMotion2Zoom: TIMER_Motion2ZoomTimer(); break;
                default: break;
            }
            return 0;
        case remotemonitor::WM_CMS_DEVICE_STATUS:
            HandleDeviceStatus(static_cast<int>(message.lParam));
            return 0;
        case remotemonitor::WM_CMS_ALARM_RULES:
            ApplyAlarmRules();
            return 0;
        default:
            return 0;
    }
}

// Milliseconds of the window's clock, cut to 32 bits, so the value wraps after about 49.7 days.
// Intervals have to be taken by unsigned subtraction, which survives the wrap: from 4294967290 to
// 5 gives 11.
uint32_t TFORM_RemoteMonitor::GetTickCount() const {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count());
}

void TFORM_RemoteMonitor::TIMER_DATETIMETimer() {
    // The label shows the machine's wall time and does not go through clock_, so a clock handed in
    // with the services has no effect on it.
    LABEL_Time->setText(QString::fromStdString(remotemonitor::LocalTimeCell(std::time(nullptr))));
}

// ---- the hand-over ----

void TFORM_RemoteMonitor::SetCaption(const std::string& screenName) {
    setWindowTitle(QString::fromStdString(screenName));
}

void TFORM_RemoteMonitor::ShowMonitorButtons() {
    IMAGEBTN_Close->hide();
    IMAGEBTN_Setup->hide();
    IMAGEBTN_Playback->hide();
    IMAGEBTN_MotiontoZoom->show();
    // Arranged again because the hidden buttons give up their places and the zoom button needs
    // one.
    ArrangeControls();
}

void TFORM_RemoteMonitor::SetRefreshConnecting(std::function<void()> handler) {
    refreshConnecting_ = std::move(handler);
}

void TFORM_RemoteMonitor::RefuseCloseRequests() { refuseClose_ = true; }

void TFORM_RemoteMonitor::HideConnectingStatusPage() {
    QWidget* page = PAGECONTROL_Log->widget(kConnectingStatusPage);
    // The page number is only right while BuildControls keeps its order of tabs, so the name is
    // checked before anything is hidden. On a mismatch nothing changes.
    if (!MONITOR_CHECK(page && page->objectName() == "TAB_ConnectingStatus")) return;
    // The tab is hidden and not removed, so the page numbers stay as they are and the connecting
    // log is still page 2.
    PAGECONTROL_Log->setTabVisible(kConnectingStatusPage, false);
}

void TFORM_RemoteMonitor::SetNetworkSaving(const std::array<int32_t, MAX_SERVERS>& modes) {
    // All slots are written, including those without a device. The hand-over calls this before
    // Setup, so the modes are already known when the devices arrive.
    for (int d = 0; d < MAX_SERVERS; ++d) m_Live.SetNetworkSaving(d, modes[d]);
}

void TFORM_RemoteMonitor::Setup(int language, const MONITOR_FORM_CONFIG* config,
                                const std::vector<CDvrDevice*>& devices) {
    // Two guards, because they catch different calls. After a set-up with devices the list is not
    // empty and the check reports a second call. After a set-up without devices the list is still
    // empty, and setUp_ alone ends the second call, silently.
    if (!MONITOR_CHECK(m_DvrDevices.size() == 0) || setUp_) return;
    setUp_ = true;
    // With null the defaults from the constructor stay in force.
    if (config) m_Config = *config;
    m_Live.SetMotionColour(m_Config.ColorMotion);
    // A profile holds at most MAX_SERVERS DVRs; the tables hold no more.
    m_DvrDevices.assign(devices.begin(), devices.begin() + std::min<std::size_t>(devices.size(), MAX_SERVERS));
    for (std::size_t i = 0; i < m_DvrDevices.size(); ++i) {
        CDvrDevice* device = m_DvrDevices[i];
        // Each handler added here has its removal in Release, with the same object and method. A
        // handler added to this list must be added to that one too, or the device would call a
        // destroyed window.
        device->AddDeviceStatusChangedHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStatusChanged));
        device->AddReceivedImageHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceImage));
        device->AddChannelQueryHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleChannelQuery));
        device->AddStatusInfoHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStatusInfo));
        device->AddErrorHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceConnectState));
        device->AddStartedHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDevicesStarted));
        device->AddStoppedHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStopped));
        device->AddLineCrossingHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowLineCrossing));
        device->AddMissingObjectHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowMissingObject));
        device->AddUnattendedObjectHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowUnattendedObject));
        device->AddFlowCountingHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowFlowCounting));
        device->AddDOStatusInfoHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDoStatus));
        // Beside the twelve: the size this grid shows a camera at.
        device->AddPictureSizeHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandlePictureSize));
        // The event handlers get only the device pointer and read the DVR number from this field,
        // so it must match the position in m_DvrDevices.
        device->index = static_cast<int32_t>(i);
    }
    siLang1.SetLanguage(language);
    ruleDvrs_ = std::make_unique<DVR_LIST>();
    // Slot i takes the UUID of device i, so an index found in this list is valid in m_DvrDevices
    // as well.
    for (std::size_t i = 0; i < m_DvrDevices.size(); ++i) (*ruleDvrs_)[i].UUID = m_DvrDevices[i]->uuid;

    TREEVIEW_Server->clear();
    for (std::size_t i = 0; i < m_DvrDevices.size(); ++i) {
        const int dvr = static_cast<int>(i);
        // The text counts from 1 while the node's data keeps the index from 0: device 0 named
        // "Gate" appears as "[1] Gate" and carries 0.
        const std::string text = "[" + std::to_string(dvr + 1) + "] " + m_DvrDevices[i]->name;
        auto* node = new QTreeWidgetItem(TREEVIEW_Server, QStringList(QString::fromStdString(text)));
        node->setData(0, qenodvr::kDvrRole, dvr);
        qenodvr::SetNodeImages(node, qenodvr::kTreeImageDvrAdded, qenodvr::kTreeImageDvrAdded);
        // A device may have connected before this window existed, and its connect event will not
        // be repeated for it. Its cameras are listed at once; the others show the stopped icon
        // until HandleDeviceStatusInfo reports a connection.
        if (m_Live.StreamStateOf(dvr) == STREAM_STATE_READY) {
            FillCameraNodes(dvr);
        } else {
            SetDvrNodeIcon(dvr, qenodvr::kTreeImageStopped, qenodvr::kTreeImageStopped);
        }
    }
}

// Replaces the whole list and only stores it. Dispatch calls ApplyAlarmRules when
// WM_CMS_ALARM_RULES arrives.
void TFORM_RemoteMonitor::SetAlarmRules(const std::vector<CMS_ALARM_RULE>& rules) { m_AlarmRules = rules; }

void TFORM_RemoteMonitor::ShowOnDisplay(int left, int top, int width, int height, std::uintptr_t display) {
    // Separate X screens all start at (0, 0): the window goes to its
    // screen first. Only a screen Qt still lists is taken.
    for (QScreen* screen : QGuiApplication::screens()) {
        // The handle is only compared as a number and never followed, so 0 or the handle of a
        // screen that is gone matches nothing and the window keeps its screen.
        if (display == reinterpret_cast<std::uintptr_t>(screen)) {
            // A widget has no window handle until its native window exists, so it is created here,
            // ahead of the show, to have something to move.
            create();
            if (windowHandle()) windowHandle()->setScreen(screen);
        }
    }
    // Showing puts the window over the primary display (FormShow); its own
    // display is the main window's to give.
    show();
    setGeometry(left, top, width, height);
}

void TFORM_RemoteMonitor::Release() {
    if (released_) return;
    // Set before anything is stopped, because Dispatch and eventFilter test it: events that run
    // during the steps below find the window closed to them. A second call returns at the top.
    released_ = true;
    // The devices go right after this, and a device's stop lets events run:
    // nothing of this window may reach them any more.
    StopTimers();
    tours_.Stop();
    deviceQueries_.Cancel();
    ptzWorker_.reset();
    if (TFRAME_DvrSnapshot1) TFRAME_DvrSnapshot1->Stop();
    for (CDvrDevice* device : m_DvrDevices) {
        // A handler is found by an equal binding built afresh, not by a stored token, so object
        // and method must be exactly those given in Setup.
        device->RemoveDeviceStatusChangedHandler(
            qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStatusChanged));
        device->RemoveReceivedImageHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceImage));
        device->RemoveChannelQueryHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleChannelQuery));
        device->RemoveStatusInfoHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStatusInfo));
        device->RemoveErrorHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceConnectState));
        device->RemoveStartedHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDevicesStarted));
        device->RemoveStoppedHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDeviceStopped));
        device->RemoveLineCrossingHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowLineCrossing));
        device->RemoveMissingObjectHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowMissingObject));
        device->RemoveUnattendedObjectHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowUnattendedObject));
        device->RemoveFlowCountingHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::ShowFlowCounting));
        device->RemoveDOStatusInfoHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandleDoStatus));
        device->RemovePictureSizeHandler(qenodvr::Bind(this, &TFORM_RemoteMonitor::HandlePictureSize));
    }
    // Cleared only after the loop, which needs the pointers to take the handlers off. The live
    // view is then attached to the list in its empty state.
    m_DvrDevices.clear();
    m_Live.Attach(VCL_Monitor.get(), &m_DvrDevices, this);
    hide();
    // The deletion waits for the event loop, so code of this window that is still on the call
    // stack can finish first.
    deleteLater();
}

// ---- show, resize, close ----

QRect TFORM_RemoteMonitor::PrimaryDisplay() const {
    // The source given with the services comes first, then the screen that holds the point (1, 1),
    // then Qt's primary screen. With no screen at all the result is an empty rectangle, whose
    // width of 0 makes FormShow treat the display as too small.
    if (services_.primaryDisplay) return services_.primaryDisplay();
    if (QScreen* screen = QGuiApplication::screenAt(QPoint(1, 1))) return screen->geometry();
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

void TFORM_RemoteMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show alone sets the window up. Hiding and showing it later keeps the split, the
    // positions and the geometry it has by then.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

// Both dimensions have to reach the minimum: 1280x720 is turned down for its height, 1024x768 is
// accepted. When turned down, the window gets no geometry, split or calculate timer here.
bool TFORM_RemoteMonitor::FormShow() {
    const QRect primary = PrimaryDisplay();
    if (primary.width() < 1024 || primary.height() < 768) {
        // Not inside the show event: the box, then the close request (which
        // is refused: the window stays as it is).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The message box runs its own event loop, and the window may be destroyed while
                // it is open. The guarded pointer tells whether there is still a window to close.
                const QPointer<TFORM_RemoteMonitor> self(this);
                cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_1"));
                if (self) close();
            },
            Qt::QueuedConnection);
        return false;
    }
    setGeometry(0, 0, primary.width(), primary.height());
    // The split buttons share a handler that is told which button was pressed, so the window opens
    // as if the 64 button had been clicked.
    IMAGEBTN_Split4Click(IMAGEBTN_Split64);
    if (VCL_Monitor) {
        for (long p = 0; p < qenodvr::kPositions; ++p) {
            // Written after the split handler has run, so these channels stand over any it may
            // have placed.
            VCL_Monitor->SetPosCH(p, m_Live.m_PositionTable.Arrangement(1, static_cast<int>(p)));
        }
    }
    SetTimerEnabled(remotemonitor::kTimerCalculate, true, 500);
    return true;
}

void TFORM_RemoteMonitor::FormResize() {
    if (VCL_MonitorWidget) {
        // The numbers fit those in ArrangeControls: at 1920x1080 the view is 1688 by 907, ends at
        // y 917 just above the button bar at 920, and leaves 10 pixels to the right panel.
        VCL_MonitorWidget->setGeometry(10, 10, std::max(0, width() - 232), std::max(0, height() - 173));
    }
    ArrangeControls();
    // The panel is a child of PANEL_RIGHT, so its left edge is 0 in the parent's coordinates. It
    // starts at 40 + 47 = 87 and takes the rest of the height, 973 of 1060. ArrangeControls must
    // run first, since it sets the sizes read here.
    PANEL_Control->setGeometry(PANEL_RIGHT->x() - PANEL_RIGHT->x(), IMAGE_RightTop->height() + 47,
                               PANEL_RIGHT->width(), std::max(0, PANEL_RIGHT->height() - 40 - 47));
    m_FullScreen = false;
    InitStatusGrids();
    // The cameras come scaled to their windows: a new grid size asks for
    // them anew.
    if (VCL_MonitorWidget && VCL_MonitorWidget->size() != gridSize_) {
        // The size is remembered so that a resize which leaves the view as it was, for instance
        // one that only repeats the same geometry, sends no new requests.
        gridSize_ = VCL_MonitorWidget->size();
        RequestWindowCameras(SplitWindowCount(m_Live.m_SplitMode));
    }
}

bool TFORM_RemoteMonitor::FormCloseQuery() { return false; }

void TFORM_RemoteMonitor::closeEvent(QCloseEvent* event) {
    // Until RefuseCloseRequests has been called, a close request is accepted. Afterwards
    // FormCloseQuery decides, and its answer is no every time, so close() has no effect and the
    // window goes through Release.
    if (refuseClose_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- the view's input ----

bool TFORM_RemoteMonitor::eventFilter(QObject* watched, QEvent* event) {
    // Once released, the view's events pass through untouched, as the zoom and full-screen
    // handling must not run any more.
    if (watched == VCL_MonitorWidget && !released_) return ViewWindowProc(event);
    return QWidget::eventFilter(watched, event);
}

bool TFORM_RemoteMonitor::ZoomPageActive() const {
    return PANEL_Control->property("Tag").toInt() == 1 && PageControl1->currentWidget() == TABSHEET_DigitalZoom &&
           !m_FullScreen;
}

// Collects the state, lets DecideGridInput judge the event without side effects here, then carries
// out the decision. Returning true keeps the event from the view; false lets the view handle it as
// usual.
bool TFORM_RemoteMonitor::ViewWindowProc(QEvent* event) {
    qenodvr::GridInputState state;
    state.sequencerDown = IMAGEBTN_Sequencer->Down();
    state.zoomPageActive = ZoomPageActive();
    state.pressTick = m_ZoomPressTick;
    state.nowTick = GetTickCount();
    state.fullScreen = m_FullScreen;
    const qenodvr::GridDecision decision = qenodvr::DecideGridInput(
        qenodvr::GridInputOf(event), qenodvr::MouseKeysOf(event), state, m_Live.Policy().gridInput);
    // Stored after the decision, so the event was judged against the earlier press. A press at
    // tick 1000 is remembered, and a release at 1150 is then judged with 1000 and 1150, 150 ms
    // apart.
    if (decision.zoom == qenodvr::ZoomAction::kRememberPress) m_ZoomPressTick = state.nowTick;
    if (decision.zoom != qenodvr::ZoomAction::kNone) {
        // The view takes the press or release first; the zoom follows.
        const QPointer<TFORM_RemoteMonitor> self(this);
        QMetaObject::invokeMethod(
            this, [self, action = decision.zoom] { if (self) self->ZoomAfterGridInput(action); }, Qt::QueuedConnection);
    }
    if (decision.leaveFullScreen) LeaveFullScreen();
    return decision.swallow;
}

void TFORM_RemoteMonitor::keyPressEvent(QKeyEvent* event) {
    // The form's own keys are handled first, and Qt's handling follows whatever the outcome.
    FormKeyDown(event->key(), event->modifiers(), qenodvr::UnshiftedCharacter(*event));
    QWidget::keyPressEvent(event);
}

// ---- the two running lists ----

void TFORM_RemoteMonitor::AddConnectLog(const char* MsgFmt, std::initializer_list<platform::TextArg> args) {
    if (!MONITOR_CHECK(MsgFmt != nullptr)) return;
    const std::string text = siLang1.Format(MsgFmt, args);
    const std::int64_t n = m_ConnectRing->Count();
    // The number is taken before the line is added, so the first line is 1. The row comes from
    // Append and not from the count, because the ring has a fixed number of rows.
    const int row = m_ConnectRing->Append({QString::number(n + 1),
                                           QString::fromStdString(remotemonitor::LocalTimeCell(std::time(nullptr))),
                                           QString::fromStdString(text)});
    // The selection follows the newest line only while the tag is 1; otherwise the user's place in
    // the list is left alone.
    if (m_ConnectLogTag == 1) STRINGGRID_Connectlog->setCurrentIndex(m_ConnectRing->index(row, 0));
}

// Adds one event to the list and records which camera its row stands for. DVR 0 with camera 2
// shows as "1" and "3" and is recorded as {1, 0, 2}. Cells 1 and 8, the icon and the memo, stay
// empty.
void TFORM_RemoteMonitor::AddEventRow(const std::string& text, int dvr, int kind, int camera) {
    const std::int64_t n = m_EventRing->Count();
    unsigned long serverTime = 0;
    // Without a device or an open stream the server time stays 0, and the DVR time cell is made
    // from that.
    if (CDvrDevice* device = m_Live.Device(dvr); device && device->stream) device->stream->get_ServerTime(&serverTime);
    QStringList cells(remotemonitor::kEventColumns);
    cells[0] = QString::number(n + 1);
    cells[2] = QString::fromStdString(remotemonitor::LocalTimeCell(std::time(nullptr)));
    cells[3] = QString::fromStdString(remotemonitor::DvrTimeCell(kind, static_cast<uint32_t>(serverTime)));
    cells[4] = QString::number(dvr + 1);
    cells[5] = QString::number(camera + 1);
    cells[6] = siLang1.q(remotemonitor::EventKindTextId(kind));
    cells[7] = QString::fromStdString(text);
    const int row = m_EventRing->Append(cells);
    // The record shares the ring's row number, so a row that is written again also gets its camera
    // replaced. An event without a camera (-1) is recorded with 0 in front, and the camera number
    // behind it then means nothing.
    qenodvr::EventRowCamera& record = m_EventRowCamera[static_cast<std::size_t>(row)];
    record = camera == -1 ? qenodvr::EventRowCamera{0, dvr, 0} : qenodvr::EventRowCamera{1, dvr, camera};
    if (m_EventListTag == 1) STRINGGRID_MonitorEvent->setCurrentIndex(m_EventRing->index(row, 0));
}

// ---- the devices' connection and pictures ----

std::string TFORM_RemoteMonitor::DeviceName(int dvr) const {
    const CDvrDevice* device = m_Live.Device(dvr);
    return device ? device->name : std::string();
}

void TFORM_RemoteMonitor::HandleDeviceStatusInfo(CDvrDevice* device, int32_t code, int32_t) {
    const int dvr = device->index;
    const remotemonitor::StatusInfoOutcome outcome = remotemonitor::DecideStatusInfo(code);
    // A code without a text id adds no line to the log.
    if (outcome.line.textId) AddConnectLog(outcome.line.textId, {dvr + 1, DeviceName(dvr)});
    if (outcome.connected) {
        // A device can connect more than once, so the old camera nodes are removed before the new
        // ones are added; otherwise they would pile up.
        ClearCameraNodes(dvr);
        FillCameraNodes(dvr);
        // The current view is handed over as a callback, so the live view chooses the moment to
        // apply it.
        m_Live.DeviceConnected(dvr, [this] { ApplyCurrentView(); });
        IMAGEBTN_Playback->setEnabled(true);
        IMAGEBTN_Setup->setEnabled(true);
    }
    UpdateConnectStatus(dvr);
}

// The meaning of param depends on the outcome: it is the camera number when a camera was refused,
// and the count shown in the text for lines marked withCount.
void TFORM_RemoteMonitor::HandleDeviceConnectState(CDvrDevice* device, int32_t code, int32_t param) {
    const int dvr = device->index;
    const remotemonitor::ConnectStateOutcome outcome = remotemonitor::DecideConnectState(code, param);
    if (outcome.cameraRefused) SetCameraNodeIcon(dvr, param, qenodvr::kTreeImageCameraRefused);
    // Undoes the enabling done on connection in HandleDeviceStatusInfo. The two buttons are shared
    // by all DVRs, so losing one DVR disables them even if others are still connected.
    if (outcome.flowLost) {
        IMAGEBTN_Playback->setEnabled(false);
        IMAGEBTN_Setup->setEnabled(false);
        ChangeSplit(qenodvr::kStoreSplitOnly);
    }
    for (const remotemonitor::ConnectLogLine& line : outcome.lines) {
        if (line.withCount) {
            AddConnectLog(line.textId, {dvr + 1, DeviceName(dvr), param});
        } else {
            AddConnectLog(line.textId, {dvr + 1, DeviceName(dvr)});
        }
    }
    if (outcome.disconnectSound) PlayDisconnectSound();
}

void TFORM_RemoteMonitor::PlayDisconnectSound() {
    qenodvr::AlarmSounds& sounds = services_.sounds ? *services_.sounds : qenodvr::MachineAlarmSounds();
    // The setting is tested first, then whether there is an output at all, so nothing is played on
    // a machine without sound.
    if (m_Config.EnableAlarmDisconnect != 0 && sounds.HasOutput()) sounds.Play(m_Config.AlarmDisconnect);
}

bool TFORM_RemoteMonitor::HandleDeviceImage(CDvrDevice* device, int32_t camera) {
    const int dvr = device->index;
    if (!MONITOR_CHECK((dvr >= 0) && (dvr < MAX_SERVERS))) return false;
    if (!MONITOR_CHECK((camera >= 0) && (camera < TOVIK_MAX_CHANNEL))) return false;
    // Worked out before the relay and captured by value. The picture also goes to the digital zoom
    // frame only when a window is enlarged and this very DVR and camera are in it.
    const bool zoomed = m_ExclusiveMode == 1 && dvr == m_ZoomDvr && camera == m_ZoomCamera;
    return m_Live.RelayImage(dvr, camera, [this, zoomed](const DEVICE_IMAGE& picture) {
        if (zoomed && TFRAME_DigitalZoom1) TFRAME_DigitalZoom1->DrawImage(picture.Image);
    });
}
