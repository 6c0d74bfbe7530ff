/*
 * Runs the playback window for recorded DVR video: a DVR list, a view of one or more cameras, and
 * controls for day, hour and minute. Openers fill the list and may request a start position;
 * choosing a DVR connects the stream, and the first pause after connecting binds cameras and loads
 * the time controls. Stream and view report through sinks that forward to this object, while a
 * hidden window delivers timers and the answer of a version query made on a worker thread.
 * CurrentHour, CurrentMinute and ShownCameras hold the position that these paths share.
 */
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "controls/TMousebar.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/http/DvrQuery.h"
#include "tovik/view/CMultiChannelPlaybackView.h"
#include "tovik/view/PlaybackStreamSink.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcPlayback, "velmora.playback")

// The version query's answer: wParam the query's number, lParam the
// version, payload the DVR's number.
constexpr UINT kVersionKnown = WM_USER + 20;
// Carries the same fields as kVersionKnown, but OnVersion does not use the version then.
constexpr UINT kVersionUnknown = WM_USER + 21;

void RegisterPlaybackTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("Thxrplaybackcm",
                                {{"IDS_0", "Init..."},
                                 {"IDS_3", "DVR Error!!"},
                                 {"IDS_4", "Network Error!!"},
                                 {"IDS_6", "End of File!!"},
                                 {"IDS_8", "Playback"},
                                 {"IDS_13", "Please check the network situation."},
                                 {"IDS_26", "buffering."},
                                 {"IDS_44", "No Data"},
                                 {"IDS_96", "Downloading..."},
                                 {"IDS_100", "Not available"},
                                 {"IDS_103", "CAM:%s"},
                                 {"IDS_113", "Disconnected"},
                                 {"IDS_120", "Audio"},
                                 {"IDS_121", "Please double click the monitor. (support from DVR 6.40 and above)"}});
    });
}

// Stands in when services_.makeStream is empty. The caller gets a counted reference and has to
// release it; the constructor does so by adopting it.
HRESULT MakeSystemStream(IRemotePlaybackStream** stream) {
    return platform::CoCreateInstance(CLSID_RemotePlaybackStream, nullptr, IID_IRemotePlaybackStream,
                                      reinterpret_cast<void**>(stream));
}

// Checked before a camera number coming from the view is used as an index into DeinterlaceFlags.
bool InCameraRange(long camera) { return camera >= 0 && camera < playback::kMaxCameras; }

// The hour tree's node that says there is nothing to choose.
constexpr int kNoDataNode = -1;
// A null node and the No Data node both give -1, so one test rules out both.
int NodeHour(const QTreeWidgetItem* node) { return node ? node->data(0, Qt::UserRole).toInt() : kNoDataNode; }

}  // namespace

namespace playback {

// Stands in when services_.queryVersion is empty and runs on the worker thread. Connect can take
// long, so cancelled is read after it and before the product query is sent. When this returns
// false, version is left as the caller set it.
bool QueryApiVersion(const DVR_CONNECT_INFO& dvr, CRemoteLinkW& link, const std::atomic<bool>& cancelled,
                     int& version) {
    if (!link.Connect(dvr) || cancelled) return false;
    DVR_PRODUCT_INFO product;
    if (!DvrQueryProductInfo(link, product)) return false;
    version = product.apiVersion;
    return true;
}

// The window's sink on its view's events.
class ViewEventSink final : public platform::ComObject<ViewEventSink, _IMultiChannelPlaybackViewEvents> {
public:
    // The pointer is not owning, because the view may hold its reference to the sink longer than
    // the window lives. After Detach, events are answered with S_OK and dropped.
    explicit ViewEventSink(Thxrplaybackcm* window) : window_(window) {}
    void Detach() { window_ = nullptr; }

    HRESULT OnSelectChannel(long) override { return S_OK; }
    HRESULT OnDeselectChannel(long) override { return S_OK; }
    HRESULT OnExclusive(long ch, long mode) override {
        if (window_) window_->CMultiChannelPlaybackView1Exclusive(ch, mode);
        return S_OK;
    }
    HRESULT OnKeyUp(long, long) override { return S_OK; }
    HRESULT OnKeyDown(long, long) override { return S_OK; }
    HRESULT OnMouseDown(long pos, long ch) override {
        if (window_) window_->CMultiChannelPlaybackView1MouseDown(pos, ch);
        return S_OK;
    }
    HRESULT OnReceivedImage(long camera, const DEVICE_IMAGE* image) override {
        // A null image is dropped here, since the handler takes it by reference.
        if (window_ && image) window_->CMultiChannelPlaybackView1ReceivedImage(camera, *image);
        return S_OK;
    }

private:
    Thxrplaybackcm* window_;
};

}  // namespace playback

// One version query and its worker, which reports to the window.
struct Thxrplaybackcm::VersionQuery {
    // The worker reaches these members through a raw pointer, so the struct has to live until the
    // worker is joined. Destroying a thread that is still joinable would also terminate the
    // program.
    DVR_CONNECT_INFO dvr;
    CRemoteLinkW link;
    std::atomic<bool> cancelled{false};
    std::thread worker;
};

Thxrplaybackcm::Thxrplaybackcm(QWidget* owner, PlaybackWindowServices services)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : platform::SystemClock()) {
    RegisterPlaybackTexts();
    setObjectName("hxrplaybackcm");
    setWindowTitle("Playback");
    // Not opaque: the window's labels are transparent, so the window itself
    // must paint its black background under them on every repaint.
    setWindowState(Qt::WindowMaximized);
    // An opener may supply its own functions; the empty ones get the standard versions here,
    // before the first use below.
    if (!services_.makeStream) services_.makeStream = &MakeSystemStream;
    if (!services_.queryVersion) services_.queryVersion = &playback::QueryApiVersion;
    if (!services_.today) services_.today = &playback::LocalToday;

    // Made before BuildControls and the timer at the end, since SetTimerRunning and posted
    // messages go through it. The handler answers 0 to every message, known or not.
    window_ = std::make_unique<platform::HiddenWindow>(
        [this](platform::Message& m) -> LRESULT {
            OnMessage(m);
            return 0;
        },
        clock_);

    auto view = platform::MakeComObject<CMultiChannelPlaybackView>(clock_);
    CMultiChannelPlaybackView1 = view;
    ViewWidget = view ? view->widget() : nullptr;
    IRemotePlaybackStream* stream = nullptr;
    if (SUCCEEDED(services_.makeStream(&stream)) && stream) {
        // The reference is already counted for the receiver, so Adopt takes it over without adding
        // another. Without a stream the window still opens, and the handlers test the pointer for
        // null.
        RemotePlaybackStream1 = platform::ComPtr<IRemotePlaybackStream>::Adopt(stream);
    }

    BuildControls();

    // Connected after BuildControls, because the handlers touch the buttons and menus made there.
    viewSink_ = platform::MakeComObject<playback::ViewEventSink>(this);
    if (view) platform::AdviseSink(static_cast<IMultiChannelPlaybackView*>(view.get()),
                                   DIID__IMultiChannelPlaybackViewEvents, viewSink_.get(), &viewCookie_);

    // Repeats for as long as the window lives and lets OnTimer show at most one queued error every
    // two seconds.
    SetTimerRunning(TIMER_ErrorInfoPool, 2000, true);
}

