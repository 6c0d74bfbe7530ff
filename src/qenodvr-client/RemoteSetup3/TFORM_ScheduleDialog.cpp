/*
 * Builds the tabbed pages of a recording-schedule wizard and carries values between their controls
 * and one ScheduleRuleData. The constructor lays out the pages and fills the lists, then either
 * appends a rule stored from the controls' first values or shows an existing one through ShowRule.
 * ScheduleWizard supplies the rule array, the chosen index, the mode and the shared page handling;
 * SaveSchedule takes one page at a time back into the rule. Tab indexes and SaveSchedule's page
 * numbers are the same 0 to 4, so a tab can't be moved or inserted without changing both.
 */
#include "qenodvr-client/RemoteSetup3/TFORM_ScheduleDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"

TFORM_ScheduleDialog* FORM_ScheduleDialog = nullptr;

namespace {

namespace sched = remotesetup4::schedule;

// The first field is the same name the texts below are registered under, so the two must be
// changed together.
const ScheduleWizardProfile kSchedule3Profile{
    "TFORM_ScheduleDialog",  // formClass
    false,                   // allFourOverlapTerms
    true,                    // yearMonthDayDates
    false,                   // warningIcon
};

// Runs its body once per process however many wizards are opened. The constructor calls it before
// its first siLang1.q, so that the keys are known when they are looked up.
void RegisterScheduleDialog3Texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScheduleWizard::RegisterCheckTexts("TFORM_ScheduleDialog");
        platform::RegisterTexts("TFORM_ScheduleDialog", {
            {"IDS_7", "Range"},
            {"IDS_8", "Routine"},
            {"Schedule Dialog", "Schedule Dialog"},
        });
    });
}

// The lists' "max": not translated in this wizard.
const QString kSchedule3Max = "max";

// Plain text keeps Qt from reading a caption as rich text. A null `name` leaves the label without
// an object name, as for captions no code looks up.
QLabel* Schedule3Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 110) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

// A combo box that gets its first items selects the first of them, so a list made here starts on
// item 0, and one made with no items starts with no choice.
QComboBox* Schedule3List(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 70) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

QPushButton* Schedule3Button(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 90, 28);
    return button;
}

// Counts from `from` up to and including `to`: 0, 55, 5 gives the twelve items 0, 5, ... 55, and
// 0, 24, 1 gives 25 items. `step` must be above zero or the loop does not end.
QStringList Schedule3Numbers(int from, int to, int step) {
    QStringList items;
    for (int n = from; n <= to; n += step) items << QString::number(n);
    return items;
}

QStringList Schedule3Texts(const std::vector<int>& values) {
    QStringList items;
    for (int v : values) items << QString::number(v);
    return items;
}

// Reads a list back from its item texts, so the rule gets exactly what the operator was offered. A
// text that is no number counts as 0.
std::vector<int> Schedule3Values(const QComboBox* box) {
    std::vector<int> values;
    for (int i = 0; i < box->count(); ++i) values.push_back(sched::RateOfText(box->itemText(i), kSchedule3Max).value_or(0));
    return values;
}

// Selects the item of `value` (its text, "max" for a rate of 0), or none.
void Schedule3Select(QComboBox* box, int value, bool rate) {
    // findText gives -1 for a value the list lacks, and index -1 clears the choice. This differs
    // from setCurrentText, which leaves a fixed list on its former item when nothing matches.
    box->setCurrentIndex(box->findText(rate ? sched::RateText(value, kSchedule3Max) : QString::number(value)));
}

int Schedule3Chosen(const QComboBox* box) {
    return sched::RateOfText(box->currentText(), kSchedule3Max).value_or(0);
}

}  // namespace

