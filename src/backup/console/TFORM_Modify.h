#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimeEdit;
class QTreeWidget;

namespace backup {
class TFORM_ADODataSetCenter;
}

namespace fennick {

class DateTreeFetch;
class TFORM_PleaseWait;

// The operator's answers to the out-of-range question, by DVR index: "1"
// keep the rows, "0" drop the rows, "-1" drop rows and files. The next
// reconciliation applies each to its own DVR alone and forgets it.
using KeepRangeAnswers = std::map<int, std::string>;

// What the schedule dialogs reach besides the configuration.
struct ScheduleServices {
    backup::TFORM_ADODataSetCenter* data = nullptr;
    KeepRangeAnswers* keepRange = nullptr;
};

// "Modify Task": one DVR's backup schedule. Which cameras are backed up,
// per camera Once or Periodical with its start, period and interval (one
// start for every camera of the DVR), the target folder and the DVR's
// bandwidth limit; the DVR's recorded dates as a tree; Copy To, Resynclist.
// The controls edit a working copy of the DVR's REMOTE_BACKUP_SCHEDULE; OK
// and Apply write it back in memory (the list dialog reports the change and
// the main window saves server.xml). GUI thread only.
class TFORM_Modify : public QDialog {
    Q_OBJECT

public:
    TFORM_Modify(QWidget* owner, int language, int dvr, REMOTE_BACKUP_GLOBAL* global,
                 std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules,
                 std::array<DVR_CONFIG, MAX_SERVERS>* dvrs, ScheduleServices services = {});
    ~TFORM_Modify() override;

    void SetLanguage(int language);

    platform::FormTexts siLang1{"TFORM_Modify"};

    // Basic Information
    QLineEdit* EDIT_TaskName = nullptr;
    QLineEdit* EDIT_DVRIP = nullptr;
    QLineEdit* EDIT_Port = nullptr;
    QLineEdit* EDIT_UserName = nullptr;
    QLineEdit* EDIT_Passwd = nullptr;
    // Bandwidth Limit
    QLineEdit* EDIT_Bandwidth = nullptr;
    // DVR File Date List
    QTreeWidget* TREEVIEW_FileDate = nullptr;
    // Backup Camera
    QScrollArea* ScrollBox1 = nullptr;
    std::array<QCheckBox*, 64> CHECKBOX_Cam{};
    std::array<QLineEdit*, 64> EDIT_Cam{};
    QPushButton* Button1 = nullptr;  // Select All
    QPushButton* Button6 = nullptr;  // Deselect All
    // BackUp Camera Setting
    QGroupBox* GROUPBOX_Setting = nullptr;
    QComboBox* COMBOBOX_SelectedCam = nullptr;
    QLabel* LABEL_Synctimes = nullptr;
    QPushButton* BUTTON_Resynclist = nullptr;
    QPushButton* BUTTON_CopyTo = nullptr;
    QLineEdit* EDIT_Dir = nullptr;
    QPushButton* BUTTON_Browse = nullptr;
    QCheckBox* CHECKBOX_Enable = nullptr;
    QComboBox* COMBOBOX_TaskType = nullptr;
    QFrame* PANEL_StartTime = nullptr;
    QDateEdit* DATETIMEPICKER_StartDate = nullptr;
    QTimeEdit* DATETIMEPICKER_StartTime = nullptr;
    QFrame* PANNEL_Interval = nullptr;
    QLineEdit* EDIT_IntervalDay = nullptr;
    QTimeEdit* DATETIMEPICKER_IntervalTime = nullptr;
    QFrame* PANNEL_BackupTime = nullptr;
    QRadioButton* RADIOBUTTON_BackupFullTime = nullptr;
    QRadioButton* RADIOBUTTON_BackupCustom = nullptr;
    QFrame* PANNEL_BackupTime2 = nullptr;
    QDateEdit* DATETIMEPICKER_FromDate = nullptr;
    QTimeEdit* DATETIMEPICKER_FromTime = nullptr;
    QDateEdit* DATETIMEPICKER_ToDate = nullptr;
    QTimeEdit* DATETIMEPICKER_ToTime = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button3 = nullptr;  // Cancel
    QPushButton* BUTTON_Apply = nullptr;

    // The text of the camera entry the controls show; "Init" before any.
    const std::string& ShownCamera() const { return shownCamera_; }
    // The working copy the controls edit.
    const REMOTE_BACKUP_SCHEDULE& WorkingCopy() const { return working_; }
    // True while the file-date tree is being read from the DVR.
    bool FetchingDates() const { return fetching_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class ListMode { kChanged, kAll, kNone };

    void BuildControls();
    void FillDateTree();
    void LoadWorkingCopy();
    bool StoreCameraSetting(int camera);
    void ShowCameraSetting(int camera);
    bool CheckCameraInput();
    bool CheckAllInput();
    void RebuildCameraList(ListMode mode);
    void EnableSettingControls(bool on);
    void ShowTaskPanels(int taskType);
    void UpdatePeriodEnabled();
    bool SaveSchedule();
    void CopyStartToAll(int fromCamera);
    Camera_Backup_Setting& Setting(int camera);
    int ShownCameraIndex() const;
    int CameraCount() const;
    void EnableApply();
    // A box owned by the dialog; false when the dialog went meanwhile.
    bool Box(const std::string& text);
    void Refuse(QWidget* field, const std::string& text);
    bool AskQuestion(const std::string& text, const std::string& caption);
    // The OK step that counts what the next reconciliation would drop.
    long long OutOfRangeFiles();

    void Button2Click();
    void Button3Click();
    void BUTTON_ApplyClick();
    void BUTTON_BrowseClick();
    void BUTTON_CopyToClick();
    void BUTTON_ResynclistClick();
    void Button1Click();
    void Button6Click();
    void CHECKBOX_Cam1Click();
    void COMBOBOX_CameraChange();
    void COMBOBOX_TaskTypeChange();
    void RADIOBUTTON_BackupFullTimeClick();
    void RADIOBUTTON_BackupCustomClick();
    void DATETIMEPICKER_StartDateChange();
    void DATETIMEPICKER_StartTimeChange();
    void DATETIMEPICKER_IntervalTimeChange();
    void EDIT_IntervalDayChange();
    void PeriodPickerChange();
    void EDIT_BandwidthChange();
    void EDIT_PortChange();

    int dvr_;
    REMOTE_BACKUP_GLOBAL* global_;
    std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules_;
    std::array<DVR_CONFIG, MAX_SERVERS>* dvrs_;
    ScheduleServices services_;
    REMOTE_BACKUP_SCHEDULE working_;
    std::string shownCamera_ = "Init";
    // Controls set by the dialog itself run no change handler.
    int loading_ = 0;
    bool settingEnabled_ = false;
    bool treeFilled_ = false;
    bool fetching_ = false;
    TFORM_PleaseWait* wait_ = nullptr;
    std::unique_ptr<DateTreeFetch> fetch_;
};

}  // namespace fennick
