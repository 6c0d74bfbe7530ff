// The alarm notice page both generations share (page 3): the senders' mail
// server, FTP server and SMS settings, and the notice list whose Add, Modify
// and Delete run the generation's notice dialog. The generations differ in
// how the dialog's sources are hidden and how a stored mark selects a panel
// (TDVRRemoteSetupAlarm.cpp, TDVRRemoteSetup2Alarm.cpp).
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <mutex>

#include "controls/Dialogs.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup3/AlarmNoticeDialog.h"
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"
#include "qenodvr-client/RemoteSetup3/TypedLimits.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace alarm = remotesetup3::alarm;
namespace filters = qenodvr::setupfilters;

// What GetAlarm leaves behind when the sender lacks the attribute: it
// reports success either way.
const std::string kAlarmSenderUnread = std::string("\x01") + "unread";

// The order matches the header labels set in BuildAlarmSheet. Loops there and in FillAlarmList run
// from kAlarmColNumber through kAlarmColSysWarn, so a column placed after the last one would miss
// their alignment and sizing. kAlarmColNo carries the zero-based index and kAlarmColNumber the
// one-based number the buttons read back.
enum AlarmListColumn { kAlarmColNo, kAlarmColNumber, kAlarmColCamera, kAlarmColDi, kAlarmColSysErr, kAlarmColSysWarn };

// A null name leaves the object name unset so that the caller can build one, as the octet labels
// do. Plain text format keeps Qt from reading markup characters in a caption as rich text.
QLabel* AlarmPageLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w = 110) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

// Every edit gets both a length limit and an input filter. The rule belongs to the field's kind:
// server addresses use kHost, while users, passwords, the directory and the sender use kMail.
QLineEdit* AlarmPageEdit(QWidget* parent, const char* name, int x, int y, int w, int maxChars, filters::Rule rule,
                         bool password = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 22);
    if (password) edit->setEchoMode(QLineEdit::Password);
    remotesetup3::LimitTyping(edit, maxChars);
    filters::BindFilter(edit, rule);
    return edit;
}

QStringList AlarmBaudItems(const std::vector<std::string>& rates) {
    QStringList items;
    for (const std::string& r : rates) items << QString::fromStdString(r);
    return items;
}

}  // namespace