TFORM_ScheduleDialog::TFORM_ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules, int ruleIndex,
                                           int mode, int maxFrameRate, const QDate& today)
    : ScheduleWizard(owner, Qt::Dialog, kSchedule3Profile, rules, ruleIndex, mode, maxFrameRate, today) {
    // Has to come before the window title, the first text looked up here.
    RegisterScheduleDialog3Texts();
    setObjectName("FORM_ScheduleDialog");
    setWindowTitle(siLang1.q("Schedule Dialog"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(420, 330);

    // The pages are added in the order type, week, range, full record, event recording. This gives
    // them the indexes 0 to 4 that SaveSchedule, ShowPage and setTabText(2, ...) count on.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setGeometry(8, 8, 404, 314);

    auto* type = new QWidget;
    type->setObjectName("TABSHEET_ScheduleType");
    Schedule3Label(type, "LABEL_ScheduleType", "Type", 20, 30, 60);
    // The item order is the stored value: SaveSchedule casts the index to ScheduleTypeEnum and
    // ShowRule sets the index from it, so week, routine and range must stay 0, 1 and 2.
    COMBOBOX_Week = Schedule3List(type, "COMBOBOX_Week", {"week", "routine", "range"}, 90, 28, 120);
    COMBOBOX_Week->setCurrentIndex(0);
    BITBTN_ScheduleType_Next = Schedule3Button(type, "BITBTN_ScheduleType_Next", "Next", 190, 240);
    auto* typeCancel = Schedule3Button(type, "BITBTN_ScheduleType_Cancel", "Cancel", 290, 240);
    PageControl->addTab(type, "Schedule Type");

    auto* week = new QWidget;
    week->setObjectName("TABSHEET_Week");
    static const char* const kSchedule3Days[] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};
    // Four boxes to a row: Friday, d = 5, lands at x = 20 + 1 * 94 = 114 and y = 12 + 1 * 26 = 38.
    // Object names count from 1 while the array and the rule's Days count from 0, so Sunday is
    // CHECKBOX_Day1 and Days[0].
    for (int d = 0; d < 7; ++d) {
        auto* box = new QCheckBox(kSchedule3Days[d], week);
        box->setObjectName(QString("CHECKBOX_Day%1").arg(d + 1));
        box->setGeometry(20 + (d % 4) * 94, 12 + (d / 4) * 26, 92, 22);
        CHECKBOX_Day[std::size_t(d)] = box;
    }
    BITBTN_Week_Next = Schedule3Button(week, "BITBTN_Week_Next", "Next", 190, 240);
    auto* weekCancel = Schedule3Button(week, "BITBTN_Week_Cancel", "Cancel", 290, 240);
    PageControl->addTab(week, "Week");

    auto* range = new QWidget;
    range->setObjectName("TABSHEET_Range");
    Schedule3Label(range, nullptr, "Start Date", 20, 14, 80);
    EDIT_Range_StartDate = new QLineEdit(range);
    EDIT_Range_StartDate->setObjectName("EDIT_Range_StartDate");
    // Read-only, so the text can't drift from startDate_, which is what SaveSchedule stores;
    // ShowDate is given both the box and the date.
    EDIT_Range_StartDate->setReadOnly(true);
    EDIT_Range_StartDate->setGeometry(104, 12, 140, 24);
    BITBTN_StartTime = Schedule3Button(range, "BITBTN_StartTime", "Find", 252, 10);
    Schedule3Label(range, nullptr, "End Time", 20, 46, 80);
    EDIT_Range_EndDate = new QLineEdit(range);
    EDIT_Range_EndDate->setObjectName("EDIT_Range_EndDate");
    EDIT_Range_EndDate->setReadOnly(true);
    EDIT_Range_EndDate->setGeometry(104, 44, 140, 24);
    BITBTN_EndTime = Schedule3Button(range, "BITBTN_EndTime", "Find", 252, 42);
    BITBTN_Range_Next = Schedule3Button(range, "BITBTN_Range_Next", "Next", 190, 240);
    auto* rangeCancel = Schedule3Button(range, "BITBTN_Range_Cancel", "Cancel", 290, 240);
    PageControl->addTab(range, "Range");

    // One time panel serves both the week and the range page, which is why SaveSchedule reads the
    // same four lists for pages 1 and 2. It starts as a child of the week page, and ShowTimePanel
    // is called with the page that needs it next.
    PANEL_Schedule_Time = new QWidget(week);
    PANEL_Schedule_Time->setObjectName("PANEL_Schedule_Time");
    PANEL_Schedule_Time->setGeometry(10, 80, 380, 150);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "Start Time", 10, 12, 80);
    COMBOBOX_StartHour = Schedule3List(PANEL_Schedule_Time, "COMBOBOX_StartHour", Schedule3Numbers(0, 23, 1), 94, 10);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "hour", 168, 12, 40);
    COMBOBOX_StartMin = Schedule3List(PANEL_Schedule_Time, "COMBOBOX_StartMin", Schedule3Numbers(0, 55, 5), 210, 10);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "minute", 284, 12, 60);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "End Time", 10, 46, 80);
    // The end hour goes one further than the start hour, so that a recording can run to the end of
    // the day as 24:00.
    COMBOBOX_EndHour = Schedule3List(PANEL_Schedule_Time, "COMBOBOX_EndHour", Schedule3Numbers(0, 24, 1), 94, 44);
    COMBOBOX_EndHour->setCurrentText("24");
    Schedule3Label(PANEL_Schedule_Time, nullptr, "hour", 168, 46, 40);
    COMBOBOX_EndMin = Schedule3List(PANEL_Schedule_Time, "COMBOBOX_EndMin", Schedule3Numbers(0, 55, 5), 210, 44);
    // Set by hand to match the end hour of 24 chosen above: the change handler is connected only
    // further down and did not run for that choice.
    COMBOBOX_EndMin->setEnabled(false);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "minute", 284, 46, 60);
    Schedule3Label(PANEL_Schedule_Time, nullptr, "Record", 10, 82, 80);
    COMBOBOX_Record = Schedule3List(PANEL_Schedule_Time, "COMBOBOX_Record", {"fully", "event"}, 94, 80, 100);
    COMBOBOX_Record->setCurrentIndex(0);
    connect(COMBOBOX_EndHour, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_EndHourChange(); });

    auto* full = new QWidget;
    full->setObjectName("TABSHEET_FullRecording");
    Schedule3Label(full, "LABEL_FullRecordRate", "Frame Rate", 20, 30, 90);
    // The three rate lists are made empty here and on the event page; FillRates gives them their
    // items once all three exist.
    COMBOBOX_FPS = Schedule3List(full, "COMBOBOX_FPS", {}, 120, 28);
    BITBTN_FullRecording_OK = Schedule3Button(full, "BITBTN_FullRecording_OK", "OK", 190, 240);
    auto* fullCancel = Schedule3Button(full, "BITBTN_FullRecording_Cancel", "Cancel", 290, 240);
    PageControl->addTab(full, "Full Record");

    auto* event = new QWidget;
    event->setObjectName("TABSHEET_EventRecording");
    auto* events = new QGroupBox("Event", event);
    events->setGeometry(10, 6, 110, 84);
    CHECKBOX_Motion = new QCheckBox("Motion", events);
    CHECKBOX_Motion->setObjectName("CHECKBOX_Motion");
    CHECKBOX_Motion->setGeometry(10, 24, 90, 22);
    CHECKBOX_Motion->setChecked(true);
    CHECKBOX_DI = new QCheckBox("DI", events);
    CHECKBOX_DI->setObjectName("CHECKBOX_DI");
    CHECKBOX_DI->setGeometry(10, 50, 90, 22);
    CHECKBOX_DI->setChecked(true);
    for (QCheckBox* box : {CHECKBOX_Motion, CHECKBOX_DI}) {
        // `clicked` comes from the operator only, not from setChecked, so code that sets these
        // boxes has to call CheckEvent itself, as ShowRule does.
        connect(box, &QCheckBox::clicked, this, [this] { CheckEvent(); });
    }
    LABEL_hFPS = Schedule3Label(event, "LABEL_hFPS", "Frame Rate", 140, 30, 90);
    COMBOBOX_hFPS = Schedule3List(event, "COMBOBOX_hFPS", {}, 240, 28);
    RADIOBUTTON_FrameRate = new QRadioButton("Frame Rate", event);
    RADIOBUTTON_FrameRate->setObjectName("RADIOBUTTON_FrameRate");
    RADIOBUTTON_FrameRate->setGeometry(20, 100, 110, 22);
    COMBOBOX_lFPS = Schedule3List(event, "COMBOBOX_lFPS", {}, 140, 98);
    RADIOBUTTON_PreRecord = new QRadioButton("pre-Record", event);
    RADIOBUTTON_PreRecord->setObjectName("RADIOBUTTON_PreRecord");
    RADIOBUTTON_PreRecord->setGeometry(20, 132, 110, 22);
    // The two radio buttons share a parent and so exclude each other; checking one is enough to
    // clear the other.
    RADIOBUTTON_PreRecord->setChecked(true);
    COMBOBOX_PreRec = Schedule3List(event, "COMBOBOX_PreRec", Schedule3Texts(sched::BuiltInPreRec(0)), 140, 130);
    LABEL_PostRec = Schedule3Label(event, "LABEL_PostRec", "post-Record", 40, 166, 90);
    COMBOBOX_PostRec = Schedule3List(event, "COMBOBOX_PostRec", Schedule3Texts(sched::BuiltInPostRec(0)), 140, 164);
    COMBOBOX_PostRec->setCurrentText("3");
    LABEL_PreRecord = Schedule3Label(event, "LABEL_PreRecord", "The maximum frame is 3 FPS in the pre-Record.", 20,
                                     200, 360);
    BITBTN_EventRecording_OK = Schedule3Button(event, "BITBTN_EventRecording_OK", "OK", 190, 240);
    auto* eventCancel = Schedule3Button(event, "BITBTN_EventRecording_Cancel", "Cancel", 290, 240);
    PageControl->addTab(event, "Event Recording");

    // The form's own rates, the new rule's 8, 1 and 1 chosen.
    FillRates(ScheduleRuleData{});
    // These replace the choices FillRates took from an empty rule. In a fixed list setCurrentText
    // does nothing when the text is missing, so a maximum rate whose list has no such item keeps
    // the earlier choice.
    COMBOBOX_FPS->setCurrentText("8");
    COMBOBOX_hFPS->setCurrentText("1");
    COMBOBOX_lFPS->setCurrentText("1");

    connect(BITBTN_ScheduleType_Next, &QPushButton::clicked, this, &TFORM_ScheduleDialog::BITBTN_ScheduleType_NextClick);
    ConnectPages({typeCancel, weekCancel, rangeCancel, fullCancel, eventCancel});
    // Mode 0 adds a rule and other modes change the one at ruleIndex. An index outside the array
    // leaves the controls at their first values and adds nothing.
    if (m_Mode == 0) {
        // The new rule is what the form's first controls say, page by page.
        m_ScheduleDataArray.emplace_back();
        // The index has to point at the new element before Rule() is used. With two rules already
        // there, the new one gets index 2 and RuleNo 3, since rule numbers count from 1.
        m_RuleIndex = int(m_ScheduleDataArray.size()) - 1;
        Rule().RuleNo = int(m_ScheduleDataArray.size());
        // Pages are stored in ascending order, so page 2 overwrites the days and times of page 1:
        // the new rule starts with no days set and with the range dates. The week page's values
        // return when page 1 is stored again. The call is virtual, but within this constructor it
        // runs this class's own SaveSchedule.
        for (int page = 0; page <= 4; ++page) SaveSchedule(page);
    } else if (m_RuleIndex >= 0 && m_RuleIndex < int(m_ScheduleDataArray.size())) {
        ShowRule();
    }
    ShowPage(0);
}

