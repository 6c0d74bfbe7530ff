#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "cmsmain/BackgroundQueries.h"
#include "cmsmain/DisplayTable.h"
#include "cmsmain/EmapViewerHost.h"
#include "cmsmain/ExitWatchdog.h"
#include "cmsmain/MainWindow.h"
#include "cmsmain/MainWindowHooks.h"
#include "cmsmain/RegistryConfig.h"
#include "cmsmain/alarmserver/AlarmServerTypes.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "libcms/perf/PerfCounters.h"
#include "platform/Clock.h"
#include "platform/HiddenWindow.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteMonitor1/MonitorWindow.h"
#include "qenodvr-client/libqenodvr/DigitalZoomPage.h"
#include "qenodvr-client/libqenodvr/PtzPad.h"
#include "qenodvr-client/libqenodvr/TourRunner.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/CLiveGrid.h"
#include "qenodvr-client/libqenodvr/DeviceQueries.h"
#include "qenodvr-client/libqenodvr/EventZoom.h"
#include "qenodvr-client/libqenodvr/GridInputFilter.h"
#include "qenodvr-client/libqenodvr/events/AlarmSounds.h"
#include "qenodvr-client/libqenodvr/events/LogEventDecision.h"
#include "qenodvr-client/libqenodvr/events/LogRing.h"
#include "qenodvr-client/libqenodvr/events/StatusDiff.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"
#include "tovik/typelib/TovikTypeLib.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QDateEdit;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class PerformanceGraph;
class TFORM_Map;
class TFRAME_DigitalZoom;
class TFRAME_DvrSnapshot;
class TImageBtn;
struct CPU_COUNTER;
struct NETWORK_COUNTERS;
struct IRemoteControl;
struct IRemoteSequencer;

namespace platform {
class NamedLock;
}
namespace qenodvr {
class CPtzWorker;
struct PtzStatusAnswer;
struct PtzTarget;
}  // namespace qenodvr

namespace cmsmain {

// The window's own messages, posted to itself and handled in posting order
// by its message map.
inline constexpr UINT WM_CMS_RESELECT_VIEW = WM_USER;
inline constexpr UINT WM_CMS_DEVICE_STATUS = WM_USER + 5;
inline constexpr UINT WM_CMS_ALARM_NOTICE = WM_USER + 6;
inline constexpr UINT WM_CMS_ALARM_RULES = WM_USER + 7;

// Window timers of the message map (ids of WM_TIMER).
inline constexpr UINT_PTR kTimerExit = 1;
inline constexpr UINT_PTR kTimerCalculate = 2;
inline constexpr UINT_PTR kTimerViewApply = 3;
inline constexpr UINT_PTR kTimerClock = 4;  // Timer1: the clock, trimming and health pass
inline constexpr unsigned kClockTimerMs = 1000;
// The event-to-zoom rules are evaluated once a second in the rule mode.
inline constexpr UINT_PTR kTimerMotion2Zoom = 31;
inline constexpr unsigned kMotion2ZoomTimerMs = 1000;
inline constexpr unsigned kViewApplyDelayMs = 800;
// The System Info tab's figures and the free-space check of the data folder.
inline constexpr UINT_PTR kTimerSystemInfo = 41;
inline constexpr UINT_PTR kTimerSystemStorage = 42;
inline constexpr unsigned kSystemInfoTimerMs = 2000;
inline constexpr unsigned kSystemStorageTimerMs = 60000;
inline constexpr unsigned kExitTimerMs = 20000;
inline constexpr unsigned kCalculateTimerMs = 500;
inline constexpr UINT_PTR kTimerCheck = 21;
inline constexpr unsigned kCheckTimerMs = 1000;

// The requests the window makes of a DVR on its own (device layer).
using qenodvr::DeviceAddress;
using qenodvr::PtzAnswer;
using qenodvr::QueryApiVersion;

// What the main window takes from its surroundings; each has a production
// default, and tests hand in their own.
struct MainWindowServices {
    // The clock of the window's timers; null: the system clock.
    platform::Clock* clock = nullptr;
    // The displays in system order, the primary first; null: Qt's screens.
    std::function<std::vector<DisplaySource>()> displays;
    // The settings; null: the user's store.
    platform::SettingsStore* settings = nullptr;
    // The devices' live stream objects; null: tovik's.
    qenodvr::StreamFactory streams;
    // The video grid control; null: tovik's, made by its class identifier.
    std::function<HRESULT(IMPCView2**)> videoGrid;
    // How a device reads its DVR's output count; null: the product
    // information request.
    qenodvr::OutputCountQuery outputCounts;
    // Ends the program when the exit watchdog runs out; null: at once.
    std::function<void()> exitProgram;
    // Makes the monitor window of a further screen, which the main window
    // then hands over and places on the display; null: a TFORM_RemoteMonitor
    // on the window's own services. A null window leaves the screen
    // unopened.
    std::function<remotemonitor::MonitorWindow*(const USER_MONITOR_DATA& screen, const DISPLAY_INFO& display)>
        makeMonitorWindow;
    // The requests the window sends without waiting for them, each on a
    // thread of its own; null: QueryApiVersion, and the PTZ worker asks the
    // DVR about a camera's PTZ.
    qenodvr::ApiVersionQuery queryApiVersion;
    std::function<PtzAnswer(const DeviceAddress&, int camera)> queryPtz;
    // How long a PTZ command or question may wait for its DVR; 0: the
    // worker's own limit.
    long ptzRequestSeconds = 0;
    // The alarm sounds; null: the machine's sound output.
    qenodvr::AlarmSounds* sounds = nullptr;
    // The windows of other parts of the program (MainWindowHooks.h); null:
    // the command opens none.
    std::function<void(SetupMenuCall& call)> setupMenu;
    std::function<std::unique_ptr<PlaybackWindow>(QWidget* owner, int language)> playbackWindow;
    // Where the System Info tab's figures and the free space of the data
    // folder come from; null: the system's.
    std::optional<cms::PerfSources> perfSources;
    std::function<std::int64_t(const std::string& folder)> diskFreeBytes;
    // The two-way audio call of "Two Way Audio"; null: tovik's.
    qenodvr::VoiceCallFactory voiceCalls;
};

// The production main window, for the profile manager.
std::unique_ptr<IMainWindow> MakeMainWindow(const MainWindowArgs& args, MainWindowServices services = {});
MainWindowFactory MainWindowFactoryWith(MainWindowServices services);

// The displays Qt reports, the primary first.
std::vector<DisplaySource> QtDisplays();

}  // namespace cmsmain

