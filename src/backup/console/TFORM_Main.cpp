/*
 * Builds the main window of the backup console and takes it from start-up through scheduling to
 * shutdown. The constructor fills in default services, creates the widgets and wires them. The
 * first show then runs FormInit, which opens the databases, builds the DVR tree and starts the
 * task scheduler in mode 1, or only prepares a viewer in mode 0. Timer ticks and posted messages
 * come in through one handler, and scheduler messages meet them in OnSchedulerMessage. Many steps
 * run a nested event loop in which the window can be closed or destroyed, so the code tests a
 * QPointer or the shared alive_ flag before touching members again. Closing goes through
 * closeEvent, which asks, stops the tasks and cleans up once.
 */
#include "backup/console/TFORM_Main.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPieSeries>
#include <QUrl>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fstream>

#include "backup/console/CStringGridResizing.h"
#include "backup/console/FileStateUpdate.h"
#include "backup/console/LowerGridPainter.h"
#include "backup/console/PerformanceGraph.h"
#include "backup/console/TFORM_AlarmSetup.h"
#include "backup/console/TFORM_Bandwidth.h"
#include "backup/console/TFORM_GC.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/engine/EngineMessages.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/data/UtilityFunctions.h"
#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/sound/SoundDevice.h"

namespace fennick {

namespace {

// Constructed during static initialisation, so the texts are registered before a window looks them
// up by id. Entries holding %s or %d are format strings: FormInit passes one argument for
// IDS_BadSchedule, so an edited text must keep the same placeholders in the same order.
const platform::TextTableRegistration kConsoleMainTexts("fennick::TFORM_Main", {
    {"IDS_0", "No DVR.\n Setup DVR server first\n\n Press OK to close window."},
    {"IDS_1", "Fennick"},
    {"IDS_4", "Backup Information Tool"},
    {"IDS_122", "No Permission to open registry."},
    {"IDS_126", "OK"},
    {"IDS_147", "Disk space not enough."},
    {"IDS_148", "Alarm warning. Disk size < %d MB"},
    {"IDS_162", "Are you sure ?"},
    {"IDS_163", "Quit"},
    {"IDS_164", "INDEX"},
    {"IDS_165", "DATE TIME"},
    {"IDS_166", "MESSAGE"},
    {"IDS_167", "DISK"},
    {"IDS_168", "TOTAL BYTES"},
    {"IDS_169", "USED BYTES"},
    {"IDS_170", "FREE BYTES"},
    {"IDS_171", "FREE(%)"},
    {"IDS_172", "INFORMATION"},
    {"IDS_175", "DVR NAME"},
    {"IDS_176", "CAM NO."},
    {"IDS_180", " STATE"},
    {"IDS_181", "DOWNLOADING FILE"},
    {"IDS_182", "FILE COMPLETE"},
    {"IDS_183", "RATE (KB/s)"},
    {"IDS_184", "TIME LEFT"},
    {"IDS_185", "TASK COMPLETE"},
    {"IDS_186", "SYNC"},
    {"IDS_187", "Parameter"},
    {"IDS_188", "Value"},
    {"IDS_190", "DOWNLOAD SIZE(MB)"},
    // Messages of this system's own checks.
    {"IDS_UnsafeDvrName", "Because the DVR name [%s] cannot name a folder,\n Program will stop server %s backup."},
    {"IDS_BadSchedule", "The backup schedule could not be read: %s"},
});

// Names the autostart entry that the constructor's default Autostart writes and removes. Changing
// it would leave an entry already written under the old name where it is.
constexpr const char* kMainRunEntry = "Fennick";

// Gives every table the same read-only behaviour with whole-row selection. The parent owns the
// grid, so it must not be deleted by hand. Columns are left to the caller, and the last one
// stretches to fill the width.
QTableWidget* MakeGrid(const char* name, QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The order of the calls fixes the page indexes: ShowLowerPage and the currentChanged handler use
// plain numbers, so a page inserted between two others shifts those after it.
QWidget* MakePage(QTabWidget* pages, const char* name, const QString& caption) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}

// The column count comes from the number of ids, so headers and columns cannot drift apart. Three
// ids give three columns, and ids[0] labels column 0.
void SetHeaders(QTableWidget* grid, const platform::FormTexts& texts, std::initializer_list<const char*> ids) {
    grid->setColumnCount(static_cast<int>(ids.size()));
    QStringList headers;
    for (const char* id : ids) headers << texts.q(id);
    grid->setHorizontalHeaderLabels(headers);
}

// The tree's images by index (ImageList1).
QIcon TreeImage(int index) { return QIcon(QPixmap::fromImage(controls::BackupTreeImage(index))); }

// Reads a whole string as an int and reports through ok whether all of it was used. "12" gives 12
// with ok true. "12x" still returns 12 but sets ok to false, because only two of the three
// characters were read. Empty, non-numeric or overflowing text makes std::stoi throw, which
// becomes 0 with ok false. A caller that ignores ok therefore still gets a leading number.
int ParseInt(const std::string& text, bool* ok) {
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        *ok = false;
        return 0;
    }
    *ok = used == text.size();
    return value;
}

}  // namespace

// Leaves the window complete but not yet running: databases other than the program log, the tree
// and the scheduler wait for the first show. The timers_ initialiser reads services_ after the
// move, so services_ has to be initialised first, and that follows the order of declaration in the
// class, not the order written here.
TFORM_Main::TFORM_Main(QWidget* owner, bool debugSwitch, const std::filesystem::path& rootPath,
                       const std::string& profileName, int programMode, const std::string& startFile,
                       CMS_CONFIG* config, MainServices services)
    : QMainWindow(owner, Qt::Window),
      services_(std::move(services)),
      timers_({}, services_.clock ? *services_.clock : platform::SystemClock()) {
    // The data module is the one service without a default. The check stands before BuildForm
    // because the file list takes its model from it.
    if (!services_.data) throw std::invalid_argument("the main window needs the data module");
    // From here on, each service the caller left empty gets a working default and one that was
    // supplied is kept. After this block the rest of the class can call them without testing for
    // empty.
    if (!services_.disk) services_.disk = ProbeDisk;
    if (!services_.hasSoundDevice) services_.hasSoundDevice = [] { return platform::sound::CurrentBackend().HasOutputDevice(); };
    if (!services_.playAlarm) services_.playAlarm = [](const std::string& file) { platform::sound::PlayAlarmSound(file); };
    if (!services_.autostart) {
        // services_.autostart only borrows the object; ownAutostart_ owns it and has to live as
        // long as the pointer is used.
        ownAutostart_ = std::make_unique<platform::Autostart>(kMainRunEntry);
        services_.autostart = ownAutostart_.get();
    }
    if (services_.programPath.empty()) services_.programPath = QCoreApplication::applicationFilePath().toStdString();
    if (!services_.openWithDesktop) {
        services_.openWithDesktop = [](const std::string& path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
        };
    }
    if (!services_.chooseFile) {
        services_.chooseFile = [](QWidget* owner) -> std::optional<std::string> {
            // Exec runs its own event loop, and the dialog is a child of owner, so it can be
            // destroyed along with the owner before Exec returns. The QPointer turns null in that
            // case, and nothing is read from a dead dialog.
            QPointer<QFileDialog> dialog = new QFileDialog(owner, "Open", QString(), "*.bdb (*.bdb)");
            dialog->setObjectName("OPENDIALOG_Main");
            dialog->setFileMode(QFileDialog::ExistingFile);
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            const int result = cmsmain::CurrentDialogs().Exec(*dialog);
            if (!dialog) return std::nullopt;
            const QStringList files = dialog->selectedFiles();
            // The selection is copied out first, since the dialog is gone after this line. Cancel
            // and an empty selection both come back as nullopt.
            delete dialog.data();
            if (result != QDialog::Accepted || files.isEmpty()) return std::nullopt;
            return files.front().toStdString();
        };
    }
    // Set before any timer is started below, so that the first tick already has somewhere to go.
    timers_.SetHandler([this](platform::Message& msg) { return OnWindowMessage(msg); });

    // The widgets and actions have to exist before they are connected, so these two calls cannot
    // change places.
    BuildForm();
    ConnectHandlers();

    m_RootPath = rootPath;
    m_ProfileName = profileName;
    programMode_ = programMode;
    m_StartFile = startFile;
    // With no profile name the root folder itself serves as the profile folder; otherwise it is
    // the subfolder of that name.
    m_ProfileDir = profileName.empty() ? rootPath : rootPath / profileName;
    // The program log follows the window: the profile's own in backup mode,
    // the root's in view mode.
    services_.data->OpenLogDatabase(m_ProfileDir);
    m_Config = config;
    m_SelectedDvr = -1;
    m_SelectedCam = -1;
    m_TaskInfo.clear();
    m_DriveAlarm.Clear();
    // Drives are listed only in backup mode; the viewer hides the lower panel that holds the
    // storage page.
    if (programMode_ == 1) RefreshDriveList(true);
    // Every DVR counts as closed until InitDBConnection or a read from its database marks it open.
    m_DvrOpen.fill(0);
    m_DebugSwitch = debugSwitch;
    // Only two of the three timers start here. The drive information timer is left to StartTimers.
    SetTimerEnabled(kTimer1, true, 1000);
    SetTimerEnabled(kTimer2, true, 5000);
}