TFORM_ScheduleDialog::~TFORM_ScheduleDialog() = default;

// Changes the title at once; the routine or range tab caption is looked up again at each "Next" on
// the type page.
void TFORM_ScheduleDialog::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Schedule Dialog"));
}

void TFORM_ScheduleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Together with shown_ this places the wizard and runs FormShow on the first real show only,
    // so a window the operator has moved stays where it is.
    if (event->spontaneous() || shown_) return;
    shown_ = true;
    move(247, 162);
    FormShow();
}

// Serves the minute lists as well as the hour lists. An empty or non-numeric text gives 0.
int TFORM_ScheduleDialog::Hour(const QComboBox* box) const { return box->currentText().toInt(); }

// The controls of a rule being modified.
void TFORM_ScheduleDialog::ShowRule() {
    // The controls are set in dependency order: the end hour before the end minute it may lock,
    // and the event boxes before CheckEvent, which reads them.
    const ScheduleRuleData& rule = Rule();
    // A type outside 0 to 2 shows no choice. "Next" and SaveSchedule both take that as week.
    COMBOBOX_Week->setCurrentIndex(rule.ScheduleType >= 0 && rule.ScheduleType <= 2 ? rule.ScheduleType : -1);
    for (int d = 0; d < 7; ++d) CHECKBOX_Day[std::size_t(d)]->setChecked(rule.Days[d] == 1);
    // Week rules carry no range dates of their own, so the date boxes are left alone for them. A
    // date that can't be read leaves its box and its stored date unchanged.
    if (rule.ScheduleType != SCHEDULE_TYPE_WEEK) {
        if (const auto start = sched::DateOf(rule.StartTime)) ShowDate(EDIT_Range_StartDate, &startDate_, *start);
        if (const auto end = sched::DateOf(rule.EndTime)) ShowDate(EDIT_Range_EndDate, &endDate_, *end);
    }
    COMBOBOX_StartHour->setCurrentText(QString::number(rule.StartTime.wHour));
    COMBOBOX_StartMin->setCurrentText(QString::number(rule.StartTime.wMinute));
    COMBOBOX_EndHour->setCurrentText(QString::number(rule.EndTime.wHour));
    // Called directly because the combo box signals only a change of index: a rule ending at 24
    // leaves the form's first choice as it is, and no signal would come.
    COMBOBOX_EndHourChange();
    // At 24 the minute list stays locked on 0, so the rule's minute is not shown.
    if (rule.EndTime.wHour != 24) COMBOBOX_EndMin->setCurrentText(QString::number(rule.EndTime.wMinute));
    CHECKBOX_Motion->setChecked(rule.Motion != 0);
    CHECKBOX_DI->setChecked(rule.Di != 0);
    CheckEvent();
    COMBOBOX_Record->setCurrentIndex(rule.RecordType == 1 ? 1 : 0);
    Schedule3Select(COMBOBOX_FPS, rule.FullRecordRate, true);
    Schedule3Select(COMBOBOX_hFPS, rule.EventOccurRate, true);
    Schedule3Select(COMBOBOX_lFPS, rule.EventNotOccurRate, true);
    (rule.EventNotOccurMode != 0 ? RADIOBUTTON_PreRecord : RADIOBUTTON_FrameRate)->setChecked(true);
    // Comes last and replaces the seconds offered so far with the rule's own lists.
    FillSeconds(rule);
}

