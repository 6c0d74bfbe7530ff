// The alarm configuration dialog, the advanced event step with its frames,
// the DI-to-PTZ grid and preset dialog and the motion area frame, each a
// real window over a setup object loaded from the simulator, worked through
// keys and clicks; boxes and pickers run their own nested loops.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlarmFixtures.h"
#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmConfig.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventAdvance.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtz.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtzConfig.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmDeviceSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventActions.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventDo.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmMotionDetection.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "tovik/setup/RemoteSetup4.h"
#include "support/WaitFor.h"

namespace {

namespace steps = remotesetup4::alarm;

// Boxes and dialogs as the operator meets them: each is shown and runs its
// own nested loop; a dialog is answered by the next step (which may click
// its buttons), a box by OK.
class AlarmDialogStandIns final : public cmsmain::Dialogs {
public:
    using Step = std::function<void(QDialog&)>;
    AlarmDialogStandIns() { cmsmain::InstallDialogs(this); }
    ~AlarmDialogStandIns() override { cmsmain::InstallDialogs(nullptr); }

    // Keeps "caption: text" in `boxes`, which is why expected texts in the tests begin with
    // "Message: ". The call returns only after the box has closed, as it would for the caller in
    // the program.
    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) override {
        boxes.push_back(caption + ": " + text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        // Queued before exec(), because exec() blocks. The zero timer fires once the box's own
        // loop runs. With `box` as context the timer is dropped if the box is destroyed first.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    // Each run uses up one queued step and records the dialog's object name. With no step queued
    // the dialog is rejected, so an unexpected dialog shows up as a cancelled one and as an extra
    // entry in `runs`.
    int Exec(QDialog& dialog) override {
        runs.push_back(dialog.objectName().toStdString());
        Step step = [](QDialog& d) { d.reject(); };
        if (!steps.empty()) {
            step = std::move(steps.front());
            // Taken off the queue before the dialog runs, so a dialog opened from within this step
            // finds the next step at the front and not this one again.
            steps.pop_front();
        }
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            step(dialog);
            // A step that leaves the dialog open, for example because its OK was refused, would
            // keep exec() from ever returning. Rejecting here ends the loop, and the caller sees a
            // cancel.
            if (dialog.isVisible()) dialog.reject();
        });
        return dialog.exec();
    }

    std::vector<std::string> boxes;
    std::vector<std::string> runs;
    std::deque<Step> steps;
};

void Click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(7, w->height() / 2));
    QApplication::processEvents();
}
// Moves one entry per key press, so going from 0 to 4 sends four Downs and the box reports each
// change on the way. The index must exist in the list: past the last entry a Down no longer moves
// the box and the loop would not end.
void Choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
}
// Types character by character after emptying the field, so a filter tied to text changes runs on
// every keystroke, as it does for an operator. An empty text simply leaves the field cleared.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
template <typename T>
T* Named(QWidget* in, const QString& name) {
    T* w = in->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The four numbers by which the tests compare events. The running number, masks and PTZ settings
// are left out and are checked separately where they matter. Arguments count from 0, so camera 3
// is 2.
struct Ev {
    int sourceIndex;
    int sourceArg;
    int actionIndex;
    int actionArg;
    bool operator==(const Ev&) const = default;
};
// Lets a failed comparison print events as {source,arg,action,arg} where gtest would otherwise
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
    return os << "{" << e.sourceIndex << "," << e.sourceArg << "," << e.actionIndex << "," << e.actionArg << "}";
}

class AlarmDialogs : public ::testing::Test {
protected:
    // Starts a simulator on its own port and reads its setup into a new object. A second call
    // within a test replaces both, so rules fetched before it belong to the earlier setup. The
    // ASSERTs leave only this function, not the test.
    void Load(dvrsim::DeviceState state) {
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        setup = platform::MakeComObject<RemoteSetup4>();
        setup->ConnectTo("127.0.0.1", dvr->Port(), "admin", "admin");
        ASSERT_EQ(setup->Load(), S_OK);
    }
    // The setup hands out the address of its own structure, not a copy. Writing through this
    // pointer changes what the next dialog shows, and after an OK the tests read the written
    // values here.
    _ALARM* Alarm() const {
        long address = 0;
        setup->get_AlarmConfig(&address);
        return reinterpret_cast<_ALARM*>(address);
    }
    ALARM_RULE* Rule(int index) const {
        ALARM_RULE* rule = nullptr;
        setup->GetRuleByIndex(Alarm()->RuleSetData, index, &rule);
        return rule;
    }
    // A new rule of the named type, not yet in the model.
    ALARM_RULE* NewRule(const std::string& type) const {
        ALARM_RULE* rule = nullptr;
        setup->AllocAlarmNotice(Alarm()->RuleSetData, &rule);
        // The type is found by its text because its position in the list comes from the DVR. If no
        // text matches, the index stays as allocated; the check below then reports it, but the
        // rule is still returned.
        for (int i = 0; i < rule->RuleInfo.TypeDescCount; ++i)
            if (type == rule->RuleInfo.TypeDesc[i]) rule->RuleInfo.TypeIndex = i;
        EXPECT_EQ(steps::TypeName(*rule), type);
        return rule;
    }
    // A copy of the rule at `index`, as Modify hands it to the wizard.
    ALARM_RULE* CopyOf(int index) const {
        ALARM_RULE* copy = nullptr;
        setup->AllocAlarmNotice(Alarm()->RuleSetData, &copy);
        setup->CloneAlarmRule(Rule(index), copy);
        return copy;
    }
    // Keeps the order in which the set holds its events, so comparing the vectors checks order as
    // well as content.
    std::vector<Ev> EventsOf(const ALARM_RULE* rule) const {
        std::vector<Ev> out;
        for (const ALARM_EVENT* e : steps::Events(*setup, *rule))
            out.push_back({e->SourceIndex, e->SourceArg, e->ActionIndex, e->ActionArg});
        return out;
    }
    // Source positions depend on the rule type and the DVR, so the tests look them up by name. A
    // source the DVR does not offer gives -1.
    int Source(const ALARM_RULE* rule, const char* name) const { return steps::SourceIndexOf(*rule, name); }
    // Shows the step without exec(), so the test itself drives the buttons and reads result()
    // afterwards. The step gets the rule and the setup as plain pointers; both must outlive the
    // returned window. `api` is the version as a number, 700 for "7.00".
    std::unique_ptr<TFORM_K7RSUI4AlarmEventAdvance> Advance(ALARM_RULE* rule, int api) {
        auto step = std::make_unique<TFORM_K7RSUI4AlarmEventAdvance>(nullptr, "127.0.0.1", dvr->Port(), "admin",
                                                                      "admin", api, setup.get(), rule);
        step->show();
        QApplication::processEvents();
        return step;
    }

    AlarmDialogStandIns dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemoteSetup4> setup;
};

// ---- Character rules ----

