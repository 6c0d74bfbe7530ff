/*
 * Walks one schedule rule from its time page to its recording page and out through OK. A Next
 * button reads the typed times through the generation's ReadTimes, checks them against the other
 * rules, stores the page with SaveSchedule and only then moves on, so a refused page leaves the
 * array as it was. The recording pages' OK buttons store once more and close the dialog.
 * ConnectPages must run after the generation has created its pages, because the widget pointers
 * start out null.
 */
#include "qenodvr-client/RemoteSetup4/ScheduleWizard.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"

namespace sched = remotesetup4::schedule;

// The rules are copied, so cancelling leaves the caller's array untouched. `ruleIndex` must
// already be a position in `rules`, since Rule() indexes without a check; a new rule therefore has
// to be in the array beforehand.
ScheduleWizard::ScheduleWizard(QWidget* owner, Qt::WindowFlags flags, const ScheduleWizardProfile& profile,
                               const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode, int maxFrameRate,
                               const QDate& today)
    : QDialog(owner, flags),
      siLang1(profile.formClass),
      m_ScheduleDataArray(rules),
      m_RuleIndex(ruleIndex),
      m_Mode(mode),
      m_MaxFrameRate(maxFrameRate),
      today_(today),
      profile_(profile) {}

ScheduleWizard::~ScheduleWizard() = default;

void ScheduleWizard::RegisterCheckTexts(const char* formClass) {
    platform::RegisterTexts(formClass, {
        {"IDS_1", "You must select one day a week at least."},
        {"IDS_2", "Warning"},
        {"IDS_3", "Start time is before end time."},
        {"IDS_4", "Start time is equal end time."},
        {"IDS_5", "Recording time overlap."},
        {"IDS_6", "Start time or end time is error."},
    });
}

void ScheduleWizard::ConnectPages(std::initializer_list<QPushButton*> cancels) {
    connect(BITBTN_Week_Next, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_Week_NextxClick);
    connect(BITBTN_Range_Next, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_Range_NextClick);
    connect(BITBTN_FullRecording_OK, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_FullRecording_OKClick);
    connect(BITBTN_EventRecording_OK, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_EventRecording_OKClick);
    connect(BITBTN_StartTime, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_StartTimeClick);
    connect(BITBTN_EndTime, &QPushButton::clicked, this, &ScheduleWizard::BITBTN_EndTimeClick);
    for (QPushButton* cancel : cancels) connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowDate(EDIT_Range_StartDate, &startDate_, today_);
    ShowDate(EDIT_Range_EndDate, &endDate_, today_);
}

// Hiding the other tabs keeps the user from jumping past a page's checks. The current index is set
// last because Qt may select another tab by itself while the current one is being hidden.
void ScheduleWizard::ShowPage(int page) {
    for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, i == page);
    PageControl->setCurrentIndex(page);
}

void ScheduleWizard::ShowTimePanel(int page, int y) {
    // One panel serves both time pages. Qt hides a widget whose parent changes, hence the explicit
    // show() below.
    PANEL_Schedule_Time->setParent(PageControl->widget(page));
    PANEL_Schedule_Time->move(10, y);
    PANEL_Schedule_Time->show();
    ShowPage(page);
}

// Writes the slot and its box together. The range check reads the slot and never parses the box,
// so a date changed in the box alone would not count. With yearMonthDayDates, 5 March 2024 shows
// as "2024/3/5".
void ScheduleWizard::ShowDate(QLineEdit* box, QDate* slot, const QDate& date) {
    *slot = date;
    box->setText(profile_.yearMonthDayDates ? QString("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day())
                                            : QLocale::system().toString(date, QLocale::ShortFormat));
}

void ScheduleWizard::Warn(const char* textId) {
    cmsmain::ShowMessage(this, siLang1(textId), siLang1("IDS_2"),
                         profile_.warningIcon ? cmsmain::Dialogs::Icon::kWarning : cmsmain::Dialogs::Icon::kNone);
}

// List position 1 leads to the event page 4; any other position, also -1 for no selection, leads
// to the full recording page 3.
void ScheduleWizard::ShowRecordingPage(int from) {
    m_BackPage = from;
    ShowPage(COMBOBOX_Record->currentIndex() == 1 ? 4 : 3);
}

void ScheduleWizard::BITBTN_Week_NextxClick() {
    const std::optional<std::array<int, 4>> t = ReadTimes();
    if (!t) return;
    std::array<bool, 7> days{};
    for (int d = 0; d < 7; ++d) days[std::size_t(d)] = CHECKBOX_Day[std::size_t(d)]->isChecked();
    // The rule's own index is passed so that an edited rule is not reported as overlapping its
    // stored self.
    const sched::Check check = sched::CheckWeek(m_ScheduleDataArray, m_RuleIndex, days, (*t)[0], (*t)[1], (*t)[2],
                                                (*t)[3], profile_.allFourOverlapTerms);
    if (check != sched::Check::kOk) {
        Warn(sched::CheckTextId(check));
        return;
    }
    // The argument is the page number. When the generation refuses to store, the wizard stays on
    // this page.
    if (SaveSchedule(1)) ShowRecordingPage(1);
}

void ScheduleWizard::BITBTN_Range_NextClick() {
    const std::optional<std::array<int, 4>> t = ReadTimes();
    if (!t) return;
    // The dates come from the slots that ShowDate fills, the times from the panel's boxes.
    const sched::Check check =
        sched::CheckRange(m_ScheduleDataArray, m_RuleIndex, startDate_, (*t)[0], (*t)[1], endDate_, (*t)[2], (*t)[3]);
    if (check != sched::Check::kOk) {
        Warn(sched::CheckTextId(check));
        return;
    }
    if (SaveSchedule(2)) ShowRecordingPage(2);
}

// The dialog closes with Accepted only after the page is stored, so a caller seeing Accepted can
// take the array from GetScheduleData.
void ScheduleWizard::BITBTN_FullRecording_OKClick() {
    if (SaveSchedule(3)) accept();
}

void ScheduleWizard::BITBTN_EventRecording_OKClick() {
    if (SaveSchedule(4)) accept();
}

// Exec runs a nested event loop in which the wizard and its child picker can be destroyed, so both
// are watched through QPointer and no member may be touched after it before that test.
void ScheduleWizard::PickDate(QLineEdit* box, QDate* slot) {
    QPointer<ScheduleWizard> self(this);
    auto* picker = new TFORM_K7RSUI4DateSelect(this);
    QPointer<TFORM_K7RSUI4DateSelect> guard(picker);
    FORM_K7RSUI4DateSelect = picker;
    picker->SetLanguage(siLang1.language());
    PreparePicker(*picker);
    const int result = cmsmain::CurrentDialogs().Exec(*picker);
    FORM_K7RSUI4DateSelect = nullptr;
    // The wizard may have gone, taking its picker along.
    if (!self || !guard) return;
    // The date is read before the picker is deleted, as the calendar belongs to it. A cancelled
    // picker leaves both the box and its slot as they were.
    const QDate chosen = picker->MonthCalendar1->selectedDate();
    delete picker;
    if (result == QDialog::Accepted && chosen.isValid()) ShowDate(box, slot, chosen);
}

void ScheduleWizard::BITBTN_StartTimeClick() { PickDate(EDIT_Range_StartDate, &startDate_); }

void ScheduleWizard::BITBTN_EndTimeClick() { PickDate(EDIT_Range_EndDate, &endDate_); }
