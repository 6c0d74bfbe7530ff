/*
 * Runs the live-video window from construction to close. The constructor builds controls, grid,
 * settings, displays and views; the first show queues FormShow, which creates the devices, places
 * the window, opens the other monitor windows and starts the devices. Timers and self-posted
 * messages pass through one queue into Dispatch, while device events arrive through handlers bound
 * in CreateDevices. Replaced devices wait in a second list until the windows using them are
 * released. Closing stops and deletes the devices before it saves the arrangement. The flags
 * closing_, closed_, placed_ and placing_ keep steps from running too late or inside each other.
 */
#include "cmsmain/TFORM_Main.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeWidget>

#include "cmsmain/Dialogs.h"
#include "cmsmain/DvrTree.h"
#include "cmsmain/DvrTreeNodes.h"
#include "cmsmain/DvrTreeWidget.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Map.h"
#include "cmsmain/TFORM_Wait.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/perf/PerfCounters.h"
#include "libcms/version/VersionSettings.h"
#include "platform/AtomicFile.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "platform/NamedLock.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "qenodvr-client/libqenodvr/LiveVideoGrid.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

Q_LOGGING_CATEGORY(lcMain, "velmora.main")

namespace {

// Runs near the top of the constructor, because the checks that follow there can already show
// these texts. Each new window registers the same table again.
void RegisterMainTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"IDS_0", "Please Adjust Monitor Resolution larger than 1024x768\nPress OK to Close CMS"},
        {"IDS_1", "Resolution"},
        {"IDS_2", "[All]"},
        {"IDS_3", "No Permission to open registry,press okay to close"},
        {"IDS_20", "[Last]"},
        {"IDS_26", "Please Adjust Monitor Resolution larger than 800x600"},
        {"IDS_118", "Please setup EMAP"},
        {"IDS_192", "Velmora"},
        {"IDS_195", "DVR not available! Please go to setup->DVR setup reconfig and select \"apply\"."},
        {"IDS_199", "CMS Version: %s"},
        // Messages of this system's own checks.
        {"IDS_AlarmServerMissing", "The alarm server cannot be created (error 0x%08X)."},
        {"IDS_ViewFileUnreadable",
         "The views of this profile cannot be read: %s\nThe file is left as it is; views saved now last until the "
         "program ends."},
        {"IDS_EmapUnreadable", "The e-map of this profile cannot be read: %s (%s). The file is left as it is."},
        {"IDS_EmapBroken",
         "The e-map of this profile is damaged: %s (%s). The file is left as it is; the e-map editor sets it aside "
         "when it opens this profile."},
        {"IDS_ViewFileKept",
         "The views of this profile cannot be read: %s\nThe file was kept as %s; the window opens with the views of "
         "a new profile."},
    });
}

// Only one rebuild of the devices runs at a time in the whole program.
bool g_rebuildRunning = false;

// The alarm server's events are connected to and ignored.
class AlarmServerSink final : public platform::ComObject<AlarmServerSink, _CAlarmServerEvents> {};

// The window as the profile manager holds it. The window frees itself once
// closed; whatever is left is freed with the holder.
class MainWindowHolder final : public cmsmain::IMainWindow {
public:
    explicit MainWindowHolder(TFORM_Main* window) : window_(window) {}
    // FormClose ends in deleteLater, after which the QPointer reads null and this delete does
    // nothing. A window that did not go through its close is still there and is deleted here.
    ~MainWindowHolder() override { delete window_.data(); }

    QWidget* widget() override { return window_; }
    void SetStartupFlag(bool on) override {
        if (window_) window_->m_StartViewPending = on;
    }
    void ShowModal() override { cmsmain::RunWindowModal(window_); }
    // A window that has already freed itself counts as ended.
    bool EndWithoutAsking() override { return !window_ || window_->EndWithoutAsking(); }

private:
    QPointer<TFORM_Main> window_;
};

}  // namespace

namespace cmsmain {

std::vector<DisplaySource> QtDisplays() {
    std::vector<DisplaySource> displays;
    QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
    if (primary) {
        // PrimaryDisplay falls back to the first entry when no display holds its test point, so
        // the primary screen has to lead the list.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (QScreen* screen : screens) {
        const QRect g = screen->geometry();
        displays.push_back({g.x(), g.y(), g.width(), g.height(), false, true,
                            reinterpret_cast<std::uintptr_t>(screen)});
    }
    return displays;
}

std::unique_ptr<IMainWindow> MakeMainWindow(const MainWindowArgs& args, MainWindowServices services) {
    auto* window = new TFORM_Main(args.owner, args.rootFolder, args.accessLevel, args.profileName, args.language,
                                  args.config, std::move(services));
    return std::make_unique<MainWindowHolder>(window);
}

MainWindowFactory MainWindowFactoryWith(MainWindowServices services) {
    // The lambda keeps its own copy of the services and passes on a fresh copy at each call, so
    // one factory can make several windows in turn.
    return [services](const MainWindowArgs& args) { return MakeMainWindow(args, services); };
}

}  // namespace cmsmain

