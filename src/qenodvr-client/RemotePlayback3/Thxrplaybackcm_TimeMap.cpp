// The playback window's calendar, hour tree, minute strips, minute track
// bar and seeks.
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include "controls/Skin.h"
#include "controls/TImagePlus.h"
#include "controls/TMousebar.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Turns a calendar day, an hour and a minute into a seek on the playback stream, and shows which
// hours and minutes have recordings. A new date list from the stream fills the calendar, then the
// hour tree and the strips. Picking an hour or releasing the track bar updates CurrentHour or
// CurrentMinute and ends in SeekToSelection; the minute step buttons seek on their own.
// MinuteMaps, indexed by camera, is filled by LoadMinuteMaps and read whenever a strip is drawn,
// while the view's positions decide which camera a strip shows. Loading and seeking do nothing
// unless IsPlaying() holds.
constexpr int kTimeMapStripWidth = 300;
constexpr int kStripHeight = 5;
// Stored in a node's user data where hour nodes keep their hour. Hours start at 0, so -1 cannot be
// mistaken for one.
constexpr int kTimeMapNoDataNode = -1;

}  // namespace

QIcon playback::HourNodeIcon() {
    QIcon icon(QPixmap::fromImage(controls::SkinImage("playback/hour")));
    icon.addPixmap(QPixmap::fromImage(controls::SkinImage("playback/hour_selected")), QIcon::Selected);
    return icon;
}

void Thxrplaybackcm::BuildTimeMap(QWidget* parent) {
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    TRACKBAR_Track = new TMousebar(parent);
    TRACKBAR_Track->setObjectName("TRACKBAR_Track");
    TRACKBAR_Track->setRange(0, 59);
    TRACKBAR_Track->setSingleStep(1);
    TRACKBAR_Track->setPageStep(1);
    TRACKBAR_Track->setTickInterval(5);
    // The bar is as wide as the strips and shares their grid column, so both span the same hour.
    // 300 pixels over 60 minutes leave 5 pixels a minute.
    TRACKBAR_Track->setFixedWidth(kTimeMapStripWidth);
    TRACKBAR_Track->installEventFilter(this);
    grid->addWidget(TRACKBAR_Track, 0, 1);
    for (int k = 0; k < 4; ++k) {
        LABEL_ch[k] = new QLabel("Cam", parent);
        LABEL_ch[k]->setObjectName(QString("LABEL_ch%1").arg(k + 1));
        LABEL_ch[k]->setFixedHeight(12);
        IMAGE_Track[k] = new TImagePlus(parent);
        IMAGE_Track[k]->setObjectName(QString("IMAGE_Track%1").arg(k + 1));
        QImage strip(kTimeMapStripWidth, kStripHeight, QImage::Format_RGB32);
        strip.fill(Qt::black);
        IMAGE_Track[k]->SetNormalImage(strip);
        IMAGE_Track[k]->setFixedSize(kTimeMapStripWidth, kStripHeight);
        grid->addWidget(LABEL_ch[k], k + 1, 0);
        grid->addWidget(IMAGE_Track[k], k + 1, 1, Qt::AlignVCenter);
    }
    SCROLLBAR_timamap = new QScrollBar(Qt::Vertical, parent);
    SCROLLBAR_timamap->setObjectName("SCROLLBAR_timamap");
    // The value is the 1-based position on the top strip. With 16 positions and four strips the
    // last useful top is 16 - 4 + 1 = 13.
    SCROLLBAR_timamap->setRange(1, 13);
    SCROLLBAR_timamap->setPageStep(1);
    SCROLLBAR_timamap->hide();
    grid->addWidget(SCROLLBAR_timamap, 1, 2, 4, 1);
    grid->setColumnStretch(3, 1);

    // Kept out of the grid on purpose of placement: TRACKBAR_TrackMouseMove moves it freely, which
    // a layout would undo.
    PANEL_Pos = new QLabel(parent);
    PANEL_Pos->setObjectName("PANEL_Pos");
    PANEL_Pos->setStyleSheet("background: black; color: yellow;");
    PANEL_Pos->setAlignment(Qt::AlignCenter);
    PANEL_Pos->setFixedSize(24, 16);
    PANEL_Pos->hide();

    TRACKBAR_Track->OnMouseDown = [this](QObject*, controls::MouseButton, controls::ShiftState, int, int) {
        TRACKBAR_TrackMouseDown();
    };
    TRACKBAR_Track->OnMouseMove = [this](QObject*, controls::ShiftState, int x, int y) {
        TRACKBAR_TrackMouseMove(x, y);
    };
    TRACKBAR_Track->OnMouseUp = [this](QObject*, controls::MouseButton, controls::ShiftState, int, int) {
        TRACKBAR_TrackMouseUp();
    };
    // Connected after PANEL_Pos exists, because the handler writes to it. valueChanged also fires
    // when code calls setValue, so the handler must not seek; seeking by the bar belongs to the
    // mouse release.
    connect(TRACKBAR_Track, &QSlider::valueChanged, this, [this] { TRACKBAR_TrackChange(); });
    connect(SCROLLBAR_timamap, &QScrollBar::valueChanged, this, [this] { SCROLLBAR_timamapChange(); });
}