// The monitoring window of one opened profile: the video grid of the main
// screen, the DVR tree, the log pages and one CDvrDevice per configured DVR.
// It is built with everything but the devices; on its first show it builds
// the devices and the screens and starts the devices last. Closing stops and
// deletes every device under a 20-second exit watchdog. The window frees
// itself once closed.
//
// GUI thread only. Stopping or starting a device runs nested event loops, so
// timers, posted messages and other devices' events may arrive inside them.
class TFORM_Main : public QWidget, private cmsmain::EmapViewerHost, private qenodvr::LiveGridHost {
    Q_OBJECT

public:
    // Throws std::runtime_error, leaving no window, when the alarm server
    // cannot be created.
    TFORM_Main(QWidget* owner, const std::filesystem::path& rootFolder, int accessLevel,
               const std::string& profileName, int language, const CMS_CONFIG* config,
               cmsmain::MainWindowServices services = {});
    ~TFORM_Main() override;

    platform::FormTexts siLang1{"TFORM_Main"};

    // Controls.
    QWidget* VCL_MonitorWidget = nullptr;
    platform::ComPtr<IMPCView2> VCL_Monitor;
    QWidget* PANEL_RIGHT = nullptr;
    QLabel* IMAGE_Logo = nullptr;
    QWidget* PANEL_Tree = nullptr;
    QTreeWidget* TREEVIEW_Server = nullptr;
    QWidget* PANEL_Control = nullptr;
    QWidget* PANEL_PTZPOS = nullptr;
    QWidget* PANEL_BUTTON = nullptr;
    TImageBtn* IMAGEBTN_Setup = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;
    QComboBox* COMBOBOX_QuickSelect = nullptr;
    TImageBtn* Button_Save = nullptr;
    TImageBtn* Button_Rename = nullptr;
    TImageBtn* Button_Delete = nullptr;
    QCheckBox* CHECKBOX_Alarmpopup = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_Version = nullptr;
    QTabWidget* PAGECONTROL_Log = nullptr;
    QTableView* STRINGGRID_MonitorEvent = nullptr;
    QTableWidget* STRINGGRID_Connect = nullptr;
    QTableWidget* STRINGGRID_Server = nullptr;
    QTableWidget* STRINGGRID_CH = nullptr;
    QTableView* STRINGGRID_Connectlog = nullptr;
    QDateEdit* DATETIMEPICKER_FromDate = nullptr;
    QTimeEdit* DATETIMEPICKER_FromTime = nullptr;
    QDateEdit* DATETIMEPICKER_ToDate = nullptr;
    QTimeEdit* DATETIMEPICKER_ToTime = nullptr;
    QComboBox* COMBOBOX_Server = nullptr;
    QComboBox* COMBOBOX_Device = nullptr;

    // Set by the profile manager right after construction: the default view
    // is applied once the devices have been started, whatever they answer;
    // each DVR's windows wait for it and start as it connects.
    bool m_StartViewPending = false;

    void FormShow();
    void BUTTON_ServerClick();
    void CreateDevices();
    // False when a display is too small for its screen: the window closes
    // and no device starts.
    bool BuildMonitorScreens();
    void EnumerateDisplays(bool singleScreen);
    void LoadRegistryConfig();
    // False when the first display is too small: the window closes.
    bool FormResize();
    bool FormCloseQuery();
    void FormClose();
    // The exit watchdog's tick: the forced end (TFORM_MainExit.cpp).
    void TIMER_ExitTimer();
    void QuitMainWindow(bool ask);
    // A request to end from outside: the quit without its question, once no
    // refresh or setup is restarting the devices (false: ask again later).
    bool EndWithoutAsking();
    LRESULT Dispatch(platform::Message& message);
    void ForwardAlarmToServer(platform::Message& message);
    // Posts one of the window's own messages; the payload goes with it.
    bool PostSelf(UINT message, LPARAM lParam, std::unique_ptr<platform::MessagePayload> payload = {});

    void FillServerTree();
    QTreeWidgetItem* GetDvrNode(int dvr) const;
    void SetDvrNodeIcon(int dvr, int image, int selectedImage);
    std::string GetDvrName(int dvr) const;
    void FillDeviceList(int dvr, int kind);
    void LoadMonitorViews(bool multiScreenDisabled);
    void FillQuickSelect(int index);
    void ArrangeVideoGridForEmap();

