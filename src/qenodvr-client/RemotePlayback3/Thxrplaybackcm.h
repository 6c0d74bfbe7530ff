#pragma once

// velmora's playback window: the recordings of one DVR at a time, from the
// list of DVRs its opener hands it. One playback stream plays the cameras
// shown in one multi-channel playback view (1, 4 or 16 positions, or one
// camera enlarged). Around the view: the DVR list, the calendar of recorded
// days, the hour tree and one 60-minute strip per shown camera, the minute
// track bar, play, pause, speed, minute steps, audio, split, full screen,
// the de-interlace menu, per-camera error reports and the status line.
//
// An opener constructs it, sets its language, calls AddServer and Camname
// for each DVR and DefaultServer once, and shows it; closing hides it and
// pauses the stream, and the opener destroys it (which stops the stream).
//
// Everything runs on the GUI thread: the stream's and the view's events,
// the four timers (on the window's clock) and the queued selection of a
// DVR. The one wait on a DVR of its own, the API version asked at the
// first opening of a DVR, runs on a worker thread and reports back through
// the window's hidden window; the window never waits for it.
//
// Save opens the download dialog (TFORM_Download) for the chosen DVR and the
// calendar's day; camera selection, snapshots and the event query open their
// dialogs too. The digital zoom tab enlarges part of a camera shown alone.

#include "platform/Clock.h"
#include "platform/ComBase.h"
#include "platform/ComDate.h"
#include "platform/Message.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemotePlayback3/PlaybackTables.h"
#include "qenodvr-client/RemotePlayback3/TimeMapLogic.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/typelib/PlaybackTypes.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CRemoteLinkW;
class QAction;
class QComboBox;
class QEvent;
class QIcon;
class QMouseEvent;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFCalendar;
class TImageBtn;
class TImagePlus;
class TFORM_RemoteEventQuery;
class TFRAME_DigitalZoom;
class TMousebar;

namespace platform {
class HiddenWindow;
}
namespace tovik::view {
class PlaybackStreamSink;
}
namespace playback {
class ViewEventSink;
}

// What the window takes from outside; tests set their own.
struct PlaybackWindowServices {
    // Timers of the window and of its view; null: the system clock.
    platform::Clock* clock = nullptr;
    // Makes the window's playback stream; default: tovik's class.
    std::function<HRESULT(IRemotePlaybackStream** stream)> makeStream;
    // Reads a DVR's API version (640 for 6.40) on a worker thread through
    // `link`; false when the DVR cannot tell. It must look at `cancelled`
    // after connecting the link: a window that goes sets it, then aborts
    // the link, and waits for the query.
    std::function<bool(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link, const std::atomic<bool>& cancelled,
                       int& version)>
        queryVersion;
    // Today's date on this computer; default: the local one.
    std::function<playback::Today()> today;
};

namespace playback {
// The hour nodes' picture, with the selected node's.
QIcon HourNodeIcon();
// The default version query: the product information's API version.
bool QueryApiVersion(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link, const std::atomic<bool>& cancelled,
                     int& version);
}  // namespace playback

class Thxrplaybackcm : public QWidget {
    Q_OBJECT

public:
    // The window's own queued message: select DVR wParam and open it.
    static constexpr UINT WM_PLAYBACK_SELECT_SERVER = WM_USER + 9;

    explicit Thxrplaybackcm(QWidget* owner = nullptr, PlaybackWindowServices services = {});
    ~Thxrplaybackcm() override;

    platform::FormTexts siLang1{"Thxrplaybackcm"};
    void SetLanguage(int language);

    // --- what openers call ---
    bool AddServer(int number, const std::string& name, const std::string& host, int port, const std::string& user,
                   const std::string& password);
    bool Camname(int number, const cams& names);
    bool DefaultServer(int number, int camera, int year2000, int month, int day, int hour, int minute, int second);
    void IMAGEBTN_CloseClick();

