#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "platform/ConnectionPoint.h"
#include "tovik/records/DownloadRecord.h"
#include "tovik/records/QueryRecordList.h"
#include "tovik/view/SingleChannelPlaybackView.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

Q_LOGGING_CATEGORY(lcDownloadDialog, "velmora.playback.download")

namespace dl = playback::download;

namespace {

void RegisterDownloadTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts(
            "TFORM_Download",
            {{"IDS_0", "Please Select File to Download"},
             {"IDS_1", "Select Directory"},
             {"IDS_2", "There is a duplicate sub-direcoty in your selected directory.\nDo you want to continue downloading?"},
             {"IDS_3", "Can't save files to this device.\nPlease select other device."},
             {"IDS_9", "Query Ready"},
             {"IDS_10", "Connecting..."},
             {"IDS_11", "Can not get any list!"},
             {"IDS_12", "Query Event"},
             {"IDS_13", "No Query List"},
             {"IDS_14", "Get Query List Finished"},
             {"IDS_15", "Network Error!"},
             {"IDS_16", "Unkown Error! Close this window soon."},
             {"IDS_17", "Unknow Error!"}});
    });
}

constexpr const char* kDownloadEvent = "Download Event";

// Two digits of the day text from `at`; 0 when it is shorter.
long DayPart(const std::string& dayText, std::size_t at) {
    return at + 2 <= dayText.size() ? std::atol(dayText.substr(at, 2).c_str()) : 0;
}

QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setStyleSheet("QTreeWidget { background: black; color: white; }");
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QScrollBar* MakeSpin(QWidget* parent, const char* name) {
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setFixedSize(16, 24);
    bar->setRange(0, 2);
    bar->setValue(1);
    return bar;
}

}  // namespace

namespace playback {

// The dialog's sink on the events of its query, download, stream and view;
// Detach before the dialog goes.
class DownloadEvents final
    : public platform::ComObject<DownloadEvents, _IQueryRecordListEvents, _IDownloadRecordEvents,
                                 _IRemotePlaybackStreamEvents, _ISingleChannelPlaybackViewEvents> {
public:
    explicit DownloadEvents(TFORM_Download* form) : form_(form) {}
    void Detach() { form_ = nullptr; }

    HRESULT OnStatus(QUERY_LIST_STATUS status) override {
        if (form_) form_->QueryRecordList1Status(status);
        return S_OK;
    }
    HRESULT OnStatus(DL_RECORD_STATUS status) override {
        if (form_) form_->DownloadRecord1Status(status);
        return S_OK;
    }
    HRESULT OnRecevieBytes(long bytes) override {
        if (form_) form_->DownloadRecord1RecevieBytes(bytes);
        return S_OK;
    }
    HRESULT OnStateChanged(RMPB_STATE oldState, RMPB_STATE newState) override {
        if (form_) form_->PlaybackStreamStateChanged(oldState, newState);
        return S_OK;
    }
    HRESULT OnPlayTimeInfo(DATE) override { return S_OK; }
    HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED) override { return S_OK; }
    HRESULT OnFrameReady() override { return S_OK; }
    HRESULT OnErrorInfo(long, ORRIN_STATUS) override { return S_OK; }
    HRESULT OnDownloadStatus(DOWNLOAD_EXECSTATE status) override {
        if (form_) form_->DownloadViewDownloadStatus(status);
        return S_OK;
    }

private:
    TFORM_Download* form_;
};

}  // namespace playback

