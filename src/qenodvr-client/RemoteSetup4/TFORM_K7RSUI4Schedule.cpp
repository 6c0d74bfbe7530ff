/*
 * Lists a camera's recording schedule rules and lets the operator add, modify and delete them. The
 * dialog edits its own copy, m_ScheduleRules, and the list is rebuilt from it after each change,
 * so row i stands for rule i and a row index can be used directly on the rules. Adding and
 * modifying go through the wizard callback given to the constructor, which returns a complete new
 * set of rules or nothing. Message boxes and the wizard may outlive the dialog, so the handlers
 * check that it still exists before they go on.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "tovik/setup/RemoteSetup4.h"

TFORM_K7RSUI4Schedule* FORM_K7RSUI4Schedule = nullptr;

namespace {

namespace sched = remotesetup4::schedule;

void RegisterScheduleListTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4Schedule", {
            {"IDS_1", "Are you sure ?"},
            {"IDS_2", "Warning"},
            {"IDS_3", "week"},
            {"IDS_4", "routine"},
            {"IDS_5", "range"},
            {"IDS_6", "fully"},
            {"IDS_7", "event"},
            {"IDS_8", "max"},
            {"IDS_9", "max (event occurs)"},
            {"IDS_10", " (event occurs)"},
            {"IDS_11", "max (event does not occur)"},
            {"IDS_12", "(event does not occur)"},
            {"IDS_13", "3 (pre-record, "},
            {"IDS_14", " seconds)"},
            {"IDS_15", " post-record, "},
            {"IDS_16", "Sun"},
            {"IDS_17", "Mon"},
            {"IDS_19", "Tue"},
            {"IDS_21", "Wed"},
            {"IDS_23", "Thu"},
            {"IDS_25", "Fri"},
            {"IDS_27", "Sat"},
            {"Schedule", "Schedule"},
            {"Rule No", "Rule No"},
            {"Type", "Type"},
            {"Week", "Week"},
            {"Start Time", "Start Time"},
            {"End Time", "End Time"},
            {"Mode", "Mode"},
            {"Frame Rate", "Frame Rate"},
            {"Add", "Add"},
            {"Modify", "Modify"},
            {"Delete", "Delete"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// These are the text keys of the headings, in column order. The order has to match the cells that
// RowTexts returns and the widths set in the constructor.
const char* const kScheduleColumns[] = {"Rule No", "Type", "Week", "Start Time", "End Time", "Mode", "Frame Rate"};

}  // namespace

TFORM_K7RSUI4Schedule::TFORM_K7RSUI4Schedule(QWidget* owner, const ScheduleRules& rules, int maxFrameRate,
                                             Wizard wizard)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      m_ScheduleRules(rules),
      m_MaxFrameRate(maxFrameRate),
      wizard_(std::move(wizard)) {
    RegisterScheduleListTexts();
    setObjectName("FORM_K7RSUI4Schedule");
    setWindowTitle("Schedule");
    setModal(true);
    setFixedSize(1100, 400);
    LABEL_Schedule = new QLabel("Schedule", this);
    LABEL_Schedule->setObjectName("LABEL_Schedule");
    LABEL_Schedule->setGeometry(12, 8, 300, 22);
    QFont heading = LABEL_Schedule->font();
    heading.setBold(true);
    LABEL_Schedule->setFont(heading);
    LISTVIEW_Schedule = new QTreeWidget(this);
    LISTVIEW_Schedule->setObjectName("LISTVIEW_Schedule");
    LISTVIEW_Schedule->setGeometry(12, 36, 1076, 300);
    LISTVIEW_Schedule->setRootIsDecorated(false);
    LISTVIEW_Schedule->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_Schedule->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_Schedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Schedule->setColumnCount(7);
    LISTVIEW_Schedule->setHeaderLabels(
        {"Rule No", "Type", "Week", "Start Time", "End Time", "Mode", "Frame Rate"});
    const int widths[] = {70, 70, 180, 150, 150, 70, 420};
    for (int i = 0; i < 7; ++i) LISTVIEW_Schedule->setColumnWidth(i, widths[i]);
    LISTVIEW_Schedule->setStyleSheet("QTreeView::item { border: 1px solid #d0d0d0; }");
    connect(LISTVIEW_Schedule, &QTreeWidget::itemSelectionChanged, this,
            &TFORM_K7RSUI4Schedule::LISTVIEW_ScheduleSelectItem);

    // The button is passed as a reference to the member pointer, so the helper fills in the member
    // itself.
    auto button = [this](QPushButton*& b, const char* name, const char* caption, int x) {
        b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, 350, 100, 30);
    };
    button(BITBTN_Add, "BITBTN_Add", "Add", 12);
    button(BITBTN_Modify, "BITBTN_Modify", "Modify", 122);
    button(BITBTN_Delete, "BITBTN_Delete", "Delete", 232);
    button(BITBTN_Schedule_OK, "BITBTN_Schedule_OK", "OK", 878);
    button(BITBTN_Schedule_Cancel, "BITBTN_Schedule_Cancel", "Cancel", 988);
    // Nothing is selected yet; LISTVIEW_ScheduleSelectItem enables these two once a row is.
    BITBTN_Modify->setEnabled(false);
    BITBTN_Delete->setEnabled(false);
    connect(BITBTN_Add, &QPushButton::clicked, this, &TFORM_K7RSUI4Schedule::BITBTN_AddClick);
    connect(BITBTN_Modify, &QPushButton::clicked, this, &TFORM_K7RSUI4Schedule::BITBTN_ModifyClick);
    connect(BITBTN_Delete, &QPushButton::clicked, this, &TFORM_K7RSUI4Schedule::BITBTN_DeleteClick);
    connect(BITBTN_Schedule_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BITBTN_Schedule_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFORM_K7RSUI4Schedule::~TFORM_K7RSUI4Schedule() = default;

void TFORM_K7RSUI4Schedule::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Schedule"));
    LABEL_Schedule->setText(siLang1.q("Schedule"));
    QStringList headers;
    for (const char* column : kScheduleColumns) headers << siLang1.q(column);
    LISTVIEW_Schedule->setHeaderLabels(headers);
    BITBTN_Add->setText(siLang1.q("Add"));
    BITBTN_Modify->setText(siLang1.q("Modify"));
    BITBTN_Delete->setText(siLang1.q("Delete"));
    BITBTN_Schedule_OK->setText(siLang1.q("OK"));
    BITBTN_Schedule_Cancel->setText(siLang1.q("Cancel"));
}

void TFORM_K7RSUI4Schedule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A designed position wins over centring on the owner's window; with neither, the window
    // system's placement stays.
    if (DesignedPosition) move(*DesignedPosition);
    else if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    FormShow();
}

void TFORM_K7RSUI4Schedule::FormShow() { ShowSchedule(); }

// Rebuilds the whole list, with words in the dialog's current language. SetLanguage changes the
// headings and buttons but not the rows, so rows already shown keep their words until this runs
// again.
void TFORM_K7RSUI4Schedule::ShowSchedule() {
    sched::RowWords words;
    words.week = siLang1.q("IDS_3");
    words.routine = siLang1.q("IDS_4");
    words.range = siLang1.q("IDS_5");
    words.fully = siLang1.q("IDS_6");
    words.event = siLang1.q("IDS_7");
    words.max = siLang1.q("IDS_8");
    words.maxOccurs = siLang1.q("IDS_9");
    words.occurs = siLang1.q("IDS_10");
    words.maxNotOccurs = siLang1.q("IDS_11");
    words.notOccurs = siLang1.q("IDS_12");
    words.preRecord = siLang1.q("IDS_13");
    words.seconds = siLang1.q("IDS_14");
    words.postRecord = siLang1.q("IDS_15");
    // The ids have gaps, so they are listed instead of computed. Sunday comes first: day 2 takes
    // "IDS_19", which is "Tue".
    const char* const dayIds[] = {"IDS_16", "IDS_17", "IDS_19", "IDS_21", "IDS_23", "IDS_25", "IDS_27"};
    for (int d = 0; d < 7; ++d) words.days[std::size_t(d)] = siLang1.q(dayIds[d]);
    // The date format follows the system's locale, not the language chosen for the dialog.
    const QString dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    LISTVIEW_Schedule->clear();
    for (const ScheduleRuleData& rule : m_ScheduleRules) {
        // An item constructed with the tree as parent appends itself and is owned by the tree; the
        // clear above deletes the previous ones.
        new QTreeWidgetItem(LISTVIEW_Schedule, sched::RowTexts(rule, words, dateFormat));
    }
    // Called directly, so that the buttons match the rebuilt list without relying on a selection
    // signal.
    LISTVIEW_ScheduleSelectItem();
}

// Passes the current rules to the wizard and takes over its result. Without a wizard, or when it
// returns nothing, the rules and the list stay as they were.
void TFORM_K7RSUI4Schedule::RunWizard(int index, int mode) {
    if (!wizard_) return;
    QPointer<TFORM_K7RSUI4Schedule> self(this);
    std::optional<ScheduleRules> edited = wizard_(this, siLang1.language(), m_ScheduleRules, index, mode);
    // The dialog may have been destroyed while the wizard ran, so self is tested before a member
    // is touched.
    if (!self || !edited) return;
    m_ScheduleRules = std::move(*edited);
    ShowSchedule();
}

// Mode 0 adds and mode 1 modifies. For an addition the index is that of the last rule: 2 with
// three rules, -1 with none.
void TFORM_K7RSUI4Schedule::BITBTN_AddClick() { RunWizard(int(m_ScheduleRules.size()) - 1, 0); }

void TFORM_K7RSUI4Schedule::BITBTN_ModifyClick() {
    QTreeWidgetItem* item = LISTVIEW_Schedule->currentItem();
    // The current item can exist without being selected, so both are tested.
    if (!item || !item->isSelected()) return;
    RunWizard(LISTVIEW_Schedule->indexOfTopLevelItem(item), 1);
}

void TFORM_K7RSUI4Schedule::BITBTN_DeleteClick() {
    QPointer<TFORM_K7RSUI4Schedule> self(this);
    QTreeWidgetItem* item = LISTVIEW_Schedule->currentItem();
    if (!item || !item->isSelected()) return;
    // The index is taken before the question is asked, because the item could be gone by the time
    // it is answered; the index is then checked against the rules again before the erase.
    const int index = LISTVIEW_Schedule->indexOfTopLevelItem(item);
    if (!cmsmain::AskOkCancel(this, siLang1("IDS_1"), siLang1("IDS_2")) || !self) return;
    if (index < 0 || index >= int(m_ScheduleRules.size())) return;
    m_ScheduleRules.erase(m_ScheduleRules.begin() + index);
    // Rule numbers stay consecutive from 1: deleting the second of 1, 2, 3 leaves 1, 3, which
    // becomes 1, 2.
    for (std::size_t i = 0; i < m_ScheduleRules.size(); ++i) m_ScheduleRules[i].RuleNo = int(i) + 1;
    ShowSchedule();
}

void TFORM_K7RSUI4Schedule::LISTVIEW_ScheduleSelectItem() {
    const bool selected = !LISTVIEW_Schedule->selectedItems().isEmpty();
    BITBTN_Modify->setEnabled(selected);
    BITBTN_Delete->setEnabled(selected);
}

// Returns the top frame rate of a known format. For an unknown one it shows a message and falls
// back to 30. An empty result means that owner was null or was destroyed while the message was
// open, so the caller must stop there.
std::optional<int> remotesetup4::ScheduleTopRate(QWidget* owner, const QString& format) {
    if (const std::optional<int> top = schedule::TopRateOfFormat(format)) return top;
    QPointer<QWidget> alive(owner);
    cmsmain::ShowMessage(owner, "UNKNOWN_CAM", "");
    if (!alive) return std::nullopt;
    return 30;
}