TEST(AlarmTextRules, EachFieldKeepsItsCharactersAndMovesTheCaretItsWay) {
    struct Case {
        steps::TextRule rule;
        QString in;
        QString out;
        bool caretToEnd;
    };
    const Case cases[] = {
        {steps::TextRule::kAddress, "mail.dvr test", "mail.dvrtest", true},
        {steps::TextRule::kAddress, "a@b_c-1", "ab_c-1", true},
        {steps::TextRule::kAddress, "plain", "plain", true},
        {steps::TextRule::kAccount, "guard@dvr.test", "guard@dvr.test", true},
        {steps::TextRule::kAccount, "p+a/s s#\u00e9", "p+a/ss", true},
        {steps::TextRule::kMailPath, "/alarm/up load", "/alarm/upload", true},
        {steps::TextRule::kMailPath, "a.b@c-d_e+f/", "a.b@c-d_e+f/", false},
        {steps::TextRule::kPhone, "+886 912", "+886912", true},
        {steps::TextRule::kPhone, "+886912", "+886912", false},
        {steps::TextRule::kPhone, "09-12\u4e2d", "0912", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const auto f = steps::FilterText(c.rule, c.in);
        EXPECT_EQ(f.text, c.out);
        EXPECT_EQ(f.caretToEnd, c.caretToEnd);
    }
    // The character takes three bytes in UTF-8. 42 of them make 126 bytes and a 43rd would need
    // 129, so the cut stops at 126 and does not fill the limit of 127 with part of a character.
    EXPECT_EQ(steps::CutToBytes(QString(200, QChar(0x4e2d)), 127).toUtf8().size(), 126);
}

// ---- The configuration dialog ----

TEST_F(AlarmDialogs, ConfigurationShowsTheDvrsDevicesAndOkWritesThemHiddenBoxesToo) {
    dvrsim::DeviceState s = alarm_fixture::Dvr("7.00");
    // With the port set to "disable" the dialog shows the translated text for off, while the
    // record must still hold "disable" after OK. The last check of this test depends on this edit.
    s.configTree.edits.push_back({"dvrinfo\\alarm\\configuration\\sms", "com_port", std::string("disable")});
    Load(s);
    // Registered for language 2 before SetLanguage(2) asks for them. Only some lists take these
    // texts: the passive mode shows "Aus" and "Ein", the SMTP list keeps the wording from the
    // record.
    platform::RegisterTexts("TFORM_K7RSUI4AlarmConfig", {{"IDS_0", "Aus"}, {"IDS_1", "Ein"}}, 2);
    TFORM_K7RSUI4AlarmConfig dialog(nullptr, setup.get());
    dialog.SetLanguage(2);
    dialog.show();
    QApplication::processEvents();

    // An ASSERT, because the lines below index into the vectors; with too few rows an EXPECT would
    // let them read past the end.
    ASSERT_EQ(dialog.m_ComboBoxDiStatus.size(), 4u);
    EXPECT_EQ(dialog.m_LabelDi[3]->text(), "4");
    EXPECT_EQ(dialog.m_LabelDi[3]->objectName(), "PANEL_Di4");
    EXPECT_EQ(Items(dialog.m_ComboBoxDiStatus[0]), QStringList({"Disable", "NC", "NO"}));
    EXPECT_EQ(dialog.m_ComboBoxDiStatus[1]->currentIndex(), 2);
    EXPECT_EQ(dialog.m_ComboBoxDiStatus[1]->y() - dialog.m_ComboBoxDiStatus[0]->y(), 25);
    ASSERT_EQ(dialog.m_ComboBoxDoStatus.size(), 2u);
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false for a
    // shown box whose tab is not the current one, so it could not tell the two outputs apart.
    EXPECT_FALSE(dialog.m_ComboBoxDoDuration[0]->isHidden());
    EXPECT_TRUE(dialog.m_ComboBoxDoDuration[1]->isHidden()) << "DO 2 is disabled";
    // The hidden box is filled all the same. "60" is the entry at index 3, the value expected back
    // in the record after OK.
    EXPECT_EQ(dialog.m_ComboBoxDoDuration[1]->currentText(), "60");
    EXPECT_EQ(Items(dialog.COMBOBOX_EmailSmtpAuth), QStringList({"Disable", "Enable"})) << "the record's texts";
    EXPECT_EQ(Items(dialog.COMBOBOX_FtpPassive), QStringList({"Aus", "Ein"})) << "translated";
    EXPECT_EQ(dialog.LABEL_ComPortView->text(), "Aus");
    EXPECT_EQ(dialog.EDIT_EmailIp->text(), "mail.dvr.test");
    EXPECT_EQ(dialog.COMBOBOX_SmsBaudrate->currentText(), "9600");

    // DO 1 off: its duration hides but goes back as chosen.
    dialog.PageControl1->setCurrentIndex(1);
    // The duration is chosen before the status, because status 0 hides the duration box. Index 4
    // must then survive being hidden and reach the record.
    Choose(dialog.m_ComboBoxDoDuration[0], 4);
    Choose(dialog.m_ComboBoxDoStatus[0], 0);
    EXPECT_TRUE(dialog.m_ComboBoxDoDuration[0]->isHidden());
    Choose(dialog.m_ComboBoxDoStatus[1], 1);
    EXPECT_FALSE(dialog.m_ComboBoxDoDuration[1]->isHidden());
    dialog.PageControl1->setCurrentIndex(2);
    // Eight characters are typed; the address rule drops the space and the "@", leaving the six of
    // "smtpxy" with the caret behind the last one.
    Retype(dialog.EDIT_EmailIp, "smtp x@y");
    EXPECT_EQ(dialog.EDIT_EmailIp->text(), "smtpxy");
    EXPECT_EQ(dialog.EDIT_EmailIp->cursorPosition(), 6);
    // The sender follows a rule that keeps "@", unlike the server address above.
    Retype(dialog.EDIT_EmailSenderAddress, "dvr@site.test");
    EXPECT_EQ(dialog.EDIT_EmailSenderAddress->text(), "dvr@site.test");
    Choose(dialog.COMBOBOX_EmailSmtpAuth, 0);
    EXPECT_TRUE(dialog.PANEL_SmtpAuth->isHidden());
    // The panel around this field is hidden by now. QTest sends the keys straight to the widget,
    // so the "2" still lands behind the stored name and OK has a changed value to write.
    dialog.EDIT_EmailUserName->setFocus();
    QTest::keyClicks(dialog.EDIT_EmailUserName, "2");
    dialog.PageControl1->setCurrentIndex(4);
    Choose(dialog.COMBOBOX_SmsBaudrate, 7);
    Click(dialog.BitBtn1);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const _ALARM& a = *Alarm();
    EXPECT_EQ(a.DoData.Set[0].StatusIndex, 0);
    EXPECT_EQ(a.DoData.Set[0].DurationIndex, 4) << "a hidden duration is written too";
    EXPECT_EQ(a.DoData.Set[1].StatusIndex, 1);
    EXPECT_EQ(a.DoData.Set[1].DurationIndex, 3);
    EXPECT_STREQ(a.Email.Ip, "smtpxy");
    EXPECT_STREQ(a.Email.Sender, "dvr@site.test");
    EXPECT_EQ(a.Email.StatusIndex, 0);
    EXPECT_STREQ(a.Email.User, "alarm2") << "written while its panel is hidden";
    EXPECT_EQ(a.Sms.BaudRateIndex, 7);
    EXPECT_STREQ(a.Sms.ComPort, "disable");
}

TEST_F(AlarmDialogs, ConfigurationWithoutDiCancelAndIndexesOutsideTheLists) {
    dvrsim::DeviceState s = alarm_fixture::Dvr("6.40");
    s.configTree.edits.push_back({"dvrinfo\\alarm\\configuration\\di", "di_count", std::string("0")});
    Load(s);
    _ALARM& a = *Alarm();
    ASSERT_EQ(a.DiData.MaxDiCount, 0);
    // Both numbers lie outside their lists: the SMTP list has two entries, so 5 selects nothing.
    // They go into the model before the first dialog is built, so that the dialogs are filled from
    // them.
    a.Email.StatusIndex = 5;
    a.DoData.Set[0].DurationIndex = 40;
    // A copy by value, taken before a dialog opens. `a` refers to the live record and would show
    // changes on both sides of a comparison.
    const _ALARM before = a;
    {
        TFORM_K7RSUI4AlarmConfig dialog(nullptr, setup.get());
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.m_ComboBoxDiStatus.empty());
        EXPECT_EQ(dialog.LABEL_ComPortView->text(), "COM1");
        // These two changes exist only in the widgets. After Cancel the record must still hold the
        // old server and status 1 for the first output.
        Retype(dialog.EDIT_FtpIp, "changed");
        Choose(dialog.m_ComboBoxDoStatus[0], 0);
        Click(dialog.BitBtn2);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_STREQ(a.Ftp.Ip, "ftp.dvr.test");
        EXPECT_EQ(a.DoData.Set[0].StatusIndex, 1);
    }
    TFORM_K7RSUI4AlarmConfig dialog(nullptr, setup.get());
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.COMBOBOX_EmailSmtpAuth->currentIndex(), -1);
    EXPECT_EQ(dialog.m_ComboBoxDoDuration[0]->currentIndex(), -1);
    // Both boxes stand at -1 here. OK has to treat that as "nothing chosen" and leave 5 and 40
    // alone; writing -1 would lose settings the operator never touched.
    Click(dialog.BitBtn1);
    EXPECT_EQ(a.Email.StatusIndex, 5) << "an index the list lacks is kept";
    EXPECT_EQ(a.DoData.Set[0].DurationIndex, 40);
    EXPECT_EQ(a.DiData.Set[0].StatusIndex, before.DiData.Set[0].StatusIndex);
}