// std::stoi throws on text that does not start with a number, an empty string included, and on
// overflow. All of these count as hour 0.
int Thxrplaybackcm::CurrentHourNumber() const {
    try {
        return std::stoi(CurrentHour);
    } catch (...) {
        return 0;
    }
}

int Thxrplaybackcm::TrackPosition() const { return TRACKBAR_Track->value(); }

// Empty when the calendar's day is not among RecordedDates. LoadMinuteMaps then stops, and
// LoadHourTree shows its placeholder node.
std::optional<DATE> Thxrplaybackcm::CalendarDay() const {
    return playback::FindRecordedDate(RecordedDates, FCalendar1->Year, FCalendar1->Month, FCalendar1->Day);
}

// --- the calendar ---

void Thxrplaybackcm::FCalendar1SpeedButton1Click() { FCalendar1->SpeedButton1Click(); }

void Thxrplaybackcm::FCalendar1SpeedButton2Click() { FCalendar1->SpeedButton2Click(); }

// Reloads the lists for the clicked day without seeking. The stream stays where it is until an
// hour is picked, the track bar is released or a step button is pressed.
void Thxrplaybackcm::FCalendar1DrawGrid1Click() {
    LoadHourTree();
    LoadMinuteMaps();
}

void Thxrplaybackcm::RemotePlaybackStream1StatusUpdate(RMPB_STATUS_UPDATED status) {
    if (status != RMPB_STATUS_DATELIST || !RemotePlaybackStream1) return;
    std::vector<DATE> dates;
    // Anything but a list counts as no recorded day.
    if (FAILED(RemotePlaybackStream1->DateList(&dates))) dates.clear();
    RecordedDates = std::move(dates);
    FCalendar1->ShowMonth();
    FCalendar1->RecordedDays.clear();
    for (DATE d : RecordedDates) {
        const std::optional<platform::DateParts> parts = platform::DateToParts(d);
        if (!parts) continue;
        const std::string text = playback::DayListText(parts->year, parts->month, parts->day);
        std::vector<std::string>& days = FCalendar1->RecordedDays;
        // A DATE carries the time of day in its fraction, so 45000.0 and 45000.5 are the same day
        // and give the same text. Such repeats are entered once.
        if (std::find(days.begin(), days.end(), text) == days.end()) days.push_back(text);
    }
    FCalendar1->BuildMonth(FCalendar1->Year, FCalendar1->Month, FCalendar1->Day);
    FCalendar1->setEnabled(true);
    // RecordedDates and the calendar must be up to date by now, as both loaders look the day up
    // through CalendarDay. SelectCurrentHour comes last because it searches the nodes that
    // LoadHourTree creates.
    LoadHourTree();
    LoadMinuteMaps();
    SelectCurrentHour();
}

// --- the hour tree ---

void Thxrplaybackcm::LoadHourTree() {
    if (!IsPlaying()) return;
    // Lowered while code rather than the user changes the tree, since clear() and setCurrentItem()
    // can make Qt report a new current item. TREEVIEW_ShowChange would answer one by resetting the
    // minute to 0 and seeking.
    hourTreeHooked_ = false;
    TREEVIEW_Show->clear();
    // Emptied even when the day has no recordings, so that HourDstType never answers from the
    // previous day's hours and the test below adds the placeholder.
    HourDstTypes.clear();
    if (const std::optional<DATE> day = CalendarDay()) {
        HourDstTypes = playback::StreamRecordedHours(*RemotePlaybackStream1, ShownCameras, *day);
    }
    const QIcon icon = playback::HourNodeIcon();
    for (const playback::RecordedHour& h : HourDstTypes) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Show, {QString::fromStdString(playback::HourNodeText(h.hour))});
        node->setIcon(0, icon);
        node->setData(0, Qt::UserRole, static_cast<int>(h.hour));
    }
    if (HourDstTypes.empty()) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Show, {siLang1.q("IDS_44")});
        node->setData(0, Qt::UserRole, kTimeMapNoDataNode);
    }
    hourTreeHooked_ = true;
}

