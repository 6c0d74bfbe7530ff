/*
 * Builds a modal dialog where the operator ticks cameras of a playing DVR and sees which minutes
 * of one hour were recorded. The constructor asks the stream for its camera count and permissions
 * and makes one row per camera; showing the dialog ticks the caller's selection and fills the hour
 * list. Ticks and group choices change the caller's vector at once through TickCamera and
 * ClearCamera, and choosing an hour redraws strips and writes the caller's hour. Both buttons end
 * in done(), which frees the rows, so each showing needs a newly built dialog.
 */
#include "qenodvr-client/RemotePlayback3/TFORM_SelCam.h"

#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "qenodvr-client/RemotePlayback3/SelCamLogic.h"
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"
#include "qenodvr-client/RemotePlayback3/TimeMapLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

// Runs from every constructor; call_once lets the first one register the texts, ahead of the
// lookups in FormShow and LoadHourTree.
void RegisterSelCamTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_SelCam", {{"IDS_0", "No Data"}, {"IDS_1", "Group Select"}});
    });
}

constexpr int kSelCamStripWidth = 300;
constexpr int kSelCamStripHeight = 5;
// Row i starts at y = 10 + 24 * i. The 17 pixel box and the 5 pixel strip under it take 22 of the
// 24, which leaves 2 between rows: index 2 has its box at 58 and its strip at 75.
constexpr int kRowStep = 24;
// The node that says no hour holds recordings.
constexpr int kSelCamNoDataNode = -1;
// "CHECKBOX_cam" is twelve characters; the camera's number follows.
constexpr int kBoxNumberAt = 12;

}  // namespace

TFORM_SelCam::TFORM_SelCam(QWidget* owner, IRemotePlaybackStream* stream, const cams& names, DATE day,
                           std::vector<long>& selection, int limit, int& hour)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      stream_(stream),
      day_(day),
      selection_(selection),
      limit_(limit),
      hour_(hour) {
    RegisterSelCamTexts();
    setObjectName("FORM_SelCam");
    setWindowTitle("Select Camera");
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(209, 209, 209));
    setPalette(dark);
    setAutoFillBackground(true);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFixedSize(kSelCamStripWidth + 60, 400);
    ScrollContents = new QWidget;
    ScrollContents->setObjectName("ScrollContents");
    ScrollContents->setAutoFillBackground(true);
    QPalette black = ScrollContents->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    ScrollContents->setPalette(black);
    ScrollBox1->setWidget(ScrollContents);
    ScrollBox1->setPalette(black);
    ScrollBox1->setBackgroundRole(QPalette::Window);

    COMBOBOX_SelCam = new QComboBox(this);
    COMBOBOX_SelCam->setObjectName("COMBOBOX_SelCam");
    COMBOBOX_SelCam->setToolTip("Group Select");
    // An editable box whose line edit is read-only can show a prompt that is not one of its items,
    // while typing stays off.
    COMBOBOX_SelCam->setEditable(true);
    COMBOBOX_SelCam->lineEdit()->setReadOnly(true);
    TREEVIEW_Union = new QTreeWidget(this);
    TREEVIEW_Union->setObjectName("TREEVIEW_Union");
    TREEVIEW_Union->setHeaderHidden(true);
    TREEVIEW_Union->setRootIsDecorated(false);
    TREEVIEW_Union->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_Union->setSelectionBehavior(QAbstractItemView::SelectRows);
    TREEVIEW_Union->setStyleSheet("QTreeWidget { background: black; color: white; }");
    TREEVIEW_Union->setFixedWidth(120);

    ImageBtn1 = controls::NewSkinButton(this, "ImageBtn1", "playback/select_camera", "Confirm");
    ImageBtn2 = controls::NewSkinButton(this, "ImageBtn2", "snapshot/close", "Exit");
    ImageBtn1->OnClick = [this](QObject*) { BitBtn1Click(); };
    ImageBtn2->OnClick = [this](QObject*) { ImageBtn2Click(); };

    auto* side = new QVBoxLayout;
    side->addWidget(COMBOBOX_SelCam);
    side->addWidget(TREEVIEW_Union, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ImageBtn1);
    buttons->addWidget(ImageBtn2);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ScrollBox1);
    layout->addLayout(side);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The rows: a DVR answers with at most 64 cameras that count.
    long count = 0;
    // Without a stream, or when the count cannot be read, the dialog has no rows. The clamp keeps
    // row indexes inside HasRecords and MinuteMaps, which have kMaxCameras entries.
    if (stream_ && FAILED(stream_->get_CameraCount(&count))) count = 0;
    cameraCount_ = static_cast<int>(std::clamp<long>(count, 0, playback::kMaxCameras));
    QImage background(kSelCamStripWidth, kSelCamStripHeight, QImage::Format_RGB32);
    background.fill(Qt::black);
    const QFontMetrics metrics(font());
    for (int i = 0; i < cameraCount_; ++i) {
        const QString caption =
            i < names.count ? QString::fromStdString(names.name[static_cast<std::size_t>(i)]) : QString();
        auto* box = new QCheckBox(caption, ScrollContents);
        box->setObjectName(QString("CHECKBOX_cam%1").arg(i + 1));
        box->setStyleSheet("QCheckBox { color: white; }");
        box->setGeometry(10, 10 + kRowStep * i, metrics.horizontalAdvance(caption) + 40, 17);
        // clicked reports the operator's clicks, not changes made by code, so
        // COMBOBOX_SelCamChange has to call the handler itself.
        connect(box, &QCheckBox::clicked, this, [this, box] { CHECKBOX_cam1Click(box); });
        auto* strip = new TImagePlus(ScrollContents);
        strip->setObjectName(QString("IMAGE_Track%1").arg(i + 1));
        strip->SetNormalImage(background);
        strip->setGeometry(30, 10 + kRowStep * i + 17, kSelCamStripWidth, kSelCamStripHeight);
        strip->Draw();
        CHECKBOX_cam.push_back(box);
        IMAGE_Track.push_back(strip);
    }
    // The scroll area does not size its widget, so the height follows from the rows: 10 above, 24
    // each, 10 below, or 212 for 8 cameras.
    ScrollContents->resize(kSelCamStripWidth + 40, 10 + kRowStep * cameraCount_ + 10);

    std::vector<long> permission;
    // Only a successful answer may drop cameras from the caller's selection; after a failure it
    // stays as it came.
    const bool answered = stream_ && SUCCEEDED(stream_->CameraPermission(&permission));
    // Answers past the DVR's cameras have no row to tick.
    for (std::size_t i = 0; i < permission.size() && i < static_cast<std::size_t>(cameraCount_); ++i) {
        HasRecords[i] = permission[i] ? 1 : 0;
    }
    if (answered) {
        // A camera without recordings cannot be shown.
        std::erase_if(selection_, [this](long camera) {
            return camera < 0 || camera >= playback::kMaxCameras || !HasRecords[static_cast<std::size_t>(camera)];
        });
    }

    connect(COMBOBOX_SelCam, &QComboBox::activated, this, [this](int group) { COMBOBOX_SelCamChange(group); });
    connect(TREEVIEW_Union, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (treeHooked_) TREEVIEW_UnionChange(node);
    });
}

