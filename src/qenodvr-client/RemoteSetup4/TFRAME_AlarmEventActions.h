#pragma once

// The action panels of the "Anything -> E-Mail", "Anything -> FTP" and
// "Anything -> SMS" rules: three recipients, an upload folder, or three
// mobile numbers with the message. They only hold text; the advanced step
// fills and reads their edits. Each edit removes, as the operator types,
// what its field does not take (the caret goes to the end only when
// something went) and takes no more than its record field holds. GUI thread
// only.

#include <QFrame>

#include "platform/TextTable.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TFRAME_AlarmEventEmail : public QFrame {
    Q_OBJECT

public:
    explicit TFRAME_AlarmEventEmail(QWidget* owner);
    platform::FormTexts siLang1{"TFRAME_AlarmEventEmail"};
    void SetLanguage(int language);

    QWidget* PANEL_Action = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LABEL_EmailTo = nullptr;
    QLabel* LABEL_Email1 = nullptr;
    QLabel* LABEL_Email2 = nullptr;
    QLabel* LABEL_Email3 = nullptr;
    QLineEdit* EDIT_EmailTo1 = nullptr;
    QLineEdit* EDIT_EmailTo2 = nullptr;
    QLineEdit* EDIT_EmailTo3 = nullptr;
};

class TFRAME_AlarmEventFtp : public QFrame {
    Q_OBJECT

public:
    explicit TFRAME_AlarmEventFtp(QWidget* owner);
    platform::FormTexts siLang1{"TFRAME_AlarmEventFtp"};
    void SetLanguage(int language);

    QWidget* PANEL_Action = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LABEL_FtpPath = nullptr;
    QLineEdit* EDIT_FtpPath = nullptr;
};

class TFRAME_AlarmEventSms : public QFrame {
    Q_OBJECT

public:
    explicit TFRAME_AlarmEventSms(QWidget* owner);
    platform::FormTexts siLang1{"TFRAME_AlarmEventSms"};
    void SetLanguage(int language);

    QWidget* PANEL_Action = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LABEL_SmsTo = nullptr;
    QLabel* LABEL_Sms1 = nullptr;
    QLabel* LABEL_Sms2 = nullptr;
    QLabel* LABEL_Sms3 = nullptr;
    QLineEdit* EDIT_SmsTo1 = nullptr;
    QLineEdit* EDIT_SmsTo2 = nullptr;
    QLineEdit* EDIT_SmsTo3 = nullptr;
    QLabel* LABEL_Subject = nullptr;
    QPlainTextEdit* MEMO_Sms = nullptr;
};
