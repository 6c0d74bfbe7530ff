#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include "backup/console/DiskAlarm.h"
#include "backup/console/MainViewRules.h"
#include "backup/console/TFORM_AlarmMessage.h"
#include "backup/console/TFORM_Modify.h"
#include "backup/engine/CTaskThreadCenter.h"
#include "platform/HiddenWindow.h"
#include "platform/TextTable.h"

class QAction;
class QChartView;
class QPieSeries;
class QFileDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct CMS_CONFIG;

namespace platform {
class Autostart;
class Clock;
class RequestAbort;
}  // namespace platform

namespace fennick {

class CStringGridResizing;
class PerformanceGraph;
class ProductChecks;
// Ends the requests of a tree build's checks at once.
void AbortProductChecks(ProductChecks& checks);

// What one product-information request answered (SendGetRequest).
struct GetReply {
    int result = 1;  // 0 read, 1 no connection, 2 timed out
    int status = 0;
    std::string body;
    std::string headers;
};

// One GET of a DVR's page on the calling thread: agent "RAZ ezodo
// duvizir/1.2", no proxy, no redirects, 3000 ms of silence at most, a body
// of at most 1 MiB.
GetReply SendGetRequest(const std::string& host, int port, const std::string& user, const std::string& password,
                        const std::string& path, platform::RequestAbort* abort = nullptr);

// Makes the scheduler of backup mode: handler of its messages to the
// window, the profile's server.xml, the global bandwidth (KB/s) and the
// task limit.
using SchedulerFactory = std::function<std::unique_ptr<backup::CTaskThreadCenter>(
    backup::CTaskThreadCenter::OwnerHandler owner, const std::string& configPath, double bandwidthKBs, int maxTasks)>;

// What the main window takes from its surroundings; each has a production
// default, and tests hand in their own.
struct MainServices {
    // The data module; required.
    backup::TFORM_ADODataSetCenter* data = nullptr;
    // The clock of the window's timers; null: the system clock.
    platform::Clock* clock = nullptr;
    // The file system holding a backup folder; null: statvfs.
    DiskProbe disk;
    // Whether a sound output exists, and the alarm sound; null: the
    // machine's sound layer.
    std::function<bool()> hasSoundDevice;
    std::function<void(const std::string& file)> playAlarm;
    // null: the engine with the Retry/Cancel box of the dialogs hook.
    SchedulerFactory scheduler;
    // The Run entry "Fennick"; null: the user's.
    platform::Autostart* autostart = nullptr;
    // The program's own path for the Run entry; empty: this process's.
    std::filesystem::path programPath;
    // The "Closing ..." panel the program made at start; null: none.
    QWidget* closingPanel = nullptr;
    // Opens a stored file or a folder with the desktop's program; null: the
    // desktop's. The answer: whether it could be handed over.
    std::function<bool(const std::string& path)> openWithDesktop;
    // The open dialog of view mode: the file chosen, or nullopt for Cancel;
    // null: the real dialog.
    std::function<std::optional<std::string>(QWidget* owner)> chooseFile;
};

// Timer ids of the window's clock.
inline constexpr UINT_PTR kTimerHDInfo = 1;  // TIMER_HDInfo, 2000 ms
inline constexpr UINT_PTR kTimer1 = 2;       // statistics refresh, 1000 ms
inline constexpr UINT_PTR kTimer2 = 3;       // selection refresh, 5000 ms

// One entry of the task information: the DVR's number (index + 1) and the
// caption of its tree node.
struct TaskInfo {
    int dvrNumber = 0;
    std::string dvrName;
};

// fennick's main window: in backup mode (programMode 1) it opens the
// profile's DVR databases, reconciles them, builds the DVR tree, runs the
// scheduler and watches the backup drives; in view mode (0) it shows one
// backup database read-only.
//
// GUI thread only. The scheduler's messages arrive through its handler from
// the event loop. Boxes and dialogs run nested loops in which the timers go
// on: the disk alarm's box is guarded by m_DiskAlarmBox.
class TFORM_Main : public QMainWindow {
    Q_OBJECT

public:
    TFORM_Main(QWidget* owner, bool debugSwitch, const std::filesystem::path& rootPath, const std::string& profileName,
               int programMode, const std::string& startFile, CMS_CONFIG* config, MainServices services);
    ~TFORM_Main() override;