// ---- The advanced step ----

TEST_F(AlarmDialogs, AnEmailRuleWithOneAddressAndOneMotionCameraBecomesOneEvent) {
    Load(alarm_fixture::Dvr("7.00"));
    ALARM_RULE* rule = NewRule("Anything -> E-Mail");
    auto step = Advance(rule, 700);
    ASSERT_NE(step->m_SourceFrame, nullptr);
    ASSERT_NE(step->m_EmailFrame, nullptr);
    // The title does not repeat the type's stored name: "Anything" is shown as "All Events".
    EXPECT_EQ(step->LABEL_Title->text(), "All Events -> E-Mail");
    EXPECT_TRUE(step->m_SourceFrame->BITBTN_UnattendedObjectDetection->isVisible());

    // The picker on the motion list: camera 3 ticked, OK.
    dialogs.steps.push_back([](QDialog& d) {
        // The cast is unchecked: a step is handed whichever dialog opens next. Steps must
        // therefore be queued in the order in which the clicks open their dialogs.
        auto& picker = static_cast<TFORM_K7RSUI4AlarmEventSetup&>(d);
        EXPECT_TRUE(picker.BITBTN_Back->isHidden());
        Click(picker.TFRAME_SelectDevice1->Box(2));
        Click(picker.BITBTN_OK);
    });
    // The step had to be queued first, since this click opens the picker and returns only when it
    // has closed.
    Click(step->m_SourceFrame->BITBTN_MotionSetup);
    // Cancel after ticking keeps the earlier marks.
    dialogs.steps.push_back([](QDialog& d) {
        auto& picker = static_cast<TFORM_K7RSUI4AlarmEventSetup&>(d);
        // Ticks camera 6 and clears camera 3, then cancels. Both marks must come out as they were
        // before, which shows that the picker hands its changes to the selection only on OK.
        Click(picker.TFRAME_SelectDevice1->Box(5));
        Click(picker.TFRAME_SelectDevice1->Box(2));
        Click(picker.BITBTN_Cancel);
    });
    Click(step->m_SourceFrame->BITBTN_MotionSetup);
    EXPECT_TRUE(step->m_Selection.lists[steps::kMotion][2].Checked);
    EXPECT_FALSE(step->m_Selection.lists[steps::kMotion][5].Checked);

    // A camera is chosen but no address is entered yet, so OK reports it and the step stays open
    // for the second attempt below.
    Click(step->BITBTN_OK);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Message: Please select event and enter E-Mail address."});
    step->m_EmailFrame->EDIT_EmailTo2->setFocus();
    QTest::keyClicks(step->m_EmailFrame->EDIT_EmailTo2, "guard @site.test");
    EXPECT_EQ(step->m_EmailFrame->EDIT_EmailTo2->text(), "guard@site.test");
    Click(step->BITBTN_OK);
    EXPECT_EQ(step->result(), QDialog::Accepted);
    // Reads as: source "Camera Motion", camera 3 (index 2), action 2, the e-mail action, with
    // argument 0.
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{Source(rule, "Camera Motion"), 2, 2, 0}}));
    EXPECT_EQ(rule->ActionConfig.EmailStatus, 1);
    // The second address field fills the second slot and the first stays empty; addresses are not
    // moved up to close the gap.
    EXPECT_STREQ(rule->ActionConfig.EmailMotion[1], "guard@site.test");
    EXPECT_STREQ(rule->ActionConfig.EmailMotion[0], "");
}

