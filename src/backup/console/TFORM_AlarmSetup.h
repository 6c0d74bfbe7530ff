#pragma once

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace fennick {

class TUpDown;

// "Alarm Setup": the disk alarm's switch, the free space in MB below which
// it sounds (1800..30000 in steps of 100, set with the arrows only) and the
// WAV file it plays. Edits ALARM_AUDIO_FILE, ALARM_AUDIO_ENABLE and
// ALARM_AUDIO_ALARM_SIZE of the record it is given on OK; the file is not
// checked. GUI thread only.
class TFORM_AlarmSetup : public QDialog {
    Q_OBJECT

public:
    TFORM_AlarmSetup(QWidget* owner, REMOTE_BACKUP_GLOBAL* global);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_AlarmSetup"};

    QCheckBox* CHECKBOX_HDAlarm = nullptr;
    QLineEdit* EDIT_AlarmHDMB = nullptr;
    TUpDown* UPDOWN_AlarmHDMB = nullptr;
    QLineEdit* EDIT_AlarmAudioFile = nullptr;
    QPushButton* Button3 = nullptr;  // Browse
    QPushButton* BUTTON_PlayAlarmAudio = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button1 = nullptr;  // Cancel

private:
    void UPDOWN_AlarmHDMBClick();
    void EDIT_AlarmHDMBChange();
    void Button3Click();
    void BUTTON_PlayAlarmAudioClick();
    void Button2Click();
    void Button1Click();

    REMOTE_BACKUP_GLOBAL* global_;
};

}  // namespace fennick