// Offers the rule's own seconds and selects its values among them. A value the list lacks shows no
// choice. Seconds are matched as plain numbers, so a 0 is looked up as "0" and not as "max".
void TFORM_ScheduleDialog::FillSeconds(const ScheduleRuleData& rule) {
    std::vector<int> pre = sched::GetList(rule.PreRecList, rule.PreRecNum);
    std::vector<int> post = sched::GetList(rule.PostRecList, rule.PostRecNum);
    // A rule without its seconds offers the built-in ones.
    if (pre.empty()) pre = sched::BuiltInPreRec(0);
    // Each list falls back by itself, so a rule with pre-record seconds but no post-record ones
    // keeps the former and gets the built-in latter.
    if (post.empty()) post = sched::BuiltInPostRec(0);
    COMBOBOX_PreRec->clear();
    COMBOBOX_PreRec->addItems(Schedule3Texts(pre));
    COMBOBOX_PostRec->clear();
    COMBOBOX_PostRec->addItems(Schedule3Texts(post));
    Schedule3Select(COMBOBOX_PreRec, rule.PreRec, false);
    Schedule3Select(COMBOBOX_PostRec, rule.PostRec, false);
}

// The items depend on m_MaxFrameRate alone and are the same for all three lists; only the
// selection comes from the rule. Clearing a list drops its choice, which is why each is selected
// again afterwards.
void TFORM_ScheduleDialog::FillRates(const ScheduleRuleData& rule) {
    QStringList items;
    for (int rate : sched::FixedRates(m_MaxFrameRate)) items << sched::RateText(rate, kSchedule3Max);
    for (QComboBox* box : {COMBOBOX_FPS, COMBOBOX_hFPS, COMBOBOX_lFPS}) {
        box->clear();
        box->addItems(items);
    }
    Schedule3Select(COMBOBOX_FPS, rule.FullRecordRate, true);
    Schedule3Select(COMBOBOX_hFPS, rule.EventOccurRate, true);
    Schedule3Select(COMBOBOX_lFPS, rule.EventNotOccurRate, true);
}

