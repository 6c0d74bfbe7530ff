// The alarm notice pages of generations 3 and 2 and their notice dialogs:
// the dialogs worked by clicks and keys with the boxes answered as an
// operator does, the pages on the real setup object loaded from the
// simulator, and "Save To DVR" carrying a notice and a sender into the DVR's
// own documents.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlarmNoticeFixtures.h"
#include "DvrServer.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_Alarm.h"
#include "qenodvr-client/RemoteSetup3/AlarmNoticeRules.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3Alarm.h"
#include "support/ModalDialogs.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace alarm = remotesetup3::alarm;

// Boxes are recorded and answered OK; a dialog is worked by the test's step
// (which clicks what the operator clicks) and ends with the dialog's own
// result, or Cancel when the step left it open.
class NoticeAnswers final : public velmora::test::ModalDialogs {
public:
    // Each box is kept as "caption: text", so the caption "Warning" with the text "Select Source
    // Event" becomes the single entry "Warning: Select Source Event" that the tests compare.
    void OnMessage(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    // A message box that comes this way is answered No and never reaches `step`. The Rejected at
    // the end counts only for a dialog that is still open: a step that closes the dialog with
    // Return gives Accepted, although this method returns Rejected then too.
    int Answer(QDialog& dialog) override {
        if (qobject_cast<QMessageBox*>(&dialog)) return QMessageBox::No;
        if (step) step(dialog);
        return QDialog::Rejected;
    }
    std::vector<std::string> boxes;
    // Empty outside a run. RunNoticeDialog and the fixture's WithDialog set it just before the
    // dialog opens and clear it afterwards, so a dialog opened at another time is simply
    // cancelled.
    std::function<void(QDialog&)> step;
};

// Chooses the dialog class in NewNoticeDialog and the setup form in the fixture's Open, so one
// test body can run over both generations.
enum class NoticeGen { kThree, kTwo };

// Returns the common base, through which the tests reach the controls both classes share. The
// dialog has no parent, so the returned pointer is its only owner.
std::unique_ptr<AlarmNoticeDialog> NewNoticeDialog(NoticeGen g) {
    if (g == NoticeGen::kThree) return std::make_unique<TFORM_K7RSUI3Alarm>(nullptr);
    return std::make_unique<TFORM_Alarm>(nullptr);
}

const char* NoticeGenName(NoticeGen g) { return g == NoticeGen::kThree ? "TFORM_K7RSUI3Alarm" : "TFORM_Alarm"; }

// A check box is clicked on its box, anything else in its middle.
void NoticeClick(QWidget* w) {
    // A check box reacts only on its indicator and label, so a click in the middle of a wide one
    // with a short text could miss. Eight pixels from the left edge at half height lands on the
    // box.
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(8, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // Lets queued events run, so the caller can read the new state right after the click.
    QApplication::processEvents();
}

// Runs the dialog modally through the stand-in, `step` working it; its
// result.
int RunNoticeDialog(NoticeAnswers& answers, AlarmNoticeDialog& dialog, std::function<void(AlarmNoticeDialog&)> step) {
    answers.step = [&dialog, step](QDialog&) { step(dialog); };
    // The call goes through CurrentDialogs() and not through `answers`, so `answers` has to be the
    // handler in force at this moment.
    const int result = cmsmain::CurrentDialogs().Exec(dialog);
    answers.step = nullptr;
    return result;
}

// The OK button's two checks, for both classes: only a panel taken by
// another notice is no source; the system warning is one, FTP an action.
TEST(AlarmNoticeDialog, OkNeedsAChosenSourceAndAnAction) {
    for (NoticeGen g : {NoticeGen::kThree, NoticeGen::kTwo}) {
        SCOPED_TRACE(NoticeGenName(g));
        NoticeAnswers answers;
        {
            auto dialog = NewNoticeDialog(g);
            // Index 2 is camera 3, as the panels count from zero. TakeSource is static and marks
            // the panel as another notice's before the dialog runs.
            AlarmNoticeDialog::TakeSource(dialog->PANEL_MOTION[2]);
            const int result = RunNoticeDialog(answers, *dialog, [](AlarmNoticeDialog& d) {
                EXPECT_TRUE(d.PANEL_MOTION[2]->font().bold()) << "a taken source looks selected";
                // An action is ticked so that the missing source is the only thing OK can object
                // to.
                NoticeClick(d.CHECKBOX_EMAIL);
                NoticeClick(d.BitBtn1);
                EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
            });
            EXPECT_EQ(result, QDialog::Rejected);
            // Comparing the whole list also proves that the refusal shows one box and not a second
            // one about the action.
            EXPECT_EQ(answers.boxes, std::vector<std::string>{"Warning: Select Source Event"});
        }
        // The boxes add up over all runs of one NoticeAnswers, so each block that checks them
        // needs an empty list.
        answers.boxes.clear();
        {
            auto dialog = NewNoticeDialog(g);
            const int result = RunNoticeDialog(answers, *dialog, [](AlarmNoticeDialog& d) {
                // Now the source is there and the action is missing, which brings up the other
                // message. Return takes the same path as a click on BitBtn1 and must not close the
                // dialog either.
                NoticeClick(d.PANEL_DI[0]);
                QTest::keyClick(&d, Qt::Key_Return);
                QApplication::processEvents();
                EXPECT_TRUE(d.isVisible());
            });
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(answers.boxes,
                      std::vector<std::string>{"Warning: Select Action EMAIL, FTP,  SMS or Voice Dialer"});
        }
        answers.boxes.clear();
        {
            auto dialog = NewNoticeDialog(g);
            const int result = RunNoticeDialog(answers, *dialog, [](AlarmNoticeDialog& d) {
                NoticeClick(d.CHECKBOX_Syswarn);
                NoticeClick(d.CHECKBOX_FTP);
                // Both checks are met by check boxes alone, with no camera or DI panel selected,
                // so Return closes the dialog with Accepted and no box appears.
                QTest::keyClick(&d, Qt::Key_Return);
            });
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(answers.boxes.empty());
        }
        {
            auto dialog = NewNoticeDialog(g);
            const int result = RunNoticeDialog(answers, *dialog, [](AlarmNoticeDialog& d) {
                // The same valid choice as in the block before, so the Rejected can only come from
                // Esc and not from a failed check.
                NoticeClick(d.CHECKBOX_Syswarn);
                NoticeClick(d.CHECKBOX_FTP);
                QTest::keyClick(&d, Qt::Key_Escape);
            });
            EXPECT_EQ(result, QDialog::Rejected) << "Esc cancels";
        }
    }
}

// Typing, the duration arrows and the address panels, for both classes.
TEST(AlarmNoticeDialog, TypedAddressesAreFilteredTheArrowsStayInRangeAndAnOffActionKeepsItsAddresses) {
    for (NoticeGen g : {NoticeGen::kThree, NoticeGen::kTwo}) {
        SCOPED_TRACE(NoticeGenName(g));
        NoticeAnswers answers;
        auto dialog = NewNoticeDialog(g);
        RunNoticeDialog(answers, *dialog, [](AlarmNoticeDialog& d) {
            // The address edits are disabled while their action is off, as the end of this test
            // shows for e-mail, so the actions are ticked before anything is typed.
            NoticeClick(d.CHECKBOX_EMAIL);
            NoticeClick(d.CHECKBOX_SMS);
            QLineEdit* mail = d.EDIT_mailto[0];
            mail->setFocus();
            // Of the seven keys the blank and the comma are dropped, which leaves the five
            // characters "abc@x". The cursor must stand behind the last one, or the next key would
            // land in the wrong place.
            QTest::keyClicks(mail, "a b,c@x");
            EXPECT_EQ(mail->text(), "abc@x");
            EXPECT_EQ(mail->cursorPosition(), 5);
            QLineEdit* sms = d.EDIT_smsto[1];
            sms->setFocus();
            // The brackets and the blank are dropped while the plus sign and the digits stay:
            // "(+1) 23" becomes "+123".
            QTest::keyClicks(sms, "(+1) 23");
            EXPECT_EQ(sms->text(), "+123");

            controls::UpDown* arrows = d.UPDOWN_Duration;
            const QPoint up = arrows->UpArrowRect().center();
            const QPoint down = arrows->DownArrowRect().center();
            // Press and release are sent apart so that the label can be read between them: it
            // still shows 1 after the press and 2 once the button is up.
            QTest::mousePress(arrows, Qt::LeftButton, {}, up);
            EXPECT_EQ(d.LABEL_Duration->text(), "1") << "the request comes before the step";
            QTest::mouseRelease(arrows, Qt::LeftButton, {}, up);
            EXPECT_EQ(d.LABEL_Duration->text(), "2");
            // The first click goes from 2 to 1, the second meets the lower end and must leave both
            // the label and the position at 1.
            QTest::mouseClick(arrows, Qt::LeftButton, {}, down);
            QTest::mouseClick(arrows, Qt::LeftButton, {}, down);
            EXPECT_EQ(d.LABEL_Duration->text(), "1");
            EXPECT_EQ(arrows->Position(), 1);
            // Sets the upper end directly instead of clicking there; one more click up must not go
            // past 1440.
            arrows->SetPosition(1440);
            QTest::mouseClick(arrows, Qt::LeftButton, {}, up);
            EXPECT_EQ(arrows->Position(), 1440);

            // The second click on the same box turns e-mail off. Its panel and the edit inside are
            // disabled, yet the text stays and Values() returns the address along with `mail`
            // false, so turning the action on again loses nothing.
            NoticeClick(d.CHECKBOX_EMAIL);
            EXPECT_FALSE(d.PANEL_EMAIL->isEnabled());
            EXPECT_FALSE(mail->isEnabled());
            EXPECT_EQ(mail->text(), "abc@x");
            EXPECT_EQ(d.Values().mailTo[0], "abc@x") << "the page still writes it";
            EXPECT_FALSE(d.Values().mail);
        });
    }
}

// ---- the pages on the simulator ----

class AlarmNoticePage : public ::testing::Test {
protected:
    // Can be called several times in one test, each time with a new simulator and a new form. Its
    // ASSERTs end only this helper, not the test that called it.
    void Open(NoticeGen g, dvrsim::DeviceState state) {
        // The old form goes before the server it is connected to is replaced.
        form.reset();
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        if (g == NoticeGen::kThree) form = std::make_unique<TDVRRemoteSetup>();
        else form = std::make_unique<TDVRRemoteSetup2>();
        form->InitControl(1);
        // The port is known only once the simulator has started, so Start has to come before this
        // line.
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
        form->Connect();
        form->show();
        QApplication::processEvents();
        // There is no waiting loop here: loading must have reached this state by the time Connect,
        // show and one round of events are done. The tests read the page straight after Open.
        ASSERT_EQ(form->m_loadState, 4);
        // Brings up the alarm notice page, on which the tests start.
        ClickTab(3);
    }
    // Uses a real click on the tab and not a call that sets the index, because the tests rely on
    // leaving the page to write its senders back.
    void ClickTab(int index) {
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    // The setup object behind the form. Notice and Sender read from it, so they show what the page
    // has written and not merely what its controls display.
    RemoteSetup& Config() { return *form->RemoteSetup1; }
    std::string Notice(long index, const char* attr) {
        std::string value = "<none>";
        Config().GetAlarmNotice(index, attr, &value);
        return value;
    }
    std::string Sender(const char* type, const char* attr) {
        std::string value = "<none>";
        Config().GetAlarm(type, attr, &value);
        return value;
    }
    // The list's rows as "number|camera|di|syserr|syswarn".
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < form->LISTVIEW_Alarm->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = form->LISTVIEW_Alarm->topLevelItem(i);
            // Column 0 is left out. A row such as "2|2,16|5|Y|N" reads as notice 2 with cameras 2
            // and 16, DI 5, the system error on and the system warning off.
            rows.push_back(QStringList{item->text(1), item->text(2), item->text(3), item->text(4), item->text(5)}
                               .join('|')
                               .toStdString());
        }
        return rows;
    }
    // `row` counts from zero. visualItemRect gives viewport coordinates, so the click has to go to
    // the viewport and not to the list itself.
    void SelectRow(int row) {
        QTreeWidget* list = form->LISTVIEW_Alarm;
        const QRect at = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QApplication::processEvents();
    }
    // Clicks `button`; the dialog it opens is worked by `step` and closed
    // by it (or cancelled).
    void WithDialog(QPushButton* button, std::function<void(AlarmNoticeDialog&)> step) {
        // The form may open other dialogs than the notice dialog; the cast keeps the step away
        // from them and they end as cancelled.
        answers.step = [step](QDialog& d) {
            if (auto* notice = qobject_cast<AlarmNoticeDialog*>(&d)) step(*notice);
        };
        // The dialog is modal, so it is opened, worked and closed inside this click. When the
        // click returns, the page has already dealt with the result and the caller can check it at
        // once.
        NoticeClick(button);
        answers.step = nullptr;
    }

    // Members are destroyed in reverse order: the form first, then the simulator it talks to, and
    // last the answers, which therefore outlive any dialog the form could still open.
    NoticeAnswers answers;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<RemoteSetup3Frame> form;
};

// The senders by API version: the long rate list and the passive mode from
// 1.31; the rate the short list lacks and the "!" password survive a visit.
TEST_F(AlarmNoticePage, SendersFollowTheVersionAndAVisitWritesBackWhatItRead) {
    Open(NoticeGen::kTwo, dvrsim::fixtures::AlarmNotices125());
    EXPECT_EQ(form->COMBOBOX_SMSBaud->count(), 3);
    // The stored rate is 19200 and the three entries do not include it, so nothing is selected.
    // Leaving the page must then keep the stored value and not write an empty one.
    EXPECT_EQ(form->COMBOBOX_SMSBaud->currentIndex(), -1) << "19200 is no entry";
    EXPECT_FALSE(form->CHECKBOX_PassiveMode->isVisible());
    EXPECT_EQ(form->EDIT_emailsrvip->text(), "mail.dvr.test");
    EXPECT_EQ(form->EDIT_SMTPPassword->text(), "pa!ss");
    EXPECT_EQ(form->CHECKBOX_SMTP->text(), "Authorization SMTP");
    // Leaving the page is what writes the senders back; the reads below see the result of a visit
    // in which nothing was changed.
    ClickTab(5);
    EXPECT_EQ(Sender("sms", "baudrate"), "19200");
    EXPECT_EQ(Sender("email", "passwd"), "pa!ss");
    EXPECT_EQ(Sender("ftp", "passive_mode"), "<none>") << "never written below 1.31";
    EXPECT_EQ(Sender("sms", "subject"), "DVR alarm");

    Open(NoticeGen::kThree, dvrsim::fixtures::AlarmNotices131());
    EXPECT_EQ(form->COMBOBOX_SMSBaud->count(), 11);
    EXPECT_EQ(form->CHECKBOX_SMTP->text(), "SMTP Authorization");
    EXPECT_EQ(form->COMBOBOX_SMSBaud->currentText(), "38400");
    EXPECT_TRUE(form->CHECKBOX_PassiveMode->isVisible());
    EXPECT_TRUE(form->CHECKBOX_PassiveMode->isChecked());
    // Turns the passive mode off, which must arrive as "0" once the page is left.
    NoticeClick(form->CHECKBOX_PassiveMode);
    // SMTP off greys the log-in but keeps and saves it.
    ASSERT_TRUE(form->CHECKBOX_SMTP->isChecked());
    NoticeClick(form->CHECKBOX_SMTP);
    EXPECT_FALSE(form->EDIT_SMTPUser->isEnabled());
    EXPECT_FALSE(form->EDIT_SMTPPassword->isEnabled());
    form->MEMO_Subject->setFocus();
    form->MEMO_Subject->moveCursor(QTextCursor::End);
    // The text "DVR alarm" gets a blank and a 2 at its end; the exclamation mark and the Return
    // after it are both refused.
    QTest::keyClicks(form->MEMO_Subject, " 2!");
    QTest::keyClick(form->MEMO_Subject, Qt::Key_Return);
    EXPECT_EQ(form->MEMO_Subject->toPlainText(), "DVR alarm 2") << "no mark, no line break";
    ClickTab(4);
    EXPECT_EQ(Sender("email", "smtp"), "0");
    // The user and the password are still written although authorization is now "0" and their
    // edits are greyed.
    EXPECT_EQ(Sender("email", "user"), "alarm");
    EXPECT_EQ(Sender("email", "passwd"), "pa!ss");
    EXPECT_EQ(Sender("ftp", "passive_mode"), "0");
    EXPECT_EQ(Sender("sms", "subject"), "DVR alarm 2");
}

// The list of the three fixture notices, and the sources each dialog takes.
TEST_F(AlarmNoticePage, TheListShowsTheSourcesAndTheDialogTakesThoseOfOtherNotices) {
    // The fixtures are kept as functions, so each case builds its own fresh device state. The rows
    // differ only in notice 2, which holds DI 5 in the generation 3 fixture and no DI in the
    // other.
    const struct {
        NoticeGen gen;
        dvrsim::DeviceState (*fixture)();
        std::vector<std::string> rows;
    } cases[] = {
        {NoticeGen::kTwo, dvrsim::fixtures::AlarmNotices125, {"1|3|1|N|N", "2|2,16||Y|N", "3|||N|Y"}},
        {NoticeGen::kThree, dvrsim::fixtures::AlarmNotices142, {"1|3|1|N|N", "2|2,16|5|Y|N", "3|||N|Y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gen == NoticeGen::kThree ? "generation 3" : "generation 2");
        Open(c.gen, c.fixture());
        EXPECT_EQ(Rows(), c.rows);
        // True for the case in which no notice uses DI 5. Its panel is then free in Add and
        // unselected in the Modify of notice 2; in the other case it is taken in Add and selected
        // in that Modify.
        const bool fourDi = c.gen == NoticeGen::kTwo;

        // Add: every used source taken; the DI beyond the count is not.
        WithDialog(form->BUTTON_AddAlarm, [&](AlarmNoticeDialog& d) {
            // The number offered is one more than the notices present: three are loaded, so the
            // new one is 4.
            EXPECT_EQ(d.LABEL_No->text(), "4");
            EXPECT_EQ(d.PANEL_Title->text(), "Add Alarm Notice");
            // Cameras 3, 2 and 16 belong to notices 1 and 2. A taken panel is both disabled and
            // tagged 1.
            for (int camera : {2, 3, 16}) {
                EXPECT_FALSE(d.PANEL_MOTION[std::size_t(camera - 1)]->isEnabled()) << camera;
                EXPECT_EQ(d.PANEL_MOTION[std::size_t(camera - 1)]->Tag, 1) << camera;
            }
            EXPECT_TRUE(d.PANEL_MOTION[0]->isEnabled());
            EXPECT_FALSE(d.PANEL_DI[0]->isEnabled());
            EXPECT_EQ(d.PANEL_DI[4]->isEnabled(), fourDi) << "DI 5";
            EXPECT_FALSE(d.CHECKBOX_Syserr->isEnabled());
            EXPECT_FALSE(d.CHECKBOX_Syswarn->isEnabled());
            // Taken panels look selected but do not count as sources, so a fresh Add dialog starts
            // from zero.
            EXPECT_EQ(d.SourceCount(), 0);
        });
        // Modify of notice 1: its own camera an ordinary selected panel.
        SelectRow(0);
        WithDialog(form->BUTTON_ModifyAlarm, [&](AlarmNoticeDialog& d) {
            EXPECT_EQ(d.PANEL_Title->text(), "Modify Alarm Notice");
            EXPECT_EQ(d.LABEL_No->text(), "1");
            EXPECT_EQ(d.LABEL_Duration->text(), "10");
            EXPECT_TRUE(d.PANEL_MOTION[2]->isEnabled());
            EXPECT_TRUE(d.PANEL_MOTION[2]->IsSelected());
            EXPECT_FALSE(d.PANEL_MOTION[1]->isEnabled()) << "notice 2's camera";
            EXPECT_FALSE(d.CHECKBOX_Syserr->isEnabled());
            EXPECT_TRUE(d.CHECKBOX_EMAIL->isChecked());
            EXPECT_EQ(d.EDIT_mailto[0]->text(), "guard@dvr.test");
        });
        // Modify of notice 2: camera 3 taken, its system error its own.
        SelectRow(1);
        WithDialog(form->BUTTON_ModifyAlarm, [&](AlarmNoticeDialog& d) {
            EXPECT_FALSE(d.PANEL_MOTION[2]->isEnabled());
            EXPECT_TRUE(d.PANEL_MOTION[15]->IsSelected());
            EXPECT_TRUE(d.CHECKBOX_Syserr->isEnabled());
            EXPECT_TRUE(d.CHECKBOX_Syserr->isChecked());
            // DI 5 is notice 2's own source in the generation 3 fixture and so comes up selected;
            // in the generation 2 fixture the notice has no DI.
            EXPECT_EQ(d.PANEL_DI[4]->IsSelected(), !fourDi);
        });
    }
}

// Each generation hides what the DVR lacks its own way: generation 3 single
// panels of channels without a camera and DIs beyond the count, generation 2
// rows of four, closed up.
TEST_F(AlarmNoticePage, TheDialogShowsOnlyTheSourcesTheDvrHas) {
    Open(NoticeGen::kThree, dvrsim::fixtures::AlarmNotices142());
    WithDialog(form->BUTTON_AddAlarm, [&](AlarmNoticeDialog& d) {
        // Index 4 and index 8 are channels 5 and 9. Channel 6 beside the first gap stays visible
        // at its old position.
        EXPECT_FALSE(d.PANEL_MOTION[4]->isVisible());
        EXPECT_FALSE(d.PANEL_MOTION[8]->isVisible());
        EXPECT_TRUE(d.PANEL_MOTION[5]->isVisible());
        EXPECT_EQ(d.PANEL_MOTION[5]->pos(), QPoint(32, 26)) << "the others stay where they are";
        EXPECT_TRUE(d.PANEL_DI[15]->isVisible());
        EXPECT_TRUE(d.CHECKBOX_VoiceDialer->isVisible());
    });

    dvrsim::DeviceState fourEight = dvrsim::fixtures::AlarmNotices125();
    // With eight inputs the dialog needs two DI rows of four, so the third row must be hidden
    // while the first two show.
    fourEight.dido = {{0, 0}, {8, 8}};
    Open(NoticeGen::kTwo, fourEight);
    WithDialog(form->BUTTON_AddAlarm, [&](AlarmNoticeDialog& d) {
        // The cast holds because the generation 2 page opens a TFORM_Alarm; the row panels are
        // reached through that class and not through the base.
        auto& alarm2 = static_cast<TFORM_Alarm&>(d);
        EXPECT_FALSE(d.CHECKBOX_VoiceDialer->isVisible()) << "firmware 36..: no voice dialer in Add";
        EXPECT_TRUE(alarm2.PANEL_Row[0]->isVisible());
        for (int r : {1, 2, 3}) EXPECT_FALSE(alarm2.PANEL_Row[std::size_t(r)]->isVisible()) << r;
        EXPECT_TRUE(alarm2.PANEL_D[0]->isVisible());
        EXPECT_TRUE(alarm2.PANEL_D[1]->isVisible());
        EXPECT_FALSE(alarm2.PANEL_D[2]->isVisible());
        // Closed up: the DI group right under the one camera row, the
        // second DI row right under the first.
        EXPECT_EQ(alarm2.Panel496->height(), alarm2.PANEL_Row[0]->height());
        // A gap of up to 8 pixels between the groups is accepted, whereas the DI rows below must
        // follow each other at exactly 2 pixels.
        EXPECT_LE(alarm2.PANEL_DIEVENT->y() - (alarm2.Panel496->y() + alarm2.Panel496->height()), 8);
        EXPECT_EQ(alarm2.PANEL_D[1]->y(), alarm2.PANEL_D[0]->y() + alarm2.PANEL_D[0]->height() + 2);
    });
    SelectRow(0);
    WithDialog(form->BUTTON_ModifyAlarm,
               [&](AlarmNoticeDialog& d) { EXPECT_TRUE(d.CHECKBOX_VoiceDialer->isVisible()) << "Modify keeps it"; });
}

// Add writes the dialog in full ("1" for an untouched duration); Delete
// renumbers; a cancelled dialog writes nothing.
TEST_F(AlarmNoticePage, AddWritesTheNoticeAndDeleteRenumbers) {
    for (NoticeGen g : {NoticeGen::kThree, NoticeGen::kTwo}) {
        SCOPED_TRACE(g == NoticeGen::kThree ? "generation 3" : "generation 2");
        Open(g, g == NoticeGen::kThree ? dvrsim::fixtures::AlarmNotices142() : dvrsim::fixtures::AlarmNotices131());
        WithDialog(form->BUTTON_AddAlarm, [](AlarmNoticeDialog& d) {
            // Camera 4 and the voice dialer are enough for OK, and every other control keeps its
            // initial state, so the checks below see the defaults written out.
            NoticeClick(d.PANEL_MOTION[3]);
            NoticeClick(d.CHECKBOX_VoiceDialer);
            NoticeClick(d.BitBtn1);
        });
        long count = 0;
        Config().GetAlarmNoticeCount(&count);
        ASSERT_EQ(count, 4);
        EXPECT_EQ(Notice(3, "duration"), "1");
        // One character for each of 16 cameras, in order: camera 4 sets the fourth.
        EXPECT_EQ(Notice(3, "cam"), "0001000000000000");
        EXPECT_EQ(Notice(3, "di"), "0000000000000000");
        EXPECT_EQ(Notice(3, "voicedialer"), "1");
        EXPECT_EQ(Notice(3, "mail"), "0");
        EXPECT_EQ(Rows().back(), "4|4||N|N");

        // Camera 1 with FTP would pass both checks of OK, so only BitBtn2 keeps this notice from
        // being added.
        WithDialog(form->BUTTON_AddAlarm, [](AlarmNoticeDialog& d) {
            NoticeClick(d.PANEL_MOTION[0]);
            NoticeClick(d.CHECKBOX_FTP);
            NoticeClick(d.BitBtn2);
        });
        Config().GetAlarmNoticeCount(&count);
        EXPECT_EQ(count, 4) << "Cancel adds nothing";

        // Row 1 is notice 2. Once it is gone, the old notices 3 and 4 move up to 2 and 3.
        SelectRow(1);
        NoticeClick(form->BUTTON_DelAlarm);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"1|3|1|N|N", "2|||N|Y", "3|4||N|N"}));
        // The stored "no" is rewritten as well, not just the number in the list; "syswarn" shows
        // that this is the former notice 3.
        EXPECT_EQ(Notice(1, "no"), "2");
        EXPECT_EQ(Notice(1, "syswarn"), "1");
    }
}