// The order of the steps matters. The settings are read before the displays because singleScreen_
// steers them, the displays before the views because stored screen numbers are checked against
// their count, and the views before the alarm server because it is configured from configSet_.
// CreateAlarmServer may throw; the destructor does not run then, but no device exists yet, as
// those are created in FormShow.
TFORM_Main::TFORM_Main(QWidget* owner, const std::filesystem::path& rootFolder, int accessLevel,
                       const std::string& profileName, int language, const CMS_CONFIG* config,
                       cmsmain::MainWindowServices services)
    // The window has its own task-bar entry: the profile manager is not its
    // parent, only the one that opened it.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : platform::SystemClock()),
      dvrList_(std::make_unique<DVR_LIST>()),
      cpuCounter_(nullptr, &CloseCpuCounter),
      networkCounters_(nullptr, &CloseNetworkCounters),
      messages_({}, clock_) {
    (void)owner;
    RegisterMainTexts();
    setObjectName("FORM_Main");
    // FormClose frees the window through deleteLater, so Qt must not delete it on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    messages_.SetHandler([this](platform::Message& m) { return Dispatch(m); });

    // 1, 2: the form and its language.
    BuildControls();
    siLang1.SetLanguage(language);

    // 3: the video grid and its hooks.
    CreateVideoGrid();

    // 4, 5: the first log page; the log search covers today.
    PAGECONTROL_Log->setCurrentIndex(0);
    rootFolder_ = rootFolder;
    m_HealthCountdown = 10;
    const QDate today = QDate::currentDate();
    DATETIMEPICKER_FromDate->setDate(today);
    DATETIMEPICKER_ToDate->setDate(today);
    DATETIMEPICKER_FromTime->setTime(QTime(0, 0, 0));
    DATETIMEPICKER_ToTime->setTime(QTime(23, 59, 59, 99));

    // 7: the clock shows at once; this run counts as the clock timer's first
    // tick.
    Timer1Timer();
    SetTimerEnabled(cmsmain::kTimerClock, true, cmsmain::kClockTimerMs);

    // 8: the system-information figures run only when both can be read.
    cpuCounter_.reset(OpenCpuCounter(perfSources_));
    networkCounters_.reset(OpenNetworkCounters(perfSources_));
    systemInfoTimer_ = cpuCounter_ && networkCounters_;
    StartPanelTimers();

    // 9, 10: profile, tables, grid.
    profileFolder_ = rootFolder_ / profileName;
    accessLevel_ = accessLevel;
    profileName_ = profileName;
    m_StartViewPending = false;
    if (VCL_Monitor) VCL_Monitor->DragMode(1);
    // The device list is still empty here. Its address is handed over, and CreateDevices later
    // fills that same vector in place.
    m_Live.Attach(VCL_Monitor.get(), &m_DvrDevices, this);
    BuildEventZoomControls();
    m_Live.m_SplitMode = 12;

    // 11: the window arrangements of pos.cfg.
    m_Live.m_PositionTable.Load(profileFolder_ / "pos.cfg");
    for (int p = 0; p < qenodvr::kPositions; ++p) preSequencerArrangement_[p] = p;

    // 13, 14: settings, and the alarm popup switch without a click.
    LoadRegistryConfig();
    m_Live.SetMotionColour(static_cast<uint32_t>(registryConfig_.ColorMotion));
    {
        const bool popups = registryConfig_.EnableAlarmPopup != 0;
        QSignalBlocker quiet(CHECKBOX_Alarmpopup);
        CHECKBOX_Alarmpopup->setChecked(popups);
        CHECKBOX_Alarmpopup->setEnabled(popups);
    }

    // 15, 16: displays, then the screens and views of the profile.
    EnumerateDisplays(singleScreen_);
    configSet_ = CMS_CONFIG_SET{};
    LoadMonitorViews(singleScreen_);

    // 18: grid rows as high as their text.
    for (QTableView* grid : std::initializer_list<QTableView*>{STRINGGRID_MonitorEvent, STRINGGRID_Connect,
                                                               STRINGGRID_Server, STRINGGRID_CH, STRINGGRID_Connectlog}) {
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().boundingRect("1").height() + 2);
    }

    // 20: the DVR list is copied when the devices are built.
    dvrList_->fill(DVR_CONFIG{});
    // Only the pointer is kept, so the settings must outlive the window: CreateDevices,
    // FillServerTree and OpenEmapViewer read through it later. Null is allowed and counts there as
    // a profile with no DVRs.
    config_ = config;

    // 22: the alarm server; without it the profile does not open.
    CreateAlarmServer();

    // 24.
    LABEL_Version->setText(QString::fromStdString(siLang1.Format("IDS_199", {GetProductVersion()})));
    // Resize events that come before this point leave the grid and the panels alone, since the
    // parts to arrange may not exist yet.
    built_ = true;
}

// After a normal close the device lists are already empty and the e-map viewer is gone, so most of
// this finds nothing to do. It does the full work for a window that is destroyed without having
// been closed.
TFORM_Main::~TFORM_Main() {
    // The program-wide hook calls into this window: it goes first.
    appHook_.reset();
    CloseEmapViewer();
    if (VCL_MonitorWidget) VCL_MonitorWidget->removeEventFilter(this);
    // The monitor windows subscribe to the devices, so they have to be released before the devices
    // are deleted.
    ReleaseMonitorWindows(true);
    for (CDvrDevice* device : m_DvrDevices) DeleteDvrDevice(device);
    for (CDvrDevice* device : replacedDevices_) DeleteDvrDevice(device);
    m_DvrDevices.clear();
    replacedDevices_.clear();
}

// Creates the widgets but places hardly any of them; sizes and positions come later, from
// ArrangeToolbarAndPanels among others. The order of the addTab calls is the order of the pages,
// so "DVR Events" becomes page 0, the one the constructor selects.
void TFORM_Main::BuildControls() {
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setWindowTitle("Velmora");

    PANEL_RIGHT = new QWidget(this);
    PANEL_RIGHT->setObjectName("PANEL_RIGHT");
    IMAGE_Logo = new QLabel(PANEL_RIGHT);
    IMAGE_Logo->setObjectName("IMAGE_Logo");
    IMAGE_Logo->setPixmap(QPixmap::fromImage(controls::SkinImage("main/logo")));
    IMAGE_Logo->setAlignment(Qt::AlignCenter);

    PANEL_Tree = new QWidget(PANEL_RIGHT);
    PANEL_Tree->setObjectName("PANEL_Tree");
    TREEVIEW_Server = new cmsmain::DvrTreeWidget(PANEL_Tree);
    TREEVIEW_Server->setObjectName("TREEVIEW_Server");
    TREEVIEW_Server->setIconSize(QSize(16, 16));

    PANEL_Control = new QWidget(PANEL_RIGHT);
    PANEL_Control->setObjectName("PANEL_Control");
    PANEL_PTZPOS = new QWidget(PANEL_Control);
    PANEL_PTZPOS->setObjectName("PANEL_PTZPOS");
    PANEL_PTZPOS->resize(150, 150);

    PAGECONTROL_Log = new QTabWidget(this);
    PAGECONTROL_Log->setObjectName("PAGECONTROL_Log");
    auto addGrid = [this](const char* name, const char* caption, int columns) {
        // Made without a parent: addTab hands the page to the tab widget, which owns it from then
        // on.
        auto* grid = new QTableWidget(0, columns);
        grid->setObjectName(name);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->verticalHeader()->hide();
        PAGECONTROL_Log->addTab(grid, caption);
        return grid;
    };
    // The two running lists are rings of lines.
    auto addRing = [this](qenodvr::LogRing* ring, const char* caption) {
        auto* grid = new QTableView;
        grid->setModel(ring);
        PAGECONTROL_Log->addTab(grid, caption);
        return grid;
    };
    // setModel does not take ownership of a model, so the rings get the window as their parent.
    // They must exist before addRing puts a view on them.
    m_EventRing = new qenodvr::LogRing(1000, 9, this);
    m_ConnectRing = new qenodvr::LogRing(10000, 3, this);
    STRINGGRID_MonitorEvent = addRing(m_EventRing, "DVR Events");
    STRINGGRID_Connect = addGrid("STRINGGRID_Connect", "Connecting Status", 7);
    STRINGGRID_Server = addGrid("STRINGGRID_Server", "DVR Status", 6);
    STRINGGRID_CH = addGrid("STRINGGRID_CH", "Channel Status", 5);
    STRINGGRID_Connectlog = addRing(m_ConnectRing, "Connecting Log");

    PAGECONTROL_Log->addTab(BuildLogSearchPage(), "Log Search");
    auto* systemInfo = new QWidget;
    systemInfo->setObjectName("TABSHEET_SystemInfo");
    PAGECONTROL_Log->addTab(systemInfo, "System Info");

    PANEL_BUTTON = new QWidget(this);
    PANEL_BUTTON->setObjectName("PANEL_BUTTON");
    auto addButton = [this](const char* name, const char* skin, const char* hint) {
        return AddCommandButton(name, skin, hint);
    };
    IMAGEBTN_Setup = addButton("IMAGEBTN_Setup", "main/toolbar_setup", "Setup");
    IMAGEBTN_Close = addButton("IMAGEBTN_Close", "main/toolbar_quit", "Quit");
    IMAGEBTN_Close->OnClick = [this](QObject*) { QuitMainWindow(true); };
    COMBOBOX_QuickSelect = new QComboBox(PANEL_BUTTON);
    COMBOBOX_QuickSelect->setObjectName("COMBOBOX_QuickSelect");
    Button_Save = addButton("Button_Save", "main/view_save", "Save");
    Button_Rename = addButton("Button_Rename", "main/view_rename", "Rename");
    Button_Delete = addButton("Button_Delete", "main/view_delete", "Delete");
    CHECKBOX_Alarmpopup = new QCheckBox("Alarm popup switch", PANEL_BUTTON);
    CHECKBOX_Alarmpopup->setObjectName("CHECKBOX_Alarmpopup");
    LABEL_Time = new QLabel(PANEL_BUTTON);
    LABEL_Time->setObjectName("LABEL_Time");
    LABEL_Version = new QLabel(PANEL_BUTTON);
    LABEL_Version->setObjectName("LABEL_Version");
    BuildLiveControls();
    BuildToolbarControls();
    BuildStatusControls();
    BuildZoomControls();
    BuildPanelControls();
    // The form is black with white texts; the lists and pages keep the
    // desktop's colours.
    for (QWidget* w : {static_cast<QWidget*>(PAGECONTROL_Log), static_cast<QWidget*>(TREEVIEW_Server),
                       static_cast<QWidget*>(COMBOBOX_QuickSelect), static_cast<QWidget*>(PAGECONTROL_Control)}) {
        QPalette desktop = QApplication::palette();
        // Sets every bit of the mask, so that each colour counts as chosen for this widget itself.
        // A colour without its bit would be taken from the parent's black palette instead.
        desktop.setResolveMask(~QPalette::ResolveMask(0));
        w->setPalette(desktop);
    }
}

