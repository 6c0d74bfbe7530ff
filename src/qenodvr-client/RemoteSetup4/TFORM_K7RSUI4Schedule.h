#pragma once

// The recording-schedule rules of one camera: a list of its rules, edited
// in a copy of its own (Add and Modify through a wizard, Delete with
// renumbering) that the opener takes back only after OK. The wizard is the
// generation's own: the list gets it as a function. GUI thread only.

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>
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
    // Where the list opens; none: centred on its owner.
    std::optional<QPoint> DesignedPosition;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RunWizard(int index, int mode);
    Wizard wizard_;
};

// The program-wide handle of the list while it runs.
extern TFORM_K7RSUI4Schedule* FORM_K7RSUI4Schedule;

namespace remotesetup4 {

// The top frame rate the rule list offers for a camera's video format; an
// unknown format is told to the operator ("UNKNOWN_CAM") and gives the rate
// the fixed lists of older DVRs end at, 30. Empty when `owner` went while
// the box was up.
std::optional<int> ScheduleTopRate(QWidget* owner, const QString& format);

// The camera's rules as the setup object (of generation 4 or 3) holds
// them, in order.
template <class Setup>
ScheduleRules ReadScheduleRules(Setup& setup, long camera) {
    long count = 0;
    if (FAILED(setup.GetScheduleRuleCount(camera, &count))) count = 0;
    ScheduleRules rules;
    for (long i = 0; i < count; ++i) {
        auto rule = std::make_unique<ScheduleRuleData>();
        setup.GetScheduleRule(camera, i, rule.get());
        rules.push_back(*rule);
    }
    return rules;
}

// Replaces all the camera's rules, whatever their numbers, by `rules`.
template <class Setup>
void WriteScheduleRules(Setup& setup, long camera, const ScheduleRules& rules) {
    // By the numbers the rules carry, not by position: a DVR's rules
    // numbered beyond their count would otherwise stay beside the list. A
    // rule no number deletes stops the clearing; the writes then replace
    // the rules left from the first.
    long left = 0;
    setup.GetScheduleRuleCount(camera, &left);
    for (long guard = left; left > 0 && guard > 0; --guard) {
        auto rule = std::make_unique<ScheduleRuleData>();
        if (FAILED(setup.GetScheduleRule(camera, 0, rule.get())) ||
            FAILED(setup.DeleteScheduleRule(camera, rule->RuleNo - 1))) {
            break;
        }
        setup.GetScheduleRuleCount(camera, &left);
    }
    for (std::size_t j = 0; j < rules.size(); ++j) setup.SetScheduleRule(camera, long(j), rules[j]);
}

}  // namespace remotesetup4
