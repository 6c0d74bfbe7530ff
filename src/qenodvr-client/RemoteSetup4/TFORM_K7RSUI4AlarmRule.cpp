/*
 * Edits the head of one alarm rule: name, status, type and trigger interval. ShowRule fills the
 * fields at the first show, and BITBTN_NextClick writes them back just before the dialog is
 * accepted. The interval limits are the exception: COMBOBOX_TypeChange puts a type's minimum and
 * default into the rule's trigger at once, and ShowRule calls it too. The type list holds only
 * what AlarmOfferedTypes returns, so m_typeDescs keeps the DVR's own text for each entry and
 * SelectedTypeIndex uses it to find the DVR's index again.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmRule.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4AlarmRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

namespace {

namespace filters = qenodvr::setupfilters;

// Registered once per process. ShowRule looks up the type names by the ids that AlarmOfferedTypes
// hands out, so those ids have to be in this table.
void RegisterAlarmRuleTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmRule", {
            {"IDS_0", ""},
            {"IDS_1", "Remote can't be set, please to DVR"},
            {"IDS_2", "All Events -> E-Mail"},
            {"IDS_3", "All Events -> FTP"},
            {"IDS_4", "All Events -> SMS"},
            {"IDS_5", "Camera Motion -> Camera Zoom In"},
            {"IDS_6", "Camera Events -> Call Monitor"},
            {"IDS_7", "DI -> DO"},
            {"IDS_8", "DI -> Camera Recording"},
            {"IDS_9", "DI -> Camera Zoom In"},
            {"IDS_10", "DI -> Camera PTZ"},
            {"IDS_11", "DI -> Call Monitor"},
            {"IDS_12", "Camera Motion -> DO"},
            {"IDS_13", "Camera V-Loss -> DO"},
            {"IDS_14", "System Event -> DO"},
            {"IDS_16", "Disable"},
            {"IDS_17", "Enable"},
            {"IDS_18", "All Events -> DO"},
            {"IDS_19", "Camera Motion -> Camera PTZ"},
            {"Rule", "Rule"},
            {"No", "No"},
            {"Name", "Name"},
            {"Status", "Status"},
            {"Type", "Type"},
            {"Interval", "Interval"},
            {"Next", "Next"},
            {"Cancel", "Cancel"},
        });
    });
}

}  // namespace

TFORM_K7RSUI4AlarmRule::TFORM_K7RSUI4AlarmRule(QWidget* owner, ALARM_RULE* rule, int diCount, int doCount)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_rule(rule),
      m_diCount(diCount),
      m_doCount(doCount) {
    RegisterAlarmRuleTexts();
    setObjectName("K7RSUI4AlarmRule");
    setWindowTitle("Rule");
    setFixedSize(433, 272);
    // The lower limit of 0 matters: a negative count turned into size_t would be huge and make
    // reserve throw.
    if (m_rule) m_typeDescs.reserve(std::size_t(std::max(0, m_rule->RuleInfo.TypeDescCount)));

    LABEL_Title = new QLabel("Rule", this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->move(8, 8);
    auto bevel = [this](int y) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(4, y, 425, 2);
    };
    bevel(34);
    auto* panel = new QFrame(this);
    panel->setObjectName("PANEL_Desc");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(8, 42, 417, 178);
    auto rowLabel = [panel](const char* name, const char* text, int y) {
        auto* label = new QLabel(text, panel);
        label->setObjectName(name);
        label->setGeometry(24, y, 150, 22);
        return label;
    };
    rowLabel("LABEL_No", "No", 12);
    LABEL_RuleNo = new QLabel(panel);
    LABEL_RuleNo->setObjectName("LABEL_RuleNo");
    LABEL_RuleNo->setGeometry(184, 12, 209, 22);
    rowLabel("LABEL_Name", "Name", 44);
    EDIT_Name = new QLineEdit(panel);
    EDIT_Name->setObjectName("EDIT_Name");
    EDIT_Name->setGeometry(184, 44, 209, 24);
    rowLabel("LABEL_Status", "Status", 76);
    COMBOBOX_Status = new QComboBox(panel);
    COMBOBOX_Status->setObjectName("COMBOBOX_Status");
    COMBOBOX_Status->setGeometry(184, 76, 209, 24);
    rowLabel("LABEL_Type", "Type", 108);
    COMBOBOX_Type = new QComboBox(panel);
    COMBOBOX_Type->setObjectName("COMBOBOX_Type");
    COMBOBOX_Type->setGeometry(184, 108, 209, 24);
    rowLabel("LABEL_Interval", "Interval", 140);
    CSPINEDIT_Interval = new TCSpinEdit(panel);
    CSPINEDIT_Interval->setObjectName("CSPINEDIT_Interval");
    CSPINEDIT_Interval->setGeometry(184, 140, 209, 24);
    bevel(228);

    BITBTN_Next = new QPushButton("Next", this);
    BITBTN_Next->setObjectName("BITBTN_Next");
    BITBTN_Next->setGeometry(262, 238, 75, 28);
    BITBTN_Next->setDefault(true);
    BITBTN_Cencel = new QPushButton("Cancel", this);
    BITBTN_Cencel->setObjectName("BITBTN_Cencel");
    BITBTN_Cencel->setGeometry(348, 238, 75, 28);
    // The rule is written before accept(), so the opener finds the new values as soon as the
    // dialog returns.
    connect(BITBTN_Next, &QPushButton::clicked, this, [this] {
        BITBTN_NextClick();
        accept();
    });
    connect(BITBTN_Cencel, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from a choice by the user, not from setCurrentIndex, so the list can be
    // set in code without running the handler again. ShowRule therefore calls it by hand.
    connect(COMBOBOX_Type, &QComboBox::activated, this, [this] { COMBOBOX_TypeChange(); });
    // textEdited is not sent for setText, so the two filter handlers can put corrected text back
    // without calling themselves.
    connect(EDIT_Name, &QLineEdit::textEdited, this, [this] { EDIT_NameChange(); });
    connect(CSPINEDIT_Interval, &QLineEdit::textEdited, this, [this] { CSPINEDIT_IntervalChange(); });
}

TFORM_K7RSUI4AlarmRule::~TFORM_K7RSUI4AlarmRule() = default;

void TFORM_K7RSUI4AlarmRule::showEvent(QShowEvent* event) {
    // Filling again on a later show or a restore would overwrite what the user has typed.
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        LABEL_Title->setText(siLang1.q("Rule"));
        BITBTN_Next->setText(siLang1.q("Next"));
        BITBTN_Cencel->setText(siLang1.q("Cancel"));
        ShowRule();
    }
    QDialog::showEvent(event);
}

void TFORM_K7RSUI4AlarmRule::ShowRule() {
    if (!m_rule) return;
    const RULE_INFO& info = m_rule->RuleInfo;
    LABEL_RuleNo->setText(QString::number(info.No));
    // RuleName is a fixed field that may be full to its last byte with no terminator, so the
    // length is limited by the field's size.
    EDIT_Name->setText(QString::fromUtf8(info.RuleName, int(strnlen(info.RuleName, sizeof info.RuleName))));

    COMBOBOX_Status->clear();
    for (int i = 0; i < info.StatDescCount; ++i) {
        const std::string status = remotesetup4::AlarmDesc(info.StatDesc, info.StatDescCount, i);
        // Another word keeps its place in the list, shown as the DVR sent it.
        if (status == "Disable") COMBOBOX_Status->addItem(siLang1.q("IDS_16"));
        else if (status == "Enable") COMBOBOX_Status->addItem(siLang1.q("IDS_17"));
        else COMBOBOX_Status->addItem(QString::fromStdString(status));
    }
    // An index from the DVR outside the list leaves the box without a selection instead of picking
    // some other status.
    COMBOBOX_Status->setCurrentIndex(info.StatusIndex >= 0 && info.StatusIndex < COMBOBOX_Status->count()
                                         ? info.StatusIndex
                                         : -1);

    // The box and m_typeDescs are filled in step and share their positions: the box shows the
    // translated name, the vector keeps the DVR's text under the same number.
    COMBOBOX_Type->clear();
    m_typeDescs.clear();
    for (const auto& offered : remotesetup4::AlarmOfferedTypes(*m_rule, m_diCount, m_doCount)) {
        COMBOBOX_Type->addItem(siLang1.q(offered.textId));
        m_typeDescs.push_back(remotesetup4::AlarmDesc(info.TypeDesc, info.TypeDescCount, offered.position));
    }
    const std::string type = remotesetup4::AlarmRuleType(*m_rule);
    const auto found = std::find(m_typeDescs.begin(), m_typeDescs.end(), type);
    // A type that is not offered falls back to the first entry, and an empty list to no selection.
    COMBOBOX_Type->setCurrentIndex(found == m_typeDescs.end() ? (m_typeDescs.empty() ? -1 : 0)
                                                              : int(found - m_typeDescs.begin()));
    COMBOBOX_TypeChange();

    // Read after COMBOBOX_TypeChange, which may just have changed IntervalMin. The text it put in
    // the box is replaced below by the rule's own interval.
    const RULE_TRIGGER& trigger = m_rule->Trigger;
    CSPINEDIT_Interval->MinValue = trigger.IntervalMin;
    CSPINEDIT_Interval->MaxValue = trigger.IntervalMax;
    CSPINEDIT_Interval->Increment = trigger.IntervalStep;
    CSPINEDIT_Interval->setText(QString::number(trigger.Interval));
}

// Turns the position in the box into the position in the DVR's type list, or -1 without a match.
// If the DVR sends A, B, C and B is not offered, entry 1 holds C and the result is 2. Of equal
// texts the first one counts.
int TFORM_K7RSUI4AlarmRule::SelectedTypeIndex() {
    if (COMBOBOX_Type->currentIndex() < 0 && COMBOBOX_Type->count() > 0) COMBOBOX_Type->setCurrentIndex(0);
    const int entry = COMBOBOX_Type->currentIndex();
    if (!m_rule || entry < 0 || entry >= int(m_typeDescs.size())) return -1;
    const RULE_INFO& info = m_rule->RuleInfo;
    for (int j = 0; j < info.TypeDescCount; ++j)
        if (remotesetup4::AlarmDesc(info.TypeDesc, info.TypeDescCount, j) == m_typeDescs[std::size_t(entry)])
            return j;
    return -1;
}

void TFORM_K7RSUI4AlarmRule::COMBOBOX_TypeChange() {
    if (!m_rule) return;
    const int t = SelectedTypeIndex();
    if (t < 0) return;
    RULE_INFO& info = m_rule->RuleInfo;
    if (COMBOBOX_Type->currentIndex() < info.TypeListPropertyCount &&
        remotesetup4::AlarmDesc(info.TypeListProperty, info.TypeListPropertyCount, t) == "r") {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"));
        COMBOBOX_Type->setCurrentIndex(0);
    }
    const remotesetup4::AlarmIntervalDefaults defaults =
        remotesetup4::AlarmTypeInterval(remotesetup4::AlarmDesc(info.TypeDesc, info.TypeDescCount, t));
    // A minimum of 0 marks a type that brings no interval defaults; the box and the trigger then
    // keep their values.
    if (defaults.min == 0) return;
    CSPINEDIT_Interval->MinValue = defaults.min;
    CSPINEDIT_Interval->setText(QString::number(defaults.value));
    // The trigger's limits follow the box right away, while the interval itself reaches the rule
    // only with Next.
    m_rule->Trigger.IntervalMin = defaults.min;
    m_rule->Trigger.IntervalDefault = defaults.value;
}

// Relies on ShowRule having run: the rule number is read back from its label, and an empty label
// would give 0. Status and type are stored as -1 when nothing is selected or matched.
void TFORM_K7RSUI4AlarmRule::BITBTN_NextClick() {
    if (!m_rule) return;
    RULE_INFO& info = m_rule->RuleInfo;
    info.No = LABEL_RuleNo->text().toInt();
    const std::string name = remotesetup4::AlarmRuleName(EDIT_Name->text().toStdString());
    // The whole field is cleared first, so no bytes of a longer old name remain behind a shorter
    // one. The copy has no limit of its own: AlarmRuleName must return no more bytes than the
    // field holds.
    std::memset(info.RuleName, 0, sizeof info.RuleName);
    std::memcpy(info.RuleName, name.data(), name.size());
    info.StatusIndex = COMBOBOX_Status->currentIndex();
    info.TypeIndex = SelectedTypeIndex();
    // The box's value brought into its limits, as when it loses the focus.
    m_rule->Trigger.Interval = CSPINEDIT_Interval->Value();
}

// Filters the interval while it is being typed. An empty box is left alone so that the user can
// clear it and start over.
void TFORM_K7RSUI4AlarmRule::CSPINEDIT_IntervalChange() {
    const QString text = CSPINEDIT_Interval->text();
    if (text.isEmpty()) return;
    const filters::Filtered kept = filters::ApplyBounded(
        {.max = CSPINEDIT_Interval->MaxValue, .min = std::nullopt,
         .whenEmptied = QString::number(CSPINEDIT_Interval->MinValue)},
        text);
    // Unchanged text is not set again, as setText would move the caret to the end and clear the
    // undo history.
    if (kept.text == text) return;
    CSPINEDIT_Interval->setText(kept.text);
    if (kept.caretToEnd) CSPINEDIT_Interval->end(false);
}

// Filters the name at each edit by the rule for camera names and touches the box only if something
// was changed. AlarmRuleName still works on the result when Next is pressed.
void TFORM_K7RSUI4AlarmRule::EDIT_NameChange() {
    const filters::Filtered kept = filters::Apply(filters::Rule::kCameraName, EDIT_Name->text());
    if (kept.text == EDIT_Name->text()) return;
    EDIT_Name->setText(kept.text);
    if (kept.caretToEnd) EDIT_Name->end(false);
}