// The order matters. The version worker is joined while the hidden window it posts to still
// exists. Both sinks are detached before Stop, so events raised by stopping do not run handlers on
// a window being torn down. The stream is then taken off the view, and both objects are released
// before Qt deletes the child widgets.
Thxrplaybackcm::~Thxrplaybackcm() {
    EndVersionQuery();
    if (streamSink_) streamSink_->Detach();
    if (viewSink_) viewSink_->Detach();
    if (RemotePlaybackStream1) {
        RemotePlaybackStream1->Stop();
        // A zero cookie means no connection was made, so there is nothing to undo.
        if (streamCookie_)
            platform::UnadviseSink(RemotePlaybackStream1.get(), DIID__IRemotePlaybackStreamEvents, streamCookie_);
    }
    if (CMultiChannelPlaybackView1) {
        CMultiChannelPlaybackView1->ClearPlaybackStream(nullptr);
        if (viewCookie_)
            platform::UnadviseSink(CMultiChannelPlaybackView1.get(), DIID__IMultiChannelPlaybackViewEvents,
                                   viewCookie_);
    }
    // The view's widget belongs to the view's object, which goes first.
    CMultiChannelPlaybackView1.reset();
    RemotePlaybackStream1.reset();
    window_.reset();
}

void Thxrplaybackcm::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    // The placeholder got its text when the node was made and has to be rewritten in the new
    // language. A tree whose single node is a real hour, say 14, fails the -1 test and is left
    // alone.
    if (TREEVIEW_Show->topLevelItemCount() == 1 && NodeHour(TREEVIEW_Show->topLevelItem(0)) == kNoDataNode) {
        TREEVIEW_Show->topLevelItem(0)->setText(0, siLang1.q("IDS_44"));
    }
}

// --- building the form ---

