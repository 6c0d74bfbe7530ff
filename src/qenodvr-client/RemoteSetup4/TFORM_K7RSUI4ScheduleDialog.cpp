/*
 * Builds the five tab pages on which one recording rule is edited, and the small calendar dialog
 * that picks a date. The constructor creates the controls and, in add mode, appends a fresh rule
 * filled with the camera's defaults; the first show calls FormShow. ShowSchedule copies the rule
 * at m_RuleIndex into the controls, and SaveSchedule writes them back one page at a time, so the
 * base class ScheduleWizard and this class share m_ScheduleDataArray as the working copy. Camera
 * limits are read as text attributes through Cam, and the API version decides which event boxes
 * and rate lists apply.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup4.h"

TFORM_K7RSUI4ScheduleDialog* FORM_K7RSUI4ScheduleDialog = nullptr;
TFORM_K7RSUI4DateSelect* FORM_K7RSUI4DateSelect = nullptr;

namespace {

namespace sched = remotesetup4::schedule;

// One constant serves both as the label's first text and as the default registered under the key
// "Note", so the two cannot drift apart.
constexpr const char* kWizardNote =
    "Note : To perform over 20 seconds or 3FPS analog cameras pre-recording, please install min. 3GB memory in DVR. "
    "IP cameras will depend on the video file size.";

const ScheduleWizardProfile kK7RSUI4WizardProfile{
    "TFORM_K7RSUI4ScheduleDialog",  // formClass
    true,                           // allFourOverlapTerms
    false,                          // yearMonthDayDates
    true,                           // warningIcon
};

// Both dialogs call this from their constructors, and call_once lets the first of them register
// the texts of both. A picker built before any wizard therefore finds its texts too.
void RegisterWizardTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        ScheduleWizard::RegisterCheckTexts("TFORM_K7RSUI4ScheduleDialog");
        platform::RegisterTexts("TFORM_K7RSUI4ScheduleDialog", {
            {"IDS_7", "max"},
            {"Schedule Dialog", "Schedule Dialog"},
            {"Schedule Type", "Schedule Type"},
            {"Week", "Week"},
            {"Range", "Range"},
            {"Full Record", "Full Record"},
            {"Event Recording", "Event Recording"},
            {"Note", kWizardNote},
            {"Error", "Error"},
            {"'%s' is not a valid integer value", "'%s' is not a valid integer value"},
        });
        platform::RegisterTexts("TFORM_K7RSUI4DateSelect", {{"Select Date", "Select Date"}, {"OK", "OK"}});
    });
}

// The default y of 330 puts the navigation buttons of the pages in one bottom row. At a width of
// 90, the columns 300, 400 and 500 leave gaps of 10 pixels. The two Find buttons pass a y of their
// own.
QPushButton* WizardButton(QWidget* parent, const char* name, const char* caption, int x, int y = 330) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 90, 30);
    return button;
}

// `name` may be null for a label that nothing looks up by object name. PlainText keeps Qt from
// reading a translated text as rich text.
QLabel* WizardLabel(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* label = new QLabel(text, parent);
    if (name) label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(at);
    return label;
}

QComboBox* WizardList(QWidget* parent, const char* name, const QStringList& items, QRect at) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(at);
    return box;
}

QCheckBox* WizardCheck(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 160) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 22);
    return box;
}

TCSpinEdit* WizardSpin(QWidget* parent, const char* name, int max, int step, int x, int y) {
    auto* spin = new TCSpinEdit(parent);
    spin->setObjectName(name);
    spin->MinValue = 0;
    spin->MaxValue = max;
    spin->Increment = step;
    // The text is set before the constructor assigns OnChange, so the starting 0 does not run the
    // change handler.
    spin->setText("0");
    spin->setGeometry(x, y, 60, 24);
    return spin;
}

// `max` is the translated word from "IDS_7". Items must be parsed with the same word they were
// built with, or RateOfText cannot recognise an item that shows it.
QStringList RateItems(const std::vector<int>& rates, const QString& max) {
    QStringList items;
    for (int rate : rates) items << sched::RateText(rate, max);
    return items;
}

// Selects the item showing `value`; none when the list lacks it.
void SelectRate(QComboBox* box, int value, const QString& max) {
    // findText gives -1 for a missing value, which clears the selection. SaveSchedule looks for
    // that -1 and then leaves the rule's field as it was.
    box->setCurrentIndex(box->findText(sched::RateText(value, max), Qt::MatchExactly));
}

// The way back from RateItems, also used for the lists of seconds. An item that does not parse
// becomes 0 instead of being dropped, so the result has as many entries as the box.
std::vector<int> ItemRates(const QComboBox* box, const QString& max) {
    std::vector<int> values;
    for (int i = 0; i < box->count(); ++i) values.push_back(sched::RateOfText(box->itemText(i), max).value_or(0));
    return values;
}

}  // namespace

// `setup` may be null; Cam then answers with empty strings. The dialog keeps the pointer for its
// later reads of the camera's attributes, so the object must outlive it.
TFORM_K7RSUI4ScheduleDialog::TFORM_K7RSUI4ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules,
                                                         int ruleIndex, int mode, int maxFrameRate, int camera,
                                                         int apiVersion, RemoteSetup4* setup, const QDate& today)
    : ScheduleWizard(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint,
                     kK7RSUI4WizardProfile, rules, ruleIndex, mode, maxFrameRate, today),
      m_CamIndex(camera),
      m_apiVersion(apiVersion),
      m_RemoteSetup(setup) {
    // Done before InitSchedule runs further down, because that may already format one of these
    // texts as an error.
    RegisterWizardTexts();
    setObjectName("FORM_K7RSUI4ScheduleDialog");
    setWindowTitle("Schedule Dialog");
    setModal(true);
    setFixedSize(620, 410);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setGeometry(4, 4, 612, 402);
    auto page = [this](const char* name, const char* caption) {
        // The sheet is made without a parent because addTab hands it to the tab widget, which then
        // owns it together with the controls on it.
        auto* sheet = new QWidget;
        sheet->setObjectName(name);
        PageControl->addTab(sheet, caption);
        return sheet;
    };
    // The order of these five calls fixes the page numbers: 0 type, 1 week, 2 range, 3 full
    // record, 4 event. The cases of SaveSchedule, the captions in SetLanguage and the calls of
    // ShowPage and ShowTimePanel rely on them.
    QWidget* typePage = page("TABSHEET_ScheduleType", "Schedule Type");
    QWidget* weekPage = page("TABSHEET_Week", "Week");
    QWidget* rangePage = page("TABSHEET_Range", "Range");
    QWidget* fullPage = page("TABSHEET_FullRecording", "Full Record");
    QWidget* eventPage = page("TABSHEET_EventRecording", "Event Recording");

    // Schedule Type.
    WizardLabel(typePage, "LABEL_ScheduleType", "Type", QRect(40, 60, 100, 22));
    // The item order is data: SaveSchedule casts the index straight to ScheduleTypeEnum, and
    // ShowSchedule selects by the stored value. Reordering or inserting an item would change the
    // meaning of stored rules.
    COMBOBOX_Week = WizardList(typePage, "COMBOBOX_Week", {"week", "routine", "range"}, QRect(150, 58, 160, 24));
    COMBOBOX_Week->setCurrentIndex(0);
    BITBTN_ScheduleType_Next = WizardButton(typePage, "BITBTN_ScheduleType_Next", "Next", 400);
    BITBTN_ScheduleType_Cancel = WizardButton(typePage, "BITBTN_ScheduleType_Cancel", "Cancel", 500);

    // Week.
    const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // Four boxes to a row, in the order of rule.Days with Sunday at 0. Friday, d = 5, lands in
    // column 1 of row 1, at x = 160 and y = 44.
    for (int d = 0; d < 7; ++d) {
        const std::string name = "CHECKBOX_Day" + std::to_string(d + 1);
        CHECKBOX_Day[std::size_t(d)] =
            WizardCheck(weekPage, name.c_str(), days[d], 20 + (d % 4) * 140, 16 + (d / 4) * 28, 130);
    }
    BITBTN_Week_Back = WizardButton(weekPage, "BITBTN_Week_Back", "Back", 300);
    BITBTN_Week_Next = WizardButton(weekPage, "BITBTN_Week_Next", "Next", 400);
    BITBTN_Week_Cancel = WizardButton(weekPage, "BITBTN_Week_Cancel", "Cancel", 500);

    // Range.
    WizardLabel(rangePage, nullptr, "Start Date", QRect(20, 18, 100, 22));
    EDIT_Range_StartDate = new QLineEdit(rangePage);
    EDIT_Range_StartDate->setObjectName("EDIT_Range_StartDate");
    // Read-only, so the operator cannot type a date that differs from startDate_, the value
    // SaveSchedule stores. The end date box works the same way with endDate_.
    EDIT_Range_StartDate->setReadOnly(true);
    EDIT_Range_StartDate->setGeometry(130, 16, 160, 24);
    BITBTN_StartTime = WizardButton(rangePage, "BITBTN_StartTime", "Find", 300, 14);
    WizardLabel(rangePage, nullptr, "End Time", QRect(20, 50, 100, 22));
    EDIT_Range_EndDate = new QLineEdit(rangePage);
    EDIT_Range_EndDate->setObjectName("EDIT_Range_EndDate");
    EDIT_Range_EndDate->setReadOnly(true);
    EDIT_Range_EndDate->setGeometry(130, 48, 160, 24);
    BITBTN_EndTime = WizardButton(rangePage, "BITBTN_EndTime", "Find", 300, 46);
    BITBTN_Range_Back = WizardButton(rangePage, "BITBTN_Range_Back", "Back", 300);
    BITBTN_Range_Next = WizardButton(rangePage, "BITBTN_Range_Next", "Next", 400);
    BITBTN_Range_Cancel = WizardButton(rangePage, "BITBTN_Range_Cancel", "Cancel", 500);

    // The time panel.
    PANEL_Schedule_Time = new QWidget(weekPage);
    // One panel of times serves both the week and the range page. It starts on the week page, and
    // ReadTimes reads the same four boxes whichever of the two pages is saved.
    PANEL_Schedule_Time->setObjectName("PANEL_Schedule_Time");
    PANEL_Schedule_Time->setGeometry(10, 90, 590, 180);
    WizardLabel(PANEL_Schedule_Time, nullptr, "Start Time", QRect(10, 12, 100, 22));
    CSPINEDIT_StartHour = WizardSpin(PANEL_Schedule_Time, "CSPINEDIT_StartHour", 23, 1, 120, 10);
    WizardLabel(PANEL_Schedule_Time, nullptr, "hour", QRect(186, 12, 50, 22));
    CSPINEDIT_StartMin = WizardSpin(PANEL_Schedule_Time, "CSPINEDIT_StartMin", 55, 5, 240, 10);
    WizardLabel(PANEL_Schedule_Time, nullptr, "minute", QRect(306, 12, 60, 22));
    WizardLabel(PANEL_Schedule_Time, nullptr, "End Time", QRect(10, 48, 100, 22));
    // The end hour goes to 24, one more than the start hour, so that a rule can run to the end of
    // the day. The minutes are then held at 0.
    CSPINEDIT_EndHour = WizardSpin(PANEL_Schedule_Time, "CSPINEDIT_EndHour", 24, 1, 120, 46);
    WizardLabel(PANEL_Schedule_Time, nullptr, "hour", QRect(186, 48, 50, 22));
    CSPINEDIT_EndMin = WizardSpin(PANEL_Schedule_Time, "CSPINEDIT_EndMin", 55, 5, 240, 46);
    WizardLabel(PANEL_Schedule_Time, nullptr, "minute", QRect(306, 48, 60, 22));
    WizardLabel(PANEL_Schedule_Time, nullptr, "Record", QRect(10, 86, 100, 22));
    // SaveSchedule casts this index to ScheduleRecordMode, so "fully" and "event" must keep the
    // order of that enumeration.
    COMBOBOX_Record = WizardList(PANEL_Schedule_Time, "COMBOBOX_Record", {"fully", "event"}, QRect(120, 84, 120, 24));
    for (TCSpinEdit* spin : {CSPINEDIT_StartHour, CSPINEDIT_StartMin, CSPINEDIT_EndHour, CSPINEDIT_EndMin}) {
        // The lambda captures its own box by value and ignores the sender it is passed, so the
        // shared handler knows which limits to apply.
        spin->OnChange = [this, spin](QObject*) { CSPINEDIT_StartHourChange(spin); };
    }

    // Full Record.
    WizardLabel(fullPage, "LABEL_FullRecordRate", "Frame Rate", QRect(40, 40, 100, 22));
    // Left empty here, like the other rate lists: the rates depend on the API version and the
    // camera, and ShowSchedule fills them in.
    COMBOBOX_FPS = WizardList(fullPage, "COMBOBOX_FPS", {}, QRect(150, 38, 120, 24));
    BITBTN_FullRecording_Back = WizardButton(fullPage, "BITBTN_FullRecording_Back", "Back", 300);
    BITBTN_FullRecording_OK = WizardButton(fullPage, "BITBTN_FullRecording_OK", "OK", 400);
    BITBTN_FullRecording_Cancel = WizardButton(fullPage, "BITBTN_FullRecording_Cancel", "Cancel", 500);

    // Event Recording.
    GROUPBOX_Event = new QGroupBox("Event", eventPage);
    GROUPBOX_Event->setObjectName("GROUPBOX_Event");
    GROUPBOX_Event->setGeometry(8, 8, 180, 243);
    CHECKBOX_Motion = WizardCheck(GROUPBOX_Event, "CHECKBOX_Motion", "Motion", 16, 20);
    CHECKBOX_Masking = WizardCheck(GROUPBOX_Event, "CHECKBOX_Masking", "Masking", 16, 44);
    CHECKBOX_SceneChange = WizardCheck(GROUPBOX_Event, "CHECKBOX_SceneChange", "Scene Change", 16, 68);
    CHECKBOX_LineCrossing = WizardCheck(GROUPBOX_Event, "CHECKBOX_LineCrossing", "Line Crossing", 16, 92);
    CHECKBOX_MissingObject = WizardCheck(GROUPBOX_Event, "CHECKBOX_MissingObject", "Missing Object", 16, 116);
    CHECKBOX_UnattendedObject = WizardCheck(GROUPBOX_Event, "CHECKBOX_UnattendedObject", "Unattended Object", 16, 140);
    CHECKBOX_FlowCounting = WizardCheck(GROUPBOX_Event, "CHECKBOX_FlowCounting", "Flow Counting", 16, 164);
    // DI sits last in the column because ShowSchedule moves it up into the first free row when the
    // API version hides the boxes above it.
    CHECKBOX_DI = WizardCheck(GROUPBOX_Event, "CHECKBOX_DI", "DI", 16, 188);
    for (QCheckBox* box : {CHECKBOX_Motion, CHECKBOX_DI, CHECKBOX_Masking, CHECKBOX_SceneChange, CHECKBOX_LineCrossing,
                           CHECKBOX_MissingObject, CHECKBOX_UnattendedObject, CHECKBOX_FlowCounting}) {
        box->setChecked(true);
        // clicked is emitted for the operator's clicks but not for setChecked, so loading a rule
        // does not run CheckEvent once per box. ShowSchedule calls it once itself after setting
        // them.
        connect(box, &QCheckBox::clicked, this, &TFORM_K7RSUI4ScheduleDialog::CheckEvent);
    }
    auto* occurs = new QGroupBox("Event Occurs", eventPage);
    occurs->setObjectName("GROUPBOX_EventOccurs");
    occurs->setGeometry(196, 8, 400, 60);
    LABEL_hFPS = WizardLabel(occurs, "LABEL_hFPS", "Frame Rate", QRect(12, 26, 176, 22));
    COMBOBOX_hFPS = WizardList(occurs, "COMBOBOX_hFPS", {}, QRect(210, 24, 120, 24));
    GROUPBOX_NoEvent = new QGroupBox("No Event", eventPage);
    GROUPBOX_NoEvent->setObjectName("GROUPBOX_NoEvent");
    GROUPBOX_NoEvent->setGeometry(196, 72, 400, 179);
    RADIOBUTTON_FrameRate = new QRadioButton("Frame Rate", GROUPBOX_NoEvent);
    RADIOBUTTON_FrameRate->setObjectName("RADIOBUTTON_FrameRate");
    RADIOBUTTON_FrameRate->setGeometry(12, 28, 170, 22);
    // Lies exactly over the radio button of the same caption, as CHECKBOX_PreRecord does over its
    // own. ShowSchedule makes one pair visible: radio buttons where one choice must hold, check
    // boxes where both or neither may be set.
    CHECKBOX_FrameRate = WizardCheck(GROUPBOX_NoEvent, "CHECKBOX_FrameRate", "Frame Rate", 12, 28, 170);
    COMBOBOX_lFPS = WizardList(GROUPBOX_NoEvent, "COMBOBOX_lFPS", {}, QRect(210, 26, 120, 24));
    RADIOBUTTON_PreRecord = new QRadioButton("Pre-Recording", GROUPBOX_NoEvent);
    RADIOBUTTON_PreRecord->setObjectName("RADIOBUTTON_PreRecord");
    RADIOBUTTON_PreRecord->setGeometry(12, 62, 170, 22);
    RADIOBUTTON_PreRecord->setChecked(true);
    CHECKBOX_PreRecord = WizardCheck(GROUPBOX_NoEvent, "CHECKBOX_PreRecord", "Pre-Recording", 12, 62, 170);
    CHECKBOX_PreRecord->setChecked(true);
    COMBOBOX_PreRec = WizardList(GROUPBOX_NoEvent, "COMBOBOX_PreRec", {}, QRect(210, 60, 120, 24));
    LABEL_PreFrameRec = WizardLabel(GROUPBOX_NoEvent, "LABEL_PreFrameRec", "Pre-Recording Frame Rate", QRect(30, 99, 176, 22));
    // These three items stay in use when the rule carries no pre-record rate list of its own;
    // otherwise ShowSchedule replaces them.
    COMBOBOX_PreFrameRec = WizardList(GROUPBOX_NoEvent, "COMBOBOX_PreFrameRec", {"1", "2", "3"}, QRect(210, 95, 120, 24));
    COMBOBOX_PreFrameRec->setCurrentIndex(2);
    // Shares its place with the pre-recording frame rate row. ShowSchedule moves the
    // post-recording row down when both are to be seen.
    LABEL_PostRec = WizardLabel(GROUPBOX_NoEvent, "LABEL_PostRec", "Post-Recording", QRect(30, 99, 176, 22));
    COMBOBOX_PostRec = WizardList(GROUPBOX_NoEvent, "COMBOBOX_PostRec", {}, QRect(210, 95, 120, 24));
    LABEL_PreRecord = WizardLabel(eventPage, "LABEL_PreRecord", kWizardNote, QRect(8, 262, 588, 39));
    LABEL_PreRecord->setWordWrap(true);
    QFont small = LABEL_PreRecord->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    LABEL_PreRecord->setFont(small);
    LABEL_PreRecord->hide();
    // activated fires for a choice by the operator, not for setCurrentIndex or a refill. The lists
    // can thus be rebuilt in code without starting the limiting again halfway through.
    connect(COMBOBOX_hFPS, &QComboBox::activated, this, &TFORM_K7RSUI4ScheduleDialog::LimitNoEventRates);
    connect(COMBOBOX_PreFrameRec, &QComboBox::activated, this, &TFORM_K7RSUI4ScheduleDialog::LimitNoEventRates);
    BITBTN_EventRecording_Back = WizardButton(eventPage, "BITBTN_EventRecording_Back", "Back", 300, 330);
    BITBTN_EventRecording_OK = WizardButton(eventPage, "BITBTN_EventRecording_OK", "OK", 400, 330);
    BITBTN_EventRecording_Cancel = WizardButton(eventPage, "BITBTN_EventRecording_Cancel", "Cancel", 500, 330);

    connect(BITBTN_ScheduleType_Next, &QPushButton::clicked, this, &TFORM_K7RSUI4ScheduleDialog::BITBTN_ScheduleType_NextClick);
    connect(BITBTN_Week_Back, &QPushButton::clicked, this, &TFORM_K7RSUI4ScheduleDialog::BITBTN_Week_BackClick);
    connect(BITBTN_Range_Back, &QPushButton::clicked, this, &TFORM_K7RSUI4ScheduleDialog::BITBTN_Range_BackClick);
    connect(BITBTN_FullRecording_Back, &QPushButton::clicked, this,
            &TFORM_K7RSUI4ScheduleDialog::BITBTN_FullRecording_BackClick);
    connect(BITBTN_EventRecording_Back, &QPushButton::clicked, this,
            &TFORM_K7RSUI4ScheduleDialog::BITBTN_EventRecording_BackClick);
    ConnectPages({BITBTN_ScheduleType_Cancel, BITBTN_Week_Cancel, BITBTN_Range_Cancel, BITBTN_FullRecording_Cancel,
                  BITBTN_EventRecording_Cancel});
    // Add mode ignores the index passed in and works on a new rule at the end: with three rules
    // present, m_RuleIndex becomes 3. If the defaults cannot be read, the rule is taken off again
    // and the index falls back to 2, or to -1 for a list that was empty. ShowSchedule and
    // SaveSchedule return early on -1.
    if (m_Mode == 0) {
        m_ScheduleDataArray.emplace_back();
        m_RuleIndex = int(m_ScheduleDataArray.size()) - 1;
        if (!InitSchedule(Rule())) {
            m_ScheduleDataArray.pop_back();
            m_RuleIndex = int(m_ScheduleDataArray.size()) - 1;
        }
    }
    // A week rule opens with its own times: the operator edits them rather
    // than retyping a rule that 0:00 to 24:00 would replace.
    ShowPage(0);
}

// Qt deletes the controls as descendants of the dialog; the setup object is not deleted here.
TFORM_K7RSUI4ScheduleDialog::~TFORM_K7RSUI4ScheduleDialog() = default;

// Call this before ShowSchedule fills the rate lists. Their items contain the translated "IDS_7"
// word, and SaveSchedule parses them with the word of the language set at that moment.
void TFORM_K7RSUI4ScheduleDialog::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Schedule Dialog"));
    const char* const captions[] = {"Schedule Type", "Week", "Range", "Full Record", "Event Recording"};
    // The captions stand in page order, since the loop index is the tab number.
    for (int i = 0; i < 5; ++i) PageControl->setTabText(i, siLang1.q(captions[i]));
    LABEL_PreRecord->setText(siLang1.q("Note"));
}

// Gives an empty string without a setup object, and also when GetCam leaves the value untouched.
// The callers take empty as "the camera does not say". Nothing is cached, so each call asks the
// setup object again.
std::string TFORM_K7RSUI4ScheduleDialog::Cam(const char* attr) const {
    std::string value;
    if (m_RemoteSetup) m_RemoteSetup->GetCam(m_CamIndex, attr, &value);
    return value;
}

void TFORM_K7RSUI4ScheduleDialog::ConversionError(const QString& text) {
    const std::string message = siLang1.Format("'%s' is not a valid integer value", {platform::TextArg(text)});
    cmsmain::ShowMessage(this, message, siLang1("Error"), cmsmain::Dialogs::Icon::kError);
}

// Fills a new rule from the camera's defaults. The two default rates are required: if either is no
// strict number, the text goes to initError_ and the caller must drop the rule. The
// second-and-rate lists are optional.
bool TFORM_K7RSUI4ScheduleDialog::InitSchedule(ScheduleRuleData& rule) {
    sched::CameraDefaults camera;
    for (auto [attr, slot] : {std::pair{"fps_occur_default", &camera.occurRate},
                              std::pair{"fps_not_occur_default", &camera.notOccurRate}}) {
        const std::string text = Cam(attr);
        const std::optional<int> value = remotesetup4::record::StrictNumber(text);
        if (!value) {
            initError_ = siLang1.Format("'%s' is not a valid integer value", {platform::TextArg(text)});
            return false;
        }
        *slot = *value;
    }
    // This one attribute decides for all three lists. When it is empty, the defaults that
    // CameraDefaults starts with stay in place.
    if (!Cam("pre_rec_sec_list").empty()) {
        camera.preRec = sched::SplitNumbers(Cam("pre_rec_sec_list"));
        camera.preFrameRates = sched::SplitNumbers(Cam("pre_rec_fps_list"));
        camera.postRec = sched::SplitNumbers(Cam("post_rec_sec_list"));
    }
    // The size already counts the rule just appended, so with two older rules the value passed is
    // 3.
    sched::InitRule(rule, int(m_ScheduleDataArray.size()), m_apiVersion, camera, today_);
    // In the constructor the box stands at 0, so a new rule starts as a week rule. The max keeps
    // an empty selection, -1, from being cast into the enumeration.
    rule.ScheduleType = ScheduleTypeEnum(std::max(COMBOBOX_Week->currentIndex(), 0));
    return true;
}

// Replaces the choices stored in an older rule by those the camera offers now. The chosen values
// are left alone, so one that is no longer offered shows as no selection. A camera without the
// first list keeps the rule's own three.
void TFORM_K7RSUI4ScheduleDialog::RefreshListsFromDvr(ScheduleRuleData& rule) {
    if (Cam("pre_rec_sec_list").empty()) return;
    sched::SetList(rule.PreRecList, &rule.PreRecNum, sched::SplitNumbers(Cam("pre_rec_sec_list")));
    sched::SetList(rule.PreFrameRateList, &rule.PreFrameRateNum, sched::SplitNumbers(Cam("pre_rec_fps_list")));
    sched::SetList(rule.PostRecList, &rule.PostRecNum, sched::SplitNumbers(Cam("post_rec_sec_list")));
}

void TFORM_K7RSUI4ScheduleDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    // The dialog is centred at each show, but filled only at the first. Hiding and showing it
    // again must not overwrite what the operator has entered.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// The order of the steps matters. Lists are refreshed before the boxes are filled, boxes are
// filled before a value is selected, and m_MultiSelect and the visibility of the pre-record rate
// are settled before LimitNoEventRates reads them.
void TFORM_K7RSUI4ScheduleDialog::ShowSchedule() {
    if (m_RuleIndex < 0 || m_RuleIndex >= int(m_ScheduleDataArray.size())) return;
    ScheduleRuleData& rule = Rule();
    const QString max = siLang1.q("IDS_7");
    // 1.
    COMBOBOX_Week->setCurrentIndex(rule.ScheduleType >= 0 && rule.ScheduleType <= 2 ? int(rule.ScheduleType) : -1);
    for (int d = 0; d < 7; ++d) CHECKBOX_Day[std::size_t(d)]->setChecked(rule.Days[d] == 1);
    // 2. A stored date that is none opens as today.
    ShowDate(EDIT_Range_StartDate, &startDate_, sched::DateOf(rule.StartTime).value_or(today_));
    CSPINEDIT_StartHour->setText(QString::number(rule.StartTime.wHour));
    CSPINEDIT_StartMin->setText(QString::number(rule.StartTime.wMinute));
    ShowDate(EDIT_Range_EndDate, &endDate_, sched::DateOf(rule.EndTime).value_or(today_));
    CSPINEDIT_EndHour->setText(QString::number(rule.EndTime.wHour));
    // The same rule that CSPINEDIT_StartHourChange applies during typing: hour 24 allows no
    // minutes. A rule stored as 24:30 therefore opens as 24:00 with the minute box locked.
    if (rule.EndTime.wHour == 24) {
        CSPINEDIT_EndMin->setEnabled(false);
        CSPINEDIT_EndMin->setText("0");
    } else {
        CSPINEDIT_EndMin->setEnabled(true);
        CSPINEDIT_EndMin->setText(QString::number(rule.EndTime.wMinute));
    }
    // 3.
    CHECKBOX_Motion->setChecked(rule.Motion == 1);
    CHECKBOX_Masking->setChecked(rule.Masking == 1);
    CHECKBOX_SceneChange->setChecked(rule.SceneChange == 1);
    CHECKBOX_LineCrossing->setChecked(rule.LineCrossing == 1);
    CHECKBOX_MissingObject->setChecked(rule.MissingObject == 1);
    CHECKBOX_UnattendedObject->setChecked(rule.UnattendedObject == 1);
    CHECKBOX_FlowCounting->setChecked(rule.FlowCounting == 1);
    // Both version tests run, and their order counts. Version 650 puts DI at y = 116, the row of
    // the first hidden box; version 600 does that too and then moves it on to 44. Swapped, version
    // 600 would end at 116 with a gap above.
    if (m_apiVersion < 700) {
        for (QCheckBox* box : {CHECKBOX_MissingObject, CHECKBOX_UnattendedObject, CHECKBOX_FlowCounting}) box->hide();
        CHECKBOX_DI->move(16, 116);
    }
    if (m_apiVersion < 640) {
        for (QCheckBox* box : {CHECKBOX_Masking, CHECKBOX_SceneChange, CHECKBOX_LineCrossing}) box->hide();
        CHECKBOX_DI->move(16, 44);
    }
    CHECKBOX_DI->setChecked(rule.Di == 1);
    // Needed because setChecked does not emit clicked; without it the controls would keep the
    // enabled state of the rule shown before.
    CheckEvent();
    // 4.
    COMBOBOX_Record->setCurrentIndex(rule.RecordType == SCHEDULE_FULL_RECORD ? 0 : 1);
    // 5.
    RefreshListsFromDvr(rule);
    // 6.
    if (rule.PreFrameRateNum > 0) {
        // Skipped for a rule without such a list, so that the box is not left empty.
        COMBOBOX_PreFrameRec->clear();
        COMBOBOX_PreFrameRec->addItems(RateItems(sched::GetList(rule.PreFrameRateList, rule.PreFrameRateNum), max));
    }
    // 7.
    auto seconds = [](QComboBox* box, const std::vector<int>& values, int value) {
        box->clear();
        for (int v : values) box->addItem(QString::number(v));
        // Filling an empty box makes Qt select its first item. Setting the index explicitly, even
        // to -1, prevents a value missing from the list from being replaced by that first one on
        // saving.
        box->setCurrentIndex(box->findText(QString::number(value), Qt::MatchExactly));
    };
    seconds(COMBOBOX_PreRec, sched::GetList(rule.PreRecList, rule.PreRecNum), rule.PreRec);
    seconds(COMBOBOX_PostRec, sched::GetList(rule.PostRecList, rule.PostRecNum), rule.PostRec);
    // 8.
    const std::vector<int> rates =
        m_apiVersion < 620 ? sched::FixedRates(m_MaxFrameRate) : sched::DvrRates(Cam("fps_list"));
    // The three boxes start with the same items: fixed rates up to version 619, the camera's
    // "fps_list" from 620 on. The last step then rebuilds COMBOBOX_lFPS to fit the rate that
    // bounds it.
    for (QComboBox* box : {COMBOBOX_FPS, COMBOBOX_hFPS, COMBOBOX_lFPS}) {
        box->clear();
        box->addItems(RateItems(rates, max));
    }
    // 9.
    SelectRate(COMBOBOX_FPS, rule.FullRecordRate, max);
    SelectRate(COMBOBOX_hFPS, rule.EventOccurRate, max);
    SelectRate(COMBOBOX_lFPS, rule.EventNotOccurRate, max);
    SelectRate(COMBOBOX_PreFrameRec, rule.PreFrameRate, max);
    // 10.
    m_MultiSelect = remotesetup4::record::StrictNumber(Cam("no_event_pre_record_format")).value_or(0) != 0;
    CHECKBOX_FrameRate->setVisible(m_MultiSelect);
    CHECKBOX_PreRecord->setVisible(m_MultiSelect);
    RADIOBUTTON_FrameRate->setVisible(!m_MultiSelect);
    RADIOBUTTON_PreRecord->setVisible(!m_MultiSelect);
    // The two groups end on the same line, at y = 251 with radio buttons and at 268 with check
    // boxes. The note starts below that, at 262 or 276.
    GROUPBOX_Event->resize(GROUPBOX_Event->width(), m_MultiSelect ? 260 : 243);
    GROUPBOX_NoEvent->resize(GROUPBOX_NoEvent->width(), m_MultiSelect ? 196 : 179);
    LABEL_PreRecord->setGeometry(8, m_MultiSelect ? 276 : 262, 588, 39);
    LABEL_PreRecord->setVisible(m_MultiSelect);
    // 11. A default that is no number counts as none.
    const bool preRates = remotesetup4::record::StrictNumber(Cam("pre_rec_fps_def")).value_or(0) != 0;
    COMBOBOX_PreFrameRec->setVisible(preRates);
    LABEL_PreFrameRec->setVisible(preRates);
    // With the pre-recording rate shown, the post-recording row goes below it; without it, the row
    // moves up into the free place.
    COMBOBOX_PostRec->move(COMBOBOX_PostRec->x(), preRates ? 124 : 95);
    LABEL_PostRec->move(LABEL_PostRec->x(), preRates ? 130 : 99);
    // 12.
    switch (rule.EventNotOccurMode) {
    case SCHEDULE_FRATE_NO_REC:
        RADIOBUTTON_FrameRate->setChecked(true);
        CHECKBOX_FrameRate->setChecked(true);
        CHECKBOX_PreRecord->setChecked(false);
        break;
    case SCHEDULE_PRE_POST_REC:
        RADIOBUTTON_PreRecord->setChecked(true);
        CHECKBOX_FrameRate->setChecked(false);
        CHECKBOX_PreRecord->setChecked(true);
        break;
    // Neither this mode nor SCHEDULE_ALL corresponds to a single radio button, so these two cases
    // set the check boxes and leave the radio buttons as they were.
    case SCHEDULE_NONE:
        CHECKBOX_FrameRate->setChecked(false);
        CHECKBOX_PreRecord->setChecked(false);
        break;
    case SCHEDULE_ALL:
        CHECKBOX_FrameRate->setChecked(true);
        CHECKBOX_PreRecord->setChecked(true);
        break;
    }
    // 13.
    LimitNoEventRates();
}

// Full Record and Event Recording both go back through here, to the page held in m_BackPage. Week
// and Range have a fixed predecessor, page 0.
void TFORM_K7RSUI4ScheduleDialog::ShowPrevPage() { ShowPage(m_BackPage); }

void TFORM_K7RSUI4ScheduleDialog::BITBTN_ScheduleType_NextClick() {
    SaveSchedule(0);
    // Index 0, "week", leads to page 1. "routine" and "range" share page 2, because both need a
    // start and an end date.
    ShowTimePanel(COMBOBOX_Week->currentIndex() == 0 ? 1 : 2, 90);
}

// Returns start hour, start minute, end hour and end minute, in that order: 8:30 to 24:00 gives
// {8, 30, 24, 0}. The first box that is no strict number is reported and ends the reading. Whether
// the start lies before the end is not tested here.
std::optional<std::array<int, 4>> TFORM_K7RSUI4ScheduleDialog::ReadTimes() {
    std::array<int, 4> times{};
    const TCSpinEdit* boxes[] = {CSPINEDIT_StartHour, CSPINEDIT_StartMin, CSPINEDIT_EndHour, CSPINEDIT_EndMin};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = remotesetup4::record::StrictNumber(boxes[i]->text().toStdString());
        if (!value) {
            ConversionError(boxes[i]->text());
            return std::nullopt;
        }
        times[std::size_t(i)] = *value;
    }
    return times;
}

void TFORM_K7RSUI4ScheduleDialog::BITBTN_Week_BackClick() { ShowPage(0); }
void TFORM_K7RSUI4ScheduleDialog::BITBTN_Range_BackClick() { ShowPage(0); }
void TFORM_K7RSUI4ScheduleDialog::BITBTN_FullRecording_BackClick() { ShowPrevPage(); }
void TFORM_K7RSUI4ScheduleDialog::BITBTN_EventRecording_BackClick() { ShowPrevPage(); }

// Stores one page in the working copy. False means that the page must not be left as saved: there
// is no rule at m_RuleIndex, a time could not be read, or the page number is unknown. Fields that
// belong to other pages stay as they are.
bool TFORM_K7RSUI4ScheduleDialog::SaveSchedule(int page) {
    if (m_RuleIndex < 0 || m_RuleIndex >= int(m_ScheduleDataArray.size())) return false;
    ScheduleRuleData& rule = Rule();
    const QString max = siLang1.q("IDS_7");
    // A box without a selection holds a value the DVR's list lacks: the
    // rule keeps it.
    auto rate = [&](QComboBox* box, int32_t* field) {
        if (box->currentIndex() < 0) return;
        if (const std::optional<int> value = sched::RateOfText(box->currentText(), max)) *field = *value;
    };
    auto record = [&] {
        if (COMBOBOX_Record->currentIndex() >= 0) rule.RecordType = ScheduleRecordMode(COMBOBOX_Record->currentIndex());
    };
    switch (page) {
    case 0:
        if (COMBOBOX_Week->currentIndex() >= 0) rule.ScheduleType = ScheduleTypeEnum(COMBOBOX_Week->currentIndex());
        return true;
    case 1:
    case 2: {
        // The times are read before anything is written, so a bad entry leaves the rule's days,
        // dates and times untouched.
        const std::optional<std::array<int, 4>> t = ReadTimes();
        if (!t) return false;
        // Saving page 2 sets the seven days to 0, so days ticked while the rule was a week rule do
        // not remain in it.
        for (int d = 0; d < 7; ++d) rule.Days[d] = page == 1 && CHECKBOX_Day[std::size_t(d)]->isChecked() ? 1 : 0;
        // A week rule has no dates of its own and stores today_ on both ends just to carry the
        // times. A rule from page 2 stores the two picked dates.
        sched::SetTime(rule.StartTime, page == 1 ? today_ : startDate_, (*t)[0], (*t)[1]);
        sched::SetTime(rule.EndTime, page == 1 ? today_ : endDate_, (*t)[2], (*t)[3]);
        return true;
    }
    case 3:
        // The record type is chosen on the time panel but stored together with the recording page,
        // here and in case 4.
        record();
        rate(COMBOBOX_FPS, &rule.FullRecordRate);
        return true;
    case 4: {
        record();
        rule.Motion = CHECKBOX_Motion->isChecked() ? 1 : 0;
        rule.Di = CHECKBOX_DI->isChecked() ? 1 : 0;
        // The limits are those by which ShowSchedule hides the boxes. A field whose box is hidden
        // keeps the value the rule came with.
        if (m_apiVersion >= 640) {
            rule.Masking = CHECKBOX_Masking->isChecked() ? 1 : 0;
            rule.SceneChange = CHECKBOX_SceneChange->isChecked() ? 1 : 0;
            rule.LineCrossing = CHECKBOX_LineCrossing->isChecked() ? 1 : 0;
        }
        if (m_apiVersion >= 700) {
            rule.MissingObject = CHECKBOX_MissingObject->isChecked() ? 1 : 0;
            rule.UnattendedObject = CHECKBOX_UnattendedObject->isChecked() ? 1 : 0;
            rule.FlowCounting = CHECKBOX_FlowCounting->isChecked() ? 1 : 0;
        }
        rate(COMBOBOX_hFPS, &rule.EventOccurRate);
        rate(COMBOBOX_lFPS, &rule.EventNotOccurRate);
        if (m_MultiSelect) {
            const bool frames = CHECKBOX_FrameRate->isChecked(), pre = CHECKBOX_PreRecord->isChecked();
            // Both ticks give SCHEDULE_ALL, a lone tick gives the mode of its box, and no tick
            // gives SCHEDULE_NONE. The radio branch below can yield just the two single modes.
            rule.EventNotOccurMode = frames && pre ? SCHEDULE_ALL
                                     : frames      ? SCHEDULE_FRATE_NO_REC
                                     : pre         ? SCHEDULE_PRE_POST_REC
                                                   : SCHEDULE_NONE;
            // The pre-recording rate and its list are stored in this branch alone; with radio
            // buttons the rule keeps what it had.
            rate(COMBOBOX_PreFrameRec, &rule.PreFrameRate);
            sched::SetList(rule.PreFrameRateList, &rule.PreFrameRateNum, ItemRates(COMBOBOX_PreFrameRec, max));
        } else {
            rule.EventNotOccurMode = RADIOBUTTON_FrameRate->isChecked() ? SCHEDULE_FRATE_NO_REC : SCHEDULE_PRE_POST_REC;
        }
        auto secondsOf = [](QComboBox* box, int32_t* field) {
            if (box->currentIndex() >= 0) *field = box->currentText().toInt();
        };
        secondsOf(COMBOBOX_PreRec, &rule.PreRec);
        secondsOf(COMBOBOX_PostRec, &rule.PostRec);
        // The choices go back along with the chosen value, so the rule carries the lists it was
        // edited with. ShowSchedule falls back on them when the camera reports none.
        sched::SetList(rule.PreRecList, &rule.PreRecNum, ItemRates(COMBOBOX_PreRec, max));
        sched::SetList(rule.PostRecList, &rule.PostRecNum, ItemRates(COMBOBOX_PostRec, max));
        return true;
    }
    default: return false;
    }
}

// Enables the recording controls and the OK button according to whether the ticked events count as
// a choice for this API version. Back and Cancel are left out of the list, so the operator can
// leave the page either way.
void TFORM_K7RSUI4ScheduleDialog::CheckEvent() {
    // EventsChosen receives the boxes by position, with DI second, unlike the order on the screen.
    // Keep this order when adding an event.
    const std::array<bool, 8> events = {CHECKBOX_Motion->isChecked(),        CHECKBOX_DI->isChecked(),
                                        CHECKBOX_Masking->isChecked(),       CHECKBOX_SceneChange->isChecked(),
                                        CHECKBOX_LineCrossing->isChecked(),  CHECKBOX_MissingObject->isChecked(),
                                        CHECKBOX_UnattendedObject->isChecked(), CHECKBOX_FlowCounting->isChecked()};
    const bool on = sched::EventsChosen(m_apiVersion, events);
    for (QWidget* w : std::initializer_list<QWidget*>{
             COMBOBOX_hFPS, LABEL_hFPS, COMBOBOX_lFPS, COMBOBOX_PostRec, LABEL_PostRec, COMBOBOX_PreRec,
             RADIOBUTTON_FrameRate, RADIOBUTTON_PreRecord, BITBTN_EventRecording_OK, LABEL_PreRecord,
             CHECKBOX_FrameRate, CHECKBOX_PreRecord, COMBOBOX_PreFrameRec, LABEL_PreFrameRec}) {
        w->setEnabled(on);
    }
}

// Rebuilds the list of rates for times without an event from the box that bounds it, and carries
// the selection over. That box is normally the event rate, or the pre-recording rate when it
// stands lower in its list. Positions are compared, not rates: index 1 there against index 4 here
// makes the pre-recording box the source.
void TFORM_K7RSUI4ScheduleDialog::LimitNoEventRates() {
    // The test below uses isHidden and not isVisible, because a control on a tab that is not in
    // front counts as invisible even when it was not hidden itself.
    QComboBox* source = COMBOBOX_hFPS;
    // A pre-record rate the DVR's list lacks bounds nothing.
    if (m_MultiSelect && !COMBOBOX_PreFrameRec->isHidden() && COMBOBOX_PreFrameRec->currentIndex() >= 0 &&
        COMBOBOX_PreFrameRec->currentIndex() < COMBOBOX_hFPS->currentIndex()) {
        source = COMBOBOX_PreFrameRec;
    }
    QStringList items;
    for (int i = 0; i < source->count(); ++i) items << source->itemText(i);
    const std::optional<sched::LimitedRates> limited =
        sched::CopyRateItems(items, source->currentIndex(), COMBOBOX_lFPS->currentIndex());
    // Without a result the present list and its selection stay.
    if (!limited) return;
    // The old selection was handed to CopyRateItems beforehand, since clear() resets the index to
    // -1.
    COMBOBOX_lFPS->clear();
    COMBOBOX_lFPS->addItems(limited->items);
    COMBOBOX_lFPS->setCurrentIndex(limited->selected);
}

// One handler for the four time boxes. spinning_ is shared by them, so the setText calls below, on
// this box or on the end minutes, cannot enter it again.
void TFORM_K7RSUI4ScheduleDialog::CSPINEDIT_StartHourChange(TCSpinEdit* box) {
    if (spinning_) return;
    spinning_ = true;
    const QString text = box->text();
    // An empty box is left alone, so the operator can delete the old number before typing a new
    // one. ReadTimes looks at the text again when the page is saved.
    if (!text.isEmpty()) {
        const qenodvr::setupfilters::Filtered f = qenodvr::setupfilters::ApplyBounded(
            {box->MaxValue, box->MinValue, QString::number(box->MinValue)}, text);
        if (f.text != text) box->setText(f.text);
        if (f.caretToEnd) box->setCursorPosition(int(f.text.size()));
        if (box == CSPINEDIT_EndHour) {
            // Tested on the filtered text, not on what was typed, so the minute box follows the
            // value that stays in the hour box. Any other hour unlocks the minutes again.
            const bool wholeDay = f.text == "24";
            CSPINEDIT_EndMin->setEnabled(!wholeDay);
            if (wholeDay) CSPINEDIT_EndMin->setText("0");
        }
    }
    spinning_ = false;
}

// The calendar opens on today_ for the start date and the end date alike, not on the date already
// in the rule.
void TFORM_K7RSUI4ScheduleDialog::PreparePicker(TFORM_K7RSUI4DateSelect& picker) {
    picker.MonthCalendar1->setSelectedDate(today_);
}

// A modal calendar with a single button. OK accepts; closing the window or pressing Escape
// rejects, as in any QDialog, so a caller must check the result before taking the selected date.
TFORM_K7RSUI4DateSelect::TFORM_K7RSUI4DateSelect(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    RegisterWizardTexts();
    setObjectName("FORM_K7RSUI4DateSelect");
    setWindowTitle("Select Date");
    setModal(true);
    setFixedSize(360, 300);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName("MonthCalendar1");
    MonthCalendar1->setGeometry(8, 8, 344, 240);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    BITBTN_FullRecording_OK = new QPushButton("OK", this);
    BITBTN_FullRecording_OK->setObjectName("BITBTN_FullRecording_OK");
    BITBTN_FullRecording_OK->setGeometry(135, 258, 90, 30);
    connect(BITBTN_FullRecording_OK, &QPushButton::clicked, this, &QDialog::accept);
    // Comes after setFixedSize, because rect() must already have the final size for the centring
    // to be right. Without an owner the placement is left to the system.
    if (owner) move(owner->window()->geometry().center() - rect().center());
}

// Only the title and the button come from the text table; the calendar takes its month and day
// names from the widget's locale.
void TFORM_K7RSUI4DateSelect::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Select Date"));
    BITBTN_FullRecording_OK->setText(siLang1.q("OK"));
}
