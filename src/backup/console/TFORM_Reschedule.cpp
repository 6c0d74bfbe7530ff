/*
 * Builds the "Execute" dialog out of two groups of check boxes, one for downloading again and one
 * for deleting, and keeps each file kind from being chosen in both. The boxes start disabled, and
 * code outside the dialog enables those that apply. Clicks run through ExcludeTwin, which adjusts
 * the opposite box. OK closes the dialog only when at least one box is checked; the caller then
 * reads the choice from the public check boxes.
 */
#include "backup/console/TFORM_Reschedule.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/console/PanelPlacement.h"
#include "controls/Dialogs.h"

namespace fennick {

namespace {

const platform::TextTableRegistration kRescheduleTexts("TFORM_Reschedule", {
    {"IDS_0", "Please Select"},
    {"IDS_1", "Fennick"},
});

// Every box starts disabled, so a kind that nobody enables before the dialog is shown cannot be
// picked.
QCheckBox* Box(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setEnabled(false);
    return box;
}

}  // namespace

TFORM_Reschedule::TFORM_Reschedule(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName("FORM_Reschedule");
    setWindowTitle("Execute");
    auto* retry = new QGroupBox("Retry download", this);
    CHECKBOX_Lostfile = Box(retry, "CHECKBOX_Lostfile", "Lost File");
    CHECKBOX_NotFound = Box(retry, "CHECKBOX_NotFound", "Not Found");
    CHECKBOX_CRCError = Box(retry, "CHECKBOX_CRCError", "CRC Error");
    auto* retryBox = new QVBoxLayout(retry);
    for (QCheckBox* b : {CHECKBOX_Lostfile, CHECKBOX_NotFound, CHECKBOX_CRCError}) retryBox->addWidget(b);
    retryBox->addStretch(1);
    auto* drop = new QGroupBox("Delete Status", this);
    CHECKBOX_DeleteLostfile = Box(drop, "CHECKBOX_DeleteLostfile", "Lost File");
    CHECKBOX_DeleteNotFound = Box(drop, "CHECKBOX_DeleteNotFound", "Not Found");
    CHECKBOX_DeleteCRCError = Box(drop, "CHECKBOX_DeleteCRCError", "CRC Error");
    CHECKBOX_DeleteRecycle = Box(drop, "CHECKBOX_DeleteRecycle", "Recycled");
    auto* dropBox = new QVBoxLayout(drop);
    for (QCheckBox* b : {CHECKBOX_DeleteLostfile, CHECKBOX_DeleteNotFound, CHECKBOX_DeleteCRCError,
                         CHECKBOX_DeleteRecycle}) {
        dropBox->addWidget(b);
    }
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    auto* groups = new QHBoxLayout;
    groups->addWidget(retry);
    groups->addWidget(drop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    // Only these three kinds appear in both groups. CHECKBOX_DeleteRecycle has no partner, so it
    // stays independent of the other boxes.
    const std::pair<QCheckBox*, QCheckBox*> twins[] = {{CHECKBOX_Lostfile, CHECKBOX_DeleteLostfile},
                                                       {CHECKBOX_NotFound, CHECKBOX_DeleteNotFound},
                                                       {CHECKBOX_CRCError, CHECKBOX_DeleteCRCError}};
    for (const auto& [a, b] : twins) {
        // The handlers hang on clicked, which a setChecked call from code does not emit, so
        // clearing the partner does not start its handler in turn. The pointers are copied into
        // the lambda because the array ends with the constructor.
        connect(a, &QCheckBox::clicked, this, [a = a, b = b] { ExcludeTwin(a, b); });
        connect(b, &QCheckBox::clicked, this, [a = a, b = b] { ExcludeTwin(b, a); });
    }
    connect(Button1, &QPushButton::clicked, this, &TFORM_Reschedule::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFORM_Reschedule::reject);
}

void TFORM_Reschedule::ExcludeTwin(QCheckBox* box, QCheckBox* partner) {
    // Example: checking "Lost File" under "Retry download" clears and greys "Lost File" under
    // "Delete Status"; unchecking it enables that box again but does not bring back its former
    // check.
    if (box->isChecked()) partner->setChecked(false);
    partner->setEnabled(!box->isChecked());
}

void TFORM_Reschedule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnOwner(this);
}

// One checked box in either group is enough to accept. With none checked the message appears and
// the dialog stays open, so an accepted result means there is something to do.
void TFORM_Reschedule::Button1Click() {
    for (QCheckBox* b : {CHECKBOX_Lostfile, CHECKBOX_NotFound, CHECKBOX_CRCError, CHECKBOX_DeleteLostfile,
                         CHECKBOX_DeleteNotFound, CHECKBOX_DeleteCRCError, CHECKBOX_DeleteRecycle}) {
        if (b->isChecked()) {
            accept();
            return;
        }
    }
    cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_1"));
}

}  // namespace fennick
