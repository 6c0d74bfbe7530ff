#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "DvrSetupFixture.h"
#include "cmsmain/SetupGrid.h"
#include "cmsmain/TFORM_AddServer.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace {

using cmsmain::CellText;
using setup_test::Drive;
using velmora::test::WaitFor;

namespace {
// The four backslashes in the source are two in the text. Boxes counts whole, exact matches, so a
// changed space or character would make the count 0.
const std::string kForbidden = "Velmora: Don't use characters: \\\\ / : * ? \" < > |";
}  // namespace

class DvrSetupWindow : public setup_test::DvrSetupFixture {};

// The tree item carries its icon number as data. These tests meet 0 after a good check, 4 while a
// check runs and 5 after a refused login.
int NodeIcon(QTreeWidgetItem* node) { return node->data(0, Qt::UserRole + 2).toInt(); }

// No script is queued and no slot configured, so the dialog must come up by itself during opening,
// and the list stays empty once it has gone.
TEST_F(DvrSetupWindow, AnEmptyListOpensTheAddDialogAtOnce) {
    Open();
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"FORM_AddServer"}));
    EXPECT_TRUE(form->PAGECONTROL_Setup->isHidden());
    EXPECT_TRUE(form->LABEL_PleaseAdd->isVisible());
    EXPECT_EQ(form->TREEVIEW_Server->topLevelItemCount(), 0);
    EXPECT_EQ(count, 0);
}

// The simulated DVR reports two pairs of input and output counts, and the last one, 8 and 4, has
// to reach the slot. One dialog serves both tries, the refused login and the accepted one.
TEST_F(DvrSetupWindow, AddingLogsInWithTheRetypedPasswordAndTakesTheLastPair) {
    dvrsim::DvrServer& dvr = Simulate(R"({"channels": 4, "dido": [[2, 1], [8, 4]]})");
    // Queued before Open because the add dialog appears while the window is still opening. The
    // script captures the locals by reference and runs before this test body ends.
    dialogs.scripts.push_back(Drive<TFORM_AddServer>([&](TFORM_AddServer& d) {
        QTest::keyClicks(d.EDIT_Name, "Gate");
        QTest::keyClicks(d.EDIT_IP, "127.0.0.1");
        // Key clicks add to what a field holds, so a port already shown there would run together
        // with the typed one.
        d.EDIT_Port->clear();
        QTest::keyClicks(d.EDIT_Port, QString::number(dvr.Port()));
        QTest::keyClicks(d.EDIT_User, "admin");
        QTest::keyClicks(d.EDIT_Password, "wrong");
        QTest::keyClicks(d.EDIT_Confirm, "wrong");
        QTest::mouseClick(d.BUTTON_OK, Qt::LeftButton);
        // A dialog that has not been accepted reports Rejected, so this shows that OK left it open
        // for another try.
        EXPECT_EQ(d.result(), QDialog::Rejected) << "the login was refused";
        EXPECT_EQ(dialogs.boxes.back(), "Velmora: Name and Password error");
        // Both fields need the new password, as a mismatch is refused before any login.
        for (QLineEdit* e : {d.EDIT_Password, d.EDIT_Confirm}) {
            e->clear();
            QTest::keyClicks(e, "admin");
        }
        QTest::mouseClick(d.BUTTON_OK, Qt::LeftButton);
    }));
    Open();
    ASSERT_EQ(form->TREEVIEW_Server->topLevelItemCount(), 1);
    EXPECT_EQ(NodeText(0), "[1] Gate");
    EXPECT_EQ(NodeIcon(form->TREEVIEW_Server->topLevelItem(0)), 0);
    EXPECT_EQ(Slot(0).DI_COUNT, 8);
    EXPECT_EQ(Slot(0).DO_COUNT, 4);
    EXPECT_EQ(Slot(0).CAM_COUNT, 4) << "the first check read the cameras";
    EXPECT_EQ(Slot(0).USER_PASSWD, "admin");
    // A UUID has 36 characters, and the two braces make 38.
    EXPECT_EQ(Slot(0).UUID.size(), 38u);
    EXPECT_EQ(QString::fromStdString(Slot(0).UUID), QString::fromStdString(Slot(0).UUID).toUpper());
    EXPECT_EQ(Slot(0).UUID.front(), '{');
    EXPECT_EQ(count, 1);
    // Adding a DVR changes the list but is not applied by itself.
    EXPECT_TRUE(form->Pending());
    EXPECT_EQ(Boxes("Velmora: DVR [1] Gate   Camera Data Changed"), 0) << "a first check tells nothing";
}