void TFORM_Main::CreateVideoGrid() {
    // The grid's events may come while the window is being destroyed.
    const QPointer<TFORM_Main> self(this);
    // Each callback holds its own copy of the guarded pointer and tests it first, so an event
    // after the window's end is dropped. For dragJudge that means the answer false.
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
        if (self) self->HandleZoomExpired(static_cast<int>(dvr), static_cast<int>(camera));
    };
    events.dragJudge = [self](QObject* source) { return self && self->VCL_MonitorDragOver(source); };
    events.dropped = [self] {
        if (self) self->VCL_MonitorDragDrop();
    };
    qenodvr::VideoGrid grid = qenodvr::MakeVideoGrid(services_.videoGrid, this, "VCL_Monitor", std::move(events));
    // The control's interface and its widget are separate pointers and each may be null; later
    // code tests the one it is about to use.
    VCL_Monitor = grid.control;
    VCL_MonitorWidget = grid.widget;
    gridSink_ = grid.sink;
    if (VCL_MonitorWidget) VCL_MonitorWidget->installEventFilter(this);
}

// Creating the server and getting its main interface are both required: if either fails, the
// HRESULT goes into the exception text in hexadecimal, for example 0x80004002 (E_NOINTERFACE). The
// log folder and the event sink are optional, and a failure there is passed over. The phone and
// port settings come from configSet_, so LoadMonitorViews must have run.
void TFORM_Main::CreateAlarmServer() {
    platform::ComPtr<IUnknown> server;
    HRESULT hr = platform::CoCreateInstance(CLSID_CAlarmServer, nullptr, IID_IUnknown, server.put_void());
    if (SUCCEEDED(hr)) hr = server.As(&alarmServer_);
    if (FAILED(hr)) {
        throw std::runtime_error(siLang1.Format("IDS_AlarmServerMissing", {static_cast<unsigned>(hr)}));
    }
    platform::ComPtr<IAlarmServerLog> log;
    if (SUCCEEDED(server.As(&log))) log->SetLogFolder(profileFolder_.string());
    auto sink = platform::MakeComObject<AlarmServerSink>();
    DWORD cookie = 0;
    if (sink && SUCCEEDED(platform::AdviseSink(server.get(), DIID__CAlarmServerEvents, sink.get(), &cookie))) {
        alarmServerSink_ = sink;
    }
    const CMS_GSM_DATA& gsm = configSet_.GSM_DATA;
    alarmServer_->ConfigureAlarmServer(gsm.PHONE1, gsm.PHONE2, gsm.PHONE3, gsm.COM_PORT, gsm.BAUDRATE,
                                       std::to_string(gsm.DURATION));
}

void TFORM_Main::LoadRegistryConfig() {
    // What was read is copied before keyOpened is tested, so the members are set even when the key
    // could not be opened. In that case the operator is told, the program is asked to end, and the
    // range option is not passed on to the event database.
    cmsmain::RegistryConfigRead read =
        cmsmain::ReadRegistryConfig(services_.settings ? *services_.settings : platform::SettingsStore::Default());
    registryConfig_ = read.config;
    singleScreen_ = read.singleScreen;
    if (!read.keyOpened) {
        cmsmain::ShowMessage(this, siLang1("IDS_3"), siLang1("IDS_192"));
        cmsmain::RequestTerminate();
        return;
    }
    if (FORM_Event) FORM_Event->SetRangeOption(registryConfig_.RangeOption);
}

void TFORM_Main::EnumerateDisplays(bool singleScreen) {
    // A list supplied through the services takes the place of Qt's. A primary display that is too
    // narrow only brings a message here; the checks that end the program come in PlaceWindow and
    // BuildMonitorScreens.
    displays_ = cmsmain::EnumerateDisplays(services_.displays ? services_.displays() : cmsmain::QtDisplays(),
                                           singleScreen);
    if (displays_.primaryTooNarrow) cmsmain::ShowMessage(this, siLang1("IDS_26"), siLang1("IDS_192"));
}

