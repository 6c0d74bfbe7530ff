/*
 * Copies three alarm settings from the shared record into widgets on opening and writes them back
 * only in Button2Click, so Cancel leaves the record untouched. The size goes from the record to
 * the read-only text field and from there to the arrows. After that, a change of the arrows' value
 * rewrites the text, and the text is what OK stores. The order in which the constructor fills and
 * connects the widgets decides which handlers see the stored values.
 */
#include "backup/console/TFORM_AlarmSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "backup/console/TUpDown.h"
#include "backup/forms/EditDigitsOnly.h"
#include "controls/Dialogs.h"
#include "libcms/config/ConfigText.h"
#include "platform/sound/SoundDevice.h"

namespace fennick {

namespace {

// Registered under the form name siLang1 is built with, and the ids are those the handlers pass to
// siLang1, so a change on one side needs the same change on the other.
const platform::TextTableRegistration kAlarmSetupTexts("TFORM_AlarmSetup", {
    {"IDS_0", "No Audio Output Devices"},
    {"IDS_1", "Can't Play"},
    {"IDS_2", "Can't be empty"},
    {"IDS_6", "Fennick"},
});

constexpr int kLowestAlarmMB = 1800;
constexpr int kHighestAlarmMB = 30000;
constexpr int kAlarmStepMB = 100;

}  // namespace

TFORM_AlarmSetup::TFORM_AlarmSetup(QWidget* owner, REMOTE_BACKUP_GLOBAL* global)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      global_(global) {
    setObjectName("FORM_AlarmSetup");
    setWindowTitle("Alarm Setup");

    auto* storage = new QGroupBox("Storage Device Alarm ", this);
    CHECKBOX_HDAlarm = new QCheckBox(storage);
    CHECKBOX_HDAlarm->setObjectName("CHECKBOX_HDAlarm");
    // Read-only, so no length limit: the arrows reach five digits.
    EDIT_AlarmHDMB = new QLineEdit(storage);
    EDIT_AlarmHDMB->setObjectName("EDIT_AlarmHDMB");
    EDIT_AlarmHDMB->setReadOnly(true);
    UPDOWN_AlarmHDMB = new TUpDown(storage, kLowestAlarmMB, kHighestAlarmMB, kAlarmStepMB);
    UPDOWN_AlarmHDMB->setObjectName("UPDOWN_AlarmHDMB");
    auto* storageRow = new QHBoxLayout(storage);
    storageRow->addWidget(CHECKBOX_HDAlarm);
    storageRow->addWidget(new QLabel("Send alarm when target disk remains", storage));
    storageRow->addWidget(EDIT_AlarmHDMB);
    storageRow->addWidget(UPDOWN_AlarmHDMB);
    storageRow->addWidget(new QLabel("MB", storage));

    auto* audio = new QGroupBox("Audio File", this);
    EDIT_AlarmAudioFile = new QLineEdit(audio);
    EDIT_AlarmAudioFile->setObjectName("EDIT_AlarmAudioFile");
    // QLineEdit applies this limit to text set from code as well as to typing, so the stored path
    // and one chosen with Browse are also held to 200 characters.
    EDIT_AlarmAudioFile->setMaxLength(200);
    Button3 = new QPushButton("Browse", audio);
    Button3->setObjectName("Button3");
    BUTTON_PlayAlarmAudio = new QPushButton("Play", audio);
    BUTTON_PlayAlarmAudio->setObjectName("BUTTON_PlayAlarmAudio");
    auto* audioRow = new QHBoxLayout(audio);
    audioRow->addWidget(EDIT_AlarmAudioFile, 1);
    audioRow->addWidget(Button3);
    audioRow->addWidget(BUTTON_PlayAlarmAudio);

    Button2 = new QPushButton("OK", this);
    Button2->setObjectName("Button2");
    Button2->setDefault(true);
    Button1 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(storage);
    layout->addWidget(audio);
    layout->addLayout(buttons);

    // Connected before the text is filled in, so the stored size also passes through
    // EDIT_AlarmHDMBChange, although the user cannot type here.
    connect(EDIT_AlarmHDMB, &QLineEdit::textChanged, this, &TFORM_AlarmSetup::EDIT_AlarmHDMBChange);
    EDIT_AlarmAudioFile->setText(QString::fromStdString(global_->ALARM_AUDIO_FILE));
    CHECKBOX_HDAlarm->setChecked(global_->ALARM_AUDIO_ENABLE == "1");
    const std::string size = global_->ALARM_AUDIO_ALARM_SIZE.empty() ? "2000" : global_->ALARM_AUDIO_ALARM_SIZE;
    EDIT_AlarmHDMB->setText(QString::fromStdString(size));
    // The arrows start from the number shown, held within their range.
    UPDOWN_AlarmHDMB->setValue(cms::LeadingDecimal(EDIT_AlarmHDMB->text().toStdString()));

    // Connected only after setValue, so holding the start value within the range does not rewrite
    // the text: a stored 500 stays on show while the arrows stand at 1800, and the next step up
    // shows 1900.
    connect(UPDOWN_AlarmHDMB, &QSpinBox::valueChanged, this, &TFORM_AlarmSetup::UPDOWN_AlarmHDMBClick);
    connect(Button3, &QPushButton::clicked, this, &TFORM_AlarmSetup::Button3Click);
    connect(BUTTON_PlayAlarmAudio, &QPushButton::clicked, this, &TFORM_AlarmSetup::BUTTON_PlayAlarmAudioClick);
    connect(Button2, &QPushButton::clicked, this, &TFORM_AlarmSetup::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TFORM_AlarmSetup::Button1Click);
}

void TFORM_AlarmSetup::UPDOWN_AlarmHDMBClick() {
    EDIT_AlarmHDMB->setText(QString::number(UPDOWN_AlarmHDMB->value()));
}

void TFORM_AlarmSetup::EDIT_AlarmHDMBChange() { backup::EditDigitsOnly(EDIT_AlarmHDMB); }

void TFORM_AlarmSetup::Button3Click() {
    const auto file = cmsmain::ChooseOpenFile(this, "Open", "WAV (*.wav)", "wav");
    // Without a chosen file the old path stays.
    if (file) EDIT_AlarmAudioFile->setText(QString::fromStdString(*file));
}

// Plays the path as it stands in the field, so a choice can be tried before OK stores it. The
// output device is checked first, which gives its absence a message of its own.
void TFORM_AlarmSetup::BUTTON_PlayAlarmAudioClick() {
    if (!platform::sound::CurrentBackend().HasOutputDevice()) {
        cmsmain::ShowMessage(this, siLang1("IDS_0"), siLang1("IDS_6"));
        return;
    }
    if (!platform::sound::PlaySoundFile(EDIT_AlarmAudioFile->text().toStdString())) {
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_6"));
    }
}

void TFORM_AlarmSetup::Button2Click() {
    const bool alarm = CHECKBOX_HDAlarm->isChecked();
    if (alarm && EDIT_AlarmHDMB->text().isEmpty()) {
        // The message box runs its own event loop, in which this dialog can be destroyed, so the
        // focus is set only if it still exists.
        QPointer<TFORM_AlarmSetup> alive(this);
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_6"));
        if (alive) EDIT_AlarmHDMB->setFocus();
        return;
    }
    // Rewrites the number in plain form before it is stored, for example 02000 as 2000. With the
    // alarm off the text is stored as it is, even empty, and an empty size opens as 2000 next
    // time.
    if (alarm) EDIT_AlarmHDMB->setText(QString::number(cms::LeadingDecimal(EDIT_AlarmHDMB->text().toStdString())));
    global_->ALARM_AUDIO_FILE = EDIT_AlarmAudioFile->text().toStdString();
    global_->ALARM_AUDIO_ENABLE = alarm ? "1" : "0";
    global_->ALARM_AUDIO_ALARM_SIZE = EDIT_AlarmHDMB->text().toStdString();
    accept();
}

void TFORM_AlarmSetup::Button1Click() { reject(); }

}  // namespace fennick