namespace {

// The skin name is looked up under "playback/". The fixed size keeps the layouts from stretching
// the picture; it is 36 pixels unless the caller says otherwise.
TImageBtn* MakeButton(QWidget* parent, const char* name, const char* skin, const char* hint, int size = 36) {
    auto* b = new TImageBtn(parent);
    b->setObjectName(name);
    controls::LoadButtonSkin(*b, std::string("playback/") + skin);
    b->SetStretch(true);
    b->setFixedSize(size, size);
    b->setToolTip(hint);
    return b;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// Builds the widget tree first and connects most handlers afterwards, because one handler often
// touches controls of several panels. Qt parents own the widgets made here, so nothing is deleted
// by hand; the view's widget belongs to the view object, which the destructor releases first.
void Thxrplaybackcm::BuildControls() {
    setStyleSheet("QWidget#PANEL_Bottom QLabel { color: white; }");
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);
    setAutoFillBackground(true);

    PANEL_Top = new QWidget(this);
    PANEL_Top->setObjectName("PANEL_Top");
    auto* topLayout = new QVBoxLayout(PANEL_Top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // Null when the view could not be made; the top panel then stays empty and the rest is still
    // built.
    if (ViewWidget) {
        ViewWidget->setObjectName("CMultiChannelPlaybackView1");
        ViewWidget->setParent(PANEL_Top);
        topLayout->addWidget(ViewWidget);
    }

    PANEL_Bottom = new QWidget(this);
    PANEL_Bottom->setObjectName("PANEL_Bottom");
    PANEL_Right = new QWidget(this);
    PANEL_Right->setObjectName("PANEL_Right");
    PANEL_Right->setFixedWidth(240);
    // Light grey, as the window's panel is.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(209, 209, 209));
    grey.setColor(QPalette::WindowText, Qt::black);

    // Bottom: buttons and labels over the time map.
    auto* bottom = new QVBoxLayout(PANEL_Bottom);
    bottom->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    IMAGEBTN_Play = MakeButton(PANEL_Bottom, "IMAGEBTN_Play", "play", "Play");
    IMAGEBTN_Pause = MakeButton(PANEL_Bottom, "IMAGEBTN_Pause", "pause", "Pause");
    IMAGEBTN_Slow = MakeButton(PANEL_Bottom, "IMAGEBTN_Slow", "slow", "Slow");
    IMAGEBTN_Fast = MakeButton(PANEL_Bottom, "IMAGEBTN_Fast", "fast", "Fast");
    IMAGEBTN_Last = MakeButton(PANEL_Bottom, "IMAGEBTN_Last", "last", "Last Minute");
    IMAGEBTN_Next = MakeButton(PANEL_Bottom, "IMAGEBTN_Next", "next", "Next Minute");
    IMAGEBTN_SelectCam = MakeButton(PANEL_Bottom, "IMAGEBTN_SelectCam", "select_camera", "Select Camera");
    IMAGEBTN_Audio = MakeButton(PANEL_Bottom, "IMAGEBTN_Audio", "audio", "Audio");
    IMAGEBTN_Split = MakeButton(PANEL_Bottom, "IMAGEBTN_Split", "split", "Split");
    IMAGEBTN_Fullscreen = MakeButton(PANEL_Bottom, "IMAGEBTN_Fullscreen", "fullscreen", "Full Screen");
    IMAGEBTN_SnapShot = MakeButton(PANEL_Bottom, "IMAGEBTN_SnapShot", "snapshot", "Snapshot");
    IMAGEBTN_Save = MakeButton(PANEL_Bottom, "IMAGEBTN_Save", "save", "Save");
    IMAGEBTN_EventQuery = MakeButton(PANEL_Bottom, "IMAGEBTN_EventQuery", "event_query", "Event Query");
    IMAGEBTN_Zoom = MakeButton(PANEL_Bottom, "IMAGEBTN_Zoom", "zoom", "Zoom");
    // It still joins the row below, but a hidden widget takes no room in a layout.
    IMAGEBTN_Zoom->hide();
    IMAGEBTN_Minimize = MakeButton(PANEL_Bottom, "IMAGEBTN_Minimize", "minimize", "Minimization");
    IMAGEBTN_Close = MakeButton(PANEL_Bottom, "IMAGEBTN_Close", "close", "Quit");
    for (TImageBtn* b : {IMAGEBTN_Play, IMAGEBTN_Pause, IMAGEBTN_Slow, IMAGEBTN_Fast, IMAGEBTN_Last, IMAGEBTN_Next,
                         IMAGEBTN_SelectCam, IMAGEBTN_Audio, IMAGEBTN_Split, IMAGEBTN_Fullscreen, IMAGEBTN_SnapShot,
                         IMAGEBTN_Save, IMAGEBTN_EventQuery, IMAGEBTN_Zoom}) {
        row->addWidget(b);
    }
    IMAGE_Status = new TImagePlus(PANEL_Bottom);
    IMAGE_Status->setObjectName("IMAGE_Status");
    IMAGE_Status->setFixedSize(24, 24);
    IMAGE_Status->SetStretch(true);
    LABEL_PlaySpeed = MakeLabel(PANEL_Bottom, "LABEL_PlaySpeed", "1.0x");
    LABEL_PlaySpeed->setFixedWidth(44);
    LABEL_Time = MakeLabel(PANEL_Bottom, "LABEL_Time", "00:00:00.000");
    LABEL_Time->setFixedWidth(100);
    LABEL_ServerStatus = MakeLabel(PANEL_Bottom, "LABEL_ServerStatus", QString());
    LABEL_ServerStatus->setMinimumWidth(200);
    row->addSpacing(12);
    row->addWidget(IMAGE_Status);
    row->addWidget(LABEL_PlaySpeed);
    row->addWidget(LABEL_Time);
    row->addWidget(LABEL_ServerStatus, 1);
    row->addWidget(IMAGEBTN_Minimize);
    row->addWidget(IMAGEBTN_Close);
    bottom->addLayout(row);
    auto* timeMap = new QWidget(PANEL_Bottom);
    timeMap->setObjectName("PANEL_Timemap");
    BuildTimeMap(timeMap);
    bottom->addWidget(timeMap);

    // Right: the DVR list, the quit and minimise buttons, the pages.
    PANEL_Right->setAutoFillBackground(true);
    PANEL_Right->setPalette(grey);
    auto* right = new QVBoxLayout(PANEL_Right);
    right->setContentsMargins(4, 4, 4, 4);
    auto* topButtons = new QHBoxLayout;
    IMAGEBTN_Minnize1 = MakeButton(PANEL_Right, "IMAGEBTN_Minnize1", "minimize", "Minimization", 28);
    IMAGEBTN_Close1 = MakeButton(PANEL_Right, "IMAGEBTN_Close1", "close", "Quit", 28);
    topButtons->addStretch();
    topButtons->addWidget(IMAGEBTN_Minnize1);
    topButtons->addWidget(IMAGEBTN_Close1);
    right->addLayout(topButtons);
    COMBOBOX_Server = new QComboBox(PANEL_Right);
    COMBOBOX_Server->setObjectName("COMBOBOX_Server");
    right->addWidget(COMBOBOX_Server);
    PageControl1 = new QTabWidget(PANEL_Right);
    PageControl1->setObjectName("PageControl1");
    TABSHEET_Timemap = new QWidget;
    TABSHEET_Timemap->setObjectName("TABSHEET_Timemap");
    TABSHEET_DigitalZoom = new QWidget;
    TABSHEET_DigitalZoom->setObjectName("TABSHEET_DigitalZoom");
    PageControl1->addTab(TABSHEET_Timemap, "Timemap");
    PageControl1->addTab(TABSHEET_DigitalZoom, "Digital Zoom");
    PageControl1->setTabToolTip(0, "Timemap");
    PageControl1->setTabToolTip(1, "Digital Zoom");
    right->addWidget(PageControl1, 1);

    auto* timemapPage = new QVBoxLayout(TABSHEET_Timemap);
    timemapPage->setContentsMargins(2, 2, 2, 2);
    FCalendar1 = new TFCalendar(TABSHEET_Timemap);
    FCalendar1->setObjectName("FCalendar1");
    FCalendar1->setEnabled(false);
    timemapPage->addWidget(FCalendar1, 0, Qt::AlignHCenter);
    Panel2 = new QWidget(TABSHEET_Timemap);
    Panel2->setObjectName("Panel2");
    auto* treeLayout = new QVBoxLayout(Panel2);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TREEVIEW_Show = new QTreeWidget(Panel2);
    TREEVIEW_Show->setObjectName("TREEVIEW_Show");
    TREEVIEW_Show->setHeaderHidden(true);
    TREEVIEW_Show->setRootIsDecorated(false);
    TREEVIEW_Show->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_Show->setStyleSheet("QTreeWidget { background: black; color: white; }");
    treeLayout->addWidget(TREEVIEW_Show);
    timemapPage->addWidget(Panel2, 1);

    auto* zoomPage = new QVBoxLayout(TABSHEET_DigitalZoom);
    PANEL_DigitalZoomNoSupport = new QWidget(TABSHEET_DigitalZoom);
    PANEL_DigitalZoomNoSupport->setObjectName("PANEL_DigitalZoomNoSupport");
    auto* noSupport = new QVBoxLayout(PANEL_DigitalZoomNoSupport);
    LABEL_DigitalZoom = MakeLabel(PANEL_DigitalZoomNoSupport, "LABEL_DigitalZoom",
                                  "The function of digital zoom only works on single screen mode. Please click any "
                                  "channel to enlarge it to single screen for setting.");
    LABEL_DigitalZoom->setWordWrap(true);
    LABEL_DigitalZoom->setStyleSheet("color: black;");
    noSupport->addWidget(LABEL_DigitalZoom);
    noSupport->addStretch();
    PANEL_DigitalZoom = new QWidget(TABSHEET_DigitalZoom);
    PANEL_DigitalZoom->setObjectName("PANEL_DigitalZoom");
    // BuildDigitalZoom fetches this layout back from the panel and casts it, so it has to be set
    // before that call and has to stay a QVBoxLayout.
    new QVBoxLayout(PANEL_DigitalZoom);
    PANEL_DigitalZoom->hide();
    zoomPage->addWidget(PANEL_DigitalZoomNoSupport);
    zoomPage->addWidget(PANEL_DigitalZoom);
    BuildDigitalZoom();

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    leftColumn->addWidget(PANEL_Top, 1);
    leftColumn->addWidget(PANEL_Bottom);
    main->addLayout(leftColumn, 1);
    main->addWidget(PANEL_Right);

    // The hidden zoom panel with its four buttons (no actions).
    PANEL_Zoom = new QWidget(this);
    PANEL_Zoom->setObjectName("PANEL_Zoom");
    PANEL_Zoom->setAutoFillBackground(true);
    PANEL_Zoom->setPalette(grey);
    // Tracking reports moves without a pressed button. The event filter sees them and restarts the
    // three-second timer, so the panel stays while the pointer moves over it.
    PANEL_Zoom->setMouseTracking(true);
    PANEL_Zoom->installEventFilter(this);
    auto* zoomButtons = new QHBoxLayout(PANEL_Zoom);
    for (const char* skin : {"zoom_in", "zoom_out", "zoom_in", "zoom_out"}) {
        zoomButtons->addWidget(MakeButton(PANEL_Zoom, "", skin, "", 28));
    }
    PANEL_Zoom->adjustSize();
    PANEL_Zoom->hide();

    // Right-button menu of a position: de-interlacing its camera.
    PopupMenu_Deinterlace = new QMenu(this);
    PopupMenu_Deinterlace->setObjectName("PopupMenu_Deinterlace");
    Deinterlace_Playback = PopupMenu_Deinterlace->addMenu("De-interlace");
    Deinterlace_Playback->setObjectName("Deinterlace_Playback");
    Enable1 = Deinterlace_Playback->addAction("Enable");
    Enable1->setCheckable(true);
    Disable1 = Deinterlace_Playback->addAction("Disable");
    Disable1->setCheckable(true);
    // One menu serves all cameras, so the ticks are set as the submenu opens, for the camera then
    // in DeinterlaceTarget.
    connect(Deinterlace_Playback, &QMenu::aboutToShow, this, [this] { Deinterlace_PlaybackClick(); });
    connect(Enable1, &QAction::triggered, this, [this] { Enable1Click(); });
    connect(Disable1, &QAction::triggered, this, [this] { Disable1Click(); });

    // Takes the focus the minute track bar is given, so that keys never
    // move the bar.
    BUTTON_Clearfocus = new QPushButton(this);
    BUTTON_Clearfocus->setObjectName("BUTTON_Clearfocus");
    // Zero size keeps it out of sight while it can still hold the focus that eventFilter hands
    // over.
    BUTTON_Clearfocus->setFixedSize(0, 0);

    // OnClick passes a sender that none of these handlers needs; the helper drops it.
    const auto click = [](TImageBtn* b, std::function<void()> f) {
        b->OnClick = [f = std::move(f)](QObject*) { f(); };
    };
    click(IMAGEBTN_Play, [this] { IMAGEBTN_PlayClick(); });
    click(IMAGEBTN_Pause, [this] { IMAGEBTN_PauseClick(); });
    click(IMAGEBTN_Slow, [this] { IMAGEBTN_SlowClick(); });
    click(IMAGEBTN_Fast, [this] { IMAGEBTN_FastClick(); });
    click(IMAGEBTN_Last, [this] { IMAGEBTN_LastClick(); });
    click(IMAGEBTN_Next, [this] { IMAGEBTN_NextClick(); });
    click(IMAGEBTN_SelectCam, [this] { BUTTON_selcamClick(); });
    click(IMAGEBTN_Audio, [this] { IMAGEBTN_AudioClick(); });
    click(IMAGEBTN_Split, [this] { BUTTON_splitmodeClick(); });
    click(IMAGEBTN_Fullscreen, [this] { IMAGEBTN_FullscreenClick(); });
    click(IMAGEBTN_SnapShot, [this] { IMAGEBTN_SnapShotClick(); });
    click(IMAGEBTN_Save, [this] { IMAGEBTN_SaveClick(); });
    click(IMAGEBTN_EventQuery, [this] { IMAGEBTN_EventQueryClick(); });
    click(IMAGEBTN_Zoom, [this] { IMAGEBTN_ZoomClick(); });
    click(IMAGEBTN_Minimize, [this] { IMAGEBTN_MinimizeClick(); });
    click(IMAGEBTN_Minnize1, [this] { IMAGEBTN_MinimizeClick(); });
    click(IMAGEBTN_Close, [this] { IMAGEBTN_CloseClick(); });
    click(IMAGEBTN_Close1, [this] { IMAGEBTN_CloseClick(); });
    SetAudioButtonDown(true);

    connect(COMBOBOX_Server, &QComboBox::activated, this, [this] { COMBOBOX_ServerChange(); });
    // Cuts whatever the calendar itself connected to these two buttons, so only the window's
    // handlers run. It has to come before the connects below, which it would otherwise remove as
    // well.
    FCalendar1->SpeedButton1->disconnect();
    FCalendar1->SpeedButton2->disconnect();
    connect(FCalendar1->SpeedButton1, &QAbstractButton::clicked, this, [this] { FCalendar1SpeedButton1Click(); });
    connect(FCalendar1->SpeedButton2, &QAbstractButton::clicked, this, [this] { FCalendar1SpeedButton2Click(); });
    FCalendar1->OnGridClick = [this] { FCalendar1DrawGrid1Click(); };
    // While hourTreeHooked_ is false a change of the current node is ignored, so code can change
    // the tree without that counting as the operator's choice.
    connect(TREEVIEW_Show, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (hourTreeHooked_) TREEVIEW_ShowChange(node);
    });
    // The time map tab shows first.
    TABSHEET_TimemapShow();
}

// Fills the zoom page and makes the two menus the view opens in single-camera mode. Buttons and
// menu items share their methods, so a change to ZoomIn1Click or ZoomOut1Click affects both ways
// in.
void Thxrplaybackcm::BuildDigitalZoom() {
    auto* panel = qobject_cast<QVBoxLayout*>(PANEL_DigitalZoom->layout());
    panel->setContentsMargins(2, 2, 2, 2);
    COMBOBOX_DigitalRate = new QComboBox(PANEL_DigitalZoom);
    COMBOBOX_DigitalRate->setObjectName("COMBOBOX_DigitalRate");
    for (const char* item : qenodvr::digital_zoom::kRateItems) COMBOBOX_DigitalRate->addItem(item);
    IMAGEBTN_ZoomIn = MakeButton(PANEL_DigitalZoom, "IMAGEBTN_ZoomIn", "zoom_in", "Zoom In", 32);
    IMAGEBTN_ZoomOut = MakeButton(PANEL_DigitalZoom, "IMAGEBTN_ZoomOut", "zoom_out", "Zoom Out", 32);
    auto* row = new QHBoxLayout;
    row->addWidget(COMBOBOX_DigitalRate, 1);
    row->addWidget(IMAGEBTN_ZoomIn);
    row->addWidget(IMAGEBTN_ZoomOut);
    panel->addLayout(row);
    panel->addStretch(1);
    // The thumbnail stands at the bottom of the panel.
    TFRAME_DigitalZoom1 = new TFRAME_DigitalZoom(PANEL_DigitalZoom);
    TFRAME_DigitalZoom1->setObjectName("TFRAME_DigitalZoom1");
    TFRAME_DigitalZoom1->setFixedSize(224, 168);
    panel->addWidget(TFRAME_DigitalZoom1, 0, Qt::AlignHCenter);

    POPUPMENU_Timemap = new QMenu(this);
    POPUPMENU_Timemap->setObjectName("POPUPMENU_Timemap");
    DigitalZoom1 = POPUPMENU_Timemap->addAction("Digital Zoom");
    POPUPMENU_DigitalZoom = new QMenu(this);
    POPUPMENU_DigitalZoom->setObjectName("POPUPMENU_DigitalZoom");
    ZoomIn1 = POPUPMENU_DigitalZoom->addAction("Zoom In");
    ZoomOut1 = POPUPMENU_DigitalZoom->addAction("Zoom Out");
    POPUPMENU_DigitalZoom->addSeparator();
    OriginalSize1 = POPUPMENU_DigitalZoom->addAction("Original Size");
    POPUPMENU_DigitalZoom->addSeparator();
    ChangetoTimemap = POPUPMENU_DigitalZoom->addAction("Change to Timemap");
    ExitDigitalZoomMode1 = POPUPMENU_DigitalZoom->addAction("Exit Digital Zoom Mode");

    connect(COMBOBOX_DigitalRate, &QComboBox::activated, this, [this] { COMBOBOX_DigitalRateChange(); });
    IMAGEBTN_ZoomIn->OnClick = [this](QObject*) { ZoomIn1Click(); };
    IMAGEBTN_ZoomOut->OnClick = [this](QObject*) { ZoomOut1Click(); };
    connect(DigitalZoom1, &QAction::triggered, this, [this] { DigitalZoom1Click(); });
    connect(ZoomIn1, &QAction::triggered, this, [this] { ZoomIn1Click(); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { ZoomOut1Click(); });
    connect(OriginalSize1, &QAction::triggered, this, [this] { OriginalSize1Click(); });
    connect(ChangetoTimemap, &QAction::triggered, this, [this] { ChangetoTimemapClick(); });
    connect(ExitDigitalZoomMode1, &QAction::triggered, this, [this] { ExitDigitalZoomMode1Click(); });
    TFRAME_DigitalZoom1->OnShape1MouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) {
        TFRAME_DigitalZoom1Shape1MouseMove(x, y);
    };
    // Connected after the tabs were added, since adding the first tab already reports a change.
    // The first page therefore needs the direct call to TABSHEET_TimemapShow at the end of
    // BuildControls.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TABSHEET_DigitalZoom) {
            TABSHEET_DigitalZoomShow();
        } else {
            TABSHEET_TimemapShow();
        }
    });
    // Lets eventFilter offer the view's events to PlaybackViewWndProc before the view handles
    // them.
    if (ViewWidget) ViewWidget->installEventFilter(this);
}