// Takes things down in order of dependence. The alive flag drops first, so a late scheduler
// callback or a tree build still on the stack sees that the window is going. Timers and scheduler
// follow, and the column sizers go last. The grids themselves are child widgets, which the Qt base
// class deletes after this body has ended.
TFORM_Main::~TFORM_Main() {
    *alive_ = false;
    // A tree build waiting on its checks ends them now and returns.
    if (checks_) AbortProductChecks(*checks_);
    StopTimers();
    m_TaskCenter.reset();
    // FormDestroy: the column sizing goes before the grids.
    m_ResizeTaskList.reset();
    m_ResizeSystemLog.reset();
    m_ResizeConnectLog.reset();
    m_ResizeHDInfo.reset();
}

void TFORM_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Creates the widget tree in code. Each widget has a parent that owns it, so the member pointers
// are plain references that stay valid until the window is destroyed. Texts, handlers and most
// column headers come later, from ConnectHandlers and InitGrids.
void TFORM_Main::BuildForm() {
    setObjectName("FORM_Main");
    setWindowTitle("Fennick");
    setMinimumSize(1024, 768);
    setStyleSheet("QMainWindow#FORM_Main { background: gray; }");

    auto* body = new QSplitter(Qt::Vertical, this);
    body->setObjectName("Splitter3");
    setCentralWidget(body);

    Panel3 = new QSplitter(Qt::Horizontal, body);
    Panel3->setObjectName("Panel3");
    TREEVIEW_Main = new QTreeWidget(Panel3);
    TREEVIEW_Main->setObjectName("TREEVIEW_Main");
    TREEVIEW_Main->setHeaderHidden(true);
    TREEVIEW_Main->setStyleSheet("QTreeWidget { background: black; color: white; }");
    TREEVIEW_Main->setMinimumWidth(185);
    TREEVIEW_Main->setIconSize(QSize(16, 16));

    PAGECONTROL_BackupInfo = new QTabWidget(Panel3);
    PAGECONTROL_BackupInfo->setObjectName("PAGECONTROL_BackupInfo");
    Panel3->setStretchFactor(1, 1);
    Panel3->setSizes({185, 839});

    TABSHEET_BackupInfoIP = MakePage(PAGECONTROL_BackupInfo, "TABSHEET_BackupInfoIP", "Backup DVR Information");
    {
        auto* layout = new QGridLayout(TABSHEET_BackupInfoIP);
        GroupBox2 = new QGroupBox("Backup setting", TABSHEET_BackupInfoIP);
        GroupBox2->setObjectName("GroupBox2");
        ScrollBox1 = new QScrollArea(GroupBox2);
        ScrollBox1->setObjectName("ScrollBox1");
        ScrollBox1->setWidgetResizable(true);
        STRINGGRID_Parameter = MakeGrid("STRINGGRID_Parameter", ScrollBox1);
        STRINGGRID_Parameter->setColumnCount(2);
        ScrollBox1->setWidget(STRINGGRID_Parameter);
        (new QVBoxLayout(GroupBox2))->addWidget(ScrollBox1);
        GroupBox5 = new QGroupBox("Video data information", TABSHEET_BackupInfoIP);
        GroupBox5->setObjectName("GroupBox5");
        STRINGGRID_Camerainfo = MakeGrid("STRINGGRID_Camerainfo", GroupBox5);
        (new QVBoxLayout(GroupBox5))->addWidget(STRINGGRID_Camerainfo);
        GroupBox3 = new QGroupBox("Dynamic Statistic", TABSHEET_BackupInfoIP);
        GroupBox3->setObjectName("GroupBox3");
        auto* stats = new QGridLayout(GroupBox3);
        LABEL_BackupFiles = new QLabel(GroupBox3);
        LABEL_BackupFiles->setObjectName("LABEL_BackupFiles");
        LABEL_Backupsize = new QLabel(GroupBox3);
        LABEL_Backupsize->setObjectName("LABEL_Backupsize");
        LABEL_Remain = new QLabel(GroupBox3);
        LABEL_Remain->setObjectName("LABEL_Remain");
        LABEL_Percent = new QLabel(GroupBox3);
        LABEL_Percent->setObjectName("LABEL_Percent");
        // The array pairs each label with the bar in the same row: label 0 sits beside
        // PROGRESSBAR_1, and label 3 beside PROGRESSBAR_4. The bars take values from 0 to 100, so
        // callers must pass percentages and not raw sizes.
        QLabel* labels[4] = {LABEL_BackupFiles, LABEL_Backupsize, LABEL_Remain, LABEL_Percent};
        for (int i = 0; i < 4; ++i) {
            PROGRESSBAR[static_cast<std::size_t>(i)] = new QProgressBar(GroupBox3);
            PROGRESSBAR[static_cast<std::size_t>(i)]->setObjectName(QString("PROGRESSBAR_%1").arg(i + 1));
            PROGRESSBAR[static_cast<std::size_t>(i)]->setRange(0, 100);
            PROGRESSBAR[static_cast<std::size_t>(i)]->setTextVisible(false);
            stats->addWidget(labels[i], i, 0);
            stats->addWidget(PROGRESSBAR[static_cast<std::size_t>(i)], i, 1);
        }
        CHART_IP1 = new QChartView(TABSHEET_BackupInfoIP);
        CHART_IP1->setObjectName("CHART_IP1");
        CHART_IP1->setRenderHint(QPainter::Antialiasing);
        // The chart takes ownership of the series in addSeries. pie_ is kept only so that its
        // slices can be changed later.
        pie_ = new QPieSeries;
        pie_->setObjectName("Series1");
        CHART_IP1->chart()->addSeries(pie_);
        CHART_IP1->chart()->legend()->setAlignment(Qt::AlignRight);
        CHART_IP1->setMinimumSize(220, 160);
        layout->addWidget(GroupBox2, 0, 0);
        layout->addWidget(GroupBox3, 0, 1);
        layout->addWidget(CHART_IP1, 0, 2);
        layout->addWidget(GroupBox5, 1, 0, 1, 3);
        layout->setRowStretch(1, 1);
    }
    TABSHEET_BackupInfoCam = MakePage(PAGECONTROL_BackupInfo, "TABSHEET_BackupInfoCam", "Backup Camera Information");
    {
        auto* layout = new QVBoxLayout(TABSHEET_BackupInfoCam);
        GroupBox7 = new QGroupBox("Camera data list", TABSHEET_BackupInfoCam);
        GroupBox7->setObjectName("GroupBox7");
        STRINGGRID_Days = MakeGrid("STRINGGRID_Days", GroupBox7);
        (new QVBoxLayout(GroupBox7))->addWidget(STRINGGRID_Days);
        Label5 = new QLabel("Size (MB) / Day", TABSHEET_BackupInfoCam);
        Label5->setObjectName("Label5");
        CHART_Daysize = new QChartView(TABSHEET_BackupInfoCam);
        CHART_Daysize->setObjectName("CHART_Daysize");
        CHART_Daysize->setRenderHint(QPainter::Antialiasing);
        layout->addWidget(GroupBox7, 1);
        layout->addWidget(Label5);
        layout->addWidget(CHART_Daysize, 1);
    }
    TABSHEET_FileStateList = MakePage(PAGECONTROL_BackupInfo, "TABSHEET_FileStateList", "Backup file information");
    {
        auto* layout = new QVBoxLayout(TABSHEET_FileStateList);
        DBGrid1 = new QTableView(TABSHEET_FileStateList);
        DBGrid1->setObjectName("DBGrid1");
        // The view shows the data module's own model, so the row numbers of this grid are also the
        // row numbers used to ask that model for a file's state.
        DBGrid1->setModel(services_.data->DATASOURCE_Treeview());
        DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
        DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        DBGrid1->verticalHeader()->hide();
        POPUPMENU_FileStateList = new QMenu(DBGrid1);
        POPUPMENU_FileStateList->setObjectName("POPUPMENU_FileStateList");
        OpenFile1 = POPUPMENU_FileStateList->addAction("&Open File");
        OpenFile1->setObjectName("OpenFile1");
        ExploreFolder1 = POPUPMENU_FileStateList->addAction("&Explore Folder");
        ExploreFolder1->setObjectName("ExploreFolder1");
        STRINGGRID_datestatic = MakeGrid("STRINGGRID_datestatic", TABSHEET_FileStateList);
        STRINGGRID_datestatic->setMaximumHeight(60);
        layout->addWidget(DBGrid1, 1);
        layout->addWidget(STRINGGRID_datestatic);
    }
    TabSheet6 = MakePage(PAGECONTROL_BackupInfo, "TabSheet6", "Information");
    {
        auto* layout = new QVBoxLayout(TabSheet6);
        Panel13 = new QGroupBox("No Backup Schedule Setup", TabSheet6);
        Panel13->setObjectName("Panel13");
        Button1 = new QPushButton("Setup", Panel13);
        Button1->setObjectName("Button1");
        (new QVBoxLayout(Panel13))->addWidget(Button1, 0, Qt::AlignCenter);
        layout->addWidget(Panel13, 0, Qt::AlignCenter);
        // Hidden at the start; its Setup button opens the same schedule setup as the File menu
        // entry.
        Panel13->hide();
    }

    PANEL_TaskInfo = new QWidget(body);
    PANEL_TaskInfo->setObjectName("PANEL_TaskInfo");
    PANEL_TaskInfo->setMinimumHeight(219);
    body->setStretchFactor(0, 1);
    auto* lower = new QVBoxLayout(PANEL_TaskInfo);
    lower->setContentsMargins(0, 0, 0, 0);
    PAGECONTROL_Main = new QTabWidget(PANEL_TaskInfo);
    PAGECONTROL_Main->setObjectName("PAGECONTROL_Main");
    lower->addWidget(PAGECONTROL_Main);

    // These five pages get the indexes 0 to 4 in the order they are made here, and the View menu
    // handlers rely on those numbers.
    TabSheet5 = MakePage(PAGECONTROL_Main, "TabSheet5", "Current Status");
    STRINGGRID_TaskList = MakeGrid("STRINGGRID_TaskList", TabSheet5);
    (new QVBoxLayout(TabSheet5))->addWidget(STRINGGRID_TaskList);
    POPUPMENU_TaskState = new QMenu(STRINGGRID_TaskList);
    POPUPMENU_TaskState->setObjectName("POPUPMENU_TaskState");
    TabSheet1 = MakePage(PAGECONTROL_Main, "TabSheet1", "System Log");
    STRINGGRID_SystemLog = MakeGrid("STRINGGRID_SystemLog", TabSheet1);
    (new QVBoxLayout(TabSheet1))->addWidget(STRINGGRID_SystemLog);
    TabSheet2 = MakePage(PAGECONTROL_Main, "TabSheet2", "Connection Log");
    STRINGGRID_ConnectLog = MakeGrid("STRINGGRID_ConnectLog", TabSheet2);
    (new QVBoxLayout(TabSheet2))->addWidget(STRINGGRID_ConnectLog);
    TabSheet3 = MakePage(PAGECONTROL_Main, "TabSheet3", "Storage Information");
    STRINGGRID_HDInfo = MakeGrid("STRINGGRID_HDInfo", TabSheet3);
    // Six columns agree with the six placements given to this grid's painter below and with the
    // six headers set in InitGrids. A new column has to be added in all three places.
    STRINGGRID_HDInfo->setColumnCount(6);
    STRINGGRID_HDInfo->setRowCount(1);
    (new QVBoxLayout(TabSheet3))->addWidget(STRINGGRID_HDInfo);
    TabSheet4 = MakePage(PAGECONTROL_Main, "TabSheet4", "Network Statistic");
    {
        auto* layout = new QHBoxLayout(TabSheet4);
        GroupBox4 = new QGroupBox("Netmeter", TabSheet4);
        GroupBox4->setObjectName("GroupBox4");
        auto* meter = new QVBoxLayout(GroupBox4);
        PerformanceGraph1 = new PerformanceGraph(GroupBox4);
        LABEL_Speed = new QLabel("Download Speed: 0 KB/s", GroupBox4);
        LABEL_Speed->setObjectName("LABEL_Speed");
        LABEL_Totaldownload = new QLabel("Total Download: 0 MB", GroupBox4);
        LABEL_Totaldownload->setObjectName("LABEL_Totaldownload");
        BUTTON_Resetstatistic = new QPushButton("Reset Statistic", GroupBox4);
        BUTTON_Resetstatistic->setObjectName("BUTTON_Resetstatistic");
        meter->addWidget(PerformanceGraph1, 1);
        meter->addWidget(LABEL_Speed);
        meter->addWidget(LABEL_Totaldownload);
        meter->addWidget(BUTTON_Resetstatistic);
        STRINGGRID_Download = MakeGrid("STRINGGRID_Download", TabSheet4);
        layout->addWidget(GroupBox4);
        layout->addWidget(STRINGGRID_Download, 1);
    }

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    setStatusBar(StatusBar);
    // No member keeps these labels, so their object names are the way to find them again.
    for (const char* name : {"StatusPanel0", "StatusPanel1"}) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(name);
        StatusBar->addWidget(panel);
    }

    // The lower grids' painting: which columns are centred, which lie left
    // or right with a small inset.
    using P = CellPlacement;
    // setItemDelegate does not take ownership; the grid passed as the painter's first argument is
    // there to tie the two together. Each list gives the placement by column, starting at column
    // 0.
    STRINGGRID_HDInfo->setItemDelegate(new LowerGridPainter(
        STRINGGRID_HDInfo, {P::kCentred, P::kRightInset, P::kRightInset, P::kRightInset, P::kRightInset, P::kCentred},
        P::kLeft));
    STRINGGRID_ConnectLog->setItemDelegate(new LowerGridPainter(
        STRINGGRID_ConnectLog, {P::kCentred, P::kCentred, P::kCentred, P::kCentred, P::kLeftInset}, P::kNone));
    STRINGGRID_SystemLog->setItemDelegate(
        new LowerGridPainter(STRINGGRID_SystemLog, {P::kCentred, P::kCentred, P::kLeftInset}, P::kNone));
    STRINGGRID_TaskList->setItemDelegate(new LowerGridPainter(
        STRINGGRID_TaskList,
        {P::kCentred, P::kLeftInset, P::kCentred, P::kCentred, P::kCentred, P::kCentred, P::kCentred, P::kCentred},
        P::kLeftInset));
    // Mouse tracking lets the grid report the cell under the pointer with no button held. Without
    // it the itemEntered signals that drive the hints would come only while a button is pressed.
    for (QTableWidget* grid : {STRINGGRID_HDInfo, STRINGGRID_ConnectLog, STRINGGRID_SystemLog, STRINGGRID_TaskList}) {
        grid->setShowGrid(false);
        grid->setMouseTracking(true);
        grid->horizontalHeader()->setStyleSheet(
            "QHeaderView::section { background: rgb(85, 91, 96); color: white; border: 1px solid rgb(126, 139, 136); }");
    }
    for (QTableWidget* grid : {STRINGGRID_Camerainfo, STRINGGRID_Days, STRINGGRID_datestatic}) grid->setMouseTracking(true);
    // Suspend must stay first and Resume second: ConnectHandlers picks these two actions by
    // position, not by name.
    POPUPMENU_TaskState->addAction("&Suspend")->setObjectName("MENUITEM_TaskListSuspend");
    POPUPMENU_TaskState->addAction("&Resume")->setObjectName("MENUITEM_TaskListResume");
    STRINGGRID_TaskList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse events of a table view arrive at its viewport and not at the view, so the filter has
    // to be installed there.
    DBGrid1->viewport()->installEventFilter(this);
    BuildMenu();

    // The grids are on the window before the stored sizes apply.
    body->setSizes({549, 219});
}

