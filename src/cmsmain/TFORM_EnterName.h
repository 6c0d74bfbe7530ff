#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small "New" dialog that asks for the name of a new monitor. GUI
// thread only.
class TFORM_EnterName : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_EnterName(QWidget* owner);

    void SetLanguage(int) {}

    QLineEdit* EDIT_Name = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;
};