    void SetLanguage(int language);
    int language() const { return siLang1.language(); }

    int FormInit();
    void InitDBConnection();
    void UpdateFileStateDatabase(int dvr);
    void BuildDvrTree();
    void BuildTaskInfo();
    void RegStartWindowRun(bool on);
    void StartTimers();
    void StopTimers();
    void WriteLog(int kind, int param2, int param3, int param4, int start, int server, int camera, int value1,
                  int value2, const std::string& value3, const std::string& value4, const std::string& ps);
    void AppRestore();

    // 13.108's pieces that start-up needs.
    void LoadDiskSettings();
    bool SaveConfig();
    bool IsAutoLoginEnabled();
    void AddDvrNode(int dvr, int fromDatabase);
    void InitGrids();
    void RefreshSelectionView();

    // 13.105: the views of the tree's selection.
    void TREEVIEW_MainClick();
    void GetParameter(const std::string& item, std::string& value);
    void FillParameterGrid();
    void FillCameraGrid();
    void FillDayGrid();
    void FillDateGrid();
    QTreeWidgetItem* FindDvrNode(int dvr) const;
    void OpenStoredFile(const std::string& path);
    void MENUITEM_View1Click();
    void MENUITEM_Action1Click();
    void BackupInfoItemClick(int dvr);
    void SuspendItemClick(int dvr);
    void ResumeItemClick(int dvr);
    void STRINGGRID_TaskListClick();
    void ExploreFolder1Click();
    void TabSheet1Show();

    // 13.106: messages, logs and the commands around the scheduler.
    void OnDiskAlarm(int drive);
    void RefreshDateNodes(int dvr);
    void AddSystemLog(const std::string& message);
    void AddConnectLog(const std::string& message, int dvr, int camera);
    static void DeleteGridRow(QTableWidget* grid, int row);
    void POPUPMENU_TaskStatePopup();
    void MENUITEM_TaskListSuspendClick();
    void MENUITEM_TaskListResumeClick();
    void MENUITEM_SuspendAllClick();
    void MENUITEM_ResumeAllClick();
    void RefreshAllDVR1Click();
    void MENUITEM_TaskSetup1Click();
    void MENUITEM_FilesHealthCheck1Click();
    void MENUITEM_OpenHistoryLog1Click();
    void ShowLowerPage(int page);

    // 13.107.
    void BUTTON_ResetstatisticClick();
    void FormResize();

    // 13.108.
    void OpenViewFile();
    void SelectFileList();
    // The checks of every enabled DVR at once, on workers; the window runs
    // its events meanwhile. Results land in DVR order.
    void CheckDvrs();
    int CheckProductInfo(int dvr);
    void AutoLogin1Click();
    void AutoLoginSetup();
    void OpenFile1Click();
    void DBGrid1DblClick();
    // The folder of the file view's rows; empty when none is known.
    std::filesystem::path FileViewFolder() const;
    // The local copy of the file view's current row, when it is downloaded.
    std::optional<std::filesystem::path> CurrentStoredFile() const;

    int selectedDvr() const { return m_SelectedDvr; }
    int selectedCam() const { return m_SelectedCam; }
    const std::string& selectedDate() const { return m_SelectedDate; }
    const std::string& viewFile() const { return m_ViewFile; }
    int systemLogCount() const { return m_SystemLogCount; }
    int connectLogCount() const { return m_ConnectLogCount; }
    const views::StatisticsRefresh& statistics() const { return statistics_; }
    // The tree image each DVR node shows (ImageList1's index).
    int DvrImage(int dvr) const;
    // The clock's 32-bit millisecond count, as the refresh takes it.
    std::uint32_t TickCount() const;
    QPieSeries* pieSeries() const { return pie_; }

    // Disk information and the disk alarm.
    void RefreshDriveList(bool clear);
    void TIMER_HDInfoTimer();
    void Timer1Timer();
    void Timer2Timer();