TEST_F(AlarmDialogs, TheStepsChecksAndTheOrderOfTheEventsItBuilds) {
    Load(alarm_fixture::Dvr("7.00"));
    // SMS: numbers and a subject are both needed.
    struct SmsCase {
        const char* number;
        const char* subject;
        bool accepted;
    };
    // The rule and the step are new in each round, but the recorded boxes belong to the fixture,
    // so they are cleared before each count.
    for (const SmsCase& c : {SmsCase{"+886912", "Door", true}, SmsCase{"", "Door", false},
                             SmsCase{"0912", "", false}}) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.subject);
        dialogs.boxes.clear();
        ALARM_RULE* rule = NewRule("Anything -> SMS");
        auto step = Advance(rule, 700);
        // Provides an event in all three rounds, so a refusal can only come from the missing
        // number or subject.
        Choose(step->m_SourceFrame->COMBOBOX_SystemWarn, 1);
        Retype(step->m_SmsFrame->EDIT_SmsTo3, c.number);
        step->m_SmsFrame->MEMO_Sms->setPlainText(c.subject);
        Click(step->BITBTN_OK);
        EXPECT_EQ(step->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialogs.boxes.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) EXPECT_EQ(dialogs.boxes[0], "Message: Please select event and enter mobile phone number and subject.");
        // The third number field belongs to slot 2, again without moving up past the empty ones.
        if (c.accepted) EXPECT_STREQ(rule->ActionConfig.SmsTo[2], c.number);
    }

    // FTP: an empty path passes; the system sources go first, error then
    // warning, then the camera lists, then DI.
    ALARM_RULE* rule = NewRule("Anything -> FTP");
    auto step = Advance(rule, 700);
    // The choices are made in a different order from the expected events: warning before error, DI
    // before the cameras. The result must follow the fixed order of the sources, not the order of
    // choosing. The lists are marked directly, without going through their pickers.
    step->m_SourceFrame->COMBOBOX_SystemWarn->setCurrentIndex(1);
    step->m_SourceFrame->COMBOBOX_SystemError->setCurrentIndex(1);
    step->m_Selection.lists[steps::kDi][0].Checked = true;
    step->m_Selection.lists[steps::kUnattendedObject][7].Checked = true;
    step->m_Selection.lists[steps::kVloss][1].Checked = true;
    step->m_FtpFrame->EDIT_FtpPath->clear();
    Click(step->BITBTN_OK);
    EXPECT_EQ(step->result(), QDialog::Accepted);
    // Both system boxes stand at index 1, yet the error event carries argument 2 and the warning
    // event 1, so the argument is not the box's index. For the lists it is the entry: 1, 7 and 0
    // as marked above. Action 3 is FTP throughout.
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{Source(rule, "System Error"), 2, 3, 0},
                                               {Source(rule, "System Warning"), 1, 3, 0},
                                               {Source(rule, "Camera V-Loss"), 1, 3, 0},
                                               {Source(rule, "Unattended Object"), 7, 3, 0},
                                               {Source(rule, "DI"), 0, 3, 0}}));
    EXPECT_EQ(rule->ActionConfig.FtpStatus, 1);
    EXPECT_STREQ(rule->ActionConfig.FtpUploadDir, "");

    // A DO rule whose frames made no events cannot be finished.
    dialogs.boxes.clear();
    ALARM_RULE* outputs = NewRule("Anything -> DO");
    auto doStep = Advance(outputs, 700);
    ASSERT_NE(doStep->m_DoFrame, nullptr);
    // Clicked twice to show that the refusal changes nothing: the same message comes again and the
    // window is still open.
    Click(doStep->BITBTN_OK);
    Click(doStep->BITBTN_OK);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>(2, "Message: Please to set event for at least one."));
    EXPECT_TRUE(doStep->isVisible());
}

TEST_F(AlarmDialogs, ModifyingRestoresTheEventsAndOkWithoutChangesBuildsThemAgain) {
    Load(alarm_fixture::Dvr("7.00"));
    // The FTP rule (position 5): system error and DI 4.
    ALARM_RULE* copy = CopyOf(5);
    // Taken before the step opens, to show that neither opening it nor going back alters the
    // rule's events.
    const std::vector<Ev> before = EventsOf(copy);
    {
        auto step = Advance(copy, 700);
        EXPECT_EQ(step->m_SourceFrame->COMBOBOX_SystemError->currentIndex(), 1);
        EXPECT_EQ(step->m_SourceFrame->COMBOBOX_SystemWarn->currentIndex(), 0);
        EXPECT_TRUE(step->m_Selection.lists[steps::kDi][3].Checked);
        EXPECT_EQ(step->m_FtpFrame->EDIT_FtpPath->text(), "/alarm");
        // Back drops the selections made meanwhile.
        step->m_Selection.lists[steps::kMotion][0].Checked = true;
        // Back closes with its own result code, distinct from accepting and rejecting, and without
        // rebuilding the events from the selection. The motion mark set just above is therefore
        // lost with the window.
        Click(step->BITBTN_Back);
        EXPECT_EQ(step->result(), TFORM_K7RSUI4AlarmEventAdvance::kBack);
        EXPECT_EQ(EventsOf(copy), before);
    }
    // Camera motion on cameras 0 and 2 comes back as entries 0 and 2 and
    // as the same two events, numbered 1 and 2.
    ALARM_RULE* rule = NewRule("Anything -> E-Mail");
    // Added as camera 2 and then 0, so the rebuilt order 0, 2 proves that the events come from
    // walking the list and not from the order found in the rule.
    for (int camera : {2, 0}) {
        ALARM_EVENT* e = nullptr;
        // An event is allocated, filled and then added. Only the last call puts it into the rule's
        // set.
        setup->AllocAlarmEventNotice(rule->AlarmEventSet.AlarmEventData, &e);
        e->SourceIndex = Source(rule, "Camera Motion");
        e->SourceArg = camera;
        e->ActionIndex = 2;
        setup->AddAlarmEventNotice(rule->AlarmEventSet.AlarmEventData, e);
    }
    // An e-mail rule without an address would be refused at OK, and the rebuilding could not be
    // checked.
    steps::SetField(rule->ActionConfig.EmailMotion[0], "a@b.test");
    auto step = Advance(rule, 700);
    const auto& motion = step->m_Selection.lists[steps::kMotion];
    EXPECT_TRUE(motion[0].Checked && motion[2].Checked && !motion[1].Checked);
    Click(step->BITBTN_OK);
    ASSERT_EQ(step->result(), QDialog::Accepted);
    const int m = Source(rule, "Camera Motion");
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{m, 0, 2, 0}, {m, 2, 2, 0}}));
    // The running numbers are given afresh on rebuilding, starting at 1, in the order of the list.
    const auto events = steps::Events(*setup, *rule);
    EXPECT_EQ(events[0]->No, 1);
    EXPECT_EQ(events[1]->No, 2);
}

