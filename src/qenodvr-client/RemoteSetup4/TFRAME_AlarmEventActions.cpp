/*
 * Builds three fixed-size panels that share the same helpers: ActionPanel makes the frame's inner
 * widget, and ActionEdit places a length-limited edit with a text filter on it. Each constructor
 * first registers the caption texts, then creates its controls, and SetLanguage later replaces the
 * captions that have a translation. The SMS panel adds a memo, which limits its own length in a
 * textChanged handler because it is not built by ActionEdit.
 */
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <mutex>

#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

// Runs its body once per process, whichever panel is created first. All three forms get the same
// list, so each also holds keys it does not use, such as Path on the e-mail form.
void RegisterActionFrameTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* form : {"TFRAME_AlarmEventEmail", "TFRAME_AlarmEventFtp", "TFRAME_AlarmEventSms"}) {
            platform::RegisterTexts(form, {
                {"E-Mail", "E-Mail"},
                {"FTP", "FTP"},
                {"SMS", "SMS"},
                {"To", "To"},
                {"Path", "Path"},
                {"Subject", "Subject"},
            });
        }
    });
}

// Names and sizes the frame itself as well, and returns the child that the controls are placed on.
// The child belongs to the frame through Qt's parent link and is deleted with it.
QWidget* ActionPanel(QFrame* frame, const char* name) {
    frame->setObjectName(name);
    frame->setFixedSize(321, 401);
    auto* panel = new QWidget(frame);
    panel->setObjectName("PANEL_Action");
    panel->setGeometry(0, 0, 321, 401);
    return panel;
}

QLineEdit* ActionEdit(QWidget* panel, const char* name, int y, steps::TextRule rule) {
    QLineEdit* edit = ui::Edit(panel, name, 64, y, 240, steps::kFieldBytes);
    // The rule is captured by value because the filter runs on later edits, long after this call
    // has returned.
    qenodvr::setupfilters::BindFilter(edit, [rule](const QString& text) { return steps::FilterText(rule, text); });
    return edit;
}

}  // namespace

TFRAME_AlarmEventEmail::TFRAME_AlarmEventEmail(QWidget* owner) : QFrame(owner) {
    RegisterActionFrameTexts();
    PANEL_Action = ActionPanel(this, "TFRAME_AlarmEventEmail");
    Label2 = ui::Label(PANEL_Action, "Label2", "E-Mail", 12, 12, 200);
    LABEL_EmailTo = ui::Label(PANEL_Action, "LABEL_EmailTo", "To", 12, 44, 40);
    LABEL_Email1 = ui::Label(PANEL_Action, "LABEL_Email1", "1", 44, 44, 16);
    LABEL_Email2 = ui::Label(PANEL_Action, "LABEL_Email2", "2", 44, 74, 16);
    LABEL_Email3 = ui::Label(PANEL_Action, "LABEL_Email3", "3", 44, 104, 16);
    // Each edit sits 4 pixels above its number label, 40 against 44 for the first, and the rows
    // are 30 pixels apart.
    EDIT_EmailTo1 = ActionEdit(PANEL_Action, "EDIT_EmailTo1", 40, steps::TextRule::kMailPath);
    EDIT_EmailTo2 = ActionEdit(PANEL_Action, "EDIT_EmailTo2", 70, steps::TextRule::kMailPath);
    EDIT_EmailTo3 = ActionEdit(PANEL_Action, "EDIT_EmailTo3", 100, steps::TextRule::kMailPath);
}

// The labels 1, 2 and 3 are left alone, as digits need no translation.
void TFRAME_AlarmEventEmail::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Label2->setText(siLang1.q("E-Mail"));
    LABEL_EmailTo->setText(siLang1.q("To"));
}

TFRAME_AlarmEventFtp::TFRAME_AlarmEventFtp(QWidget* owner) : QFrame(owner) {
    RegisterActionFrameTexts();
    PANEL_Action = ActionPanel(this, "TFRAME_AlarmEventFtp");
    Label2 = ui::Label(PANEL_Action, "Label2", "FTP", 12, 12, 200);
    LABEL_FtpPath = ui::Label(PANEL_Action, "LABEL_FtpPath", "Path", 12, 44, 48);
    // The folder goes through the same character rule as the mail recipients.
    EDIT_FtpPath = ActionEdit(PANEL_Action, "EDIT_FtpPath", 40, steps::TextRule::kMailPath);
}

void TFRAME_AlarmEventFtp::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Label2->setText(siLang1.q("FTP"));
    LABEL_FtpPath->setText(siLang1.q("Path"));
}

TFRAME_AlarmEventSms::TFRAME_AlarmEventSms(QWidget* owner) : QFrame(owner) {
    RegisterActionFrameTexts();
    PANEL_Action = ActionPanel(this, "TFRAME_AlarmEventSms");
    Label2 = ui::Label(PANEL_Action, "Label2", "SMS", 12, 12, 200);
    LABEL_SmsTo = ui::Label(PANEL_Action, "LABEL_SmsTo", "To", 12, 44, 40);
    LABEL_Sms1 = ui::Label(PANEL_Action, "LABEL_Sms1", "1", 44, 44, 16);
    LABEL_Sms2 = ui::Label(PANEL_Action, "LABEL_Sms2", "2", 44, 74, 16);
    LABEL_Sms3 = ui::Label(PANEL_Action, "LABEL_Sms3", "3", 44, 104, 16);
    EDIT_SmsTo1 = ActionEdit(PANEL_Action, "EDIT_SmsTo1", 40, steps::TextRule::kPhone);
    EDIT_SmsTo2 = ActionEdit(PANEL_Action, "EDIT_SmsTo2", 70, steps::TextRule::kPhone);
    EDIT_SmsTo3 = ActionEdit(PANEL_Action, "EDIT_SmsTo3", 100, steps::TextRule::kPhone);
    LABEL_Subject = ui::Label(PANEL_Action, "LABEL_Subject", "Subject", 12, 140, 80);
    MEMO_Sms = new QPlainTextEdit(PANEL_Action);
    MEMO_Sms->setObjectName("MEMO_Sms");
    MEMO_Sms->setGeometry(12, 162, 292, 150);
    // The message field holds 1023 bytes; the memo takes no more.
    connect(MEMO_Sms, &QPlainTextEdit::textChanged, this, [this] {
        // The limit is in bytes, so the number of characters that fit depends on the text.
        // setPlainText fires textChanged again from inside this handler; the nested call finds
        // nothing left to cut and returns at the comparison, which is what ends the recursion.
        const QString text = MEMO_Sms->toPlainText();
        const QString cut = steps::CutToBytes(text, steps::kSmsBytes);
        if (cut == text) return;
        MEMO_Sms->setPlainText(cut);
        // setPlainText puts the caret at the start, so without this the operator's next character
        // would land before the message.
        MEMO_Sms->moveCursor(QTextCursor::End);
    });
}

void TFRAME_AlarmEventSms::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Label2->setText(siLang1.q("SMS"));
    LABEL_SmsTo->setText(siLang1.q("To"));
    LABEL_Subject->setText(siLang1.q("Subject"));
}