// Creates the page's widgets on TabSheet4, which owns them as their Qt parent, and wires the
// handlers. Nothing is read from the DVR here; TabSheet4Show fills the values in later.
void RemoteSetup3Frame::BuildAlarmSheet() {
    static std::once_flag once;
    // The texts are registered once per process, however many frames are built. This has to come
    // before the siLang1.q lookups further down, which ask for these keys.
    std::call_once(once, [] {
        for (const char* formClass : {"TDVRRemoteSetup", "TDVRRemoteSetup2"}) {
            platform::RegisterTexts(formClass, {{"Add Alarm Notice", "Add Alarm Notice"},
                                                {"Modify Alarm Notice", "Modify Alarm Notice"}});
        }
        // The two captions the generations word differently.
        platform::RegisterTexts("TDVRRemoteSetup", {{"SMTP Authorization", "SMTP Authorization"},
                                                    {"Sender's Email Address", "Sender's Email Address"}});
        // The key is the same for both form classes and only the shown text differs, so the code
        // that sets the captions needs no test for the generation.
        platform::RegisterTexts("TDVRRemoteSetup2", {{"SMTP Authorization", "Authorization SMTP"},
                                                     {"Sender's Email Address", "Sender Email Address"}});
    });
    QWidget* s = TabSheet4;
    QFont bold = s->font();
    bold.setBold(true);
    Label74 = AlarmPageLabel(s, "Label74", "Mail Server", 12, 10, 200);
    Label74->setFont(bold);
    Label75 = AlarmPageLabel(s, "Label75", "IP", 24, 36, 90);
    EDIT_emailsrvip = AlarmPageEdit(s, "EDIT_emailsrvip", 190, 34, 180, 255, filters::Rule::kHost);
    CHECKBOX_SMTP = new QCheckBox(siLang1.q("SMTP Authorization"), s);
    CHECKBOX_SMTP->setObjectName("CHECKBOX_SMTP");
    CHECKBOX_SMTP->setGeometry(24, 60, 220, 22);
    // clicked fires for the operator's clicks but not for setChecked, so ShowAlarmSender has to
    // call CHECKBOX_SMTPClick itself after it sets the box.
    connect(CHECKBOX_SMTP, &QCheckBox::clicked, this, [this] { CHECKBOX_SMTPClick(); });
    AlarmPageLabel(s, "LABEL_SMTPUser", "Username", 40, 88, 140);
    EDIT_SMTPUser = AlarmPageEdit(s, "EDIT_SMTPUser", 190, 86, 180, 40, filters::Rule::kMail);
    AlarmPageLabel(s, "LABEL_SMTPPassword", "Password", 40, 114, 140);
    EDIT_SMTPPassword = AlarmPageEdit(s, "EDIT_SMTPPassword", 190, 112, 180, 20, filters::Rule::kMail, true);
    AlarmPageLabel(s, "LABEL_Sender", "", 24, 140, 165)->setText(siLang1.q("Sender's Email Address"));
    EDIT_Sender = AlarmPageEdit(s, "EDIT_Sender", 190, 138, 180, 80, filters::Rule::kMail);

    Label82 = AlarmPageLabel(s, "Label82", "FTP Server", 400, 10, 200);
    Label82->setFont(bold);
    Label83 = AlarmPageLabel(s, "Label83", "IP", 412, 36, 90);
    EDIT_ftpip = AlarmPageEdit(s, "EDIT_ftpip", 520, 34, 220, 255, filters::Rule::kHost);
    AlarmPageLabel(s, "LABEL_FTPUser", "Username", 412, 62, 100);
    EDIT_FTPUser = AlarmPageEdit(s, "EDIT_FTPUser", 520, 60, 220, 40, filters::Rule::kMail);
    AlarmPageLabel(s, "LABEL_FTPPassword", "Password", 412, 88, 100);
    EDIT_FTPPassword = AlarmPageEdit(s, "EDIT_FTPPassword", 520, 86, 220, 20, filters::Rule::kMail, true);
    AlarmPageLabel(s, "LABEL_FTPDir", "Directory", 412, 114, 100);
    EDIT_FTPDir = AlarmPageEdit(s, "EDIT_FTPDir", 520, 112, 220, 199, filters::Rule::kMail);
    CHECKBOX_PassiveMode = new QCheckBox("Passive Mode", s);
    CHECKBOX_PassiveMode->setObjectName("CHECKBOX_PassiveMode");
    CHECKBOX_PassiveMode->setGeometry(412, 140, 200, 22);
    // Stays hidden until TabSheet4Show finds an API version of at least kLongBaudListFromApi.
    CHECKBOX_PassiveMode->hide();

    AlarmPageLabel(s, "LABEL_SMS", "SMS", 12, 172, 100)->setFont(bold);
    AlarmPageLabel(s, "LABEL_Baudrate", "Baudrate", 24, 198, 100);
    COMBOBOX_SMSBaud = new QComboBox(s);
    COMBOBOX_SMSBaud->setObjectName("COMBOBOX_SMSBaud");
    COMBOBOX_SMSBaud->setGeometry(190, 196, 110, 24);
    // The page starts with the short list. TabSheet4Show recognises it by its count of 3, so a
    // change in the length of ShortBaudRates must be matched there.
    COMBOBOX_SMSBaud->addItems(AlarmBaudItems(alarm::ShortBaudRates()));
    COMBOBOX_SMSBaud->setCurrentIndex(0);
    AlarmPageLabel(s, "LABEL_BaudUnit", "bits/sec", 306, 198, 80);
    AlarmPageLabel(s, "LABEL_Subject", "Subject", 24, 226, 100);
    MEMO_Subject = new QPlainTextEdit(s);
    MEMO_Subject->setObjectName("MEMO_Subject");
    MEMO_Subject->setGeometry(190, 224, 300, 44);
    MEMO_Subject->setTabChangesFocus(true);
    remotesetup3::BindMemo(MEMO_Subject, filters::Rule::kMemo, 50);

    // The octet arrows of an address editor the page never shows: the
    // server addresses are typed whole.
    for (int i = 0; i < 4; ++i) {
        // Each pass fills one slot of the SMTP arrays and one of the FTP arrays. Object names
        // count from 1 and the slots from 0, so i = 2 puts UPDOWN_FTP3 and LABEL_FTP3 into slot 2.
        for (auto [list, labels, kind] : {std::tuple{&UPDOWN_SMTP, &LABEL_SMTP, "SMTP"},
                                          std::tuple{&UPDOWN_FTP, &LABEL_FTP, "FTP"}}) {
            auto* label = AlarmPageLabel(s, nullptr, "192", 0, 0, 30);
            label->setObjectName(QString("LABEL_%1%2").arg(kind).arg(i + 1));
            label->hide();
            auto* updown = new controls::UpDown(s);
            updown->setObjectName(QString("UPDOWN_%1%2").arg(kind).arg(i + 1));
            updown->SetRange(0, 255);
            updown->Wrap = true;
            updown->SetPosition(1);
            BindLabelUpDown(updown);
            updown->hide();
            (*list)[std::size_t(i)] = updown;
            (*labels)[std::size_t(i)] = label;
        }
    }

    BUTTON_AddAlarm = new QPushButton("Add", s);
    BUTTON_AddAlarm->setObjectName("BUTTON_AddAlarm");
    BUTTON_AddAlarm->setGeometry(12, 282, 100, 28);
    connect(BUTTON_AddAlarm, &QPushButton::clicked, this, [this] { BUTTON_AddAlarmClick(); });
    BUTTON_ModifyAlarm = new QPushButton("Modify", s);
    BUTTON_ModifyAlarm->setObjectName("BUTTON_ModifyAlarm");
    BUTTON_ModifyAlarm->setGeometry(120, 282, 100, 28);
    connect(BUTTON_ModifyAlarm, &QPushButton::clicked, this, [this] { BUTTON_ModifyAlarmClick(); });
    BUTTON_DelAlarm = new QPushButton("Delete", s);
    BUTTON_DelAlarm->setObjectName("BUTTON_DelAlarm");
    BUTTON_DelAlarm->setGeometry(228, 282, 100, 28);
    connect(BUTTON_DelAlarm, &QPushButton::clicked, this, [this] { BUTTON_DelAlarmClick(); });

    LISTVIEW_Alarm = new QTreeWidget(s);
    LISTVIEW_Alarm->setObjectName("LISTVIEW_Alarm");
    LISTVIEW_Alarm->setGeometry(12, 318, 740, 200);
    LISTVIEW_Alarm->setRootIsDecorated(false);
    LISTVIEW_Alarm->setIndentation(0);
    LISTVIEW_Alarm->setUniformRowHeights(true);
    LISTVIEW_Alarm->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_Alarm->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_Alarm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Alarm->setHeaderLabels({"NO.", "Alarm No.", "Camera", "DI", "SysError", "Sys Warming"});
    QHeaderView* header = LISTVIEW_Alarm->header();
    header->setStretchLastSection(false);
    // The lower minimum must be set before the resize below. Qt bounds a section's size by the
    // header's minimum, which would otherwise keep the index column wider than one pixel.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(kAlarmColNo, QHeaderView::Fixed);
    header->resizeSection(kAlarmColNo, 1);
    for (int c = kAlarmColNumber; c <= kAlarmColSysWarn; ++c) {
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        LISTVIEW_Alarm->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
}

// All the octet arrows share one set of handlers. The sender argument tells them apart, so no
// handler needs to know which octet it serves.
void RemoteSetup3Frame::BindLabelUpDown(controls::UpDown* updown) {
    updown->OnChanging = [this](QObject* sender, bool& allow) { UPDOWN_SMTP1Changing(sender, allow); };
    updown->OnMouseDown = [this](QObject* sender, controls::MouseButton b, controls::ShiftState s, int x, int y) {
        UPDOWN_SMTP1MouseDown(sender, b, s, x, y);
    };
    updown->OnMouseUp = [this](QObject* sender, controls::MouseButton b, controls::ShiftState s, int x, int y) {
        UPDOWN_SMTP1MouseUp(sender, b, s, x, y);
    };
}

// The allow flag is left as it came, so this handler never refuses a step; it only brings the
// label up to date.
void RemoteSetup3Frame::UPDOWN_SMTP1Changing(QObject* sender, bool&) { controls::UpDown::ShowPositionInLabel(sender); }

void RemoteSetup3Frame::UPDOWN_SMTP1MouseDown(QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
    controls::UpDown::ShowPositionInLabel(sender);
}

void RemoteSetup3Frame::UPDOWN_SMTP1MouseUp(QObject* sender, controls::MouseButton, controls::ShiftState, int, int) {
    controls::UpDown::ShowPositionInLabel(sender);
}

// ---- the page ----

void RemoteSetup3Frame::TabSheet4Show() {
    // Tabs and Save are switched off before the page is read, so the operator can't change page or
    // save while the fields are half filled.
    PAGECONTROL_Main->setEnabled(false);
    BUTTON_Save->setEnabled(false);
    if (m_loadState == 4 && m_apiVersion >= alarm::kLongBaudListFromApi) {
        // A count of 3 means the short list is still in place, so later shows don't rebuild the
        // list and drop its selection. Index -1 leaves no rate chosen until ShowAlarmSender finds
        // the DVR's rate in the new list.
        if (COMBOBOX_SMSBaud->count() == 3) {
            COMBOBOX_SMSBaud->clear();
            COMBOBOX_SMSBaud->addItems(AlarmBaudItems(alarm::LongBaudRates()));
            COMBOBOX_SMSBaud->setCurrentIndex(-1);
        }
        CHECKBOX_PassiveMode->show();
        // Read here because ShowAlarmSender does nothing for kPassiveMode. It has to come before
        // that call: if the read fails, ShowAlarmSender's closing loop then records the unticked
        // box as "0", and WriteAlarmSenders sends the setting only after it is ticked.
        const std::optional<std::string> passive = ReadAlarmSender(alarm::SenderField::kPassiveMode);
        CHECKBOX_PassiveMode->setChecked(passive && alarm::TextValue(*passive) != 0);
    }
    // The frame may be destroyed during SwitchPage, so the guarded pointer is tested before
    // another member is touched.
    QPointer<RemoteSetup3Frame> self(this);
    SwitchPage(3);
    if (!self) return;
    if (m_loadState == 4) {
        ShowAlarmSender();
        ListAlarmNotices();
    }
    EndPageShow();
    if (!m_closing) TabSheet4->setFocus();
}

// Returns the stored text, or nothing when the call fails or the marker comes back unchanged.
// Presetting the marker is what separates a missing attribute from an empty one: an empty answer
// counts as read. Each call also updates alarmSenderUnread_, on which WriteAlarmSenders depends.
std::optional<std::string> RemoteSetup3Frame::ReadAlarmSender(alarm::SenderField field) {
    const alarm::SenderAttribute a = alarm::SenderOf(field);
    std::string value = kAlarmSenderUnread;
    if (FAILED(RemoteSetup1->GetAlarm(a.type, a.attr, &value)) || value == kAlarmSenderUnread) {
        alarmSenderUnread_.insert(int(field));
        return std::nullopt;
    }
    alarmSenderUnread_.erase(int(field));
    return value;
}

// Fills the page from the DVR in SenderReadOrder, then notes what the widgets hold for each field
// that could not be read. An unread text field is shown empty and an unread SMTP flag unticked.
void RemoteSetup3Frame::ShowAlarmSender() {
    using F = alarm::SenderField;
    // Cleared first so that a rate kept from an earlier show can't be written back after this one.
    alarmBaudKept_.reset();
    for (const alarm::SenderAttribute& a : alarm::SenderReadOrder()) {
        const std::optional<std::string> read = ReadAlarmSender(a.field);
        const QString text = QString::fromStdString(read.value_or(std::string()));
        switch (a.field) {
        case F::kMailServer: EDIT_emailsrvip->setText(text); break;
        case F::kFtpServer: EDIT_ftpip->setText(text); break;
        case F::kSmtp:
            CHECKBOX_SMTP->setChecked(read && alarm::TextValue(*read) != 0);
            // Brings the user and password edits in line with the box, since setChecked alone does
            // not run the click handler.
            CHECKBOX_SMTPClick();
            break;
        case F::kSmtpUser: EDIT_SMTPUser->setText(text); break;
        case F::kSmtpPassword: EDIT_SMTPPassword->setText(text); break;
        case F::kFtpUser: EDIT_FTPUser->setText(text); break;
        case F::kFtpPassword: EDIT_FTPPassword->setText(text); break;
        case F::kFtpDir: EDIT_FTPDir->setText(text); break;
        case F::kBaudRate: {
            // An unread rate leaves the combo as it stands. On a fresh short list that is entry 0,
            // which the closing loop records and WriteAlarmSenders therefore holds back. With no
            // choice and no kept rate there is no value at all, so nothing is recorded or sent
            // until the operator picks one.
            if (!read) break;
            const int at = COMBOBOX_SMSBaud->findText(text, Qt::MatchExactly);
            // A rate the list does not offer is shown as no choice and goes
            // back as the DVR gave it until the operator picks one.
            if (at < 0) alarmBaudKept_ = *read;
            COMBOBOX_SMSBaud->setCurrentIndex(at);
            break;
        }
        case F::kSubject: remotesetup3::SetMemoText(MEMO_Subject, text); break;
        case F::kSender: EDIT_Sender->setText(text); break;
        case F::kPassiveMode: break;
        }
    }
    // This must follow the loop above, because it records the widgets' final contents. They are
    // taken through AlarmSenderValue, the same conversion WriteAlarmSenders compares with, so an
    // untouched field matches exactly.
    alarmSenderFilled_.clear();
    for (int field : alarmSenderUnread_) {
        if (std::optional<std::string> v = AlarmSenderValue(alarm::SenderField(field))) alarmSenderFilled_[field] = *v;
    }
}

// Turns a field's widget into the text that would be sent: edits as typed, check boxes as "1" or
// "0". An empty edit still yields a value, an empty string. Among the listed fields only the baud
// rate can yield nothing, when no entry is chosen and no rate was kept.
std::optional<std::string> RemoteSetup3Frame::AlarmSenderValue(alarm::SenderField field) const {
    using F = alarm::SenderField;
    auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
    auto flag = [](const QCheckBox* b) { return std::string(b->isChecked() ? "1" : "0"); };
    switch (field) {
    case F::kMailServer: return text(EDIT_emailsrvip);
    case F::kFtpServer: return text(EDIT_ftpip);
    case F::kSmtp: return flag(CHECKBOX_SMTP);
    case F::kSmtpUser: return text(EDIT_SMTPUser);
    case F::kSmtpPassword: return text(EDIT_SMTPPassword);
    case F::kSender: return text(EDIT_Sender);
    case F::kFtpUser: return text(EDIT_FTPUser);
    case F::kPassiveMode: return flag(CHECKBOX_PassiveMode);
    case F::kFtpPassword: return text(EDIT_FTPPassword);
    case F::kFtpDir: return text(EDIT_FTPDir);
    case F::kBaudRate:
        if (COMBOBOX_SMSBaud->currentIndex() >= 0) return COMBOBOX_SMSBaud->currentText().toStdString();
        return alarmBaudKept_;
    case F::kSubject: return MEMO_Subject->toPlainText().toStdString();
    }
    return std::nullopt;
}

// Sends the page's contents in the order SenderWriteOrder gives for this API version. A field that
// was read goes back even if unchanged; one that was not read is held back until it differs from
// what the page first showed.
void RemoteSetup3Frame::WriteAlarmSenders() {
    if (m_loadState != 4) return;
    for (const alarm::SenderAttribute& a : alarm::SenderWriteOrder(m_apiVersion)) {
        const std::optional<std::string> value = AlarmSenderValue(a.field);
        if (!value) continue;
        // A setting the DVR did not have goes to it only once the operator
        // gave it one.
        if (alarmSenderUnread_.count(int(a.field))) {
            // An unread user name, for instance, is shown and recorded as empty. Left empty it is
            // skipped, and typing "ops" makes the texts differ so that it is sent. Typing and then
            // erasing it counts as untouched again.
            const auto filled = alarmSenderFilled_.find(int(a.field));
            if (filled != alarmSenderFilled_.end() && filled->second == *value) continue;
        }
        RemoteSetup1->SetAlarm(a.type, a.attr, *value);
    }
}

// Enables the SMTP user and password only while authorization is ticked. The background is set for
// every palette group, so the grey shows in the disabled state too. The text in the edits stays
// and is still written by WriteAlarmSenders.
void RemoteSetup3Frame::CHECKBOX_SMTPClick() {
    const bool on = CHECKBOX_SMTP->isChecked();
    for (QLineEdit* edit : {EDIT_SMTPUser, EDIT_SMTPPassword}) {
        edit->setEnabled(on);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::All, QPalette::Base, on ? QColor(Qt::white) : QColor(0xD4, 0xD0, 0xC8));
        edit->setPalette(palette);
    }
}