// A box about changed cameras is due only for a DVR whose cameras were known before. Lobby goes
// from 4 to 8 and gets one; Yard has no earlier count and gets none.
TEST_F(DvrSetupWindow, CamerasGrownFromFourToEightGetNamesAndMotionAndOneMessage) {
    // The count of 4 is set before Open, so the first check finds a difference from the 8 channels
    // the DVR reports.
    Configure(0, Simulate(R"({"channels": 8, "camera_names": ["c1","c2","c3","c4","c5","c6","c7","c8"]})"), "Lobby")
        .CAM_COUNT = 4;
    for (int i = 0; i < 4; ++i) Slot(0).ALIAS_NAME[static_cast<std::size_t>(i)] = "mine " + std::to_string(i);
    Configure(1, Simulate(R"({"channels": 2})"), "Yard");
    Open();
    EXPECT_EQ(Boxes("Velmora: DVR [1] Lobby   Camera Data Changed"), 1);
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "the DVR checked for the first time tells nothing";
    EXPECT_EQ(Slot(0).CAM_COUNT, 8);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(Slot(0).ALIAS_NAME[static_cast<std::size_t>(i)], "Camera " + std::to_string(i + 1));
        EXPECT_EQ(Slot(0).MOTION_ALARM[static_cast<std::size_t>(i)], 1);
    }
    EXPECT_EQ(Slot(0).ALIAS_NAME[0], "mine 0");
    EXPECT_EQ(Slot(0).CAM_NAME[7], "c8");
    // Row 0 holds the headings, so 8 cameras take 9 rows and row 5 is camera 5, the first new one.
    // Column 2 is the alias.
    EXPECT_EQ(form->STRINGGRID_Camera->rowCount(), 9);
    EXPECT_EQ(CellText(form->STRINGGRID_Camera, 5, 2), "Camera 5");
    EXPECT_TRUE(form->BUTTON_Apply->isEnabled());
}

// Leaving a DVR stores its page, and a refusal must drop the page as a whole. The Enabled box is
// changed along with the name to show that no part of a refused page gets through.
TEST_F(DvrSetupWindow, RenamingToATakenNameIsRefusedWhenLeavingAndTheSlotStays) {
    Configure(0, Simulate(), "Lobby");
    Configure(1, Simulate(), "Yard");
    Open();
    // A full copy, not a reference, so that the slot can be compared with its earlier self.
    const DVR_CONFIG before = Slot(0);
    form->EDIT_Name->clear();
    QTest::keyClicks(form->EDIT_Name, "Yard");
    form->CHECKBOX_Enabled->click();
    // Choosing another node is what sets off the store of the first DVR; no button is pressed.
    Select(1);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: DVR Name Repeat"}));
    EXPECT_EQ(Slot(0), before);
    Select(0);
    EXPECT_EQ(form->EDIT_Name->text(), "Lobby") << "the stored values show again";
}

TEST_F(DvrSetupWindow, TheNameKeepsNoForbiddenCharacterAndTheIoGridsFollowTheCounts) {
    Configure(0, Simulate(R"({"channels": 16, "dido": [[1, 1], [4, 2]]})"), "Lobby");
    Open();
    // The slash is typed after "Lo", so it has to be taken out of the middle of the text, not just
    // off its end.
    form->EDIT_Name->setCursorPosition(2);
    QTest::keyClicks(form->EDIT_Name, "/");
    EXPECT_EQ(form->EDIT_Name->text(), "Lobby");
    // The box opens after the key has been handled, so its count has to be waited for, while the
    // text is right at once.
    EXPECT_TRUE(WaitFor([&] { return Boxes(kForbidden) == 1; }));

    EXPECT_EQ(form->STRINGGRID_Camera->rowCount(), 17);
    // The last pair gives 4 inputs and 2 outputs, and each grid has one more row for its headings.
    EXPECT_EQ(form->STRINGGRID_DI->rowCount(), 5);
    EXPECT_EQ(form->STRINGGRID_DO->rowCount(), 3);
    EXPECT_EQ(CellText(form->STRINGGRID_DI, 0, 0), "DI NO.");
    EXPECT_EQ(CellText(form->STRINGGRID_DI, 3, 1), "DI_3");
    EXPECT_EQ(CellText(form->STRINGGRID_DO, 2, 1), "DO_2");

    // Slot 5 lies beyond the four inputs shown. Apply may write only the rows the grid has, or it
    // would clear names kept for inputs that are out of sight.
    Slot(0).DI_ALIAS_NAME[5] = "sixth stays";
    // EditCell clicks at the position of a cell, so the grid must be on the page that is open.
    form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_Alias);
    form->PAGECONTROL_Alias->setCurrentWidget(form->STRINGGRID_DI);
    ASSERT_NE(EditCell(form->STRINGGRID_DI, 4, "Back door"), nullptr);
    // Nothing closes the cell editor first: text still being edited has to reach the slot through
    // Apply.
    Click(form->BUTTON_Apply);
    EXPECT_EQ(Slot(0).DI_ALIAS_NAME[3], "Back door");
    EXPECT_EQ(Slot(0).DI_ALIAS_NAME[5], "sixth stays");
}