TEST_F(AlarmDialogs, RowsFollowTheApiVersionAndSourcesTheDvrLacksAreNoEvents) {
    struct Case {
        const char* api;
        int number;
        bool scenes;
        bool objects;
    };
    // The simulator takes the version as text and the step as a number; the two must name the same
    // version. Both windows are local to the loop body, so they are gone before the next Load
    // replaces the setup they point to.
    for (const Case& c : {Case{"6.30", 630, false, false}, Case{"6.40", 640, true, false}, Case{"7.00", 700, true, true}}) {
        SCOPED_TRACE(c.api);
        Load(alarm_fixture::Dvr(c.api));
        auto step = Advance(NewRule("Anything -> FTP"), c.number);
        EXPECT_EQ(step->m_SourceFrame->BITBTN_Masking->isVisible(), c.scenes);
        EXPECT_EQ(step->m_SourceFrame->LABEL_LineCrossing->isVisible(), c.scenes);
        EXPECT_EQ(step->m_SourceFrame->BITBTN_FlowCounting->isVisible(), c.objects);
        EXPECT_TRUE(step->m_SourceFrame->BITBTN_DISetup->isEnabled());
        auto doStep = Advance(NewRule("Anything -> DO"), c.number);
        EXPECT_EQ(doStep->m_DoFrame->BITBTN_MissingObjectDetection->isVisible(), c.objects);
        EXPECT_EQ(doStep->m_DoFrame->LABEL_DO->text(), "DI");
        EXPECT_EQ(doStep->m_DoFrame->LABEL_Montion->text(), "Montion");
    }

    // A hidden masking list at 6.30 takes part like a visible one, but the
    // DVR has no masking source: that choice alone is no event.
    Load(alarm_fixture::Dvr("6.30"));
    ALARM_RULE* rule = NewRule("Anything -> FTP");
    auto step = Advance(rule, 630);
    step->m_Selection.lists[steps::kMasking][1].Checked = true;
    // The marked masking entry finds no source index and is skipped, which leaves no event at all.
    // The message is thus the one for an empty selection, although an entry is ticked.
    Click(step->BITBTN_OK);
    EXPECT_EQ(dialogs.boxes.back(), "Message: Please select event.");
    step->m_Selection.lists[steps::kMotion][3].Checked = true;
    Click(step->BITBTN_OK);
    ASSERT_EQ(step->result(), QDialog::Accepted);
    // Masking is still ticked beside camera 4's motion, but only motion yields an event; a missing
    // source does not block the others.
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{Source(rule, "Camera Motion"), 3, 3, 0}}));

    Load(alarm_fixture::DvrWithoutMasking());
    rule = NewRule("Anything -> FTP");
    // Checks the premise first: if this simulator offered masking, the single event expected below
    // would prove nothing.
    ASSERT_EQ(Source(rule, "Camera Masking"), -1);
    step = Advance(rule, 700);
    // Marks the same camera in a list without a source and in one with a source. The one event
    // left must carry the index of the scene change source, so the gap does not shift the lookup.
    step->m_Selection.lists[steps::kMasking][0].Checked = true;
    step->m_Selection.lists[steps::kSceneChange][0].Checked = true;
    Click(step->BITBTN_OK);
    ASSERT_EQ(step->result(), QDialog::Accepted);
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{Source(rule, "Camera Scene Change"), 0, 3, 0}}));
}

TEST_F(AlarmDialogs, TheDoFrameLendsTheRuleItsRowsTypeOnlyForTheMatrix) {
    Load(alarm_fixture::Dvr("7.00"));
    ALARM_RULE* rule = NewRule("Anything -> DO");
    std::vector<std::string> seen;
    // A reference to the shared function the DO frame calls to open its matrix. It outlives the
    // test, so the original is saved here and put back as soon as both buttons have been clicked.
    auto& matrix = TFRAME_AlarmEventDo::RunEventMatrix();
    const auto saved = matrix;
    // Stands in for the matrix window: it notes the rule's type as seen during the call, with the
    // DI and DO counts, and adds one event as an operator would. It captures `seen` by reference,
    // another reason not to leave it installed.
    matrix = [&](QWidget*, int, ALARM_RULE* r, RemoteSetup4* s, int di, int dout) {
        seen.push_back(steps::TypeName(*r) + " " + std::to_string(di) + "/" + std::to_string(dout));
        ALARM_EVENT* e = nullptr;
        s->AllocAlarmEventNotice(r->AlarmEventSet.AlarmEventData, &e);
        e->SourceIndex = steps::SourceIndexOf(*r, "DI");
        e->ActionIndex = 1;
        s->AddAlarmEventNotice(r->AlarmEventSet.AlarmEventData, e);
    };
    auto step = Advance(rule, 700);
    Click(step->m_DoFrame->BUTTON_MontionSetup);
    Click(step->m_DoFrame->BUTTON_DISetup);
    matrix = saved;
    // The same rule appears under a different type for each button, the type of the row clicked.
    // The next check sees its own type again, so the frame restores it after each call.
    EXPECT_EQ(seen, (std::vector<std::string>{"Camera Motion -> DO 4/2", "DI -> DO 4/2"}));
    EXPECT_EQ(steps::TypeName(*rule), "Anything -> DO");
    Click(step->BITBTN_OK);
    EXPECT_EQ(step->result(), QDialog::Accepted);
    EXPECT_EQ(EventsOf(rule).size(), 2u);
}

// ---- DI to PTZ ----

// A PTZ event of `rule` from source `arg` to camera `camera`.
ALARM_EVENT* AddPtzEvent(RemoteSetup4& setup, ALARM_RULE* rule, const char* source, int arg, int camera, int preset,
                         int back = -1, int autopan = -1, int duration = -1) {
    ALARM_EVENT* e = nullptr;
    setup.AllocAlarmEventNotice(rule->AlarmEventSet.AlarmEventData, &e);
    e->SourceIndex = steps::SourceIndexOf(*rule, source);
    e->SourceArg = arg;
    e->ActionIndex = ACTION_TYPE_CAMERA_PTZ;
    e->ActionArg = camera;
    // The values go in as stored, not as shown: preset 4 appears as 5 in the dialogs, and -1 means
    // that there is no return position, auto-pan or duration.
    DI_TO_PTZ settings{0, preset, back, autopan, duration};
    e->DiToPtz = settings;
    // The same settings go into the DI part and the motion part, so the event reads alike
    // whichever of the two its source calls for.
    e->MotionToPtz.PtzInfo = settings;
    setup.AddAlarmEventNotice(rule->AlarmEventSet.AlarmEventData, e);
    return e;
}

class PresetDialogs : public AlarmDialogs {
protected:
    // Opens the preset dialog for one source, counted from 0. A port of 0 stands for the running
    // simulator's; a test passes another one to ask where nothing listens.
    std::unique_ptr<TFORM_K7RSUI4AlarmEventDiToPtzConfig> Presets(ALARM_RULE* rule, int mode, int source,
                                                                  int port = 0) {
        auto dialog = std::make_unique<TFORM_K7RSUI4AlarmEventDiToPtzConfig>(
            nullptr, mode, source, "127.0.0.1", port ? port : dvr->Port(), "admin", "admin", 8, rule, setup.get());
        dialog->show();
        // Which rows are enabled and how far their presets reach is settled only after the DVR has
        // been asked, so the tests may look at the rows only from here on.
        EXPECT_TRUE(velmora::test::WaitFor([&] { return dialog->Prepared(); }));
        return dialog;
    }
};