int RemoteSetup3Frame::AlarmDiCount() {
    long di = 0;
    long dout = 0;
    // A count the DVR does not give is no input at all.
    if (FAILED(RemoteSetup1->GetDIDO(&di, &dout))) return 0;
    // The result bounds indexes into arrays of kSources panels, so a larger count is cut to
    // kSources and a negative one becomes 0. Clamping as long first also keeps the conversion to
    // int in range.
    return int(std::clamp<long>(di, 0, alarm::kSources));
}

// Rebuilds the list from the DVR and returns the sources in use. The same used object goes to
// every ListNotice call, so the result covers all notices, including one that is about to be
// modified.
alarm::UsedSources RemoteSetup3Frame::FillAlarmList() {
    alarm::UsedSources used;
    LISTVIEW_Alarm->clear();
    long count = 0;
    // A failed count gives an empty list; the reset discards whatever the call may have left in
    // count.
    if (FAILED(RemoteSetup1->GetAlarmNoticeCount(&count))) count = 0;
    const int diCount = AlarmDiCount();
    // The value starts out empty, so an attribute that the call leaves untouched reaches
    // ListNotice as empty text.
    auto read = [this](long index, const char* attr) {
        std::string value;
        RemoteSetup1->GetAlarmNotice(index, attr, &value);
        return value;
    };
    for (long i = 0; i < count; ++i) {
        const alarm::NoticeRow row = alarm::ListNotice(int(i), read(i, "cam"), read(i, "di"), read(i, "syserr"),
                                                       read(i, "syswarn"), diCount, &used);
        auto* item = new QTreeWidgetItem(LISTVIEW_Alarm);
        // The DVR's position is i and the operator sees i + 1, so the first notice has 0 in the
        // hidden-width column and 1 under "Alarm No.". SelectedAlarmNumber reads the second, and
        // its callers subtract 1.
        item->setText(kAlarmColNo, QString::number(i));
        item->setText(kAlarmColNumber, QString::number(i + 1));
        item->setText(kAlarmColCamera, QString::fromStdString(row.camera));
        item->setText(kAlarmColDi, QString::fromStdString(row.di));
        item->setText(kAlarmColSysErr, row.sysErr ? "Y" : "N");
        item->setText(kAlarmColSysWarn, row.sysWarn ? "Y" : "N");
        for (int c = kAlarmColNumber; c <= kAlarmColSysWarn; ++c) item->setTextAlignment(c, Qt::AlignCenter);
    }
    // Selecting the first row gives Modify and Delete a target straight after a reload. With no
    // notices topLevelItem returns null and nothing is selected.
    if (QTreeWidgetItem* first = LISTVIEW_Alarm->topLevelItem(0)) {
        LISTVIEW_Alarm->setCurrentItem(first);
        first->setSelected(true);
    }
    return used;
}