    // The e-map viewer, docked over the video area while it is open; the
    // "Emap" button opens and closes it. Opening reads emap.xml first: a
    // profile without a map in it gets "Please setup EMAP" and no viewer.
    // Closing remembers the selected tree entry, which the next opening
    // selects again while it still shows the same node.
    bool OpenEmapViewer();
    void CloseEmapViewer();
    TFORM_Map* EmapViewer() const { return m_FormMap; }
    // The Full command while the viewer is open: its panel covers the whole
    // window and shows its own close button. False without a viewer.
    bool StretchEmapViewer();

    // The device handlers, in the order they are subscribed.
    void HandleDeviceStatusChanged(CDvrDevice* device, const DEVICE_STATUS& previous, const DEVICE_STATUS& current);
    bool HandleDeviceImage(CDvrDevice* device, int32_t camera);
    bool HandleChannelQuery(CDvrDevice* device, int32_t camera, bool* shown, CAMERA_RESOLUTION* resolution);
    void HandleDeviceStatusInfo(CDvrDevice* device, int32_t code, int32_t param);
    void HandleDeviceConnectState(CDvrDevice* device, int32_t code, int32_t param);
    void HandleDevicesStarted(CDvrDevice* device);
    void HandleDeviceStopped(CDvrDevice* device, uint32_t reason);
    void HandleDeviceEventLog(CDvrDevice* device, int32_t value, EVENT_SOURCE_TYPE source, EVENT_TYPE type,
                              const std::string& text);
    void ShowLineCrossing(CDvrDevice* device, int32_t camera);
    void ShowMissingObject(CDvrDevice* device, int32_t camera);
    void ShowUnattendedObject(CDvrDevice* device, int32_t camera);
    void ShowFlowCounting(CDvrDevice* device, int32_t camera);
    void OnDeviceCameraDoStatusInfo(CDvrDevice* device, int32_t status, int32_t command, int32_t doNumber);

    // State, read by the tests and the Parts of the window that follow.
    const std::filesystem::path& ProfileFolder() const { return profileFolder_; }
    int AccessLevel() const { return accessLevel_; }
    const REGISTRY_CONFIG& RegistryConfig() const { return registryConfig_; }
    bool SingleScreen() const { return singleScreen_; }
    const cmsmain::DisplayTable& Displays() const { return displays_; }
    const CMS_CONFIG_SET& ConfigSet() const { return configSet_; }
    const DVR_LIST& DvrList() const { return *dvrList_; }
    const qenodvr::PositionTable& PositionTable() const { return m_Live.m_PositionTable; }
    bool TimerRunning(UINT_PTR id) const;
    int SplitMode() const { return m_Live.m_SplitMode; }

    // One device per configured DVR, in profile order (index = DVR index).
    std::vector<CDvrDevice*> m_DvrDevices;
    bool m_FullScreen = false;
    int m_HealthCountdown = 0;
    TFORM_Map* m_FormMap = nullptr;
    int m_EmapNodeIndex = -1;
    std::string m_EmapNodeUuid;

signals:
    // The window has closed and is about to be freed.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the e-map viewer reads of this window.
    std::filesystem::path EmapProfileFolder() const override { return profileFolder_; }
    CDvrDevice* EmapDevice(int dvr) const override;
    bool EmapMotionSwitch(int dvr, int camera) const override;
    QRect EmapVideoArea() const override;
    void EmapViewerClosed() override;
    platform::Clock& EmapClock() const override { return clock_; }

    void BuildControls();
    void CreateVideoGrid();
    void CreateAlarmServer();
    void SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs);
    void SetRebuildControlsEnabled(bool on);
    void ShowWaitBox();
    bool PlaceWindow();
    void ClockTick();
    // The exit watchdog (TFORM_MainExit.cpp): TIMER_Exit on the window's
    // timers, and a thread of its own that ends the program even when this
    // thread is held up. Arming prepares what a forced end still writes.
    void ArmExitWatchdog();
    void DisarmExitWatchdog();
    // pos.cfg's table with the current split's arrangement stored in it.
    qenodvr::PositionTable CurrentPositions() const;
    void StopDevicesUnderWatchdog();
    cmsmain::DISPLAY_INFO PrimaryDisplay() const;

    cmsmain::MainWindowServices services_;
    platform::Clock& clock_;
    std::filesystem::path rootFolder_;
    std::filesystem::path profileFolder_;
    int accessLevel_ = 1;
    std::string profileName_;
    const CMS_CONFIG* config_ = nullptr;
    std::unique_ptr<DVR_LIST> dvrList_;
    REGISTRY_CONFIG registryConfig_;
    bool singleScreen_ = true;
    cmsmain::DisplayTable displays_;
    CMS_CONFIG_SET configSet_;
    // Velmora.xml could not be read and stays as it is: nothing is written
    // over it in this run.
    bool viewFileBlocked_ = false;
    std::vector<CDvrDevice*> replacedDevices_;
    std::array<int32_t, qenodvr::kPositions> preSequencerArrangement_{};
    // The status each DVR reported last, and the one its log rows, sounds
    // and rules were made from; a view change leaves the second alone.
    std::array<DEVICE_STATUS, MAX_SERVERS> latestStatus_{};
    std::array<DEVICE_STATUS, MAX_SERVERS> handledStatus_{};
    // Whether latestStatus_ holds a status the DVR sent: before its first
    // one no camera counts as disabled, so that one enables none.
    std::array<bool, MAX_SERVERS> statusKnown_{};
    // The status the video grid last showed of each DVR: a view change
    // clears it, so the windows of newly placed cameras show their state.
    std::array<DEVICE_STATUS, MAX_SERVERS> shownStatus_{};
    std::unique_ptr<CPU_COUNTER, void (*)(CPU_COUNTER*)> cpuCounter_;
    std::unique_ptr<NETWORK_COUNTERS, void (*)(NETWORK_COUNTERS*)> networkCounters_;
    bool systemInfoTimer_ = false;
    platform::ComPtr<CAlarmServerInterface> alarmServer_;
    platform::ComPtr<IUnknown> alarmServerSink_;
    platform::ComPtr<IUnknown> gridSink_;
    platform::HiddenWindow messages_;
    std::unique_ptr<cmsmain::ExitWatchdog> exitWatchdog_;
    std::vector<UINT_PTR> runningTimers_;
    bool shown_ = false;
    bool placed_ = false;
    bool placing_ = false;
    bool built_ = false;
    bool closing_ = false;
    bool closed_ = false;

    // ---- live video: split layouts, camera placement, the device tree's
    // camera nodes and drags, drops, the enlarged window, the window menus,
    // saved views and the restore after minimize (TFORM_MainLive.cpp,
    // TFORM_MainViews.cpp) ----