TEST_F(PresetDialogs, TheGridShowsEachDisPresetUnderItsCameraAndKeepsOneRowSelected) {
    Load(alarm_fixture::Dvr("7.00"));
    ALARM_RULE* rule = NewRule("DI -> Camera PTZ");
    // DI 2 to camera 3 with stored preset 4. Column 0 holds the DI number, so camera index 2 lies
    // in column 3, and the cell at row 1, column 3 shows "5".
    AddPtzEvent(*setup, rule, "DI", 1, 2, 4);
    AddPtzEvent(*setup, rule, "DI", 9, 2, 4);   // no such DI
    AddPtzEvent(*setup, rule, "DI", 0, 70, 4);  // no such camera
    TFORM_K7RSUI4AlarmEventDiToPtz grid(nullptr, "127.0.0.1", dvr->Port(), "admin", "admin", 8, 4, setup.get(), rule);
    grid.show();
    QApplication::processEvents();
    QTreeWidget* list = grid.LISTVIEW_DiToPtz;
    ASSERT_EQ(list->topLevelItemCount(), 4);
    ASSERT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->headerItem()->text(0), "DI \\ Camera");
    EXPECT_EQ(list->headerItem()->text(8), "8");
    EXPECT_EQ(list->topLevelItem(3)->text(0), "4");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "5");
    // Counts the filled cells of the whole grid. One of the three events names a DI and another a
    // camera outside the 4 by 8 grid; a count of 1 shows that they are left out and do not land in
    // some other cell.
    int filled = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 8; ++c) filled += !list->topLevelItem(r)->text(c).isEmpty();
    EXPECT_EQ(filled, 1);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());

    QRect row2 = list->visualItemRect(list->topLevelItem(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(grid.RememberedRow(), 2);
    // A click with Ctrl on the selected row would normally deselect it. The grid puts the
    // remembered row back, so there is always a row to work on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row2.center());
    EXPECT_TRUE(list->topLevelItem(2)->isSelected()) << "a click that leaves none selected";
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());

    // OK needs an event: after emptying the set it refuses.
    setup->ClearEventNotice(rule->AlarmEventSet.AlarmEventData);
    // The set was emptied behind the open grid, so the refusal shows that OK looks at the rule's
    // events at that moment and not at the cells still on screen.
    Click(grid.BITBTN_Ok);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Message: Please to set event for at least one."});
    EXPECT_TRUE(grid.isVisible());
    Click(grid.BITBTN_Back);
    EXPECT_EQ(grid.result(), TFORM_K7RSUI4AlarmEventDiToPtz::kBack);
}

TEST_F(PresetDialogs, RowsFollowTheDvrsPtzAnswersAndReturnAndAutopanExcludeEachOther) {
    Load(alarm_fixture::Dvr("7.00"));
    ALARM_RULE* rule = NewRule("DI -> Camera PTZ");
    auto dialog = Presets(rule, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kDiMode, 0);
    EXPECT_EQ(dialog->LABEL_Title->text(), "DI 1 -> Camera PTZ preset point");
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        // Only cameras 2 and 5 of this simulator answer as PTZ cameras, so only their rows can be
        // ticked.
        EXPECT_EQ(dialog->m_CheckBoxCamera[c]->isEnabled(), c == 1 || c == 4);
        EXPECT_EQ(dialog->m_CheckBoxCamera[c]->objectName(), QString("Camera_%1").arg(c + 1));
        EXPECT_FALSE(dialog->m_SpinEditPresetPoint[c]->isEnabled());
    }
    // The upper limit of a preset comes from the camera's answer, 16 for camera 2 and 8 for camera
    // 5. A row without a PTZ camera has the limit 1.
    EXPECT_EQ(dialog->m_SpinEditPresetPoint[1]->MaxValue, 16);
    EXPECT_EQ(dialog->m_SpinEditPresetPoint[4]->MaxValue, 8);
    EXPECT_EQ(dialog->m_SpinEditPresetPoint[0]->MaxValue, 1);

    Click(dialog->m_CheckBoxCamera[4]);
    EXPECT_TRUE(dialog->m_SpinEditPresetPoint[4]->isEnabled());
    EXPECT_FALSE(dialog->m_CheckBoxAutopan[4]->isEnabled()) << "camera 5 cannot auto-pan";
    Click(dialog->m_CheckBoxCamera[1]);
    ASSERT_TRUE(dialog->m_CheckBoxAutopan[1]->isEnabled());
    EXPECT_FALSE(dialog->m_SpinEditReturnPosition[1]->isEnabled());
    // The sequence from here passes through each state: auto-pan alone, return taking over from
    // auto-pan, auto-pan taking over again, then neither. The duration belongs to whichever of the
    // two is on, so it is disabled once both are off.
    Click(dialog->m_CheckBoxAutopan[1]);
    EXPECT_TRUE(dialog->m_SpinEditDuration[1]->isEnabled());
    Click(dialog->m_CheckBoxReturnPosition[1]);
    EXPECT_FALSE(dialog->m_CheckBoxAutopan[1]->isChecked());
    EXPECT_TRUE(dialog->m_SpinEditReturnPosition[1]->isEnabled());
    Click(dialog->m_CheckBoxAutopan[1]);
    EXPECT_FALSE(dialog->m_CheckBoxReturnPosition[1]->isChecked());
    EXPECT_FALSE(dialog->m_SpinEditReturnPosition[1]->isEnabled());
    Click(dialog->m_CheckBoxAutopan[1]);
    EXPECT_FALSE(dialog->m_SpinEditDuration[1]->isEnabled());

    // Camera 2: preset 3, return to 2 after 7 s; camera 5: preset 8 and a
    // duration shown but neither return nor auto-pan, so none written.
    dialog->m_SpinEditPresetPoint[1]->SetValue(3);
    Click(dialog->m_CheckBoxReturnPosition[1]);
    dialog->m_SpinEditReturnPosition[1]->SetValue(2);
    dialog->m_SpinEditDuration[1]->SetValue(7);
    dialog->m_SpinEditPresetPoint[4]->SetValue(8);
    // Set from code although the field is disabled for camera 5. The value stays in the widget,
    // but without return or auto-pan the event must get -1.
    dialog->m_SpinEditDuration[4]->SetValue(30);
    Click(dialog->BITBTN_Ok);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const auto events = steps::Events(*setup, *rule);
    ASSERT_EQ(events.size(), 2u);
    const int di = Source(rule, "DI");
    // One event per ticked camera, in camera order: DI 1 (argument 0), action 8, then cameras 2
    // and 5 as 1 and 4.
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{di, 0, 8, 1}, {di, 0, 8, 4}}));
    for (const DI_TO_PTZ* s : {&events[0]->DiToPtz, &events[0]->MotionToPtz.PtzInfo}) {
        // Positions are shown from 1 and stored from 0: preset 3 becomes 2 and return position 2
        // becomes 1. The duration is stored as entered, 7.
        EXPECT_EQ(s->PresetPoint, 2);
        EXPECT_EQ(s->ReturnPosition, 1);
        EXPECT_EQ(s->AutoPan, -1);
        EXPECT_EQ(s->duration, 7);
    }
    EXPECT_EQ(events[1]->DiToPtz.PresetPoint, 7);
    EXPECT_EQ(events[1]->DiToPtz.duration, -1);
}

