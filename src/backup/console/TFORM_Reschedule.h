#pragma once

#include <QDialog>

#include "platform/TextTable.h"

class QCheckBox;
class QPushButton;

namespace fennick {

// "Execute": what the files health check does with the files it found. Each
// kind may be downloaded again or dropped from the databases, never both
// (`ExcludeTwin`); recycled rows may be dropped. The health check enables
// the kinds it found. GUI thread only.
class TFORM_Reschedule : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_Reschedule(QWidget* owner);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_Reschedule"};

    QCheckBox* CHECKBOX_Lostfile = nullptr;
    QCheckBox* CHECKBOX_NotFound = nullptr;
    QCheckBox* CHECKBOX_CRCError = nullptr;
    QCheckBox* CHECKBOX_DeleteLostfile = nullptr;
    QCheckBox* CHECKBOX_DeleteNotFound = nullptr;
    QCheckBox* CHECKBOX_DeleteCRCError = nullptr;
    QCheckBox* CHECKBOX_DeleteRecycle = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

    // Checking a box unchecks and disables its partner; unchecking enables
    // it again. The partner's own handler does not run.
    static void ExcludeTwin(QCheckBox* box, QCheckBox* partner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Button1Click();
    void Button2Click() { reject(); }
};

}  // namespace fennick
