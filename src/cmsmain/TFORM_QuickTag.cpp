/*
 * Asks for the name of a saved view and closes as accepted only when the name is not empty.
 * Reserved names are wiped from the edit on each text change, before OK can see them.
 */
#include "cmsmain/TFORM_QuickTag.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

// CustomizeWindowHint with only the title hint leaves out the close button, so the mouse ends the
// dialog through OK or Cancel.
TFORM_QuickTag::TFORM_QuickTag(QWidget* owner, std::string localLast)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), localLast_(std::move(localLast)) {
    setObjectName("FORM_QuickTag");
    setWindowTitle("Quick Select Tag");
    auto* label = new QLabel("Enter quick select tag name", this);
    EDIT_Name = new QLineEdit(this);
    EDIT_Name->setObjectName("EDIT_Name");
    CHECKBOX_Default = new QCheckBox("Default View", this);
    CHECKBOX_Default->setObjectName("CHECKBOX_Default");
    CHECKBOX_Default->setToolTip("When Autologin . system use default setting.");
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CHECKBOX_Default);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(EDIT_Name);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // textChanged, unlike textEdited, also reports text set by code, so a reserved name put in by
    // the caller is wiped too.
    connect(EDIT_Name, &QLineEdit::textChanged, this, [this] { EDIT_NameChange(); });
}

void TFORM_QuickTag::Button1Click() {
    if (EDIT_Name->text().isEmpty()) {
        cmsmain::ShowMessage(this, "Tag name empty", "Velmora");
        // Returning without accept keeps the dialog open for another try.
        return;
    }
    accept();
}

void TFORM_QuickTag::Button2Click() { reject(); }

void TFORM_QuickTag::EDIT_NameChange() {
    if (!qenodvr::IsReservedViewName(EDIT_Name->text().toStdString(), localLast_)) return;
    // The edit is cleared at once; the box waits until its key handling is
    // done.
    EDIT_Name->clear();
    cmsmain::PostMessage(this, "System resverd word, try other", "Velmora");
}