TEST_F(PresetDialogs, ClearingOneDiKeepsTheOthersAndMotionEventsStartWithoutMasks) {
    Load(alarm_fixture::Dvr("7.00"));
    ALARM_RULE* rule = NewRule("DI -> Camera PTZ");
    AddPtzEvent(*setup, rule, "DI", 0, 4, 5, -1, 1, 20);
    // Comes back in the dialog as preset 3, return position 4 and duration 9: one more than stored
    // for the positions, the duration unchanged.
    AddPtzEvent(*setup, rule, "DI", 1, 1, 2, 3, -1, 9);
    AddPtzEvent(*setup, rule, "DI", 1, 6, 0);  // a camera that did not answer as PTZ
    {
        auto dialog = Presets(rule, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kDiMode, 1);
        EXPECT_TRUE(dialog->m_CheckBoxCamera[6]->isEnabled()) << "a camera an event names";
        EXPECT_TRUE(dialog->m_CheckBoxCamera[6]->isChecked());
        EXPECT_TRUE(dialog->m_CheckBoxCamera[1]->isChecked());
        EXPECT_EQ(dialog->m_SpinEditPresetPoint[1]->Value(), 3);
        EXPECT_TRUE(dialog->m_CheckBoxReturnPosition[1]->isChecked());
        EXPECT_EQ(dialog->m_SpinEditReturnPosition[1]->Value(), 4);
        EXPECT_EQ(dialog->m_SpinEditDuration[1]->Value(), 9);
        EXPECT_FALSE(dialog->m_CheckBoxCamera[4]->isChecked()) << "DI 1's camera";
        // Unticks both cameras of DI 2. OK is still accepted, because the requirement covers the
        // whole rule and DI 1's event remains in it.
        Click(dialog->m_CheckBoxCamera[1]);
        Click(dialog->m_CheckBoxCamera[6]);
        Click(dialog->BITBTN_Ok);
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    const int di = Source(rule, "DI");
    EXPECT_EQ(EventsOf(rule), (std::vector<Ev>{{di, 0, 8, 4}}));
    // The surviving event must keep its preset, auto-pan and duration, not just its source and
    // camera: saving one DI leaves the other DI's events untouched.
    const ALARM_EVENT* kept = steps::Events(*setup, *rule)[0];
    EXPECT_EQ(kept->DiToPtz.PresetPoint, 5);
    EXPECT_EQ(kept->DiToPtz.AutoPan, 1);
    EXPECT_EQ(kept->DiToPtz.duration, 20);

    // With nothing chosen for any source the dialog refuses.
    {
        auto dialog = Presets(rule, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kDiMode, 0);
        // This was the last event of the whole rule, so unticking it leaves nothing for any DI,
        // and OK refuses where it accepted above.
        Click(dialog->m_CheckBoxCamera[4]);
        Click(dialog->BITBTN_Ok);
        EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Message: Please select event."});
        EXPECT_TRUE(dialog->isVisible());
    }

    ALARM_RULE* motion = NewRule("Camera Motion -> Camera PTZ");
    auto dialog = Presets(motion, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kMotionMode, 3);
    EXPECT_EQ(dialog->LABEL_Title->text(), "Camera Motion -> Camera PTZ preset point");
    Click(dialog->m_CheckBoxCamera[1]);
    Click(dialog->BITBTN_Ok);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(EventsOf(motion), (std::vector<Ev>{{Source(motion, "Camera Motion"), 3, 8, 1}}));
    // The preset dialog knows no motion area, so the event starts with an empty mask; the motion
    // frame puts one in when its step is finished.
    EXPECT_EQ(steps::MaskOf(*steps::Events(*setup, *motion)[0]), "");
}

TEST_F(PresetDialogs, TheDialogPaintsWhileTheDvrHoldsAnAnswerAndAClosedPortDisablesEveryRowAtOnce) {
    Load(alarm_fixture::Dvr("7.00"));
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/misc/ptz";
    // Holds the first PTZ question only. The later ones are answered at once, so a single release
    // is enough for the dialog to finish preparing.
    hold.hold = true;
    hold.times = 1;
    dvr->AddFault(hold);
    ALARM_RULE* rule = NewRule("DI -> Camera PTZ");
    TFORM_K7RSUI4AlarmEventDiToPtzConfig dialog(nullptr, 0, 0, "127.0.0.1", dvr->Port(), "admin", "admin", 8, rule,
                                                setup.get());
    // The question runs in a loop nested below the test: what happens
    // while the DVR holds the answer is seen from a timer of the dialog's
    // thread.
    int paints = 0;
    // Counts the dialog's paint events and returns false, so that each event still reaches the
    // dialog and it really paints.
    struct PaintCount : QObject {
        int* n;
        explicit PaintCount(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *n += e->type() == QEvent::Paint;
            return false;
        }
    } counter(&paints);
    int stage = 0;
    // Starts as true, so the check below also fails if the probe never gets to run while the
    // answer is held.
    bool preparedWhileHeld = true;
    QTimer probe;
    // Stage 0 waits until the simulator holds the question, then notes whether the dialog claims
    // to be prepared and asks for a repaint. Stage 1 waits for that paint and only then releases
    // the answer. Reaching stage 2 therefore proves that painting happened during the wait.
    QObject::connect(&probe, &QTimer::timeout, &dialog, [&] {
        if (stage == 0 && dvr->Holding() == 1) {
            preparedWhileHeld = dialog.Prepared();
            dialog.installEventFilter(&counter);
            dialog.update();
            stage = 1;
        } else if (stage == 1 && paints > 0) {
            dvr->Release();
            stage = 2;
        }
    });
    // Started before the dialog is shown, since the test's own code may not get its turn again
    // until the question has been answered.
    probe.start(10);
    dialog.show();
    EXPECT_TRUE(velmora::test::WaitFor([&] { return dialog.Prepared(); }));
    probe.stop();
    dialog.removeEventFilter(&counter);
    EXPECT_EQ(stage, 2) << "the held question let the dialog paint and run its timer";
    EXPECT_FALSE(preparedWhileHeld);
    EXPECT_TRUE(dialog.m_CheckBoxCamera[1]->isEnabled());

    // Nothing listens on a stopped simulator's port: one refused question
    // and the rest count as not answering.
    const int port = dvr->Port();
    dvr->Stop();
    // The port was read before the simulator stopped and is passed explicitly. Presets still waits
    // until the dialog is prepared, so failed questions must also bring it to that state.
    auto closed = Presets(rule, TFORM_K7RSUI4AlarmEventDiToPtzConfig::kDiMode, 0, port);
    for (QCheckBox* box : closed->m_CheckBoxCamera) EXPECT_FALSE(box->isEnabled());
}

// ---- The motion area frame ----

TEST_F(AlarmDialogs, TheMotionLayoutKeepsAMaskPerCameraAndPutsItIntoTheEvents) {
    dvrsim::DeviceState s = alarm_fixture::Dvr("7.00");
    // Makes camera 1 a PTZ camera. It is the one shown when the step opens, so the notice can be
    // checked before any other row is clicked.
    s.cameras[0].ptz = {true, 4, 1};
    Load(s);
    // The simulator's motion rule: camera 3 (index 2) with every cell.
    ALARM_RULE* copy = CopyOf(1);
    ASSERT_EQ(steps::TypeName(*copy), "Camera Motion -> Camera PTZ");
    auto step = Advance(copy, 700);
    TFRAME_AlarmMotionDetection* frame = step->m_MotionFrame;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(step->m_DeviceFrame, nullptr);
    // The notice over the picture depends on the DVR's answer, so nothing about it can be checked
    // before the question is through.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return frame->PtzAsked(); }));
    EXPECT_TRUE(frame->PANEL_Visible->isVisible()) << "camera 1 is a PTZ camera";
    EXPECT_EQ(frame->PANEL_Visible->text(), "This is a PTZ Camera");

    QTreeWidget* cameras = step->m_DeviceFrame->LISTVIEW_Device;
    ASSERT_EQ(cameras->topLevelItemCount(), 8);
    // Clicks the middle of the row, as an operator does, so the frame changes cameras through the
    // list's own selection handling.
    auto pick = [&](int camera) {
        QTest::mouseClick(cameras->viewport(), Qt::LeftButton, {},
                          cameras->visualItemRect(cameras->topLevelItem(camera)).center());
        QApplication::processEvents();
    };
    pick(2);
    EXPECT_EQ(frame->ShownCamera(), 2);
    EXPECT_FALSE(frame->PANEL_Visible->isVisible());
    // A mask is a text of 300 characters, all "F" when every cell is set and all "0" when none is.
    // This camera's mask comes from the rule's event; one without an event starts with zeros.
    EXPECT_EQ(frame->FMOTIONSETUP_Preview->GetMaskText(), std::string(300, 'F')) << "restored from the event";
    pick(3);
    EXPECT_EQ(frame->FMOTIONSETUP_Preview->GetMaskText(), std::string(300, '0'));
    // Fills camera 4, then clears camera 6 and returns. Camera 4 must still be full, and camera 6
    // can be read by its index while another camera is shown.
    Click(frame->BITBTN_SetAll);
    pick(5);
    Click(frame->BITBTN_ClearAll);
    pick(3);
    EXPECT_EQ(frame->FMOTIONSETUP_Preview->GetMaskText(), std::string(300, 'F')) << "kept across cameras";
    EXPECT_EQ(frame->GetMaskText(5), std::string(300, '0'));

    // Setup on camera 4 (index 3): the preset dialog in motion mode; a
    // drawing after it still reaches the event.
    dialogs.steps.push_back([](QDialog& d) {
        auto& presets = static_cast<TFORM_K7RSUI4AlarmEventDiToPtzConfig&>(d);
        ASSERT_TRUE(velmora::test::WaitFor([&] { return presets.Prepared(); }));
        EXPECT_FALSE(presets.m_CheckBoxCamera[2]->isChecked()) << "camera 3's event is another source's";
        Click(presets.m_CheckBoxCamera[1]);
        Click(presets.BITBTN_Ok);
    });
    // Works on the camera picked last, index 3, which becomes the source argument of the new
    // event.
    Click(frame->BITBTN_Setup);
    EXPECT_EQ(dialogs.runs.back(), "K7RSUI4AlarmEventDiToPtzConfig");
    Click(frame->BITBTN_ClearAll);
    // The preview's handlers are called directly: a press and release in the top left corner draws
    // there, so the mask is neither empty nor the full one seen before.
    frame->FMOTIONSETUP_Preview->IMAGE_PreviewWindowMouseDown(Qt::LeftButton, 0, 0);
    frame->FMOTIONSETUP_Preview->IMAGE_PreviewWindowMouseUp();
    const std::string drawn = frame->GetMaskText(3);
    EXPECT_NE(drawn, std::string(300, '0'));
    // Masks go into the events only now. The event made by Setup thus gets the area drawn after
    // it, and camera 3's event keeps its full mask though it was not touched.
    Click(step->BITBTN_OK);
    ASSERT_EQ(step->result(), QDialog::Accepted);
    const auto events = steps::Events(*setup, *copy);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->SourceArg, 2);
    EXPECT_EQ(steps::MaskOf(*events[0]), std::string(300, 'F'));
    EXPECT_EQ(events[1]->SourceArg, 3);
    EXPECT_EQ(steps::MaskOf(*events[1]), drawn);
    // The rule copied from keeps its own event and mask.
    ASSERT_EQ(EventsOf(Rule(1)).size(), 1u);
    // The step changed only the copy. If the copy shared its event set with the rule in the model,
    // the added event would show up here too.
    EXPECT_EQ(steps::MaskOf(*steps::Events(*setup, *Rule(1))[0]), std::string(300, 'F'));
}