    bool TimerEnabled(UINT_PTR id) const;
    backup::CTaskThreadCenter* taskCenter() const { return m_TaskCenter.get(); }
    const std::array<int, 64>& dvrOpen() const { return m_DvrOpen; }
    const std::vector<TaskInfo>& taskInfo() const { return m_TaskInfo; }
    const DriveAlarmList& driveAlarm() const { return m_DriveAlarm; }
    DriveAlarmList& driveAlarm() { return m_DriveAlarm; }
    TFORM_AlarmMessage* diskAlarmBox() const { return m_DiskAlarmBox; }
    int programMode() const { return programMode_; }
    bool alarmEnable() const { return m_AlarmEnable; }
    int alarmSize() const { return m_AlarmSize; }
    int gcEnable() const { return m_GcEnable; }
    int gcStartSize() const { return m_GcStartSize; }

    platform::FormTexts siLang1{"fennick::TFORM_Main"};

    // The upper area.
    QSplitter* Panel3 = nullptr;
    QTreeWidget* TREEVIEW_Main = nullptr;
    QTabWidget* PAGECONTROL_BackupInfo = nullptr;
    QWidget* TABSHEET_BackupInfoIP = nullptr;
    QWidget* TABSHEET_BackupInfoCam = nullptr;
    QWidget* TABSHEET_FileStateList = nullptr;
    QWidget* TabSheet6 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QTableWidget* STRINGGRID_Parameter = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QTableWidget* STRINGGRID_Camerainfo = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* LABEL_BackupFiles = nullptr;
    QLabel* LABEL_Backupsize = nullptr;
    QLabel* LABEL_Remain = nullptr;
    QLabel* LABEL_Percent = nullptr;
    std::array<QProgressBar*, 4> PROGRESSBAR = {};  // PROGRESSBAR_1 to _4
    QChartView* CHART_IP1 = nullptr;
    QGroupBox* GroupBox7 = nullptr;
    QTableWidget* STRINGGRID_Days = nullptr;
    QLabel* Label5 = nullptr;
    QChartView* CHART_Daysize = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* POPUPMENU_FileStateList = nullptr;
    QAction* OpenFile1 = nullptr;
    QAction* ExploreFolder1 = nullptr;
    QTableWidget* STRINGGRID_datestatic = nullptr;
    QWidget* Panel13 = nullptr;
    QPushButton* Button1 = nullptr;

    // The lower area.
    QWidget* PANEL_TaskInfo = nullptr;
    QTabWidget* PAGECONTROL_Main = nullptr;
    QWidget* TabSheet5 = nullptr;
    QTableWidget* STRINGGRID_TaskList = nullptr;
    QMenu* POPUPMENU_TaskState = nullptr;
    QWidget* TabSheet1 = nullptr;
    QTableWidget* STRINGGRID_SystemLog = nullptr;
    QWidget* TabSheet2 = nullptr;
    QTableWidget* STRINGGRID_ConnectLog = nullptr;
    QWidget* TabSheet3 = nullptr;
    QTableWidget* STRINGGRID_HDInfo = nullptr;
    QWidget* TabSheet4 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    PerformanceGraph* PerformanceGraph1 = nullptr;
    QLabel* LABEL_Speed = nullptr;
    QLabel* LABEL_Totaldownload = nullptr;
    QPushButton* BUTTON_Resetstatistic = nullptr;
    QTableWidget* STRINGGRID_Download = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The menu.
    QMenu* MENU_File = nullptr;
    QAction* MENUITEM_TaskSetup1 = nullptr;
    QAction* MENUITEM_FilesHealthCheck1 = nullptr;
    QAction* MENUITEM_OpenHistoryLog1 = nullptr;
    QAction* MENUITEM_SelectFileList = nullptr;
    QAction* MENUITEM_Exit = nullptr;
    QMenu* MENUITEM_Action1 = nullptr;
    QAction* MENUITEM_SuspendAll = nullptr;
    QAction* MENUITEM_ResumeAll = nullptr;
    QMenu* MENUITEM_Suspend = nullptr;
    QMenu* MENUITEM_Resume = nullptr;
    QAction* RefreshAllDVR1 = nullptr;
    QMenu* MENUITEM_View1 = nullptr;
    QAction* TaskList1 = nullptr;
    QAction* SystemLog1 = nullptr;
    QAction* ConnectLog1 = nullptr;
    QAction* HDInformation1 = nullptr;
    QAction* NetworkStatistic1 = nullptr;
    QMenu* MENUITEM_BackupInfo = nullptr;
    QMenu* MENUITEM_Options1 = nullptr;
    QAction* BandwidthSetup1 = nullptr;
    QAction* AlarmSetup1 = nullptr;
    QAction* GCSetup1 = nullptr;
    QAction* AutoLogin1 = nullptr;