// Creates the menu bar and connects Exit and the three setup dialogs on the spot; the other
// actions are connected in ConnectHandlers. Look in both places before adding a connection,
// because connecting the same signal twice makes the slot run twice.
void TFORM_Main::BuildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MAINMENU");
    auto item = [](QMenu* menu, const char* name, const char* text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    MENU_File = bar->addMenu("&File");
    MENU_File->setObjectName("MENUITEM_File1");
    MENUITEM_TaskSetup1 = item(MENU_File, "MENUITEM_TaskSetup1", "&Backup Schedule Setup");
    MENUITEM_FilesHealthCheck1 = item(MENU_File, "MENUITEM_FilesHealthCheck1", "&Files Check");
    MENUITEM_OpenHistoryLog1 = item(MENU_File, "MENUITEM_OpenHistoryLog1", "&Log Viewer");
    MENUITEM_SelectFileList = item(MENU_File, "MENUITEM_SelectFileList", "&Select File List");
    // Shown again by FormInit in view mode only.
    MENUITEM_SelectFileList->setVisible(false);
    MENU_File->addSeparator();
    MENUITEM_Exit = item(MENU_File, "MENUITEM_Exit", "E&xit");
    connect(MENUITEM_Exit, &QAction::triggered, this, &TFORM_Main::MENUITEM_ExitClick);

    MENUITEM_Action1 = bar->addMenu("&Action");
    MENUITEM_Action1->setObjectName("MENUITEM_Action1");
    MENUITEM_SuspendAll = item(MENUITEM_Action1, "MENUITEM_SuspendAll", "Suspend All");
    MENUITEM_ResumeAll = item(MENUITEM_Action1, "MENUITEM_ResumeAll", "Resume All");
    // Suspend and Resume are created as empty submenus, as is Backup Info below. The Action and
    // View menus call a handler just before they open.
    MENUITEM_Suspend = MENUITEM_Action1->addMenu("Suspend");
    MENUITEM_Suspend->setObjectName("MENUITEM_Suspend");
    MENUITEM_Resume = MENUITEM_Action1->addMenu("Resume");
    MENUITEM_Resume->setObjectName("MENUITEM_Resume");
    RefreshAllDVR1 = item(MENUITEM_Action1, "RefreshAllDVR1", "Refresh All");

    MENUITEM_View1 = bar->addMenu("&View");
    MENUITEM_View1->setObjectName("MENUITEM_View1");
    TaskList1 = item(MENUITEM_View1, "TaskList1", "Task List");
    SystemLog1 = item(MENUITEM_View1, "SystemLog1", "System Log");
    ConnectLog1 = item(MENUITEM_View1, "ConnectLog1", "Connection Log");
    HDInformation1 = item(MENUITEM_View1, "HDInformation1", "Storage Information");
    NetworkStatistic1 = item(MENUITEM_View1, "NetworkStatistic1", "Network Statistic");
    MENUITEM_BackupInfo = MENUITEM_View1->addMenu("Backup Info");
    MENUITEM_BackupInfo->setObjectName("MENUITEM_BackupInfo");

    MENUITEM_Options1 = bar->addMenu("&Options");
    MENUITEM_Options1->setObjectName("MENUITEM_Options1");
    BandwidthSetup1 = item(MENUITEM_Options1, "BandwidthSetup1", "&Bandwidth Limit");
    AlarmSetup1 = item(MENUITEM_Options1, "AlarmSetup1", "&Alarm");
    GCSetup1 = item(MENUITEM_Options1, "GCSetup1", "&Recycling");
    AutoLogin1 = item(MENUITEM_Options1, "AutoLogin1", "Auto &Login");
    connect(BandwidthSetup1, &QAction::triggered, this, &TFORM_Main::BandwidthSetup1Click);
    connect(AlarmSetup1, &QAction::triggered, this, &TFORM_Main::AlarmSetup1Click);
    connect(GCSetup1, &QAction::triggered, this, &TFORM_Main::GCSetup1Click);
}