TFORM_Download::TFORM_Download(QWidget* owner, const std::string& host, int port, const std::string& user,
                               const std::string& password, const std::string& dayText,
                               const std::vector<long>& shownCameras, const std::vector<std::string>& cameraNames)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      CameraNames(cameraNames),
      ShownCameras(shownCameras),
      DayText(dayText),
      Host(host),
      Port(port),
      UserName(user),
      Password(password) {
    RegisterDownloadTexts();
    setObjectName("FORM_Download");
    setWindowTitle("Change Downloaded Mode");
    events_ = platform::MakeComObject<playback::DownloadEvents>(this);
    QueryRecordList1 = platform::MakeComObject<QueryRecordList>();
    DownloadRecord1 = platform::MakeComObject<DownloadRecord>();
    auto view = platform::MakeComObject<SingleChannelPlaybackView>();
    SINGALCHANNELPLAYBACKVIEW_DownloadView = view;
    DownloadViewWidget = view ? view->widget() : nullptr;
    DWORD cookie = 0;
    if (QueryRecordList1)
        platform::AdviseSink(QueryRecordList1.get(), DIID__IQueryRecordListEvents,
                             static_cast<_IQueryRecordListEvents*>(events_.get()), &cookie);
    if (DownloadRecord1)
        platform::AdviseSink(DownloadRecord1.get(), DIID__IDownloadRecordEvents,
                             static_cast<_IDownloadRecordEvents*>(events_.get()), &cookie);
    if (SINGALCHANNELPLAYBACKVIEW_DownloadView)
        platform::AdviseSink(SINGALCHANNELPLAYBACKVIEW_DownloadView.get(), DIID__ISingleChannelPlaybackViewEvents,
                             static_cast<_ISingleChannelPlaybackViewEvents*>(events_.get()), &cookie);
    BuildControls();
    if (owner) move(owner->geometry().center() - rect().center());
}

TFORM_Download::~TFORM_Download() {
    events_->Detach();
    if (SINGALCHANNELPLAYBACKVIEW_DownloadView) SINGALCHANNELPLAYBACKVIEW_DownloadView->SetPlaybackStream(nullptr, 0);
    // The view's widget belongs to the view's object.
    if (DownloadViewWidget) DownloadViewWidget->setParent(nullptr);
    SINGALCHANNELPLAYBACKVIEW_DownloadView.reset();
    for (auto& stream : streams_) {
        // A capture nobody finished leaves nothing behind.
        stream->AbortDownloadVq5();
        stream->Stop();
    }
    streams_.clear();
    RangeStream.reset();
    // Releasing the download object ends a transfer and removes its
    // temporary file.
    DownloadRecord1.reset();
    QueryRecordList1.reset();
}

void TFORM_Download::AdviseStream(IRemotePlaybackStream* stream) {
    DWORD cookie = 0;
    platform::AdviseSink(stream, DIID__IRemotePlaybackStreamEvents,
                         static_cast<_IRemotePlaybackStreamEvents*>(events_.get()), &cookie);
}

// --- building the form ---

