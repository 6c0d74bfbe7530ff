#pragma once

// What the generations' schedule wizards share: one rule of a camera's
// rules, new or existing, edited over five pages shown one at a time (type;
// week or range; full or event recording) in a copy of the whole array,
// because the checks compare the rule with the others; the pages' common
// controls, the week and range checks, the date boxes with their picker and
// the OK buttons. A generation builds its pages, reads its time boxes and
// stores a page (ReadTimes, SaveSchedule); what it does differently in the
// shared steps is its ScheduleWizardProfile. Closing with OK hands the
// array back. GUI thread only.

#include <QDate>
#include <QDialog>

#include <array>
#include <optional>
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
class TFORM_K7RSUI4DateSelect;

struct ScheduleWizardProfile {
    // The form's class, under which its texts are registered.
    const char* formClass;
    // A week rule is compared with the other week rules by all four of the
    // overlap terms (generation 4), or by the first two.
    bool allFourOverlapTerms;
    // The date boxes show a date as year/month/day, each number without
    // leading zeros, whatever the system's date words; otherwise in the
    // system's short format.
    bool yearMonthDayDates;
    // The warning box of a refused check carries the warning icon.
    bool warningIcon;
};

class ScheduleWizard : public QDialog {
    Q_OBJECT

public:
    ~ScheduleWizard() override;

    platform::FormTexts siLang1;

    const std::vector<ScheduleRuleData>& GetScheduleData() const { return m_ScheduleDataArray; }
    // Registers the checks' warnings (IDS_1 to IDS_6) under `formClass`.
    static void RegisterCheckTexts(const char* formClass);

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

    // The dates behind the two date boxes.
    QDate StartDate() const { return startDate_; }
    QDate EndDate() const { return endDate_; }

    void FormShow() { ShowSchedule(); }
    virtual void ShowSchedule() = 0;
    void ShowPage(int page);
    void BITBTN_Week_NextxClick();
    void BITBTN_Range_NextClick();
    void BITBTN_FullRecording_OKClick();
    void BITBTN_EventRecording_OKClick();
    void BITBTN_StartTimeClick();
    void BITBTN_EndTimeClick();

    std::vector<ScheduleRuleData> m_ScheduleDataArray;
    int m_RuleIndex = 0;
    int m_Mode = 0;
    int m_MaxFrameRate = 30;
    // The time page the recording pages go back to.
    int m_BackPage = 1;

protected:
    ScheduleWizard(QWidget* owner, Qt::WindowFlags flags, const ScheduleWizardProfile& profile,
                   const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode, int maxFrameRate,
                   const QDate& today);

    ScheduleRuleData& Rule() { return m_ScheduleDataArray[std::size_t(m_RuleIndex)]; }
    // The four time boxes: start hour and minute, end hour and minute;
    // nullopt after the generation's own message.
    virtual std::optional<std::array<int, 4>> ReadTimes() = 0;
    // Stores page `page` into the rule; false (nothing stored) when the
    // generation refused it after its own message.
    virtual bool SaveSchedule(int page) = 0;
    // The date picker before it opens: its date and place.
    virtual void PreparePicker(TFORM_K7RSUI4DateSelect& picker) = 0;

    // Connects the shared pages' buttons and the generation's Cancel
    // buttons, and shows today in both date boxes.
    void ConnectPages(std::initializer_list<QPushButton*> cancels);
    // The time panel moved onto page `page` at height `y`, and the page
    // shown.
    void ShowTimePanel(int page, int y);
    void ShowDate(QLineEdit* box, QDate* slot, const QDate& date);
    void PickDate(QLineEdit* box, QDate* slot);
    void Warn(const char* textId);

    QDate today_;
    QDate startDate_;
    QDate endDate_;
    bool shown_ = false;

private:
    // The recording page the rule's record type goes on to from page `from`.
    void ShowRecordingPage(int from);

    ScheduleWizardProfile profile_;
};