    // --- controls (names from the form) ---
    QWidget* PANEL_Top = nullptr;
    QWidget* PANEL_Bottom = nullptr;
    QWidget* PANEL_Right = nullptr;
    QWidget* Panel2 = nullptr;
    QComboBox* COMBOBOX_Server = nullptr;
    platform::ComPtr<IMultiChannelPlaybackView> CMultiChannelPlaybackView1;
    QWidget* ViewWidget = nullptr;
    platform::ComPtr<IRemotePlaybackStream> RemotePlaybackStream1;
    QLabel* LABEL_ServerStatus = nullptr;
    QLabel* LABEL_Time = nullptr;
    QLabel* LABEL_PlaySpeed = nullptr;
    TImagePlus* IMAGE_Status = nullptr;
    TImageBtn* IMAGEBTN_Play = nullptr;
    TImageBtn* IMAGEBTN_Pause = nullptr;
    TImageBtn* IMAGEBTN_Slow = nullptr;
    TImageBtn* IMAGEBTN_Fast = nullptr;
    TImageBtn* IMAGEBTN_Last = nullptr;
    TImageBtn* IMAGEBTN_Next = nullptr;
    TImageBtn* IMAGEBTN_SelectCam = nullptr;
    TImageBtn* IMAGEBTN_Audio = nullptr;
    TImageBtn* IMAGEBTN_Split = nullptr;
    TImageBtn* IMAGEBTN_Fullscreen = nullptr;
    TImageBtn* IMAGEBTN_SnapShot = nullptr;
    TImageBtn* IMAGEBTN_Save = nullptr;
    TImageBtn* IMAGEBTN_EventQuery = nullptr;
    TImageBtn* IMAGEBTN_Zoom = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;
    TImageBtn* IMAGEBTN_Close1 = nullptr;
    TImageBtn* IMAGEBTN_Minimize = nullptr;
    TImageBtn* IMAGEBTN_Minnize1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TABSHEET_Timemap = nullptr;
    QWidget* TABSHEET_DigitalZoom = nullptr;
    QWidget* PANEL_DigitalZoomNoSupport = nullptr;
    QLabel* LABEL_DigitalZoom = nullptr;
    QWidget* PANEL_DigitalZoom = nullptr;
    QComboBox* COMBOBOX_DigitalRate = nullptr;
    TImageBtn* IMAGEBTN_ZoomIn = nullptr;
    TImageBtn* IMAGEBTN_ZoomOut = nullptr;
    TFRAME_DigitalZoom* TFRAME_DigitalZoom1 = nullptr;
    QMenu* POPUPMENU_Timemap = nullptr;
    QAction* DigitalZoom1 = nullptr;
    QMenu* POPUPMENU_DigitalZoom = nullptr;
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* OriginalSize1 = nullptr;
    QAction* ChangetoTimemap = nullptr;
    QAction* ExitDigitalZoomMode1 = nullptr;
    QWidget* PANEL_Zoom = nullptr;
    QMenu* PopupMenu_Deinterlace = nullptr;
    QMenu* Deinterlace_Playback = nullptr;
    QAction* Enable1 = nullptr;
    QAction* Disable1 = nullptr;
    QPushButton* BUTTON_Clearfocus = nullptr;
    TFCalendar* FCalendar1 = nullptr;
    QTreeWidget* TREEVIEW_Show = nullptr;
    TMousebar* TRACKBAR_Track = nullptr;
    QLabel* PANEL_Pos = nullptr;
    std::array<TImagePlus*, 4> IMAGE_Track{};
    std::array<QLabel*, 4> LABEL_ch{};
    QScrollBar* SCROLLBAR_timamap = nullptr;

    // The four timers, as window timer ids.
    enum Timer : UINT_PTR {
        TIMER_ClearStatusText = 1,
        TIMER_ErrorInfoPool = 2,
        TIMER_Zoom = 3,
        TIMER_WindowZoom = 4,
    };

    // --- opening a DVR and the stream's events ---
    void COMBOBOX_ServerChange();
    void RemotePlaybackStream1StateChanged(RMPB_STATE oldState, RMPB_STATE newState);
    void RemotePlaybackStream1PlayTimeInfo(DATE playTime);
    void RemotePlaybackStream1ErrorInfo(long camera, ORRIN_STATUS status);
    void RemotePlaybackStream1StatusUpdate(RMPB_STATUS_UPDATED status);
    void PlayRequestedPosition();
    bool CameraHasRecords(long camera);
    // Clears the view's binding, then binds each camera and puts camera k
    // on position k.
    void BindCameras(const std::vector<long>& cameras);
    // What a confirmed camera selection does: the cameras shown from
    // position 0, the hour chosen with it, minute 0, the split chosen last,
    // the time map reloaded and the stream seeking there.
    void ApplyCameraSelection(const std::vector<long>& cameras, int hour);
    void ShowStatusText(const std::string& text, int ms);
    void SetStatusIcon(int n);
    void ShowPlaySpeed();
    void OnTimer(UINT_PTR id);

    // --- buttons ---
    void IMAGEBTN_PlayClick();
    void IMAGEBTN_PauseClick();
    void IMAGEBTN_SlowClick();
    void IMAGEBTN_FastClick();
    void IMAGEBTN_AudioClick();
    void BUTTON_splitmodeClick();
    void IMAGEBTN_FullscreenClick();
    void IMAGEBTN_MinimizeClick();
    void IMAGEBTN_ZoomClick();
    // Camera selection, snapshots, the event query and Save: each opens its
    // dialog (a confirmed selection goes to ApplyCameraSelection).
    void BUTTON_selcamClick();
    void IMAGEBTN_SnapShotClick();
    void IMAGEBTN_EventQueryClick();
    void IMAGEBTN_SaveClick();
    // The event query window's Play and Exit, re-pointed here.
    void EventQueryPlayClick();
    void EventQueryExitClick();