void TFORM_Download::BuildControls() {
    // White text for the dialog's own labels only: a rule for every QLabel
    // would reach the boxes and the folder chooser opened over the dialog.
    setStyleSheet("QDialog#FORM_Download { background: black; } "
                  "QWidget#PANEL_MonoDownload QLabel, QWidget#PANEL_DownloadStatus QLabel, "
                  "QLabel#LABEL_Waiting { color: white; }");
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);

    PANEL_MutilDownload = new QWidget(this);
    PANEL_MutilDownload->setObjectName("PANEL_MutilDownload");
    auto* files = new QVBoxLayout(PANEL_MutilDownload);
    auto* filesTop = new QHBoxLayout;
    COMBOBOX_CamName = new QComboBox(PANEL_MutilDownload);
    COMBOBOX_CamName->setObjectName("COMBOBOX_CamName");
    BITBTN_ChangeMode1 = new QPushButton("Change Downloaded Mode", PANEL_MutilDownload);
    BITBTN_ChangeMode1->setObjectName("BITBTN_ChangeMode1");
    filesTop->addWidget(COMBOBOX_CamName, 1);
    filesTop->addWidget(BITBTN_ChangeMode1);
    files->addLayout(filesTop);
    LISTVIEW_Channel = MakeList(PANEL_MutilDownload, "LISTVIEW_Channel",
                                {"", "Filename", "Date", "Start Time", "End Time", "Size(KB)"});
    files->addWidget(LISTVIEW_Channel, 1);

    PANEL_MonoDownload = new QWidget(this);
    PANEL_MonoDownload->setObjectName("PANEL_MonoDownload");
    PANEL_MonoDownload->hide();
    auto* range = new QGridLayout(PANEL_MonoDownload);
    ComboBox_CameraName = new QComboBox(PANEL_MonoDownload);
    ComboBox_CameraName->setObjectName("ComboBox_CameraName");
    COMBOBOX_DownloadType = new QComboBox(PANEL_MonoDownload);
    COMBOBOX_DownloadType->setObjectName("COMBOBOX_DownloadType");
    COMBOBOX_DownloadType->addItems({"VQ5", "AVI"});
    COMBOBOX_DownloadType->setCurrentIndex(0);
    COMBOBOX_DownloadType->hide();
    BITBTN_ChangeMode2 = new QPushButton("Change Downloaded Mode", PANEL_MonoDownload);
    BITBTN_ChangeMode2->setObjectName("BITBTN_ChangeMode2");
    LISTVIEW_MonoDownload = MakeList(PANEL_MonoDownload, "LISTVIEW_MonoDownload", {"Start Time", "End Time"});
    auto edit = [&](const char* name, const char* text) {
        auto* e = new QLineEdit(text, PANEL_MonoDownload);
        e->setObjectName(name);
        e->setFixedWidth(48);
        return e;
    };
    EDIT_StartTimeHour = edit("EDIT_StartTimeHour", "0");
    EDIT_StartTimeMin = edit("EDIT_StartTimeMin", "0");
    EDIT_Interval = edit("EDIT_Interval", "1");
    SCROLLBAR_StartTimeHour = MakeSpin(PANEL_MonoDownload, "SCROLLBAR_StartTimeHour");
    SCROLLBAR_StartTimeMin = MakeSpin(PANEL_MonoDownload, "SCROLLBAR_StartTimeMin");
    SCROLLBAR_Interval = MakeSpin(PANEL_MonoDownload, "SCROLLBAR_Interval");
    LABEL_EndTime = new QLabel("00:01", PANEL_MonoDownload);
    LABEL_EndTime->setObjectName("LABEL_EndTime");
    auto caption = [&](const char* text) { return new QLabel(text, PANEL_MonoDownload); };
    range->addWidget(caption("Select Camera:"), 0, 0);
    range->addWidget(ComboBox_CameraName, 0, 1, 1, 3);
    range->addWidget(COMBOBOX_DownloadType, 0, 4);
    range->addWidget(BITBTN_ChangeMode2, 0, 5);
    range->addWidget(caption("Start Time:"), 1, 0);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(EDIT_StartTimeHour);
    startRow->addWidget(SCROLLBAR_StartTimeHour);
    startRow->addWidget(new QLabel(":", PANEL_MonoDownload));
    startRow->addWidget(EDIT_StartTimeMin);
    startRow->addWidget(SCROLLBAR_StartTimeMin);
    startRow->addStretch();
    range->addLayout(startRow, 1, 1, 1, 3);
    range->addWidget(caption("Interval:"), 2, 0);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(EDIT_Interval);
    intervalRow->addWidget(SCROLLBAR_Interval);
    intervalRow->addStretch();
    range->addLayout(intervalRow, 2, 1, 1, 3);
    range->addWidget(caption("End Time:"), 3, 0);
    range->addWidget(LABEL_EndTime, 3, 1);
    range->addWidget(LISTVIEW_MonoDownload, 4, 0, 1, 3);
    if (DownloadViewWidget) {
        DownloadViewWidget->setObjectName("SINGALCHANNELPLAYBACKVIEW_DownloadView");
        DownloadViewWidget->setParent(PANEL_MonoDownload);
        DownloadViewWidget->setMinimumSize(320, 240);
        DownloadViewWidget->hide();
        range->addWidget(DownloadViewWidget, 4, 3, 1, 3);
    }

    PANEL_DownloadStatus = new QWidget(this);
    PANEL_DownloadStatus->setObjectName("PANEL_DownloadStatus");
    PANEL_DownloadStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    PANEL_DownloadStatus->hide();
    auto* status = new QGridLayout(PANEL_DownloadStatus);
    LABEL_DownloadStatus = new QLabel("Downloading.....", PANEL_DownloadStatus);
    LABEL_DownloadStatus->setObjectName("LABEL_DownloadStatus");
    LABEL_TotalDownloadStatus = new QLabel("(0/0)", PANEL_DownloadStatus);
    LABEL_TotalDownloadStatus->setObjectName("LABEL_TotalDownloadStatus");
    LABEL_FileDownloadStatus = new QLabel("0%", PANEL_DownloadStatus);
    LABEL_FileDownloadStatus->setObjectName("LABEL_FileDownloadStatus");
    PROGRESSBAR_FileProgress = new QProgressBar(PANEL_DownloadStatus);
    PROGRESSBAR_FileProgress->setObjectName("PROGRESSBAR_FileProgress");
    PROGRESSBAR_TotalProgress = new QProgressBar(PANEL_DownloadStatus);
    PROGRESSBAR_TotalProgress->setObjectName("PROGRESSBAR_TotalProgress");
    for (QProgressBar* bar : {PROGRESSBAR_FileProgress, PROGRESSBAR_TotalProgress}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    status->addWidget(LABEL_DownloadStatus, 0, 0);
    status->addWidget(LABEL_FileDownloadStatus, 0, 1);
    status->addWidget(PROGRESSBAR_FileProgress, 1, 0, 1, 2);
    status->addWidget(LABEL_TotalDownloadStatus, 2, 1);
    status->addWidget(PROGRESSBAR_TotalProgress, 3, 0, 1, 2);

    auto* bottom = new QHBoxLayout;
    LABEL_Waiting = new QLabel("Waiting...", this);
    LABEL_Waiting->setObjectName("LABEL_Waiting");
    BUTTON_SelAll = new QPushButton("Select All", this);
    BUTTON_SelAll->setObjectName("BUTTON_SelAll");
    BUTTON_SelNone = new QPushButton("Select None", this);
    BUTTON_SelNone->setObjectName("BUTTON_SelNone");
    auto button = [&](const char* name, const char* skin, const char* hint) {
        auto* b = new TImageBtn(this);
        b->setObjectName(name);
        controls::LoadButtonSkin(*b, std::string("playback/") + skin);
        b->SetStretch(true);
        b->setFixedSize(36, 36);
        b->setToolTip(hint);
        return b;
    };
    IMAGEBTN_Save = button("IMAGEBTN_Save", "save", "Save");
    IMAGEBUTTON_Exit = button("IMAGEBUTTON_Exit", "close", "Exit");
    bottom->addWidget(LABEL_Waiting, 1);
    bottom->addWidget(BUTTON_SelAll);
    bottom->addWidget(BUTTON_SelNone);
    bottom->addWidget(IMAGEBTN_Save);
    bottom->addWidget(IMAGEBUTTON_Exit);

    layout->addWidget(PANEL_MutilDownload, 1);
    layout->addWidget(PANEL_MonoDownload, 1);
    layout->addWidget(PANEL_DownloadStatus);
    // Room left when only the status panel shows.
    layout->addStretch(0);
    layout->addLayout(bottom);

    // The handlers.
    connect(COMBOBOX_CamName, &QComboBox::activated, this, [this] { COMBOBOX_CamNameChange(); });
    connect(ComboBox_CameraName, &QComboBox::activated, this, [this] { ComboBox_CameraNameChange(); });
    connect(BITBTN_ChangeMode1, &QPushButton::clicked, this, [this] { POPUPMENU_ChangeModeClick(); });
    connect(BITBTN_ChangeMode2, &QPushButton::clicked, this, [this] { POPUPMENU_ChangeModeClick(); });
    connect(BUTTON_SelAll, &QPushButton::clicked, this, [this] { BUTTON_SelAllClick(); });
    connect(BUTTON_SelNone, &QPushButton::clicked, this, [this] { BUTTON_SelNoneClick(); });
    IMAGEBTN_Save->OnClick = [this](QObject*) { IMAGEBTN_SaveClick(); };
    IMAGEBUTTON_Exit->OnClick = [this](QObject*) { IMAGEBUTTON_ExitClick(); };
    connect(EDIT_StartTimeHour, &QLineEdit::textChanged, this, [this] { EDIT_StartTimeHourChange(); });
    connect(EDIT_StartTimeMin, &QLineEdit::textChanged, this, [this] { EDIT_StartTimeMinChange(); });
    connect(EDIT_Interval, &QLineEdit::textChanged, this, [this] { EDIT_IntervalChange(); });
    auto spin = [](QScrollBar* bar, std::function<void(dl::Spin)> handler) {
        QObject::connect(bar, &QScrollBar::actionTriggered, bar, [bar, handler](int action) {
            // The upper arrow is the step towards the bar's minimum.
            const dl::Spin code = action == QAbstractSlider::SliderSingleStepSub   ? dl::Spin::LineUp
                                  : action == QAbstractSlider::SliderSingleStepAdd ? dl::Spin::LineDown
                                                                                   : dl::Spin::Other;
            handler(code);
            // The bar only stands for its arrows.
            QMetaObject::invokeMethod(bar, [bar] { bar->setValue(1); }, Qt::QueuedConnection);
        });
    };
    spin(SCROLLBAR_StartTimeHour, [this](dl::Spin c) { SCROLLBAR_StartTimeHourScroll(c); });
    spin(SCROLLBAR_StartTimeMin, [this](dl::Spin c) { SCROLLBAR_StartTimeMinScroll(c); });
    spin(SCROLLBAR_Interval, [this](dl::Spin c) { SCROLLBAR_IntervalScroll(c); });
    connect(LISTVIEW_MonoDownload, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { LISTVIEW_MonoDownloadSelectItem(item); });
}

