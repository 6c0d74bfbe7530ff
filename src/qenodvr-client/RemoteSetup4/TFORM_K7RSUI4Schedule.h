#pragma once

// The recording-schedule rules of one camera: a list of its rules, edited
// in a copy of its own (Add and Modify through a wizard, Delete with
// renumbering) that the opener takes back only after OK. The wizard is the
// generation's own: the list gets it as a function. GUI thread only.

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class RemoteSetup4;

using ScheduleRules = std::vector<ScheduleRuleData>;

class TFORM_K7RSUI4Schedule : public QDialog {
    Q_OBJECT

public:
    // Runs the wizard over a copy of the rules for the rule at `index` in
    // `mode` (0 add, 1 modify); the rules after its OK, nullopt otherwise.
    using Wizard = std::function<std::optional<ScheduleRules>(QWidget* owner, int language, const ScheduleRules& rules,
                                                              int index, int mode)>;

    TFORM_K7RSUI4Schedule(QWidget* owner, const ScheduleRules& rules, int maxFrameRate, Wizard wizard);
    ~TFORM_K7RSUI4Schedule() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4Schedule"};
    void SetLanguage(int language);

    QLabel* LABEL_Schedule = nullptr;
    QTreeWidget* LISTVIEW_Schedule = nullptr;
    QPushButton* BITBTN_Add = nullptr;
    QPushButton* BITBTN_Modify = nullptr;
    QPushButton* BITBTN_Delete = nullptr;
    QPushButton* BITBTN_Schedule_OK = nullptr;
    QPushButton* BITBTN_Schedule_Cancel = nullptr;

    const ScheduleRules& GetScheduleData() const { return m_ScheduleRules; }
    void ShowSchedule();
    void BITBTN_AddClick();
    void BITBTN_ModifyClick();
    void BITBTN_DeleteClick();
    void LISTVIEW_ScheduleSelectItem();
    void FormShow();

    ScheduleRules m_ScheduleRules;
    int m_MaxFrameRate = 30;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunWizard(int index, int mode);
    Wizard wizard_;
};

// The program-wide handle of the list while it runs.
extern TFORM_K7RSUI4Schedule* FORM_K7RSUI4Schedule;

namespace remotesetup4 {

// The camera's rules as the setup object holds them, in order.
ScheduleRules ReadScheduleRules(RemoteSetup4& setup, long camera);
// Replaces all the camera's rules, whatever their numbers, by `rules`.
void WriteScheduleRules(RemoteSetup4& setup, long camera, const ScheduleRules& rules);

}  // namespace remotesetup4
