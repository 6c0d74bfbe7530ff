/*
 * Builds a password dialog whose title and checkbox depend on a mode number parsed once, in the
 * constructor. The title is looked up in the active language through siLang1, so it is set again
 * after a language change. The dialog only collects input: the caller reads the password and the
 * checkbox after it closes and before releasing it.
 */
#include "libcms/forms/TFORM_Prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "libcms/config/ConfigText.h"

TFORM_Prompt* FORM_Prompt = nullptr;

namespace {

const platform::TextTableRegistration kPromptTexts("TFORM_Prompt", {
    {"IDS_0", "Enter R/W Password"},
    {"IDS_1", "Enter Password"},
});

// Text that is no decimal number gives -1, which matches neither title: the label keeps its
// initial text and the Autologin box stays visible.
int ModeNumber(const std::string& text) { return cms::ParseDecimal(text).value_or(-1); }

}  // namespace

TFORM_Prompt::TFORM_Prompt(QWidget* owner, const std::string& modeText)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      mode_(ModeNumber(modeText)) {
    setObjectName("FORM_Prompt");
    LABEL_Title = new QLabel("Enter  Password", this);
    LABEL_Title->setObjectName("LABEL_Title");
    EDIT_Password = new QLineEdit(this);
    EDIT_Password->setObjectName("EDIT_Password");
    EDIT_Password->setEchoMode(QLineEdit::Password);
    EDIT_Password->setAttribute(Qt::WA_InputMethodEnabled, false);
    EDIT_Password->setFrame(false);
    CHECKBOX_Autologin = new QCheckBox("Autologin", this);
    CHECKBOX_Autologin->setObjectName("CHECKBOX_Autologin");
    CHECKBOX_Autologin->setToolTip("Auto login");
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton("OK", this);
    Button2->setObjectName("Button2");
    Button2->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CHECKBOX_Autologin);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LABEL_Title);
    layout->addWidget(EDIT_Password);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);

    // The hidden box starts unchecked, so AutologinChecked gives false in mode 0 unless code
    // checks it.
    if (mode_ == 0) CHECKBOX_Autologin->hide();
    ApplyTitle();
}

TFORM_Prompt::~TFORM_Prompt() {
    // The constructor does not set this pointer. It is cleared only when it names this dialog, so
    // destroying one prompt leaves a pointer to another intact.
    if (FORM_Prompt == this) FORM_Prompt = nullptr;
}

void TFORM_Prompt::ApplyTitle() {
    if (mode_ == 0) LABEL_Title->setText(siLang1.q("IDS_0"));
    if (mode_ == 1) LABEL_Title->setText(siLang1.q("IDS_1"));
}

void TFORM_Prompt::SetLanguage(int language) {
    // The language must change first, since ApplyTitle reads the text of the active one.
    siLang1.SetLanguage(language);
    ApplyTitle();
}

std::string TFORM_Prompt::Password() const { return EDIT_Password->text().toStdString(); }

bool TFORM_Prompt::AutologinChecked() const { return CHECKBOX_Autologin->isChecked(); }
