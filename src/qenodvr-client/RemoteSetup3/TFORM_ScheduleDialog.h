#pragma once

// The generation-3 schedule wizard: one rule of a camera's rules, new or
// existing, over the five pages of the generation-4 wizard shown one at a
// time (type; week or range; full or event recording), in a copy of the
// whole array, with time lists in five-minute steps, Motion and DI as the
// only events and no way back: the operator goes forward or cancels. It
// asks the DVR for nothing: the value lists are its own or the rule's. The
// date boxes show and are read as year/month/day. Closing with OK hands the
// array back. GUI thread only.

#include <QDate>
#include <QDialog>

#include <array>
#include <vector>

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TFORM_ScheduleDialog : public QDialog {
    Q_OBJECT

public:
    TFORM_ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode,
                         int maxFrameRate, const QDate& today = QDate::currentDate());
    ~TFORM_ScheduleDialog() override;

    platform::FormTexts siLang1{"TFORM_ScheduleDialog"};
    void SetLanguage(int language);

    const std::vector<ScheduleRuleData>& GetScheduleData() const { return m_ScheduleDataArray; }

    QTabWidget* PageControl = nullptr;
    // Page 0.
    QComboBox* COMBOBOX_Week = nullptr;
    QPushButton* BITBTN_ScheduleType_Next = nullptr;
    // Page 1.
    std::array<QCheckBox*, 7> CHECKBOX_Day{};
    QPushButton* BITBTN_Week_Next = nullptr;
    // Page 2.
    QLineEdit* EDIT_Range_StartDate = nullptr;
    QLineEdit* EDIT_Range_EndDate = nullptr;
    QPushButton* BITBTN_StartTime = nullptr;
    QPushButton* BITBTN_EndTime = nullptr;
    QPushButton* BITBTN_Range_Next = nullptr;
    // The time panel, on page 1 or 2.
    QWidget* PANEL_Schedule_Time = nullptr;
    QComboBox* COMBOBOX_StartHour = nullptr;
    QComboBox* COMBOBOX_StartMin = nullptr;
    QComboBox* COMBOBOX_EndHour = nullptr;
    QComboBox* COMBOBOX_EndMin = nullptr;
    QComboBox* COMBOBOX_Record = nullptr;
    // Page 3.
    QComboBox* COMBOBOX_FPS = nullptr;
    QPushButton* BITBTN_FullRecording_OK = nullptr;
    // Page 4.
    QCheckBox* CHECKBOX_Motion = nullptr;
    QCheckBox* CHECKBOX_DI = nullptr;
    QLabel* LABEL_hFPS = nullptr;
    QComboBox* COMBOBOX_hFPS = nullptr;
    QRadioButton* RADIOBUTTON_FrameRate = nullptr;
    QComboBox* COMBOBOX_lFPS = nullptr;
    QRadioButton* RADIOBUTTON_PreRecord = nullptr;
    QComboBox* COMBOBOX_PreRec = nullptr;
    QLabel* LABEL_PostRec = nullptr;
    QComboBox* COMBOBOX_PostRec = nullptr;
    QLabel* LABEL_PreRecord = nullptr;
    QPushButton* BITBTN_EventRecording_OK = nullptr;

    QDate StartDate() const { return startDate_; }
    QDate EndDate() const { return endDate_; }

    void FormShow();
    void ShowSchedule();
    void ShowPage(int page);
    void BITBTN_ScheduleType_NextClick();
    void BITBTN_Week_NextxClick();
    void BITBTN_Range_NextClick();
    void BITBTN_FullRecording_OKClick();
    void BITBTN_EventRecording_OKClick();
    void BITBTN_StartTimeClick();
    void BITBTN_EndTimeClick();
    void CheckEvent();
    void COMBOBOX_EndHourChange();
    // Stores page `page` into the rule.
    void SaveSchedule(int page);

    std::vector<ScheduleRuleData> m_ScheduleDataArray;
    int m_RuleIndex = 0;
    int m_Mode = 0;
    int m_MaxFrameRate = 30;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ScheduleRuleData& Rule() { return m_ScheduleDataArray[std::size_t(m_RuleIndex)]; }
    void ShowRule();
    void FillRates(const ScheduleRuleData& rule);
    void FillSeconds(const ScheduleRuleData& rule);
    void ShowDate(QLineEdit* box, QDate* slot, const QDate& date);
    void PickDate(QLineEdit* box, QDate* slot);
    void Warn(const char* textId);
    int Hour(const QComboBox* box) const;

    QDate today_;
    QDate startDate_;
    QDate endDate_;
    bool shown_ = false;
};

// The program-wide handle of the wizard while it runs.
extern TFORM_ScheduleDialog* FORM_ScheduleDialog;