// A notice modified leaves what it never held alone unless the operator
// set it.
TEST_F(AlarmNoticePage, ModifyWritesNoAttributeTheNoticeLacked) {
    Open(NoticeGen::kThree, dvrsim::fixtures::AlarmNotices142());
    // An ASSERT, because the later check of "mailto2" proves something only if the attribute was
    // absent from the start.
    ASSERT_EQ(Notice(2, "mailto2"), "<none>");
    SelectRow(2);
    WithDialog(form->BUTTON_ModifyAlarm, [](AlarmNoticeDialog& d) {
        EXPECT_EQ(d.LABEL_Duration->text(), "5");
        NoticeClick(d.CHECKBOX_EMAIL);
        // Only the third address is filled. The second stays empty in the dialog, and since the
        // notice never had it, it must not be written as an empty attribute.
        d.EDIT_mailto[2]->setFocus();
        QTest::keyClicks(d.EDIT_mailto[2], "night@dvr.test");
        NoticeClick(d.BitBtn1);
    });
    EXPECT_EQ(Notice(2, "mail"), "1");
    EXPECT_EQ(Notice(2, "mailto3"), "night@dvr.test");
    EXPECT_EQ(Notice(2, "mailto2"), "<none>");
    EXPECT_EQ(Notice(2, "syswarn"), "1");
}