// The limit and the filter both work during typing, so the editor's text is compared before the
// cell is left.
TEST_F(DvrSetupWindow, AnAliasLosesSlashAndColonWithOneMessageEachAndStopsAtThirty) {
    Configure(0, Simulate(R"({"channels": 4})"), "Lobby");
    Open();
    form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_Alias);
    QLineEdit* editor = EditCell(form->STRINGGRID_Camera, 1, "a/b:c");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "abc");
    // The boxes come once the typing is handled, one after the other; the
    // first takes focus, which closes the editor with what it held.
    ASSERT_TRUE(WaitFor([&] { return Boxes(kForbidden) == 2; }));
    EXPECT_EQ(CellText(form->STRINGGRID_Camera, 1, 2), "abc");
    editor = ReopenCell(form->STRINGGRID_Camera, 1);
    ASSERT_NE(editor, nullptr);
    // An editor opened again may have its text selected, and typing would then replace it; End
    // drops the selection and puts the caret behind "abc".
    QTest::keyClick(editor, Qt::Key_End);
    // Three characters are there already, so 27 of the 40 fit and the other 13 are ignored.
    QTest::keyClicks(editor, QString(40, 'x'));
    EXPECT_EQ(editor->text(), "abc" + QString(27, 'x')) << "typing stops at thirty";
    // The cell follows the editor while it is still open.
    EXPECT_EQ(CellText(form->STRINGGRID_Camera, 1, 2), editor->text());
    EXPECT_EQ(CellText(form->STRINGGRID_Camera, 1, 1).toStdString(), Slot(0).CAM_NAME[0]);
    // The name from the DVR in column 1 is also given as a tooltip.
    EXPECT_EQ(form->STRINGGRID_Camera->item(1, 1)->toolTip(), CellText(form->STRINGGRID_Camera, 1, 1));
}

// The box takes focus, the grid closes and deletes the cell's editor, and
// the operator goes on typing: nothing of the editor is used after it went,
// the typing goes on at the caret of an editor opened again (it does not
// start the alias over), and what the session changed is kept.
TEST_F(DvrSetupWindow, TypingOnAfterTheForbiddenCharacterBoxKeepsEveryAliasOfTheSession) {
    Configure(0, Simulate(R"({"channels": 4})"), "Lobby");
    Open();
    form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_Alias);
    // Row 2 is edited first and then left alone, so that the end of the test can show whether the
    // trouble in row 1 cost an earlier edit.
    ASSERT_NE(EditCell(form->STRINGGRID_Camera, 2, "Yard"), nullptr);
    // The rounds alternate slash and colon. From the second on, row 1 is already the current cell,
    // so EditCell has to open it by double click; it also selects the old text, and "Gate"
    // replaces "Gate2".
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QLineEdit* editor = EditCell(form->STRINGGRID_Camera, 1, round % 2 ? "Gate:" : "Gate/");
        ASSERT_NE(editor, nullptr);
        // The key that follows must come after the box, since the box is what takes the focus and
        // closes the editor.
        ASSERT_TRUE(WaitFor([&] { return Boxes(kForbidden) == round + 1; }));
        // On, into whatever has the focus now, as the keyboard would.
        QWidget* focus = QApplication::focusWidget();
        // Typing on has to continue behind "Gate" and give "Gate2". An editor that started over
        // would hold just "2".
        QTest::keyClicks(focus ? focus : form->STRINGGRID_Camera->viewport(), "2");
        // The focus is asked for again because the key before may have opened a new editor.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_Return);
        // Return closes the editor, but the grid may delete it later from the event loop, and the
        // next round must not find the old one.
        ASSERT_TRUE(WaitFor([&] { return !form->STRINGGRID_Camera->findChild<QLineEdit*>(); }));
        EXPECT_EQ(CellText(form->STRINGGRID_Camera, 1, 2).toStdString(), "Gate2");
    }
    EXPECT_EQ(Boxes(kForbidden), 3);
    Click(form->BUTTON_Apply);
    EXPECT_EQ(Slot(0).ALIAS_NAME[1], "Yard");
    EXPECT_FALSE(Slot(0).ALIAS_NAME[0].empty());
    EXPECT_EQ(Slot(0).ALIAS_NAME[0].find_first_of("/:"), std::string::npos);
    EXPECT_EQ(Slot(0).ALIAS_NAME[0], CellText(form->STRINGGRID_Camera, 1, 2).toStdString());
}