void TFORM_Download::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFORM_Download::reject() {
    // Escape does not close it: only Exit does, or the end of a batch.
    if (closing_) QDialog::reject();
}

std::string TFORM_Download::ExitHint() const { return IMAGEBUTTON_Exit->toolTip().toStdString(); }

std::vector<int> TFORM_Download::CheckedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < LISTVIEW_Channel->topLevelItemCount(); ++i) {
        if (LISTVIEW_Channel->topLevelItem(i)->checkState(0) == Qt::Checked) rows.push_back(i);
    }
    return rows;
}

// --- the list ---

void TFORM_Download::FormShow() {
    IMAGEBTN_Save->setEnabled(false);
    BUTTON_SelAll->setEnabled(false);
    BUTTON_SelNone->setEnabled(false);
    for (const std::string& name : CameraNames) {
        COMBOBOX_CamName->addItem(QString::fromStdString(name));
        ComboBox_CameraName->addItem(QString::fromStdString(name));
    }
    COMBOBOX_CamName->setCurrentIndex(0);
    ComboBox_CameraName->setCurrentIndex(0);
    CurrentCamera = 0;
    if (QueryRecordList1) QueryRecordList1->ConnectTo(Host, Port, UserName, Password);
    AskList();
}

void TFORM_Download::AskList() {
    if (QueryRecordList1)
        QueryRecordList1->QueryList(std::max(0, COMBOBOX_CamName->currentIndex()), DayText, 0, 0, 0, 23, 59, 59);
}