// Brings the dates, seconds and rates in line with the current rule and leaves days, times and
// event boxes alone. An unreadable date keeps the one already shown, and an index outside the
// array changes nothing.
void TFORM_ScheduleDialog::ShowSchedule() {
    if (m_RuleIndex < 0 || m_RuleIndex >= int(m_ScheduleDataArray.size())) return;
    const ScheduleRuleData& rule = Rule();
    ShowDate(EDIT_Range_StartDate, &startDate_, sched::DateOf(rule.StartTime).value_or(startDate_));
    ShowDate(EDIT_Range_EndDate, &endDate_, sched::DateOf(rule.EndTime).value_or(endDate_));
    FillSeconds(rule);
    FillRates(rule);
}

// The type is stored before the page changes. Week, or no choice, leads to page 1; routine and
// range share page 2, whose tab caption is set to match: index 1 gives "Routine" and index 2 gives
// "Range".
void TFORM_ScheduleDialog::BITBTN_ScheduleType_NextClick() {
    SaveSchedule(0);
    if (COMBOBOX_Week->currentIndex() <= 0) {
        ShowTimePanel(1, 80);
        return;
    }
    PageControl->setTabText(2, siLang1.q(COMBOBOX_Week->currentIndex() == 1 ? "IDS_8" : "IDS_7"));
    ShowTimePanel(2, 80);
}

