/*
 * Builds the source panel of an alarm rule step: camera event rows from a table, then a second
 * group with two system boxes and the DI row. Labels and buttons are also kept in two arrays
 * indexed by source list, so hiding a row, changing the language and opening the picker need just
 * the list kind. A button click passes its kind to SetupClick, which runs the entry picker on the
 * caller's list of that kind. The lists are borrowed through m_lists and must outlive the frame.
 */
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventSource.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"

namespace {

namespace ui = remotesetup4::alarmui;
using remotesetup4::alarm::SourceList;

// The frame can be built many times, but call_once registers the table a single time and makes a
// concurrent first caller wait until it is in. The left text of a pair is the phrase siLang1.q is
// asked for, so a caption changed below needs the same change here.
void RegisterEventSourceTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFRAME_AlarmEventSource", {
            {"Camera Events", "Camera Events"},
            {"Camera Motion", "Camera Motion"},
            {"Camera V-Loss", "Camera V-Loss"},
            {"Masking", "Masking"},
            {"Scene Change", "Scene Change"},
            {"Line Crossing", "Line Crossing"},
            {"Flow Counting", "Flow Counting"},
            {"Missing Object Detection", "Missing Object Detection"},
            {"Unattended Object Detection", "Unattended Object Detection"},
            {"Other Events", "Other Events"},
            {"System Error", "System Error"},
            {"System Warning", "System Warning"},
            {"DI", "DI"},
            {"Setup", "Setup"},
            {"Disable", "Disable"},
            {"Enable", "Enable"},
        });
    });
}

struct EventSourceRow {
    SourceList list;
    const char* label;
    const char* caption;
    const char* button;
};

// The order here is the order on screen, while the list value picks the array slot, so rows can be
// moved without touching the rest. kDi is absent because its button stands in the other group.
constexpr EventSourceRow kEventSourceRows[] = {
    {remotesetup4::alarm::kMotion, "LABEL_CameraMotion", "Camera Motion", "BITBTN_MotionSetup"},
    {remotesetup4::alarm::kVloss, "LABEL_Vloss", "Camera V-Loss", "BITBTN_VlossSetup"},
    {remotesetup4::alarm::kMasking, "LABEL_Masking", "Masking", "BITBTN_Masking"},
    {remotesetup4::alarm::kSceneChange, "LABEL_SceneChange", "Scene Change", "BITBTN_SceneChange"},
    {remotesetup4::alarm::kLineCrossing, "LABEL_LineCrossing", "Line Crossing", "BITBTN_LineCrossing"},
    {remotesetup4::alarm::kFlowCounting, "LABEL_FlowCounting", "Flow Counting", "BITBTN_FlowCounting"},
    {remotesetup4::alarm::kMissingObject, "LABEL_MissingObjectDetection", "Missing Object Detection",
     "BITBTN_MissingObjectDetection"},
    {remotesetup4::alarm::kUnattendedObject, "LABEL_UnattendedObjectDetection", "Unattended Object Detection",
     "BITBTN_UnattendedObjectDetection"},
};

}  // namespace

