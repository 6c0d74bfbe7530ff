/*
 * Builds a dialog with one text field and two buttons whose clicks end it as accepted or rejected;
 * the text stays in the public EDIT_Name and is not checked here, so an empty name is accepted
 * too.
 */
#include "cmsmain/TFORM_EnterName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFORM_EnterName::TFORM_EnterName(QWidget* owner) : QDialog(owner) {
    setObjectName("FORM_EnterName");
    setWindowTitle("New");
    EDIT_Name = new QLineEdit(this);
    EDIT_Name->setObjectName("EDIT_Name");
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    // Return in the name field then presses OK and accepts the dialog.
    BUTTON_OK->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Enter  name", this));
    row->addWidget(EDIT_Name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(BUTTON_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}
