/*
 * Collects a new DVR's fields, checks them against the working list, and closes with OK only after
 * a login whose verdict accepts the DVR. Address and port are filtered while typing; the OK click
 * then runs the local checks, asks the worker and judges the reply. While Ask waits, Cancel,
 * closing or destruction can abort it, so the click handler looks again at the dialog's state once
 * it returns. The DI and DO counts are set just before accept and are 0 if the login gave none.
 */
#include "cmsmain/TFORM_AddServer.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/DvrSetupLogic.h"
#include "cmsmain/SetupGrid.h"

namespace {

namespace logic = cmsmain::dvrsetup;

const platform::TextTableRegistration kAddServerTexts("TFORM_AddServer", {
    {"Caption", "Add new DVR"},
    {"IDS_0", "No DVR name!"},
    {"IDS_1", "Warning.."},
    {"IDS_2", "No IP!"},
    {"IDS_3", "Velmora"},
    {"IDS_4", "No Port!"},
    {"IDS_6", "Password are mismatch!"},
    {"IDS_8", "DVR Name Repeat"},
    {"IDS_9", "IP and Port Repeat"},
    {"IDS_10", "Network error"},
    {"IDS_11", "Name and Password error"},
    {"IDS_12", "DVR info error"},
    {"IDS_13", "DVR unknown error"},
    {"IDS_14", "Password out of expired time!"},
});


QLineEdit* Edit(QWidget* parent, const char* name, int maxLength, bool masked = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
}

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

// The list is kept by pointer and read at each OK click that gets as far as the checks, so it must
// be non-null and still exist then.
TFORM_AddServer::TFORM_AddServer(QWidget* owner, const DVR_LIST* dvrs) : QDialog(owner), dvrs_(dvrs) {
    setObjectName("FORM_AddServer");
    setWindowTitle(siLang1.q("Caption"));

    EDIT_Name = Edit(this, "EDIT_Name", logic::kFieldMaxCharacters);
    EDIT_IP = Edit(this, "EDIT_IP", logic::kFieldMaxCharacters);
    EDIT_Port = Edit(this, "EDIT_Port", logic::kPortMaxDigits);
    EDIT_Port->setText("80");
    EDIT_User = Edit(this, "EDIT_User", logic::kFieldMaxCharacters);
    EDIT_Password = Edit(this, "EDIT_Password", logic::kFieldMaxCharacters, true);
    EDIT_Confirm = Edit(this, "EDIT_Confirm", logic::kFieldMaxCharacters, true);
    COMBOBOX_Network = new QComboBox(this);
    COMBOBOX_Network->setObjectName("COMBOBOX_Network");
    COMBOBOX_Network->addItems(cmsmain::TextItems(logic::kNetworkNames));
    COMBOBOX_Network->setCurrentIndex(5);
    COMBOBOX_Quality = new QComboBox(this);
    COMBOBOX_Quality->setObjectName("COMBOBOX_Quality");
    COMBOBOX_Quality->addItems(cmsmain::TextItems(logic::kQualityNames));
    COMBOBOX_Quality->setCurrentIndex(2);
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_OK->setDefault(true);
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");

    auto* fields = new QFormLayout;
    fields->addRow("DVR Name", EDIT_Name);
    fields->addRow("Address", EDIT_IP);
    fields->addRow("Port", EDIT_Port);
    fields->addRow("Username", EDIT_User);
    fields->addRow("Password", EDIT_Password);
    fields->addRow("Confirm Password", EDIT_Confirm);
    fields->addRow("Network", COMBOBOX_Network);
    fields->addRow("Quality", COMBOBOX_Quality);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // textEdited fires for typing and not for setText, so the corrections made in these two slots
    // do not call them again.
    connect(EDIT_IP, &QLineEdit::textEdited, this, &TFORM_AddServer::EDIT_IPChange);
    connect(EDIT_Port, &QLineEdit::textEdited, this, &TFORM_AddServer::EDIT_PortChange);
    connect(BUTTON_OK, &QPushButton::clicked, this, &TFORM_AddServer::BUTTON_OKClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &TFORM_AddServer::BUTTON_CancelClick);
}

TFORM_AddServer::~TFORM_AddServer() { info_.Abort(); }

void TFORM_AddServer::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Caption"));
}

