#pragma once

// The generation-3 schedule wizard (ScheduleWizard): time lists in
// five-minute steps, Motion and DI as the only events and no way back: the
// operator goes forward or cancels. It asks the DVR for nothing: the value
// lists are its own or the rule's. The date boxes show year/month/day. GUI
// thread only.

#include <QDate>

#include <array>
#include <optional>
#include <vector>

#include "qenodvr-client/RemoteSetup4/ScheduleWizard.h"

class QComboBox;

class TFORM_ScheduleDialog : public ScheduleWizard {
    Q_OBJECT

public:
    TFORM_ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode,
                         int maxFrameRate, const QDate& today = QDate::currentDate());
    ~TFORM_ScheduleDialog() override;

    void SetLanguage(int language);

    // The time panel's lists (the other controls are ScheduleWizard's).
    QComboBox* COMBOBOX_StartHour = nullptr;
    QComboBox* COMBOBOX_StartMin = nullptr;
    QComboBox* COMBOBOX_EndHour = nullptr;
    QComboBox* COMBOBOX_EndMin = nullptr;

    void ShowSchedule() override;
    void BITBTN_ScheduleType_NextClick();
    void CheckEvent();
    void COMBOBOX_EndHourChange();
    // Stores page `page` into the rule.
    bool SaveSchedule(int page) override;

protected:
    void showEvent(QShowEvent* event) override;
    std::optional<std::array<int, 4>> ReadTimes() override;
    void PreparePicker(TFORM_K7RSUI4DateSelect& picker) override;

private:
    void ShowRule();
    void FillRates(const ScheduleRuleData& rule);
    void FillSeconds(const ScheduleRuleData& rule);
    int Hour(const QComboBox* box) const;
};

// The program-wide handle of the wizard while it runs.
extern TFORM_ScheduleDialog* FORM_ScheduleDialog;
