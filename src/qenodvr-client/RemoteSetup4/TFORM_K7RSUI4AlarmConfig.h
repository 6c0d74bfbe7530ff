#pragma once

// The DVR-wide alarm devices of a generation-4 DVR: its digital inputs, its
// digital outputs with their hold time, the e-mail and FTP servers and the
// SMS modem's baud rate. It works on the setup object's alarm record
// (AlarmConfig): the DI and DO rows are made when the dialog shows, one per
// input or output the record describes, and every list is the DVR's own.
// OK writes the controls into the record (hidden boxes too); Cancel leaves
// it alone. Nothing reaches the DVR before the form's "Save To DVR".
//
// A record index outside its list shows no selection, and OK then keeps the
// record's value. GUI thread only.

#include <QDialog>

#include <vector>

#include "platform/TextTable.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;
struct IRemoteSetup4;
struct _ALARM;

class TFORM_K7RSUI4AlarmConfig : public QDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI4AlarmConfig(QWidget* owner, IRemoteSetup4* setup);
    ~TFORM_K7RSUI4AlarmConfig() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmConfig"};
    void SetLanguage(int language);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TABSHEET_Di = nullptr;
    QWidget* TABSHEET_Do = nullptr;
    QWidget* TABSHEET_Email = nullptr;
    QWidget* TABSHEET_Ftp = nullptr;
    QWidget* TABSHEET_Sms = nullptr;
    QLabel* LABEL_DiNo = nullptr;
    QLabel* LABEL_DiStatus = nullptr;
    QScrollArea* SCROLLBOX_Di = nullptr;
    QLabel* LABEL_DoNo = nullptr;
    QLabel* LABEL_DoStatus = nullptr;
    QLabel* LABEL_DoDuration = nullptr;
    QScrollArea* SCROLLBOX_Do = nullptr;
    QLabel* LABEL_EmailIp = nullptr;
    QLineEdit* EDIT_EmailIp = nullptr;
    QLabel* LABEL_EmailSenderAddress = nullptr;
    QLineEdit* EDIT_EmailSenderAddress = nullptr;
    QLabel* LABEL_EmailSmtpAuth = nullptr;
    QComboBox* COMBOBOX_EmailSmtpAuth = nullptr;
    QWidget* PANEL_SmtpAuth = nullptr;
    QLabel* LABEL_EmailUserName = nullptr;
    QLineEdit* EDIT_EmailUserName = nullptr;
    QLabel* LABEL_EmailPassword = nullptr;
    QLineEdit* EDIT_EmailPasswd = nullptr;
    QLabel* LABEL_FtpIp = nullptr;
    QLineEdit* EDIT_FtpIp = nullptr;
    QLabel* LABEL_UserName = nullptr;
    QLineEdit* EDIT_FtpUserName = nullptr;
    QLabel* LABEL_FtpPasswd = nullptr;
    QLineEdit* EDIT_FtpPasswd = nullptr;
    QLabel* LABEL_FtpPassive = nullptr;
    QComboBox* COMBOBOX_FtpPassive = nullptr;
    QLabel* LABEL_SmsBaudrate = nullptr;
    QComboBox* COMBOBOX_SmsBaudrate = nullptr;
    QLabel* LABEL_BaudrateUnit = nullptr;
    QLabel* LABEL_ComPort = nullptr;
    QLabel* LABEL_ComPortView = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // The run-time rows, in row order.
    std::vector<QLabel*> m_LabelDi;
    std::vector<QComboBox*> m_ComboBoxDiStatus;
    std::vector<QLabel*> m_LabelDo;
    std::vector<QComboBox*> m_ComboBoxDoStatus;
    std::vector<QComboBox*> m_ComboBoxDoDuration;

    void ShowConfig();
    void BitBtn1Click();
    void COMBOBOX_EmailSmtpAuthChange();
    void COMBOBOX_DoStatusChange(QComboBox* sender);

protected:
    void showEvent(QShowEvent* event) override;

private:
    _ALARM* Alarm() const;
    void BuildRows();
    void DeleteRows();

    IRemoteSetup4* m_setup;
    bool shown_ = false;
};