void TFORM_Download::COMBOBOX_CamNameChange() {
    if (COMBOBOX_CamName->currentIndex() == CurrentCamera) return;
    CurrentCamera = COMBOBOX_CamName->currentIndex();
    ComboBox_CameraName->setCurrentIndex(CurrentCamera);
    AskList();
}

void TFORM_Download::ComboBox_CameraNameChange() {
    if (ComboBox_CameraName->currentIndex() == CurrentCamera) return;
    CurrentCamera = ComboBox_CameraName->currentIndex();
    COMBOBOX_CamName->setCurrentIndex(CurrentCamera);
    AskList();
}

void TFORM_Download::ShowFilePanel(bool files) {
    PANEL_MutilDownload->setVisible(files);
    BUTTON_SelAll->setVisible(files);
    BUTTON_SelNone->setVisible(files);
    PANEL_MonoDownload->setVisible(!files);
    COMBOBOX_DownloadType->setVisible(!files);
}

void TFORM_Download::POPUPMENU_ChangeModeClick() {
    const bool files = !PANEL_MutilDownload->isVisible();
    ShowFilePanel(files);
    m_Mode = files ? 1 : 0;
}

void TFORM_Download::BUTTON_SelAllClick() {
    for (int i = 0; i < LISTVIEW_Channel->topLevelItemCount(); ++i) LISTVIEW_Channel->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TFORM_Download::BUTTON_SelNoneClick() {
    for (int i = 0; i < LISTVIEW_Channel->topLevelItemCount(); ++i)
        LISTVIEW_Channel->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void TFORM_Download::DisableTimeControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{BUTTON_SelAll, BUTTON_SelNone, EDIT_Interval, EDIT_StartTimeHour,
                                                      EDIT_StartTimeMin, SCROLLBAR_Interval, SCROLLBAR_StartTimeHour,
                                                      SCROLLBAR_StartTimeMin})
        w->setEnabled(false);
}

