/*
 * Shows one row per event source, each with a button that opens the event matrix for that source's
 * rule type. Two constant tables drive both the building of the rows and their translation. A
 * click goes to ShowEventSetup, which puts the row's type name into the shared ALARM_RULE for the
 * length of the call and runs the handler held by RunEventMatrix. The rule is used through a
 * pointer and not copied, so it has to outlive the frame.
 */
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventDo.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <mutex>

#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "tovik/typelib/SetupTypes.h"

namespace {

namespace ui = remotesetup4::alarmui;

void RegisterEventDoTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFRAME_AlarmEventDo", {
            {"Camera Events", "Camera Events"},
            {"Montion", "Montion"},
            {"V-Loss", "V-Loss"},
            {"Masking", "Masking"},
            {"Scene Change", "Scene Change"},
            {"Line Crossing", "Line Crossing"},
            {"Flow Counting", "Flow Counting"},
            {"Missing Object Detection", "Missing Object Detection"},
            {"Unattended Object Detection", "Unattended Object Detection"},
            {"Other Events", "Other Events"},
            {"System Event", "System Event"},
            {"DI", "DI"},
            {"Setup", "Setup"},
        });
    });
}

// One row of the panel: the object names of its label and button, the caption, which is also the
// key for the translated text, and the type name given to the rule.
struct EventDoRow {
    const char* label;
    const char* caption;
    const char* button;
    const char* ruleType;
};

// The order must match the labels and buttons arrays in the constructor, which are paired with
// these rows by index. Captions such as Montion must be spelled as in RegisterEventDoTexts,
// because they are looked up by that text.
constexpr EventDoRow kEventDoCameraRows[] = {
    {"LABEL_Montion", "Montion", "BUTTON_MontionSetup", "Camera Motion -> DO"},
    {"LABEL_VLoss", "V-Loss", "BUTTON_VLossSetup", "Camera V-Loss -> DO"},
    {"LABEL_Masking", "Masking", "BUTTON_MaskingSetup", "Camera Masking -> DO"},
    {"LABEL_SceneChange", "Scene Change", "BUTTON_SceneChangeSetup", "Camera Scene Change -> DO"},
    {"LABEL_LineCrossing", "Line Crossing", "BUTTON_LineCrossingSetup", "Camera Line Crossing -> DO"},
    {"LABEL_FlowCounting", "Flow Counting", "BITBTN_FlowCounting", "Flow Counting -> DO"},
    {"LABEL_MissingObjectDetection", "Missing Object Detection", "BITBTN_MissingObjectDetection",
     "Missing Object -> DO"},
    {"LABEL_UnattendedObjectDetection", "Unattended Object Detection", "BITBTN_UnattendedObjectDetection",
     "Unattended Object -> DO"},
};
constexpr EventDoRow kEventDoOtherRows[] = {
    {"LABEL_SystemEvent", "System Event", "BUTTON_SystemEventSetup", "System Event -> DO"},
    {"LABEL_DO", "DI", "BUTTON_DISetup", "DI -> DO"},
};

// Puts the row's type name into the rule's type slot for as long as it
// lives; the slot gets its own text back however the matrix ends.
class RuleTypeSwap {
public:
    // Only the pointer is stored, so the name must live as long as the swap; the string literals
    // of the row tables do.
    RuleTypeSwap(ALARM_RULE& rule, const char* name) {
        RULE_INFO& info = rule.RuleInfo;
        // Without a usable slot nothing is swapped and the destructor does nothing. The index must
        // lie below both the stated count and 16: with a count of 20, index 15 is swapped and
        // index 16 is not.
        if (!info.TypeDesc || info.TypeIndex < 0 || info.TypeIndex >= std::min(info.TypeDescCount, 16)) return;
        slot_ = &info.TypeDesc[info.TypeIndex];
        saved_ = *slot_;
        *slot_ = name;
    }
    ~RuleTypeSwap() {
        if (slot_) *slot_ = saved_;
    }
    // A copy would write the saved text back a second time, perhaps after the slot had been
    // changed again.
    RuleTypeSwap(const RuleTypeSwap&) = delete;
    RuleTypeSwap& operator=(const RuleTypeSwap&) = delete;

private:
    const char** slot_ = nullptr;
    const char* saved_ = nullptr;
};

}  // namespace

