/*
 * Builds the alarm notice dialog that a derived form finishes: the user picks source events, a
 * duration and the actions to take. The constructor creates the widgets but leaves the camera and
 * DI panels without a parent; the derived class places them and then calls FinishCreate for the
 * captions. TakeSource and FreeSource set how a source panel may be used, and Values gathers the
 * result. The widgets themselves hold all of this state, and OK closes the dialog only once a
 * source and an action are chosen.
 */
#include "qenodvr-client/RemoteSetup3/AlarmNoticeDialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <string>

#include "controls/Dialogs.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup3/TypedLimits.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

namespace {

namespace filters = qenodvr::setupfilters;

// The dialog's own wording: keys are the English texts.
const char* const kAlarmNoticeTexts[] = {
    "Alarm Notice Setup", "Add Alarm Notice", "Alarm Number", "Duration", "Minutes", "Source", "Action",
    "Motion Event", "Select Cameras", "DI  Event", "Select DI", "System  Event", "System Error", "System Warning",
    "E-mail", "FTP", "SMS", "Voice Dialer", "E-mail to", "OK", "Cancel", "Warning", "Select Source Event",
    "Select Action EMAIL, FTP,  SMS or Voice Dialer",
};

// Files the texts under the form class that siLang1 was built with. A text is its own key, so a
// caption changed in Retranslate or BitBtn1Click must change in the table too, double spaces
// included.
void RegisterAlarmNoticeTexts(const char* formClass) {
    for (const char* text : kAlarmNoticeTexts) platform::RegisterTexts(formClass, {{text, text}});
}

QLabel* AlarmNoticeLabel(QWidget* parent, const char* name, int x, int y, int w = 110) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QCheckBox* AlarmNoticeCheck(QWidget* parent, const char* name, int x, int y, int w = 130) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 22);
    return box;
}

// An address panel: its heading, rows "1" to "3" and their boxes.
QWidget* AlarmNoticeAddressPanel(QWidget* parent, const char* name, const char* boxPrefix,
                                 std::array<QLineEdit*, 3>& boxes, int x, int y) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(x, y, 260, 100);
    AlarmNoticeLabel(panel, (std::string(name) + "_Caption").c_str(), 4, 2, 200);
    for (int i = 0; i < 3; ++i) {
        // These number labels get no object name, as nothing looks them up later.
        auto* number = AlarmNoticeLabel(panel, nullptr, 4, 26 + i * 24, 16);
        number->setText(QString::number(i + 1));
        auto* edit = new QLineEdit(panel);
        edit->setObjectName(QString("%1%2").arg(boxPrefix).arg(i + 1));
        // Rows are 24 pixels apart, so the third box starts at 24 + 2 * 24 = 72 and ends at 94,
        // inside the panel's height of 100.
        edit->setGeometry(24, 24 + i * 24, 230, 22);
        remotesetup3::LimitTyping(edit, 80);
        // The panel owns the box; the caller's array only points to it, for the filters, the
        // colours and Values.
        boxes[std::size_t(i)] = edit;
    }
    return panel;
}

// Grey boxes for an action that is off; their texts stay.
void AlarmNoticeBoxesLook(const std::array<QLineEdit*, 3>& boxes, bool on) {
    for (QLineEdit* edit : boxes) {
        QPalette palette = edit->palette();
        // Set for all colour groups, because a box in a disabled panel paints from the Disabled
        // group and would otherwise miss the grey.
        palette.setColor(QPalette::All, QPalette::Base, on ? QColor(Qt::white) : QColor(0xD4, 0xD0, 0xC8));
        edit->setPalette(palette);
    }
}

void AlarmNoticeCaptionColour(controls::TogglePanel* panel, const QColor& colour) {
    QPalette palette = panel->palette();
    // All groups again: a taken panel is disabled, a freed one is not, and both need the colour
    // given here.
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    panel->setPalette(palette);
}

}  // namespace