void TFORM_Download::QueryRecordList1Status(QUERY_LIST_STATUS status) {
    switch (status) {
    case QUERY_LIST_INIT: LABEL_Waiting->setText(siLang1.q("IDS_9")); break;
    case QUERY_LIST_CONNECTING: LABEL_Waiting->setText(siLang1.q("IDS_10")); break;
    case QUERY_LIST_NO_LIST:
        LISTVIEW_Channel->clear();
        LISTVIEW_MonoDownload->clear();
        LABEL_Waiting->setText(siLang1.q("IDS_13"));
        DisableTimeControls();
        cmsmain::PostMessage(this, siLang1("IDS_11"), siLang1("IDS_12"));
        break;
    case QUERY_LIST_SUCESSFUL:
        for (QWidget* w : std::initializer_list<QWidget*>{COMBOBOX_CamName, ComboBox_CameraName, BUTTON_SelAll, BUTTON_SelNone})
            w->setEnabled(false);
        FillRecordLists();
        for (QWidget* w : std::initializer_list<QWidget*>{COMBOBOX_CamName, ComboBox_CameraName, BUTTON_SelAll,
                                                          BUTTON_SelNone, IMAGEBTN_Save, EDIT_Interval,
                                                          EDIT_StartTimeHour, EDIT_StartTimeMin, SCROLLBAR_Interval,
                                                          SCROLLBAR_StartTimeHour, SCROLLBAR_StartTimeMin})
            w->setEnabled(true);
        LABEL_Waiting->setText(siLang1.q("IDS_14"));
        break;
    case QUERY_LIST_ERR_NETWROK:
        LABEL_Waiting->setText(siLang1.q("IDS_15"));
        DisableTimeControls();
        // The box, and the close after it, come once the query's event is
        // over: the query goes with the window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QPointer<TFORM_Download> self(this);
                cmsmain::ShowMessage(this, siLang1("IDS_15"), siLang1("IDS_12"));
                if (!self) return;
                closing_ = true;
                done(QDialog::Rejected);
            },
            Qt::QueuedConnection);
        break;
    default:
        LABEL_Waiting->setText(siLang1.q("IDS_17"));
        DisableTimeControls();
        cmsmain::PostMessage(this, siLang1("IDS_16"), siLang1("IDS_12"));
        break;
    }
}

void TFORM_Download::FillRecordLists() {
    std::vector<std::string> names, starts;
    std::vector<long> sizes, playTimes;
    if (QueryRecordList1) QueryRecordList1->get_RecordList(&names, &sizes, &starts, &playTimes);
    LISTVIEW_Channel->clear();
    LISTVIEW_MonoDownload->clear();
    const QString date = QString::fromStdString(dl::DateColumnText(DayText));
    std::vector<dl::ListedTimes> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string s = dl::TimeOfStart(i < starts.size() ? starts[i] : std::string());
        const std::string e = dl::AddPlayTime(s, i < playTimes.size() ? playTimes[i] : 0);
        rows.push_back({s, e});
        new QTreeWidgetItem(LISTVIEW_MonoDownload, {QString::fromStdString(s), QString::fromStdString(e)});
        auto* item = new QTreeWidgetItem(LISTVIEW_Channel, {QString(), QString::fromStdString(names[i]), date,
                                                            QString::fromStdString(s), QString::fromStdString(e),
                                                            QString::number(i < sizes.size() ? sizes[i] : 0)});
        item->setCheckState(0, Qt::Unchecked);
    }
    // The DVR's order does not matter: the range runs from the earliest
    // start to the latest end.
    const dl::ListedTimes range = dl::RangeOf(rows);
    RangeStart = range.start;
    RangeEnd = range.end;
    const dl::RangeClock clock = Clock();
    SCROLLBAR_StartTimeHour->setToolTip(QString("%1..%2").arg(clock.hs).arg(clock.he));
    SetBox(EDIT_StartTimeHour, std::to_string(clock.hs));
    SetBox(EDIT_StartTimeMin, std::to_string(clock.ms));
}

