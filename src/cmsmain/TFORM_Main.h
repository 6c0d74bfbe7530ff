#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "cmsmain/DisplayTable.h"
#include "cmsmain/EmapViewerHost.h"
#include "cmsmain/ExitWatchdog.h"
#include "cmsmain/MainWindow.h"
#include "cmsmain/PositionTable.h"
#include "cmsmain/RegistryConfig.h"
#include "cmsmain/alarmserver/AlarmServerTypes.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/Clock.h"
#include "platform/HiddenWindow.h"
#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "tovik/typelib/TovikTypeLib.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TFORM_Map;
class TImageBtn;
struct CPU_COUNTER;
struct NETWORK_COUNTERS;
struct IRemoteControl;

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
inline constexpr unsigned kExitTimerMs = 20000;
inline constexpr unsigned kCalculateTimerMs = 500;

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
    // Ends the program when the exit watchdog runs out; null: at once.
    std::function<void()> exitProgram;
    // Opens the monitor window of a further screen on its display; null:
    // further screens are not opened.
    std::function<void(const USER_MONITOR_DATA& screen, const DISPLAY_INFO& display)> openMonitorWindow;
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
class TFORM_Main : public QWidget, private cmsmain::EmapViewerHost {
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
    QTableWidget* STRINGGRID_MonitorEvent = nullptr;
    QTableWidget* STRINGGRID_Connect = nullptr;
    QTableWidget* STRINGGRID_Server = nullptr;
    QTableWidget* STRINGGRID_CH = nullptr;
    QTableWidget* STRINGGRID_Connectlog = nullptr;
    QDateEdit* DATETIMEPICKER_FromDate = nullptr;
    QTimeEdit* DATETIMEPICKER_FromTime = nullptr;
    QDateEdit* DATETIMEPICKER_ToDate = nullptr;
    QTimeEdit* DATETIMEPICKER_ToTime = nullptr;
    QComboBox* COMBOBOX_Server = nullptr;
    QComboBox* COMBOBOX_Device = nullptr;

    // Set by the profile manager right after construction: the default view
    // waits until no device is connecting any more.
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
    const cmsmain::PositionTable& PositionTable() const { return positionTable_; }
    bool TimerRunning(UINT_PTR id) const;
    int SplitMode() const { return splitMode_; }
    IRemoteControl* PtzControl() const { return ptzControl_.get(); }

    // One device per configured DVR, in profile order (index = DVR index).
    std::vector<CDvrDevice*> m_DvrDevices;
    std::array<std::array<int32_t, TOVIK_MAX_CHANNEL>, MAX_SERVERS> m_CameraWindow{};
    std::array<int32_t, TOVIK_MAX_CHANNEL> m_WindowCamera{};
    std::array<int32_t, TOVIK_MAX_CHANNEL> m_WindowCameraRestore{};
    bool m_ExclusiveMode = false;
    int m_ExclusiveDvr = -1;
    int m_ExclusiveCamera = -1;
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
    void ClearAllWindows();
    void SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs);
    void SetRebuildControlsEnabled(bool on);
    void ShowWaitBox();
    void ClockTick();
    bool VideoGridWndProc(QEvent* event);
    // The exit watchdog (TFORM_MainExit.cpp): TIMER_Exit on the window's
    // timers, and a thread of its own that ends the program even when this
    // thread is held up. Arming prepares what a forced end still writes.
    void ArmExitWatchdog();
    void DisarmExitWatchdog();
    // pos.cfg's table with the current split's arrangement stored in it.
    cmsmain::PositionTable CurrentPositions() const;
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
    std::vector<CDvrDevice*> replacedDevices_;
    cmsmain::PositionTable positionTable_;
    std::array<int32_t, cmsmain::kPositions> preSequencerArrangement_{};
    std::array<DEVICE_STATUS, MAX_SERVERS> latestStatus_{};
    std::array<DEVICE_STATUS, MAX_SERVERS> handledStatus_{};
    int splitMode_ = 12;
    std::unique_ptr<CPU_COUNTER, void (*)(CPU_COUNTER*)> cpuCounter_;
    std::unique_ptr<NETWORK_COUNTERS, void (*)(NETWORK_COUNTERS*)> networkCounters_;
    bool systemInfoTimer_ = false;
    platform::ComPtr<IRemoteControl> ptzControl_;
    platform::ComPtr<CAlarmServerInterface> alarmServer_;
    platform::ComPtr<IUnknown> alarmServerSink_;
    platform::ComPtr<IUnknown> gridSink_;
    platform::HiddenWindow messages_;
    std::unique_ptr<cmsmain::ExitWatchdog> exitWatchdog_;
    std::vector<UINT_PTR> runningTimers_;
    bool shown_ = false;
    bool built_ = false;
    bool closing_ = false;
    bool closed_ = false;
};
