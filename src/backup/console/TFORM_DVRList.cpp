/*
 * Lists the configured DVRs in a grid and lets the user edit a schedule or switch it off, working
 * directly on arrays owned by the caller. Grid row, DVR slot and schedule slot share one index, so
 * the selected row leads straight to both records. Showing the dialog first cleans the names and
 * then fills the grid; each edit or removal fills it again. Message boxes and the editor run their
 * own event loops, so the handlers check that the dialog still exists before they go on using it.
 */
#include "backup/console/TFORM_DVRList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backup/console/TFORM_Modify.h"
#include "backup/data/UtilityFunctions.h"
#include "controls/Dialogs.h"

namespace fennick {

namespace {

const platform::TextTableRegistration kDVRListTexts("TFORM_DVRList", {
    {"IDS_0", "[debug]: Servername size error"},
    {"IDS_1", "[debug]: size of aliascameraname error"},
    {"IDS_2", "No DVR "},
    {"IDS_3", "Are you sure to remove the task?"},
    {"IDS_4", "Confirm"},
    {"IDS_5", "Index"},
    {"IDS_6", "DVR Name"},
    {"IDS_7", "Enabled"},
    {"IDS_8", "Yes"},
    {"IDS_10", "Fennick"},
});

// The fixed-width name fields hold 99 characters and their terminator.
constexpr std::size_t kNameField = 100;

}  // namespace

TFORM_DVRList::TFORM_DVRList(QWidget* owner, unsigned char* changed, REMOTE_BACKUP_GLOBAL* global,
                             std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules,
                             std::array<DVR_CONFIG, MAX_SERVERS>* dvrs, ScheduleServices services)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      changed_(changed),
      global_(global),
      schedules_(schedules),
      dvrs_(dvrs),
      services_(services) {
    setObjectName("FORM_DVRList");
    setWindowTitle("Setup Schedule");

    STRINGGRID_DVRList = new QTableWidget(0, 4, this);
    STRINGGRID_DVRList->setObjectName("STRINGGRID_DVRList");
    STRINGGRID_DVRList->verticalHeader()->hide();
    STRINGGRID_DVRList->verticalHeader()->setDefaultSectionSize(18);
    STRINGGRID_DVRList->horizontalHeader()->setFixedHeight(18);
    STRINGGRID_DVRList->horizontalHeader()->setHighlightSections(false);
    STRINGGRID_DVRList->setSelectionBehavior(QAbstractItemView::SelectRows);
    STRINGGRID_DVRList->setSelectionMode(QAbstractItemView::SingleSelection);
    STRINGGRID_DVRList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    STRINGGRID_DVRList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    STRINGGRID_DVRList->setWordWrap(false);
    const int widths[] = {51, 282, 127, 125};
    // The four widths add up to 585, and the minimum width below adds 24 to leave room for the
    // vertical scroll bar, which is always on. Change the figures in both places together.
    for (int c = 0; c < 4; ++c) STRINGGRID_DVRList->setColumnWidth(c, widths[c]);
    // Black cells in the 3D-light colour, the heading row in 6315093.
    STRINGGRID_DVRList->setStyleSheet(
        "QTableWidget { background-color: black; color: palette(light); gridline-color: #404040; }"
        "QHeaderView::section { background-color: rgb(85, 92, 96); color: palette(light); border: 0px; }");
    // Tracking makes the grid report moves with no button held. A scroll area receives its mouse
    // events on the viewport, so the filter has to sit there and not on the grid itself.
    STRINGGRID_DVRList->setMouseTracking(true);
    STRINGGRID_DVRList->viewport()->installEventFilter(this);
    STRINGGRID_DVRList->setMinimumSize(51 + 282 + 127 + 125 + 24, 200);

    BUTTON_Modify = new QPushButton("Modify Schedule", this);
    BUTTON_Modify->setObjectName("BUTTON_Modify");
    BUTTON_Remove = new QPushButton("Remove Schedule", this);
    BUTTON_Remove->setObjectName("BUTTON_Remove");
    BUTTON_Exit = new QPushButton("Exit", this);
    BUTTON_Exit->setObjectName("BUTTON_Exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BUTTON_Modify);
    buttons->addWidget(BUTTON_Remove);
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(STRINGGRID_DVRList, 1);
    layout->addLayout(buttons);

    connect(STRINGGRID_DVRList, &QTableWidget::itemSelectionChanged, this, &TFORM_DVRList::STRINGGRID_DVRListClick);
    connect(STRINGGRID_DVRList, &QTableWidget::cellDoubleClicked, this, &TFORM_DVRList::BUTTON_ModifyClick);
    connect(BUTTON_Modify, &QPushButton::clicked, this, &TFORM_DVRList::BUTTON_ModifyClick);
    connect(BUTTON_Remove, &QPushButton::clicked, this, &TFORM_DVRList::BUTTON_RemoveClick);
    connect(BUTTON_Exit, &QPushButton::clicked, this, &TFORM_DVRList::BUTTON_ExitClick);
}

void TFORM_DVRList::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    // A hidden dialog needs no refill, because the next show fills the grid in the new language.
    if (isVisible()) FillList();
}

// Stops at the first gap: with an IP in slots 0, 1 and 3 the result is 2, and slot 3 is not
// listed. This is what keeps grid rows and slots in step.
int TFORM_DVRList::ConfiguredDvrs(const std::array<DVR_CONFIG, MAX_SERVERS>& dvrs) {
    int count = 0;
    while (count < MAX_SERVERS && !dvrs[std::size_t(count)].IP.empty()) ++count;
    return count;
}

void TFORM_DVRList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; those must not clean the names and repeat the messages.
    if (!event->spontaneous()) FormShow();
}