TFORM_SelCam::~TFORM_SelCam() = default;

// Tells whether recorded hours and minutes may be asked for. No stream or a failed state query
// counts as not playing, and LoadHourTree and ShowHourMinutes then change nothing.
bool TFORM_SelCam::IsPlaying() const {
    RMPB_STATE state = RMPB_STATE_INIT;
    if (!stream_ || FAILED(stream_->get_State(&state))) return false;
    return state == RMPB_STATE_RUNNING || state == RMPB_STATE_PAUSE || state == RMPB_STATE_BUFFERING ||
           state == RMPB_STATE_AV_RUNNING;
}

void TFORM_SelCam::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    FormShow();
}

void TFORM_SelCam::FormShow() {
    COMBOBOX_SelCam->clear();
    COMBOBOX_SelCam->setEditText(siLang1.q("IDS_1"));
    // With one position there is nothing to group, so the list is hidden.
    if (limit_ < 2) {
        COMBOBOX_SelCam->hide();
    } else {
        for (const std::string& group : playback::CameraGroups(cameraCount_, limit_)) {
            COMBOBOX_SelCam->addItem(QString::fromStdString(group));
        }
        // Adding the first item makes it current and shows its text. Index -1 takes that back but
        // also clears the line edit, so the prompt is written again after it.
        COMBOBOX_SelCam->setCurrentIndex(-1);
        COMBOBOX_SelCam->setEditText(siLang1.q("IDS_1"));
    }
    CheckSelection();
    LoadHourTree();
}

// Ticks the selected cameras and disables those without recordings. It unticks nothing, so it
// relies on boxes fresh from the constructor. Entries it skips stay in the selection.
void TFORM_SelCam::CheckSelection() {
    for (long camera : selection_) {
        if (camera < 0 || camera >= cameraCount_ || !HasRecords[static_cast<std::size_t>(camera)]) continue;
        // setChecked runs no click handler.
        CHECKBOX_cam[static_cast<std::size_t>(camera)]->setChecked(true);
    }
    for (std::size_t i = 0; i < CHECKBOX_cam.size(); ++i) CHECKBOX_cam[i]->setEnabled(HasRecords[i] == 1);
}

// Carries a box's new state, already changed when this runs, into the selection. TickCamera keeps
// to the limit and returns the camera it pushed out, if there is one, whose box is unticked here.
// With a limit of 4 and four boxes ticked, a fifth tick still leaves four.
void TFORM_SelCam::CHECKBOX_cam1Click(QCheckBox* box) {
    // The camera comes from the object name given in the constructor: CHECKBOX_cam12 yields 12, so
    // index 11.
    const long camera = box->objectName().mid(kBoxNumberAt, 2).toLong() - 1;
    if (!box->isChecked()) {
        playback::ClearCamera(selection_, camera, limit_);
        return;
    }
    if (const std::optional<long> out = playback::TickCamera(selection_, camera, limit_)) {
        // The camera pushed out may have no row, since the selection can hold entries that
        // CheckSelection skipped.
        if (*out >= 0 && *out < static_cast<long>(CHECKBOX_cam.size())) {
            CHECKBOX_cam[static_cast<std::size_t>(*out)]->setChecked(false);
        }
    }
}