TFRAME_AlarmEventSource::TFRAME_AlarmEventSource(QWidget* owner, int cameraCount, int diCount,
                                                 remotesetup4::alarm::Selection* lists)
    : QFrame(owner), m_cameraCount(cameraCount), m_diCount(diCount), m_lists(lists) {
    RegisterEventSourceTexts();
    setObjectName("TFRAME_AlarmEventSource");
    setFixedSize(321, 401);
    PANEL_Event = new QWidget(this);
    PANEL_Event->setObjectName("PANEL_Event");
    PANEL_Event->setGeometry(0, 0, 321, 401);

    GROUPBOX_CameraEvents = new QGroupBox("Camera Events", PANEL_Event);
    GROUPBOX_CameraEvents->setObjectName("GROUPBOX_CameraEvents");
    GROUPBOX_CameraEvents->setGeometry(8, 8, 305, 262);
    int y = 24;
    // Rows stand 29 pixels apart: the first button is at y 24 and the eighth at 24 + 7 * 29 = 227,
    // inside the group's height of 262. A ninth would start at 253 + 3 = 256 and no longer fit.
    for (const EventSourceRow& row : kEventSourceRows) {
        QLabel* label = ui::Label(GROUPBOX_CameraEvents, row.label, row.caption, 12, y + 4, 200);
        QPushButton* button = ui::Button(GROUPBOX_CameraEvents, row.button, "Setup", 218, y);
        connect(button, &QPushButton::clicked, this, [this, list = row.list] { SetupClick(list); });
        labels_[std::size_t(row.list)] = label;
        buttons_[std::size_t(row.list)] = button;
        y += 29;
    }
    // The named members point at the same widgets as the arrays; Qt deletes them through their
    // parent, so neither set owns anything.
    LABEL_CameraMotion = labels_[remotesetup4::alarm::kMotion];
    BITBTN_MotionSetup = buttons_[remotesetup4::alarm::kMotion];
    LABEL_Vloss = labels_[remotesetup4::alarm::kVloss];
    BITBTN_VlossSetup = buttons_[remotesetup4::alarm::kVloss];
    LABEL_Masking = labels_[remotesetup4::alarm::kMasking];
    BITBTN_Masking = buttons_[remotesetup4::alarm::kMasking];
    LABEL_SceneChange = labels_[remotesetup4::alarm::kSceneChange];
    BITBTN_SceneChange = buttons_[remotesetup4::alarm::kSceneChange];
    LABEL_LineCrossing = labels_[remotesetup4::alarm::kLineCrossing];
    BITBTN_LineCrossing = buttons_[remotesetup4::alarm::kLineCrossing];
    LABEL_FlowCounting = labels_[remotesetup4::alarm::kFlowCounting];
    BITBTN_FlowCounting = buttons_[remotesetup4::alarm::kFlowCounting];
    LABEL_MissingObjectDetection = labels_[remotesetup4::alarm::kMissingObject];
    BITBTN_MissingObjectDetection = buttons_[remotesetup4::alarm::kMissingObject];
    LABEL_UnattendedObjectDetection = labels_[remotesetup4::alarm::kUnattendedObject];
    BITBTN_UnattendedObjectDetection = buttons_[remotesetup4::alarm::kUnattendedObject];

    GROUPBOX_OtherEvents = new QGroupBox("Other Events", PANEL_Event);
    GROUPBOX_OtherEvents->setObjectName("GROUPBOX_OtherEvents");
    GROUPBOX_OtherEvents->setGeometry(8, 278, 305, 115);
    LABEL_SystemError = ui::Label(GROUPBOX_OtherEvents, "LABEL_SystemError", "System Error", 12, 28, 150);
    COMBOBOX_SystemError = ui::List(GROUPBOX_OtherEvents, "COMBOBOX_SystemError", 193, 24);
    LABEL_SystemWarn = ui::Label(GROUPBOX_OtherEvents, "LABEL_SystemWarn", "System Warning", 12, 56, 150);
    COMBOBOX_SystemWarn = ui::List(GROUPBOX_OtherEvents, "COMBOBOX_SystemWarn", 193, 52);
    for (QComboBox* box : {COMBOBOX_SystemError, COMBOBOX_SystemWarn}) ui::Fill(box, {"Disable", "Enable"}, 0);
    LABEL_DI = ui::Label(GROUPBOX_OtherEvents, "LABEL_DI", "DI", 12, 84, 150);
    BITBTN_DISetup = ui::Button(GROUPBOX_OtherEvents, "BITBTN_DISetup", "Setup", 218, 80);
    // DI joins the arrays by hand. SetLanguage goes through buttons_ without a null test, so every
    // slot has to hold a button by the end of the constructor.
    labels_[remotesetup4::alarm::kDi] = LABEL_DI;
    buttons_[remotesetup4::alarm::kDi] = BITBTN_DISetup;
    connect(BITBTN_DISetup, &QPushButton::clicked, this, [this] { SetupClick(remotesetup4::alarm::kDi); });
    // With no DI inputs the picker would have no entries to offer, so its button is greyed.
    BITBTN_DISetup->setEnabled(m_diCount != 0);
}

void TFRAME_AlarmEventSource::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    GROUPBOX_CameraEvents->setTitle(siLang1.q("Camera Events"));
    GROUPBOX_OtherEvents->setTitle(siLang1.q("Other Events"));
    for (const EventSourceRow& row : kEventSourceRows) labels_[std::size_t(row.list)]->setText(siLang1.q(row.caption));
    LABEL_SystemError->setText(siLang1.q("System Error"));
    LABEL_SystemWarn->setText(siLang1.q("System Warning"));
    LABEL_DI->setText(siLang1.q("DI"));
    for (QPushButton* b : buttons_) b->setText(siLang1.q("Setup"));
    // Texts are replaced in place, which keeps the chosen index; refilling the boxes would lose
    // the operator's choice.
    for (QComboBox* box : {COMBOBOX_SystemError, COMBOBOX_SystemWarn}) {
        box->setItemText(0, siLang1.q("Disable"));
        box->setItemText(1, siLang1.q("Enable"));
    }
}

// Works for kDi as well, since it has a slot in both arrays. Positions are absolute, so a hidden
// row leaves a gap and the rows below do not move up.
void TFRAME_AlarmEventSource::SetRowVisible(SourceList list, bool visible) {
    labels_[std::size_t(list)]->setVisible(visible);
    buttons_[std::size_t(list)]->setVisible(visible);
}

void TFRAME_AlarmEventSource::SetupClick(SourceList list) {
    // Without lists there is nothing to edit, and the click is ignored.
    if (!m_lists) return;
    remotesetup4::alarm::DeviceList& entries = m_lists->lists[std::size_t(list)];
    const int count = list == remotesetup4::alarm::kDi ? m_diCount : m_cameraCount;
    // Limits the picker to entries that exist: with a list of 64, a count of 16 shows 16 and a
    // count of 100 is cut to 64.
    const int shown = std::min<int>(count, int(entries.size()));
    // The picker goes with its owner should the step close under it.
    QPointer<TFORM_K7RSUI4AlarmEventSetup> picker =
        new TFORM_K7RSUI4AlarmEventSetup(window(), entries.data(), shown);
    picker->siLang1.SetLanguage(siLang1.language());
    picker->TFRAME_SelectDevice1->SetLanguage(siLang1.language());
    picker->BITBTN_Back->hide();
    cmsmain::CurrentDialogs().Exec(*picker);
    // If the window closed meanwhile and took the picker with it, the QPointer is null and the
    // delete does nothing. No member is used after Exec, as the frame may be gone too.
    delete picker.data();
}