public:
    TImageBtn* IMAGEBTN_1 = nullptr;
    TImageBtn* IMAGEBTN_2 = nullptr;
    TImageBtn* IMAGEBTN_3 = nullptr;
    TImageBtn* IMAGEBTN_4 = nullptr;
    TImageBtn* IMAGEBTN_5 = nullptr;
    TImageBtn* IMAGEBTN_6 = nullptr;
    TImageBtn* IMAGEBTN_7 = nullptr;
    TImageBtn* IMAGEBTN_8 = nullptr;
    TImageBtn* IMAGEBTN_9 = nullptr;
    TImageBtn* IMAGEBTN_10 = nullptr;
    QWidget* PANEL_PtzNoSupport = nullptr;
    QLabel* LABEL_Max = nullptr;
    std::array<QPushButton*, 16> SPEEDBUTTON_preset{};
    QPushButton* SPEEDBUTTON_AutopanStart = nullptr;
    QPushButton* SPEEDBUTTON_AutopanStop = nullptr;
    QMenu* POPUPMENU_Camera = nullptr;
    QAction* Info = nullptr;
    QAction* Camera = nullptr;
    QAction* Enable = nullptr;
    QAction* Disable = nullptr;
    QAction* Event2Zoom = nullptr;
    QAction* StopAll1 = nullptr;
    QMenu* POPUPMENU_Refresh = nullptr;
    QAction* Server = nullptr;
    QAction* DisableMonitor1 = nullptr;
    QAction* AddAll1 = nullptr;
    QAction* VoiceCall = nullptr;
    QAction* StopAll2 = nullptr;

    // The placement tables of the video grid; the Part names below refer
    // into it.
    qenodvr::CLiveGrid m_Live;
    std::array<qenodvr::CLiveGrid::Table, MAX_SERVERS>& m_CameraWindow = m_Live.m_CameraWindow;
    qenodvr::CLiveGrid::Table& m_WindowCamera = m_Live.m_WindowCamera;
    qenodvr::CLiveGrid::Table& m_WindowCameraRestore = m_Live.m_WindowCameraRestore;
    qenodvr::CLiveGrid::Table& m_SavedWindowCamera = m_Live.m_SavedWindowCamera;
    int& m_ExclusiveMode = m_Live.m_ExclusiveMode;
    int& m_ExclusiveDvr = m_Live.m_ExclusiveDvr;
    int& m_ExclusiveCamera = m_Live.m_ExclusiveCamera;

    int m_SelectedDvr = -1;
    int m_SelectedCamera = -1;
    int m_CurrentDvr = -1;
    int m_CurrentCamera = -1;
    int m_PopupWindow = -1;
    int m_MenuDvr = -1;
    QTreeWidgetItem* m_MenuNode = nullptr;
    bool m_ViewApplying = false;
    // 0 nothing pending, 1 about to be minimized, 2 minimized and emptied.
    int m_MinimizeRequest = 0;
    // Event-to-zoom: 0 off, 1 automatic, 2 by rule; set by the alarm rules.
    int m_EventZoomMode = 0;
    // The tick of the last left press on the digital-zoom page (0: none).
    uint32_t m_ZoomPressTick = 0;

    // Split layouts.
    void IMAGEBTN_1Click(QObject* sender);
    bool SetSplitMode(int type);
    void ReleaseDisplacedCameras(int type);
    void RequestWindowCameras(int count);
    // Placement.
    void AssignCameraToWindow(int dvr, int camera, const std::string& name, int window);
    int RemoveCameraFromWindow(int dvr, int camera);
    void ClearAllWindows();
    void ResetCameraIcons() override;
    std::string CameraAlias(int dvr, int camera) const;
    void SelectPreviewCamera(int dvr, int camera);
    void StopAll1Click();
    // Device tree.
    QTreeWidgetItem* GetCameraNode(int dvr, int camera) const;
    void FillCameraNodes(int dvr);
    void ClearCameraNodes(int dvr);
    void UpdateTreeHint();
    void TREEVIEW_ServerMouseDown(QTreeWidgetItem* node);
    void TREEVIEW_ServerClick();
    void TREEVIEW_ServerStartDrag();
    void POPUPMENU_RefreshPopup();
    void AddAllClick();
    void DisableMonitor1Click();
    // The video grid's events.
    bool VCL_MonitorDragOver(QObject* source);
    void VCL_MonitorDragDrop();
    void VCL_MonitorExclusive(long ch, long mode);
    void VCL_MonitorSelectChannel(long ch);
    void VCL_MonitorMouseDown(long pos, long ch);
    void VCL_MonitorKeyUp();
    void DisableClick();
    void EnableClick();
    bool VideoGridWndProc(QEvent* event);
    // Device status and connection.
    void HandleDeviceStatus(int dvr);
    void PostDeviceStatus(int dvr) override;
    // Posts the default view after login, once.
    void PostStartView();
    // The size the grid shows a camera at, for the stream to scale to.
    void HandlePictureSize(CDvrDevice* device, int32_t camera, int32_t* width, int32_t* height);
    // The channel row of a window (filled by the status grids).
    void UpdateStringGridCH(int window, int select);
    // Restore after minimize.
    void MinimiseRestore();
    void FormActivate();
    // Minimizes the window as the "Minimization" button does.
    void MinimizeWindow();
    // Saved views.
    void SaveMonitorViews(const std::string& name);
    void DeleteViewByName(const std::string& name);
    void COMBOBOX_QuickSelectChange();
    void LoadDefaultSelect();
    void SelectDefaultView();
    void IMAGEBTN_SaveClick();
    void IMAGEBTN_RenameClick();
    void IMAGEBTN_DelClick();
    // The localised "[Last]".
    std::string LastViewName() const;

    // The monitor windows in screen order (screen k + 1 is window k); each is
    // released (and then gone) when the screens are built again or the
    // window closes.
    std::vector<remotemonitor::MonitorWindow*> m_MonitorWindows;