// The status belongs to a DVR, not to a place in the list. The third DVR has a wrong password, so
// its refused login is easy to tell from the good results of the other two once it moves up.
TEST_F(DvrSetupWindow, DeletingTheSecondOfThreeRelabelsTheThirdWithItsOwnStatus) {
    Configure(0, Simulate(), "Lobby");
    Configure(1, Simulate(), "Yard");
    Configure(2, Simulate(), "Gate", "wrong");
    Open();
    Select(1);
    // The box opens inside the click on Delete, so its answer has to be waiting already.
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::Yes));
    Click(form->BUTTON_Delete);
    EXPECT_EQ(dialogs.boxes.back(), "Velmora: The setting of Alarm rules may be changed after DVR removed.");
    ASSERT_EQ(form->TREEVIEW_Server->topLevelItemCount(), 2);
    // The number in the label comes from the new place, the name and icon from the DVR that moved.
    EXPECT_EQ(NodeText(1), "[2] Gate");
    EXPECT_EQ(NodeIcon(form->TREEVIEW_Server->topLevelItem(1)), 5);
    EXPECT_EQ(Slot(1).NAME, "Gate");
    EXPECT_TRUE(Slot(2).NAME.empty());
    EXPECT_EQ(count, 2);
    // The selection stays at index 1, which is now Gate, so the label and the health page have to
    // show Gate's state, not that of the removed Yard.
    EXPECT_EQ(form->ShownIndex(), 1);
    EXPECT_EQ(form->LABEL_Status->text(), "Invalid login name or password");
    EXPECT_EQ(form->PositionAt(1).status, "Invalid login name or password");
    EXPECT_EQ(form->PANEL_HealthCover->text(), "Invalid login name or password");
    // A refused login offers no retry, as JudgeHealth gives none for status 401.
    EXPECT_TRUE(form->BUTTON_Retry->isHidden());
}

// Cancel asks only while something is pending, and it does not take back what was applied before
// it.
TEST_F(DvrSetupWindow, CancelAfterApplyReturnsNoWithoutAskingAndTheCopyKeepsTheEdit) {
    Configure(0, Simulate(), "Lobby");
    Open();
    // The first check stored the camera count in the slot, which counts as a change. Applying once
    // gives the test a state with nothing pending to start from.
    EXPECT_TRUE(form->Pending()) << "the first check brought the cameras";
    Click(form->BUTTON_Apply);
    EXPECT_FALSE(form->BUTTON_Apply->isEnabled());
    form->CHECKBOX_Enabled->click();
    EXPECT_TRUE(form->BUTTON_Apply->isEnabled());
    EXPECT_TRUE(form->BUTTON_RemoteSetup->isEnabled()) << "Enabled keeps remote setup usable";
    Click(form->BUTTON_Apply);
    EXPECT_FALSE(form->Pending());
    EXPECT_EQ(Slot(0).ENABLED, 0);
    Click(form->BUTTON_Cancel);
    // The result is the same 7 as after a confirmed quit in the next test; here the empty box list
    // shows that no question came.
    EXPECT_EQ(form->result(), 7);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Closing the window and pressing Cancel ask the same question. No keeps the window open with the
// edit in it, and Yes closes it and drops the edit.
TEST_F(DvrSetupWindow, ClosingWithPendingEditsAsks) {
    Configure(0, Simulate(), "Lobby");
    Open();
    QTest::keyClicks(form->EDIT_User, "x");
    // Remote setup logs in with the stored user and password, which no longer match the page.
    EXPECT_FALSE(form->BUTTON_RemoteSetup->isEnabled()) << "a login edit disables remote setup";
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::No));
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs.boxes.back(), "Message: Do you want to quit ?");
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::Yes));
    Click(form->BUTTON_Cancel);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), 7);
    // The typed x never reached the slot.
    EXPECT_EQ(Slot(0).USER_NAME, "admin");
}

