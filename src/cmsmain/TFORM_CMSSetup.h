#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/SettingsStore.h"
#include "platform/TextTable.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

// The environment setup ("Environment Setup"): alarm sounds, motion frame
// colour, alarm popup, retries and range in velmora's settings key, the
// alarm server's settings and the event-to-zoom rules in the profile's
// CMS_CONFIG_SET. Rule edits go into that record at once and stay even
// after Cancel; the settings key is written by OK only. GUI thread only.
class TFORM_CMSSetup : public QDialog {
    Q_OBJECT

public:
    // `dvrs`: the working copy of the DVR slots, for the rule wizard.
    TFORM_CMSSetup(QWidget* owner, const DVR_LIST* dvrs, CMS_CONFIG_SET* configSet,
                   platform::SettingsStore& store = platform::SettingsStore::Default());

    void SetLanguage(int language);

    // Runs the rule wizard on a copy of `rule`; OK on the last page stores
    // it at `index`, or appends it when `index` is past the last rule.
    void RunRuleWizard(const CMS_ALARM_RULE& rule, std::size_t index);

    platform::FormTexts siLang1{"TFORM_CMSSetup"};

    QTabWidget* PAGECONTROL_Setup = nullptr;
    QWidget* TABSHEET_General = nullptr;
    QWidget* TABSHEET_AlarmAudio = nullptr;
    QWidget* TABSHEET_AlarmMode = nullptr;
    QWidget* TABSHEET_SMSNotice = nullptr;  // hidden
    QWidget* TABSHEET_AlarmNotice = nullptr;

    // General
    QCheckBox* CHECKBOX_AlarmPopup = nullptr;
    QFrame* PANEL_MotionColor = nullptr;
    QFrame* PANEL_SequencerColor = nullptr;  // hidden
    QComboBox* COMBOBOX_RetryTimes = nullptr;
    QComboBox* COMBOBOX_PollingDuration = nullptr;  // hidden
    QComboBox* COMBOBOX_HealthCheck = nullptr;      // hidden
    // Alarm Audio: switch, path, Browse, Play of each sound
    QCheckBox* CHECKBOX_AlarmMotion = nullptr;
    QLineEdit* EDIT_AlarmMotion = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QCheckBox* CHECKBOX_AlarmNosignal = nullptr;
    QLineEdit* EDIT_AlarmNosignal = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button7 = nullptr;
    QCheckBox* CHECKBOX_AlarmSignalfail = nullptr;
    QLineEdit* EDIT_AlarmSignalfail = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QCheckBox* CHECKBOX_AlarmDisconnect = nullptr;
    QLineEdit* EDIT_AlarmDisconnect = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    // Alarm Mode
    QComboBox* COMBOBOX_RangeOption = nullptr;
    // SMS Notice
    QCheckBox* CHECKBOX_SmsEnable = nullptr;
    QComboBox* COMBOBOX_ComPort = nullptr;
    QComboBox* COMBOBOX_Baudrate = nullptr;
    QCheckBox* CHECKBOX_SmsMotion = nullptr;
    QCheckBox* CHECKBOX_SmsNoSignal = nullptr;
    QCheckBox* CHECKBOX_SmsWarn = nullptr;
    QCheckBox* CHECKBOX_SmsError = nullptr;
    QCheckBox* CHECKBOX_SmsDI = nullptr;
    QComboBox* COMBOBOX_SmsDuration = nullptr;
    QLineEdit* EDIT_AlarmPhone1 = nullptr;
    QLineEdit* EDIT_AlarmPhone2 = nullptr;
    QLineEdit* EDIT_AlarmPhone3 = nullptr;
    // Alarm Notice
    QTreeWidget* LISTVIEW_AlarmRuleList = nullptr;
    QTreeWidget* TREEVIEW_AlarmDetailTree = nullptr;
    QPushButton* BITBTN_AlarmAdd = nullptr;
    QPushButton* BITBTN_AlarmModify = nullptr;
    QPushButton* BITBTN_AlarmDel = nullptr;

    QPushButton* BUTTON_Load = nullptr;  // hidden
    QPushButton* BUTTON_Saveini = nullptr;
    QPushButton* Button1 = nullptr;

    // The colour a panel shows (0x00BBGGRR).
    static uint32_t PanelColour(const QFrame* panel);

public slots:
    void FormShow();
    void BUTTON_LoadClick();
    void BUTTON_SaveiniClick();
    void Button1Click();
    void Button3Click();
    void Button2Click();
    void Button8Click();
    void Button5Click();
    void Button4Click();
    void Button7Click();
    void Button9Click();
    void Button6Click();
    void PANEL_MotionColorClick();
    void PANEL_SequencerColorClick();
    void EDIT_AlarmPhone1Change(QLineEdit* field);
    void TABSHEET_AlarmNoticeShow();
    void LISTVIEW_AlarmRuleListChange();
    void BITBTN_AlarmAddClick();
    void BITBTN_AlarmModifyClick();
    void BITBTN_AlarmDelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGeneral();
    void BuildAudio();
    void BuildMode();
    void BuildSms();
    void BuildRules();
    void FillRetryTimes();
    void BrowseSound(QLineEdit* path);
    void PlaySoundFile(QLineEdit* path);
    void SetPanelColour(QFrame* panel, uint32_t colour);
    QString TypeText(int32_t type) const;
    QString SourceText(int32_t sourceType) const;
    int SelectedRule() const;

    const DVR_LIST* dvrs_;
    CMS_CONFIG_SET* configSet_;
    platform::SettingsStore& store_;
    // Values of the list boxes that offer no entry for them, written back
    // as they were read.
    std::optional<int32_t> storedRetry_;
    std::optional<int32_t> storedPolling_;
    bool shown_ = false;
    bool phoneFiltering_ = false;
};
