/*
 * Collects a profile name and two passwords, checks them on Save and keeps the accepted values for
 * the caller. The constructor fills the boxes, and for an existing profile KeepReadOnlyPassword
 * then puts a placeholder in the read-only pair. While storedReadOnly_ has a value that pair
 * counts as untouched; the first edit there drops it. BUTTON_SaveClick passes the entries to
 * cms::CheckPasswdEntries together with a name lookup, and either shows one message and stays open
 * or stores the results and accepts.
 */
#include "cmsmain/TFORM_Passwd.h"

#include <algorithm>

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/ProfileNameTexts.h"
#include "libcms/profiles/CXMLParser.h"
#include "libcms/profiles/ProfileEditing.h"

namespace {

// BUTTON_SaveClick maps each failed rule to one of these texts; IDS_9 is the caption of the
// message box.
const platform::TextTableRegistration kPasswdTexts("TFORM_Passwd", {
    {"IDS_4", "Profile name exist, please change another one."},
    {"IDS_5", "R/W password not the same"},
    {"IDS_6", "Read only password not the same"},
    {"IDS_7", "R/W's password could not be the same as Read only's password "},
    {"IDS_8", "No Profile name"},
    {"IDS_9", "Velmora"},
});

// Both limits are counted in UTF-16 units by QLineEdit, which cuts longer input, so the UTF-8
// strings read on Save can hold more bytes than this.
constexpr int kNameMaxCharacters = 50;
constexpr int kPasswordMaxCharacters = 20;
// Stands in the read-only pair for a stored password that cannot be shown;
// masked like any password, and cleared at the first key typed there.
const QString kUnchanged(8, QChar(0x25CF));

// Builds one masked box. The parent owns it, and all four password boxes come from here so that
// their length limit and masking stay the same.
QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(kPasswordMaxCharacters);
    e->setEchoMode(QLineEdit::Password);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
}

}  // namespace

// The parser is set up for profiles.xml under the data root and serves the name lookup on Save.
// The name passed in is kept in openedWith_ because the operator may change the box.
TFORM_Passwd::TFORM_Passwd(QWidget* owner, const std::filesystem::path& root, const std::string& profileName,
                           const std::string& readWrite, const std::string& readOnly)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      parser_(std::make_unique<CXMLParser>((root / "profiles.xml").string())),
      openedWith_(profileName) {
    setObjectName("FORM_Passwd");
    setWindowTitle("Profile Setup Dialog");

    GroupBox1 = new QGroupBox("Profile", this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel("Profile name", GroupBox1);
    Label1->setObjectName("Label1");
    Label2 = new QLabel("R/W Password", GroupBox1);
    Label2->setObjectName("Label2");
    Label3 = new QLabel("Read only Password", GroupBox1);
    Label3->setObjectName("Label3");
    Label4 = new QLabel("Confirm  R/W Password", GroupBox1);
    Label4->setObjectName("Label4");
    Label5 = new QLabel("Confirm Read only Password", GroupBox1);
    Label5->setObjectName("Label5");

    EDIT_Profilename = new QLineEdit(GroupBox1);
    EDIT_Profilename->setObjectName("EDIT_Profilename");
    EDIT_Profilename->setMaxLength(kNameMaxCharacters);
    EDIT_Profilename->setFrame(false);
    EDIT_SuperPass1 = PasswordEdit(GroupBox1, "EDIT_SuperPass1");
    EDIT_SuperPass2 = PasswordEdit(GroupBox1, "EDIT_SuperPass2");
    EDIT_PowerPass1 = PasswordEdit(GroupBox1, "EDIT_PowerPass1");
    EDIT_PowerPass2 = PasswordEdit(GroupBox1, "EDIT_PowerPass2");

    // The two lowered panels group the read/write and the read-only pair.
    auto* panel1 = new QFrame(GroupBox1);
    panel1->setObjectName("Panel1");
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panel2 = new QFrame(GroupBox1);
    panel2->setObjectName("Panel2");
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* rw = new QGridLayout(panel1);
    rw->addWidget(Label2, 0, 0);
    rw->addWidget(EDIT_SuperPass1, 0, 1);
    rw->addWidget(Label4, 1, 0);
    rw->addWidget(EDIT_SuperPass2, 1, 1);
    auto* ro = new QGridLayout(panel2);
    ro->addWidget(Label3, 0, 0);
    ro->addWidget(EDIT_PowerPass1, 0, 1);
    ro->addWidget(Label5, 1, 0);
    ro->addWidget(EDIT_PowerPass2, 1, 1);
    // One column of labels across both panels.
    const int labels = std::max({Label2->sizeHint().width(), Label3->sizeHint().width(), Label4->sizeHint().width(),
                                 Label5->sizeHint().width()});
    // Both grids get the widest of the four labels as their minimum: with label widths of 90, 120,
    // 150 and 180 each first column is 180 wide, so the boxes of the two panels line up.
    rw->setColumnMinimumWidth(0, labels);
    ro->setColumnMinimumWidth(0, labels);
    auto* name = new QHBoxLayout;
    name->addWidget(Label1);
    name->addWidget(EDIT_Profilename, 1);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addLayout(name);
    group->addWidget(panel1);
    group->addWidget(panel2);

    BUTTON_Save = new QPushButton("Save", this);
    BUTTON_Save->setObjectName("BUTTON_Save");
    BUTTON_Save->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_Save);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    // Filled before the signals are connected, so the opening name does not pass through
    // EDIT_ProfilenameChange. Each password goes into both of its boxes, so an untouched pair
    // matches on Save.
    EDIT_Profilename->setText(QString::fromStdString(profileName));
    EDIT_SuperPass1->setText(QString::fromStdString(readWrite));
    EDIT_SuperPass2->setText(QString::fromStdString(readWrite));
    EDIT_PowerPass1->setText(QString::fromStdString(readOnly));
    EDIT_PowerPass2->setText(QString::fromStdString(readOnly));

    connect(EDIT_Profilename, &QLineEdit::textChanged, this, &TFORM_Passwd::EDIT_ProfilenameChange);
    // textEdited reports only the operator's input, not setText. With textChanged,
    // KeepReadOnlyPassword would drop the stored password by writing its own placeholder.
    connect(EDIT_PowerPass1, &QLineEdit::textEdited, this, [this] { ReadOnlyEdited(EDIT_PowerPass1); });
    connect(EDIT_PowerPass2, &QLineEdit::textEdited, this, [this] { ReadOnlyEdited(EDIT_PowerPass2); });
    connect(BUTTON_Save, &QPushButton::clicked, this, &TFORM_Passwd::BUTTON_SaveClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &TFORM_Passwd::BUTTON_CancelClick);
}