// Takes away the sources that notices already use; slot n of each array stands for panel n. When a
// dialog is to be filled as well, this must run before FillAlarmDialog, which gives the edited
// notice its own sources back. The reverse order would take them again.
void RemoteSetup3Frame::TakeUsedSources(AlarmNoticeDialog& dialog, const alarm::UsedSources& used) {
    for (int n = 0; n < alarm::kSources; ++n) {
        if (used.camera[std::size_t(n)]) AlarmNoticeDialog::TakeSource(dialog.PANEL_MOTION[std::size_t(n)]);
        if (used.di[std::size_t(n)]) AlarmNoticeDialog::TakeSource(dialog.PANEL_DI[std::size_t(n)]);
    }
    if (used.sysErr) dialog.CHECKBOX_Syserr->setEnabled(false);
    if (used.sysWarn) dialog.CHECKBOX_Syswarn->setEnabled(false);
}

// Loads the notice at the zero-based position into the dialog. Since used also counts this
// notice's own sources, a set mark here overrides used, while an unset mark on a used source means
// that another notice holds it. Attributes that fail to read are remembered for SaveAlarmNotice.
void RemoteSetup3Frame::FillAlarmDialog(AlarmNoticeDialog& dialog, int position, const alarm::UsedSources& used,
                                        alarm::MarkReading reading) {
    alarmNoticeUnread_.clear();
    auto read = [&](const char* attr) -> std::optional<std::string> {
        std::string value;
        if (FAILED(RemoteSetup1->GetAlarmNotice(position, attr, &value))) {
            alarmNoticeUnread_.insert(attr);
            return std::nullopt;
        }
        return value;
    };
    if (const std::optional<std::string> duration = read("duration")) {
        // The up-down needs a number while the label takes the DVR's text as it came. The label is
        // set last so that this text is what remains shown.
        dialog.UPDOWN_Duration->SetPosition(int(alarm::TextValue(*duration)));
        dialog.LABEL_Duration->setText(QString::fromStdString(*duration));
    }
    auto sources = [&](const char* attr, const std::array<controls::TogglePanel*, alarm::kSources>& panels,
                       const std::array<bool, alarm::kSources>& taken, int limit) {
        const std::optional<std::string> marks = read(attr);
        if (!marks) return;
        // The smallest of the three bounds wins: 8 marks with a DI limit of 4 touch only the first
        // four panels. Panels beyond the marks keep the state the dialog already had.
        const int n = std::min<int>({alarm::kSources, limit, int(marks->size())});
        for (int i = 0; i < n; ++i) {
            const char mark = (*marks)[std::size_t(i)];
            // Every panel within range is freed first and the test below may take it again, so the
            // order matters. Selection depends on the generation's reading of the mark, but
            // whether the source belongs to this notice is decided by MarkOn alone.
            AlarmNoticeDialog::FreeSource(panels[std::size_t(i)], alarm::MarkSelects(mark, reading));
            // Another notice's source stays taken.
            if (taken[std::size_t(i)] && !alarm::MarkOn(std::string_view(&mark, 1)))
                AlarmNoticeDialog::TakeSource(panels[std::size_t(i)]);
        }
    };
    sources("cam", dialog.PANEL_MOTION, used.camera, alarm::kSources);
    sources("di", dialog.PANEL_DI, used.di, AlarmDiCount());
    // If another notice holds the system source, the box ends up disabled and unticked. If this
    // notice holds it, taken is true as well, but the set mark enables the box again and ticks it.
    auto system = [&](const char* attr, QCheckBox* box, bool taken) {
        const std::optional<std::string> value = read(attr);
        if (taken) box->setEnabled(false);
        if (value && alarm::MarkOn(*value)) {
            box->setEnabled(true);
            box->setChecked(true);
        } else {
            box->setChecked(false);
        }
    };
    system("syserr", dialog.CHECKBOX_Syserr, used.sysErr);
    system("syswarn", dialog.CHECKBOX_Syswarn, used.sysWarn);
    // An attribute that can't be read unticks its box, and read has by then noted its name as
    // unread.
    for (auto [attr, box] : {std::pair{"ftp", dialog.CHECKBOX_FTP}, std::pair{"sms", dialog.CHECKBOX_SMS},
                             std::pair{"voicedialer", dialog.CHECKBOX_VoiceDialer},
                             std::pair{"mail", dialog.CHECKBOX_EMAIL}}) {
        const std::optional<std::string> value = read(attr);
        box->setChecked(value && alarm::MarkOn(*value));
    }
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        // The attribute names count from 1 and the edits from 0: mailto1 goes into EDIT_mailto[0].
        // A failed read leaves the edit as it was.
        if (const std::optional<std::string> v = read(("mailto" + n).c_str()))
            dialog.EDIT_mailto[std::size_t(i)]->setText(QString::fromStdString(*v));
        if (const std::optional<std::string> v = read(("smsto" + n).c_str()))
            dialog.EDIT_smsto[std::size_t(i)]->setText(QString::fromStdString(*v));
    }
    // Taken after every control is filled, and through the same NoticeWrites that SaveAlarmNotice
    // uses, so an unread attribute the operator doesn't touch compares equal there.
    alarmNoticeFilled_.clear();
    for (const auto& [attr, value] : alarm::NoticeWrites(dialog.Values())) {
        if (alarmNoticeUnread_.count(attr)) alarmNoticeFilled_[attr] = value;
    }
}