// --- saving ---

void TFORM_Download::IMAGEBTN_SaveClick() {
    if (!IMAGEBTN_Save->isEnabled()) return;
    if (CheckedRows().empty()) {
        cmsmain::ShowMessage(this, siLang1("IDS_0"), "");
        return;
    }
    const std::optional<std::string> chosen = cmsmain::ChooseFolder(this, siLang1("IDS_1"));
    if (!chosen) return;
    TargetFolder = *chosen;
    const std::string camera = COMBOBOX_CamName->currentText().toStdString();
    const dl::SaveFolders folders = dl::FoldersFor(TargetFolder, Host, camera, DayText);
    auto restore = [this] {
        LISTVIEW_Channel->show();
        COMBOBOX_CamName->show();
        IMAGEBTN_Save->setEnabled(true);
    };
    std::error_code error;
    bool made = dl::Inside(TargetFolder, folders.day);
    if (made && std::filesystem::is_directory(folders.host, error)) {
        if (std::filesystem::exists(folders.day, error)) {
            QMessageBox ask(QMessageBox::Warning, QString(), siLang1.q("IDS_2"), QMessageBox::Yes | QMessageBox::No, this);
            ask.setObjectName("DuplicateFolderQuestion");
            if (cmsmain::CurrentDialogs().Exec(ask) != QMessageBox::Yes) {
                restore();
                return;
            }
        } else {
            made = std::filesystem::create_directory(folders.day, error);
        }
    } else if (made) {
        made = std::filesystem::create_directory(folders.host, error) && std::filesystem::create_directory(folders.day, error);
    }
    if (!made) {
        qCWarning(lcDownloadDialog) << "cannot make the day folder:" << error.message().c_str();
        restore();
        QMessageBox box(QMessageBox::Critical, QString(), siLang1.q("IDS_3"), QMessageBox::Retry, this);
        box.setObjectName("SaveFolderError");
        cmsmain::CurrentDialogs().Exec(box);
        return;
    }
    TargetFolder = folders.day;
    PANEL_MutilDownload->hide();
    PANEL_MonoDownload->hide();
    BUTTON_SelAll->hide();
    BUTTON_SelNone->hide();
    IMAGEBTN_Save->setEnabled(false);
    COMBOBOX_DownloadType->setEnabled(false);
    IMAGEBUTTON_Exit->setToolTip("Cancle Download");
    if (m_Mode == 0) {
        StartRange();
        return;
    }
    FileCount = 0;
    FilesDone = 0;
    FileQueue.clear();
    SizeQueue.clear();
    for (int row : CheckedRows()) {
        const QTreeWidgetItem* item = LISTVIEW_Channel->topLevelItem(row);
        ++FileCount;
        FileQueue.push_back(item->text(1).toStdString());
        SizeQueue.push_back(item->text(5).toLong());
    }
    PROGRESSBAR_TotalProgress->setMaximum(FileCount);
    if (DownloadRecord1) DownloadRecord1->ConnectTo(Host, Port, UserName, Password);
    Running = true;
    DownloadNextFile();
}

void TFORM_Download::DownloadNextFile() {
    PANEL_DownloadStatus->show();
    if (FileQueue.empty()) {
        // From a queued call: the last file's event is still under way.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QPointer<TFORM_Download> self(this);
                cmsmain::ShowMessage(this, "Download Finished!\n", kDownloadEvent);
                if (self) CloseAfterDownload();
            },
            Qt::QueuedConnection);
        return;
    }
    const std::string file = FileQueue.back();
    const long size = SizeQueue.back();
    // The DVR's name as a file of the day folder, never a path out of it.
    TargetFile = (std::filesystem::path(TargetFolder) / dl::SafePathPart(file)).string();
    PROGRESSBAR_FileProgress->setMaximum(static_cast<int>(std::clamp<long>(size, 1, INT_MAX)));
    PROGRESSBAR_FileProgress->setValue(0);
    LABEL_TotalDownloadStatus->setText(QString::fromStdString(dl::TotalText(FilesDone, FileCount)));
    LABEL_DownloadStatus->setText("Downloading......");
    FileQueue.pop_back();
    SizeQueue.pop_back();
    if (DownloadRecord1)
        DownloadRecord1->DownloadFile(TargetFile, CurrentCamera, DayPart(DayText, 0), DayPart(DayText, 2),
                                      DayPart(DayText, 4), file);
}