private:
    void BuildLiveControls();
    void ArrangeLiveControls();
    // LiveGridHost
    void CameraShown(int dvr, int camera) override;
    void CameraHidden(int dvr, int camera) override;
    void ChannelRowChanged(int window, bool select) override;
    void ShowStatusAnew() override;
    void SaveLastView() override;
    void SetCameraNodeIcon(int dvr, int camera, int image, int selectedImage);
    void ApplyQuickSelect(bool clearSelection);
    void WriteViewFile();
    void ContinueViewApply();
    void ShowPtzPanel(int dvr, int camera);
    cmsmain::DeviceAddress AddressOf(int dvr) const;
    bool ZoomPageActive() const;
    void SelectCameraNode(int dvr, int camera);
    // Sequencer and event-to-zoom, as far as layouts and views need them.
    bool SequencerRunning() const { return m_SequencerMode != 0; }
    void StopSequencer();
    int SequencerViewMode() const { return m_SequencerMode; }
    int EventZoomViewMode() const;
    void EndEventZoom();
    // A view saved while its tours ran starts them again.
    void StartViewTours(int seqMode);
    void StartViewEventZoom(int zoomMode);

    struct PendingViewApply {
        int index = -1;
        bool clearSelection = false;
    };
    PendingViewApply pendingView_;
    // The grid was emptied to be filled again (login, a view being applied,
    // a refresh, minimised): "[Last]" keeps what it says, or becomes the
    // view being applied, until the grid shows cameras again.
    bool lastViewHeld_ = true;
    cmsmain::BackgroundQueries deviceQueries_;
    bool sawMinimized_ = false;
    uint64_t menuQuery_ = 0;
    QSize gridSize_;

    // ---- toolbar commands, keys, the setup entry, the side panels
    // (TFORM_MainToolbar.cpp) and the PTZ panel (TFORM_MainPtz.cpp) ----