    // Closes the window as a quit does, without the question: for a request
    // to end from outside the program, when no one may be there to answer.
    void EndWithoutAsking();

    // Posts a message to the window itself; it is handled from the loop.
    void PostToSelf(UINT message, WPARAM wParam, LPARAM lParam);

public slots:
    void MENUITEM_ExitClick();
    void BandwidthSetup1Click();
    void BandwidthSetup();
    void AlarmSetup1Click();
    void GCSetup1Click();

signals:
    // The window has closed.
    void Closed();
    // A message of the window's own map was handled (1030 and the others).
    void MessageHandled(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void BuildMenu();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    LRESULT OnWindowMessage(platform::Message& msg);
    void OnSchedulerMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnBackupStatus(int code, LPARAM value);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ConnectHandlers();
    std::string StatusFile(int dvr) const;
    void SetDvrImage(QTreeWidgetItem* node, int image);
    void SetCell(QTableWidget* grid, int row, int column, const std::string& text);
    std::string CellText(QTableWidget* grid, int row, int column) const;
    void SetStatHeaders();
    void ReReadAfterDialog();
    bool IsOnceOnly(int dvr) const;
    void ReadFileViewInPlace();
    void SizeFileViewColumns();
    // With the debug switch: each date's file list, as the DVR lists it.
    void DebugListFiles(int dvr, int camera, const std::vector<std::string>& dates);
    void SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs);
    void PlayAlarmSound();
    void ShowDiskAlarmBox(const std::string& text);
    std::filesystem::path DvrFolder(int dvr, bool* refused) const;
    void Box(const std::string& text, const std::string& caption);
    std::unique_ptr<backup::CTaskThreadCenter> MakeScheduler(double bandwidthKBs, int maxTasks);

    MainServices services_;
    std::unique_ptr<platform::Autostart> ownAutostart_;
    platform::HiddenWindow timers_;
    std::array<bool, 4> timerOn_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Fields of the window, in the order the design gives them.
    std::array<int, 64> m_DvrOpen{};
    int programMode_ = 1;
    std::string m_StartFile;
    CMS_CONFIG* m_Config = nullptr;
    std::unique_ptr<backup::CTaskThreadCenter> m_TaskCenter;
    int m_GcEnable = 0;
    int m_GcStartSize = 0;
    std::string m_ProfileName;
    std::filesystem::path m_RootPath;
    std::filesystem::path m_ProfileDir;
    int m_SelectedDvr = -1;
    int m_SelectedCam = -1;
    std::vector<TaskInfo> m_TaskInfo;
    DriveAlarmList m_DriveAlarm;
    std::vector<std::string> m_DebugList;
    bool m_DebugSwitch = false;
    std::string m_SelectedDate;
    bool m_AlarmEnable = false;
    int m_AlarmSize = 2000;
    std::string m_AlarmFile;
    std::string m_ViewFile;
    QPointer<TFORM_AlarmMessage> m_DiskAlarmBox;
    std::unique_ptr<CStringGridResizing> m_ResizeTaskList;
    std::unique_ptr<CStringGridResizing> m_ResizeSystemLog;
    std::unique_ptr<CStringGridResizing> m_ResizeConnectLog;
    std::unique_ptr<CStringGridResizing> m_ResizeHDInfo;
    // The schedule editor's answers about files outside a one-time period,
    // applied by the next reconciliation.
    KeepRangeAnswers m_KeepRangeAnswers;

    int m_SystemLogCount = 0;
    int m_ConnectLogCount = 0;
    views::StatisticsRefresh statistics_;
    bool clickRunning_ = false;
    bool fileViewOpen_ = false;
    bool historyOpen_ = false;
    std::vector<int> dvrImages_ = std::vector<int>(64, 0);
    // The verdicts of the tree build's checks, taken by AddDvrNode.
    std::vector<std::optional<views::ProductVerdict>> pendingChecks_ =
        std::vector<std::optional<views::ProductVerdict>>(64);
    std::shared_ptr<ProductChecks> checks_;
    QPieSeries* pie_ = nullptr;

    bool shown_ = false;
    bool closed_ = false;
    // A profile without DVRs closes without the question.
    bool askOnClose_ = true;
};

}  // namespace fennick
