#pragma once

// The generation-4 schedule wizard (ScheduleWizard): typed time boxes, a
// way back from every page, the events of the DVR's API version, and
// per-camera defaults and value lists from the setup object. Each date box
// keeps its date beside the text shown, so no shown text is ever read back.
// GUI thread only.

#include <QDialog>

#include <array>
#include <optional>
#include <string>

#include "qenodvr-client/RemoteSetup4/ScheduleWizard.h"

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RemoteSetup4;
class TCSpinEdit;

class TFORM_K7RSUI4ScheduleDialog : public ScheduleWizard {
    Q_OBJECT

public:
    TFORM_K7RSUI4ScheduleDialog(QWidget* owner, const std::vector<ScheduleRuleData>& rules, int ruleIndex, int mode,
                                int maxFrameRate, int camera, int apiVersion, RemoteSetup4* setup,
                                const QDate& today = QDate::currentDate());
    ~TFORM_K7RSUI4ScheduleDialog() override;

    void SetLanguage(int language);

    // A new rule could not be prepared: the text of the conversion error
    // (the dialog is not to be shown), else empty.
    const std::string& InitError() const { return initError_; }

    // The pages' controls ScheduleWizard does not hold.
    QPushButton* BITBTN_ScheduleType_Cancel = nullptr;
    QPushButton* BITBTN_Week_Back = nullptr;
    QPushButton* BITBTN_Week_Cancel = nullptr;
    QPushButton* BITBTN_Range_Back = nullptr;
    QPushButton* BITBTN_Range_Cancel = nullptr;
    TCSpinEdit* CSPINEDIT_StartHour = nullptr;
    TCSpinEdit* CSPINEDIT_StartMin = nullptr;
    TCSpinEdit* CSPINEDIT_EndHour = nullptr;
    TCSpinEdit* CSPINEDIT_EndMin = nullptr;
    QPushButton* BITBTN_FullRecording_Back = nullptr;
    QPushButton* BITBTN_FullRecording_Cancel = nullptr;
    QGroupBox* GROUPBOX_Event = nullptr;
    QGroupBox* GROUPBOX_NoEvent = nullptr;
    QCheckBox* CHECKBOX_Masking = nullptr;
    QCheckBox* CHECKBOX_SceneChange = nullptr;
    QCheckBox* CHECKBOX_LineCrossing = nullptr;
    QCheckBox* CHECKBOX_MissingObject = nullptr;
    QCheckBox* CHECKBOX_UnattendedObject = nullptr;
    QCheckBox* CHECKBOX_FlowCounting = nullptr;
    QLabel* LABEL_PreFrameRec = nullptr;
    QComboBox* COMBOBOX_PreFrameRec = nullptr;
    QCheckBox* CHECKBOX_FrameRate = nullptr;
    QCheckBox* CHECKBOX_PreRecord = nullptr;
    QPushButton* BITBTN_EventRecording_Back = nullptr;
    QPushButton* BITBTN_EventRecording_Cancel = nullptr;

    void ShowSchedule() override;
    void ShowPrevPage();
    void BITBTN_ScheduleType_NextClick();
    void BITBTN_Week_BackClick();
    void BITBTN_Range_BackClick();
    void BITBTN_FullRecording_BackClick();
    void BITBTN_EventRecording_BackClick();
    void CheckEvent();
    void CSPINEDIT_StartHourChange(TCSpinEdit* box);
    void LimitNoEventRates();

    int m_CamIndex = 0;
    int m_apiVersion = 0;
    RemoteSetup4* m_RemoteSetup = nullptr;
    bool m_MultiSelect = false;

protected:
    void showEvent(QShowEvent* event) override;
    std::optional<std::array<int, 4>> ReadTimes() override;
    // Nothing is stored when a box holds a text that is no number.
    bool SaveSchedule(int page) override;
    void PreparePicker(TFORM_K7RSUI4DateSelect& picker) override;

private:
    std::string Cam(const char* attr) const;
    bool InitSchedule(ScheduleRuleData& rule);
    // The DVR's seconds lists and pre-record rates into `rule`, when it
    // gives them.
    void RefreshListsFromDvr(ScheduleRuleData& rule);
    void ConversionError(const QString& text);

    std::string initError_;
    bool spinning_ = false;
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