// Wires the widgets made by BuildForm and BuildMenu and must run once only, after both. Most slots
// are members of this window, so Qt drops the connections when the window goes.
void TFORM_Main::ConnectHandlers() {
    connect(TREEVIEW_Main, &QTreeWidget::itemClicked, this, [this] { TREEVIEW_MainClick(); });
    // TREEVIEW_MainChange: a selection moved by keys or by a command.
    connect(TREEVIEW_Main, &QTreeWidget::currentItemChanged, this, [this] {
        // While a click is being handled, clickRunning_ holds back this refresh, so the change of
        // selection does not refresh the view a second time.
        if (!clickRunning_) RefreshSelectionView();
    });
    // aboutToShow fires before the menu is drawn, so its entries can be brought up to date for the
    // state at that moment.
    connect(MENUITEM_View1, &QMenu::aboutToShow, this, &TFORM_Main::MENUITEM_View1Click);
    connect(MENUITEM_Action1, &QMenu::aboutToShow, this, &TFORM_Main::MENUITEM_Action1Click);
    connect(MENUITEM_SuspendAll, &QAction::triggered, this, &TFORM_Main::MENUITEM_SuspendAllClick);
    connect(MENUITEM_ResumeAll, &QAction::triggered, this, &TFORM_Main::MENUITEM_ResumeAllClick);
    connect(RefreshAllDVR1, &QAction::triggered, this, &TFORM_Main::RefreshAllDVR1Click);
    connect(MENUITEM_TaskSetup1, &QAction::triggered, this, &TFORM_Main::MENUITEM_TaskSetup1Click);
    connect(Button1, &QPushButton::clicked, this, &TFORM_Main::MENUITEM_TaskSetup1Click);
    connect(MENUITEM_FilesHealthCheck1, &QAction::triggered, this, &TFORM_Main::MENUITEM_FilesHealthCheck1Click);
    connect(MENUITEM_OpenHistoryLog1, &QAction::triggered, this, &TFORM_Main::MENUITEM_OpenHistoryLog1Click);
    connect(MENUITEM_SelectFileList, &QAction::triggered, this, &TFORM_Main::SelectFileList);
    connect(AutoLogin1, &QAction::triggered, this, &TFORM_Main::AutoLogin1Click);
    // The numbers are the page positions set by the order of MakePage calls in BuildForm: 0 is
    // Current Status and 4 is Network Statistic.
    connect(TaskList1, &QAction::triggered, this, [this] { ShowLowerPage(0); });
    connect(SystemLog1, &QAction::triggered, this, [this] { ShowLowerPage(1); });
    connect(ConnectLog1, &QAction::triggered, this, [this] { ShowLowerPage(2); });
    connect(HDInformation1, &QAction::triggered, this, [this] { ShowLowerPage(3); });
    connect(NetworkStatistic1, &QAction::triggered, this, [this] { ShowLowerPage(4); });
    connect(PAGECONTROL_Main, &QTabWidget::currentChanged, this, [this](int page) {
        // Index 1 is the System Log page. currentChanged fires only when the page really changes,
        // so choosing the page already on top does not run this again.
        if (page == 1) TabSheet1Show();
    });
    connect(BUTTON_Resetstatistic, &QPushButton::clicked, this, &TFORM_Main::BUTTON_ResetstatisticClick);
    connect(STRINGGRID_TaskList, &QTableWidget::cellClicked, this, [this] { STRINGGRID_TaskListClick(); });
    connect(STRINGGRID_TaskList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu acts on the row under the pointer.
        const int row = STRINGGRID_TaskList->rowAt(at.y());
        // rowAt gives -1 below the last row, and then the current cell stays as it was. columnAt
        // gives -1 to the right of the last column, which std::max turns into column 0. The cell
        // is moved before the popup handler runs, so that handler already sees the new row.
        if (row >= 0) STRINGGRID_TaskList->setCurrentCell(row, std::max(0, STRINGGRID_TaskList->columnAt(at.x())));
        POPUPMENU_TaskStatePopup();
        POPUPMENU_TaskState->popup(STRINGGRID_TaskList->viewport()->mapToGlobal(at));
    });
    const QList<QAction*> taskItems = POPUPMENU_TaskState->actions();
    connect(taskItems[0], &QAction::triggered, this, &TFORM_Main::MENUITEM_TaskListSuspendClick);
    connect(taskItems[1], &QAction::triggered, this, &TFORM_Main::MENUITEM_TaskListResumeClick);
    // Hints: the cell under the pointer, so a long text can be read whole.
    for (QTableWidget* grid : {STRINGGRID_TaskList, STRINGGRID_SystemLog, STRINGGRID_ConnectLog, STRINGGRID_HDInfo}) {
        // The signal comes only for cells that hold an item. Over an empty cell the grid keeps the
        // hint of the last item entered.
        connect(grid, &QTableWidget::itemEntered, grid, [grid](QTableWidgetItem* item) {
            grid->setToolTip(item ? item->text() : QString());
        });
    }
    // The statistics grids' last column is the window's own: it stays shut.
    for (QTableWidget* grid : {STRINGGRID_Camerainfo, STRINGGRID_Days, STRINGGRID_datestatic}) {
        connect(grid, &QTableWidget::itemEntered, grid, [grid] {
            const int last = grid->columnCount() - 1;
            if (last >= 0 && grid->columnWidth(last) != 0) grid->setColumnWidth(last, 0);
        });
    }
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = DBGrid1->indexAt(at);
        // A right click on empty space leaves the current row alone, so the menu then follows the
        // row selected earlier. With no current row at all, both entries are greyed out.
        if (index.isValid()) DBGrid1->setCurrentIndex(index);
        const QModelIndex current = DBGrid1->currentIndex();
        const bool downloaded = current.isValid() &&
                                services_.data->DATASOURCE_Treeview()->row(current.row()).stored.fFileState == 2;
        // Both entries need a file whose stored state is 2; the validity test comes first in the
        // condition, so the model is never asked for row -1.
        OpenFile1->setEnabled(downloaded);
        ExploreFolder1->setEnabled(downloaded);
        POPUPMENU_FileStateList->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    connect(OpenFile1, &QAction::triggered, this, &TFORM_Main::OpenFile1Click);
    connect(ExploreFolder1, &QAction::triggered, this, &TFORM_Main::ExploreFolder1Click);
    connect(Panel3, &QSplitter::splitterMoved, this, [this] { STRINGGRID_Camerainfo->setColumnWidth(0, 50); });
}

