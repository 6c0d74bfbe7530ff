/*
 * Edits the alarm record that the setup object holds in memory, through a dialog with one tab for
 * each kind of device. The constructor makes the controls that do not depend on the record; the
 * first show then makes the DI and DO rows and fills everything from the record. OK runs the same
 * path backwards, from controls to record, and closes the dialog. Both directions fetch the record
 * afresh through Alarm() and do nothing when there is none. The row vectors are the shared state:
 * filling, storing and the status handler all index them by row, so they must be built before they
 * are filled.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmConfig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>

#include <algorithm>
#include <mutex>

#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "tovik/typelib/SetupTypes.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

// Runs once per process however many dialogs are made, and comes before the first siLang1 lookup
// of this form. IDS_0 and IDS_1 are the words ShowConfig puts in place of the DVR's "Disable" and
// "Enable".
void RegisterAlarmConfigTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmConfig", {
            {"IDS_0", "Disable"},
            {"IDS_1", "Enable"},
            {"Configuration", "Configuration"},
            {"DI", "DI"},
            {"DO", "DO"},
            {"E-Mail", "E-Mail"},
            {"FTP", "FTP"},
            {"SMS", "SMS"},
            {"No.", "No."},
            {"Status", "Status"},
            {"Duration(sec)", "Duration(sec)"},
            {"IP", "IP"},
            {"Sender's E-Mail Address", "Sender's E-Mail Address"},
            {"SMTP Authorization", "SMTP Authorization"},
            {"User Name", "User Name"},
            {"Password", "Password"},
            {"Passive Mode", "Passive Mode"},
            {"Baudrate", "Baudrate"},
            {"bits/sec", "bits/sec"},
            {"COM Port", "COM Port"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// Item positions matter more than the texts: ShowConfig selects by the record's index and OK
// writes the combo's index back, so the items must keep the order ListTexts gives them.
QStringList AlarmConfigItems(const char* const* texts, int count) {
    QStringList items;
    for (const QString& t : steps::ListTexts(texts, count, 16)) items << t;
    return items;
}

// The rows the record describes: no more than its count, nor than the
// entries its set holds.
int AlarmConfigRows(int max, int setCount, const void* set) {
    // Without a set there is nothing to index, whatever the counts say. Otherwise the smaller
    // count wins and is held to 0..64: 16 and 4 give 4 rows, 16 and -1 give none, 100 and 200 give
    // 64.
    if (!set) return 0;
    return std::clamp(std::min(max, setCount), 0, 64);
}

// A list's choice for the record: the record's own value when the list shows
// none.
int AlarmConfigChoice(const QComboBox* box, int recordValue) {
    // Qt reports -1 for a combo without a selection, while 0 is a real choice, hence the test for
    // >= 0. With -1 shown and 7 in the record the result is 7; with 0 shown it is 0.
    return box->currentIndex() >= 0 ? box->currentIndex() : recordValue;
}

}  // namespace

// Stores the setup pointer without owning it and does not read the record yet, so the lists stay
// empty and the DI and DO tabs have no rows until the first show. Captions set here are the
// English keys; SetLanguage replaces them.
TFORM_K7RSUI4AlarmConfig::TFORM_K7RSUI4AlarmConfig(QWidget* owner, IRemoteSetup4* setup)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_setup(setup) {
    RegisterAlarmConfigTexts();
    setObjectName("K7RSUI4AlarmConfig");
    setWindowTitle("Configuration");
    setFixedSize(670, 509);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(8, 8, 654, 448);
    // The order of these calls fixes the tab indexes 0 to 4, and SetLanguage captions the tabs by
    // index, so a new or moved sheet needs the same change there.
    auto sheet = [this](const char* name, const char* caption) {
        auto* w = new QWidget;
        w->setObjectName(name);
        PageControl1->addTab(w, caption);
        return w;
    };
    TABSHEET_Di = sheet("TABSHEET_Di", "DI");
    TABSHEET_Do = sheet("TABSHEET_Do", "DO");
    TABSHEET_Email = sheet("TABSHEET_Email", "E-Mail");
    TABSHEET_Ftp = sheet("TABSHEET_Ftp", "FTP");
    TABSHEET_Sms = sheet("TABSHEET_Sms", "SMS");

    auto scroll = [](QWidget* parent, const char* name) {
        auto* box = new QScrollArea(parent);
        box->setObjectName(name);
        box->setGeometry(8, 32, 630, 380);
        auto* contents = new QWidget;
        contents->setObjectName(QString(name) + "_Contents");
        box->setWidget(contents);
        // With automatic resizing off, the contents keep the size BuildRows gives them, and the
        // box scrolls when that is taller than its viewport.
        box->setWidgetResizable(false);
        return box;
    };
    LABEL_DiNo = ui::Label(TABSHEET_Di, "LABEL_DiNo", "No.", 16, 10);
    LABEL_DiStatus = ui::Label(TABSHEET_Di, "LABEL_DiStatus", "Status", 80, 10);
    SCROLLBOX_Di = scroll(TABSHEET_Di, "SCROLLBOX_Di");
    LABEL_DoNo = ui::Label(TABSHEET_Do, "LABEL_DoNo", "No.", 16, 10);
    LABEL_DoStatus = ui::Label(TABSHEET_Do, "LABEL_DoStatus", "Status", 80, 10);
    LABEL_DoDuration = ui::Label(TABSHEET_Do, "LABEL_DoDuration", "Duration(sec)", 288, 10);
    SCROLLBOX_Do = scroll(TABSHEET_Do, "SCROLLBOX_Do");

    namespace filters = qenodvr::setupfilters;
    // Gives each text field the same byte limit and binds its filter. The rule is captured by
    // value because the parameter is gone once this helper returns.
    auto edit = [](QWidget* parent, const char* name, int y, steps::TextRule rule) {
        QLineEdit* e = ui::Edit(parent, name, 200, y, 260, steps::kFieldBytes);
        filters::BindFilter(e, [rule](const QString& text) { return steps::FilterText(rule, text); });
        return e;
    };
    LABEL_EmailIp = ui::Label(TABSHEET_Email, "LABEL_EmailIp", "IP", 16, 20);
    EDIT_EmailIp = edit(TABSHEET_Email, "EDIT_EmailIp", 16, steps::TextRule::kAddress);
    LABEL_EmailSenderAddress =
        ui::Label(TABSHEET_Email, "LABEL_EmailSenderAddress", "Sender's E-Mail Address", 16, 52);
    EDIT_EmailSenderAddress = edit(TABSHEET_Email, "EDIT_EmailSenderAddress", 48, steps::TextRule::kAccount);
    LABEL_EmailSmtpAuth = ui::Label(TABSHEET_Email, "LABEL_EmailSmtpAuth", "SMTP Authorization", 16, 84);
    COMBOBOX_EmailSmtpAuth = ui::List(TABSHEET_Email, "COMBOBOX_EmailSmtpAuth", 200, 80, 120);
    // User name and password share one panel so that a single show or hide covers both. Their
    // positions are relative to it: a label at y 8 in the panel at y 108 appears at 116 on the
    // page, continuing the 32-pixel steps of 20, 52 and 84 above.
    PANEL_SmtpAuth = new QWidget(TABSHEET_Email);
    PANEL_SmtpAuth->setObjectName("PANEL_SmtpAuth");
    PANEL_SmtpAuth->setGeometry(0, 108, 640, 72);
    LABEL_EmailUserName = ui::Label(PANEL_SmtpAuth, "LABEL_EmailUserName", "User Name", 16, 8);
    EDIT_EmailUserName = edit(PANEL_SmtpAuth, "EDIT_EmailUserName", 4, steps::TextRule::kAccount);
    LABEL_EmailPassword = ui::Label(PANEL_SmtpAuth, "LABEL_EmailPassword", "Password", 16, 40);
    EDIT_EmailPasswd = edit(PANEL_SmtpAuth, "EDIT_EmailPasswd", 36, steps::TextRule::kAccount);
    EDIT_EmailPasswd->setEchoMode(QLineEdit::Password);
    connect(COMBOBOX_EmailSmtpAuth, &QComboBox::currentIndexChanged, this,
            &TFORM_K7RSUI4AlarmConfig::COMBOBOX_EmailSmtpAuthChange);

    LABEL_FtpIp = ui::Label(TABSHEET_Ftp, "LABEL_FtpIp", "IP", 16, 20);
    EDIT_FtpIp = edit(TABSHEET_Ftp, "EDIT_FtpIp", 16, steps::TextRule::kAddress);
    LABEL_UserName = ui::Label(TABSHEET_Ftp, "LABEL_UserName", "User Name", 16, 52);
    EDIT_FtpUserName = edit(TABSHEET_Ftp, "EDIT_FtpUserName", 48, steps::TextRule::kAccount);
    LABEL_FtpPasswd = ui::Label(TABSHEET_Ftp, "LABEL_FtpPasswd", "Password", 16, 84);
    EDIT_FtpPasswd = edit(TABSHEET_Ftp, "EDIT_FtpPasswd", 80, steps::TextRule::kAccount);
    EDIT_FtpPasswd->setEchoMode(QLineEdit::Password);
    LABEL_FtpPassive = ui::Label(TABSHEET_Ftp, "LABEL_FtpPassive", "Passive Mode", 16, 116);
    COMBOBOX_FtpPassive = ui::List(TABSHEET_Ftp, "COMBOBOX_FtpPassive", 200, 112, 120);

    LABEL_SmsBaudrate = ui::Label(TABSHEET_Sms, "LABEL_SmsBaudrate", "Baudrate", 16, 20);
    COMBOBOX_SmsBaudrate = ui::List(TABSHEET_Sms, "COMBOBOX_SmsBaudrate", 200, 16, 120);
    LABEL_BaudrateUnit = ui::Label(TABSHEET_Sms, "LABEL_BaudrateUnit", "bits/sec", 330, 20);
    LABEL_ComPort = ui::Label(TABSHEET_Sms, "LABEL_ComPort", "COM Port", 16, 52);
    LABEL_ComPortView = ui::Label(TABSHEET_Sms, "LABEL_ComPortView", "COMPORT", 200, 52, 260);

    BitBtn1 = ui::Button(this, "BitBtn1", "OK", 490, 468);
    BitBtn2 = ui::Button(this, "BitBtn2", "Cancel", 580, 468);
    BitBtn1->setDefault(true);
    // The record is written before accept() closes the dialog, so a caller that sees the accepted
    // result finds the new values in place. The dialog also closes when there is no record to
    // write.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The rows are also children of the scroll boxes' contents. Deleting them here is no double
// delete, because a Qt child leaves its parent's list when it is destroyed.
TFORM_K7RSUI4AlarmConfig::~TFORM_K7RSUI4AlarmConfig() { DeleteRows(); }

// Retranslates captions only. The passive mode items and the COM port text take their words from
// siLang1 in ShowConfig, so set the language before the first show, or call ShowConfig afterwards,
// which also reloads every control from the record.
void TFORM_K7RSUI4AlarmConfig::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Configuration"));
    const char* tabs[] = {"DI", "DO", "E-Mail", "FTP", "SMS"};
    for (int i = 0; i < 5; ++i) PageControl1->setTabText(i, siLang1.q(tabs[i]));
    for (QLabel* l : {LABEL_DiNo, LABEL_DoNo}) l->setText(siLang1.q("No."));
    for (QLabel* l : {LABEL_DiStatus, LABEL_DoStatus}) l->setText(siLang1.q("Status"));
    LABEL_DoDuration->setText(siLang1.q("Duration(sec)"));
    for (QLabel* l : {LABEL_EmailIp, LABEL_FtpIp}) l->setText(siLang1.q("IP"));
    LABEL_EmailSenderAddress->setText(siLang1.q("Sender's E-Mail Address"));
    LABEL_EmailSmtpAuth->setText(siLang1.q("SMTP Authorization"));
    for (QLabel* l : {LABEL_EmailUserName, LABEL_UserName}) l->setText(siLang1.q("User Name"));
    for (QLabel* l : {LABEL_EmailPassword, LABEL_FtpPasswd}) l->setText(siLang1.q("Password"));
    LABEL_FtpPassive->setText(siLang1.q("Passive Mode"));
    LABEL_SmsBaudrate->setText(siLang1.q("Baudrate"));
    LABEL_BaudrateUnit->setText(siLang1.q("bits/sec"));
    LABEL_ComPort->setText(siLang1.q("COM Port"));
    // No layout manages these labels, so each must be resized to its new text or a longer
    // translation would be cut off. LABEL_ComPortView is not in the list: it has a width of its
    // own and shows a value, not a caption.
    for (QLabel* l : {LABEL_DiNo, LABEL_DiStatus, LABEL_DoNo, LABEL_DoStatus, LABEL_DoDuration, LABEL_EmailIp,
                      LABEL_EmailSenderAddress, LABEL_EmailSmtpAuth, LABEL_EmailUserName, LABEL_EmailPassword,
                      LABEL_FtpIp, LABEL_UserName, LABEL_FtpPasswd, LABEL_FtpPassive, LABEL_SmsBaudrate,
                      LABEL_BaudrateUnit, LABEL_ComPort})
        l->adjustSize();
    BitBtn1->setText(siLang1.q("OK"));
    BitBtn2->setText(siLang1.q("Cancel"));
}

// The setup object hands out the record's address as a number. The result is null without a setup
// object, after a failed call, or when the address stays 0, so every caller tests it. It is not
// cached, and callers do not own it.
_ALARM* TFORM_K7RSUI4AlarmConfig::Alarm() const {
    long address = 0;
    if (!m_setup || FAILED(m_setup->get_AlarmConfig(&address))) return nullptr;
    return reinterpret_cast<_ALARM*>(address);
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window, and must not reload the controls over the user's edits. For the same reason shown_ stays
// set: showing the same object again keeps the controls as they were left.
void TFORM_K7RSUI4AlarmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    BuildRows();
    ShowConfig();
}

// Clearing first makes the method repeatable. When there is no record it leaves no rows at all,
// and the row loops of the other methods then have nothing to do.
void TFORM_K7RSUI4AlarmConfig::BuildRows() {
    DeleteRows();
    _ALARM* alarm = Alarm();
    if (!alarm) return;
    const DI_DATA& di = alarm->DiData;
    QWidget* diRows = SCROLLBOX_Di->widget();
    const int inputs = AlarmConfigRows(di.MaxDiCount, di.SetCount, di.Set);
    for (int i = 0; i < inputs; ++i) {
        // Rows are 25 pixels apart, so row 0 sits at y 10 and row 3 at 85. The label goes 3 pixels
        // lower to line up with the text of its combo box.
        const int y = 10 + 25 * i;
        const QString no = QString::number(di.Set[i].No);
        auto* label = ui::Label(diRows, qPrintable("PANEL_Di" + no), no, 8, y + 3);
        m_LabelDi.push_back(label);
        m_ComboBoxDiStatus.push_back(ui::List(diRows, qPrintable("COMBOBOX_DiStatus" + no), 72, y));
    }
    // The height follows the row count: 4 inputs need 120 pixels, while 15 need 395, more than the
    // 380 of the scroll box, so the list then scrolls.
    diRows->resize(600, 20 + 25 * inputs);

    const DO_DATA& dout = alarm->DoData;
    QWidget* doRows = SCROLLBOX_Do->widget();
    const int outputs = AlarmConfigRows(dout.MaxDoCount, dout.SetCount, dout.Set);
    for (int j = 0; j < outputs; ++j) {
        const int y = 10 + 25 * j;
        const int number = dout.Set[j].No;
        const QString no = QString::number(number);
        m_LabelDo.push_back(ui::Label(doRows, qPrintable("PANEL_Do" + no), no, 8, y + 3));
        QComboBox* status = ui::List(doRows, qPrintable("COMBOBOX_DoStatus" + no), 72, y);
        // The row's position, not the DO's number: the DVR's numbers need
        // not run 1..n.
        status->setProperty("Tag", number);
        status->setProperty("row", j);
        // The connection ends with the combo box that sends the signal, so DeleteRows needs no
        // disconnect and the captured pointer cannot outlive its row.
        connect(status, &QComboBox::currentIndexChanged, this, [this, status] { COMBOBOX_DoStatusChange(status); });
        m_ComboBoxDoStatus.push_back(status);
        m_ComboBoxDoDuration.push_back(ui::List(doRows, qPrintable("COMBOBOX_DoDuration" + no), 280, y));
    }
    doRows->resize(600, 20 + 25 * outputs);
}

// Leaves the vectors empty as well as deleting the widgets, since other methods take the vector
// sizes as the number of live rows.
void TFORM_K7RSUI4AlarmConfig::DeleteRows() {
    // The lists are visited by address so that clear() empties the members themselves and not
    // copies of them.
    for (auto* list : {&m_LabelDi, &m_LabelDo}) {
        for (QLabel* l : *list) delete l;
        list->clear();
    }
    for (auto* list : {&m_ComboBoxDiStatus, &m_ComboBoxDoStatus, &m_ComboBoxDoDuration}) {
        for (QComboBox* b : *list) delete b;
        list->clear();
    }
}

// Overwrites whatever the controls hold. The loops run over the rows that were built and index the
// record's sets without checking again, so after the record's sets or counts change, BuildRows
// must come first.
void TFORM_K7RSUI4AlarmConfig::ShowConfig() {
    _ALARM* alarm = Alarm();
    if (!alarm) return;
    const DI_DATA& di = alarm->DiData;
    const QStringList diItems = AlarmConfigItems(di.StatDesc, di.StatDescCount);
    for (std::size_t i = 0; i < m_ComboBoxDiStatus.size(); ++i) {
        m_LabelDi[i]->setText(QString::number(di.Set[i].No));
        m_LabelDi[i]->adjustSize();
        ui::Fill(m_ComboBoxDiStatus[i], diItems, di.Set[i].StatusIndex);
    }

    const DO_DATA& dout = alarm->DoData;
    const QStringList doItems = AlarmConfigItems(dout.StatDesc, dout.StatDescCount);
    const QStringList durations = AlarmConfigItems(dout.DurationDesc, dout.DurationDescCount);
    for (std::size_t j = 0; j < m_ComboBoxDoStatus.size(); ++j) {
        ui::Fill(m_ComboBoxDoStatus[j], doItems, dout.Set[j].StatusIndex);
        ui::Fill(m_ComboBoxDoDuration[j], durations, dout.Set[j].DurationIndex);
        // Visibility is set here directly because a combo box signals only a change of index;
        // refilling a list that ends on the same index need not reach the handler. Status 1 shows
        // the duration, 0 hides it, and any other value, -1 included, leaves it as it is.
        const int status = m_ComboBoxDoStatus[j]->currentIndex();
        if (status == 1) m_ComboBoxDoDuration[j]->show();
        if (status == 0) m_ComboBoxDoDuration[j]->hide();
    }

    const EMAIL_DATA& email = alarm->Email;
    EDIT_EmailIp->setText(steps::FieldText(email.Ip));
    EDIT_EmailSenderAddress->setText(steps::FieldText(email.Sender));
    ui::Fill(COMBOBOX_EmailSmtpAuth, AlarmConfigItems(email.EmailDesc, email.EmailDescCount), email.StatusIndex);
    // Called explicitly so that the panel matches the list even when filling it caused no index
    // change.
    COMBOBOX_EmailSmtpAuthChange();
    EDIT_EmailUserName->setText(steps::FieldText(email.User));
    EDIT_EmailPasswd->setText(steps::FieldText(email.Passwd));

    const FTP_DATA& ftp = alarm->Ftp;
    EDIT_FtpIp->setText(steps::FieldText(ftp.Ip));
    EDIT_FtpUserName->setText(steps::FieldText(ftp.User));
    EDIT_FtpPasswd->setText(steps::FieldText(ftp.Passwd));
    QStringList passive;
    // Only exact "Disable" and "Enable" are translated; other entries pass through as the DVR sent
    // them. Each entry yields one item in the same place, so StatusIndex still points at the right
    // one: in a list of Disable, Enable, index 1 shows the word for Enable.
    for (const QString& entry : steps::ListTexts(ftp.FtpDesc, ftp.FtpDescCount, 16)) {
        if (entry == "Disable")
            passive << siLang1.q("IDS_0");
        else if (entry == "Enable")
            passive << siLang1.q("IDS_1");
        else
            passive << entry;
    }
    ui::Fill(COMBOBOX_FtpPassive, passive, ftp.StatusIndex);

    const SMS_DATA& sms = alarm->Sms;
    ui::Fill(COMBOBOX_SmsBaudrate, AlarmConfigItems(sms.BaudRateDesc, sms.BaudRateDescCount), sms.BaudRateIndex);
    const QString port = steps::FieldText(sms.ComPort);
    // The port is for display only, and BitBtn1Click does not store it. Both spellings of the
    // disabled state are translated; any other text is shown unchanged.
    LABEL_ComPortView->setText(port == "Disable" || port == "disable" ? siLang1.q("IDS_0") : port);
}

// Index 1 shows the login panel and 0 hides it; with no selection (-1) or a further entry the
// panel keeps its state. Hiding does not clear the two fields.
void TFORM_K7RSUI4AlarmConfig::COMBOBOX_EmailSmtpAuthChange() {
    const int index = COMBOBOX_EmailSmtpAuth->currentIndex();
    if (index == 1) PANEL_SmtpAuth->show();
    if (index == 0) PANEL_SmtpAuth->hide();
}

// Finds the duration box through the row stored on the sender. The bounds check covers a signal
// that arrives while the rows are being built, since the duration box joins its vector after the
// status box is connected.
void TFORM_K7RSUI4AlarmConfig::COMBOBOX_DoStatusChange(QComboBox* sender) {
    const int row = sender->property("row").toInt();
    if (row < 0 || std::size_t(row) >= m_ComboBoxDoDuration.size()) return;
    if (sender->currentIndex() == 1) m_ComboBoxDoDuration[std::size_t(row)]->show();
    if (sender->currentIndex() == 0) m_ComboBoxDoDuration[std::size_t(row)]->hide();
}

// Copies the controls into the record in memory without checking their contents, and has no effect
// when the record is missing.
void TFORM_K7RSUI4AlarmConfig::BitBtn1Click() {
    _ALARM* alarm = Alarm();
    if (!alarm) return;
    DI_DATA& di = alarm->DiData;
    // The row count is worked out again because the record may differ from the one the rows were
    // built from. Storing stops at the smaller number: with 8 rows on screen and 4 now described,
    // only the first 4 are written.
    const std::size_t inputs = std::size_t(AlarmConfigRows(di.MaxDiCount, di.SetCount, di.Set));
    for (std::size_t i = 0; i < m_ComboBoxDiStatus.size() && i < inputs; ++i)
        di.Set[i].StatusIndex = AlarmConfigChoice(m_ComboBoxDiStatus[i], di.Set[i].StatusIndex);

    DO_DATA& dout = alarm->DoData;
    const std::size_t outputs = std::size_t(AlarmConfigRows(dout.MaxDoCount, dout.SetCount, dout.Set));
    for (std::size_t j = 0; j < m_ComboBoxDoStatus.size() && j < outputs; ++j) {
        dout.Set[j].StatusIndex = AlarmConfigChoice(m_ComboBoxDoStatus[j], dout.Set[j].StatusIndex);
        // A hidden duration box still has its current index, so switching an output off does not
        // lose the hold time chosen for it.
        dout.Set[j].DurationIndex = AlarmConfigChoice(m_ComboBoxDoDuration[j], dout.Set[j].DurationIndex);
    }

    EMAIL_DATA& email = alarm->Email;
    steps::SetField(email.Ip, EDIT_EmailIp->text());
    steps::SetField(email.Sender, EDIT_EmailSenderAddress->text());
    email.StatusIndex = AlarmConfigChoice(COMBOBOX_EmailSmtpAuth, email.StatusIndex);
    steps::SetField(email.User, EDIT_EmailUserName->text());
    steps::SetField(email.Passwd, EDIT_EmailPasswd->text());

    FTP_DATA& ftp = alarm->Ftp;
    steps::SetField(ftp.Ip, EDIT_FtpIp->text());
    steps::SetField(ftp.User, EDIT_FtpUserName->text());
    steps::SetField(ftp.Passwd, EDIT_FtpPasswd->text());
    ftp.StatusIndex = AlarmConfigChoice(COMBOBOX_FtpPassive, ftp.StatusIndex);

    // The baud rate is the one SMS value the user can change here; the rest of that part of the
    // record is left alone.
    alarm->Sms.BaudRateIndex = AlarmConfigChoice(COMBOBOX_SmsBaudrate, alarm->Sms.BaudRateIndex);
}