void TFORM_DVRList::FormShow() {
    // Names first, so that the grid shows the cleaned ones.
    CleanNames();
    FillList();
}

// Runs over all slots, configured or not, and changes the names in the caller's array without
// setting the changed flag. A name still too long after cleaning keeps its old text and brings a
// message, and the loop goes on: 99 characters pass, 100 do not.
void TFORM_DVRList::CleanNames() {
    QPointer<TFORM_DVRList> alive(this);
    for (auto& dvr : *dvrs_) {
        const std::string name = backup::sValidFileName(dvr.NAME);
        if (name.size() < kNameField) {
            dvr.NAME = name;
        } else {
            cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_10"));
            if (!alive) return;
        }
        // Keeps the loop within the channel limit whatever count the configuration holds; a
        // negative one means no cameras.
        const int cameras = std::clamp(dvr.CAM_COUNT, 0, cms::kMaxChannels);
        for (int c = 0; c < cameras; ++c) {
            std::string& alias = dvr.ALIAS_NAME[std::size_t(c)];
            const std::string cleaned = backup::sValidFileName(alias);
            if (cleaned.size() < kNameField) {
                alias = cleaned;
            } else {
                cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_10"));
                if (!alive) return;
            }
        }
    }
}

void TFORM_DVRList::FillList() {
    QTableWidget* grid = STRINGGRID_DVRList;
    // Read before the row count changes, since removing rows can move the current one. It is
    // clamped when restored: row 4 with 3 DVRs left becomes row 2, and -1 for no selection becomes
    // row 0.
    const int selected = grid->currentRow();
    grid->setHorizontalHeaderLabels({siLang1.q("IDS_5"), siLang1.q("IDS_6"), "DVR IP", siLang1.q("IDS_7")});
    const int count = ConfiguredDvrs(*dvrs_);
    grid->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const DVR_CONFIG& dvr = (*dvrs_)[std::size_t(r)];
        const bool enabled = (*schedules_)[std::size_t(r)].BACKUP_ENABLE == "1";
        const QString cells[] = {QString::number(r + 1), QString::fromStdString(dvr.NAME),
                                 QString::fromStdString(dvr.IP), enabled ? siLang1.q("IDS_8") : QString()};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignCenter);
            grid->setItem(r, c, item);
        }
    }
    if (count > 0) grid->setCurrentCell(std::clamp(selected, 0, count - 1), 0);
    // Called directly because selecting the same row again sends no selection change, yet its
    // schedule may just have been switched off and the Remove button must follow.
    STRINGGRID_DVRListClick();
}

// Gives the slot of the selected DVR, or -1 when there is none, which callers must test before
// using it as an index.
int TFORM_DVRList::SelectedDvr() const {
    const int row = STRINGGRID_DVRList->currentRow();
    return row >= 0 && row < STRINGGRID_DVRList->rowCount() ? row : -1;
}

void TFORM_DVRList::STRINGGRID_DVRListClick() {
    const int dvr = SelectedDvr();
    BUTTON_Remove->setEnabled(dvr >= 0 && (*schedules_)[std::size_t(dvr)].BACKUP_ENABLE == "1");
}

bool TFORM_DVRList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == STRINGGRID_DVRList->viewport() && event->type() == QEvent::MouseMove) {
        STRINGGRID_DVRListMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    // The move is only observed and still goes on to the grid.
    return QDialog::eventFilter(watched, event);
}

void TFORM_DVRList::STRINGGRID_DVRListMouseMove(const QPoint& position) {
    // A name cut by its column can be read whole in the hint.
    const QTableWidgetItem* item = STRINGGRID_DVRList->itemAt(position);
    STRINGGRID_DVRList->setToolTip(item ? item->text() : QString());
}

void TFORM_DVRList::BUTTON_ModifyClick() {
    const int dvr = SelectedDvr();
    if (dvr < 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_10"));
        return;
    }
    QPointer<TFORM_DVRList> alive(this);
    // On the heap as our child: if this dialog goes while the editor runs,
    // it takes the editor along.
    QPointer<TFORM_Modify> editor =
        new TFORM_Modify(this, siLang1.language(), dvr, global_, schedules_, dvrs_, services_);
    editor->SetLanguage(siLang1.language());
    const bool accepted = cmsmain::CurrentDialogs().Exec(*editor) == QDialog::Accepted;
    // If this dialog was destroyed during the editor's run, the editor went with it and the
    // pointer is null, so the delete does nothing. Only after that is it checked whether the
    // members may still be used.
    delete editor.data();
    if (!alive) return;
    if (accepted) *changed_ = 1;
    // Filled again after a cancel too, while the changed flag is set only after OK.
    FillList();
}

void TFORM_DVRList::BUTTON_RemoveClick() {
    const int dvr = SelectedDvr();
    if (dvr < 0) return;
    QPointer<TFORM_DVRList> alive(this);
    // The operands are evaluated left to right, so the second test sees whether the dialog
    // outlived the question. Removing only clears the enable flag; the rest of the schedule stays
    // and can be switched on again.
    if (!cmsmain::AskYesNo(this, siLang1("IDS_3"), siLang1("IDS_4")) || !alive) return;
    (*schedules_)[std::size_t(dvr)].BACKUP_ENABLE = "0";
    *changed_ = 1;
    FillList();
}

}  // namespace fennick