// Writes the current dialog to the notice at the zero-based position. It fetches the dialog
// through AlarmDialog, so it has to run before ForgetAlarmDialog. Modify leaves alarmNoticeFilled_
// holding the unread attributes; Add empties it, so a new notice gets every attribute.
void RemoteSetup3Frame::SaveAlarmNotice(int position) {
    AlarmNoticeDialog* dialog = AlarmDialog();
    if (!dialog || position < 0) return;
    for (const auto& [attr, value] : alarm::NoticeWrites(dialog->Values())) {
        // What the notice did not hold is written only once the operator
        // set it.
        const auto filled = alarmNoticeFilled_.find(attr);
        if (filled != alarmNoticeFilled_.end() && filled->second == value) continue;
        RemoteSetup1->SetAlarmNotice(position, attr, value);
    }
}

// Returns the one-based number of the selected row, or 0 when none is selected. Callers treat 0 as
// nothing to do.
int RemoteSetup3Frame::SelectedAlarmNumber() const {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_Alarm->selectedItems();
    if (selected.isEmpty()) return 0;
    return selected.front()->text(kAlarmColNumber).toInt();
}

void RemoteSetup3Frame::BUTTON_AddAlarmClick() {
    if (m_loadState != 4) return;
    // Exec waits for the operator, and the frame or the dialog may be destroyed meanwhile. Both
    // are therefore watched through guarded pointers and tested before use.
    QPointer<RemoteSetup3Frame> self(this);
    AlarmNoticeDialog* dialog = MakeAlarmDialog();
    if (!dialog) return;
    QPointer<AlarmNoticeDialog> guard(dialog);
    dialog->PANEL_Title->setText(siLang1.q("Add Alarm Notice"));
    dialog->SetLanguage(siLang1.language());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "36.1" hides the box and "1.36" does not.
    if (m_dvrVersion.rfind("36", 0) == 0) dialog->CHECKBOX_VoiceDialer->hide();
    const int rows = LISTVIEW_Alarm->topLevelItemCount();
    // The number is one past the last row's, so after rows 1 to 3 the dialog shows 4. It is only
    // for display; the notice is written to the index that AddAlarmNotice returns.
    const int number = rows == 0 ? 1 : LISTVIEW_Alarm->topLevelItem(rows - 1)->text(kAlarmColNumber).toInt() + 1;
    dialog->LABEL_No->setText(QString::number(number));
    // Clears what an earlier Modify left behind; otherwise SaveAlarmNotice could hold attributes
    // back from the new notice.
    alarmNoticeUnread_.clear();
    alarmNoticeFilled_.clear();
    PrepareNoticeDialog();
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    if (guard && result == QDialog::Accepted) {
        long index = -1;
        // A notice the setup object could not add has no place to write to.
        if (SUCCEEDED(RemoteSetup1->AddAlarmNotice(&index)) && index >= 0) SaveAlarmNotice(int(index));
    }
    // The list is read again after a cancel too. The frame forgets the dialog before it is
    // deleted, so no stale pointer stays behind, and deleting a guard that has become null does
    // nothing.
    ListAlarmNotices();
    ForgetAlarmDialog();
    delete guard.data();
}