void TFORM_Main::SetLanguage(int language) { siLang1.SetLanguage(language); }

void TFORM_Main::Box(const std::string& text, const std::string& caption) {
    cmsmain::ShowMessage(this, text, caption);
}

// --- timers ----------------------------------------------------------------------------

void TFORM_Main::SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs) {
    if (on) {
        timers_.SetTimer(id, intervalMs);
    } else {
        timers_.KillTimer(id);
    }
    timerOn_[id] = on;
}

// An id outside the table counts as off.
bool TFORM_Main::TimerEnabled(UINT_PTR id) const { return id < timerOn_.size() && timerOn_[id]; }

// Starts all three timers, with the same intervals the constructor uses for Timer1 and Timer2.
void TFORM_Main::StartTimers() {
    SetTimerEnabled(kTimerHDInfo, true, 2000);
    SetTimerEnabled(kTimer1, true, 1000);
    SetTimerEnabled(kTimer2, true, 5000);
}

// Can be called repeatedly: the close path reaches it from FormCloseQuery, from FormClose and
// again from the destructor.
void TFORM_Main::StopTimers() {
    SetTimerEnabled(kTimerHDInfo, false, 0);
    SetTimerEnabled(kTimer1, false, 0);
    SetTimerEnabled(kTimer2, false, 0);
}

// The single entry for everything timers_ delivers. A timer message is finished here even if its
// id is unknown; all other messages go on to OnSchedulerMessage, so those sent with PostToSelf
// take the same route as those from the scheduler.
LRESULT TFORM_Main::OnWindowMessage(platform::Message& msg) {
    if (msg.message == WM_TIMER) {
        switch (msg.wParam) {
        case kTimerHDInfo: TIMER_HDInfoTimer(); break;
        case kTimer1: Timer1Timer(); break;
        case kTimer2: Timer2Timer(); break;
        default: break;
        }
        return 0;
    }
    OnSchedulerMessage(msg.message, msg.wParam, msg.lParam);
    return 0;
}

void TFORM_Main::PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) { timers_.Post(message, wParam, lParam); }


// --- start-up --------------------------------------------------------------------------

void TFORM_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFORM_Main::FormShow() {
    PAGECONTROL_Main->setCurrentIndex(0);
    FormInit();
}