// Defined here, where CXMLParser is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TFORM_Passwd::~TFORM_Passwd() = default;

void TFORM_Passwd::SetLanguage(int language) { siLang1.SetLanguage(language); }

// Call it after construction and before the dialog runs. An empty `stored` still counts as a
// value, so a profile without a read-only password also shows the placeholder and keeps its empty
// one.
void TFORM_Passwd::KeepReadOnlyPassword(const std::string& stored) {
    storedReadOnly_ = stored;
    EDIT_PowerPass1->setText(kUnchanged);
    EDIT_PowerPass2->setText(kUnchanged);
}

void TFORM_Passwd::ReadOnlyEdited(QLineEdit* edited) {
    // No stored password, or one already given up: the pair then behaves like ordinary boxes.
    if (!storedReadOnly_) return;
    // The first key typed into the pair starts a new password: the other
    // box is emptied and the placeholder leaves this one.
    storedReadOnly_.reset();
    QLineEdit* other = edited == EDIT_PowerPass1 ? EDIT_PowerPass2 : EDIT_PowerPass1;
    other->clear();
    // With the eight circles in the box and "a" typed at the end, the text is eight circles and
    // "a"; removing the circles leaves "a". A backspace leaves seven circles and so an empty box.
    QString typed = edited->text();
    typed.remove(QChar(0x25CF));
    edited->setText(typed);
}

void TFORM_Passwd::EDIT_ProfilenameChange() {
    // setText below emits textChanged again; the flag ends that inner call at once.
    if (filtering_) return;
    const QString text = EDIT_Profilename->text();
    cms::FilteredName f = cms::FilterProfileNameInput(text.toStdU16String(), EDIT_Profilename->cursorPosition());
    QString filtered = QString::fromStdU16String(f.text);
    if (filtered == text) return;
    filtering_ = true;
    EDIT_Profilename->setText(filtered);
    // setText puts the caret at the end, so a correction in the middle of the name would make it
    // jump without this.
    EDIT_Profilename->setCursorPosition(f.caret);
    filtering_ = false;
}

// Gathers the boxes as they stand, with the opening name and the kept read-only value beside them,
// so that the check can take both into account. The results are written only after the check has
// passed.
void TFORM_Passwd::BUTTON_SaveClick() {
    cms::PasswdEntries e;
    e.name = EDIT_Profilename->text().toStdString();
    e.openedWith = openedWith_;
    e.readWrite = EDIT_SuperPass1->text().toStdString();
    e.readWriteConfirm = EDIT_SuperPass2->text().toStdString();
    e.readOnly = EDIT_PowerPass1->text().toStdString();
    e.readOnlyConfirm = EDIT_PowerPass2->text().toStdString();
    e.storedReadOnly = storedReadOnly_;
    cms::PasswdVerdict v = cms::CheckPasswdEntries(e, [this](const std::string& name) {
        std::string value;
        // A return of 1 from the parser means a PROFILE entry with this NAME was found, which the
        // check receives as "taken".
        return parser_->FindAttributeNoCase("PROFILE", "NAME", value, "NAME", name) == 1;
    });
    std::string message;
    switch (v.rule) {
        case cms::PasswdRule::kOk:
            break;
        case cms::PasswdRule::kNameTaken:
            message = siLang1("IDS_4");
            break;
        case cms::PasswdRule::kReadWriteDiffers:
            message = siLang1("IDS_5");
            break;
        case cms::PasswdRule::kReadOnlyDiffers:
            message = siLang1("IDS_6");
            break;
        case cms::PasswdRule::kSamePasswords:
            message = siLang1("IDS_7");
            break;
        case cms::PasswdRule::kBadName:
            message = cmsmain::ProfileNameMessage(e.name, siLang1.language(), siLang1("IDS_8"));
            break;
    }
    // An empty message stands for passed. Otherwise the dialog stays open with the entries for
    // correction.
    if (!message.empty()) {
        cmsmain::ShowMessage(this, message, siLang1("IDS_9"));
        return;
    }
    resultName_ = e.name;
    resultReadWrite_ = e.readWrite;
    // The read-only boxes still hold the circles here, and e.readOnly with them. nullopt keeps
    // those circles from being taken for a new password.
    if (storedReadOnly_) {
        resultReadOnly_.reset();
    } else {
        resultReadOnly_ = e.readOnly;
    }
    accept();
}

void TFORM_Passwd::BUTTON_CancelClick() { reject(); }