std::string TFORM_AddServer::Name() const { return Text(EDIT_Name); }
std::string TFORM_AddServer::Address() const { return Text(EDIT_IP); }
std::string TFORM_AddServer::PortText() const { return Text(EDIT_Port); }
std::string TFORM_AddServer::User() const { return Text(EDIT_User); }
std::string TFORM_AddServer::Password() const { return Text(EDIT_Password); }
int TFORM_AddServer::NetworkIndex() const { return COMBOBOX_Network->currentIndex(); }
int TFORM_AddServer::QualityIndex() const { return COMBOBOX_Quality->currentIndex(); }

// Filters the whole text, so pasted text is covered as well. Unchanged text returns early, because
// setText would move the caret to the end and disturb typing in the middle.
void TFORM_AddServer::EDIT_IPChange() {
    const std::string kept = logic::KeepAddressCharacters(Text(EDIT_IP));
    if (kept == Text(EDIT_IP)) return;
    EDIT_IP->setText(QString::fromStdString(kept));
    EDIT_IP->setCursorPosition(EDIT_IP->text().size());
}

void TFORM_AddServer::EDIT_PortChange() {
    const std::string kept = logic::FilterAddPort(Text(EDIT_Port));
    if (kept == Text(EDIT_Port)) return;
    EDIT_Port->setText(QString::fromStdString(kept));
    EDIT_Port->setCursorPosition(EDIT_Port->text().size());
}

void TFORM_AddServer::Warn(const char* id, const char* captionId) {
    cmsmain::ShowMessage(this, siLang1(id), siLang1(captionId));
}

void TFORM_AddServer::BUTTON_OKClick() {
    // The slot is public, so a second call during a login is stopped here and not just by the
    // disabled button.
    if (loggingIn_) return;
    const logic::AddFields fields{Name(), Address(), PortText(), Password(), Text(EDIT_Confirm)};
    switch (logic::CheckAdd(*dvrs_, fields)) {
        case logic::AddRefusal::kNoName: return Warn("IDS_0", "IDS_1");
        case logic::AddRefusal::kNoAddress: return Warn("IDS_2", "IDS_1");
        case logic::AddRefusal::kNoPort: return Warn("IDS_4", "IDS_1");
        case logic::AddRefusal::kPasswordMismatch: return Warn("IDS_6", "IDS_1");
        case logic::AddRefusal::kNameRepeat: return Warn("IDS_8", "IDS_3");
        case logic::AddRefusal::kAddressRepeat: return Warn("IDS_9", "IDS_3");
        // Refused without a message; the dialog just stays open.
        case logic::AddRefusal::kPortNotNumber: return;
        case logic::AddRefusal::kNone: break;
    }

    // The dialog keeps working while Ask waits, so it may be deleted before the call returns. The
    // guarded pointer turns null then, and no member may be touched before it is tested.
    const QPointer<TFORM_AddServer> alive(this);
    loggingIn_ = true;
    BUTTON_OK->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const std::optional<cmsmain::DvrInfoReply> reply = info_.Ask(
        cmsmain::DvrInfoWorker::Question::kLogin, {Address(), logic::PortNumber(PortText()), User(), Password()});
    if (!alive) return;
    // Restored before the reply is looked at, so a cancelled or refused login leaves the button
    // and cursor as they were before the click.
    loggingIn_ = false;
    BUTTON_OK->setEnabled(true);
    unsetCursor();
    if (!reply) return;  // cancelled while logging in

    const logic::AddLoginVerdict verdict = logic::JudgeAddLogin(reply->status);
    // Message and acceptance are tested separately: a verdict with a text and accept set warns
    // first and then still closes the dialog with OK.
    if (!verdict.textId.empty()) Warn(verdict.textId.c_str(), "IDS_3");
    if (!verdict.accept) return;
    // Counts are taken only when the verdict allows it and the reply holds the pair, otherwise
    // they are 0. The limit is applied before the cast to int, so a huge reported number becomes
    // kMaxChannels and cannot turn negative.
    diCount_ = verdict.countsFromDvr && reply->cameras.hasPair
                   ? static_cast<int>(std::min<unsigned long>(reply->cameras.lastDi, cms::kMaxChannels))
                   : 0;
    doCount_ = verdict.countsFromDvr && reply->cameras.hasPair
                   ? static_cast<int>(std::min<unsigned long>(reply->cameras.lastDo, cms::kMaxChannels))
                   : 0;
    accept();
}

// Aborting first makes a waiting Ask return without a reply, so BUTTON_OKClick stops there and
// does not accept a dialog already rejected.
void TFORM_AddServer::BUTTON_CancelClick() {
    info_.Abort();
    reject();
}

void TFORM_AddServer::closeEvent(QCloseEvent* event) {
    // A login under way ends with the dialog.
    info_.Abort();
    QDialog::closeEvent(event);
}