AlarmNoticeDialog::AlarmNoticeDialog(QWidget* owner, const char* formClass)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      siLang1(formClass) {
    // Must come before the first caption lookup, which happens when FinishCreate calls
    // Retranslate.
    RegisterAlarmNoticeTexts(formClass);
    setFixedSize(600, 470);

    PANEL_Title = new QLabel(this);
    PANEL_Title->setObjectName("PANEL_Title");
    PANEL_Title->setTextFormat(Qt::PlainText);
    PANEL_Title->setAlignment(Qt::AlignCenter);
    PANEL_Title->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PANEL_Title->setGeometry(10, 8, 580, 28);
    QFont bold = PANEL_Title->font();
    bold.setBold(true);
    PANEL_Title->setFont(bold);
    PANEL_Title->setText("Add Alarm Notice");

    Label1 = AlarmNoticeLabel(this, "Label1", 20, 48);
    LABEL_No = AlarmNoticeLabel(this, "LABEL_No", 132, 48, 60);
    LABEL_No->setText("2");
    Label3 = AlarmNoticeLabel(this, "Label3", 220, 48, 80);
    LABEL_Duration = AlarmNoticeLabel(this, "LABEL_Duration", 300, 46, 44);
    LABEL_Duration->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LABEL_Duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LABEL_Duration->setFixedHeight(24);
    LABEL_Duration->setText("1");
    UPDOWN_Duration = new controls::UpDown(this);
    UPDOWN_Duration->setObjectName("UPDOWN_Duration");
    UPDOWN_Duration->setGeometry(345, 46, 17, 24);
    // The range runs from one minute to 1440, which is 24 hours. The position and the label both
    // start at 1 so that they agree.
    UPDOWN_Duration->SetRange(1, 1440);
    UPDOWN_Duration->SetPosition(1);
    // Both handlers copy the position into LABEL_Duration. That label matters beyond display,
    // since Values takes the duration from its text and not from the up-down control.
    UPDOWN_Duration->OnChanging = [this](QObject* sender, bool& allow) { UPDOWN_DurationChanging(sender, allow); };
    UPDOWN_Duration->OnMouseUp = [this](QObject* sender, controls::MouseButton b, controls::ShiftState s, int x,
                                        int y) { UPDOWN_DurationMouseUp(sender, b, s, x, y); };
    Label5 = AlarmNoticeLabel(this, "Label5", 370, 48, 80);

    Label6 = AlarmNoticeLabel(this, "Label6", 20, 80);
    Label6->setFont(bold);
    Label12 = AlarmNoticeLabel(this, "Label12", 320, 80);
    Label12->setFont(bold);
    Label7 = AlarmNoticeLabel(this, "Label7", 20, 104);
    Label8 = AlarmNoticeLabel(this, "Label8", 150, 104, 130);
    Label9 = AlarmNoticeLabel(this, "Label9", 20, 238);
    Label10 = AlarmNoticeLabel(this, "Label10", 150, 238, 130);
    Label11 = AlarmNoticeLabel(this, "Label11", 20, 372);
    CHECKBOX_Syserr = AlarmNoticeCheck(this, "CHECKBOX_Syserr", 20, 396);
    CHECKBOX_Syswarn = AlarmNoticeCheck(this, "CHECKBOX_Syswarn", 160, 396);

    for (int i = 0; i < remotesetup3::alarm::kSources; ++i) {
        for (auto* list : {&PANEL_MOTION, &PANEL_DI}) {
            // Created without a parent, as the derived class decides where each panel goes; its
            // layout then takes ownership. The caption counts from 1 while the array counts from
            // 0, so index 4 is panel "5".
            auto* panel = new controls::TogglePanel(QString::number(i + 1));
            panel->setObjectName(QString("%1%2").arg(list == &PANEL_MOTION ? "PANEL_MOTION" : "PANEL_DI").arg(i + 1));
            panel->setFixedSize(30, 24);
            panel->setAutoFillBackground(true);
            // Motion and DI panels share one handler, which tells them apart by the sender.
            panel->OnClick = [this](QObject* sender) { PANEL_MOTION1Click(sender); };
            (*list)[std::size_t(i)] = panel;
        }
    }

    CHECKBOX_EMAIL = AlarmNoticeCheck(this, "CHECKBOX_EMAIL", 320, 104);
    PANEL_EMAIL = AlarmNoticeAddressPanel(this, "PANEL_EMAIL", "EDIT_mailto", EDIT_mailto, 320, 126);
    CHECKBOX_FTP = AlarmNoticeCheck(this, "CHECKBOX_FTP", 320, 232);
    CHECKBOX_SMS = AlarmNoticeCheck(this, "CHECKBOX_SMS", 320, 258);
    PANEL_SMS = AlarmNoticeAddressPanel(this, "PANEL_SMS", "EDIT_smsto", EDIT_smsto, 320, 280);
    CHECKBOX_VoiceDialer = AlarmNoticeCheck(this, "CHECKBOX_VoiceDialer", 320, 386);
    for (QLineEdit* edit : EDIT_mailto) filters::BindFilter(edit, filters::Rule::kMail);
    filters::NumberOptions plus;
    plus.keepPlus = true;
    for (QLineEdit* edit : EDIT_smsto) filters::BindFilter(edit, filters::Rule::kNumber, plus);
    // Connected to toggled and not clicked, so that a tick set from code updates the address panel
    // as well. The signal comes only on a change, which is why FormShow also calls both handlers.
    connect(CHECKBOX_EMAIL, &QCheckBox::toggled, this, [this] { CHECKBOX_EMAILClick(); });
    connect(CHECKBOX_SMS, &QCheckBox::toggled, this, [this] { CHECKBOX_SMSClick(); });

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(390, 428, 90, 30);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &AlarmNoticeDialog::BitBtn1Click);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(490, 428, 90, 30);
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // then press it instead of OK.
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Panels that have a parent are left to Qt, which deletes child widgets in the base destructor,
// after this body has run. The pointers tested here therefore still hold, provided nothing deleted
// a panel earlier.
AlarmNoticeDialog::~AlarmNoticeDialog() {
    // Panels a layout never took are not children of the dialog.
    for (auto* list : {&PANEL_MOTION, &PANEL_DI}) {
        for (controls::TogglePanel* panel : *list) {
            if (panel && !panel->parent()) delete panel;
        }
    }
}