// Reads the screens and views into configSet_, which the constructor has emptied just before. When
// there is no file, no root element or the read fails, one main screen with a single view is put
// in, so the window still has something to open with. The single-screen rule comes after that, so
// it also covers the screen put in here.
void TFORM_Main::LoadMonitorViews(bool multiScreenDisabled) {
    const std::string last = siLang1("IDS_20");
    cms::ConfigError error;
    const std::string file = (profileFolder_ / "Velmora.xml").string();
    cms::ConfigSetLoad loaded = LoadConfigSetFromXml(file, &configSet_, &error);
    // A file of the older layout holds the same screens and views; read as
    // the current one it would leave the window without its main screen.
    if (loaded == cms::ConfigSetLoad::UnknownLayout) loaded = LoadConfigSetFromXmlV1(file, &configSet_, &error);
    // This reference stays valid when configSet_ is reset further down, because that assigns new
    // content to the same object.
    std::vector<USER_MONITOR_DATA>& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    if (loaded == cms::ConfigSetLoad::Read) {
        for (std::size_t i = 0; i < screens.size(); ++i) {
            // The first view of a screen is the "[Last]" one whatever the file calls it, so it
            // gets the wording of the current language.
            if (!screens[i].POS_SET_LIST.empty()) screens[i].POS_SET_LIST.front().NAME = last;
            // With two displays, a screen stored for display 3 goes to display 1 if it is the
            // first in the list and otherwise gets 0, a number for which BuildMonitorScreens opens
            // no monitor window.
            if (screens[i].SCREEN_ID > displays_.Count()) screens[i].SCREEN_ID = i == 0 ? 1 : 0;
        }
    }
    if (loaded == cms::ConfigSetLoad::NoRoot) {
        cmsmain::ShowMessage(this, "< Multi-screen > Svae File Error.", siLang1("IDS_192"));
    } else if (loaded == cms::ConfigSetLoad::Failed) {
        // The window opens with the views of a new profile. The next save
        // would replace the operator's views, alarm rules and screens: a file
        // read whole that does not parse is set aside first, and one that
        // could not be read (or set aside) is never written in this run.
        const bool readWhole = error.kind == cms::ConfigError::Kind::NotWellFormed ||
                               error.kind == cms::ConfigError::Kind::MissingAttribute ||
                               error.kind == cms::ConfigError::Kind::NotANumber ||
                               error.kind == cms::ConfigError::Kind::NotAFlag;
        std::string why;
        std::optional<std::filesystem::path> kept;
        if (readWhole) kept = platform::KeepBrokenFile(file, &why);
        if (kept) {
            cmsmain::ShowMessage(this, siLang1.Format("IDS_ViewFileKept", {error.Message(), kept->string()}),
                                 siLang1("IDS_192"), cmsmain::Dialogs::Icon::kWarning);
        } else {
            // From here on the file counts as one that must not be written, since the operator's
            // views are still in it and exist nowhere else.
            viewFileBlocked_ = true;
            // why is filled only when setting the file aside was tried and gave a reason. A reason
            // "disk full" is then added to the read error in brackets; otherwise the read error
            // stands alone.
            const std::string reason = why.empty() ? error.Message() : error.Message() + " (" + why + ")";
            cmsmain::ShowMessage(this, siLang1.Format("IDS_ViewFileUnreadable", {reason}), siLang1("IDS_192"),
                                 cmsmain::Dialogs::Icon::kWarning);
        }
        // Drops whatever the failed read has left behind before the screen of a new profile is
        // added.
        configSet_ = CMS_CONFIG_SET{};
    }
    if (loaded == cms::ConfigSetLoad::NoRoot || loaded == cms::ConfigSetLoad::NoFile ||
        loaded == cms::ConfigSetLoad::Failed) {
        USER_MONITOR_DATA main;
        main.NAME = "CMS Main";
        main.SCREEN_ID = 1;
        main.TYPE = cms::kScreenMain;
        POS_SET_DATA view;
        view.NAME = last;
        view.SPLIT_MODE = 12;
        // Every row starts with window p holding p, so window 5 holds 5 in each of them.
        for (auto& row : view.DRAWER_SPLIT) {
            for (int p = 0; p < cms::kViewWindows; ++p) row[p] = p;
        }
        main.POS_SET_LIST.push_back(std::move(view));
        screens.push_back(std::move(main));
    }
    if (multiScreenDisabled) {
        for (USER_MONITOR_DATA& screen : screens) {
            // With multi-screen switched off the main screen goes to display 1, and further
            // monitors get 0, which keeps them from being opened.
            if (screen.TYPE == cms::kScreenMain) screen.SCREEN_ID = 1;
            if (screen.TYPE == cms::kScreenMonitor) screen.SCREEN_ID = 0;
        }
    }
    configSet_.CONFIG_DATA.SCREEN_COUNT = displays_.Count();
    FillQuickSelect(-1);
}

void TFORM_Main::FillQuickSelect(int index) {
    // Clearing and refilling the box changes its current index; with the signals blocked that is
    // not taken for a choice by the operator. The list shows the views of the first screen in
    // stored order, so an entry's index is also the view's index. An index of -1 leaves nothing
    // selected.
    QSignalBlocker quiet(COMBOBOX_QuickSelect);
    COMBOBOX_QuickSelect->clear();
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    if (!screens.empty()) {
        for (const POS_SET_DATA& view : screens.front().POS_SET_LIST) {
            COMBOBOX_QuickSelect->addItem(QString::fromStdString(view.NAME));
        }
    }
    COMBOBOX_QuickSelect->setCurrentIndex(index);
}

void TFORM_Main::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window is shown again later, by BUTTON_ServerClick for one, and the first start must not
    // be queued a second time.
    if (shown_) return;
    shown_ = true;
    // The first start runs once the window is up, so that a display too
    // small for a screen can close it again.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

// BUTTON_ServerClick creates the devices without starting them; BuildMonitorScreens starts them
// once every screen exists. If that returns false the window is already on its way out, so the
// grids, the log entry and the start view are left undone.
void TFORM_Main::FormShow() {
    if (closing_ || closed_) return;
    IMAGEBTN_1Click(IMAGEBTN_10);
    if (VCL_Monitor) {
        for (long p = 0; p < qenodvr::kPositions; ++p) VCL_Monitor->SetPosCH(p, p);
    }
    IMAGEBTN_1Click(IMAGEBTN_10);
    BUTTON_ServerClick();
    // A close handled while the rebuild let pending events run has already
    // stopped and deleted the devices.
    if (closing_ || closed_) return;
    if (!BuildMonitorScreens()) return;
    InitStatusGrids();
    // The session's start goes nowhere in the main window's own log.
    LogEvent(4, 9, 0, 0, 0, -1, -1, 0, 0, profileName_);
    PostStartView();
}

