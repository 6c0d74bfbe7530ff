#pragma once

// The alarm notice dialog of generations 3 and 2: one notice's sources
// (camera motion, DIs, system error, system warning), its duration in
// minutes and its actions (mail to three addresses, FTP, SMS to three
// numbers, the voice dialer). The page that opens it fills it, runs it and
// reads it back after OK; the dialog itself only checks that a source and an
// action are chosen. The generations' classes (TFORM_K7RSUI3Alarm,
// TFORM_Alarm) differ only in how the source panels are laid out.
// GUI thread only.

#include <QDialog>

#include <array>

#include "controls/ControlEvents.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup3/AlarmNoticeRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace controls {
class TogglePanel;
class UpDown;
}  // namespace controls

class AlarmNoticeDialog : public QDialog {
    Q_OBJECT

public:
    ~AlarmNoticeDialog() override;

    platform::FormTexts siLang1;
    // The page's language for every text of the dialog.
    void SetLanguage(int language);

    QLabel* PANEL_Title = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* LABEL_No = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LABEL_Duration = nullptr;
    QLabel* Label5 = nullptr;
    controls::UpDown* UPDOWN_Duration = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    // Camera n's motion and DI n as sources, n from 1 at index n - 1.
    std::array<controls::TogglePanel*, remotesetup3::alarm::kSources> PANEL_MOTION{};
    std::array<controls::TogglePanel*, remotesetup3::alarm::kSources> PANEL_DI{};
    QCheckBox* CHECKBOX_Syserr = nullptr;
    QCheckBox* CHECKBOX_Syswarn = nullptr;
    QCheckBox* CHECKBOX_EMAIL = nullptr;
    QCheckBox* CHECKBOX_FTP = nullptr;
    QCheckBox* CHECKBOX_SMS = nullptr;
    QCheckBox* CHECKBOX_VoiceDialer = nullptr;
    QWidget* PANEL_EMAIL = nullptr;
    std::array<QLineEdit*, 3> EDIT_mailto{};
    QWidget* PANEL_SMS = nullptr;
    std::array<QLineEdit*, 3> EDIT_smsto{};
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // Handlers.
    void PANEL_MOTION1Click(QObject* sender);
    void UPDOWN_DurationChanging(QObject* sender, bool& allow);
    void UPDOWN_DurationMouseUp(QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x,
                                int y);
    void FormShow();
    void CHECKBOX_EMAILClick();
    void CHECKBOX_SMSClick();
    void BitBtn1Click();

    // What OK counts: enabled and selected source panels, and the system
    // boxes.
    int SourceCount() const;
    // A source taken by another notice: disabled, selected, greyed caption.
    static void TakeSource(controls::TogglePanel* panel);
    // A source the notice may have: enabled, black caption, selected or not.
    static void FreeSource(controls::TogglePanel* panel, bool selected);
    // What the dialog holds, as the page writes it.
    remotesetup3::alarm::NoticeValues Values() const;

protected:
    // `formClass` names the class's text table.
    AlarmNoticeDialog(QWidget* owner, const char* formClass);
    // The source panels are made without a parent: the generation's class
    // places them, then finishes.
    void FinishCreate();

    void showEvent(QShowEvent* event) override;

private:
    void Retranslate();
};