// Camera 1 is changed and copied to cameras 2 and 3. Camera 4 is left out and must keep its motion
// switch, which shows that the copy keeps to the chosen boxes.
TEST_F(DvrSetupWindow, CopyToGivesTheSwitchesAndKeepsMessagesAndMessagesStoreFourHundred) {
    Configure(0, Simulate(R"({"channels": 4})"), "Lobby");
    Open();
    // Each target gets a message of its own, so a copied message could not pass unnoticed.
    for (int i = 1; i < 3; ++i) Slot(0).EXT_MSG[0][static_cast<std::size_t>(i)] = "own " + std::to_string(i);
    form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_Alarm);
    ASSERT_EQ(form->LISTBOX_Camera->count(), 4);
    EXPECT_EQ(form->LISTBOX_Camera->item(1)->text(), "[2] Camera 2");
    EXPECT_EQ(form->LISTBOX_Camera->currentRow(), 0);
    form->CHECKBOX_PopupMotion->click();
    // The first check set motion to 1 for the cameras it found, so one click turns it off.
    form->CHECKBOX_MotionEnabled->click();
    EXPECT_FALSE(form->CHECKBOX_AudioMotion->isEnabled()) << "motion off greys its boxes";
    form->MEMO_Camera->setPlainText(QString(450, 'm'));

    // The source box is checked and cannot be changed, and boxes 1 and 2 are chosen by hand. Boxes
    // count from 0, as the slots do.
    dialogs.scripts.push_back(Drive<TFORM_CopyCam>([](TFORM_CopyCam& d) {
        EXPECT_EQ(d.windowTitle(), "Copy  Setting");
        EXPECT_FALSE(d.TFRAME_SelectDevice1->Box(0)->isEnabled()) << "the source";
        EXPECT_TRUE(d.TFRAME_SelectDevice1->Box(0)->isChecked());
        d.TFRAME_SelectDevice1->Box(1)->click();
        d.TFRAME_SelectDevice1->Box(2)->click();
        QTest::mouseClick(d.BITBTN_Ok, Qt::LeftButton);
    }));
    QTest::mouseClick(form->BUTTON_CameraCopy, Qt::LeftButton);
    // Apply has not been pressed: the edits of the source camera are in the slot by the time the
    // copy is done.
    const DVR_CONFIG& d = Slot(0);
    EXPECT_EQ(d.ALARM_POPUP[0][0], 1);
    EXPECT_EQ(d.MOTION_ALARM[0], 0);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.ALARM_POPUP[0][static_cast<std::size_t>(i)], 1);
        EXPECT_EQ(d.ALARM_AUDIO[0][static_cast<std::size_t>(i)], d.ALARM_AUDIO[0][0]);
        EXPECT_EQ(d.MOTION_ALARM[static_cast<std::size_t>(i)], 0);
        EXPECT_EQ(d.EXT_MSG[0][static_cast<std::size_t>(i)], "own " + std::to_string(i));
    }
    EXPECT_EQ(d.MOTION_ALARM[3], 1);
    // All 450 characters went into the memo, so the cut to 400 happens on storing.
    EXPECT_EQ(d.EXT_MSG[0][0].size(), 400u) << "a camera message stores its first 400";

    // The filter also catches text set in one go, not just typed keys. An apostrophe, a comma and
    // two quotes are removed.
    form->MEMO_DI->setPlainText("it's, \"odd\"");
    EXPECT_EQ(form->MEMO_DI->toPlainText(), "its odd");
}

