#pragma once

// The generation-4 schedule wizard: one rule of a camera's rules, new or
// existing, over five pages shown one at a time (type; week or range; full
// or event recording), in a copy of the whole array, because its checks
// compare the rule with the others. Per-camera defaults and value lists
// come from the setup object. Closing with OK hands the array back. Each
// date box keeps its date beside the text shown, so no shown text is ever
// read back. GUI thread only.

#include <QDate>
#include <QDialog>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QCalendarWidget;
class RemoteSetup4;
class TCSpinEdit;

class TFORM_K7RSUI4ScheduleDialog : public QDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI4ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode,
                                int maxFrameRate, int camera, int apiVersion, RemoteSetup4* setup,
                                const QDate& today = QDate::currentDate());
    ~TFORM_K7RSUI4ScheduleDialog() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4ScheduleDialog"};
    void SetLanguage(int language);

    // A new rule could not be prepared: the text of the conversion error
    // (the dialog is not to be shown), else empty.
    const std::string& InitError() const { return initError_; }
    const std::vector<ScheduleRuleData>& GetScheduleData() const { return m_ScheduleDataArray; }

    QTabWidget* PageControl = nullptr;
    // Page 0.
    QComboBox* COMBOBOX_Week = nullptr;
    QPushButton* BITBTN_ScheduleType_Next = nullptr;
    QPushButton* BITBTN_ScheduleType_Cancel = nullptr;
    // Page 1.
    std::array<QCheckBox*, 7> CHECKBOX_Day{};
    QPushButton* BITBTN_Week_Back = nullptr;
    QPushButton* BITBTN_Week_Next = nullptr;
    QPushButton* BITBTN_Week_Cancel = nullptr;
    // Page 2.
    QLineEdit* EDIT_Range_StartDate = nullptr;
    QLineEdit* EDIT_Range_EndDate = nullptr;
    QPushButton* BITBTN_StartTime = nullptr;
    QPushButton* BITBTN_EndTime = nullptr;
    QPushButton* BITBTN_Range_Back = nullptr;
    QPushButton* BITBTN_Range_Next = nullptr;
    QPushButton* BITBTN_Range_Cancel = nullptr;
    // The time panel, on page 1 or 2.
    QWidget* PANEL_Schedule_Time = nullptr;
    TCSpinEdit* CSPINEDIT_StartHour = nullptr;
    TCSpinEdit* CSPINEDIT_StartMin = nullptr;
    TCSpinEdit* CSPINEDIT_EndHour = nullptr;
    TCSpinEdit* CSPINEDIT_EndMin = nullptr;
    QComboBox* COMBOBOX_Record = nullptr;
    // Page 3.
    QComboBox* COMBOBOX_FPS = nullptr;
    QPushButton* BITBTN_FullRecording_Back = nullptr;
    QPushButton* BITBTN_FullRecording_OK = nullptr;
    QPushButton* BITBTN_FullRecording_Cancel = nullptr;
    // Page 4.
    QGroupBox* GROUPBOX_Event = nullptr;
    QGroupBox* GROUPBOX_NoEvent = nullptr;
    QCheckBox* CHECKBOX_Motion = nullptr;
    QCheckBox* CHECKBOX_DI = nullptr;
    QCheckBox* CHECKBOX_Masking = nullptr;
    QCheckBox* CHECKBOX_SceneChange = nullptr;
    QCheckBox* CHECKBOX_LineCrossing = nullptr;
    QCheckBox* CHECKBOX_MissingObject = nullptr;
    QCheckBox* CHECKBOX_UnattendedObject = nullptr;
    QCheckBox* CHECKBOX_FlowCounting = nullptr;
    QLabel* LABEL_hFPS = nullptr;
    QComboBox* COMBOBOX_hFPS = nullptr;
    QRadioButton* RADIOBUTTON_FrameRate = nullptr;
    QComboBox* COMBOBOX_lFPS = nullptr;
    QRadioButton* RADIOBUTTON_PreRecord = nullptr;
    QComboBox* COMBOBOX_PreRec = nullptr;
    QLabel* LABEL_PostRec = nullptr;
    QComboBox* COMBOBOX_PostRec = nullptr;
    QLabel* LABEL_PreFrameRec = nullptr;
    QComboBox* COMBOBOX_PreFrameRec = nullptr;
    QCheckBox* CHECKBOX_FrameRate = nullptr;
    QCheckBox* CHECKBOX_PreRecord = nullptr;
    QLabel* LABEL_PreRecord = nullptr;
    QPushButton* BITBTN_EventRecording_Back = nullptr;
    QPushButton* BITBTN_EventRecording_OK = nullptr;
    QPushButton* BITBTN_EventRecording_Cancel = nullptr;

    // The dates behind the two date boxes.
    QDate StartDate() const { return startDate_; }
    QDate EndDate() const { return endDate_; }

    void FormShow();
    void ShowSchedule();
    void ShowPage(int page);
    void ShowPrevPage();
    void BITBTN_ScheduleType_NextClick();
    void BITBTN_Week_NextxClick();
    void BITBTN_Range_NextClick();
    void BITBTN_Week_BackClick();
    void BITBTN_Range_BackClick();
    void BITBTN_FullRecording_BackClick();
    void BITBTN_EventRecording_BackClick();
    void BITBTN_FullRecording_OKClick();
    void BITBTN_EventRecording_OKClick();
    void BITBTN_StartTimeClick();
    void BITBTN_EndTimeClick();
    void CheckEvent();
    void CSPINEDIT_StartHourChange(TCSpinEdit* box);
    void LimitNoEventRates();

    std::vector<ScheduleRuleData> m_ScheduleDataArray;
    int m_RuleIndex = 0;
    int m_Mode = 0;
    int m_MaxFrameRate = 30;
    int m_CamIndex = 0;
    int m_apiVersion = 0;
    RemoteSetup4* m_RemoteSetup = nullptr;
    bool m_MultiSelect = false;
    int m_BackPage = 1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ScheduleRuleData& Rule() { return m_ScheduleDataArray[std::size_t(m_RuleIndex)]; }
    std::string Cam(const char* attr) const;
    bool InitSchedule(ScheduleRuleData& rule);
    // The DVR's seconds lists and pre-record rates into `rule`, when it
    // gives them.
    void RefreshListsFromDvr(ScheduleRuleData& rule);
    // Stores page `page` into the rule; false (nothing stored) when a box
    // holds a text that is no number.
    bool SaveSchedule(int page);
    // The numbers of the four time boxes; nullopt after the conversion
    // error was shown.
    std::optional<std::array<int, 4>> ReadTimes();
    void ConversionError(const QString& text);
    void ShowDate(QLineEdit* box, QDate* slot, const QDate& date);
    void PickDate(QLineEdit* box, QDate* slot);
    void Warn(const char* textId);

    QDate today_;
    QDate startDate_;
    QDate endDate_;
    std::string initError_;
    bool spinning_ = false;
    bool shown_ = false;
};

// The small month picker of the Range page: OK closes it with the chosen
// date.
class TFORM_K7RSUI4DateSelect : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_K7RSUI4DateSelect(QWidget* owner);
    platform::FormTexts siLang1{"TFORM_K7RSUI4DateSelect"};
    void SetLanguage(int language);

    QCalendarWidget* MonthCalendar1 = nullptr;
    QPushButton* BITBTN_FullRecording_OK = nullptr;
};

// The program-wide handles of the dialogs while they run.
extern TFORM_K7RSUI4ScheduleDialog* FORM_K7RSUI4ScheduleDialog;
extern TFORM_K7RSUI4DateSelect* FORM_K7RSUI4DateSelect;