// --- what openers call ---

bool Thxrplaybackcm::AddServer(int number, const std::string& name, const std::string& host, int port,
                               const std::string& user, const std::string& password) {
    try {
        if (number == playback::kIgnoredServer) return true;
        // A DVR's number is also its row in the combo box, which SelectedServer relies on, so
        // numbers have to come in order: with two entries in the list, 2 is the one accepted next.
        if (number != COMBOBOX_Server->count()) return false;
        // The table goes first. If it refuses the entry, the combo box is not touched and both
        // keep the same length.
        if (!Servers.Add(number, name, host, port, user, password)) return false;
        COMBOBOX_Server->addItem(QString::fromStdString(playback::ServerTable::ItemText(*Servers.At(number))));
        return true;
    } catch (...) {
        qCWarning(lcPlayback, "Thxrplaybackcm::AddServer (): Occur fail");
        return false;
    }
}

// The count is clamped before it becomes an iterator offset: -1 copies no names, and a count above
// kMaxCameras copies kMaxCameras of them.
bool Thxrplaybackcm::Camname(int number, const cams& names) {
    std::vector<std::string> list(names.name.begin(),
                                  names.name.begin() + std::clamp<int32_t>(names.count, 0, playback::kMaxCameras));
    if (!Servers.SetCameraNames(number, list)) {
        qCWarning(lcPlayback, "Thxrplaybackcm::Camname (): Occur fail");
        return false;
    }
    return true;
}