// "Save To DVR" carries an added notice and a changed sender into the DVR's
// documents (the alarm document first in the split mode of 1.25), and the
// reload shows both.
TEST_F(AlarmNoticePage, SaveToDvrCarriesTheNoticeAndTheSenderAndTheReloadShowsThem) {
    // `part` names the configuration document that must be posted first and that must hold the new
    // notice afterwards.
    const struct {
        NoticeGen gen;
        dvrsim::DeviceState (*fixture)();
        const char* part;
    } cases[] = {
        {NoticeGen::kTwo, dvrsim::fixtures::AlarmNotices125, "alarm"},
        {NoticeGen::kThree, dvrsim::fixtures::AlarmNotices142, "all"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        Open(c.gen, c.fixture());
        WithDialog(form->BUTTON_AddAlarm, [](AlarmNoticeDialog& d) {
            NoticeClick(d.PANEL_MOTION[0]);
            NoticeClick(d.CHECKBOX_EMAIL);
            d.EDIT_mailto[0]->setFocus();
            QTest::keyClicks(d.EDIT_mailto[0], "desk@dvr.test");
            NoticeClick(d.BitBtn1);
        });
        // Selecting the whole text makes the typed address replace the old one instead of joining
        // it.
        form->EDIT_ftpip->selectAll();
        form->EDIT_ftpip->setFocus();
        QTest::keyClicks(form->EDIT_ftpip, "files.dvr.test");
        // Forgets the requests made while loading, so the first post found below belongs to this
        // save.
        dvr->ClearJournal();
        NoticeClick(form->BUTTON_Save);
        // The save button is enabled again when the save is over. qWaitFor keeps the event loop
        // running meanwhile and gives up after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->BUTTON_Save->isEnabled(); }, 20000));

        std::vector<std::string> posts;
        for (const auto& r : dvr->Requests("/qaxil/config/set-config.php")) posts.push_back(r.query);
        ASSERT_FALSE(posts.empty());
        EXPECT_EQ(posts.front(), std::string("config=") + c.part);
        // Returns a copy of the document as the simulator holds it after the save, or an empty
        // string if there is no such part, which the searches below would then report.
        const std::string document = dvr->Read([&](const dvrsim::DeviceState& s) {
            const auto it = s.configTree.parts.find(c.part);
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
        EXPECT_NE(document.find("files.dvr.test"), std::string::npos);
        const std::size_t notice = document.find("<alarm no=\"4\"");
        ASSERT_NE(notice, std::string::npos) << document;
        // Cuts out the text from the start of notice 4 to its closing "/>", so the address and the
        // count below concern this element alone and not the other notices.
        const std::string element = document.substr(notice, document.find("/>", notice) - notice);
        EXPECT_NE(element.find("mailto1=\"desk@dvr.test\""), std::string::npos) << element;
        int attributes = 0;
        // Each attribute has one `="` before its value, so counting these counts the attributes;
        // an empty value counts once too.
        for (std::size_t at = element.find("=\""); at != std::string::npos; at = element.find("=\"", at + 1)) ++attributes;
        EXPECT_EQ(attributes, 16) << "\"no\" and fifteen: " << element;

        // The reload after the save: the same page, showing both.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Rows().size() == 4; }, 20000));
        EXPECT_EQ(Rows().back(), "4|1||N|N");
        EXPECT_EQ(form->EDIT_ftpip->text(), "files.dvr.test");
    }
}

}  // namespace
