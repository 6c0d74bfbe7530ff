/*
 * Lays out one check box with an OK and a Cancel button. The buttons only end the dialog as
 * accepted or rejected; the answer stays in the box, so the caller has to read it before
 * destroying the dialog.
 */
#include "backup/console/TFORM_AutoLogin.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>


namespace fennick {

TFORM_AutoLogin::TFORM_AutoLogin(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FORM_AutoLogin");
    setWindowTitle("Login Setup");
    CHECKBOX_AutoLogin = new QCheckBox("Auto login when power failure", this);
    CHECKBOX_AutoLogin->setObjectName("CHECKBOX_AutoLogin");
    Button2 = new QPushButton("OK", this);
    Button2->setObjectName("Button2");
    // Makes Enter act as OK; Escape rejects the dialog, as Cancel does.
    Button2->setDefault(true);
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CHECKBOX_AutoLogin);
    layout->addLayout(buttons);
    connect(Button2, &QPushButton::clicked, this, &TFORM_AutoLogin::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TFORM_AutoLogin::Button1Click);
}

}  // namespace fennick
