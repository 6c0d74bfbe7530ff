#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QRect>
#include <QWidget>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/Clock.h"
#include "platform/HiddenWindow.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFormConfig.h"
#include "qenodvr-client/RemoteMonitor1/MonitorLogRules.h"
#include "qenodvr-client/RemoteMonitor1/MonitorWindow.h"
#include "qenodvr-client/libqenodvr/BackgroundQueries.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/CLiveGrid.h"
#include "qenodvr-client/libqenodvr/DeviceQueries.h"
#include "qenodvr-client/libqenodvr/EventZoom.h"
#include "qenodvr-client/libqenodvr/DigitalZoomPage.h"
#include "qenodvr-client/libqenodvr/GridInputFilter.h"
#include "qenodvr-client/libqenodvr/PtzPad.h"
#include "qenodvr-client/libqenodvr/TourRunner.h"
#include "qenodvr-client/libqenodvr/events/AlarmSounds.h"
#include "qenodvr-client/libqenodvr/events/LogRing.h"
#include "qenodvr-client/libqenodvr/events/StatusDiff.h"
#include "tovik/typelib/TovikTypeLib.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidgetItem;
class TImageBtn;
class TFRAME_DigitalZoom;
class TFRAME_DvrSnapshot;

namespace qenodvr {
class CPtzWorker;
class DvrTreeWidget;
struct PtzStatusAnswer;
}  // namespace qenodvr

namespace remotemonitor {

// The window's own messages and timers.
inline constexpr UINT WM_CMS_DEVICE_STATUS = WM_USER + 5;
inline constexpr UINT WM_CMS_ALARM_RULES = WM_USER + 7;
inline constexpr UINT_PTR kTimerDateTime = 1;
inline constexpr UINT_PTR kTimerCalculate = 2;
inline constexpr UINT_PTR kTimerSequencer = 3;
inline constexpr UINT_PTR kTimerMotion2Zoom = 4;
inline constexpr UINT_PTR kTimerCheck = 5;

// What a monitor window takes from its surroundings; the main window passes
// on its own, tests hand in theirs.
struct RemoteMonitorServices {
    // The clock of the window's timers and ticks; null: the system clock.
    platform::Clock* clock = nullptr;
    // The video grid control; null: tovik's, made by its class identifier.
    std::function<HRESULT(IMPCView2**)> videoGrid;
    // The primary display's rectangle (the one holding the point (1, 1));
    // null: Qt's primary screen.
    std::function<QRect()> primaryDisplay;
    // The requests the window sends without waiting for them; null: the
    // device layer's.
    qenodvr::ApiVersionQuery queryApiVersion;
    std::function<qenodvr::PtzAnswer(const qenodvr::DeviceAddress&, int camera)> queryPtz;
    // The alarm sounds; null: the machine's sound output.
    qenodvr::AlarmSounds* sounds = nullptr;
};

// A failed check of the window's own invariants: "Assertion failed: " with
// the expression, the source and the line. It stops a debug build; a
// release build logs it and the window goes on as the check's caller says.
// Tests replace the reaction to see the checks without stopping.
using AssertionFailure = std::function<void(const std::string& message)>;
void SetAssertionFailure(AssertionFailure failure);
// The check itself: false when `holds` is false (and the build goes on).
bool CheckInvariant(bool holds, const char* expression, const char* file, int line);

}  // namespace remotemonitor

#define MONITOR_CHECK(expression) remotemonitor::CheckInvariant((expression), #expression, __FILE__, __LINE__)

namespace remotemonitor {

}  // namespace remotemonitor