    // --- the view's events ---
    void CMultiChannelPlaybackView1MouseDown(long position, long channel);
    void CMultiChannelPlaybackView1Exclusive(long channel, long mode);
    void CMultiChannelPlaybackView1ReceivedImage(long camera, const DEVICE_IMAGE& image);
    void Deinterlace_PlaybackClick();
    void Enable1Click();
    void Disable1Click();

    // --- digital zoom of the enlarged camera ---
    void COMBOBOX_DigitalRateChange();
    void ZoomIn1Click();
    void ZoomOut1Click();
    void OriginalSize1Click();
    void ChangetoTimemapClick();
    void DigitalZoom1Click();
    void ExitDigitalZoomMode1Click();
    void TABSHEET_TimemapShow();
    void TABSHEET_DigitalZoomShow();
    void TFRAME_DigitalZoom1Shape1MouseMove(int x, int y);
    void ResetDigitalZoom();
    void DigitalZoomStep();
    void DigitalZoomPan();
    // The view's left-button input before the view sees it: presses and
    // releases step or pan the zoom; true keeps a double click from the view
    // while a click zooms.
    bool PlaybackViewWndProc(QEvent* event);

    // --- calendar and time map ---
    void FCalendar1SpeedButton1Click();
    void FCalendar1SpeedButton2Click();
    void FCalendar1DrawGrid1Click();
    void LoadHourTree();
    void SelectCurrentHour();
    void TREEVIEW_ShowChange(QTreeWidgetItem* node);
    void LoadMinuteMaps();
    TImagePlus* FindTrackImage(long camera);
    void DrawMinuteTrack(TImagePlus* strip, long camera);
    void SCROLLBAR_timamapChange();
    void SeekToSelection();
    _DST_TYPE HourDstType(long hour) const;
    void IMAGEBTN_LastClick();
    void IMAGEBTN_NextClick();
    void TRACKBAR_TrackMouseDown();
    void TRACKBAR_TrackMouseMove(int x, int y);
    void TRACKBAR_TrackChange();
    void TRACKBAR_TrackMouseUp();

    // --- state (read by the playback dialogs and tests) ---
    playback::ServerTable Servers;
    std::vector<long> ShownCameras;
    std::vector<DATE> RecordedDates;
    std::vector<playback::RecordedHour> HourDstTypes;
    std::array<std::string, playback::kMaxCameras> MinuteMaps;
    std::string CurrentHour = "0";
    int CurrentMinute = 0;
    int SeekSecond = 0;
    playback::RequestedPosition RequestedPosition;
    playback::ErrorTextQueue ErrorTextQueue;
    int ExclusiveMode = 0;
    long ZoomCamera = -1;
    long SavedScreenMode = 0;
    bool FullScreen = false;
    std::array<int, playback::kMaxCameras> DeinterlaceFlags{};
    long DeinterlaceTarget = 0;
    TFORM_RemoteEventQuery* EventQueryWindow = nullptr;
    // The last left press on the view while zooming: its millisecond tick
    // (0 none) and the picture point under it (percent); after a drag, the
    // centre the drag set.
    std::uint32_t ZoomPressTick = 0;
    float ZoomPressX = 0;
    float ZoomPressY = 0;

    // The DVR chosen in the list, null before any.
    const PLAYBACK_SERVER* SelectedServer() const;
    int CurrentHourNumber() const;
    bool IsPlaying() const;
    // The minute track bar's position.
    int TrackPosition() const;
    bool IsTimerRunning(UINT_PTR id) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct VersionQuery;

    void BuildControls();
    void BuildTimeMap(QWidget* parent);
    void BuildDigitalZoom();
    void ZoomExclusive(long channel, long mode);
    void SetZoomButtons(bool zoomIn);
    std::uint32_t TickNow() const;
    bool ZoomTabShowing() const;
    RMPB_STATE StreamState() const;
    bool ImagePointUnderCursor(float* x, float* y) const;
    void NoteViewCursor(const QMouseEvent& mouse);
    void OnMessage(platform::Message& msg);
    void HookStream();
    void StartVersionQuery(const PLAYBACK_SERVER& server);
    void EndVersionQuery();
    void OnVersion(std::uint64_t query, int server, bool known, int version);
    void FirstBinding();
    void ShowAudioButton();
    void SetAudioButtonDown(bool down);
    void SetTimerRunning(UINT_PTR id, unsigned ms, bool running);
    std::optional<DATE> CalendarDay() const;

    PlaybackWindowServices services_;
    platform::Clock& clock_;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ComPtr<tovik::view::PlaybackStreamSink> streamSink_;
    DWORD streamCookie_ = 0;
    platform::ComPtr<playback::ViewEventSink> viewSink_;
    DWORD viewCookie_ = 0;
    std::unique_ptr<VersionQuery> versionQuery_;
    std::uint64_t versionQueries_ = 0;
    std::array<bool, 5> timerRunning_{};
    bool hourTreeHooked_ = true;
    bool trackDragging_ = false;
};