// Lobby answers with a full report and Yard has no health page, so the same controls are seen
// filled and covered.
TEST_F(DvrSetupWindow, TheHealthPageShowsDisksCamerasAndStartUpsOrWhyNot) {
    dvrsim::DvrServer& lobby = Simulate(R"({"channels": 3})");
    lobby.Live();
    // Changed before the window opens, so the first health check reads it. Index 2 counts from 0
    // and comes out as "No signal" in row 3.
    lobby.Update([](dvrsim::DeviceState& s) { s.live.SetStatusWord(2, 0x11); });
    Configure(0, lobby, "Lobby");
    Configure(1, Simulate(R"({"health": {"supported": false}})"), "Yard");
    Open();
    EXPECT_TRUE(form->PANEL_HealthCover->isHidden());
    ASSERT_EQ(form->STRINGGRID_Disk->rowCount(), 3) << "the system disk is left out";
    EXPECT_EQ(CellText(form->STRINGGRID_Disk, 0, 4), "FREE %");
    EXPECT_EQ(CellText(form->STRINGGRID_Disk, 1, 0), "/dev/sda");
    EXPECT_EQ(CellText(form->STRINGGRID_Disk, 1, 1), "976762 MB");
    EXPECT_EQ(CellText(form->STRINGGRID_Disk, 1, 5), "START");
    EXPECT_EQ(CellText(form->STRINGGRID_Disk, 2, 6), "ERROR");
    EXPECT_EQ(form->LABEL_CameraCount->text(), "3");
    // One heading row and the three channels the DVR was given.
    EXPECT_EQ(form->STRINGGRID_CameraStatus->rowCount(), 4);
    EXPECT_EQ(CellText(form->STRINGGRID_CameraStatus, 3, 1), "No signal");
    EXPECT_EQ(form->STRINGGRID_Boot->rowCount(), 4);
    EXPECT_EQ(CellText(form->STRINGGRID_Boot, 3, 1), "2024-03-09 06:15:47");

    // Select returns only after the health check of the chosen DVR has ended, so the cover already
    // has its final text.
    Select(1);
    EXPECT_EQ(form->PANEL_HealthCover->text(), "DVR Not support!");
    // Retry is offered here because an unsupported page may be asked for again, unlike a refused
    // login.
    EXPECT_FALSE(form->BUTTON_Retry->isHidden());
}

TEST_F(DvrSetupWindow, TheHealthPageShowsAFailingDiskWholeAndNoNegativeFreeSpace) {
    // The first disk is large and fails SMART, which gives long numbers and a red verdict. The
    // second reports 5000 used of 1000, so plain subtraction would show -4 MB free.
    dvrsim::DvrServer& dvr = Simulate(R"({"health": {"disks": [
        {"name": "/dev/sda", "size_kb": 1953514584, "used_kb": 1000, "smart_support": true, "smart_pass": false},
        {"name": "/dev/sdb", "size_kb": 1000, "used_kb": 5000, "smart_support": true, "smart_pass": true, "gc": true}]}})");
    Configure(0, dvr, "Lobby");
    Open();
    form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_Health);
    QTableWidget* grid = form->STRINGGRID_Disk;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(grid->isColumnHidden(6)) << "the SMART verdict is shown";
    EXPECT_EQ(CellText(grid, 0, 6), "STATUS");
    EXPECT_EQ(CellText(grid, 1, 6), "ERROR");
    // The colour belongs to the failing row alone, so the healthy disk below is checked for the
    // opposite.
    EXPECT_EQ(grid->item(1, 6)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(CellText(grid, 2, 6), "OK");
    EXPECT_NE(grid->item(2, 6)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(CellText(grid, 2, 2), "5 MB") << "the reported use stays";
    EXPECT_EQ(CellText(grid, 2, 3), "0 MB");
    EXPECT_EQ(CellText(grid, 2, 4), "0.00 %");
    // Every text fits the room the delegate draws it in (2 pixels a side).
    const QFontMetrics metrics(grid->font());
    // Starts at row 0 because the headings are ordinary cells of the grid and must fit their
    // columns too.
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            EXPECT_LE(metrics.horizontalAdvance(CellText(grid, r, c)), grid->columnWidth(c) - 4)
                << CellText(grid, r, c).toStdString();
        }
    }

    // A check that starts again leaves no red behind in the cleared rows.
    dvr.Update([](dvrsim::DeviceState& s) { s.health.supported = false; });
    // The DVR now has no health page to give, so the rows are cleared and not filled again. The
    // item in row 1 still exists and must have lost its colour.
    Click(form->BUTTON_HealthRefresh);
    EXPECT_NE(grid->item(1, 6)->foreground().color(), QColor(Qt::red));
}

// The remote setup of a DVR's generation, as a stand-in that writes down
// how it was opened and leaves when told.
class RemoteSetupStandIn final : public cmsmain::RemoteSetupForm {
public:
    // The list of calls belongs to the fixture and is written to even in the destructor, so it has
    // to outlive this form.
    RemoteSetupStandIn(std::vector<std::string>* calls) : calls_(calls) { dialog_.setObjectName("RemoteSetup"); }
    ~RemoteSetupStandIn() override { calls_->push_back("released"); }
    QDialog* Dialog() override { return &dialog_; }
    // Kept until Leave, which calls it to tell the window that the remote setup has gone.
    void SetHideHandler(std::function<void()> handler) override { hide_ = std::move(handler); }
    void InitControl(int language) override { calls_->push_back("InitControl " + std::to_string(language)); }
    void SetServer(const std::string& host, long port, const std::string& user, const std::string& password, long a,
                   long b) override {
        // The two last numbers are written side by side, so 0 and 0 end the line as "00".
        calls_->push_back("SetServer " + host + ":" + std::to_string(port) + " " + user + "/" + password + " " +
                          std::to_string(a) + std::to_string(b));
    }
    void Connect() override { calls_->push_back("Connect"); }
    // Hides the dialog before calling the handler, so that the window finds it gone when it brings
    // its own list back. Without a handler only the hiding happens.
    void Leave() {
        dialog_.hide();
        if (hide_) hide_();
    }

private:
    std::vector<std::string>* calls_;
    std::function<void()> hide_;
    QDialog dialog_;
};