public:
    TImageBtn* IMAGEBTN_Sequencer = nullptr;
    TImageBtn* IMAGEBTN_Full = nullptr;
    TImageBtn* IMAGEBTN_SnapShot = nullptr;
    TImageBtn* IMAGEBTN_Playback = nullptr;
    TImageBtn* IMAGEBTN_Emap = nullptr;
    TImageBtn* IMAGEBTN_Minimize = nullptr;
    QAction* Refresh1 = nullptr;
    QMenu* POPUPMENU_Sequence = nullptr;
    QWidget* PANEL_Preview = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;
    // The PTZ page of the enlarged window's control panel.
    QTabWidget* PAGECONTROL_Control = nullptr;
    QWidget* TABSHEET_Ptz = nullptr;
    QPushButton* SPEEDBUTTON_Up = nullptr;
    QPushButton* SPEEDBUTTON_Down = nullptr;
    QPushButton* SPEEDBUTTON_Left = nullptr;
    QPushButton* SPEEDBUTTON_Right = nullptr;
    QPushButton* SPEEDBUTTON_Zoomin = nullptr;
    QPushButton* SPEEDBUTTON_Zoomout = nullptr;
    QPushButton* SPEEDBUTTON_FocusIn = nullptr;
    QPushButton* SPEEDBUTTON_Out = nullptr;
    QPushButton* SPEEDBUTTON_AF = nullptr;
    QComboBox* COMBOBOX_Speed = nullptr;
    QLineEdit* EDIT_Preset = nullptr;
    QLabel* LABEL_Msg = nullptr;
    QPushButton* BUTTON_PTZGO = nullptr;
    // The pad's controls, as the device layer built them.
    qenodvr::PtzPad pad_;

    // 0 off, else the running tour's split (1, 4 or 16).
    int m_SequencerMode = 0;
    // What the grid showed before the tour started: it comes back when the
    // tour stops.
    struct PreSequencerLayout {
        int splitMode = 12;
        std::array<int32_t, qenodvr::kPositions> positions{};
        std::array<int32_t, TOVIK_MAX_CHANNEL> windowCamera{};
    };
    PreSequencerLayout m_PreSequencerLayout;
    // The playback window, at most one, kept until it is replaced.
    std::unique_ptr<cmsmain::PlaybackWindow> m_PlaybackWindow;
    // The DVR's preset count from the enlarged camera's PTZ answer.
    long m_MaxPresetPoint = 0;

    // Commands of the button bar and the tree menu.
    void IMAGEBTN_SequencerClick(QObject* sender);
    void IMAGEBTN_FullClick(QObject* sender);
    void IMAGEBTN_SnapShotClick(QObject* sender);
    void IMAGEBTN_SetupClick(QObject* sender);
    void IMAGEBTN_CloseClick(QObject* sender);
    void Refresh1Click();
    // Stops, rebuilds and restarts every device and screen.
    void RefreshConnections(bool saveFirst);
    // True when another program holds the profile, or its lock cannot be
    // made (then the program ends).
    bool TakeProfileMutex(const std::string& profileName);
    int ReleaseProfileMutex(const std::string& profileName);
    bool HoldsProfileMutex() const;
    // Full-screen mode ends with the window's layout.
    void LeaveFullScreen();
    void FormKeyDown(int key, Qt::KeyboardModifiers shift, char32_t unshifted);
    void Timer1Timer();
    // The program-wide hook, as the application's event filter.
    bool AppMessageHook(QObject* watched, QEvent* event);
    // Side panels and entries.
    void IMAGEBTN_PlaybackClick(QObject* sender);
    void FillPlaybackWindow(const DVR_LIST& dvrs, std::time_t dvrTime, int camera, int dvr);
    void IMAGEBTN_EmapClick(QObject* sender);
    void IMAGEBTN_MinimizeClick(QObject* sender);
    void IMAGEBTN_SetupMouseDown(QObject* sender, Qt::MouseButton button);
    void CHECKBOX_AlarmpopupClick();
    void DVRSnapshot1Load(QObject* sender, int ret);
    void TREEVIEW_ServerMouseUp(Qt::MouseButton button, const QPoint& at);
    // The PTZ page.
    void SPEEDBUTTON_Click(QObject* sender);
    void EDIT_PresetChange();
    void BUTTON_PTZGOClick();
    void EDIT_PresetKeyDown(int key);
    qenodvr::CPtzWorker& PtzWorker() { return *ptzWorker_; }

    // State for the tests and the Parts that follow.
    int HealthPasses() const { return healthPasses_; }
    int TrimmingRuns() const { return trimmingRuns_; }
    static int TrimmingCounter();
    bool SetupRunning() const { return setupRunning_; }
    bool RefreshRunning() const { return refreshRunning_; }

private:
    void BuildToolbarControls();
    // A picture button of the command bar with its skin and hint.
    TImageBtn* AddCommandButton(const char* name, const char* skin, const char* hint);
    void BuildPtzControls();
    void ArrangeToolbarAndPanels();
    void ArrangePtzControls();
    void ConnectToolbarHandlers();
    // A monitoring-station event (kind 3): the connect-log row of its code
    // and sub-kind, and the event-log row with the text.
    void LogCmsEvent(int code, int subKind, const std::string& text);
    qenodvr::PtzTarget PtzTargetOf(int dvr, int camera) const;
    void PtzStatusAnswered(const qenodvr::PtzStatusAnswer& answer);
    void StopSequencerObject();
    void PressButton(TImageBtn* button, bool down);

    std::unique_ptr<qenodvr::CPtzWorker> ptzWorker_;
    std::unique_ptr<platform::NamedLock> m_ProfileMutex;
    // The profile as the setup changed it (config_ then points here).
    std::unique_ptr<CMS_CONFIG> ownConfig_;
    // Not a child: a member goes before the window's widgets even when the
    // constructor gives up, and the widgets' last events must not reach a
    // window that is half gone.
    std::unique_ptr<QObject> appHook_;
    const QEvent* lastHookEvent_ = nullptr;
    QPointer<QWidget> lastHookReceiver_;
    int healthPasses_ = 0;
    int trimmingRuns_ = 0;
    bool setupRunning_ = false;
    bool refreshRunning_ = false;
    // ---- event-to-zoom and the alarm rules (TFORM_MainRules.cpp) ----
public:
    // The toolbar's "Events To Zoom" button; shown down while a mode is on.
    TImageBtn* IMAGEBTN_MotiontoZoom = nullptr;
    QMenu* POPUPMENU_Motion2Zoom = nullptr;
    QAction* Motion2Zoom_Auto = nullptr;
    QAction* Motion2Zoom_ByRule = nullptr;
    QAction* Motion2Zoom_Full = nullptr;
    QAction* Motion2Zoom_4Split = nullptr;
    QAction* Motion2Zoom_8Split = nullptr;
    QAction* Event2Zoom_Lock = nullptr;
    QAction* Event2Zoom_Unlock = nullptr;
    // The grid's event-to-zoom; m_EventZoomMode mirrors its mode.
    qenodvr::EventZoom m_EventZoom;

    // The button: up, it keeps the arrangement and offers the modes; down,
    // it leaves the mode and restores the layout.
    void IMAGEBTN_MotiontoZoomClick();
    void Motion2Zoom_AutoClick();
    void Motion2Zoom_FullClick();
    void Motion2Zoom_4SplitClick();
    void Motion2Zoom_8SplitClick();
    void Event2Zoom_LockClick();
    void Event2Zoom_UnlockClick();
    void TIMER_Motion2ZoomTimer();
    // The WM_CMS_ALARM_RULES case.
    void ApplyAlarmRules();
    void ZoomCameraByRule(int dvr, int camera, int duration);
    // A camera's motion started (auto mode only).
    void ZoomCameraAuto(int dvr, int camera);
    // The grid's OnDeselectMotion2Zoom.
    void HandleZoomExpired(int dvr, int camera);
    void SaveLayoutForEventZoom();
    // The rules keep only events of DVRs still configured (after the DVR
    // list changed).
    void PurgeAlarmRuleEvents();