// The order is start hour, start minute, end hour, end minute; the form's first values give {0, 0,
// 24, 0}. The lists offer nothing but valid numbers, so this override never returns an empty
// result.
std::optional<std::array<int, 4>> TFORM_ScheduleDialog::ReadTimes() {
    return std::array<int, 4>{Hour(COMBOBOX_StartHour), Hour(COMBOBOX_StartMin), Hour(COMBOBOX_EndHour),
                              Hour(COMBOBOX_EndMin)};
}

// The picker gets the same stay-on-top flag as the wizard. With the wizard at its first place of
// 247, 162 it opens 133 pixels further right and 19 lower.
void TFORM_ScheduleDialog::PreparePicker(TFORM_K7RSUI4DateSelect& picker) {
    picker.MonthCalendar1->setSelectedDate(QDate::currentDate());
    picker.setWindowFlag(Qt::WindowStaysOnTopHint);
    picker.move(380, 181);
}

// With neither Motion nor DI chosen no event could start a recording, so the page's settings and
// its OK button are disabled together. "Cancel" is not in the list and stays usable.
void TFORM_ScheduleDialog::CheckEvent() {
    const bool on = CHECKBOX_Motion->isChecked() || CHECKBOX_DI->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{COMBOBOX_hFPS, LABEL_hFPS, COMBOBOX_lFPS, COMBOBOX_PostRec,
                                                      LABEL_PostRec, COMBOBOX_PreRec, RADIOBUTTON_FrameRate,
                                                      RADIOBUTTON_PreRecord, BITBTN_EventRecording_OK,
                                                      LABEL_PreRecord}) {
        w->setEnabled(on);
    }
}