void TFORM_Main::SetRebuildControlsEnabled(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(IMAGEBTN_Close), static_cast<QWidget*>(IMAGEBTN_Setup),
                       static_cast<QWidget*>(COMBOBOX_QuickSelect), static_cast<QWidget*>(Button_Save),
                       static_cast<QWidget*>(Button_Delete), static_cast<QWidget*>(Button_Rename)}) {
        w->setEnabled(on);
    }
}

// Replaces the devices and refills the tree and the server box. Pending events are handled in the
// middle of it, so the operator's buttons and the calculate timer are off for that time, and
// everything after that point has to check whether the window is still there and still open.
void TFORM_Main::BUTTON_ServerClick() {
    SetTimerEnabled(cmsmain::kTimerCalculate, false, cmsmain::kCalculateTimerMs);
    SetRebuildControlsEnabled(false);
    // A second call coming in through ProcessPendingMessages below ends here with the controls
    // off; the outer run turns them and the timer on again.
    if (g_rebuildRunning) return;
    g_rebuildRunning = true;
    // Kept in a local variable because FillServerTree sets the member to 0 as well. The value is
    // put back after the pending events, before the test for a closed window.
    const int32_t popups = registryConfig_.EnableAlarmPopup;
    registryConfig_.EnableAlarmPopup = 0;

    // CreateDevices copies the profile's slots into dvrList_, which FillServerTree reads, so it
    // has to come first.
    CreateDevices();
    ClearAllWindows();
    FillServerTree();

    // FillServerTree has just emptied and refilled the box; the "[All]" entry goes after the DVRs
    // and carries -1 where they carry their number.
    COMBOBOX_Server->addItem(siLang1.q("IDS_2"), -1);
    COMBOBOX_ServerChange();
    TREEVIEW_Server->viewport()->update();
    // The events run here may close the window, and even free it.
    const QPointer<TFORM_Main> alive(this);
    cmsmain::ProcessPendingMessages();
    // The flag belongs to the whole program, so it is cleared before the test for a freed window.
    // Left set, it would block the rebuild of every later window.
    g_rebuildRunning = false;
    if (!alive) return;
    registryConfig_.EnableAlarmPopup = popups;
    // The window closed meanwhile: it is not shown or armed again.
    if (closing_ || closed_) return;
    show();

    SetRebuildControlsEnabled(true);
    SetTimerEnabled(cmsmain::kTimerCalculate, true, cmsmain::kCalculateTimerMs);
}

// Makes one device object for each configured slot and binds its events to this window. No device
// is started here; that waits for BuildMonitorScreens.
void TFORM_Main::CreateDevices() {
    if (config_) *dvrList_ = config_->DVR;
    if (FORM_Event && FORM_Event->DvrList) *FORM_Event->DvrList = *dvrList_;
    // The remembered status belongs to the old devices and must not be compared with what the new
    // ones report.
    handledStatus_.fill(DEVICE_STATUS{});

    for (int d = 0; d < MAX_SERVERS; ++d) m_Live.SetNetworkSaving(d, (*dvrList_)[d].NETWORK_SAVING_MODE);
    // The old devices are set aside instead of deleted, because monitor windows may still be
    // subscribed to them. BuildMonitorScreens deletes them after it has released those windows.
    replacedDevices_.insert(replacedDevices_.end(), m_DvrDevices.begin(), m_DvrDevices.end());
    m_DvrDevices.clear();

    // A count outside the range is brought into it: -1 gives no devices, and one above MAX_SERVERS
    // cannot index past the end of dvrList_.
    const int count = config_ ? std::clamp(config_->DVR_COUNT, 0, MAX_SERVERS) : 0;
    for (int i = 0; i < count; ++i) {
        const DVR_CONFIG& slot = (*dvrList_)[i];
        DEVICEINFO info;
        info.name = slot.NAME;
        info.host = slot.IP;
        info.port = slot.PORT;
        info.user = slot.USER_NAME;
        info.password = slot.USER_PASSWD;
        info.streamMode = slot.STREAM_MODE;
        info.bandwidth = slot.NETWORK;
        info.quality = slot.QUALITY;
        info.retryTimes = registryConfig_.RetryTimes;
        info.pollingDuration = registryConfig_.PollingDuration;
        info.uuid = slot.UUID;
        const int cameras = cmsmain::BoundedCount(slot.CAM_COUNT);
        for (int c = 0; c < cameras; ++c) info.cameras.push_back({slot.ALIAS_NAME[c], slot.MOTION_ALARM[c]});

        auto* device = new CDvrDevice(info, services_.streams, services_.outputCounts);
        // All handlers are attached before the device is started, so the window receives its
        // events from the first one on.
        device->AddDeviceStatusChangedHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceStatusChanged));
        device->AddReceivedImageHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceImage));
        device->AddChannelQueryHandler(qenodvr::Bind(this, &TFORM_Main::HandleChannelQuery));
        device->AddStatusInfoHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceStatusInfo));
        device->AddErrorHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceConnectState));
        device->AddStartedHandler(qenodvr::Bind(this, &TFORM_Main::HandleDevicesStarted));
        device->AddStoppedHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceStopped));
        device->AddEventLogHandler(qenodvr::Bind(this, &TFORM_Main::HandleDeviceEventLog));
        device->AddLineCrossingHandler(qenodvr::Bind(this, &TFORM_Main::ShowLineCrossing));
        device->AddMissingObjectHandler(qenodvr::Bind(this, &TFORM_Main::ShowMissingObject));
        device->AddUnattendedObjectHandler(qenodvr::Bind(this, &TFORM_Main::ShowUnattendedObject));
        device->AddFlowCountingHandler(qenodvr::Bind(this, &TFORM_Main::ShowFlowCounting));
        device->AddDOStatusInfoHandler(qenodvr::Bind(this, &TFORM_Main::OnDeviceCameraDoStatusInfo));
        device->AddPictureSizeHandler(qenodvr::Bind(this, &TFORM_Main::HandlePictureSize));
        // The device's index, its place in m_DvrDevices and its slot in dvrList_ are the same
        // number. EmapDevice depends on this, so no slot may be skipped in this loop.
        device->index = i;
        m_DvrDevices.push_back(device);
    }
}