private:
    struct EventZoomAdapter final : qenodvr::EventZoomHost {
        TFORM_Main* window = nullptr;
        void EventZoomCameraImage(int dvr, int camera, int image) override;
        void EventZoomSplit(int type) override;
    };
    void BuildEventZoomControls();
    void EnterEventZoom(int windows);
    void LeaveEventZoom();
    // The button, the mode mirror and the rule timer follow the mode.
    void SyncEventZoom();
    void ShowEventZoomLock();
    // The 32-bit millisecond tick of the window's clock.
    uint32_t TickCount() const;
    EventZoomAdapter eventZoomAdapter_;

    // ---- camera tours, digital zoom, outputs, two-way audio, device
    // information and the system panels (TFORM_MainSequencer.cpp,
    // TFORM_MainZoom.cpp, TFORM_MainPanels.cpp) ----
public:
    // The tour menu's items.
    QAction* MENUITEM_Seq1 = nullptr;
    QAction* MENUITEM_Seq4 = nullptr;
    QAction* MENUITEM_Seq16 = nullptr;
    QAction* Setup2 = nullptr;

    // True when one of the first `groups` tours of the chosen view has an
    // entry.
    bool HasSequencerEntries(int groups) const;
    // Tours of the first `groups` groups in the split of that many windows.
    void StartSequencer(int groups);
    void HandleSequencerReady(long group, long dvr, long camera);
    void MENUITEM_Seq1Click();
    void MENUITEM_Seq4Click();
    void MENUITEM_Seq16Click();
    void Setup2Click();
    // The running tour's object; null while no tour runs.
    IRemoteSequencer* Sequencer() const { return tours_.Sequencer(); }

    // The digital-zoom page of the enlarged window's control panel.
    QWidget* TABSHEET_DigitalZoom = nullptr;
    QComboBox* COMBOBOX_DigitalRate = nullptr;
    TImageBtn* IMAGEBTN_ZoomIn = nullptr;
    TImageBtn* IMAGEBTN_ZoomOut = nullptr;
    TFRAME_DigitalZoom* TFRAME_DigitalZoom1 = nullptr;
    QMenu* POPUPMENU_DigitalZoom = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* OriginalSize1 = nullptr;
    QAction* ChangetoPTZControl1 = nullptr;
    QAction* ExitDigitalZoomMode1 = nullptr;
    QMenu* POPUPMENU_PtzControl = nullptr;
    QAction* DigitalZoom1 = nullptr;
    // The picture point (percent) under the last left press in the zoomed
    // picture.
    // The shared zoom page; m_ZoomPress is its press position.
    qenodvr::DigitalZoomPage zoomPage_;
    float (&m_ZoomPress)[2] = zoomPage_.press;

    void TABSHEET_PtzShow();
    void TABSHEET_DigitalZoomShow();
    void COMBOBOX_DigitalRateChange();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void OriginalSize1Click();
    void ChangetoPTZControl1Click();
    void ExitDigitalZoomMode1Click();
    void POPUPMENU_DigitalZoomPopup();
    void DigitalZoom1Click();
    void TFRAME_DigitalZoom1Shape1MouseMove(int x, int y);
    // The tab strip's hint follows the tab under the mouse; the pages clear
    // it.
    void PageControl1MouseMove(const QPoint& at);
    void TABSHEET_PtzMouseMove();
    void ResetDigitalZoom();
    void ZoomStepAtClick();
    void ZoomPanAtDrag();
    // The enlarged camera's view channel; -1 without one.
    int ZoomChannel() const;

    // The camera menu's outputs and de-interlace items, the tree menu's
    // two-way audio and the System Info tab.
    QAction* DoControl1 = nullptr;
    QMenu* Deinterlace = nullptr;
    QAction* Deinterlace_Enable = nullptr;
    QAction* Deinterlace_Disable = nullptr;
    QLabel* LABEL_CpuUsage = nullptr;
    QLabel* LABEL_MemoryUsage = nullptr;
    QLabel* LABEL_NetworkUsage = nullptr;
    PerformanceGraph* PerformanceGraph_CpuUsage = nullptr;
    PerformanceGraph* PerformanceGraph_MemoryUsage = nullptr;
    PerformanceGraph* PerformanceGraph_NetworkUsage = nullptr;

    void DOControl1Click();
    void Deinterlace_EnableClick();
    void Deinterlace_DisableClick();
    void VoiceCallClick();
    void TIMER_SystemInfoTimer();
    void TIMER_SystemStorageTimer();