void TFORM_Download::CloseAfterDownload() {
    LISTVIEW_Channel->clear();
    LISTVIEW_MonoDownload->clear();
    Running = false;
    closing_ = true;
    done(QDialog::Accepted);
}

void TFORM_Download::ResetAfterDownload() {
    PANEL_DownloadStatus->hide();
    PROGRESSBAR_FileProgress->setValue(0);
    PROGRESSBAR_TotalProgress->setValue(0);
    if (m_Mode == 1) {
        PANEL_MutilDownload->show();
        BUTTON_SelAll->show();
        BUTTON_SelNone->show();
    } else {
        PANEL_MonoDownload->show();
    }
    IMAGEBTN_Save->setEnabled(true);
    // From the list the query still holds: the check marks are cleared.
    FillRecordLists();
}

void TFORM_Download::DownloadRecord1Status(DL_RECORD_STATUS status) {
    const char* problem = nullptr;
    switch (status) {
    case DL_RECORD_INIT: LABEL_DownloadStatus->setText("Download Ready."); return;
    case DL_RECORD_CONNECTING: LABEL_DownloadStatus->setText("Connecting..."); return;
    case DL_RECORD_FINISHED:
        ++FilesDone;
        LABEL_TotalDownloadStatus->setText(QString::fromStdString(dl::TotalText(FilesDone, FileCount)));
        PROGRESSBAR_TotalProgress->setValue(FilesDone);
        DownloadNextFile();
        return;
    case DL_RECORD_CANCEL: problem = "Download Process Canceled!\n"; break;
    case DL_RECORD_ERR_NETWROK: problem = "Network Error!\n"; break;
    case DL_RECORD_ERR_URLFAIL: problem = "URL Error!\n"; break;
    case DL_RECORD_ERR_AUTH: problem = "Auth Failed!\n"; break;
    case DL_RECORD_ERR_SAVEPATH: problem = "Saving Path Error!\n"; break;
    case DL_RECORD_ERR_SAVEFILE: problem = "Save Problem Error!\n"; break;
    default: problem = "Unknow Error!\n"; break;
    }
    ResetAfterDownload();
    cmsmain::PostMessage(this, problem, kDownloadEvent);
}

void TFORM_Download::DownloadRecord1RecevieBytes(long bytes) {
    // The download says "Connecting..." as it starts a file; bytes mean the
    // DVR answered, so the status follows them rather than staying there.
    LABEL_DownloadStatus->setText("Downloading......");
    const long k = bytes / 1024;
    const long maximum = PROGRESSBAR_FileProgress->maximum();
    if (k < maximum) {
        PROGRESSBAR_FileProgress->setValue(static_cast<int>(k));
        LABEL_FileDownloadStatus->setText(QString::fromStdString(dl::FileProgressText(k, maximum)));
    } else {
        PROGRESSBAR_FileProgress->setValue(static_cast<int>(maximum));
        LABEL_FileDownloadStatus->setText("100%");
    }
}

void TFORM_Download::IMAGEBUTTON_ExitClick() {
    if (!IMAGEBUTTON_Exit->isEnabled()) return;
    if (!Running) {
        closing_ = true;
        done(QDialog::Rejected);
        return;
    }
    if (m_Mode == 1) {
        // The download object removes the file it was writing; an earlier
        // file of the same name stays as it was.
        if (DownloadRecord1) DownloadRecord1->StopDownload();
        FileQueue.clear();
        SizeQueue.clear();
        FilesDone = 0;
        PROGRESSBAR_FileProgress->setValue(0);
        PROGRESSBAR_TotalProgress->setValue(0);
    } else {
        ExitRange();
    }
    Running = false;
    IMAGEBUTTON_Exit->setToolTip("Exit");
}