// Prepares a DVR, camera and time to be played once the DVR is connected. The selection is posted,
// so it is handled after this call has returned and RequestedPosition is filled in; FirstBinding
// then uses the position up. A direct call could connect and bind cameras before the position is
// known.
bool Thxrplaybackcm::DefaultServer(int number, int camera, int year2000, int month, int day, int hour, int minute,
                                   int second) {
    try {
        // A negative number turns into a huge WPARAM and fails the range test in OnMessage.
        window_->Post(WM_PLAYBACK_SELECT_SERVER, static_cast<WPARAM>(number), 0);
        // One position: the requested camera plays alone. The view has three
        // split counts, so this ends within three presses.
        for (int press = 0; press < 3; ++press) {
            long windows = 0;
            if (!CMultiChannelPlaybackView1 || FAILED(CMultiChannelPlaybackView1->GetSplitWindows(&windows)) ||
                windows == 1) {
                break;
            }
            BUTTON_splitmodeClick();
        }
    } catch (...) {
        qCWarning(lcPlayback, "Thxrplaybackcm::DefaultServer (): Occur fail");
        return false;
    }
    RequestedPosition =
        playback::MakeRequestedPosition(number, camera, year2000, month, day, hour, minute, second, services_.today());
    return true;
}

void Thxrplaybackcm::OnMessage(platform::Message& msg) {
    switch (msg.message) {
    case WM_TIMER: OnTimer(msg.wParam); break;
    case WM_PLAYBACK_SELECT_SERVER:
        if (msg.wParam < static_cast<WPARAM>(COMBOBOX_Server->count())) {
            // The index change raises no signal, and COMBOBOX_ServerChange is called directly
            // instead. It so runs once, also when the index was already the wanted one.
            const QSignalBlocker quiet(COMBOBOX_Server);
            COMBOBOX_Server->setCurrentIndex(static_cast<int>(msg.wParam));
            COMBOBOX_ServerChange();
        }
        break;
    case kVersionKnown:
    case kVersionUnknown:
        // An answer without a payload names no DVR and is ignored.
        if (int* server = platform::PayloadAs<int>(msg)) {
            OnVersion(msg.wParam, *server, msg.message == kVersionKnown, static_cast<int>(msg.lParam));
        }
        break;
    default: break;
    }
}

// --- opening a DVR ---

const PLAYBACK_SERVER* Thxrplaybackcm::SelectedServer() const { return Servers.At(COMBOBOX_Server->currentIndex()); }

// Routes the stream's events to this window. The sink is made and registered on the first call;
// later calls set the same four callbacks again. They capture this, which is why the destructor
// detaches the sink before anything else is taken down.
void Thxrplaybackcm::HookStream() {
    if (!RemotePlaybackStream1) return;
    // Assigned, not added: a DVR opened again hears every event once.
    if (!streamSink_) {
        streamSink_ = platform::MakeComObject<tovik::view::PlaybackStreamSink>();
        if (!streamSink_ || FAILED(platform::AdviseSink(RemotePlaybackStream1.get(), DIID__IRemotePlaybackStreamEvents,
                                                        streamSink_.get(), &streamCookie_))) {
            streamCookie_ = 0;
        }
    }
    if (!streamSink_) return;
    streamSink_->onStatusUpdate = [this](RMPB_STATUS_UPDATED s) { RemotePlaybackStream1StatusUpdate(s); };
    streamSink_->onStateChanged = [this](RMPB_STATE o, RMPB_STATE n) { RemotePlaybackStream1StateChanged(o, n); };
    streamSink_->onPlayTimeInfo = [this](DATE t) { RemotePlaybackStream1PlayTimeInfo(t); };
    streamSink_->onErrorInfo = [this](long c, ORRIN_STATUS s) { RemotePlaybackStream1ErrorInfo(c, s); };
}

// Opens the chosen DVR. The events are hooked up before Connect, because Connect can raise some
// while it runs. A DVR whose version is already known is not asked again.
void Thxrplaybackcm::COMBOBOX_ServerChange() {
    const PLAYBACK_SERVER* server = SelectedServer();
    if (!server || !RemotePlaybackStream1) return;
    HookStream();
    // A copy: the events Connect runs may change the list.
    const PLAYBACK_SERVER entry = *server;
    RemotePlaybackStream1->Connect(entry.host, entry.port, entry.user, entry.password);
    RemotePlaybackStream1->SoundDeviceInit(static_cast<std::intptr_t>(winId()));
    if (entry.apiVersion > 0) return;
    StartVersionQuery(entry);
}

// Ends a running query and waits for its worker; without one it does nothing. cancelled is set
// before Abort so that the worker, coming back from the broken-off request, sees it and posts no
// answer. Joining before the abort would hold up the GUI thread until the network gave up.
void Thxrplaybackcm::EndVersionQuery() {
    if (!versionQuery_) return;
    // The link's abort ends a request or a lookup within milliseconds.
    versionQuery_->cancelled = true;
    versionQuery_->link.Abort();
    if (versionQuery_->worker.joinable()) versionQuery_->worker.join();
    versionQuery_.reset();
}

// Asks a DVR for its version on a worker thread, after ending any earlier query. The worker gets
// copies of the server number, the window handle and the query function, and otherwise uses the
// query object alone, so it does not touch this window's members.
void Thxrplaybackcm::StartVersionQuery(const PLAYBACK_SERVER& server) {
    EndVersionQuery();
    auto query = std::make_unique<VersionQuery>();
    query->dvr.host = server.host;
    // A port outside 16 bits is clamped before the cast: 70000 becomes 65535, where the cast alone
    // would give 4464.
    query->dvr.port = static_cast<unsigned short>(std::clamp<int32_t>(server.port, 0, 65535));
    query->dvr.user = server.user;
    query->dvr.password = server.password;
    // The number lets OnVersion tell this query's answer from one an earlier query has already
    // posted.
    const std::uint64_t number = ++versionQueries_;
    const int serverNumber = server.number;
    const platform::WindowHandle window = window_->handle();
    VersionQuery* q = query.get();
    try {
        query->worker = std::thread([q, number, serverNumber, window, ask = services_.queryVersion] {
            int version = 0;
            const bool known = ask(q->dvr, q->link, q->cancelled, version);
            // The answer is posted because OnVersion changes window state and has to run on the
            // GUI thread. The server number travels along, as the operator may have moved to
            // another DVR by then.
            if (!q->cancelled) {
                platform::HiddenWindow::Post(window, known ? kVersionKnown : kVersionUnknown, number, version,
                                             platform::MakePayload<int>(serverNumber));
            }
        });
    } catch (const std::system_error&) {
        // No thread could be started, which is reported like a failed query. The query object is
        // still local here and goes away without a worker to join.
        OnVersion(number, serverNumber, false, 0);
        return;
    }
    // Moving the pointer leaves the object where it is, so the worker's q stays valid.
    versionQuery_ = std::move(query);
}