// Places the main window, opens a window for each further screen and then starts the devices.
// False means that a display was missing or too small, and that the message, the quit and the
// request to end have already been made.
bool TFORM_Main::BuildMonitorScreens() {
    // The replaced devices go only now, once the monitor windows that
    // subscribed to them have let them go.
    ReleaseMonitorWindows();
    for (CDvrDevice* device : replacedDevices_) DeleteDvrDevice(device);
    replacedDevices_.clear();

    for (const USER_MONITOR_DATA& screen : configSet_.CONFIG_DATA.MONITOR_LIST) {
        const int d = screen.SCREEN_ID;
        const cmsmain::DISPLAY_INFO* display = displays_.Find(d);
        if (display && cmsmain::LargeEnough(*display)) {
            if (screen.TYPE == cms::kScreenMain) {
                setWindowTitle(QString::fromStdString(screen.NAME));
                // FormResize has shown its own message and begun the quit when it returns false,
                // so nothing more is reported here.
                if (!FormResize()) return false;
            } else if (d > 0) {
                OpenMonitorWindow(screen, *display);
            }
        } else if (d > 0) {
            // A screen with a number above 0 needs a display that is present and large enough, and
            // the program ends without it. A screen numbered 0 is meant to stay closed and is
            // passed over.
            cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_1"));
            QuitMainWindow(false);
            cmsmain::RequestTerminate();
            return false;
        }
    }
    // Every device is started only now, when all screens exist, and the
    // window is painted at its full size first: a start asks the DVR
    // nothing on this thread, so the window stays live from here on.
    if (isVisible()) repaint();
    // The loop runs over a copy, because a close during a start would clear m_DvrDevices under it.
    // That close deletes the devices too, so the flags are tested before each pointer is used.
    const std::vector<CDvrDevice*> devices = m_DvrDevices;
    for (CDvrDevice* device : devices) {
        if (closing_ || closed_) break;
        device->Start();
    }
    return true;
}

void TFORM_Main::FillServerTree() {
    // BUTTON_ServerClick holds the earlier value and puts it back once the rebuild is through.
    registryConfig_.EnableAlarmPopup = 0;
    TREEVIEW_Server->clear();
    COMBOBOX_Server->clear();
    for (const cmsmain::ServerTreeEntry& entry :
         cmsmain::ServerTreeEntries(*dvrList_, config_ ? config_->DVR_COUNT : 0)) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Server, QStringList(QString::fromStdString(entry.nodeText)));
        node->setData(0, cmsmain::kDvrRole, entry.dvr);
        cmsmain::SetNodeImages(node, entry.image, entry.image);
        COMBOBOX_Server->addItem(QString::fromStdString(entry.listText), entry.dvr);
    }
    // The "[All]" entry is not in the box yet, so a profile without DVRs has nothing to select
    // here.
    COMBOBOX_Server->setCurrentIndex(COMBOBOX_Server->count() > 0 ? 0 : -1);
}

QTreeWidgetItem* TFORM_Main::GetDvrNode(int dvr) const { return qenodvr::FindDvrNode(TREEVIEW_Server, dvr); }

void TFORM_Main::SetDvrNodeIcon(int dvr, int image, int selectedImage) {
    if (QTreeWidgetItem* node = GetDvrNode(dvr)) cmsmain::SetNodeImages(node, image, selectedImage);
}

std::string TFORM_Main::GetDvrName(int dvr) const {
    return dvr >= 0 && dvr < MAX_SERVERS ? (*dvrList_)[dvr].NAME : std::string();
}

void TFORM_Main::FillDeviceList(int dvr, int kind) {
    // Emptied before the range test, so a number outside the list, such as the -1 of "[All]" in
    // the server box, leaves an empty list without even an "[All]" entry.
    COMBOBOX_Device->clear();
    if (dvr < 0 || dvr >= MAX_SERVERS || kind < 0 || kind > 2) return;
    for (const std::string& entry : cmsmain::DeviceListEntries((*dvrList_)[dvr], kind)) {
        COMBOBOX_Device->addItem(QString::fromStdString(entry));
    }
    COMBOBOX_Device->addItem(siLang1.q("IDS_2"));
}

cmsmain::DISPLAY_INFO TFORM_Main::PrimaryDisplay() const {
    // The displays are asked for again at each call, so a changed resolution is noticed, while
    // displays_ keeps the state read at construction. The display sought is the one holding the
    // point (1, 1): with displays starting at x = 0 and x = 1920, both 1920 wide and with top 0,
    // it is the first. Right and bottom edges do not count as inside. If none holds the point, the
    // first entry is used, and an empty list gives a default DISPLAY_INFO.
    const std::vector<cmsmain::DisplaySource> sources =
        services_.displays ? services_.displays() : cmsmain::QtDisplays();
    const cmsmain::DisplaySource* found = nullptr;
    for (const cmsmain::DisplaySource& s : sources) {
        if (1 >= s.left && 1 < s.left + s.width && 1 >= s.top && 1 < s.top + s.height) {
            found = &s;
            break;
        }
    }
    if (!found && !sources.empty()) found = &sources.front();
    if (!found) return {};
    return {1, found->left, found->top, found->width, found->height, true, found->monitor};
}

void TFORM_Main::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (built_) ArrangeVideoGridForEmap();
    // Once placed, every resize places the window again.
    if (placed_ && !placing_ && !closing_ && !closed_) FormResize();
}

void TFORM_Main::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Nothing is done before the first successful placing, since the state changes of the first
    // show come before the devices and screens are ready.
    if (!placed_ || closing_ || closed_) return;
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized()) {
            // Restoring reaches MinimiseRestore too, by way of FormResize, so both directions end
            // in the same method.
            MinimiseRestore();
        } else if (!placing_) {
            FormResize();
        }
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

bool TFORM_Main::FormResize() {
    // setGeometry in PlaceWindow brings a resize event, which calls this method again. The inner
    // call reports success and leaves the work to the outer one; without the flag each placing
    // would start another.
    if (placing_) return true;
    placing_ = true;
    const bool placed = PlaceWindow();
    placing_ = false;
    if (placed) MinimiseRestore();
    if (placed) InitStatusGrids();
    return placed;
}

bool TFORM_Main::PlaceWindow() {
    const cmsmain::DISPLAY_INFO primary = PrimaryDisplay();
    // Checked at every placing and not just at the start, so a primary display switched to too
    // small a resolution while the program runs ends it as well.
    if (!cmsmain::LargeEnough(primary)) {
        cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_1"));
        QuitMainWindow(false);
        cmsmain::RequestTerminate();
        return false;
    }
    const auto& screens = configSet_.CONFIG_DATA.MONITOR_LIST;
    const cmsmain::DISPLAY_INFO* display = screens.empty() ? nullptr : displays_.Find(screens.front().SCREEN_ID);
    // Maximized on its display means covering all of it: a borderless
    // window the window system would keep clear of its panels. A minimized
    // window keeps its place for when it is restored.
    if (display && !isMinimized()) {
        const QRect whole(display->left, display->top, display->width, display->height);
        // Setting the geometry only when it differs avoids a further resize event. If the first
        // screen's display is not found, or the window is minimized, the geometry is left as it is
        // and the window still counts as placed.
        if (geometry() != whole) setGeometry(whole);
    }
    placed_ = true;
    ArrangeVideoGridForEmap();
    m_FullScreen = false;
    return true;
}