// Does the start-up work for the current mode. The result is 1 on every path, including failures,
// so it does not tell whether the scheduler is running. Message boxes and the tree build run the
// event loop, which is why self is tested before going on.
int TFORM_Main::FormInit() {
    QPointer<TFORM_Main> self(this);
    // The application's restore: brought back from the task bar, the window
    // returns as it was.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isMinimized()) AppRestore();
    });
    // Needed in both modes, so it comes before the split. If it fails, the message is shown and
    // start-up ends there, with no tree and no scheduler.
    try {
        services_.data->OpenCmsLogDatabase(m_RootPath);
    } catch (const std::exception& e) {
        Box(std::string(e.what()) + ", (1) in TFORM_Main::FormInit()", "");
        return 1;
    }
    // Mode 0 only views backups: everything about schedules, tasks and drives is hidden, and the
    // File List entry takes their place.
    if (programMode_ == 0) {
        setWindowTitle(siLang1.q("IDS_4"));
        PANEL_TaskInfo->hide();
        StatusBar->hide();
        MENUITEM_Action1->menuAction()->setVisible(false);
        MENUITEM_View1->menuAction()->setVisible(false);
        MENUITEM_Options1->menuAction()->setVisible(false);
        MENUITEM_TaskSetup1->setVisible(false);
        MENUITEM_FilesHealthCheck1->setVisible(false);
        MENUITEM_OpenHistoryLog1->setVisible(false);
        MENUITEM_SelectFileList->setVisible(true);
        SetTimerEnabled(kTimerHDInfo, false, 0);
        STRINGGRID_Parameter->setColumnCount(2);
        STRINGGRID_Parameter->setHorizontalHeaderLabels({siLang1.q("IDS_187"), siLang1.q("IDS_188")});
        // OnSchedulerMessage answers 33175 with OpenViewFile. Posting it, instead of calling the
        // method here, sends it through the window's message handler.
        PostToSelf(33175, 0, 0);
        return 1;
    }
    if (programMode_ != 1) {
        Box("[debug] unknown programMode(" + std::to_string(programMode_) + "), in TFORM_Main::FormInit()",
            siLang1("IDS_1"));
        return 1;
    }
    try {
        // An item that cannot be read is not another profile's: the Run
        // entry is left as it is.
        std::string autoLogin;
        if (services_.data->GetBackupConfig("AutoLogin", &autoLogin) != cms::LookupStatus::kFailed) {
            // Writes the Run entry if the stored AutoLogin name is this profile, and removes it
            // otherwise, also when nothing is stored.
            RegStartWindowRun(IsAutoLoginEnabled());
        }
        if (!self) return 1;
        // The order matters from here. LoadDiskSettings sets the recycling values handed to SetGC
        // below. InitDBConnection fills m_DvrOpen, which the file state update receives and the
        // tree build uses to decide whether to list dates. The tree in turn supplies the names for
        // BuildTaskInfo.
        LoadDiskSettings();
        InitGrids();
        InitDBConnection();
        if (!self) return 1;
        UpdateFileStateDatabase(-1);
        BuildDvrTree();
        // The tree build runs events, so the user may have closed the window meanwhile. closed_ is
        // then set although the object still exists, and no scheduler may be created after
        // FormClose has run.
        if (!self || closed_) return 1;
        const REMOTE_BACKUP_GLOBAL& global = m_Config->BACKUP_GLOBAL;
        bool ok = true;
        // An empty setting means 4 tasks and "8" means 8. Text such as "8x" throws below, and the
        // catch at the end reports it; the scheduler is then never created.
        const int maxTasks = global.BACKUP_MAX_TASK.empty() ? 4 : ParseInt(global.BACKUP_MAX_TASK, &ok);
        if (!ok) throw std::invalid_argument("'" + global.BACKUP_MAX_TASK + "' is not a valid integer value");
        const double bandwidth = global.BACKUP_BW.empty() ? 0.0 : std::stod(global.BACKUP_BW);
        m_TaskCenter = MakeScheduler(bandwidth, maxTasks);
        // Sizes m_TaskInfo to one row per DVR before Start, so the rows are there when the tasks
        // begin.
        BuildTaskInfo();
        std::string error;
        // A schedule that cannot be loaded is reported, but the recycling setup and Start still
        // follow.
        if (!m_TaskCenter->LoadSchedule(m_Config, &error)) {
            Box(siLang1.Format("IDS_BadSchedule", {error}), siLang1("IDS_1"));
            if (!self) return 1;
        }
        m_TaskCenter->SetGC(m_GcEnable, m_GcStartSize, 0);
        m_TaskCenter->Start();
        RefreshSelectionView();
    } catch (const std::exception& e) {
        // The exception may come from a step during which the window was destroyed, so the box is
        // shown only if there is still a window to own it.
        if (self) Box(std::string(e.what()) + ", (3) in TFORM_Main::FormInit()", "");
    }
    return 1;
}

// Creates the scheduler with a callback into this window. The callback holds only a weak reference
// to the alive flag: once the destructor has set the flag to false or released it, a late message
// is dropped without touching this. A factory in services_ replaces the real scheduler and gets
// the same callback, but not the retry question.
std::unique_ptr<backup::CTaskThreadCenter> TFORM_Main::MakeScheduler(double bandwidthKBs, int maxTasks) {
    const std::string configPath = (m_RootPath / m_ProfileName / "server.xml").string();
    std::weak_ptr<bool> alive = alive_;
    backup::CTaskThreadCenter::OwnerHandler owner = [this, alive](UINT message, WPARAM wParam, LPARAM lParam) {
        if (auto a = alive.lock(); a && *a) OnSchedulerMessage(message, wParam, lParam);
    };
    if (services_.scheduler) return services_.scheduler(std::move(owner), configPath, bandwidthKBs, maxTasks);
    QPointer<TFORM_Main> self(this);
    // If the window has gone, self converts to a null pointer and the question is asked without a
    // parent window.
    backup::CTaskThreadCenter::Question ask = [self](const std::string& text, const std::string& caption) {
        return cmsmain::AskRetryCancel(self, text, caption);
    };
    return std::make_unique<backup::CTaskThreadCenter>(std::move(owner), configPath, bandwidthKBs, maxTasks,
                                                       *services_.data, std::move(ask));
}

// Handles messages both from the scheduler's callback and from the window's own queue. A handler
// may open a dialog and so lose the window, hence the check before the signal. MessageHandled is
// emitted for unknown messages too, and always after the handler has returned.
void TFORM_Main::OnSchedulerMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    QPointer<TFORM_Main> self(this);
    switch (message) {
    case backup::kMsgStatus: OnBackupStatus(static_cast<int>(wParam), lParam); break;
    case backup::kMsgDiskShort:
        // Other kinds of disk shortage are passed over here; only the one where nothing is left
        // raises the alarm.
        if (wParam == backup::kDiskShortNothingLeft) OnDiskAlarm(static_cast<int>(lParam));
        break;
    case backup::kMsgNewDate: RefreshDateNodes(static_cast<int>(wParam)); break;
    case 33175: OpenViewFile(); break;
    default: break;
    }
    if (self) emit MessageHandled(message, wParam, lParam);
}

void TFORM_Main::UpdateFileStateDatabase(int dvr) {
    // The namespace prefix is needed: without it the name would find this method itself, which
    // hides the free function. The free function gets references to the window's own tables, so
    // its changes to the open flags and the remembered answers stay here, and it saves the
    // configuration through the callback.
    fennick::UpdateFileStateDatabase(this, dvr, *services_.data, *m_Config, m_DvrOpen, m_KeepRangeAnswers,
                                     [this] { SaveConfig(); }, siLang1.language());
}


// Builds the folder for one DVR as its schedule directory plus its name made fit for a file name.
// With directory "/backup" and folder name "Gate" the result is "/backup/Gate". The caller must
// pass a valid index and look at refused before using the path, because a path comes back either
// way.
std::filesystem::path TFORM_Main::DvrFolder(int dvr, bool* refused) const {
    const auto i = static_cast<std::size_t>(dvr);
    // An empty name or "." would point at the schedule directory itself, and ".." at its parent,
    // so these three are refused.
    const std::string folder = backup::sValidFileName(m_Config->DVR[i].NAME);
    *refused = folder.empty() || folder == "." || folder == "..";
    return std::filesystem::path(m_Config->BACKUP_SCHEDULE[i].DIR) / folder;
}

// Opens the database of each DVR that has a backup setting and records the result in m_DvrOpen. A
// DVR whose database cannot be opened has its backup switched off in the saved configuration, so
// it stays off at the next start as well. An exception ends the whole loop, and the DVRs after
// that point keep their closed state.
void TFORM_Main::InitDBConnection() {
    QPointer<TFORM_Main> self(this);
    try {
        // Limits the stored count to the 64 DVRs the program handles: 70 becomes 64, and a
        // negative count becomes 0, which skips the loop.
        const int count = std::clamp(m_Config->DVR_COUNT, 0, 64);
        for (int i = 0; i < count; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[slot];
            // Skipped DVRs keep the 0 that the constructor put in m_DvrOpen.
            if (schedule.BACKUP_ENABLE.empty()) continue;
            if (schedule.DIR.empty()) {
                m_DvrOpen[slot] = 0;
                continue;
            }
            bool refused = false;
            const std::filesystem::path folder = DvrFolder(i, &refused);
            bool opened = false;
            if (!refused) {
                // Opening gets a second try before the DVR is given up; 100 is the result that
                // counts as success. A refused folder name never gets here and goes straight to
                // the failure branch.
                for (int attempt = 0; attempt < 2 && !opened; ++attempt) {
                    opened = services_.data->OpenDvrDatabase(i, folder / "filesta.bdb") == 100;
                }
            }
            if (opened) {
                m_DvrOpen[slot] = 1;
                continue;
            }
            const std::string& name = m_Config->DVR[slot].NAME;
            Box("Because database could not be created or repaired.\n Program will stop server " + name + " backup.",
                "Fennick");
            // The box ran events, so the window is checked before schedule, a reference into the
            // configuration, and m_DvrOpen are written.
            if (!self) return;
            m_DvrOpen[slot] = 0;
            schedule.BACKUP_ENABLE.clear();
            SaveConfig();
        }
    } catch (const std::exception& e) {
        if (self) Box(std::string(e.what()) + ", in TFORM_Main::InitDBConnection", "");
    }
}