// Toggles only boxes that differ from the group and sends each change through the click handler,
// so the limit is kept as for a click. Boxes are read anew in ascending order: with a limit of 4,
// cameras 4 to 7 ticked and members 0 to 3, ticking 0 pushes out one of the old four, whose box
// then already matches and is passed over.
void TFORM_SelCam::COMBOBOX_SelCamChange(int group) {
    const std::vector<long> members = playback::GroupCameras(group, cameraCount_, limit_);
    for (std::size_t i = 0; i < CHECKBOX_cam.size(); ++i) {
        QCheckBox* box = CHECKBOX_cam[i];
        const bool wanted =
            box->isEnabled() && std::find(members.begin(), members.end(), static_cast<long>(i)) != members.end();
        if (box->isChecked() == wanted) continue;
        box->setChecked(wanted);
        CHECKBOX_cam1Click(box);
    }
}

// Lists the day's recorded hours over all rows, not just the ticked ones. The hook stays off from
// the clear until no node is current, so rebuilding the tree does not count as choosing an hour.
void TFORM_SelCam::LoadHourTree() {
    if (!IsPlaying()) return;
    treeHooked_ = false;
    TREEVIEW_Union->clear();
    std::vector<long> cameras;
    for (long i = 0; i < cameraCount_; ++i) cameras.push_back(i);
    const std::vector<playback::RecordedHour> hours = playback::StreamRecordedHours(*stream_, cameras, day_);
    const QIcon icon = playback::HourNodeIcon();
    for (const playback::RecordedHour& h : hours) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Union, {QString::fromStdString(playback::HourNodeText(h.hour))});
        node->setIcon(0, icon);
        node->setData(0, Qt::UserRole, static_cast<int>(h.hour));
    }
    if (hours.empty()) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Union, {siLang1.q("IDS_0")});
        node->setData(0, Qt::UserRole, kSelCamNoDataNode);
    }
    TREEVIEW_Union->setCurrentItem(nullptr);
    treeHooked_ = true;
}

void TFORM_SelCam::TREEVIEW_UnionChange(QTreeWidgetItem* node) {
    if (!node || node->data(0, Qt::UserRole).toInt() == kSelCamNoDataNode) return;
    // The hour is read from the first two characters of the text, so HourNodeText has to begin
    // with a two-digit hour: 09 gives 9, while "9:" would give 0.
    ShowHourMinutes(node->text(0).left(2).toInt());
}

// Redraws the strips of cameras that recorded in the hour. RecordMinutes takes the position in the
// camera's hour list, not the hour: with hours 8, 9 and 14, hour 14 is asked for as 2. The
// caller's hour is written only when some camera has it.
void TFORM_SelCam::ShowHourMinutes(int hour) {
    if (!IsPlaying()) return;
    for (long i = 0; i < cameraCount_; ++i) {
        const std::size_t camera = static_cast<std::size_t>(i);
        std::vector<long> hours;
        std::vector<long> daylight;
        if (FAILED(stream_->RecordHourList(i, day_, &hours, &daylight))) {
            DrawStrip(camera, true);
            continue;
        }
        for (std::size_t m = 0; m < hours.size(); ++m) {
            if (hours[m] != hour) continue;
            hour_ = hour;
            std::string minutes;
            if (FAILED(stream_->RecordMinutes(i, day_, static_cast<long>(m), &minutes))) minutes.clear();
            MinuteMaps[camera] = playback::MinuteMapOf(minutes);
            DrawStrip(camera, false);
            break;
        }
    }
}

// noCamera draws a strip without a minute map, for a camera whose hour list could not be read.
// Once the rows are freed, the bounds test returns at once.
void TFORM_SelCam::DrawStrip(std::size_t camera, bool noCamera) {
    if (camera >= IMAGE_Track.size()) return;
    TImagePlus* strip = IMAGE_Track[camera];
    playback::DrawMinuteTrack(strip->Pixels(), noCamera ? std::string() : MinuteMaps[camera], noCamera);
    strip->Draw();
}

void TFORM_SelCam::BitBtn1Click() {
    // The caller gets ascending cameras, whatever order the ticks left them in.
    std::sort(selection_.begin(), selection_.end());
    done(QDialog::Accepted);
}

void TFORM_SelCam::ImageBtn2Click() { done(QDialog::Rejected); }

// Escape and a window close reach done as the two buttons do, so the rows are freed whichever way
// the dialog is dismissed.
void TFORM_SelCam::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TFORM_SelCam::FormClose() {
    for (QCheckBox* box : CHECKBOX_cam) delete box;
    for (TImagePlus* strip : IMAGE_Track) delete strip;
    // Emptying the vectors leaves no dangling pointers and makes a second call do nothing.
    CHECKBOX_cam.clear();
    IMAGE_Track.clear();
}