void TFORM_Main::ArrangeVideoGridForEmap() {
    const int w = width();
    const int h = height();
    if (VCL_MonitorWidget) {
        // With the e-map shown the grid keeps two thirds of the video area
        // behind the viewer's panel.
        if (m_FormMap) {
            // In a window of 1920 by 1080 the video area is 1688 by 907. With the e-map shown the
            // grid gets (3840 - 464) / 3 = 1125 by (2160 - 346) / 3 = 604, rounded down. The 464
            // and 346 are twice the margins 232 and 173 used below, so both pairs must change
            // together. The lower limit of 0 covers a window smaller than its margins.
            VCL_MonitorWidget->setGeometry(10, 10, std::max(0, (2 * w - 464) / 3), std::max(0, (2 * h - 346) / 3));
        } else {
            VCL_MonitorWidget->setGeometry(10, 10, std::max(0, w - 232), std::max(0, h - 173));
        }
    }
    if (m_FormMap) m_FormMap->PANEL_Main->show();

    ArrangeToolbarAndPanels();
}

void TFORM_Main::ClockTick() {
    LABEL_Time->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
}

bool TFORM_Main::eventFilter(QObject* watched, QEvent* event) {
    // True ends the event here; one that VideoGridWndProc does not take goes on to the base class
    // and the widget.
    if (watched == VCL_MonitorWidget && VideoGridWndProc(event)) return true;
    // The view list changes with the mouse only.
    if (watched == COMBOBOX_QuickSelect && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- timers and the message map ----

void TFORM_Main::SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs) {
    // runningTimers_ repeats what the message queue has been told, so that TimerRunning can
    // answer. A timer started or stopped past this method would make that answer wrong. Turning on
    // a running timer sets it again without a second entry, and turning off a stopped one changes
    // nothing in the list.
    auto it = std::find(runningTimers_.begin(), runningTimers_.end(), id);
    if (on) {
        messages_.SetTimer(id, intervalMs);
        if (it == runningTimers_.end()) runningTimers_.push_back(id);
    } else {
        messages_.KillTimer(id);
        if (it != runningTimers_.end()) runningTimers_.erase(it);
    }
}

bool TFORM_Main::TimerRunning(UINT_PTR id) const {
    return std::find(runningTimers_.begin(), runningTimers_.end(), id) != runningTimers_.end();
}

bool TFORM_Main::PostSelf(UINT message, LPARAM lParam, std::unique_ptr<platform::MessagePayload> payload) {
    // wParam is fixed at 0 for these messages; a number travels in lParam, and anything larger
    // goes in the payload, whose ownership passes to the message.
    return messages_.Post(message, 0, lParam, std::move(payload));
}

LRESULT TFORM_Main::Dispatch(platform::Message& message) {
    switch (message.message) {
        case WM_TIMER:
            // All timers arrive as the same message with their id in wParam. A new timer needs its
            // own line here, as an id without one is passed over silently.
            if (message.wParam == cmsmain::kTimerExit) TIMER_ExitTimer();
            if (message.wParam == cmsmain::kTimerViewApply) ContinueViewApply();
            if (message.wParam == cmsmain::kTimerClock) Timer1Timer();
            if (message.wParam == cmsmain::kTimerCalculate) TIMER_CalculateTimer();
            if (message.wParam == cmsmain::kTimerCheck) TIMER_CheckTimer();
            if (message.wParam == cmsmain::kTimerMotion2Zoom) TIMER_Motion2ZoomTimer();
            if (message.wParam == cmsmain::kTimerSystemInfo) TIMER_SystemInfoTimer();
            if (message.wParam == cmsmain::kTimerSystemStorage) TIMER_SystemStorageTimer();
            return 0;
        case cmsmain::WM_CMS_RESELECT_VIEW:
            // The operator's own choice since the post is not overridden.
            if (m_StartViewPending) SelectDefaultView();
            return 0;
        case cmsmain::WM_CMS_DEVICE_STATUS:
            HandleDeviceStatus(static_cast<int>(message.lParam));
            return 0;
        case cmsmain::WM_CMS_ALARM_RULES:
            ApplyAlarmRules();
            return 0;
        case cmsmain::WM_CMS_ALARM_NOTICE:
            ForwardAlarmToServer(message);
            return 0;
        default:
            return 0;
    }
}

void TFORM_Main::ForwardAlarmToServer(platform::Message& message) {
    // The notice belongs to the message and goes with it, sent or not.
    const SMS_MSG* notice = platform::PayloadAs<SMS_MSG>(message);
    // FormClose lets go of the alarm server, so a notice still in the queue after that is dropped
    // here.
    if (!notice || !alarmServer_) return;
    alarmServer_->SendAlarmNotice(notice->text, notice->kind, notice->DVR, notice->channel);
}

// ---- shut-down ----

void TFORM_Main::ShowWaitBox() {
    if (!FORM_Wait) return;
    FORM_Wait->move(geometry().center() - QPoint(FORM_Wait->width() / 2, FORM_Wait->height() / 2));
    FORM_Wait->show();
    FORM_Wait->raise();
}

void TFORM_Main::closeEvent(QCloseEvent* event) {
    // A further close event can arrive between FormClose and the deferred delete. It is accepted
    // without running the close a second time.
    if (closed_) {
        event->accept();
        return;
    }
    // A close asked for while the devices are being stopped waits for that.
    if (closing_ || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TFORM_Main::FormCloseQuery() {
    // Set before anything else, because the pending events handled below may bring another close,
    // a resize or a rebuild. Those test this flag and stay away from devices that are being
    // stopped.
    closing_ = true;
    ShowWaitBox();
    cmsmain::ProcessPendingMessages();
    CloseEmapViewer();
    // Armed ahead of the steps that may wait for a DVR and taken off after the last device is
    // deleted, so the whole stretch is covered.
    ArmExitWatchdog();
    // The tree menu's questions to a DVR end now: the window's end would
    // wait for them once the watchdog is off.
    deviceQueries_.Cancel();
    StopDevicesUnderWatchdog();
    // Events queued while the devices were stopping are handled now, while the device objects
    // still exist.
    cmsmain::ProcessPendingMessages();
    ReleaseMonitorWindows();
    for (CDvrDevice* device : m_DvrDevices) DeleteDvrDevice(device);
    // Emptying both lists keeps the destructor from deleting the same devices again.
    m_DvrDevices.clear();
    for (CDvrDevice* device : replacedDevices_) DeleteDvrDevice(device);
    replacedDevices_.clear();
    if (FORM_Wait) FORM_Wait->hide();
    DisarmExitWatchdog();
    return true;
}

void TFORM_Main::FormClose() {
    SetTimerEnabled(cmsmain::kTimerCheck, false, cmsmain::kCheckTimerMs);
    // The arrangement on screen goes into its layout's record.
    SetSplitMode(qenodvr::kStoreSplitOnly);
    // Has to follow the store above, or the file would miss the arrangement now on screen. An
    // access level other than 1 leaves pos.cfg as it was, and a failed write is only logged, so it
    // does not hold up the close.
    if (accessLevel_ == 1 && !m_Live.m_PositionTable.Save(profileFolder_ / "pos.cfg")) {
        qCWarning(lcMain, "pos.cfg cannot be written");
    }
    // Set before closing_ is cleared, so there is no moment at which neither flag holds and a
    // guarded method would run.
    closed_ = true;
    closing_ = false;
    systemInfoTimer_ = false;
    SetTimerEnabled(cmsmain::kTimerSystemInfo, false, cmsmain::kSystemInfoTimerMs);
    alarmServer_.reset();
    alarmServerSink_.reset();
    // Listeners are told while the window is still whole. The delete is deferred because
    // closeEvent is still running on this object and uses its event afterwards.
    emit Closed();
    deleteLater();
}

// ---- device handlers ----


// ---- the e-map viewer ----

bool TFORM_Main::OpenEmapViewer() {
    // A viewer that is already open counts as success and is not loaded again.
    if (m_FormMap) return true;
    const int count = config_ ? std::clamp(config_->DVR_COUNT, 0, MAX_SERVERS) : 0;
    std::vector<std::string> uuids;
    // The ids are listed in slot order, so a position in this list is the number of the DVR.
    for (int i = 0; i < count; ++i) uuids.push_back(config_->DVR[static_cast<std::size_t>(i)].UUID);
    {
        const std::filesystem::path file = profileFolder_ / "emap.xml";
        emap::LoadReport report;
        // This graph serves only to check the file before a viewer exists, and it is freed at the
        // end of the block.
        std::unique_ptr<CEmapGraph> graph = LoadEmapFile(file, uuids, &report);
        // The viewer only reads: a file it cannot use is left for the editor,
        // and the operator is told it is there rather than asked to set up
        // an e-map over it.
        if (report.result == emap::LoadResult::kUnreadable || report.result == emap::LoadResult::kBroken) {
            const char* text = report.result == emap::LoadResult::kBroken ? "IDS_EmapBroken" : "IDS_EmapUnreadable";
            cmsmain::ShowMessage(this, siLang1.Format(text, {file.string(), report.problem}), siLang1("IDS_192"),
                                 cmsmain::Dialogs::Icon::kWarning);
            return false;
        }
        // A missing graph and a root without children are both taken as no e-map set up yet.
        if (!graph || graph->Root()->GetChildList()->empty()) {
            cmsmain::ShowMessage(this, siLang1("IDS_118"), siLang1("IDS_192"));
            return false;
        }
    }
    const DVR_LIST& dvrs = config_ ? config_->DVR : *dvrList_;
    m_FormMap = new TFORM_Map(this, count, dvrs, *this);
    m_FormMap->SetLanguage(siLang1.language());
    QWidget* panel = m_FormMap->PANEL_Main;
    // The panel is taken out of the viewer's own form and shown inside this window.
    // CloseEmapViewer has to give it back before the viewer is deleted.
    panel->setParent(this);
    panel->setGeometry(EmapVideoArea());
    panel->raise();
    ArrangeVideoGridForEmap();
    // The panel is disabled and its tree hidden while the profile loads, so the operator cannot
    // choose a node in a half-filled map.
    panel->setEnabled(false);
    m_FormMap->TREEVIEW_Map->hide();
    m_FormMap->SPEEDBUTTON_LoadProfileClick();
    panel->setEnabled(true);
    m_FormMap->TREEVIEW_Map->show();
    // Returns to the node that CloseEmapViewer noted when the viewer was last closed; a negative
    // index selects nothing.
    if (m_EmapNodeIndex >= 0) m_FormMap->SelectMapNode(m_EmapNodeIndex, m_EmapNodeUuid);
    return true;
}

void TFORM_Main::CloseEmapViewer() {
    if (!m_FormMap) return;
    TFORM_Map* viewer = m_FormMap;
    if (!viewer->GetSelectedMapNode(&m_EmapNodeIndex, &m_EmapNodeUuid)) m_EmapNodeUuid.clear();
    viewer->PANEL_Main->hide();
    // Back under its own form, the panel is deleted along with the viewer. Left as a child of this
    // window it would outlive the form it belongs to.
    viewer->PANEL_Main->setParent(viewer);
    viewer->FormCloseQuery();
    // Cleared before the viewer's last steps, so that an arrangement from now on, by
    // EmapViewerClosed for example, gives the grid its full area and does not touch the viewer
    // being deleted.
    m_FormMap = nullptr;
    viewer->FormClose();
    delete viewer;
}

bool TFORM_Main::StretchEmapViewer() {
    if (!m_FormMap) return false;
    // The panel is a child of this window, so (0, 0) is the window's own corner and the panel
    // covers grid, tree and toolbar alike.
    m_FormMap->PANEL_Main->setGeometry(0, 0, width(), height());
    m_FormMap->PANEL_Main->raise();
    m_FormMap->IMAGEBTN_Close->show();
    m_FormMap->IMAGEBTN_Close->raise();
    return true;
}

CDvrDevice* TFORM_Main::EmapDevice(int dvr) const {
    // Relies on the device list being in slot order. A DVR without a device, or any number once
    // the list has been emptied at closing, gives null, which callers must expect.
    return dvr >= 0 && static_cast<std::size_t>(dvr) < m_DvrDevices.size() ? m_DvrDevices[static_cast<std::size_t>(dvr)]
                                                                          : nullptr;
}

bool TFORM_Main::EmapMotionSwitch(int dvr, int camera) const {
    // Both numbers are checked because they index fixed-size arrays; outside them the switch reads
    // as off.
    if (dvr < 0 || dvr >= MAX_SERVERS || camera < 0 || camera >= cms::kMaxChannels) return false;
    return (*dvrList_)[static_cast<std::size_t>(dvr)].MOTION_ALARM[static_cast<std::size_t>(camera)] != 0;
}

// The same rectangle the grid has without an e-map, 1688 by 907 in a window of 1920 by 1080. It
// must stay in step with ArrangeVideoGridForEmap.
QRect TFORM_Main::EmapVideoArea() const { return QRect(10, 10, std::max(0, width() - 232), std::max(0, height() - 173)); }

void TFORM_Main::EmapViewerClosed() { ArrangeVideoGridForEmap(); }
