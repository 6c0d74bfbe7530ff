/*
 * Edits two numeric settings as text. The constructor copies them from the shared record into the
 * fields, later changes pass through EditDigitsOnly, and OK writes both back once CheckAll has
 * passed them. A refusal leaves the record as it was and the dialog open, so the two settings are
 * stored together or not at all.
 */
#include "backup/console/TFORM_Bandwidth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/forms/EditDigitsOnly.h"
#include "controls/Dialogs.h"
#include "libcms/config/ConfigText.h"

namespace fennick {

namespace {

const platform::TextTableRegistration kBandwidthTexts("TFORM_Bandwidth", {
    {"IDS_0", "Can't be empty!"},
    {"IDS_1", "Max number of download must greater than %d and less than %d."},
    {"IDS_7", "Fennick"},
});

constexpr int kFewestTasks = 1;
constexpr int kMostTasks = 16;

}  // namespace

TFORM_Bandwidth::TFORM_Bandwidth(QWidget* owner, REMOTE_BACKUP_GLOBAL* global)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      global_(global) {
    setObjectName("FORM_Bandwidth");
    setWindowTitle("Bandwidth Setup");

    EDIT_MaxTask = new QLineEdit(this);
    EDIT_MaxTask->setObjectName("EDIT_MaxTask");
    EDIT_MaxTask->setMaxLength(3);
    EDIT_BandWidth = new QLineEdit(this);
    EDIT_BandWidth->setObjectName("EDIT_BandWidth");
    // Five digits reach 99999 at most, which is why CheckAll sets no upper bound for this field.
    EDIT_BandWidth->setMaxLength(5);
    EDIT_BandWidth->setToolTip("set 0 means max. bandwidth");
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_OK->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Max Number of Download", this), 0, 0);
    fields->addWidget(EDIT_MaxTask, 0, 1);
    fields->addWidget(new QLabel("(1 - 16)", this), 0, 2);
    fields->addWidget(new QLabel("Bandwidth Limit (KB/s)", this), 1, 0);
    fields->addWidget(EDIT_BandWidth, 1, 1);
    fields->addWidget(new QLabel("(0 - 99999)", this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // An empty setting is shown as its default, 4 downloads or a bandwidth of 0, and OK then
    // stores that. The change handlers are connected further down, so loading the values does not
    // run the digit filter.
    EDIT_MaxTask->setText(QString::fromStdString(global_->BACKUP_MAX_TASK.empty() ? "4" : global_->BACKUP_MAX_TASK));
    EDIT_BandWidth->setText(QString::fromStdString(global_->BACKUP_BW.empty() ? "0" : global_->BACKUP_BW));
    connect(EDIT_MaxTask, &QLineEdit::textChanged, this, &TFORM_Bandwidth::EDIT_MaxTaskChange);
    connect(EDIT_BandWidth, &QLineEdit::textChanged, this, &TFORM_Bandwidth::EDIT_BandWidthChange);
    connect(BUTTON_OK, &QPushButton::clicked, this, &TFORM_Bandwidth::BUTTON_OKClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &TFORM_Bandwidth::BUTTON_CancelClick);
}

void TFORM_Bandwidth::EDIT_MaxTaskChange() { backup::EditDigitsOnly(EDIT_MaxTask); }

void TFORM_Bandwidth::EDIT_BandWidthChange() { backup::EditDigitsOnly(EDIT_BandWidth); }

void TFORM_Bandwidth::Refuse(QLineEdit* field, const std::string& text) {
    // The dialog can be destroyed while the message is open, and its field would be gone with it.
    QPointer<TFORM_Bandwidth> alive(this);
    cmsmain::ShowMessage(this, text, siLang1("IDS_7"));
    if (alive) field->setFocus();
}

// Goes through the fields in order and stops at the first failure, so one click on OK brings at
// most one message.
bool TFORM_Bandwidth::CheckAll() {
    const std::string tasks = EDIT_MaxTask->text().toStdString();
    if (tasks.empty()) {
        Refuse(EDIT_MaxTask, siLang1("IDS_0"));
        return false;
    }
    // At most three digits, so the number always fits.
    const int count = cms::LeadingDecimal(tasks);
    // Both ends are valid: 16 passes and 17 does not. 016 is read as 16 and passes, while 000
    // gives 0 and is refused.
    if (count > kMostTasks || count <= 0) {
        Refuse(EDIT_MaxTask, siLang1.Format("IDS_1", {kFewestTasks, kMostTasks}));
        return false;
    }
    if (EDIT_BandWidth->text().isEmpty()) {
        Refuse(EDIT_BandWidth, siLang1("IDS_0"));
        return false;
    }
    return true;
}

void TFORM_Bandwidth::BUTTON_OKClick() {
    if (!CheckAll()) return;
    global_->BACKUP_MAX_TASK = EDIT_MaxTask->text().toStdString();
    global_->BACKUP_BW = EDIT_BandWidth->text().toStdString();
    accept();
}

void TFORM_Bandwidth::BUTTON_CancelClick() { reject(); }

}  // namespace fennick