private:

    void BuildTourControls();
    void BuildZoomControls();
    void BuildPanelControls();
    void ArrangeZoomControls();
    // The tour menu's item of a split of `windows`.
    void RunSequencerItem(int windows);
    // The view whose tours run: the one chosen in the quick-select list,
    // else the first; null without views.
    POS_SET_DATA* SelectedView();
    const POS_SET_DATA* SelectedView() const;
    // The enlarged window's right-press menu: the PTZ or the zoom menu.
    void PopupExclusiveMenu();
    // The enlarged window ends: the zoom goes back to 100 %.
    void EndDigitalZoom();
    // What a press or release in the zoomed picture does, after the grid
    // has seen it.
    void ZoomAfterGridInput(qenodvr::ZoomAction action);
    // A new picture of the enlarged camera, for the zoom overview.
    void FeedDigitalZoom(int dvr, int camera, const QImage& picture);
    void SetDeinterlace(int32_t type);
    void ShowDeinterlaceMarks();
    void StartPanelTimers();

    qenodvr::TourRunner tours_;
    cms::PerfSources perfSources_;

    // ---- events and status: event logging, the two running lists, the
    // status grids and their menus, the devices' status and connection rows,
    // alarm sounds and the log search (TFORM_MainStatus.cpp,
    // TFORM_MainGrids.cpp, TFORM_MainLogSearch.cpp) ----
public:
    QComboBox* COMBOBOX_LogType = nullptr;
    QLabel* LABEL_Device = nullptr;
    QCheckBox* CHECKBOX_Monitor = nullptr;
    QPushButton* BUTTON_LogSearch = nullptr;
    QPushButton* BUTTON_LogGC = nullptr;
    QMenu* POPUOMENU_MonitorEvent = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QAction* ClearAll1 = nullptr;
    QMenu* POPUPMENU_ConnectLog = nullptr;
    QAction* On2 = nullptr;
    QAction* Off2 = nullptr;
    QAction* ConnectLogClearAll = nullptr;
    QMenu* MotionDetect = nullptr;
    QAction* On3 = nullptr;
    QAction* Off3 = nullptr;

    // The running lists behind "DVR Events" (1000 lines) and "Connecting
    // Log" (10000), and what each event line points at.
    qenodvr::LogRing* m_EventRing = nullptr;
    qenodvr::LogRing* m_ConnectRing = nullptr;
    std::array<qenodvr::EventRowCamera, 1000> m_EventRowCamera{};
    std::int64_t EventRowCount() const { return m_EventRing->Count(); }
    std::int64_t ConnectLogCount() const { return m_ConnectRing->Count(); }
    // Auto scroll of the two lists (their Tag): 1 on, 0 off.
    int m_EventListTag = 1;
    int m_ConnectLogTag = 1;

    // Records one event: list lines, event-database rows, alarm-server
    // notices and the alarm popup.
    void LogEvent(int kind, int code, int subKind, int detail, int on, int dvr, int camera, int value, int shown,
                  const std::string& text1 = {}, const std::string& text2 = {}, const std::string& text3 = {},
                  std::int64_t dvrClock = 0);
    void AddMonitorEventRow(int dvr, int camera, int kind, const std::string& message);
    void AddConnectLogRow(const std::string& text);
    void InitStatusGrids();
    void UpdateConnectStatusRow(int dvr);
    void TIMER_CalculateTimer();
    void TIMER_CheckTimer();
    bool EventTabHighlighted() const { return eventTabHighlight_; }
    // A press on the event list: true when a camera row was taken up, which
    // a real press then drags.
    bool STRINGGRID_MonitorEventMouseDown(Qt::MouseButton button);
    void POPUOMENU_MonitorEventPopup();
    void On1Click();
    void Off1Click();
    void ClearAll1Click();
    void POPUPMENU_ConnectLogPopup();
    void On2Click();
    void Off2Click();
    void ConnectLogClearAllClick();
    void POPUPMENU_CameraPopup();
    void On3Click();
    void Off3Click();
    // The log search.
    void BUTTON_LogSearchClick();
    void BUTTON_LogGCClick();
    void COMBOBOX_LogTypeChange();
    void COMBOBOX_ServerChange();
    void DATETIMEPICKER_FromDateChange();
    void DATETIMEPICKER_ToDateChange();
    void DATETIMEPICKER_FromTimeChange();
    void DATETIMEPICKER_ToTimeChange();
    void COMBOBOX_ServerDropDown();
    void COMBOBOX_DeviceDropDown();

private:
    void BuildStatusControls();
    void BuildLogSearchTab(QWidget* page);
    QWidget* BuildLogSearchPage();
    // Puts the changed time picker (a cmsmain::PickerChanged) back within
    // the other's bound, with the error beep.
    void SnapLogSearchPicker(int changed);
    void LogEvent(const qenodvr::LogEventCall& call);
    // Steps 2, 3.1-3.5 and 4 of a handled status: events, sounds, zoom.
    void LogDeviceStatus(int dvr, const DEVICE_STATUS& latest, const DEVICE_STATUS& handled);
    void PlayAlarmSound(qenodvr::AlarmSoundKind kind);
    void ShowAnalytics(CDvrDevice* device, int32_t camera, int kind);
    std::int64_t DeviceClock(int dvr) const;
    void ClearEventList();
    void ClearConnectLog();
    void FillDeviceRows();
    bool PopupHeldBack() const;
    bool eventTabHighlight_ = false;

    // ---- the monitor windows of further screens (TFORM_MainMonitors.cpp) ----
public:
    // Makes the screen's monitor window and hands it over.
    void OpenMonitorWindow(const USER_MONITOR_DATA& screen, const cmsmain::DISPLAY_INFO& display);
    // Lets every monitor window go, before the devices they know go; the
    // windows are destroyed on a later pass of the event loop, or at once.
    void ReleaseMonitorWindows(bool destroyNow = false);
    // The settings a monitor window gets.
    MONITOR_FORM_CONFIG MonitorFormConfig() const;
};
