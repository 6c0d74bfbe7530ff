#pragma once

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace fennick {

class TUpDown;

// "Recycling Setup": automatic recycling on or off and the free space in MB
// below which it starts (500..30000 in steps of 100, set with the arrows).
// The label keeps the stored text until an arrow is clicked, and OK stores
// the label's text as shown. Edits GC_ENABLE and GC_START_SIZE of the record
// it is given. GUI thread only.
class TFORM_GC : public QDialog {
    Q_OBJECT

public:
    TFORM_GC(QWidget* owner, REMOTE_BACKUP_GLOBAL* global);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_GC"};

    QCheckBox* CHECKBOX_GC = nullptr;
    QFrame* PANEL_Main = nullptr;
    QLabel* LABEL_Remain = nullptr;
    TUpDown* UPDOWN_HDRemainMB = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

private:
    void CHECKBOX_GCClick();
    void UPDOWN_HDRemainMBClick();
    void BUTTON_OKClick();
    void BUTTON_CancelClick();

    REMOTE_BACKUP_GLOBAL* global_;
};

}  // namespace fennick