TFRAME_AlarmEventDo::TFRAME_AlarmEventDo(QWidget* owner, int doCount, int diCount, RemoteSetup4* setup,
                                         ALARM_RULE* rule)
    : QFrame(owner), m_doCount(doCount), m_diCount(diCount), m_setup(setup), m_rule(rule) {
    RegisterEventDoTexts();
    setObjectName("TFRAME_AlarmEventDo");
    setFixedSize(321, 401);
    PANEL_Action = new QWidget(this);
    PANEL_Action->setObjectName("PANEL_Action");
    PANEL_Action->setGeometry(0, 0, 321, 401);

    GROUPBOX_CameraEvents = new QGroupBox("Camera Events", PANEL_Action);
    GROUPBOX_CameraEvents->setObjectName("GROUPBOX_CameraEvents");
    GROUPBOX_CameraEvents->setGeometry(8, 8, 305, 262);
    GROUPBOX_OtherEvents = new QGroupBox("Other Events", PANEL_Action);
    GROUPBOX_OtherEvents->setObjectName("GROUPBOX_OtherEvents");
    GROUPBOX_OtherEvents->setGeometry(8, 278, 305, 90);
    // Creates one row and stores its widgets in the members passed by reference. The click handler
    // captures the type name's pointer by value, since r is gone by the time of a click.
    auto row = [this](QWidget* group, const EventDoRow& r, int y, QLabel*& label, QPushButton*& button) {
        label = ui::Label(group, r.label, r.caption, 12, y + 4, 200);
        button = ui::Button(group, r.button, "Setup", 218, y);
        connect(button, &QPushButton::clicked, this, [this, type = r.ruleType] { ShowEventSetup(type); });
    };
    QLabel** labels[] = {&LABEL_Montion, &LABEL_VLoss, &LABEL_Masking, &LABEL_SceneChange, &LABEL_LineCrossing,
                         &LABEL_FlowCounting, &LABEL_MissingObjectDetection, &LABEL_UnattendedObjectDetection};
    QPushButton** buttons[] = {&BUTTON_MontionSetup, &BUTTON_VLossSetup, &BUTTON_MaskingSetup,
                               &BUTTON_SceneChangeSetup, &BUTTON_LineCrossingSetup, &BITBTN_FlowCounting,
                               &BITBTN_MissingObjectDetection, &BITBTN_UnattendedObjectDetection};
    // Rows are 29 pixels apart: the first button is at 24 and the eighth at 24 + 29 * 7 = 227,
    // inside the group's height of 262.
    for (int i = 0; i < 8; ++i) row(GROUPBOX_CameraEvents, kEventDoCameraRows[i], 24 + 29 * i, *labels[i], *buttons[i]);
    row(GROUPBOX_OtherEvents, kEventDoOtherRows[0], 24, LABEL_SystemEvent, BUTTON_SystemEventSetup);
    row(GROUPBOX_OtherEvents, kEventDoOtherRows[1], 53, LABEL_DO, BUTTON_DISetup);
}

void TFRAME_AlarmEventDo::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    GROUPBOX_CameraEvents->setTitle(siLang1.q("Camera Events"));
    GROUPBOX_OtherEvents->setTitle(siLang1.q("Other Events"));
    for (const auto& r : kEventDoCameraRows) {
        // Widgets are found by the table's object names, so a label or button must keep the name
        // it was created with; findChild returns null for an unknown one.
        findChild<QLabel*>(r.label)->setText(siLang1.q(r.caption));
        findChild<QPushButton*>(r.button)->setText(siLang1.q("Setup"));
    }
    for (const auto& r : kEventDoOtherRows) {
        findChild<QLabel*>(r.label)->setText(siLang1.q(r.caption));
        findChild<QPushButton*>(r.button)->setText(siLang1.q("Setup"));
    }
}

// Hides or shows three rows, label and button together. They are the last three of the camera
// group, so hiding them leaves no gap between the other rows; the group box keeps its size.
void TFRAME_AlarmEventDo::SetObjectRowsVisible(bool visible) {
    for (QWidget* w : {static_cast<QWidget*>(LABEL_FlowCounting), static_cast<QWidget*>(BITBTN_FlowCounting),
                       static_cast<QWidget*>(LABEL_MissingObjectDetection),
                       static_cast<QWidget*>(BITBTN_MissingObjectDetection),
                       static_cast<QWidget*>(LABEL_UnattendedObjectDetection),
                       static_cast<QWidget*>(BITBTN_UnattendedObjectDetection)})
        w->setVisible(visible);
}

// One handler shared by all frames, returned by reference so that the program can assign the real
// matrix to it. Until then a click only writes a log line.
TFRAME_AlarmEventDo::EventMatrix& TFRAME_AlarmEventDo::RunEventMatrix() {
    static EventMatrix matrix = [](QWidget*, int, ALARM_RULE*, RemoteSetup4*, int, int) {
        qCDebug(lcAlarmSteps) << "TFRAME_AlarmEventDo: no event matrix";
    };
    return matrix;
}

void TFRAME_AlarmEventDo::ShowEventSetup(const char* ruleType) {
    if (!m_rule) return;
    // Must be a named local: a temporary would restore the slot before the matrix runs. It keeps a
    // pointer to the slot and none to the frame, so restoring needs the rule's type list to be
    // still there, but not this widget.
    RuleTypeSwap swap(*m_rule, ruleType);
    // The DI count goes before the DO count here, the reverse of the constructor; both are plain
    // ints, so the compiler would not notice an exchange.
    RunEventMatrix()(window(), siLang1.language(), m_rule, m_setup, m_diCount, m_doCount);
}