// Rebuilds the tree from the configuration, one top node per DVR in index order. BuildTaskInfo
// depends on that order when it looks up a node by DVR number. When no DVR is configured, it tells
// the user and arranges for the window to close.
void TFORM_Main::BuildDvrTree() {
    QPointer<TFORM_Main> self(this);
    TREEVIEW_Main->clear();
    const int count = std::clamp(m_Config->DVR_COUNT, 0, 64);
    if (count > 0) {
        if (m_DebugSwitch) m_DebugList.clear();
        // Every enabled DVR is asked at once while the window runs its
        // events; the answers land below in DVR order.
        const std::shared_ptr<bool> alive = alive_;
        CheckDvrs();
        // alive is a copy of the shared pointer, so the flag can still be read after the window
        // and its members have been destroyed.
        if (!*alive) return;
        // AddDvrNode can also lose the window while it checks a DVR, so self is tested before
        // every round.
        for (int i = 0; i < count && self; ++i) AddDvrNode(i, 0);
        if (!self) return;
        if (m_DebugSwitch) {
            // Binary mode keeps the explicit line ends as written; text mode on Windows would turn
            // each "\\r\\n" into two carriage returns and a line feed. The file is replaced on
            // each build.
            std::ofstream out(m_RootPath / "Debug_Fennick.txt", std::ios::binary | std::ios::trunc);
            for (const std::string& line : m_DebugList) out << line << "\r\n";
            m_DebugList.clear();
        }
        return;
    }
    Box(siLang1("IDS_0"), siLang1("IDS_1"));
    if (!self) return;
    // Cleared so that FormCloseQuery lets the window go without a question.
    askOnClose_ = false;
    m_TaskCenter.reset();
    // The close is queued because this runs inside start-up. It takes effect when control is back
    // in the event loop, so the callers finish first.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// Adds a DVR node with its cameras and their recorded dates. With fromDatabase nonzero, the names
// and the camera count come from the DVR's own database; otherwise they come from the
// configuration, and an enabled DVR is also checked for connection. Indexes outside 0 to 63 are
// ignored.
void TFORM_Main::AddDvrNode(int dvr, int fromDatabase) {
    if (dvr < 0 || dvr >= 64) return;
    const auto slot = static_cast<std::size_t>(dvr);
    char number[16];
    // People see numbers from 1, the code counts from 0: dvr 0 is shown as "[01] " and dvr 9 as
    // "[10] ".
    std::snprintf(number, sizeof number, "[%02d] ", dvr + 1);
    std::vector<std::string> aliases;
    int cameraCount = 0;
    std::string selection;
    std::string caption;
    if (fromDatabase) {
        services_.data->SetTreeviewDvr(dvr);
        // The flag is set before the cameras are added, since the loop below lists dates only for
        // an open DVR.
        m_DvrOpen[slot] = 1;
        backup::DbRow values;
        std::string name;
        // If the name cannot be read, the node shows just its number.
        if (services_.data->GetViewValues(dvr, backup::sql::BasicInfoValue("DvrName"), 1, &values) == 0 &&
            !values.empty()) {
            name = values[0].Text();
        }
        caption = number + name;
        services_.data->GetCamAliasList(dvr, &aliases);
        backup::DbRow channels;
        if (services_.data->GetFirstRecord(dvr, backup::sql::BasicInfoValue("channelNum"), &channels, 1) == 0 &&
            !channels.empty()) {
            bool ok = true;
            // ok is not looked at: text without a leading number gives 0, and the node then has no
            // cameras. Values above 64 are cut to 64.
            cameraCount = std::clamp(ParseInt(channels[0].Text(), &ok), 0, 64);
        }
    } else {
        const DVR_CONFIG& config = m_Config->DVR[slot];
        caption = number + config.NAME;
        cameraCount = std::clamp(config.CAM_COUNT, 0, 64);
        for (int c = 0; c < cameraCount; ++c) aliases.push_back(config.ALIAS_NAME[static_cast<std::size_t>(c)]);
        selection = m_Config->BACKUP_SCHEDULE[slot].BACKUP_CAM;
        // No stored selection means that no camera is selected. The loop below treats cameras past
        // the end of the string the same way, so a short string does no harm.
        if (selection.empty()) selection = "0000000000000000";
    }
    auto* node = new QTreeWidgetItem(TREEVIEW_Main, {QString::fromStdString(caption)});
    node->setIcon(0, TreeImage(0));
    // Keeps the DVR index on the node, so it can be found again without parsing the caption.
    node->setData(0, Qt::UserRole, dvr);
    dvrImages_[slot] = 0;
    if (m_DebugSwitch) m_DebugList.push_back(caption);
    if (!fromDatabase) {
        if (m_Config->BACKUP_SCHEDULE[slot].BACKUP_ENABLE != "1") {
            // A DVR that is not enabled gets its own image and is not contacted, so no status is
            // posted for it.
            SetDvrImage(node, 3);
        } else {
            QPointer<TFORM_Main> self(this);
            const int result = CheckProductInfo(dvr);
            // The check may run events, and both node and m_Config belong to a window that could
            // be gone by now.
            if (!self) return;
            // The result is kept in the configuration and also posted as a status message, 6910
            // for success and 6920 for failure, with the DVR index as the last parameter.
            // OnSchedulerMessage passes it to OnBackupStatus.
            m_Config->BACKUP_SCHEDULE[slot].connectState = result == 0 ? "OK" : "FAIL";
            PostToSelf(backup::kMsgStatus, result == 0 ? 6910 : 6920, dvr);
            SaveConfig();
        }
    }
    if (cameraCount == 0) return;
    for (int c = 0; c < cameraCount; ++c) {
        char cameraNumber[16];
        std::snprintf(cameraNumber, sizeof cameraNumber, "[%03d] ", c + 1);
        // The database may hold fewer aliases than cameras; a camera without one shows only its
        // number.
        const std::string alias = static_cast<std::size_t>(c) < aliases.size() ? aliases[static_cast<std::size_t>(c)] : "";
        auto* camera = new QTreeWidgetItem(node, {QString::fromStdString(cameraNumber + alias)});
        if (m_DebugSwitch) m_DebugList.push_back(cameraNumber + alias);
        // One character per camera, camera 0 first, as the scheduler reads it.
        const bool selected = static_cast<std::size_t>(c) < selection.size() && selection[static_cast<std::size_t>(c)] == '1';
        QIcon icon;
        // Qt swaps the two pixmaps itself when the node is highlighted. A camera that is not
        // selected for backup uses image 10 for both, so it looks the same either way.
        icon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(selected ? 9 : 10)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(selected ? 11 : 10)), QIcon::Selected);
        camera->setIcon(0, icon);
        // Without an open database there are no dates to ask for, so the camera node stays without
        // children.
        if (!m_DvrOpen[slot]) continue;
        std::vector<std::string> dates;
        services_.data->GetVideoDateList(dvr, c, &dates);
        if (m_DebugSwitch && !fromDatabase) DebugListFiles(dvr, c, dates);
        for (const std::string& date : dates) {
            auto* day = new QTreeWidgetItem(camera, {QString::fromStdString(date)});
            QIcon dayIcon;
            dayIcon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(12)), QIcon::Normal);
            dayIcon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(13)), QIcon::Selected);
            day->setIcon(0, dayIcon);
        }
    }
}

