#pragma once

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace fennick {

// "Bandwidth Setup": how many DVR backups run at once (1..16) and the total
// bandwidth limit in KB/s (0 = none). Edits BACKUP_MAX_TASK and BACKUP_BW of
// the record it is given, exactly as typed, only when OK passes its checks;
// the main window saves server.xml and hands the values to the scheduler.
// GUI thread only.
class TFORM_Bandwidth : public QDialog {
    Q_OBJECT

public:
    TFORM_Bandwidth(QWidget* owner, REMOTE_BACKUP_GLOBAL* global);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_Bandwidth"};

    QLineEdit* EDIT_MaxTask = nullptr;
    QLineEdit* EDIT_BandWidth = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

private:
    void EDIT_MaxTaskChange();
    void EDIT_BandWidthChange();
    void BUTTON_OKClick();
    void BUTTON_CancelClick();
    // Refuses with the first failing field's box and focus.
    bool CheckAll();
    void Refuse(QLineEdit* field, const std::string& text);

    REMOTE_BACKUP_GLOBAL* global_;
};

}  // namespace fennick
