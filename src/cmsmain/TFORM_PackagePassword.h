#pragma once

#include <string>

#include <QDialog>

#include "platform/TextTable.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password of a profile package, under which the DVR passwords
// travel. Export asks it twice and takes no empty one; import asks it once.
// The caller sets the language, runs it modally and releases it. GUI thread
// only.
class TFORM_PackagePassword : public QDialog {
    Q_OBJECT

public:
    enum class Mode { kExport, kImport };

    TFORM_PackagePassword(QWidget* owner, Mode mode);

    void SetLanguage(int language);
    std::string Password() const;
    Mode mode() const { return mode_; }

    platform::FormTexts siLang1{"TFORM_PackagePassword"};

    QLabel* LABEL_Title = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLabel* LABEL_Confirm = nullptr;
    QLineEdit* EDIT_Confirm = nullptr;  // export only
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

public slots:
    void BUTTON_OKClick();

private:
    void ApplyTexts();

    Mode mode_;
};