// The live-view window of a further display ("Monitor"): the device tree,
// the split view of the main window's devices, the preview, the PTZ and
// digital-zoom panel, the "DVR Event" list and the "Connecting Log". It
// works on the main window's CDvrDevice objects and never starts, stops,
// makes or deletes one; what both windows do with a grid is the device
// layer's (CLiveGrid under qenodvr::kMonitorWindowPolicy). The main window
// makes it, hands it over (remotemonitor::MonitorWindow), applies and
// captures its views, and lets it go before it deletes the devices.
//
// GUI thread only: the devices' events, the timers, the posted messages and
// the requests' answers all arrive there. Nothing here waits for a DVR.
class TFORM_RemoteMonitor : public QWidget,
                            public remotemonitor::MonitorWindow,
                            private qenodvr::LiveGridHost,
                            private qenodvr::EventZoomHost {
    Q_OBJECT

public:
    explicit TFORM_RemoteMonitor(QWidget* owner, remotemonitor::RemoteMonitorServices services = {});
    ~TFORM_RemoteMonitor() override;

    platform::FormTexts siLang1{"TFORM_RemoteMonitor"};

    // ---- remotemonitor::MonitorWindow ----
    void SetCaption(const std::string& screenName) override;
    void ShowMonitorButtons() override;
    void SetRefreshConnecting(std::function<void()> handler) override;
    void RefuseCloseRequests() override;
    void HideConnectingStatusPage() override;
    void SetNetworkSaving(const std::array<int32_t, MAX_SERVERS>& modes) override;
    void Setup(int language, const MONITOR_FORM_CONFIG* config, const std::vector<CDvrDevice*>& devices) override;
    void SetAlarmRules(const std::vector<CMS_ALARM_RULE>& rules) override;
    void ShowOnDisplay(int left, int top, int width, int height, std::uintptr_t display = 0) override;
    void ApplyView(const POS_SET_DATA& view) override;
    void CaptureView(POS_SET_DATA& view) override;
    void Release() override;

    // ---- controls ----
    QWidget* VCL_MonitorWidget = nullptr;
    platform::ComPtr<IMPCView2> VCL_Monitor;
    QWidget* PANEL_RIGHT = nullptr;
    QLabel* IMAGE_RightTop = nullptr;
    qenodvr::DvrTreeWidget* TREEVIEW_Server = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;
    QWidget* PANEL_Control = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TABSHEET_Ptz = nullptr;
    QWidget* TABSHEET_DigitalZoom = nullptr;
    QWidget* PANEL_PTZPOS = nullptr;
    QWidget* PANEL_PtzNoSupport = nullptr;
    QLabel* LABEL_Max = nullptr;
    std::array<QPushButton*, 16> SPEEDBUTTON_preset{};
    QLineEdit* EDIT_Preset = nullptr;
    QPushButton* SPEEDBUTTON_Up = nullptr;
    QPushButton* SPEEDBUTTON_Down = nullptr;
    QPushButton* SPEEDBUTTON_Left = nullptr;
    QPushButton* SPEEDBUTTON_Right = nullptr;
    QPushButton* SPEEDBUTTON_Zoomin = nullptr;
    QPushButton* SPEEDBUTTON_Zoomout = nullptr;
    QPushButton* SPEEDBUTTON_FocusIn = nullptr;
    QPushButton* SPEEDBUTTON_Out = nullptr;
    QPushButton* SPEEDBUTTON_AF = nullptr;
    QPushButton* SPEEDBUTTON_AutopanStart = nullptr;
    QPushButton* SPEEDBUTTON_AutopanStop = nullptr;
    QComboBox* COMBOBOX_Speed = nullptr;
    QPushButton* BUTTON_PTZGO = nullptr;
    QLabel* LABEL_Msg = nullptr;
    TFRAME_DigitalZoom* TFRAME_DigitalZoom1 = nullptr;
    QComboBox* COMBOBOX_DigitalRate = nullptr;
    TImageBtn* IMAGEBTN_ZoomIn = nullptr;
    TImageBtn* IMAGEBTN_ZoomOut = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* OriginalSize1 = nullptr;
    QAction* ChangetoPTZControl1 = nullptr;
    QAction* ExitDigitalZoomMode1 = nullptr;
    QAction* DigitalZoom1 = nullptr;
    QWidget* PANEL_BUTTON = nullptr;
    TImageBtn* IMAGEBTN_Split4 = nullptr;
    TImageBtn* IMAGEBTN_2 = nullptr;
    TImageBtn* IMAGEBTN_3 = nullptr;
    TImageBtn* IMAGEBTN_4 = nullptr;
    TImageBtn* IMAGEBTN_5 = nullptr;
    TImageBtn* IMAGEBTN_6 = nullptr;
    TImageBtn* IMAGEBTN_Split16 = nullptr;
    TImageBtn* IMAGEBTN_Split25 = nullptr;
    TImageBtn* IMAGEBTN_Split36 = nullptr;
    TImageBtn* IMAGEBTN_Split64 = nullptr;
    TImageBtn* IMAGEBTN_Sequencer = nullptr;
    TImageBtn* IMAGEBTN_Full = nullptr;
    TImageBtn* IMAGEBTN_SnapShot = nullptr;
    TImageBtn* IMAGEBTN_MotiontoZoom = nullptr;
    TImageBtn* IMAGEBTN_Playback = nullptr;
    TImageBtn* IMAGEBTN_Setup = nullptr;
    TImageBtn* IMAGEBTN_Minimize = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;
    QLabel* LABEL_Time = nullptr;
    QTabWidget* PAGECONTROL_Log = nullptr;
    QTableView* STRINGGRID_MonitorEvent = nullptr;
    QTableWidget* STRINGGRID_CH = nullptr;
    QTableView* STRINGGRID_Connectlog = nullptr;
    QMenu* POPUPMENU_Camera = nullptr;
    QAction* Camera = nullptr;
    QAction* Enable = nullptr;
    QAction* Disable = nullptr;
    QAction* Event2Zoom = nullptr;
    QAction* StopAll1 = nullptr;
    QMenu* POPUPMENU_Refresh = nullptr;
    QAction* MENUITEM_AddAll = nullptr;
    QAction* VoiceCall = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* StopAll2 = nullptr;
    QMenu* MotionDetect = nullptr;
    QAction* On3 = nullptr;
    QAction* Off3 = nullptr;
    QMenu* POPUOMENU_MonitorEvent = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QAction* ClearAll1 = nullptr;
    QMenu* POPUPMENU_ConnectLog = nullptr;
    QAction* On2 = nullptr;
    QAction* Off2 = nullptr;
    QAction* ConnectLogClearAll = nullptr;
    QLabel* LABEL_ConnectionReceived = nullptr;
    QLabel* LABEL_ConnectionFrameCount = nullptr;
    QLabel* LABEL_ConnectionFPS = nullptr;
    QLabel* LABEL_ConnectionBandwidth = nullptr;
    QLabel* LABEL_ConnectionStatus = nullptr;
    QMenu* POPUPMENU_Sequence = nullptr;
    QAction* MENUITEM_Seq1 = nullptr;
    QAction* MENUITEM_Seq4 = nullptr;
    QAction* MENUITEM_Seq16 = nullptr;
    QAction* MENUITEM_SeqSetup = nullptr;
    QMenu* POPUPMENU_Motion2Zoom = nullptr;
    QAction* Motion2Zoom_Full = nullptr;
    QAction* Motion2Zoom_4Split = nullptr;
    QAction* Motion2Zoom_8Split = nullptr;
    QAction* Motion2Zoom_Auto = nullptr;
    QAction* Event2Zoom_Lock = nullptr;
    QAction* Event2Zoom_Unlock = nullptr;
    QAction* DOControl1 = nullptr;
    QAction* Deinterlace_Enable = nullptr;
    QAction* Deinterlace_Disable = nullptr;
    QMenu* POPUPMENU_PtzControl = nullptr;
    QMenu* POPUPMENU_DigitalZoom = nullptr;

    // ---- state (Parts' names) ----
    std::vector<CDvrDevice*> m_DvrDevices;
    MONITOR_FORM_CONFIG m_Config;
    std::vector<CMS_ALARM_RULE> m_AlarmRules;
    qenodvr::CLiveGrid m_Live;
    // Per DVR and camera: window + 1; per window: camera code; the restore
    // list kept across the enlarged window, split changes and Add all.
    std::array<qenodvr::CLiveGrid::Table, MAX_SERVERS>& m_ViewCH = m_Live.m_CameraWindow;
    qenodvr::CLiveGrid::Table& m_WindowCode = m_Live.m_WindowCamera;
    qenodvr::CLiveGrid::Table& m_RestoreList = m_Live.m_SavedWindowCamera;
    int& m_ExclusiveMode = m_Live.m_ExclusiveMode;
    POS_SET_DATA m_CurrentView;
    bool m_FullScreen = false;
    // 0 off, or the sequencer's 1, 4 or 16 windows.
    int m_SequencerMode = 0;
    qenodvr::EventZoom m_EventZoom;
    int m_PreviewDvr = -1;
    int m_PreviewCamera = -1;
    int m_ZoomDvr = -1;
    int m_ZoomCamera = -1;
    int m_PopupWindow = -1;
    int m_MenuDvr = -1;
    QTreeWidgetItem* m_MenuNode = nullptr;
    // The layout saved when the sequencer started.
    int m_SeqSavedSplit = 12;
    std::array<int32_t, TOVIK_MAX_CHANNEL> m_SeqSavedPositions{};
    qenodvr::CLiveGrid::Table m_SeqSavedCodes{};
    // The press that began a digital-zoom click or drag: its tick (0 none).
    uint32_t m_ZoomPressTick = 0;
    // The two running lists and what each event row points at.
    qenodvr::LogRing* m_EventRing = nullptr;
    qenodvr::LogRing* m_ConnectRing = nullptr;
    std::array<qenodvr::EventRowCamera, 1000> m_EventRowCamera{};
    int m_EventListTag = 1;
    int m_ConnectLogTag = 1;
    // Per DVR: the status last reported, and the one the last pass handled.
    std::array<DEVICE_STATUS, MAX_SERVERS> m_LatestStatus{};
    std::array<DEVICE_STATUS, MAX_SERVERS> m_HandledStatus{};
    // Whether m_LatestStatus holds a status the DVR sent: before its first
    // one no camera counts as disabled, so that one enables none.
    std::array<bool, MAX_SERVERS> statusKnown_{};
    // 0 normal, 1 minimising asked, 2 minimised (the cameras saved and
    // removed).
    int m_MinimiseState = 0;
    // The enlarged camera's preset count, from the DVR's PTZ answer.
    long m_MaxPresetPoint = 0;
    qenodvr::CLiveGrid::Table m_MinimiseSaved{};

    // ---- construction, set-up and device events ----
    bool FormShow();
    void FormResize();
    void TIMER_DATETIMETimer();
    // The view's input before the view: true when it is kept from it.
    bool ViewWindowProc(QEvent* event);
    void AddConnectLog(const char* format, std::initializer_list<platform::TextArg> args);
    void AddEventRow(const std::string& text, int dvr, int kind, int camera);
    void HandleDeviceStatusInfo(CDvrDevice* device, int32_t code, int32_t param);
    void HandleDeviceConnectState(CDvrDevice* device, int32_t code, int32_t param);
    bool HandleDeviceImage(CDvrDevice* device, int32_t camera);
    bool FormCloseQuery();
    // The 32-bit millisecond tick of the window's clock.
    uint32_t GetTickCount() const;
    bool TimerRunning(UINT_PTR id) const;
    bool Released() const { return released_; }
    bool CloseRequestsRefused() const { return refuseClose_; }
    // Answers of the tree menu's version question that have come back.
    uint64_t VersionAnswers() const { return versionAnswers_; }

    // ---- split layouts and placement ----
    static int SplitWindowCount(int code);
    int ChangeSplit(int code);
    int SplitCode() const { return m_Live.m_SplitMode; }
    void IMAGEBTN_Split4Click(QObject* sender);
    void ClickSplitButton(int code);
    TImageBtn* SplitButton(int code) const;
    void FormKeyDown(int key, Qt::KeyboardModifiers shift, char32_t unshifted);
    void AssignCamera(int dvr, int camera, int window);
    int RemoveCamera(int dvr, int camera);
    void RemoveAllCameras();
    void ReleaseDisplacedCameras(int code);
    void RequestWindowCameras(int count);
    // ---- the device tree ----
    QTreeWidgetItem* FindDvrNode(int dvr) const;
    void SetDvrNodeIcon(int dvr, int image, int selected);
    void SetCameraNodeIcon(int dvr, int camera, int index);
    void ClearCameraNodes(int dvr);
    void FillCameraNodes(int dvr);
    void TREEVIEW_ServerMouseDown(QTreeWidgetItem* node);
    void TREEVIEW_ServerMouseUp(Qt::MouseButton button, const QPoint& global);
    void TREEVIEW_ServerClick();
    void TREEVIEW_ServerStartDrag();
    void SelectPreviewCamera(int dvr, int camera);
    // ---- the view's events ----
    bool VCL_MonitorDragOver(QObject* source);
    void VCL_MonitorDragDrop();
    void VCL_MonitorSelectChannel(long ch);
    void VCL_MonitorMouseDown(long pos, long ch);
    void VCL_MonitorKeyUp();
    void VCL_MonitorExclusive(long ch, long mode);
    void IMAGEBTN_FullClick();
    void LeaveFullScreen();
    // ---- devices ----
    bool HandleChannelQuery(CDvrDevice* device, int32_t camera, bool* shown, CAMERA_RESOLUTION* resolution);
    void HandleDevicesStarted(CDvrDevice* device);
    void HandleDeviceStopped(CDvrDevice* device, uint32_t reason);
    void HandlePictureSize(CDvrDevice* device, int32_t camera, int32_t* width, int32_t* height);
    // The device handlers the status half of the window fills.
    void HandleDeviceStatusChanged(CDvrDevice* device, const DEVICE_STATUS& previous, const DEVICE_STATUS& current);
    void ShowLineCrossing(CDvrDevice* device, int32_t camera);
    void ShowMissingObject(CDvrDevice* device, int32_t camera);
    void ShowUnattendedObject(CDvrDevice* device, int32_t camera);
    void ShowFlowCounting(CDvrDevice* device, int32_t camera);
    void HandleDoStatus(CDvrDevice* device, int32_t status, int32_t command, int32_t doNumber);
    void HandleDeviceStatus(int dvr);
    void UpdateConnectStatus(int dvr);
    void UpdateStringGridCH(int row, bool select);
    void InitStatusGrids();
    void MinimiseRestore();
    void ApplyAlarmRules();

    // ---- status, events and status grids ----
    // One event of the DVR into the window's own list (nothing else).
    void LogEvent(const remotemonitor::EventCall& call, int dvr);
    void TIMER_CalculateTimer();
    void TIMER_CheckTimer();
    bool EventTabHighlighted() const { return eventTabHighlight_; }
    // A press on the event list: true when its row's camera is taken (the
    // caller then drags it).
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
    void IMAGEBTN_MinimizeClick();

    // ---- events-to-zoom, tours and the menus' side commands ----
    void IMAGEBTN_MotiontoZoomClick();
    void EnterEventZoom(int windows);
    void TIMER_Motion2ZoomTimer();
    void Event2Zoom_LockClick();
    void Event2Zoom_UnlockClick();
    void MENUITEM_Seq1Click();
    void MENUITEM_Seq4Click();
    void MENUITEM_Seq16Click();
    void MENUITEM_SeqSetupClick();
    bool HasSequencerEntries(int groups) const;
    void StartSequencer(int groups);
    void HandleSequencerReady(long group, long dvr, long camera);
    IRemoteSequencer* Sequencer() const { return tours_.Sequencer(); }
    void DOControl1Click();
    void Deinterlace_EnableClick();
    void Deinterlace_DisableClick();
    void VoiceCallClick();
    // ---- digital zoom ----
    void COMBOBOX_DigitalRateChange();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void OriginalSize1Click();
    void ChangetoPTZControl1Click();
    void DigitalZoom1Click();
    void ExitDigitalZoomMode1Click();
    void POPUPMENU_DigitalZoomPopup();
    void TABSHEET_PtzShow();
    void TABSHEET_DigitalZoomShow();
    void ZoomAfterGridInput(qenodvr::ZoomAction action);
    // The window of the zoomed camera, -1 when none is enlarged.
    int ZoomChannel() const;
    const float* ZoomPress() const { return zoomPage_.press; }

    // ---- views, menus and toolbar ----
    void DisableClick();
    void POPUPMENU_RefreshPopup();
    void MENUITEM_AddAllClick();
    void StopAll1Click();
    void IMAGEBTN_SequencerClick();
    void SPEEDBUTTON_Click(QObject* sender);
    // ---- the PTZ pad of the enlarged camera ----
    void SPEEDBUTTON_LeftClick();
    void SPEEDBUTTON_RightClick();
    void SPEEDBUTTON_UpClick();
    void SPEEDBUTTON_DownClick();
    void SPEEDBUTTON_FocusInClick();
    void SPEEDBUTTON_OutClick();
    void SPEEDBUTTON_AFClick();
    void SPEEDBUTTON_ZoominClick();
    void SPEEDBUTTON_ZoomoutClick();
    void SPEEDBUTTON_AutopanStartClick();
    void SPEEDBUTTON_AutopanStopClick();
    void EDIT_PresetChange();
    void EDIT_PresetKeyDown(int key);
    void BUTTON_PTZGOClick();
    void IMAGEBTN_SnapShotClick();
    void IMAGEBTN_SetupClick();
    void ApplyCurrentView();
    bool SequencerRunning() const { return m_SequencerMode != 0; }
    // The digital-zoom page shows in the enlarged window's panel, out of
    // full screen.
    bool ZoomPageActive() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // LiveGridHost
    void CameraShown(int dvr, int camera) override;
    void CameraHidden(int dvr, int camera) override;
    void ChannelRowChanged(int window, bool select) override;
    void PostDeviceStatus(int dvr) override;
    // EventZoomHost
    void EventZoomCameraImage(int dvr, int camera, int image) override;
    void EventZoomSplit(int code) override;

    void BuildControls();
    void BuildLiveControls();
    void BuildMenus();
    void BuildStatusControls();
    void BuildCommandControls();
    void SyncEventZoom();
    void ShowCommandMarks();
    void RunSequencerItem(int windows);
    void SetDeinterlace(int32_t type);
    void ArrangeStatusPage();
    void PlayAlarmSound(qenodvr::AlarmSoundKind kind);
    void CreateVideoGrid();
    void ArrangeControls();
    LRESULT Dispatch(platform::Message& message);
    void SetTimerEnabled(UINT_PTR id, bool on, unsigned intervalMs);
    void StopTimers();
    void PlayDisconnectSound();
    void LeaveEventZoomForSplit();
    void ShowPtzPanel(int dvr, int camera);
    // A pad command for the enlarged camera at the chosen speed.
    void PtzPadPressed(int command);
    void PtzStatusAnswered(const qenodvr::PtzStatusAnswer& answer);
    qenodvr::DeviceAddress AddressOf(int dvr) const;
    std::string HostOf(int dvr) const;
    std::string DeviceName(int dvr) const;
    QRect PrimaryDisplay() const;

    remotemonitor::RemoteMonitorServices services_;
    platform::Clock& clock_;
    platform::HiddenWindow messages_;
    std::vector<UINT_PTR> runningTimers_;
    std::function<void()> refreshConnecting_;
    std::unique_ptr<qenodvr::CPtzWorker> ptzWorker_;
    qenodvr::PtzPad pad_;
    qenodvr::TourRunner tours_;
    qenodvr::DigitalZoomPage zoomPage_;
    // The devices' DVR UUIDs as the rule evaluator looks them up.
    std::unique_ptr<DVR_LIST> ruleDvrs_;
    qenodvr::BackgroundQueries deviceQueries_;
    platform::ComPtr<IUnknown> gridSink_;
    uint64_t menuQuery_ = 0;
    uint64_t versionAnswers_ = 0;
    bool refuseClose_ = false;
    bool released_ = false;
    bool setUp_ = false;
    bool shown_ = false;
    bool eventTabHighlight_ = false;
    QSize gridSize_;
};