// 24 stands for the end of the day, so the minutes go back to 0 and are locked; otherwise 24:55
// could be chosen. Leaving 24 unlocks the list, which then still stands at 0.
void TFORM_ScheduleDialog::COMBOBOX_EndHourChange() {
    if (COMBOBOX_EndHour->currentText() == "24") {
        COMBOBOX_EndMin->setEnabled(false);
        COMBOBOX_EndMin->setCurrentIndex(0);
    } else {
        COMBOBOX_EndMin->setEnabled(true);
    }
}

// Each page writes its own fields only, so storing one page keeps what the others stored, apart
// from the days, times and record type that two pages share. Nothing is checked here: the result
// is true even for a page number without a case.
bool TFORM_ScheduleDialog::SaveSchedule(int page) {
    ScheduleRuleData& rule = Rule();
    switch (page) {
    case 0: rule.ScheduleType = ScheduleTypeEnum(std::max(0, COMBOBOX_Week->currentIndex())); break;
    case 1:
        for (int d = 0; d < 7; ++d) rule.Days[d] = CHECKBOX_Day[std::size_t(d)]->isChecked() ? 1 : 0;
        // Week rules take today's date as a carrier for the times; the weekdays say when they
        // apply.
        sched::SetTime(rule.StartTime, today_, Hour(COMBOBOX_StartHour), Hour(COMBOBOX_StartMin));
        sched::SetTime(rule.EndTime, today_, Hour(COMBOBOX_EndHour), Hour(COMBOBOX_EndMin));
        break;
    case 2:
        // A routine or range rule goes by its dates, so days left over from the week page are
        // cleared.
        for (int d = 0; d < 7; ++d) rule.Days[d] = 0;
        sched::SetTime(rule.StartTime, startDate_, Hour(COMBOBOX_StartHour), Hour(COMBOBOX_StartMin));
        sched::SetTime(rule.EndTime, endDate_, Hour(COMBOBOX_EndHour), Hour(COMBOBOX_EndMin));
        break;
    case 3:
        // The record choice sits on the time panel but is stored with the page it leads to, so
        // pages 3 and 4 both write it. A missing choice counts as 0, "fully".
        rule.RecordType = ScheduleRecordMode(std::max(0, COMBOBOX_Record->currentIndex()));
        rule.FullRecordRate = Schedule3Chosen(COMBOBOX_FPS);
        break;
    case 4: {
        rule.RecordType = ScheduleRecordMode(std::max(0, COMBOBOX_Record->currentIndex()));
        rule.Motion = CHECKBOX_Motion->isChecked() ? 1 : 0;
        rule.Di = CHECKBOX_DI->isChecked() ? 1 : 0;
        rule.EventOccurRate = Schedule3Chosen(COMBOBOX_hFPS);
        rule.EventNotOccurRate = Schedule3Chosen(COMBOBOX_lFPS);
        rule.EventNotOccurMode = RADIOBUTTON_FrameRate->isChecked() ? SCHEDULE_FRATE_NO_REC : SCHEDULE_PRE_POST_REC;
        rule.PreRec = COMBOBOX_PreRec->currentText().toInt();
        rule.PostRec = COMBOBOX_PostRec->currentText().toInt();
        // The lists go in along with the chosen seconds, so FillSeconds can offer the same items
        // when the rule is shown again; built-in seconds offered as a fallback thereby become the
        // rule's own.
        sched::SetList(rule.PreRecList, &rule.PreRecNum, Schedule3Values(COMBOBOX_PreRec));
        sched::SetList(rule.PostRecList, &rule.PostRecNum, Schedule3Values(COMBOBOX_PostRec));
        break;
    }
    default: break;
    }
    return true;
}