// Resets the task rows and fills in number and name. Row i takes its name from top node i, so the
// tree has to be built first. The name is the whole caption, for example "[01] Gate", and a DVR
// without a node keeps an empty name.
void TFORM_Main::BuildTaskInfo() {
    const int count = std::clamp(m_Config->DVR_COUNT, 0, 64);
    m_TaskInfo.assign(static_cast<std::size_t>(count), TaskInfo{});
    for (int i = 0; i < count; ++i) {
        TaskInfo& info = m_TaskInfo[static_cast<std::size_t>(i)];
        info.dvrNumber = i + 1;
        if (QTreeWidgetItem* node = TREEVIEW_Main->topLevelItem(i)) info.dvrName = node->text(0).toStdString();
    }
}

// Sets the translated headers and then attaches the column sizers. The headers come first because
// they create the columns. The null checks let this run again, for new texts for instance, without
// putting a second sizer on a grid.
void TFORM_Main::InitGrids() {
    SetHeaders(STRINGGRID_SystemLog, siLang1, {"IDS_164", "IDS_165", "IDS_166"});
    if (!m_ResizeSystemLog) m_ResizeSystemLog = std::make_unique<CStringGridResizing>(STRINGGRID_SystemLog);
    SetHeaders(STRINGGRID_HDInfo, siLang1, {"IDS_167", "IDS_168", "IDS_169", "IDS_170", "IDS_171", "IDS_172"});
    if (!m_ResizeHDInfo) m_ResizeHDInfo = std::make_unique<CStringGridResizing>(STRINGGRID_HDInfo);
    SetHeaders(STRINGGRID_ConnectLog, siLang1, {"IDS_164", "IDS_165", "IDS_175", "IDS_176", "IDS_166"});
    if (!m_ResizeConnectLog) m_ResizeConnectLog = std::make_unique<CStringGridResizing>(STRINGGRID_ConnectLog);
    SetHeaders(STRINGGRID_TaskList, siLang1,
               {"IDS_164", "IDS_175", "IDS_180", "IDS_181", "IDS_182", "IDS_183", "IDS_184", "IDS_185", "IDS_186"});
    if (!m_ResizeTaskList) m_ResizeTaskList = std::make_unique<CStringGridResizing>(STRINGGRID_TaskList);
    SetHeaders(STRINGGRID_Parameter, siLang1, {"IDS_187", "IDS_188"});
    SetHeaders(STRINGGRID_Download, siLang1, {"IDS_175", "IDS_190"});
}

// Copies recycling and alarm settings from the configuration into members. A number that cannot be
// read is reported and the member keeps its earlier value, so one bad entry does not stop the rest
// from loading.
void TFORM_Main::LoadDiskSettings() {
    const REMOTE_BACKUP_GLOBAL& global = m_Config->BACKUP_GLOBAL;
    if (global.GC_ENABLE == "1") {
        bool ok = true;
        // An empty size means 1000. The size and the enable flag are set together, so recycling is
        // never switched on here with an unread size.
        const int size = global.GC_START_SIZE.empty() ? 1000 : ParseInt(global.GC_START_SIZE, &ok);
        if (ok) {
            m_GcStartSize = size;
            m_GcEnable = 1;
        } else {
            Box("Exception LoadDiskSettings", siLang1("IDS_1"));
        }
    } else {
        m_GcEnable = 0;
    }
    m_AlarmFile = global.ALARM_AUDIO_FILE;
    m_AlarmEnable = global.ALARM_AUDIO_ENABLE == "1";
    bool ok = true;
    // An empty alarm size means 2000. The size is read even when the sound alarm is switched off.
    const int size = global.ALARM_AUDIO_ALARM_SIZE.empty() ? 2000 : ParseInt(global.ALARM_AUDIO_ALARM_SIZE, &ok);
    if (ok) {
        m_AlarmSize = size;
    } else {
        Box("'" + global.ALARM_AUDIO_ALARM_SIZE + "' is not a valid integer value", "");
    }
}

// Writes the whole configuration to the same server.xml path that MakeScheduler hands to the
// scheduler, so the two paths have to be changed together.
bool TFORM_Main::SaveConfig() {
    return SaveDataToXml((m_RootPath / m_ProfileName / "server.xml").string(), m_Config);
}

// The AutoLogin item holds one profile name, so at most one profile has it on at a time. A missing
// item or a failed read counts as off.
bool TFORM_Main::IsAutoLoginEnabled() {
    std::string name;
    return services_.data->GetBackupConfig("AutoLogin", &name) == cms::LookupStatus::kFound && name == m_ProfileName;
}

// Writes the program's path to the Run entry or removes the entry. Both a refusal and an exception
// end in a message box, so callers have to expect the event loop to run.
void TFORM_Main::RegStartWindowRun(bool on) {
    try {
        const bool done = on ? services_.autostart->Write(services_.programPath) : services_.autostart->Remove();
        if (!done) Box(siLang1("IDS_122"), siLang1("IDS_1"));
    } catch (const std::exception&) {
        Box("Exception in TFORM_Main::RegStartWindowRun", "");
    }
}

void TFORM_Main::WriteLog(int kind, int param2, int param3, int param4, int start, int server, int camera,
                          int value1, int value2, const std::string& value3, const std::string& value4,
                          const std::string& ps) {
    // Only kinds 5 and 6 are written to the event log; the others are dropped without notice.
    if (kind != 5 && kind != 6) return;
    services_.data->WriteEventLog(kind, param2, param3, param4, start, server, camera, value1, value2, value3, value4,
                                  ps);
}

void TFORM_Main::AppRestore() { showNormal(); }

// --- closing ---------------------------------------------------------------------------

void TFORM_Main::MENUITEM_ExitClick() { close(); }

// Decides whether the window may close and, after a yes, already stops the scheduler. If asking is
// switched off, it returns true at once and leaves the stopping to FormClose. False means the user
// said no or the window was destroyed while events ran.
bool TFORM_Main::FormCloseQuery() {
    if (!askOnClose_) return true;
    QPointer<TFORM_Main> self(this);
    const bool yes = cmsmain::AskYesNo(this, siLang1("IDS_162"), siLang1("IDS_163"));
    if (!self || !yes) return false;
    // The panel stays up while the tasks and their threads stop.
    if (services_.closingPanel) {
        services_.closingPanel->show();
        services_.closingPanel->raise();
    }
    StopTimers();
    // Lets the closing panel paint itself before the reset below, which can hold up this thread
    // until the tasks have ended. The timers are stopped first so that no new tick starts work in
    // between.
    cmsmain::ProcessPendingMessages();
    if (!self) return false;
    m_TaskCenter.reset();
    return true;
}

// Final clean-up, run once from closeEvent after the close is certain.
void TFORM_Main::FormClose() {
    StopTimers();
    if (programMode_ == 1) {
        // Takes the Run entry out on an ordinary close; FormInit puts it back at the next start if
        // AutoLogin names this profile. If the program ends without coming through here, the entry
        // stays.
        RegStartWindowRun(false);
        // Usually empty by now, because FormCloseQuery has released it. It is still set when the
        // close came without a question, and then the tasks are stopped here.
        if (m_TaskCenter) {
            m_TaskCenter->Stop();
            m_TaskCenter.reset();
        }
        if (services_.closingPanel) services_.closingPanel->hide();
    } else if (programMode_ != 0) {
        Box("[debug] unknown programMode(" + std::to_string(programMode_) + "), in TFORM_Main::FormClose()", "");
    }
    m_TaskInfo.clear();
    m_DriveAlarm.Clear();
}

// Skips only the question: close still goes through closeEvent, so the tasks are stopped and
// Closed is emitted as usual.
void TFORM_Main::EndWithoutAsking() {
    askOnClose_ = false;
    close();
}

// Every way of closing ends here, from the menu, the title bar or code. A later close event on a
// window that is already closed is accepted without repeating the clean-up.
void TFORM_Main::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before FormClose, because that may show a message box and run events; a second close
    // arriving then takes the short way out above. FormInit also reads this flag to stop a
    // start-up that is still under way.
    closed_ = true;
    event->accept();
    FormClose();
    // Comes after the clean-up, so receivers find the timers stopped and the scheduler gone in
    // backup mode.
    emit Closed();
}

}  // namespace fennick