// Takes a query's answer on the GUI thread. Ending a query cannot call back a message already
// waiting, so the number decides: once query 5 has started, an answer numbered 4 is dropped. The
// join is short, since posting is the last thing the worker does, and it has to come before the
// reset destroys the thread.
void Thxrplaybackcm::OnVersion(std::uint64_t query, int server, bool known, int version) {
    if (query != versionQueries_) return;
    if (versionQuery_ && versionQuery_->worker.joinable()) versionQuery_->worker.join();
    versionQuery_.reset();
    if (known) {
        // Stored with the DVR that was asked, which need not be the selected one any more.
        if (PLAYBACK_SERVER* entry = Servers.At(server)) entry->apiVersion = version;
        return;
    }
    // The version stays 0, so the next opening of this DVR asks again.
    cmsmain::PostMessage(this, siLang1("IDS_13"), siLang1("IDS_4"), cmsmain::Dialogs::Icon::kError);
}

// --- the stream's states ---

bool Thxrplaybackcm::IsPlaying() const {
    // INIT is not a playing state, so no stream and a failed query both come out as not playing.
    RMPB_STATE state = RMPB_STATE_INIT;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->get_State(&state))) return false;
    return state == RMPB_STATE_RUNNING || state == RMPB_STATE_PAUSE || state == RMPB_STATE_BUFFERING ||
           state == RMPB_STATE_AV_RUNNING;
}

// Shows a stream state in the status line, the icon and the DVR list, then refreshes the time
// controls on a pause. A pause right after connecting means the DVR has just been opened:
// FirstBinding then chooses the cameras, and for a requested position the day, before the hour
// tree and minute maps are loaded. Any other pause just reloads them.
void Thxrplaybackcm::RemotePlaybackStream1StateChanged(RMPB_STATE oldState, RMPB_STATE newState) {
    const playback::StateShow show = playback::ShowForState(newState);
    // A text from the language table wins over a fixed one; a state with neither empties the line.
    const std::string text = show.textId ? siLang1(show.textId) : show.fixedText ? show.fixedText : std::string();
    ShowStatusText(text, show.ms);
    // A negative number means the state has no icon of its own, and the last one stays.
    if (show.picture >= 0) SetStatusIcon(show.picture);
    COMBOBOX_Server->setEnabled(show.serverListEnabled);
    if (newState == RMPB_STATE_PAUSE) {
        if (oldState == RMPB_STATE_CONNECTING) FirstBinding();
        ShowAudioButton();
        LoadHourTree();
        LoadMinuteMaps();
        SCROLLBAR_timamapChange();
    }
    ShowPlaySpeed();
}

// Decides what a newly opened DVR shows. A position from DefaultServer is used once and its flag
// cleared, so opening a DVR after that starts with camera 0. ShownCameras lists camera 0 only when
// it has recordings, though the view is bound to it either way.
void Thxrplaybackcm::FirstBinding() {
    if (RequestedPosition.pending) {
        PlayRequestedPosition();
        RequestedPosition.pending = false;
        return;
    }
    ShownCameras.clear();
    if (CameraHasRecords(0)) ShownCameras.push_back(0);
    if (!CMultiChannelPlaybackView1) return;
    CMultiChannelPlaybackView1->ClearPlaybackStream(RemotePlaybackStream1.get());
    // Bound even without recordings, so its pictures show once there are.
    CMultiChannelPlaybackView1->SetPlaybackStream(RemotePlaybackStream1.get(), 0);
}

// Asks the stream on each call. A failed query, a negative number and a camera past the end of the
// answer all count as having no recordings.
bool Thxrplaybackcm::CameraHasRecords(long camera) {
    std::vector<long> permission;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->CameraPermission(&permission))) return false;
    return camera >= 0 && static_cast<std::size_t>(camera) < permission.size() &&
           permission[static_cast<std::size_t>(camera)] != 0;
}

// Sets day, camera, hour and minute from the request and seeks last, when all parts of the
// position are in place. A camera without recordings leaves ShownCameras empty and the view
// unbound, but day and time are still set. Working on a copy keeps the request whole while the
// calendar's handler runs.
void Thxrplaybackcm::PlayRequestedPosition() {
    const playback::RequestedPosition r = RequestedPosition;
    FCalendar1->SetDate(r.year2000, r.month, r.day);
    FCalendar1DrawGrid1Click();
    ShownCameras.clear();
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->ClearPlaybackStream(RemotePlaybackStream1.get());
    if (CameraHasRecords(r.camera)) {
        ShownCameras.push_back(r.camera);
        if (CMultiChannelPlaybackView1) {
            CMultiChannelPlaybackView1->SetPlaybackStream(RemotePlaybackStream1.get(), r.camera);
            CMultiChannelPlaybackView1->SetPosCH(0, r.camera);
        }
    }
    CurrentHour = std::to_string(r.hour);
    CurrentMinute = r.minute;
    TRACKBAR_Track->setValue(r.minute);
    LoadMinuteMaps();
    SCROLLBAR_timamapChange();
    SeekToSelection();
}

// Drops the stream's old bindings, then gives the cameras positions in list order: a list of 2 and
// 5 puts camera 2 at position 0 and camera 5 at position 1. An empty list leaves the stream
// unbound.
void Thxrplaybackcm::BindCameras(const std::vector<long>& cameras) {
    if (!CMultiChannelPlaybackView1) return;
    CMultiChannelPlaybackView1->ClearPlaybackStream(RemotePlaybackStream1.get());
    long position = 0;
    for (long camera : cameras) {
        CMultiChannelPlaybackView1->SetPlaybackStream(RemotePlaybackStream1.get(), camera);
        CMultiChannelPlaybackView1->SetPosCH(position++, camera);
    }
}

// Follows the playing time. The label changes with each event, the bar and the maps only when
// minute or hour differ: going from 09:59 to 10:00 sets the bar to 0, selects hour 10 and loads
// its minute maps. A time that cannot be converted changes nothing.
void Thxrplaybackcm::RemotePlaybackStream1PlayTimeInfo(DATE playTime) {
    const std::optional<playback::PlayTime> t = playback::PlayTimeOf(playTime);
    if (!t) return;
    LABEL_Time->setText(QString::fromStdString(t->label));
    if (t->minute != CurrentMinute) {
        // The bar stays where the operator holds it.
        if (!trackDragging_) TRACKBAR_Track->setValue(t->minute);
        // Kept up to date even while the bar is held, so after its release the bar is next moved
        // here when the minute changes.
        CurrentMinute = t->minute;
    }
    if (t->hour != CurrentHourNumber()) {
        CurrentHour = std::to_string(t->hour);
        SelectCurrentHour();
        LoadMinuteMaps();
    }
}