void Thxrplaybackcm::SelectCurrentHour() {
    if (!IsPlaying()) return;
    hourTreeHooked_ = false;
    const int hour = CurrentHourNumber();
    for (int i = 0; i < TREEVIEW_Show->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TREEVIEW_Show->topLevelItem(i);
        if (node->data(0, Qt::UserRole).toInt() == kTimeMapNoDataNode) break;
        // The hour is parsed from the first two characters of the node's text, as in
        // TREEVIEW_ShowChange: "07" gives 7. A change to HourNodeText must keep the hour there in
        // two digits.
        if (node->text(0).left(2).toInt() == hour) {
            TREEVIEW_Show->setCurrentItem(node);
            break;
        }
    }
    hourTreeHooked_ = true;
}

// Starts playback at minute 0 of the picked hour. A null node, which Qt reports when the tree
// loses its current item, and the placeholder are ignored. CurrentHour is set first because both
// the seek and the minute maps read it.
void Thxrplaybackcm::TREEVIEW_ShowChange(QTreeWidgetItem* node) {
    if (!node || node->data(0, Qt::UserRole).toInt() == kTimeMapNoDataNode) return;
    CurrentHour = std::to_string(node->text(0).left(2).toInt());
    TRACKBAR_Track->setValue(0);
    CurrentMinute = 0;
    SeekToSelection();
    LoadMinuteMaps();
}

// Answers from the list LoadHourTree built for the calendar's day, so after a change of day the
// tree has to be loaded before any seek.
_DST_TYPE Thxrplaybackcm::HourDstType(long hour) const { return playback::HourDstType(HourDstTypes, hour); }

// --- the minute strips ---

void Thxrplaybackcm::LoadMinuteMaps() {
    if (!IsPlaying()) return;
    const std::optional<DATE> day = CalendarDay();
    if (!day) return;
    const long hour = CurrentHourNumber();
    for (long camera : ShownCameras) {
        // The camera number indexes MinuteMaps, which has kMaxCameras entries.
        if (camera < 0 || camera >= playback::kMaxCameras) continue;
        std::vector<long> hours;
        std::vector<long> daylight;
        if (FAILED(RemotePlaybackStream1->RecordHourList(camera, *day, &hours, &daylight))) continue;
        for (std::size_t m = 0; m < hours.size(); ++m) {
            if (hours[m] != hour) continue;
            std::string minutes;
            // RecordMinutes takes the index within the camera's hour list, not the hour itself.
            // With hours {8, 9, 14} and hour 14 selected, m is 2.
            if (SUCCEEDED(RemotePlaybackStream1->RecordMinutes(camera, *day, static_cast<long>(m), &minutes))) {
                MinuteMaps[static_cast<std::size_t>(camera)] = playback::MinuteMapOf(minutes);
                if (TImagePlus* strip = FindTrackImage(camera)) DrawMinuteTrack(strip, camera);
            }
            break;
        }
    }
}

// Strip p stands for view position p here, so only positions 0 to 3 are searched. For a camera
// placed further on the result is null, and LoadMinuteMaps then stores its map without drawing it.
TImagePlus* Thxrplaybackcm::FindTrackImage(long camera) {
    if (!CMultiChannelPlaybackView1) return nullptr;
    for (long position = 0; position < static_cast<long>(IMAGE_Track.size()); ++position) {
        long shown = -1;
        if (FAILED(CMultiChannelPlaybackView1->get_PosCH(position, &shown))) continue;
        // Only positions that hold one of the shown cameras.
        if (std::find(ShownCameras.begin(), ShownCameras.end(), shown) == ShownCameras.end()) continue;
        if (shown == camera) return IMAGE_Track[static_cast<std::size_t>(position)];
    }
    return nullptr;
}

void Thxrplaybackcm::DrawMinuteTrack(TImagePlus* strip, long camera) {
    const bool known = camera >= 0 && camera < playback::kMaxCameras;
    // A camera outside the table is drawn from an empty map with the last argument true, instead
    // of indexing MinuteMaps. The pixels are changed in place, and Draw follows once they are
    // complete.
    playback::DrawMinuteTrack(strip->Pixels(), known ? MinuteMaps[static_cast<std::size_t>(camera)] : std::string(),
                              !known);
    strip->Draw();
}