// For the derived constructor to call once its widgets are in place. Until then the translated
// captions are blank.
void AlarmNoticeDialog::FinishCreate() { Retranslate(); }

// Can be called again at any time after construction: Retranslate rewrites captions only, so
// ticks, addresses and the duration stay as they are.
void AlarmNoticeDialog::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Retranslate();
}

void AlarmNoticeDialog::Retranslate() {
    // The title and the two numbers are the page's to set.
    setWindowTitle(siLang1.q("Alarm Notice Setup"));
    Label1->setText(siLang1.q("Alarm Number"));
    Label3->setText(siLang1.q("Duration"));
    Label5->setText(siLang1.q("Minutes"));
    Label6->setText(siLang1.q("Source"));
    Label12->setText(siLang1.q("Action"));
    Label7->setText(siLang1.q("Motion Event"));
    Label8->setText(siLang1.q("Select Cameras"));
    Label9->setText(siLang1.q("DI  Event"));
    Label10->setText(siLang1.q("Select DI"));
    Label11->setText(siLang1.q("System  Event"));
    CHECKBOX_Syserr->setText(siLang1.q("System Error"));
    CHECKBOX_Syswarn->setText(siLang1.q("System Warning"));
    CHECKBOX_EMAIL->setText(siLang1.q("E-mail"));
    CHECKBOX_FTP->setText(siLang1.q("FTP"));
    CHECKBOX_SMS->setText(siLang1.q("SMS"));
    CHECKBOX_VoiceDialer->setText(siLang1.q("Voice Dialer"));
    // The address panel's builder returns only the panel, so its heading is found by object name,
    // the panel's name plus "_Caption". If the two names drift apart, the heading just stays
    // blank.
    if (auto* caption = PANEL_EMAIL->findChild<QLabel*>("PANEL_EMAIL_Caption")) caption->setText(siLang1.q("E-mail to"));
    if (auto* caption = PANEL_SMS->findChild<QLabel*>("PANEL_SMS_Caption")) caption->setText(siLang1.q("SMS"));
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
}

void AlarmNoticeDialog::PANEL_MOTION1Click(QObject* sender) {
    if (auto* panel = qobject_cast<controls::TogglePanel*>(sender)) panel->Invert();
}

// Leaves the allow flag as it came, so this handler refuses no step.
void AlarmNoticeDialog::UPDOWN_DurationChanging(QObject* sender, bool&) {
    controls::UpDown::ShowPositionInLabel(sender);
}

// Copies the position again on release, so the label matches the control once the mouse button is
// up.
void AlarmNoticeDialog::UPDOWN_DurationMouseUp(QObject* sender, controls::MouseButton, controls::ShiftState, int,
                                               int) {
    controls::UpDown::ShowPositionInLabel(sender);
}

// Brings both address panels in line with their check boxes before the dialog appears. A box that
// was never toggled has sent no signal, so its panel would otherwise still look enabled.
void AlarmNoticeDialog::FormShow() {
    CHECKBOX_EMAILClick();
    CHECKBOX_SMSClick();
}

void AlarmNoticeDialog::CHECKBOX_EMAILClick() {
    const bool on = CHECKBOX_EMAIL->isChecked();
    // Disabling the panel disables its three boxes with it. Their texts are kept and come back
    // into use when the action is ticked again.
    PANEL_EMAIL->setEnabled(on);
    AlarmNoticeBoxesLook(EDIT_mailto, on);
}