void RemoteSetup3Frame::BUTTON_ModifyAlarmClick() {
    if (m_loadState != 4) return;
    // The number is taken before the dialog is made, so without a selection nothing is created
    // that would need cleaning up.
    const int number = SelectedAlarmNumber();
    if (number <= 0) return;
    QPointer<RemoteSetup3Frame> self(this);
    AlarmNoticeDialog* dialog = MakeAlarmDialog();
    if (!dialog) return;
    QPointer<AlarmNoticeDialog> guard(dialog);
    dialog->SetLanguage(siLang1.language());
    PrepareNoticeDialog();
    const int position = number - 1;
    dialog->LABEL_No->setText(QString::number(position + 1));
    FillNoticeDialog(position);
    dialog->PANEL_Title->setText(siLang1.q("Modify Alarm Notice"));
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    // The position comes back from the label: row 3 was opened as position 2, the label shows 3,
    // and 3 - 1 gives 2 again.
    if (guard && result == QDialog::Accepted) SaveAlarmNotice(dialog->LABEL_No->text().toInt() - 1);
    ListAlarmNotices();
    ForgetAlarmDialog();
    delete guard.data();
}

void RemoteSetup3Frame::BUTTON_DelAlarmClick() {
    if (m_loadState != 4) return;
    const int number = SelectedAlarmNumber();
    if (number <= 0) return;
    RemoteSetup1->DeleteAlarmNotice(number - 1);
    // Deleting a tree item also removes it from the list, and value(0) gives null if nothing is
    // selected any more. The reload then renumbers the rows: after notice 2 of 3 is deleted, the
    // former third one becomes 2.
    delete LISTVIEW_Alarm->selectedItems().value(0);
    ListAlarmNotices();
}