class RemoteSetupLaunch : public setup_test::DvrSetupFixture {
protected:
    RemoteSetupLaunch() {
        // Set in the constructor because the window receives the services when Open builds it.
        services.remoteSetup = [this](cmsmain::dvrsetup::Generation g, QWidget*) -> std::unique_ptr<cmsmain::RemoteSetupForm> {
            calls.push_back("make " + std::to_string(int(g)));
            auto form = std::make_unique<RemoteSetupStandIn>(&calls);
            // The window takes ownership of the form; this pointer only lets a script reach it.
            last = form.get();
            return form;
        };
    }
    // The window lets its remote setup form go as it closes, and the form
    // writes that into `calls`: the window goes while `calls` is still here.
    ~RemoteSetupLaunch() override { form.reset(); }
    std::vector<std::string> calls;
    // Not owned, and valid only until the window releases that form.
    RemoteSetupStandIn* last = nullptr;
};

// Follows one whole visit: check the DVR, make the form for its generation, hand over the login,
// hide the list, and bring the list back after a second check. A second visit then shows when the
// earlier form is released.
TEST_F(RemoteSetupLaunch, TheFormOfTheDvrsGenerationIsOpenedWithItsLoginAndTheListComesBackAfter) {
    // Version 5.61 is judged as 561, which gives the third generation and so the entry "make 3".
    dvrsim::DvrServer& dvr = Simulate(R"({"api_version": "5.61"})");
    Configure(0, dvr, "Lobby");
    Open();
    ASSERT_TRUE(form->BUTTON_RemoteSetup->isEnabled());
    bool listHidden = false;
    std::string caption;
    dialogs.scripts.push_back([&](QDialog&) {
        listHidden = form->PANEL_ServerList->isHidden();
        caption = form->windowTitle().toStdString();
        last->Leave();
        return int(QDialog::Accepted);
    });
    // Drops the requests made while opening, so that the two counted below belong to this visit.
    dvr.ClearJournal();
    Click(form->BUTTON_RemoteSetup);
    // The list returns through the hide handler and another check, which may end after the click
    // has settled.
    ASSERT_TRUE(WaitFor([&] { return form->PANEL_ServerList->isVisible() && Settled(); }));
    const std::string login = "SetServer 127.0.0.1:" + std::to_string(dvr.Port()) + " admin/admin 00";
    // The order counts: the form is set up and given its server before it connects.
    EXPECT_EQ(calls, (std::vector<std::string>{"make 3", "InitControl 1", login, "Connect"}));
    EXPECT_TRUE(listHidden);
    EXPECT_EQ(caption, "DVR Remote Setup ==> DVR Name:Lobby  IP:127.0.0.1");
    EXPECT_EQ(form->windowTitle(), "System Setup");
    EXPECT_EQ(dvr.Requests("/qaxil/info/productinfo.php").size(), 2u) << "checked before and after";

    dialogs.scripts.push_back([&](QDialog&) { return int(QDialog::Accepted); });
    Click(form->BUTTON_RemoteSetup);
    // One release after two visits: the first form went to make room, and the second is still held
    // by the window.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "released"), 1) << "the earlier form goes first";
}

// Each refusal shows exactly one box and makes no form. Each case puts a new simulated DVR in slot
// 0 and opens a new window on it.
TEST_F(RemoteSetupLaunch, RefusalsTable) {
    struct Case {
        const char* json;
        const char* box;
    };
    // Version 1.43 is judged as 143, which has no generation. The other two rows have a usable
    // version and fail on the user type or on the setup option.
    const Case cases[] = {
        {R"({"api_version": "1.43"})", "Velmora: DVR Version mismatch!"},
        {R"({"user_type": "user"})", "warning: DVR Remote Setup Disable"},
        {R"({"setup_option": "disable"})", "warning: DVR Remote Setup Disable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Configure(0, Simulate(c.json), "Lobby");
        Open();
        // Opening may have shown boxes of its own, which would spoil the exact comparison.
        dialogs.boxes.clear();
        // Calls the handler directly, because a mouse click does nothing on a button that is
        // disabled.
        form->BUTTON_RemoteSetupClick();
        ASSERT_TRUE(WaitFor([&] { return Settled(); }));
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{c.box}));
        EXPECT_TRUE(calls.empty());
    }
    // A DVR that stopped answering since its check.
    Configure(0, Simulate(), "Lobby");
    Open();
    ASSERT_TRUE(form->BUTTON_RemoteSetup->isEnabled());
    // Stopped only after the button was found enabled, so the refusal must come from the new check
    // that the click starts, not from the earlier result.
    sims.back()->Stop();
    dialogs.boxes.clear();
    form->BUTTON_RemoteSetupClick();
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"warning: DVR Connect error"}));
}