// Queues the error instead of showing it, so that several in a row do not overwrite each other;
// OnTimer takes them out one at a time. A status without a text is dropped. Cameras count from 0
// but are shown from 1, so camera 3 reads CAM:4.
void Thxrplaybackcm::RemotePlaybackStream1ErrorInfo(long camera, ORRIN_STATUS status) {
    const char* id = playback::ErrorTextId(status);
    if (!id) return;
    // Widened before 1 is added, so the largest camera number does not overflow where long has 32
    // bits.
    ErrorTextQueue.Push(siLang1.Format("IDS_103", {std::to_string(static_cast<long long>(camera) + 1)}) + " " +
                        siLang1(id));
}

// --- status line and timers ---

void Thxrplaybackcm::SetTimerRunning(UINT_PTR id, unsigned ms, bool running) {
    // timerRunning_ records what the hidden window was told, for IsTimerRunning to read. Timers
    // therefore have to be started and stopped through this method. ms is not used when stopping.
    if (running) {
        window_->SetTimer(id, ms);
    } else {
        window_->KillTimer(id);
    }
    if (id < timerRunning_.size()) timerRunning_[id] = running;
}

bool Thxrplaybackcm::IsTimerRunning(UINT_PTR id) const { return id < timerRunning_.size() && timerRunning_[id]; }

// ms is how long the text stays, and -1 keeps it until another text replaces it. The old timer is
// stopped in both cases, since it would otherwise clear the new text when the old one's time is
// up. Other negative values count as 0.
void Thxrplaybackcm::ShowStatusText(const std::string& text, int ms) {
    if (ms == -1) {
        SetTimerRunning(TIMER_ClearStatusText, 0, false);
    } else {
        SetTimerRunning(TIMER_ClearStatusText, 0, false);
        SetTimerRunning(TIMER_ClearStatusText, static_cast<unsigned>(std::max(ms, 0)), true);
    }
    LABEL_ServerStatus->setText(QString::fromStdString(text));
}

void Thxrplaybackcm::SetStatusIcon(int n) {
    IMAGE_Status->SetNormalImage(controls::SkinImage("playback/status_" + std::to_string(n)));
    IMAGE_Status->Draw();
}

// Window timers fire again until they are killed, so the one-shot timers stop themselves here.
// TIMER_ErrorInfoPool is left running to empty the queue step by step.
void Thxrplaybackcm::OnTimer(UINT_PTR id) {
    switch (id) {
    case TIMER_ClearStatusText:
        LABEL_ServerStatus->clear();
        SetTimerRunning(id, 0, false);
        break;
    case TIMER_ErrorInfoPool:
        // The display time equals the timer's period, so a waiting error follows about when the
        // one before it runs out.
        if (std::optional<std::string> text = ErrorTextQueue.Pop()) ShowStatusText(*text, 2000);
        break;
    case TIMER_Zoom:
        PANEL_Zoom->hide();
        SetTimerRunning(id, 0, false);
        break;
    case TIMER_WindowZoom: SetTimerRunning(id, 0, false); break;
    default: break;
    }
}

// Reads the speed back from the stream, so the label shows what is in force rather than what was
// asked for. A code without a label leaves the old text.
void Thxrplaybackcm::ShowPlaySpeed() {
    RMPB_PLAY_SPEED code = RMPB_PLAY_SPEED_RATE_1_000;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->get_PlaySpeed(&code))) return;
    if (const char* label = playback::PlaySpeedLabel(code)) LABEL_PlaySpeed->setText(label);
}

// --- buttons ---

void Thxrplaybackcm::IMAGEBTN_PlayClick() {
    if (RemotePlaybackStream1) RemotePlaybackStream1->Play();
}

void Thxrplaybackcm::IMAGEBTN_PauseClick() {
    if (RemotePlaybackStream1) RemotePlaybackStream1->Pause();
}

// Speeds are stepped by code: one less is a step slower, and IMAGEBTN_FastClick adds one. The step
// starts from the stream's current speed, and if that cannot be read nothing is changed.
void Thxrplaybackcm::IMAGEBTN_SlowClick() {
    RMPB_PLAY_SPEED code = RMPB_PLAY_SPEED_RATE_1_000;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->get_PlaySpeed(&code))) return;
    // Not bounded here: the stream maps codes outside its table.
    RemotePlaybackStream1->put_PlaySpeed(static_cast<RMPB_PLAY_SPEED>(code - 1));
    ShowPlaySpeed();
}

void Thxrplaybackcm::IMAGEBTN_FastClick() {
    RMPB_PLAY_SPEED code = RMPB_PLAY_SPEED_RATE_1_000;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->get_PlaySpeed(&code))) return;
    RemotePlaybackStream1->put_PlaySpeed(static_cast<RMPB_PLAY_SPEED>(code + 1));
    ShowPlaySpeed();
}

void Thxrplaybackcm::SetAudioButtonDown(bool down) {
    IMAGEBTN_Audio->SetDown(down);
    IMAGEBTN_Audio->Draw();
}

// A button that is down means sound off. It comes up only when the view's audio is not closed,
// ExclusiveMode is 1 and the DVR's version reaches kAudioApiVersion. With no DVR selected the
// version counts as 0, and without a view the audio counts as open.
void Thxrplaybackcm::ShowAudioButton() {
    AUDIO_STATUS status = AUDIO_STATUS_OPEN;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->get_AudioStatus(&status);
    const PLAYBACK_SERVER* server = SelectedServer();
    const int version = server ? server->apiVersion : 0;
    if (status == AUDIO_STATUS_CLOSE) {
        SetAudioButtonDown(true);
    } else if (ExclusiveMode == 1) {
        SetAudioButtonDown(version < playback::kAudioApiVersion);
    } else {
        SetAudioButtonDown(true);
    }
}

void Thxrplaybackcm::IMAGEBTN_AudioClick() {
    const PLAYBACK_SERVER* server = SelectedServer();
    // The click is ignored unless audio can be used: ExclusiveMode 1 and a version that is high
    // enough. After that, pressing the button down closes the audio and releasing it opens the
    // audio.
    if (ExclusiveMode != 1 || !server || server->apiVersion < playback::kAudioApiVersion) return;
    const bool down = !IMAGEBTN_Audio->Down();
    SetAudioButtonDown(down);
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->put_AudioStatus(down ? AUDIO_STATUS_CLOSE : AUDIO_STATUS_OPEN);
}

// Moves the view to the split that follows the present one; without a view it starts from one
// window. The mode is saved so that ApplyCameraSelection can set it again. The loop starts at 1,
// so the first track and its label keep their visibility at every split.
void Thxrplaybackcm::BUTTON_splitmodeClick() {
    long windows = 1;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->GetSplitWindows(&windows);
    const playback::SplitStep step = playback::NextSplit(windows);
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->ChangeScreenMode(step.screenMode);
    SavedScreenMode = step.screenMode;
    SCROLLBAR_timamap->setVisible(step.scrollBarVisible);
    for (std::size_t k = 1; k < IMAGE_Track.size(); ++k) {
        IMAGE_Track[k]->setVisible(step.moreTracksVisible);
        LABEL_ch[k]->setVisible(step.moreTracksVisible);
    }
    // Zoom needs a single position.
    PANEL_DigitalZoomNoSupport->show();
    PANEL_DigitalZoom->hide();
    ErrorTextQueue.Clear();
}

void Thxrplaybackcm::IMAGEBTN_FullscreenClick() {
    // The button disappears with its panel, so the way back is a press in the view: its mouse
    // handler shows both panels again.
    if (FullScreen) return;
    // The view fills the window once the panels around it are gone.
    PANEL_Bottom->hide();
    PANEL_Right->hide();
    FullScreen = true;
}