void AlarmNoticeDialog::CHECKBOX_SMSClick() {
    const bool on = CHECKBOX_SMS->isChecked();
    PANEL_SMS->setEnabled(on);
    AlarmNoticeBoxesLook(EDIT_smsto, on);
}

// Adds one for each selected panel and each ticked system event: two cameras and System Error give
// 3. BitBtn1Click only asks whether the count is 0.
int AlarmNoticeDialog::SourceCount() const {
    int count = 0;
    for (const auto* list : {&PANEL_MOTION, &PANEL_DI}) {
        for (const controls::TogglePanel* panel : *list) count += panel->IsSelected() ? 1 : 0;
    }
    count += CHECKBOX_Syserr->isChecked() ? 1 : 0;
    count += CHECKBOX_Syswarn->isChecked() ? 1 : 0;
    return count;
}

void AlarmNoticeDialog::BitBtn1Click() {
    // The source is checked before the action, so at most one warning appears per click. A failed
    // check returns without accept, which keeps the dialog open with its entries intact.
    if (SourceCount() == 0) {
        cmsmain::ShowMessage(this, siLang1("Select Source Event"), siLang1("Warning"), cmsmain::Dialogs::Icon::kWarning);
        return;
    }
    // A voice dialer the page hid still counts, as the DVR keeps its mark.
    if (!CHECKBOX_EMAIL->isChecked() && !CHECKBOX_FTP->isChecked() && !CHECKBOX_SMS->isChecked() &&
        !CHECKBOX_VoiceDialer->isChecked()) {
        cmsmain::ShowMessage(this, siLang1("Select Action EMAIL, FTP,  SMS or Voice Dialer"), siLang1("Warning"),
                             cmsmain::Dialogs::Icon::kWarning);
        return;
    }
    accept();
}

// Shows the source as selected and grey and disables it, so the user cannot toggle it. FreeSource
// is the way back.
void AlarmNoticeDialog::TakeSource(controls::TogglePanel* panel) {
    panel->setEnabled(false);
    panel->Set(true);
    AlarmNoticeCaptionColour(panel, Qt::gray);
}

// Undoes all three effects of TakeSource; the caller chooses whether the panel ends up selected.
void AlarmNoticeDialog::FreeSource(controls::TogglePanel* panel, bool selected) {
    panel->Set(selected);
    panel->setEnabled(true);
    AlarmNoticeCaptionColour(panel, Qt::black);
}

// Takes a snapshot of the widgets and changes none of them. The duration is passed on as the
// label's text, not as a number.
remotesetup3::alarm::NoticeValues AlarmNoticeDialog::Values() const {
    remotesetup3::alarm::NoticeValues v;
    v.duration = LABEL_Duration->text().toStdString();
    for (int i = 0; i < remotesetup3::alarm::kSources; ++i) {
        v.camera[std::size_t(i)] = PANEL_MOTION[std::size_t(i)]->IsSelected();
        v.di[std::size_t(i)] = PANEL_DI[std::size_t(i)]->IsSelected();
    }
    v.sysErr = CHECKBOX_Syserr->isChecked();
    v.sysWarn = CHECKBOX_Syswarn->isChecked();
    v.ftp = CHECKBOX_FTP->isChecked();
    v.sms = CHECKBOX_SMS->isChecked();
    v.voiceDialer = CHECKBOX_VoiceDialer->isChecked();
    v.mail = CHECKBOX_EMAIL->isChecked();
    for (std::size_t i = 0; i < 3; ++i) {
        // Addresses are read even when their action is off, so text left in a greyed box is still
        // returned, next to a false mail or sms flag.
        v.mailTo[i] = EDIT_mailto[i]->text().toStdString();
        v.smsTo[i] = EDIT_smsto[i]->text().toStdString();
    }
    return v;
}

void AlarmNoticeDialog::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the dialog where the user moved it.
    if (!event->spontaneous()) {
        // Centred on the program's main window: the first window of the
        // owner chain; the screen when that is not shown.
        QWidget* main = parentWidget();
        while (main && main->parentWidget()) main = main->parentWidget();
        QRect over = main && main->isVisible() ? main->frameGeometry() : QRect();
        if (over.isEmpty() && screen()) over = screen()->availableGeometry();
        // With a main window at (100, 100) sized 1000 by 700, the centre is (599, 449), and the
        // 600 by 470 dialog goes to (299, 214).
        if (!over.isEmpty()) move(over.center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
    QDialog::showEvent(event);
}
