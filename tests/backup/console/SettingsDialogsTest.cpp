/*
 * Operates the console's settings dialogs with synthetic clicks and keys, then checks what they
 * show and what they write back to the REMOTE_BACKUP_GLOBAL they were built on. The dialog tests
 * prepare that struct first, build the form from it, and let RunDialog run it while a callback
 * works the widgets; the stored texts are compared after RunDialog returns. Boxes collects the
 * message boxes raised meanwhile, so a refusal is checked by its exact text. The last two tests
 * need no settings: one computes column widths in a resized window, the other shows the small
 * panels over a main window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ConsoleTestSupport.h"
#include "backup/console/CStringGridResizing.h"
#include "backup/console/TFORM_AlarmSetup.h"
#include "backup/console/TFORM_AlarmMessage.h"
#include "backup/console/TFORM_AutoLogin.h"
#include "backup/console/TFORM_Bandwidth.h"
#include "backup/console/TFORM_GC.h"
#include "backup/console/TFORM_PleaseWait.h"
#include "backup/console/TUpDown.h"
#include "platform/Clock.h"
#include "platform/sound/FakeSoundBackend.h"

namespace {

using console_test::Boxes;
using console_test::ClickArrow;
using console_test::ClickBox;
using console_test::RunDialog;

// Replaces the text by key events, so the edit's own handling of typed characters takes part. The
// Backspace matters for an empty `text`: keyClicks then sends nothing, and without it the old
// content would stay and the empty-field cases would test nothing.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// What the operator types into the two fields, and what OK then does: a
// box naming the field that keeps the focus, or the texts stored as typed.
struct BandwidthCase {
    // Printed by SCOPED_TRACE, so that a failed expectation tells which row it came from.
    const char* name;
    const char* tasks;
    const char* bandwidth;
    const char* box;       // empty: stored
    const char* focused;   // the field refused
};

// The limits are inclusive: 0 and 17 are refused, 1 and 16 are stored. A bandwidth of 0 is
// accepted, and "00300" must come back with its zeros, which shows that the text is stored and not
// a number converted back.
TEST(BandwidthDialog, RefusesCountsOutsideOneToSixteenAndEmptyFieldsAndStoresTheRestAsTyped) {
    const BandwidthCase cases[] = {
        {"no tasks", "0", "10", "Fennick: Max number of download must greater than 1 and less than 16.", "EDIT_MaxTask"},
        {"seventeen", "17", "10", "Fennick: Max number of download must greater than 1 and less than 16.", "EDIT_MaxTask"},
        {"empty count", "", "10", "Fennick: Can't be empty!", "EDIT_MaxTask"},
        {"empty bandwidth", "3", "", "Fennick: Can't be empty!", "EDIT_BandWidth"},
        {"sixteen and no limit", "16", "0", "", ""},
        {"one and leading zeros", "1", "00300", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        REMOTE_BACKUP_GLOBAL global;
        // 7 and 50 occur in none of the rows, so a refused OK that had stored anything would be
        // noticed below.
        global.BACKUP_MAX_TASK = "7";
        global.BACKUP_BW = "50";
        auto* form = new fennick::TFORM_Bandwidth(nullptr, &global);
        std::string focused;
        bool openAfterOk = false;
        const int result = RunDialog(boxes, *form, [&](QDialog&) {
            Retype(form->EDIT_MaxTask, c.tasks);
            Retype(form->EDIT_BandWidth, c.bandwidth);
            QTest::mouseClick(form->BUTTON_OK, Qt::LeftButton);
            // Visibility and focus have to be read inside the callback, while the dialog is still
            // up; once RunDialog returns it is closed. focusWidget() may be null, hence the check
            // before its name is taken.
            openAfterOk = form->isVisible();
            if (form->focusWidget()) focused = form->focusWidget()->objectName().toStdString();
        });
        // A refused OK leaves the dialog open, so Rejected here comes from the dialog being ended
        // after the callback and not from the click on OK.
        if (*c.box) {
            EXPECT_EQ(boxes.boxes, std::vector<std::string>{c.box});
            EXPECT_TRUE(openAfterOk);
            EXPECT_EQ(focused, c.focused);
            EXPECT_EQ(result, QDialog::Rejected);
            EXPECT_EQ(global.BACKUP_MAX_TASK, "7");
            EXPECT_EQ(global.BACKUP_BW, "50");
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_EQ(global.BACKUP_MAX_TASK, c.tasks);
            EXPECT_EQ(global.BACKUP_BW, c.bandwidth);
        }
        delete form;
    }
}

// Of "1a2" the letter is dropped and the cursor ends at 2, so the second digit landed behind the
// first. Cancel then leaves the struct alone: the stored text is still empty although the field
// showed 12, and the default 4 is not written either.
TEST(BandwidthDialog, ShowsTheDefaultsForEmptyTextsAndKeepsOnlyTypedDigits) {
    Boxes boxes;
    REMOTE_BACKUP_GLOBAL global;
    fennick::TFORM_Bandwidth form(nullptr, &global);
    EXPECT_EQ(form.EDIT_MaxTask->text(), "4");
    EXPECT_EQ(form.EDIT_BandWidth->text(), "0");
    const int result = RunDialog(boxes, form, [&](QDialog&) {
        Retype(form.EDIT_MaxTask, "1a2");
        EXPECT_EQ(form.EDIT_MaxTask->text(), "12");
        EXPECT_EQ(form.EDIT_MaxTask->cursorPosition(), 2);
        QTest::mouseClick(form.BUTTON_Cancel, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(global.BACKUP_MAX_TASK, "");
}

// The two halves use separate forms because the starting value is taken from the struct at
// construction. An arrow click moves the size by 100.
TEST(AlarmDialog, ShowsTwoThousandForAnEmptySizeAndItsArrowsStopAtTheirBounds) {
    Boxes boxes;
    REMOTE_BACKUP_GLOBAL global;
    {
        fennick::TFORM_AlarmSetup form(nullptr, &global);
        EXPECT_EQ(form.EDIT_AlarmHDMB->text(), "2000");
        EXPECT_FALSE(form.CHECKBOX_HDAlarm->isChecked());
        RunDialog(boxes, form, [&](QDialog&) {
            // From 2000 two clicks reach 1800 and the third changes nothing, which makes 1800 the
            // lower bound.
            for (const char* shown : {"1900", "1800", "1800"}) {
                ClickArrow(form.UPDOWN_AlarmHDMB, false);
                EXPECT_EQ(form.EDIT_AlarmHDMB->text(), shown);
            }
            // The edit takes no typing: the arrows are the only way.
            form.EDIT_AlarmHDMB->setFocus();
            QTest::keyClicks(form.EDIT_AlarmHDMB, "5");
            EXPECT_EQ(form.EDIT_AlarmHDMB->text(), "1800");
            // OK with the alarm off stores "0" and the size as shown.
            QTest::mouseClick(form.Button2, Qt::LeftButton);
        });
        EXPECT_EQ(global.ALARM_AUDIO_ENABLE, "0");
        EXPECT_EQ(global.ALARM_AUDIO_ALARM_SIZE, "1800");
    }
    // Starts one step under the upper bound: the first click gives 29900 + 100 = 30000, the second
    // is held there. The first form is already destroyed when these texts are set.
    global.ALARM_AUDIO_ALARM_SIZE = "29900";
    global.ALARM_AUDIO_ENABLE = "1";
    fennick::TFORM_AlarmSetup form(nullptr, &global);
    EXPECT_TRUE(form.CHECKBOX_HDAlarm->isChecked());
    RunDialog(boxes, form, [&](QDialog&) {
        for (const char* shown : {"30000", "30000"}) {
            ClickArrow(form.UPDOWN_AlarmHDMB, true);
            EXPECT_EQ(form.EDIT_AlarmHDMB->text(), shown);
        }
        QTest::mouseClick(form.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(global.ALARM_AUDIO_ENABLE, "1");
    EXPECT_EQ(global.ALARM_AUDIO_ALARM_SIZE, "30000");
    EXPECT_TRUE(boxes.boxes.empty());
}

// Three clicks raise three boxes, and their order is part of the check. Play without an output
// device gives the first, Play with a device but a file that does not exist gives the second, and
// OK with the alarm on and no size gives the third.
TEST(AlarmDialog, RefusesAnAlarmWithoutASizeAndSaysWhyPlayCannotStart) {
    platform::ManualClock clock;
    platform::sound::FakeSoundBackend backend(clock);
    platform::sound::InstallBackend(&backend);
    Boxes boxes;
    REMOTE_BACKUP_GLOBAL global;
    global.ALARM_AUDIO_ENABLE = "1";
    global.ALARM_AUDIO_ALARM_SIZE = "lots";  // keeps no digit
    global.ALARM_AUDIO_FILE = "/nowhere/alarm.wav";
    fennick::TFORM_AlarmSetup form(nullptr, &global);
    EXPECT_EQ(form.EDIT_AlarmHDMB->text(), "");
    bool openAfterOk = false;
    RunDialog(boxes, form, [&](QDialog&) {
        backend.SetOutput(false);
        QTest::mouseClick(form.BUTTON_PlayAlarmAudio, Qt::LeftButton);
        backend.SetOutput(true);
        QTest::mouseClick(form.BUTTON_PlayAlarmAudio, Qt::LeftButton);
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        openAfterOk = form.isVisible();
        EXPECT_EQ(form.focusWidget(), form.EDIT_AlarmHDMB);
    });
    // The backend is a local of this test, so the installed pointer has to be withdrawn before the
    // function ends.
    platform::sound::InstallBackend(nullptr);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Fennick: No Audio Output Devices", "Fennick: Can't Play",
                                                     "Fennick: Can't be empty"}));
    // The refused OK keeps the unusable text as it was, and neither Play got as far as opening an
    // output.
    EXPECT_EQ(global.ALARM_AUDIO_ALARM_SIZE, "lots");
    EXPECT_EQ(backend.OutputsOpened(), 0);
}

// The label and the arrows may hold different values: the label shows the stored text, the arrows
// start from a value within their own bounds.
TEST(RecyclingDialog, KeepsTheStoredSizeUntilAnArrowMovesAndFollowsItsSwitch) {
    struct Case {
        const char* name;
        int upClicks;
        bool uncheck;
        const char* enable;
        const char* size;
    };
    const Case cases[] = {
        {"OK keeps 300", 0, false, "1", "300"},
        {"one click up from the floor", 1, false, "1", "600"},
        {"switched off", 0, true, "0", "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        REMOTE_BACKUP_GLOBAL global;
        global.GC_ENABLE = "1";
        global.GC_START_SIZE = "300";
        fennick::TFORM_GC form(nullptr, &global);
        EXPECT_EQ(form.LABEL_Remain->text(), "300");
        // The stored 300 lies under the arrows' floor of 500. OK without a click therefore keeps
        // 300, while one click up gives 500 + 100 = 600 and not 400.
        EXPECT_EQ(form.UPDOWN_HDRemainMB->value(), 500);
        EXPECT_TRUE(form.PANEL_Main->isEnabled());
        RunDialog(boxes, form, [&](QDialog&) {
            for (int i = 0; i < c.upClicks; ++i) ClickArrow(form.UPDOWN_HDRemainMB, true);
            if (c.uncheck) {
                ClickBox(form.CHECKBOX_GC);
                // The switch acts at once, before OK, and the arrows and label inside go grey with
                // the panel.
                EXPECT_FALSE(form.PANEL_Main->isEnabled());
                EXPECT_FALSE(form.UPDOWN_HDRemainMB->isEnabled());
                EXPECT_FALSE(form.LABEL_Remain->isEnabled());
            }
            QTest::mouseClick(form.BUTTON_OK, Qt::LeftButton);
        });
        EXPECT_EQ(global.GC_ENABLE, c.enable);
        EXPECT_EQ(global.GC_START_SIZE, c.size);
    }
    // With empty texts the size falls back to 1000, for label and arrows alike, and recycling
    // counts as off.
    REMOTE_BACKUP_GLOBAL empty;
    fennick::TFORM_GC form(nullptr, &empty);
    EXPECT_EQ(form.LABEL_Remain->text(), "1000");
    EXPECT_EQ(form.UPDOWN_HDRemainMB->value(), 1000);
    EXPECT_FALSE(form.PANEL_Main->isEnabled());
}

// The widths 100 and 300 set a ratio of 1 to 3. For 801 pixels the first column gets 801 * 100 /
// 400 = 200.25, cut to 200, and the last takes the remaining 601. For 403 it is 100.75, cut to
// 100, leaving 303. Giving the last column the rest keeps the sum equal to the window width
// despite the cutting.
TEST(ColumnSizing, KeepsTheColumnsProportionsAndGivesTheLastColumnTheRest) {
    QWidget parent;
    parent.resize(400, 300);
    auto* grid = new QTableWidget(3, 2, &parent);
    grid->setGeometry(0, 0, 400, 300);
    grid->setColumnWidth(0, 100);
    grid->setColumnWidth(1, 300);
    fennick::CStringGridResizing sizing(grid);
    // Only the parent is resized and there is no layout, so nothing adjusts the grid until Resize
    // is called.
    parent.resize(801, 300);
    sizing.Resize();
    EXPECT_EQ(grid->columnWidth(0), 200);
    EXPECT_EQ(grid->columnWidth(1), 601);
    parent.resize(403, 300);
    sizing.Resize();
    EXPECT_EQ(grid->columnWidth(0), 100);
    EXPECT_EQ(grid->columnWidth(1), 303);
}

// The wait panel is checked right after ShowPainted, with no event loop run by the test in
// between. Its centre must match that of the main window, frames included, which is why main gets
// a fixed geometry and is shown first.
TEST(SmallPanels, TheWaitPanelIsPaintedBeforeTheWorkAndTheBoxesCloseOnOk) {
    Boxes boxes;
    QWidget main;
    main.setGeometry(100, 100, 1024, 768);
    main.show();
    auto* wait = new fennick::TFORM_PleaseWait(&main);
    wait->ShowPainted();
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->size(), QSize(251, 75));
    EXPECT_EQ(wait->Panel1->text(), "Please wait a minute.");
    EXPECT_EQ(wait->frameGeometry().center(), main.frameGeometry().center());
    delete wait;

    // This dialog and the next are locals declared after main, so they are destroyed before the
    // window they were given.
    fennick::TFORM_AlarmMessage message(&main);
    message.SetMessage("Disk space is low");
    EXPECT_EQ(RunDialog(boxes, message, [&](QDialog&) { QTest::mouseClick(message.BitBtn1, Qt::LeftButton); }),
              QDialog::Accepted);
    EXPECT_EQ(message.LABEL_Message->text(), "Disk space is low");

    // The box starts checked and is clicked once, so it must read unchecked after OK. It is read
    // from the form itself, which outlives its closing.
    fennick::TFORM_AutoLogin login(&main);
    login.CHECKBOX_AutoLogin->setChecked(true);
    EXPECT_EQ(RunDialog(boxes, login, [&](QDialog&) {
                  ClickBox(login.CHECKBOX_AutoLogin);
                  QTest::mouseClick(login.Button2, Qt::LeftButton);
              }),
              QDialog::Accepted);
    EXPECT_FALSE(login.CHECKBOX_AutoLogin->isChecked());
}

}  // namespace
