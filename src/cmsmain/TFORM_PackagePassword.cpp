/*
 * Asks for the password of a profile package and hands it back through Password once the caller's
 * modal run ends in OK. The mode given to the constructor decides whether the confirm row is
 * visible, which title text is shown and whether BUTTON_OKClick checks the entry. Whether an
 * import password fits the package is left to the caller.
 */
#include "cmsmain/TFORM_PackagePassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"

namespace {

// The form name here must equal the one siLang1 is built with, since that name ties these IDs to
// the form's lookups.
const platform::TextTableRegistration kPackagePasswordTexts("TFORM_PackagePassword", {
    {"IDS_Caption", "Package Password"},
    {"IDS_Export", "The DVR passwords travel encrypted under this password. Enter it twice; it is asked "
                   "again when the package is imported."},
    {"IDS_Import", "Enter the password the package was exported with."},
    {"IDS_Password", "Package password"},
    {"IDS_Confirm", "Confirm package password"},
    {"IDS_Empty", "The package password could not be empty."},
    {"IDS_Differs", "Package password not the same"},
    {"IDS_50", "Velmora"},
});

}  // namespace

TFORM_PackagePassword::TFORM_PackagePassword(QWidget* owner, Mode mode)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      mode_(mode) {
    setObjectName("FORM_PackagePassword");
    LABEL_Title = new QLabel(this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->setWordWrap(true);
    EDIT_Password = new QLineEdit(this);
    EDIT_Password->setObjectName("EDIT_Password");
    EDIT_Password->setEchoMode(QLineEdit::Password);
    // An input method would compose the typed text in its own window, outside the masking of the
    // box.
    EDIT_Password->setAttribute(Qt::WA_InputMethodEnabled, false);
    LABEL_Confirm = new QLabel(this);
    LABEL_Confirm->setObjectName("LABEL_Confirm");
    EDIT_Confirm = new QLineEdit(this);
    EDIT_Confirm->setObjectName("EDIT_Confirm");
    EDIT_Confirm->setEchoMode(QLineEdit::Password);
    EDIT_Confirm->setAttribute(Qt::WA_InputMethodEnabled, false);
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_OK->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");

    auto* fields = new QGridLayout;
    fields->addWidget(EDIT_Password, 0, 1);
    fields->addWidget(LABEL_Confirm, 1, 0);
    fields->addWidget(EDIT_Confirm, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LABEL_Title);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Hidden widgets take no room in the layout, so the import form closes up around the single
    // box.
    if (mode_ == Mode::kImport) {
        LABEL_Confirm->hide();
        EDIT_Confirm->hide();
    }
    connect(BUTTON_OK, &QPushButton::clicked, this, &TFORM_PackagePassword::BUTTON_OKClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the texts at once, so the form is readable even if SetLanguage is not called.
    ApplyTexts();
}

// Runs again after each language change. The title label depends on mode_, which does not change
// after construction.
void TFORM_PackagePassword::ApplyTexts() {
    setWindowTitle(siLang1.q("IDS_Caption"));
    LABEL_Title->setText(siLang1.q(mode_ == Mode::kExport ? "IDS_Export" : "IDS_Import"));
    EDIT_Password->setPlaceholderText(siLang1.q("IDS_Password"));
    LABEL_Confirm->setText(siLang1.q("IDS_Confirm"));
}

void TFORM_PackagePassword::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    ApplyTexts();
}

// Reads the box directly as UTF-8, so the dialog object must still exist when the caller asks.
std::string TFORM_PackagePassword::Password() const { return EDIT_Password->text().toStdString(); }

void TFORM_PackagePassword::BUTTON_OKClick() {
    // Import skips both checks, so even an empty entry ends with OK there.
    if (mode_ == Mode::kExport) {
        // A package that anyone could open would carry the DVR passwords in
        // all but the clear.
        if (EDIT_Password->text().isEmpty()) {
            cmsmain::ShowMessage(this, siLang1("IDS_Empty"), siLang1("IDS_50"));
            return;
        }
        // Comes after the empty check: two empty boxes are equal and would otherwise pass. A
        // refusal returns without accept, which leaves the dialog open with its entries.
        if (EDIT_Password->text() != EDIT_Confirm->text()) {
            cmsmain::ShowMessage(this, siLang1("IDS_Differs"), siLang1("IDS_50"));
            return;
        }
    }
    accept();
}