void Thxrplaybackcm::SCROLLBAR_timamapChange() {
    const long s = SCROLLBAR_timamap->value();
    for (long k = 1; k <= 4; ++k) {
        // Maps the scroll value to four positions in a row: s = 1 gives 0 to 3, and s = 13 gives
        // 12 to 15. A position that is out of range, unreadable or holding a camera not in
        // ShownCameras gets an empty strip labelled "Cam".
        const long position = s - 2 + k;
        long camera = playback::kNoCamera;
        if (CMultiChannelPlaybackView1 && position >= 0 && position < playback::kMaxCameras) {
            long shown = -1;
            if (SUCCEEDED(CMultiChannelPlaybackView1->get_PosCH(position, &shown)) &&
                std::find(ShownCameras.begin(), ShownCameras.end(), shown) != ShownCameras.end()) {
                camera = shown;
            }
        }
        const std::size_t strip = static_cast<std::size_t>(k - 1);
        DrawMinuteTrack(IMAGE_Track[strip], camera);
        LABEL_ch[strip]->setText(camera == playback::kNoCamera ? QString("Cam") : QString("Cam%1").arg(camera + 1));
    }
}

// --- seeking ---

void Thxrplaybackcm::SeekToSelection() {
    if (!IsPlaying()) return;
    const std::optional<DATE> at = platform::PartsToDate(
        {FCalendar1->Year, FCalendar1->Month, FCalendar1->Day, CurrentHourNumber(), CurrentMinute, SeekSecond, 0});
    // Parts that form no valid date leave the stream, the status text and the error queue
    // untouched.
    if (!at) return;
    RemotePlaybackStream1->Seek(*at, HourDstType(CurrentHourNumber()));
    ShowStatusText(siLang1("IDS_96"), playback::kKeepText);
    ErrorTextQueue.Clear();
}

void Thxrplaybackcm::IMAGEBTN_LastClick() {
    if (!IsPlaying()) return;
    // Stepping back stays within the hour: from minute 0, -1 is clamped to 0 and the seek goes to
    // the start of the same hour.
    const int minute = std::max(TRACKBAR_Track->value() - 1, 0);
    TRACKBAR_Track->setValue(minute);
    const std::optional<DATE> at = platform::PartsToDate(
        {FCalendar1->Year, FCalendar1->Month, FCalendar1->Day, CurrentHourNumber(), minute, 0, 0});
    if (at) RemotePlaybackStream1->Seek(*at, HourDstType(CurrentHourNumber()));
    SetStatusIcon(3);
}

void Thxrplaybackcm::IMAGEBTN_NextClick() {
    if (!IsPlaying()) return;
    // Stepping forward also stays within the hour: from minute 59, 60 is clamped to 59.
    const int minute = std::min(TRACKBAR_Track->value() + 1, 59);
    TRACKBAR_Track->setValue(minute);
    const std::optional<DATE> at = platform::PartsToDate(
        {FCalendar1->Year, FCalendar1->Month, FCalendar1->Day, CurrentHourNumber(), minute, 0, 0});
    if (at) RemotePlaybackStream1->Seek(*at, HourDstType(CurrentHourNumber()));
    SetStatusIcon(4);
}

// --- the minute track bar ---

void Thxrplaybackcm::TRACKBAR_TrackMouseDown() {
    trackDragging_ = true;
    PANEL_Pos->setText(QString::number(TRACKBAR_Track->value()));
    PANEL_Pos->show();
    // The label overlaps the widgets laid out in the grid, so it has to be lifted above them.
    PANEL_Pos->raise();
}

void Thxrplaybackcm::TRACKBAR_TrackMouseMove(int x, int y) {
    // The label is visible only between press and release, so plain hovering over the bar ends
    // here.
    if (!PANEL_Pos->isVisible()) return;
    // x and y are relative to the bar, and adding its position gives the parent's coordinates.
    // With the bar at (30, 0) and the mouse at (100, 5), the label goes to (140, 29), to the lower
    // right of the pointer.
    PANEL_Pos->move(x + TRACKBAR_Track->x() + 10, y + TRACKBAR_Track->y() + 24);
    const QString position = QString::number(TRACKBAR_Track->value());
    PANEL_Pos->setText(position);
    TRACKBAR_Track->setToolTip(position);
}

void Thxrplaybackcm::TRACKBAR_TrackChange() { PANEL_Pos->setText(QString::number(TRACKBAR_Track->value())); }

// Moving the bar only updates the label, so a drag across twenty minutes causes one seek, here.
// CurrentMinute must be stored first, because SeekToSelection reads it and not the bar.
void Thxrplaybackcm::TRACKBAR_TrackMouseUp() {
    PANEL_Pos->hide();
    trackDragging_ = false;
    CurrentMinute = TRACKBAR_Track->value();
    SeekToSelection();
}