// ---- Pictures ----

// With VELMORA_ALARM_PICTURES set to a folder, saves the dialogs as the
// operator sees them over the simulator (scripts/screenshot-alarm-dialogs.sh).
TEST_F(AlarmDialogs, Pictures) {
    const QString folder = qEnvironmentVariable("VELMORA_ALARM_PICTURES");
    if (folder.isEmpty()) GTEST_SKIP() << "pictures only on request";
    auto save = [&](QWidget& w, const char* name) {
        // Lets pending layout and paint work finish before the window is grabbed.
        QApplication::processEvents();
        w.grab().save(folder + "/" + name + ".png");
    };
    Load(alarm_fixture::Dvr("7.00"));
    {
        TFORM_K7RSUI4AlarmConfig dialog(nullptr, setup.get());
        dialog.show();
        // In the order of the dialog's tabs; the loop below uses the same number for the tab and
        // for its file name.
        const char* tabs[] = {"alarm-config-di", "alarm-config-do", "alarm-config-email", "alarm-config-ftp",
                              "alarm-config-sms"};
        for (int t = 0; t < 5; ++t) {
            dialog.PageControl1->setCurrentIndex(t);
            save(dialog, tabs[t]);
        }
    }
    struct Layout {
        int rule;
        const char* name;
    };
    for (const Layout& l : {Layout{0, "alarm-advance-email"}, Layout{6, "alarm-advance-sms"},
                            Layout{7, "alarm-advance-do"}}) {
        // The copy keeps the setup's rules untouched, and the step lives for one round only, so
        // each picture shows a newly opened window.
        auto step = Advance(CopyOf(l.rule), 700);
        save(*step, l.name);
    }
    {
        auto step = Advance(CopyOf(1), 700);
        ASSERT_TRUE(velmora::test::WaitFor([&] { return step->m_MotionFrame->PtzAsked(); }));
        QTreeWidget* cameras = step->m_DeviceFrame->LISTVIEW_Device;
        cameras->setCurrentItem(cameras->topLevelItem(2));
        QTest::qWait(1500);
        save(*step, "alarm-advance-motion");
        cameras->setCurrentItem(cameras->topLevelItem(1));
        save(*step, "alarm-advance-motion-ptz");
    }
    TFORM_K7RSUI4AlarmEventDiToPtz grid(nullptr, "127.0.0.1", dvr->Port(), "admin", "admin", 8, 4, setup.get(),
                                        CopyOf(3));
    grid.show();
    save(grid, "alarm-di-to-ptz");
    TFORM_K7RSUI4AlarmEventDiToPtzConfig presets(nullptr, 0, 1, "127.0.0.1", dvr->Port(), "admin", "admin", 8,
                                                 CopyOf(3), setup.get());
    presets.show();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return presets.Prepared(); }));
    save(presets, "alarm-presets");
}

}  // namespace