// The window's checks wait for their DVR while the window runs its events;
// a test sees inside such a wait only through events of its own, so a timer
// probes the window meanwhile.
TEST_F(DvrSetupWindow, TheWindowKeepsWorkingWhileASilentDvrIsChecked) {
    // The fault is in place before the window exists, so the very first check already hangs. The
    // DVR answers only when the probe releases it.
    dvrsim::DvrServer& silent = Simulate();
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/info/productinfo.php";
    hold.hold = true;
    silent.AddFault(hold);
    Configure(0, silent, "Quiet");
    // Open would wait for the window to settle before returning, and the probe has to be running
    // before that.
    form = std::make_unique<TFORM_Setup>(nullptr, dvrs.get(), &count, services);

    struct PaintCounter : QObject {
        int paints = 0;
        // Returns false so that the paint still reaches the tree; the filter only counts.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    bool held = false;
    bool busyWhileHeld = false;
    // Starts at a value that matches no expected icon, so a probe that never saw the wait makes
    // the test fail.
    int iconWhileHeld = -1;
    int paintsWhileHeld = 0;
    QTimer probe;
    probe.setInterval(5);
    // Works in two steps. The first tick that finds the request held notes the state and asks for
    // a repaint; a later tick releases the DVR, but only once a paint was counted. A window that
    // does not paint thus never gets its answer and the wait below fails.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (silent.Holding() != 1) return;
        if (!held) {
            held = true;
            busyWhileHeld = form->Busy() && !form->TREEVIEW_Server->isEnabled();
            iconWhileHeld = NodeIcon(form->TREEVIEW_Server->topLevelItem(0));
            form->TREEVIEW_Server->viewport()->installEventFilter(&counter);
            // Only requests a paint, which is carried out by the event loop, so a counted paint
            // proves that events ran during the wait.
            form->TREEVIEW_Server->viewport()->update();
        } else if (counter.paints > 0) {
            paintsWhileHeld = counter.paints;
            silent.Release();
        }
    });
    probe.start();
    form->show();
    ASSERT_TRUE(WaitFor([&] { return Settled(); }));
    probe.stop();
    form->TREEVIEW_Server->viewport()->removeEventFilter(&counter);
    EXPECT_TRUE(held);
    EXPECT_TRUE(busyWhileHeld);
    EXPECT_EQ(iconWhileHeld, 4);
    EXPECT_GT(paintsWhileHeld, 0) << "the window painted while its DVR was silent";
    EXPECT_EQ(NodeIcon(form->TREEVIEW_Server->topLevelItem(0)), 0) << "the answer came after the release";
}

// Closing must end a check that still waits for its DVR. The DVR is never released, so the window
// cannot finish by getting an answer.
TEST_F(DvrSetupWindow, ClosingWhileADvrIsSilentEndsTheCheck) {
    dvrsim::DvrServer& silent = Simulate();
    dvrsim::Fault hold;
    hold.hold = true;
    silent.AddFault(hold);
    Configure(0, silent, "Quiet");
    form = std::make_unique<TFORM_Setup>(nullptr, dvrs.get(), &count, services);
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Closes only once a request really hangs; closing earlier would not test the wait. The
        // visibility test keeps later ticks from closing the window again.
        if (silent.Holding() == 1 && form->isVisible()) form->close();
    });
    probe.start();
    form->show();
    const auto start = std::chrono::steady_clock::now();
    // Loading has to count as done even though its check was cut short.
    ASSERT_TRUE(WaitFor([&] { return form->LoadedOnce() && !form->isVisible(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "before the DVR's own time-out";
    EXPECT_EQ(form->result(), 7);
    // No check may be left running behind the closed window.
    EXPECT_EQ(form->ChecksRunning(), 0);
}

}  // namespace