void Thxrplaybackcm::IMAGEBTN_MinimizeClick() { showMinimized(); }

// Shows or hides the panel near the window's lower right corner. The place is worked out on each
// click, as the window's size may have changed: a 1000 x 700 window and a 160 x 46 panel give 822,
// 597. Once shown, it hides after three seconds unless mouse moves over it restart the timer.
void Thxrplaybackcm::IMAGEBTN_ZoomClick() {
    PANEL_Zoom->move(width() - PANEL_Zoom->width() - 18, height() - PANEL_Zoom->height() - 57);
    PANEL_Zoom->setVisible(!PANEL_Zoom->isVisible());
    if (PANEL_Zoom->isVisible()) {
        PANEL_Zoom->raise();
        SetTimerRunning(TIMER_Zoom, 3000, true);
    }
}

// Takes over a new choice of cameras and hour and starts at minute 0. Cameras, hour and minute are
// set before the tree and the maps are loaded, and the seek comes last, when the controls agree
// with the new position.
void Thxrplaybackcm::ApplyCameraSelection(const std::vector<long>& cameras, int hour) {
    ShownCameras = cameras;
    BindCameras(cameras);
    CurrentHour = std::to_string(hour);
    TRACKBAR_Track->setValue(0);
    CurrentMinute = 0;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->ChangeScreenMode(SavedScreenMode);
    LoadHourTree();
    LoadMinuteMaps();
    SelectCurrentHour();
    SCROLLBAR_timamapChange();
    SeekToSelection();
}

// Opens the download dialog for the selected DVR, with the calendar's date and the cameras shown.
// Playback is paused first and is not resumed here afterwards.
void Thxrplaybackcm::IMAGEBTN_SaveClick() {
    const PLAYBACK_SERVER* server = SelectedServer();
    if (!server) return;
    if (RemotePlaybackStream1) RemotePlaybackStream1->Pause();
    const cams& names = Servers.CameraNames(COMBOBOX_Server->currentIndex());
    const std::vector<std::string> cameraNames(names.name.begin(),
                                               names.name.begin() + std::clamp(names.count, 0, playback::kMaxCameras));
    // On the heap: the playback window may close while the dialog runs.
    cmsmain::OwnedDialog<TFORM_Download> dialog(this, server->host, server->port, server->user, server->password,
                                                FCalendar1->DateText(), ShownCameras, cameraNames);
    dialog->SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(*dialog);
}

void Thxrplaybackcm::IMAGEBTN_CloseClick() { close(); }

void Thxrplaybackcm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Maximised means the whole screen, also where no window manager is
    // there to do it.
    if ((windowState() & Qt::WindowMaximized) && screen()) setGeometry(screen()->availableGeometry());
}

// Closing only pauses the stream; the destructor is what stops it. The event query window is
// deleted and its pointer cleared, so a second close has nothing to delete.
void Thxrplaybackcm::closeEvent(QCloseEvent* event) {
    if (EventQueryWindow) {
        delete EventQueryWindow;
        EventQueryWindow = nullptr;
    }
    if (RemotePlaybackStream1) RemotePlaybackStream1->Pause();
    event->accept();
}

// Watches the zoom panel, the minute bar and the view. Only view events that PlaybackViewWndProc
// takes are stopped here; the others go on to their widget.
bool Thxrplaybackcm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PANEL_Zoom && event->type() == QEvent::MouseMove && PANEL_Zoom->isVisible()) {
        SetTimerRunning(TIMER_Zoom, 3000, true);
    }
    if (watched == TRACKBAR_Track && event->type() == QEvent::FocusIn) BUTTON_Clearfocus->setFocus();
    if (watched == ViewWidget && ViewWidget && PlaybackViewWndProc(event)) return true;
    return QWidget::eventFilter(watched, event);
}

// --- the view's events ---

void Thxrplaybackcm::CMultiChannelPlaybackView1MouseDown(long, long channel) {
    // A press in the view ends full screen first and then opens a menu in the same call:
    // de-interlacing in mode 0, otherwise the menu that fits the zoom or time map page.
    if (FullScreen) {
        PANEL_Bottom->show();
        PANEL_Right->show();
        FullScreen = false;
    }
    if (ExclusiveMode == 0) {
        if (!InCameraRange(channel)) return;
        // popup returns at once, so the camera is remembered for the menu's actions, which run
        // later.
        DeinterlaceTarget = channel;
        PopupMenu_Deinterlace->popup(QCursor::pos());
        return;
    }
    if (ZoomTabShowing()) {
        POPUPMENU_DigitalZoom->popup(QCursor::pos());
    } else {
        POPUPMENU_Timemap->popup(QCursor::pos());
    }
}

// Stores the mode, which the audio, mouse and image handlers read. The audio button is released
// only in mode 1 on a DVR with a high enough version; otherwise its tool tip tells the operator
// what audio needs.
void Thxrplaybackcm::CMultiChannelPlaybackView1Exclusive(long channel, long mode) {
    if (ViewWidget) ViewWidget->update();
    ExclusiveMode = static_cast<int>(mode);
    const PLAYBACK_SERVER* server = SelectedServer();
    const bool audio = mode == 1 && server && server->apiVersion >= playback::kAudioApiVersion;
    SetAudioButtonDown(!audio);
    IMAGEBTN_Audio->setToolTip(siLang1.q(audio ? "IDS_120" : "IDS_121"));
    ZoomExclusive(channel, mode);
}

void Thxrplaybackcm::CMultiChannelPlaybackView1ReceivedImage(long camera, const DEVICE_IMAGE& image) {
    // The thumbnail shows one camera, so pictures of other cameras, or outside mode 1, are passed
    // over.
    if (ExclusiveMode != 1 || camera != ZoomCamera) return;
    TFRAME_DigitalZoom1->DrawImage(image.Image);
}

// The ticks come from DeinterlaceFlags, the window's own record, and not from the stream.
void Thxrplaybackcm::Deinterlace_PlaybackClick() {
    if (!InCameraRange(DeinterlaceTarget)) return;
    const bool on = DeinterlaceFlags[static_cast<std::size_t>(DeinterlaceTarget)] == 1;
    Enable1->setChecked(on);
    Disable1->setChecked(!on);
}

// A checkable action flips its tick when chosen, so picking Enable twice would clear it. Setting
// both actions here keeps exactly one ticked. The flag is stored even without a stream and is what
// the menu shows the next time it opens.
void Thxrplaybackcm::Enable1Click() {
    if (!InCameraRange(DeinterlaceTarget)) return;
    Enable1->setChecked(true);
    Disable1->setChecked(false);
    DeinterlaceFlags[static_cast<std::size_t>(DeinterlaceTarget)] = 1;
    if (RemotePlaybackStream1)
        RemotePlaybackStream1->put_CameraDeinterlace(DeinterlaceTarget, CAMERA_DEINTERLACE_EVEN_ONLY);
}

// The counterpart of Enable1Click, with the same explicit ticks. Flag and stream have to change
// together, because the menu presents the flag as the camera's state.
void Thxrplaybackcm::Disable1Click() {
    if (!InCameraRange(DeinterlaceTarget)) return;
    Enable1->setChecked(false);
    Disable1->setChecked(true);
    DeinterlaceFlags[static_cast<std::size_t>(DeinterlaceTarget)] = 0;
    if (RemotePlaybackStream1) RemotePlaybackStream1->put_CameraDeinterlace(DeinterlaceTarget, CAMERA_DEINTERLACE_DISABLE);
}
