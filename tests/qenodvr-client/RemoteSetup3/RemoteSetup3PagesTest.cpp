// The generation-3 users, DI/DO, system and network pages, and the add-user
// and copy dialogs of generations 3 and 2, on the real form and setup
// object over the simulator, worked through keys and clicks.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/TCSpinEdit.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_K7RSUI2CopyCam.h"
#include "qenodvr-client/RemoteSetup2/TFORM_User.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3CopyCam.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3User.h"
#include "support/ModalDialogs.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using Edit = dvrsim::ConfigTreeSetup::Edit;

// Boxes are answered OK and remembered; a dialog of the form's is worked by
// the next step (Cancel when none is left).
class Pages3Dialogs final : public velmora::test::ModalDialogs {
public:
    // Kept in order as "caption: text". The list grows for the life of the fixture, so a test that
    // compares it after several dialogs sees all of them unless it clears the list in between.
    std::vector<std::string> boxes;
    // Worked first in, first out, one step per call of Answer. A step returns the result that
    // closes the dialog, or kKeepOpen to leave the dialog as its own handlers left it. If it is
    // then still open, the next step gets the same dialog.
    std::deque<std::function<int(QDialog&)>> steps;

protected:
    void OnMessage(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    // The step is moved out and popped before it runs, so a dialog opened from within a step would
    // take the following step and not the same one again.
    int Answer(QDialog& dialog) override {
        if (steps.empty()) return QDialog::Rejected;
        auto step = std::move(steps.front());
        steps.pop_front();
        return step(dialog);
    }
};

// The models are written after Normalize, over whatever camera list it leaves. Tests then replace
// single entries of that list, such as cameras[1].model, before they pass the state to Open.
dvrsim::DeviceState Dvr3(const char* api = "1.41", int channels = 4, const char* product = "kp") {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.product = product;
    s.firmware = "4030.12";
    s.Normalize();
    for (auto& c : s.cameras) c.model = "HX31";
    return s;
}

class RemoteSetup3Pages : public ::testing::Test {
protected:
    // May be called again within a test, once for each case. The old form goes before the
    // assignment to dvr destroys the server it is connected to. It returns void because gtest's
    // ASSERT macros need that in a helper.
    void Open(dvrsim::DeviceState state) {
        form.reset();
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup>();
        form->InitControl(1);
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
        form->Connect();
        form->show();
        QApplication::processEvents();
        ASSERT_EQ(form->m_loadState, 4);
    }
    // The generation-2 form, opened the same way.
    void Open2(dvrsim::DeviceState state) {
        // Both forms are dropped first, since either could still be connected to the server that
        // is about to be replaced.
        form2.reset();
        form.reset();
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        form2 = std::make_unique<TDVRRemoteSetup2>();
        form2->InitControl(1);
        form2->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
        form2->Connect();
        form2->show();
        QApplication::processEvents();
        ASSERT_EQ(form2->m_loadState, 4);
    }
    // Cameras count from 0 here, so camera 0 is panel "1". The result stays empty when GetCam
    // stores nothing, and the copy test of generation 2 relies on this for a missing attribute. It
    // takes the common base frame, so it serves the forms of both generations.
    std::string CamOf(RemoteSetup3Frame& f, int camera, const char* attr) {
        std::string value;
        f.RemoteSetup1->GetCam(camera, attr, &value);
        return value;
    }
    // Clicking a button that opens a modal dialog returns only after that dialog has closed, so
    // whatever a queued step recorded can be read right after the call.
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Goes through key events and not setText, so the box's own key filter applies: "4a0+0"
    // arrives as "40+0" in the day box. An empty text just leaves the box cleared.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Changing tabs matters beyond showing a page: leaving a page is what writes its controls into
    // RemoteSetup1. Tests therefore click another tab before they read a value back. A page can
    // refuse to be left, as the network page does for a bad port.
    void ClickTab(int index) {
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    // Reads the form's setup object in memory and not the simulator, so an edit appears here once
    // its page has been left, with no save needed.
    std::string Service(const char* type, const char* attr) {
        std::string value;
        form->RemoteSetup1->GetNetworkService(type, attr, &value);
        return value;
    }
    // Like Service, this sees the setup object's copy, so the system page has to be left before
    // its dialer edits show up.
    std::string Alarm(const char* type, const char* attr) {
        std::string value;
        form->RemoteSetup1->GetAlarm(type, attr, &value);
        return value;
    }
    // Runs `dialog` as the page does, the steps working it.
    int Run(QDialog& dialog) { return cmsmain::CurrentDialogs().Exec(dialog); }

    // Members are destroyed in reverse order of declaration: the forms go first, then the server
    // they talk to, and the dialog handler last. Keep this order, so that a form being torn down
    // still has both.
    Pages3Dialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup> form;
    std::unique_ptr<TDVRRemoteSetup2> form2;
};

// ---- the add-user dialogs ----

TEST_F(RemoteSetup3Pages, TheAddDialogsOkRefusesInOrderAndKeepsADuplicateOpen) {
    Open(Dvr3());
    // Each refused row gets one check further than the row before it: name, password, match,
    // duplicate. The "After" columns tell which box the refusal empties. A mismatch clears the
    // password and keeps the name, while a duplicate clears the name and keeps the password.
    const struct {
        const char* name;
        const char* password;
        const char* confirm;
        std::vector<std::string> boxes;
        bool accepted;
        const char* nameAfter;
        const char* passwordAfter;
    } cases[] = {
        {"", "abc", "abc", {"Error: Enter Username"}, false, "", "abc"},
        {"newone", "", "", {"Error: Enter Password"}, false, "newone", ""},
        {"newone", "abc", "abd", {"Error: Password Mismatch"}, false, "newone", ""},
        // A name the DVR has: the box empties, the dialog stays for another.
        {"operator", "abc", "abc", {"Error: User Exist"}, false, "", "abc"},
        {"newone", "abc", "abc", {}, true, "newone", "abc"},
    };
    // Both dialog classes are held through their common base, so one table has to hold for the two
    // generations alike.
    for (bool generation3 : {true, false}) {
        for (const auto& c : cases) {
            std::unique_ptr<RemoteSetup3UserDialog> dialog;
            if (generation3) dialog = std::make_unique<TFORM_K7RSUI3User>(form.get(), form->RemoteSetup1.get());
            else dialog = std::make_unique<TFORM_User>(form.get(), form->RemoteSetup1.get());
            // The recorder keeps adding over the whole test, so without this the boxes of earlier
            // rows would count against this one.
            dialogs.boxes.clear();
            bool stillOpen = false;
            dialogs.steps.push_back([&](QDialog&) {
                Type(dialog->EDIT_Username, c.name);
                Type(dialog->EDIT_Password, c.password);
                Type(dialog->EDIT_RePassword, c.confirm);
                Click(dialog->BITBTN_OK);
                // Visibility has to be read inside the step. Once Run returns, the dialog is
                // closed whether OK accepted or refused.
                stillOpen = dialog->isVisible();
                // A refused dialog is still waiting, so it is cancelled to let Run return. An
                // accepted one has already closed itself, and kKeepOpen lets its own Accepted
                // result stand.
                return stillOpen ? int(QDialog::Rejected) : velmora::test::ModalDialogs::kKeepOpen;
            });
            const int result = Run(*dialog);
            EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.name << " " << generation3;
            EXPECT_EQ(stillOpen, !c.accepted) << c.name;
            EXPECT_EQ(dialogs.boxes, c.boxes) << c.name << " " << generation3;
            EXPECT_EQ(dialog->EDIT_Username->text().toStdString(), c.nameAfter) << c.name;
            EXPECT_EQ(dialog->EDIT_Password->text().toStdString(), c.passwordAfter) << c.name;
        }
    }
}

TEST_F(RemoteSetup3Pages, TheAddDialogsNameCheckIsExactAndSaysSoOncePerMatch) {
    // Two accounts read the same name: the DVR's list is compared whole. The
    // name box takes no capitals, so "Admin" is typed as "dmin".
    auto state = Dvr3();
    // Accounts are numbered from 0 and the simulator already has "admin" and "operator", so this
    // edit makes a third account with a name that is taken.
    state.configTree.edits.push_back({"userinfo\\user#2", "name", "operator"});
    Open(std::move(state));
    TFORM_K7RSUI3User dialog(form.get(), form->RemoteSetup1.get());
    for (const char* name : {"operator", "Admin"}) {
        // The name is captured by value because the steps run later, inside Run, when the loop is
        // over. The first step ends in a refusal and keeps the dialog open, so the second step
        // works the same dialog.
        dialogs.steps.push_back([&dialog, name](QDialog&) {
            Type(dialog.EDIT_Username, name);
            Type(dialog.EDIT_Password, "pw");
            Type(dialog.EDIT_RePassword, "pw");
            QTest::mouseClick(dialog.BITBTN_OK, Qt::LeftButton);
            return velmora::test::ModalDialogs::kKeepOpen;
        });
    }
    EXPECT_EQ(Run(dialog), QDialog::Accepted);
    // Both boxes come from the first name, which matches two accounts, as the check does not stop
    // at the first match. The second try adds none, since "dmin" equals no name in the list.
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: User Exist", "Error: User Exist"}));
    EXPECT_EQ(dialog.EDIT_Username->text(), "dmin");
}

TEST_F(RemoteSetup3Pages, AColumnHeaderTogglesAllSixteenBoxesOfItsColumnPerDialogClass) {
    Open(Dvr3("1.41", 4));
    auto clickHeader = [](QLabel* header) { QTest::mouseClick(header, Qt::LeftButton); };
    TFORM_K7RSUI3User three(form.get(), form->RemoteSetup1.get());
    three.show();
    QApplication::processEvents();
    // Rows of cameras the DVR lacks are hidden, and follow all the same.
    clickHeader(three.LABEL_RM);
    // ColumnText gives one character per camera row, sixteen in all whatever the DVR's camera
    // count, with '1' for a checked box. Column 0 belongs to LABEL_RM and column 2 to LABEL_PTZ.
    EXPECT_EQ(three.ColumnText(0), std::string(16, '1'));
    clickHeader(three.LABEL_RM);
    EXPECT_EQ(three.ColumnText(0), std::string(16, '0'));
    clickHeader(three.LABEL_PTZ);
    EXPECT_EQ(three.ColumnText(2), std::string(16, '1'));
    // The other class keeps its own toggles: its first click checks.
    TFORM_User two(form.get(), form->RemoteSetup1.get());
    clickHeader(two.LABEL_PTZ);
    EXPECT_EQ(two.ColumnText(2), std::string(16, '1'));
    // A fresh dialog of the first class starts with its boxes unchecked, yet its first click on
    // PTZ clears the column. The toggle was left at "checked" by the click on the earlier dialog
    // and is not reset by making a new one.
    TFORM_K7RSUI3User again(form.get(), form->RemoteSetup1.get());
    clickHeader(again.LABEL_PTZ);
    EXPECT_EQ(again.ColumnText(2), std::string(16, '0'));
    three.hide();
}

TEST_F(RemoteSetup3Pages, TheAccountTypeSetsTheGenerationThreeDialogsDefaultsByCameraAndSecurity) {
    for (bool playbackPassword : {true, false}) {
        auto state = Dvr3("1.41", 4);
        // The second camera is absent, so the expected watch column is "1011" followed by twelve
        // zeros: cameras 1, 3 and 4 exist, 2 is a null camera and 5 to 16 are beyond the four
        // channels.
        state.cameras[1].model = "Null Camera";
        state.configTree.edits.push_back(
            {"dvrinfo\\security\\playback", "passwd", playbackPassword ? "enable" : "disable"});
        Open(std::move(state));
        TFORM_K7RSUI3User dialog(form.get(), form->RemoteSetup1.get());
        // The test makes the dialog itself and so has to hand over the form's camera types, before
        // show, for the defaults to tell a present camera from a missing one.
        for (int c = 0; c < 16; ++c) dialog.m_CameraType[std::size_t(c)] = form->m_CameraType[std::size_t(c)];
        dialog.show();
        QApplication::processEvents();
        // A normal account watches the cameras it has, nothing else.
        EXPECT_EQ(dialog.ColumnText(0), "1011000000000000") << playbackPassword;
        EXPECT_TRUE(dialog.CHECKBOX[0][0]->isEnabled());
        EXPECT_FALSE(dialog.CHECKBOX[0][1]->isEnabled());
        // The security setting decides playback. With a playback password in force a normal
        // account starts without it and may be given it. Without one, playback is checked from the
        // start and, for the general box below, cannot be taken away.
        EXPECT_EQ(dialog.ColumnText(4), std::string(16, playbackPassword ? '0' : '1'));
        EXPECT_FALSE(dialog.CHECKBOX_DialInAccess->isChecked());
        EXPECT_FALSE(dialog.CHECKBOX_Export->isChecked());
        EXPECT_TRUE(dialog.CHECKBOX_Export->isEnabled());
        EXPECT_EQ(dialog.CHECKBOX_Playback->isChecked(), !playbackPassword);
        EXPECT_EQ(dialog.CHECKBOX_Playback->isEnabled(), playbackPassword);

        // Entry 1 is the administrator type, the one that is stored as admin "1".
        dialog.COMBOBOX_UserType->setCurrentIndex(1);
        // These columns are checked for all sixteen rows, even those of cameras the DVR lacks.
        // Column 0 differs: it stays limited to the cameras present.
        for (int column : {1, 2, 4, 5}) EXPECT_EQ(dialog.ColumnText(column), std::string(16, '1')) << column;
        EXPECT_EQ(dialog.ColumnText(0), "1011000000000000");
        EXPECT_FALSE(dialog.CHECKBOX[1][0]->isEnabled());
        // An administrator has these rights by type, so the boxes are checked and greyed and
        // cannot disagree with the account type.
        for (QCheckBox* box : {dialog.CHECKBOX_DialInAccess, dialog.CHECKBOX_Export, dialog.CHECKBOX_Playback}) {
            EXPECT_TRUE(box->isChecked());
            EXPECT_FALSE(box->isEnabled());
        }
        dialog.hide();
    }
}

TEST_F(RemoteSetup3Pages, TheGenerationTwoDialogsTypeLeavesEverythingAndTheDayIsTheUpDowns) {
    Open(Dvr3());
    TFORM_User dialog(form.get(), form->RemoteSetup1.get());
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.CHECKBOX_Playback->isVisible());
    EXPECT_EQ(dialog.CHECKBOX_expire->text(), "Password Expired");
    // The same choice that fills and greys the boxes in the generation 3 dialog must change
    // nothing here, so each box has to stay unchecked and enabled.
    dialog.COMBOBOX_UserType->setCurrentIndex(1);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(dialog.ColumnText(column), std::string(16, '0'));
    EXPECT_FALSE(dialog.CHECKBOX_DialInAccess->isChecked());
    EXPECT_TRUE(dialog.CHECKBOX_DialInAccess->isEnabled());

    // The day box is on screen only while the expiry box is checked, and the second click at the
    // end of the test has to hide it again.
    Click(dialog.CHECKBOX_expire);
    ASSERT_TRUE(dialog.EDIT_day->isVisible());
    // The arrows are painted parts of one widget, so the click is aimed at the middle of the upper
    // arrow's rectangle.
    QTest::mouseClick(dialog.UPDOWN_day, Qt::LeftButton, {}, dialog.UPDOWN_day->UpArrowRect().center());
    QTest::mouseClick(dialog.UPDOWN_day, Qt::LeftButton, {}, dialog.UPDOWN_day->UpArrowRect().center());
    EXPECT_EQ(dialog.EDIT_day->text(), "3");
    // "+" stays and a day beyond the year is only text: the day is still 3
    // when OK reads it (the empty name refuses).
    Type(dialog.EDIT_day, "4a0+0");
    EXPECT_EQ(dialog.EDIT_day->text(), "40+0");
    Click(dialog.BITBTN_OK);
    EXPECT_EQ(dialog.UPDOWN_day->Position(), 3);
    Type(dialog.EDIT_day, "400");
    Click(dialog.BITBTN_OK);
    EXPECT_EQ(dialog.UPDOWN_day->Position(), 3);
    // A day within the range is taken over by OK even though the empty name still refuses the
    // dialog, so the day is read before or apart from the name check.
    Type(dialog.EDIT_day, "45");
    Click(dialog.BITBTN_OK);
    EXPECT_EQ(dialog.UPDOWN_day->Position(), 45);
    // One box for each of the three OK clicks. The name is left empty on purpose, so that no click
    // closes the dialog and the next day can be tried.
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>(3, "Error: Enter Username"));
    Click(dialog.CHECKBOX_expire);
    EXPECT_FALSE(dialog.EDIT_day->isVisible());
    dialog.hide();
}

// ---- the system and network pages ----

constexpr int kSystemTab = 4;
// These tab positions are also the values m_pageIndex takes, which the port test compares with 5
// and 4.
constexpr int kNetworkTab = 5;

TEST_F(RemoteSetup3Pages, TheSystemPageShowsTheTvOutAndTheVoiceDialerByFirmwareAndWritesTheDialerHiddenOrNot) {
    // An empty tvout takes the attribute out of the DVR's tree, and the label then has to read
    // "Disable". The dialer group is expected for the two firmwares numbered 4029 and 4030 and not
    // for 3610.
    const struct {
        const char* firmware;
        std::optional<std::string> tvout;
        bool dialer;
        const char* tvShown;
    } cases[] = {
        {"4030.12", "pal-m", true, "PAL-M"},
        {"3610.01", std::nullopt, false, "Disable"},
        {"4029.01", "ntsc-m", true, "NTSC-M"},
    };
    for (const auto& c : cases) {
        auto state = Dvr3();
        state.firmware = c.firmware;
        state.configTree.edits.push_back({"dvrinfo\\tvout", "format", c.tvout});
        Open(std::move(state));
        ClickTab(kSystemTab);
        EXPECT_EQ(form->GroupBox12->isVisible(), c.dialer) << c.firmware;
        EXPECT_EQ(form->LABEL_Tvout->text().toStdString(), c.tvShown) << c.firmware;
        EXPECT_FALSE(form->COMBOBOX_TVOUT->isVisible());
        EXPECT_EQ(form->LABEL_PlaybackPasswdValue->text(), "Enable");
        EXPECT_EQ(form->LABEL_MonitorPasswdValue->text(), "Disable");
        // The dialer's controls go back to the DVR whether shown or not.
        form->COMBOBOX_DialMode->setCurrentIndex(0);
        // The edit boxes count from 0 and the attributes from 1, so box 1 is stored as
        // "voicedialerto2".
        form->EDIT_DialNumber[1]->setText("+4471");
        // Leaving the system page is what writes the dialer. Entry 0 of the mode list is stored as
        // the word "tone" and not as its position.
        ClickTab(kNetworkTab);
        EXPECT_EQ(Alarm("voicedialer", "dialmode"), "tone") << c.firmware;
        EXPECT_EQ(Alarm("voicedialer", "voicedialerto2"), "+4471") << c.firmware;
    }
}

TEST_F(RemoteSetup3Pages, TheRecycleBoxTakesDigitsOnlyAndIsBroughtWithinTheYearWhenLeft) {
    Open(Dvr3());
    ClickTab(kSystemTab);
    TCSpinEdit* recycle = form->CSPINEDIT_Recycle;
    // Focus is needed first, because the limit is applied when the box loses it and not while
    // digits are typed.
    recycle->setFocus();
    recycle->selectAll();
    QTest::keyClick(recycle, Qt::Key_Delete);
    QTest::keyClicks(recycle, "4x00");
    EXPECT_EQ(recycle->text(), "400");
    // Moving the focus away triggers the limit. The letter was dropped during typing, which made
    // "4x00" into 400, and 400 is now cut to the highest allowed value, 365.
    form->COMBOBOX_Watchdog->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(recycle->text(), "365");
    ClickTab(kNetworkTab);
    std::string days;
    form->RemoteSetup1->GetDeviceInfo("storage", 0, "recycle_days", &days);
    EXPECT_EQ(days, "365");
}

TEST_F(RemoteSetup3Pages, TheNetworkPageShowsDdnsPppoeAndTheRateRowByVersion) {
    const struct {
        const char* api;
        bool ddns, pppoe, rate;
    } cases[] = {{"1.30", true, false, false}, {"1.31", true, true, true}, {"1.41", true, true, true}};
    // Each case replaces the form. The key presses after the loop therefore work on the form of
    // the last case, with API 1.41.
    for (const auto& c : cases) {
        Open(Dvr3(c.api));
        ClickTab(kNetworkTab);
        EXPECT_EQ(form->GroupBox2->isVisible(), c.ddns) << c.api;
        EXPECT_EQ(form->GROUPBOX_PPPoE->isVisible(), c.pppoe) << c.api;
        EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->isVisible(), c.rate) << c.api;
        EXPECT_EQ(form->COMBOBOX_RemoteMonitor->count(), 3);
        // The DVR keeps both as list positions.
        EXPECT_EQ(form->COMBOBOX_RemoteMonitor->currentText(), "JPEG") << c.api;
        EXPECT_EQ(form->COMBOBOX_SambaEnabled->currentText(), "Disable") << c.api;
    }
    form->COMBOBOX_RemoteMonitor->setFocus();
    // Down moves the monitor list from "JPEG" at position 1 to position 2, and the Samba list from
    // "Disable" at 0 to 1. Because positions are stored, the setup then has to hold "2" and "1".
    QTest::keyClick(form->COMBOBOX_RemoteMonitor, Qt::Key_Down);
    form->COMBOBOX_SambaEnabled->setFocus();
    QTest::keyClick(form->COMBOBOX_SambaEnabled, Qt::Key_Down);
    ClickTab(kSystemTab);
    EXPECT_EQ(Service("qaxil", "monitor"), "2");
    EXPECT_EQ(Service("samba", "enable"), "1");
}

TEST_F(RemoteSetup3Pages, TheMonitorRateShowsItsEntryAndARateTheListLacksIsKept) {
    for (const char* stored : {"60", "90"}) {
        auto state = Dvr3("1.41");
        // 60 is a rate the list has, shown as "Middle". 90 has no entry, so the list cannot show
        // it, and the page must not replace it with whatever entry happens to be selected.
        state.configTree.edits.push_back({"dvrinfo\\qaxil", "monitor_framerate", std::string(stored)});
        Open(std::move(state));
        ClickTab(kNetworkTab);
        if (std::string(stored) == "60") {
            EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->currentText(), "Middle");
        }
        ClickTab(kSystemTab);
        // The page was only viewed, so the stored rate must survive leaving it, also when the list
        // has no entry for it.
        EXPECT_EQ(Service("qaxil", "monitor_framerate"), stored);
        ClickTab(kNetworkTab);
        // A real choice does replace the stored rate, even one the list lacks: the third entry
        // writes "120" in both cases.
        form->COMBOBOX_MonitorFrameRate->setCurrentIndex(2);
        ClickTab(kSystemTab);
        EXPECT_EQ(Service("qaxil", "monitor_framerate"), "120") << stored;
    }
}

TEST_F(RemoteSetup3Pages, TheSharesPanelsFollowTheExportsOfTheDvrsCamerasAndHiddenOnesWriteNothingOn) {
    auto state = Dvr3("1.41", 4);
    // One character per camera, sixteen in all: cameras 2 and 16 are exported. The DVR has only
    // four cameras, so the mark of camera 16 belongs to a hidden panel.
    state.configTree.edits.push_back({"dvrinfo\\samba", "exports", std::string("0100000000000001")});
    state.configTree.edits.push_back({"dvrinfo\\samba", "enable", std::string("1")});
    Open(std::move(state));
    ClickTab(kNetworkTab);
    ASSERT_TRUE(form->PANEL_NetworkShare->isVisible());
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(form->PANEL_SAMBA[std::size_t(k)]->isVisible(), k < 4) << k;
        if (k < 4) {
            EXPECT_EQ(form->PANEL_SAMBA[std::size_t(k)]->Tag, k == 1 ? 1 : 0) << k;
        }
    }
    // Viewing writes nothing back; a click on panel 3 writes all sixteen.
    ClickTab(kSystemTab);
    EXPECT_EQ(Service("samba", "exports"), "0100000000000001");
    ClickTab(kNetworkTab);
    Click(form->PANEL_SAMBA[2]);
    ClickTab(kSystemTab);
    // The click turns on camera 3 beside camera 2. The stored '1' of camera 16 becomes '0',
    // because once the page writes the exports, hidden panels count as off.
    EXPECT_EQ(Service("samba", "exports"), "0110000000000000");
}

TEST_F(RemoteSetup3Pages, APortOutsideItsRangeWarnsAndKeepsThePage) {
    Open(Dvr3());
    ClickTab(kNetworkTab);
    TCSpinEdit* port = form->CSPINEDIT_NetworkPort;
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Delete);
    QTest::keyClicks(port, "7a9");
    EXPECT_EQ(port->text(), "79");
    // 79 is below the lowest port, so this click must not get away from the page. The warning
    // appears, the box is corrected to 80 and the page index stays at the network page.
    ClickTab(kSystemTab);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Warning: Port must be more than 80 less than 65535"});
    EXPECT_EQ(port->text(), "80");
    EXPECT_EQ(form->m_pageIndex, 5);
    // The box now holds the corrected 80, which is itself accepted, so leaving a second time
    // succeeds and stores it.
    ClickTab(kNetworkTab);
    ClickTab(kSystemTab);
    EXPECT_EQ(Service("qaxil", "port"), "80");
    EXPECT_EQ(form->m_pageIndex, 4);
}

// ---- copying camera settings ----

TEST_F(RemoteSetup3Pages, ThePanelsLinkByProductAndCameraCount) {
    // Panels are numbered from 1 here. On "kp" and "mt-5958" a click takes the whole row of four,
    // such as 10 taking 9 to 12. On "kp+" it takes a partner that depends on the camera count: 6
    // goes with 10 on sixteen cameras, while 2 goes with 6 on eight. On "mt5858" a panel stands
    // alone.
    const struct {
        const char* product;
        int channels;
        int clicked;
        std::vector<int> on;
    } cases[] = {
        {"kp", 16, 10, {9, 10, 11, 12}},
        {"mt-5958", 16, 3, {2, 3, 4}},  // 1 is the source: it follows, greyed
        {"kp+", 16, 6, {6, 10}},
        {"kp+", 16, 14, {2, 14}},
        {"kp+", 8, 2, {2, 6}},
        {"kp+", 8, 7, {3, 7}},
        {"kp+", 12, 11, {7, 11}},
        {"mt5858", 16, 6, {6}},
    };
    for (const auto& c : cases) {
        Open(Dvr3("1.41", c.channels, c.product));
        std::vector<int> seen, afterSecond;
        // Capturing the case and the two lists by reference works because the step runs inside the
        // click on BUTTON_CopyCam, within the same turn of the loop.
        dialogs.steps.push_back([&](QDialog& d) {
            auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
            QTest::mouseClick(dialog.PANEL[std::size_t(c.clicked - 1)], Qt::LeftButton);
            for (int n = 1; n <= 16; ++n) {
                // Panel 1 is left out because it is the source camera. It may follow its row
                // without being a destination.
                if (dialog.PANEL[std::size_t(n - 1)]->Tag == 1 && n != 1) seen.push_back(n);
            }
            // A second click on the same panel must release each panel that the first one took
            // along, not just the one clicked.
            QTest::mouseClick(dialog.PANEL[std::size_t(c.clicked - 1)], Qt::LeftButton);
            for (int n = 2; n <= 16; ++n) {
                if (dialog.PANEL[std::size_t(n - 1)]->Tag == 1) afterSecond.push_back(n);
            }
            return int(QDialog::Rejected);
        });
        Click(form->BUTTON_CopyCam);
        std::vector<int> expected;
        for (int n : c.on) {
            if (n != 1) expected.push_back(n);
        }
        EXPECT_EQ(seen, expected) << c.product << " " << c.channels << " " << c.clicked;
        EXPECT_TRUE(afterSecond.empty()) << c.product << " " << c.clicked;
    }
}

TEST_F(RemoteSetup3Pages, TheGenerationThreeCopyWritesTheChosenGroupsToChosenCamerasOnly) {
    auto state = Dvr3("1.41", 8, "kp");
    // Cameras 3 and 4 are absent, which puts two blank panels into the row of panel 2 used further
    // down.
    state.cameras[2].model = "Null Camera";
    state.cameras[3].model = "Null Camera";
    Open(std::move(state));
    RemoteSetup& setup = *form->RemoteSetup1;
    // The destinations differ from the source (camera 1, on the page).
    const std::string quality = CamOf(*form, 0, "quality"), corner = CamOf(*form, 0, "osdname");
    // These are cameras 2 and 6. Each gets values the source does not have, so a copy shows up as
    // a change. The sensitivity of 9 marks the motion settings, a group this test leaves unchosen.
    for (int camera : {1, 5}) {
        setup.SetCam(camera, "quality", quality == "1" ? "2" : "1");
        setup.SetCam(camera, "osdname", corner == "1" ? "2" : "1");
        setup.SetCam(camera, "mask_sensitive", "9");
    }
    const std::string destQuality = CamOf(*form, 5, "quality");
    ASSERT_NE(destQuality, quality);
    long rules = 0;
    setup.GetScheduleRuleCount(0, &rules);
    // Dropping a rule from the source and counting again gives the number that camera 2 must end
    // up with, so the source's schedule as edited is what gets copied.
    setup.DeleteScheduleRule(0, 0);
    setup.GetScheduleRuleCount(0, &rules);

    // Cancel after choosing copies nothing.
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
        // Index 4 is panel 5, and on this product the click takes the row 5 to 8 along. Camera 6
        // was therefore a chosen destination, and its unchanged quality shows that Cancel copied
        // nothing.
        QTest::mouseClick(dialog.PANEL[4], Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    Click(form->BUTTON_CopyCam);
    EXPECT_EQ(CamOf(*form, 5, "quality"), destQuality);

    bool blanks = false, sourceGrey = false;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        blanks = dialog.PANEL[2]->text().isEmpty() && !dialog.PANEL[2]->isEnabled() &&
                 dialog.PANEL[3]->text().isEmpty() && !dialog.PANEL[3]->isEnabled();
        // The source keeps its number, unlike a missing camera, whose panel is blank, but it is
        // greyed so that it cannot be picked.
        sourceGrey = !dialog.PANEL[0]->isEnabled() && dialog.PANEL[0]->text() == "1";
        // Panel 2's row follows it, blank panels too; those never receive.
        QTest::mouseClick(dialog.PANEL[1], Qt::LeftButton);
        // The two groups chosen here cover the quality, the name position and the schedule rules
        // checked below, and leave motion out.
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
        QTest::mouseClick(dialog.IMAGEBTN_3, Qt::LeftButton);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return velmora::test::ModalDialogs::kKeepOpen;
    });
    Click(form->BUTTON_CopyCam);
    EXPECT_TRUE(blanks);
    EXPECT_TRUE(sourceGrey);
    EXPECT_EQ(CamOf(*form, 1, "quality"), quality);
    EXPECT_EQ(CamOf(*form, 1, "osdname"), corner);
    EXPECT_EQ(CamOf(*form, 1, "mask_sensitive"), "9") << "motion was not chosen";
    EXPECT_EQ(CamOf(*form, 5, "quality"), destQuality) << "camera 6 was not chosen";
    // Starts at a value no count can have, so a read that stores nothing cannot pass for a match.
    long copied = -1;
    setup.GetScheduleRuleCount(1, &copied);
    EXPECT_EQ(copied, rules);
}

TEST_F(RemoteSetup3Pages, OkWithoutAGroupWarnsAndStays) {
    Open(Dvr3());
    bool open = false;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // Read before the step returns Rejected, which closes the dialog in any case.
        open = dialog.isVisible();
        return int(QDialog::Rejected);
    });
    Click(form->BUTTON_CopyCam);
    EXPECT_TRUE(open);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Warning: Nothing to copy, Select Setting"});
}

TEST_F(RemoteSetup3Pages, TheGenerationTwoCopyShowsTheRowsInUseAndSkipsWhatTheSourceLacks) {
    auto state = Dvr3("1.40", 9, "kp7733");
    // Nine channels with camera 2 missing leave eight cameras in use. This also shifts the source
    // list: it has no entry "2", so camera 3 stands at position 1.
    for (auto& camera : state.cameras) camera.model = "Analog";
    state.cameras[1].model = "Null Camera";
    // The third camera's pre-recording reads empty.
    state.configTree.edits.push_back(
        {"dvrinfo\\camera\\cam#2\\schedule\\frame_rate\\event\\not_occur", "prerec", std::nullopt});
    Open2(std::move(state));
    RemoteSetup& setup = *form2->RemoteSetup1;
    // Camera 3 (list item "3", second in the list) is the source.
    ASSERT_EQ(form2->COMBOBOX_Camno->itemText(1), "3");
    form2->COMBOBOX_Camno->setCurrentIndex(1);
    QApplication::processEvents();
    const std::string quality = CamOf(*form2, 2, "quality");
    // Camera 1 is the destination. Its quality is made to differ so that the copy can be seen,
    // while its pre-recording is noted because it must survive.
    setup.SetCam(0, "quality", quality == "1" ? "2" : "1");
    ASSERT_NE(CamOf(*form2, 0, "quality"), quality);
    const std::string prerec = CamOf(*form2, 0, "prerec");
    ASSERT_FALSE(prerec.empty());
    ASSERT_TRUE(CamOf(*form2, 2, "prerec").empty());

    bool rows[4] = {};
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        // The rows are recorded while the dialog is open, since isVisible is false for each of
        // them once their window has closed.
        for (int r = 0; r < 4; ++r) rows[r] = dialog.PANEL_D[std::size_t(r)]->isVisible();
        QTest::mouseClick(dialog.PANEL[0], Qt::LeftButton);
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return velmora::test::ModalDialogs::kKeepOpen;
    });
    ASSERT_TRUE(form2->BUTTON_CopyCam->isEnabled());
    Click(form2->BUTTON_CopyCam);
    // An empty queue proves that the dialog really opened. Otherwise the row flags would still
    // hold their initial false values.
    ASSERT_TRUE(dialogs.steps.empty());
    // Eight analog cameras: the rows 1-4 and 5-8.
    EXPECT_TRUE(rows[0] && rows[1]);
    EXPECT_FALSE(rows[2] || rows[3]);
    EXPECT_EQ(CamOf(*form2, 0, "quality"), quality) << "panel 1 is camera 1, the source camera 3";
    // An attribute that reads empty at the source is skipped, so camera 1 keeps its own
    // pre-recording and does not have it blanked.
    EXPECT_EQ(CamOf(*form2, 0, "prerec"), prerec);
}

// ---- the DI/DO page ----

constexpr int kDidoTab = 2;

// Returns the texts in list order, so a comparison covers the order of the entries as well as
// their number.
std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// The marks of grid row `row`, "1" for a selected cell.
std::string GridRow(TDVRRemoteSetup& f, int row) {
    // Rows and columns of the grid count from 1, with the titles outside that count. A cell that
    // does not exist is reported as '0', so the result always has sixteen characters.
    std::string marks;
    for (int c = 1; c <= 16; ++c) {
        controls::TogglePanel* cell = f.DidoCell(row, c);
        marks.push_back(cell && cell->Tag == 1 ? '1' : '0');
    }
    return marks;
}

TEST_F(RemoteSetup3Pages, TheCountListComesFromPairsOrProductAndTheDvrsCountSelects) {
    // At API 1.41 the list follows the pairs the DVR reports, in their order. At 1.29 it comes
    // from the product and the camera count: "kp" offers steps of four up to the number of
    // cameras, so sixteen cameras give 4 to 16 and eight give 4 and 8.
    const struct {
        const char* api;
        const char* product;
        int channels;
        std::vector<std::pair<int, int>> pairs;
        std::vector<std::string> items;
        int selected;
        int statusRows;
    } cases[] = {
        {"1.41", "kp", 16, {{0, 0}, {4, 4}}, {"None", "4 DI/DO"}, 1, 4},
        {"1.41", "kp", 16, {{0, 0}, {8, 2}, {4, 4}}, {"None", "8 DI /2 DO", "4 DI/DO"}, 1, 4},
        {"1.29", "kp", 16, {{0, 0}, {4, 4}}, {"None", "4DI/DO", "8DI/DO", "12DI/DO", "16DI/DO"}, 1, 4},
        // Twelve inputs on an eight-camera DVR count as eight.
        {"1.29", "kp", 8, {{0, 0}, {12, 12}}, {"None", "4DI/DO", "8DI/DO"}, 2, 8},
        {"1.29", "mt-5533", 16, {{0, 0}, {8, 8}}, {"None", "4DI/1DO", "8DI/2DO"}, 2, 8},
        {"1.29", "kp", 16, {{0, 0}}, {"None", "4DI/DO", "8DI/DO", "12DI/DO", "16DI/DO"}, 0, 0},
    };
    for (const auto& c : cases) {
        auto state = Dvr3(c.api, c.channels, c.product);
        state.dido = c.pairs;
        Open(std::move(state));
        ClickTab(kDidoTab);
        EXPECT_EQ(Items(form->COMBOBOX_DIDO), c.items) << c.api << " " << c.product;
        EXPECT_EQ(form->COMBOBOX_DIDO->currentIndex(), c.selected) << c.api << " " << c.product;
        int rows = 0;
        // Counts the status rows on screen, which has to be none when "None" is selected.
        for (QWidget* row : form->PANEL_DIDOStateRow) rows += row->isVisible() ? 1 : 0;
        EXPECT_EQ(rows, c.statusRows) << c.api << " " << c.product;
        EXPECT_EQ(form->GROUPBOX_DIDOType->isVisible(), c.selected != 0);
    }
}

TEST_F(RemoteSetup3Pages, AnMt5533ShowsItsOutputsBesideTheirInputsAndWritesFourTimesTheEntry) {
    auto state = Dvr3("1.29", 16, "mt-5533");
    state.dido = {{0, 0}, {8, 8}};
    Open(std::move(state));
    ClickTab(kDidoTab);
    // The entry "8DI/2DO" stands for two outputs, so only the first two of the eight output halves
    // may show.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(form->PANEL_DOHalf[std::size_t(n)]->isVisible(), n < 2) << n;
    // The DO grids: two rows, or two columns for "DI -> DO".
    form->COMBOBOX_DIDOType->setCurrentIndex(1);
    // The handler is called by hand because setting an index from code does not emit QComboBox's
    // activated signal, which comes only from a user's choice.
    form->COMBOBOX_DIDOTypeChange();
    int rows = 0;
    for (QWidget* row : form->PANEL_DIDOSet) rows += row->isVisible() ? 1 : 0;
    EXPECT_EQ(rows, 2);
    form->COMBOBOX_DIDOType->setCurrentIndex(3);
    form->COMBOBOX_DIDOTypeChange();
    int columns = 0;
    // With this type the outputs run across and not down, so the limit of two shows in the number
    // of visible columns.
    for (int c = 1; c <= 16; ++c) columns += form->DidoCell(1, c)->isVisible() ? 1 : 0;
    EXPECT_EQ(columns, 2);
    ClickTab(kSystemTab);
    long di = 0, dout = 0;
    form->RemoteSetup1->GetDIDO(&di, &dout);
    EXPECT_EQ(di, 8);
    // The selected entry has two outputs and is written as 2 x 4 = 8, the same count that the DVR
    // reported, so viewing the page does not change it.
    EXPECT_EQ(dout, 8);
}

TEST_F(RemoteSetup3Pages, HoldTimesSelectTheirEntryAndOneTheListLacksIsKept) {
    auto state = Dvr3("1.41", 16, "kp");
    state.dido = {{0, 0}, {16, 16}};
    // Stored times are matched by value and not by text: "30.0" selects the entry "30". 45 has no
    // entry, which must not lead to its being overwritten.
    state.configTree.edits.push_back({"dvrinfo\\do#0", "duron", std::string("30.0")});
    state.configTree.edits.push_back({"dvrinfo\\do#1", "duron", std::string("45.0")});
    state.configTree.edits.push_back({"dvrinfo\\do#2", "duron", std::string("3600")});
    Open(std::move(state));
    ClickTab(kDidoTab);
    EXPECT_EQ(form->COMBOBOX_DODuration[0]->currentText(), "30");
    EXPECT_EQ(form->COMBOBOX_DODuration[1]->currentText(), "30") << "no entry: the list stays";
    EXPECT_EQ(form->COMBOBOX_DODuration[2]->currentText(), "3600");
    // Only the third output is edited. Its first entry is stored as "5.0", while the other two
    // must come back exactly as they were read.
    form->COMBOBOX_DODuration[2]->setCurrentIndex(0);
    ClickTab(kSystemTab);
    auto duron = [this](int n) {
        std::string v;
        form->RemoteSetup1->GetDO(n, "duron", &v);
        return v;
    };
    EXPECT_EQ(duron(1), "45.0");
    EXPECT_EQ(duron(2), "5.0");
    EXPECT_EQ(duron(0), "30.0");
}

TEST_F(RemoteSetup3Pages, LinkTextsFillTheGridAndTheSystemEventsAreTransposed) {
    auto state = Dvr3("1.41", 16, "kp");
    state.dido = {{0, 0}, {16, 16}};
    // A link text shorter than the grid is filled up with cleared cells: "1010" on DI 2 shows as
    // two marks and fourteen zeros in row 2.
    state.configTree.edits.push_back({"dvrinfo\\di#1", "di2rec", std::string("1010")});
    // The attribute belongs to one output and has one character per system event. The grid shows
    // events as rows and outputs as columns, so the string of DO 3 fills column 3 from top to
    // bottom.
    state.configTree.edits.push_back({"dvrinfo\\do#2", "sysevent2do", std::string("0100000000000001")});
    Open(std::move(state));
    ClickTab(kDidoTab);
    EXPECT_EQ(GridRow(*form, 2), "1010000000000000");
    // Remembered because the longer event titles are shown one point smaller, and the size has to
    // return when the type changes back.
    const int titleSize = form->PANEL_TITLE[0]->font().pointSize();

    form->COMBOBOX_DIDOType->setCurrentIndex(4);
    form->COMBOBOX_DIDOTypeChange();
    EXPECT_EQ(form->PANEL_TITLE[0]->text(), "System Warning");
    EXPECT_EQ(form->PANEL_TITLE[1]->text(), "System Error");
    EXPECT_EQ(form->PANEL_TITLE[0]->font().pointSize(), titleSize - 1);
    EXPECT_EQ(form->PANEL_F1->text(), "Type");
    // DO 3's warning is off and its error on: column 3 of rows 1 and 2.
    EXPECT_EQ(form->DidoCell(1, 3)->Tag, 0);
    EXPECT_EQ(form->DidoCell(2, 3)->Tag, 1);
    EXPECT_EQ(form->DidoCell(16, 3)->Tag, 1) << "the hidden rows keep the DVR's characters";
    // Only the two rows for warning and error are shown. The other fourteen still carry characters
    // from the DVR's string.
    EXPECT_FALSE(form->PANEL_DIDOSet[2]->isVisible());

    form->COMBOBOX_DIDOType->setCurrentIndex(0);
    form->COMBOBOX_DIDOTypeChange();
    EXPECT_EQ(form->PANEL_TITLE[0]->text(), "1");
    EXPECT_EQ(form->PANEL_TITLE[0]->font().pointSize(), titleSize);
    std::string sysevent;
    form->RemoteSetup1->GetDO(2, "sysevent2do", &sysevent);
    // Changing the type writes the grid back, turned into one string per output again. It must
    // match to the last character, including the '1' from hidden row 16.
    EXPECT_EQ(sysevent, "0100000000000001");
}

TEST_F(RemoteSetup3Pages, ARowTitleInvertsEachCellAndChangesOfTypeOrCountKeepTheGrid) {
    auto state = Dvr3("1.41", 16, "kp");
    state.dido = {{0, 0}, {4, 4}, {8, 8}};
    state.configTree.edits.push_back({"dvrinfo\\di#0", "di2rec", std::string("1100000000000000")});
    Open(std::move(state));
    ClickTab(kDidoTab);
    ASSERT_EQ(GridRow(*form, 1), "1100000000000000");
    // A title click flips each cell on its own and does not set the row to one state: "11" and
    // fourteen zeros become "00" and fourteen ones. The click on cell 16 then clears only the last
    // one.
    Click(form->PANEL_TITLE[0]);
    EXPECT_EQ(GridRow(*form, 1), "0011111111111111");
    Click(form->DidoCell(1, 16));
    EXPECT_EQ(GridRow(*form, 1), "0011111111111110");

    // Another type writes the grid first; another count too.
    form->COMBOBOX_DIDOType->setCurrentIndex(3);
    form->COMBOBOX_DIDOTypeChange();
    std::string di2rec;
    form->RemoteSetup1->GetDI(0, "di2rec", &di2rec);
    EXPECT_EQ(di2rec, "0011111111111110");
    // An edit made under the new type must outlast a change of the count as well, so the row is
    // noted here and compared after the change.
    Click(form->DidoCell(2, 1));
    const std::string row2 = GridRow(*form, 2);
    // Entry 2 is the pair of eight, which the setup has to hold right after the handler has run,
    // without leaving the page.
    form->COMBOBOX_DIDO->setCurrentIndex(2);
    form->COMBOBOX_DIDOChange();
    EXPECT_EQ(GridRow(*form, 2), row2);
    long di = 0, dout = 0;
    form->RemoteSetup1->GetDIDO(&di, &dout);
    EXPECT_EQ(di, 8);

    // "None" hides the page's tables and still writes every row.
    form->COMBOBOX_DIDO->setCurrentIndex(0);
    form->COMBOBOX_DIDOChange();
    EXPECT_FALSE(form->PANEL_DIDOState->isVisible());
    EXPECT_FALSE(form->PANEL_DIDOPanel->isVisible());
    form->RemoteSetup1->GetDIDO(&di, &dout);
    EXPECT_EQ(di, 0);
}

// ---- the users page ----

constexpr int kUserTab = 1;

// Reads the names as shown, from top to bottom. Column 1 has the name and column 0 the account's
// number.
std::vector<std::string> ListedUsers(TDVRRemoteSetup& f) {
    std::vector<std::string> names;
    for (int i = 0; i < f.LISTVIEW_User->topLevelItemCount(); ++i)
        names.push_back(f.LISTVIEW_User->topLevelItem(i)->text(1).toStdString());
    return names;
}

// Builds an account from separate attribute edits at one path. The defaults are a normal account
// without dial-in or expiry, with playback allowed and no camera permission set. Index 0 and 1 are
// taken by "admin" and "operator", so callers start at 2.
void AddAccount(dvrsim::DeviceState& s, int index, const char* name, const char* password) {
    const std::string path = "userinfo\\user#" + std::to_string(index);
    s.configTree.edits.push_back({path, "name", std::string(name)});
    s.configTree.edits.push_back({path, "passwd", std::string(password)});
    s.configTree.edits.push_back({path, "admin", std::string("0")});
    s.configTree.edits.push_back({path, "dial", std::string("0")});
    s.configTree.edits.push_back({path, "play", std::string("1")});
    s.configTree.edits.push_back({path, "expire_enable", std::string("0")});
    s.configTree.edits.push_back({path, "expire_day", std::string("30")});
    s.configTree.edits.push_back({path, "remote_do_control", std::string("0")});
    s.configTree.edits.push_back({path, "perm", std::string(32, '0')});
    s.configTree.edits.push_back({path, "local_perm", std::string(32, '0')});
}

// Eleven accounts: "admin" and "operator", an empty name, an empty and a
// mixed-case password among the others.
dvrsim::DeviceState ElevenAccounts(const char* api = "1.41") {
    auto s = Dvr3(api, 4);
    const char* const names[] = {"zed", "", "Bob", "alice", "carol", "dave", "erin", "frank", "gina"};
    const char* const passwords[] = {"zz", "x", "AbC1", "", "c", "d", "e", "f", "g"};
    // Names and passwords pair up by position, and entry i becomes user#(i+2). "carol" at position
    // 4 is therefore user#6, the path that later tests edit, and "alice" at position 3 has the
    // empty password.
    for (int i = 0; i < 9; ++i) AddAccount(s, i + 2, names[i], passwords[i]);
    return s;
}

class UsersPage3 : public RemoteSetup3Pages {
protected:
    void Select(const char* name) {
        for (int i = 0; i < form->LISTVIEW_User->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = form->LISTVIEW_User->topLevelItem(i);
            if (row->text(1) != name) continue;
            const QRect at = form->LISTVIEW_User->visualItemRect(row);
            // The click goes to the viewport because that is the widget of an item view that
            // receives mouse events, and visualItemRect is given in its coordinates.
            QTest::mouseClick(form->LISTVIEW_User->viewport(), Qt::LeftButton, {}, at.center());
            QApplication::processEvents();
            QApplication::processEvents();
            return;
        }
        // Reached only when no row matched, since a found row returns above. It fails the test but
        // does not end it.
        ADD_FAILURE() << "no row " << name;
    }
    std::string User(const char* name, const char* attr) {
        std::string value;
        form->RemoteSetup1->GetUser(name, attr, &value);
        return value;
    }
    // Answers the next question with `yes` and counts it.
    void AnswerNext(bool yes) {
        // Has to be queued before the action that raises the question. If no question comes, the
        // step stays in the queue and the count does not move, which is how a test shows that
        // nothing was asked.
        dialogs.steps.push_back([this, yes](QDialog&) {
            ++asked;
            return int(yes ? QMessageBox::Yes : QMessageBox::No);
        });
    }
    int asked = 0;
};

TEST_F(UsersPage3, AccountsAreListedByNameWithoutTheEmptyOneAndKnownByName) {
    Open(ElevenAccounts());
    ClickTab(kUserTab);
    // The order ignores case, which puts "Bob" between "alice" and "carol". The eleven accounts
    // give ten rows, since the one without a name is left out.
    EXPECT_EQ(ListedUsers(*form), (std::vector<std::string>{"admin", "alice", "Bob", "carol", "dave", "erin", "frank",
                                                           "gina", "operator", "zed"}));
    // The number is the account's place in the DVR's list, counted from 1, and not its place in
    // the sorted view: "Bob" is user#4 and shows 5.
    EXPECT_EQ(form->LISTVIEW_User->topLevelItem(2)->text(0), "5");
    EXPECT_EQ(form->EDIT_Username->text(), "admin");
    // The administrator account is shown first, and its type is greyed so that it cannot be
    // changed into a normal account here.
    EXPECT_FALSE(form->COMBOBOX_UserType->isEnabled());
    Select("Bob");
    EXPECT_EQ(form->EDIT_Username->text(), "Bob");
    EXPECT_TRUE(form->COMBOBOX_UserType->isEnabled());
    // Mixed case stays as the DVR keeps it, and goes back so.
    EXPECT_EQ(form->EDIT_Password->text(), "AbC1");
    ClickTab(kSystemTab);
    ClickTab(kUserTab);
    EXPECT_EQ(User("Bob", "passwd"), "AbC1");
}

TEST_F(UsersPage3, ThePlaceholderStandsForAnEmptyPasswordAndATypeChangeAsks) {
    Open(ElevenAccounts());
    ClickTab(kUserTab);
    Select("alice");
    // A fixed text fills the box when no password is stored. It must never reach the DVR as a
    // password, so after the save below the account still has to read as empty.
    EXPECT_EQ(form->EDIT_Password->text(), "Tq6eRf6hUu4tIo1fQb5s");
    form->COMBOBOX_UserType->setCurrentIndex(1);
    form->COMBOBOX_UserTypeChange();
    // The question comes up when another row is selected, so the answer has to be waiting before
    // Select is called.
    AnswerNext(true);
    Select("carol");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(User("alice", "admin"), "1");
    EXPECT_EQ(User("alice", "passwd"), "");
}

TEST_F(UsersPage3, ALocalColumnOrRemoteDoControlEditAsksBeforeAnotherRowShows) {
    Open(ElevenAccounts("1.42"));
    ClickTab(kUserTab);
    Select("operator");
    Click(form->m_permissionBox[4][0]);
    // Answering No drops the edit, and the move to the other row goes ahead. Each edit in this
    // test is made to a single box, to show that this box alone is enough to raise the question.
    AnswerNext(false);
    Select("carol");
    EXPECT_EQ(asked, 1) << "a local column";
    Select("operator");
    Click(form->CHECKBOX_remoteevent);
    AnswerNext(true);
    Select("carol");
    EXPECT_EQ(asked, 2) << "Remote DO Control";
    EXPECT_EQ(User("operator", "remote_do_control"), "1");
    // Merely looking asks nothing.
    Select("dave");
    Select("erin");
    EXPECT_EQ(asked, 2);
}

TEST_F(UsersPage3, WithoutExportLogTheLocalColumnsGoAndSecurityOffPlaysBack) {
    for (bool security : {true, false}) {
        auto state = ElevenAccounts("1.41");
        // The account is stored without playback. With security on the box shows that, and with
        // security off it is checked whatever the account says.
        state.configTree.edits.push_back({"userinfo\\user#6", "play", std::string("0")});
        state.configTree.edits.push_back({"dvrinfo\\security", "enable", std::string(security ? "1" : "0")});
        Open(std::move(state));
        ClickTab(kUserTab);
        EXPECT_FALSE(form->PANEL_LP_5[1]->isVisible());
        EXPECT_FALSE(form->PANEL_LE_6[0]->isVisible());
        EXPECT_FALSE(form->CHECKBOX_Export->isVisible());
        ASSERT_TRUE(form->CHECKBOX_Playback->isVisible());
        Select("carol");
        EXPECT_EQ(form->CHECKBOX_Playback->isChecked(), !security) << security;
    }
    Open(ElevenAccounts("1.42"));
    ClickTab(kUserTab);
    EXPECT_TRUE(form->PANEL_LP_5[1]->isVisible());
    EXPECT_TRUE(form->CHECKBOX_Export->isVisible());
    // Playback and Export take turns: API 1.41 shows the first box and 1.42 the second, together
    // with the local columns.
    EXPECT_FALSE(form->CHECKBOX_Playback->isVisible());
}

TEST_F(UsersPage3, WithoutSecurityAnAccountShownPlayingBackIsNotAskedAboutUnedited) {
    auto state = ElevenAccounts("1.41");
    state.configTree.edits.push_back({"userinfo\\user#6", "play", std::string("0")});
    state.configTree.edits.push_back({"dvrinfo\\security", "enable", std::string("0")});
    Open(std::move(state));
    ClickTab(kUserTab);
    Select("carol");
    ASSERT_TRUE(form->CHECKBOX_Playback->isChecked());
    // Yes is queued on purpose. If the page took the forced check mark for an edit, it would ask,
    // and the answer would write playback into the account.
    AnswerNext(true);
    Select("dave");
    EXPECT_EQ(asked, 0) << "nothing was edited";
    // The box shows playback only because security is off, so the stored value has to stay as it
    // was read.
    EXPECT_EQ(User("carol", "play"), "0");
}

TEST_F(UsersPage3, OnlyAdminIsRefusedDeletionAndAnotherAccountGoesAfterOk) {
    Open(ElevenAccounts());
    ClickTab(kUserTab);
    // "admin" is the selected row when the page opens, so this click tries to delete it and must
    // end in a warning with no question.
    Click(form->BUTTON_DeleteUser);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Warning: admin' can't be deleted"});
    Select("zed");
    // This question is answered with Ok, unlike the one about unsaved edits, which takes Yes or
    // No.
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::Ok); });
    Click(form->BUTTON_DeleteUser);
    const auto names = ListedUsers(*form);
    EXPECT_EQ(std::count(names.begin(), names.end(), "zed"), 0);
    // With its row gone, the page falls back to the administrator account and does not keep
    // showing the deleted one.
    EXPECT_EQ(form->EDIT_Username->text(), "admin");
}

TEST_F(UsersPage3, AddingWritesTheDialogsAccountAndTheListShowsIt) {
    Open(ElevenAccounts("1.42"));
    ClickTab(kUserTab);
    bool localShown = false;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TFORM_K7RSUI3User&>(d);
        localShown = dialog.PANEL_LP_5[1]->isVisible();
        Type(dialog.EDIT_Username, "newbie");
        Type(dialog.EDIT_Password, "pw1");
        Type(dialog.EDIT_RePassword, "pw1");
        // One click on the header checks the column for all cameras, which is why the first four
        // characters read back below must be "1111".
        QTest::mouseClick(dialog.LABEL_PTZ, Qt::LeftButton);
        QTest::mouseClick(dialog.BITBTN_OK, Qt::LeftButton);
        return velmora::test::ModalDialogs::kKeepOpen;
    });
    Click(form->BUTTON_AddNewUser);
    EXPECT_TRUE(localShown);
    const auto names = ListedUsers(*form);
    EXPECT_NE(std::find(names.begin(), names.end(), "newbie"), names.end());
    EXPECT_EQ(User("newbie", "passwd"), "pw1");
    EXPECT_EQ(User("newbie", "admin"), "0");
    std::string ptz;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    form->RemoteSetup1->GetUserByName("newbie", "perm_ptz", &ptz, &status);
    EXPECT_EQ(ptz.substr(0, 4), "1111");
}

TEST_F(UsersPage3, BelowApi130NoExpiryIsReadAndTheDialogHidesIt) {
    Open(Dvr3("1.29", 4));
    ClickTab(kUserTab);
    // Starts as true so that the test fails if the dialog never opens and the step never runs.
    bool expiry = true;
    dialogs.steps.push_back([&](QDialog& d) {
        expiry = static_cast<TFORM_K7RSUI3User&>(d).PANEL_expire->isVisible();
        return int(QDialog::Rejected);
    });
    Click(form->BUTTON_AddNewUser);
    EXPECT_FALSE(expiry);
}

// ---- end to end: the pages' edits through "Save To DVR" ----

class SavedPages3 : public UsersPage3 {
protected:
    // The tree the DVR itself holds, unlike User or Service, which read the form's copy. The value
    // is returned as a copy made inside Read, and is empty when there is no such part.
    std::string Stored() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.parts.find("all");
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
    }
    // The request body as it was posted, with its multipart wrapping still around the XML. Empty
    // as long as nothing has been uploaded.
    std::string Upload() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
    }
    void Save() {
        Click(form->BUTTON_Save);
        ASSERT_TRUE(form->BUTTON_Save->isEnabled());
        // A failed check reports the last message box, as that is where the form would have said
        // what went wrong.
        ASSERT_FALSE(form->isHidden()) << (dialogs.boxes.empty() ? "" : dialogs.boxes.back());
    }
};

TEST_F(SavedPages3, ViewingEveryPageAndSavingPostsTheLoadedTreeUnchanged) {
    for (const char* api : {"1.41", "1.42", "5.61"}) {
        auto state = ElevenAccounts(api);
        // A DVR whose inputs its cameras take: the count is written as read.
        state.dido = {{0, 0}, {4, 4}};
        Open(std::move(state));
        // Taken before any page is visited, so it is the tree as the form loaded it.
        const std::string loaded = Stored();
        // Each change of tab writes the page being left into the tree, so the round trip covers
        // the conversion of each page's values to controls and back. Ending on tab 0 makes the
        // network page write as well.
        for (int tab : {kUserTab, kDidoTab, kSystemTab, kNetworkTab, 0}) ClickTab(tab);
        Save();
        const std::string body = Upload();
        // Cuts the XML out of the multipart body: from its declaration up to the line break before
        // the closing boundary.
        const std::size_t start = body.find("<?xml"), end = body.rfind("\r\n--");
        ASSERT_NE(start, std::string::npos) << api;
        TiXmlDocument tree;
        ASSERT_TRUE(XmlParse(&tree, loaded.c_str()));
        std::string printed;
        // The loaded text is parsed and printed by the same XML code before comparing, so
        // differences in spacing or quoting do not count and only changed content does.
        XmlPrintDocument(tree, printed);
        EXPECT_EQ(body.substr(start, end - start), printed.substr(printed.find("<?xml"))) << api;
    }
}

TEST_F(SavedPages3, EditsOfEveryPageReachTheDvrAndTheReloadShowsThem) {
    auto state = ElevenAccounts("1.42");
    state.dido = {{0, 0}, {4, 4}, {8, 8}};
    Open(std::move(state));
    // Users: one added, one changed, one deleted.
    ClickTab(kUserTab);
    dialogs.steps.push_back([](QDialog& d) {
        auto& dialog = static_cast<TFORM_K7RSUI3User&>(d);
        Type(dialog.EDIT_Username, "newbie");
        Type(dialog.EDIT_Password, "pw1");
        Type(dialog.EDIT_RePassword, "pw1");
        // Column 2 is the PTZ permission and row 0 is camera 1, so the permission string read back
        // after the reload has to begin with '1'.
        dialog.CHECKBOX[2][0]->click();
        QTest::mouseClick(dialog.BITBTN_OK, Qt::LeftButton);
        return velmora::test::ModalDialogs::kKeepOpen;
    });
    Click(form->BUTTON_AddNewUser);
    Select("operator");
    Click(form->CHECKBOX_DialInAccess);
    // Saves the row at once, so moving on to "zed" raises no question. The step queued after this
    // is meant for the deletion alone.
    Click(form->BUTTON_ModifyUser);
    Select("zed");
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::Ok); });
    Click(form->BUTTON_DeleteUser);
    // DI/DO: eight pairs, input 5 normally open, DI 1 records camera 3, a
    // system error drives DO 1.
    ClickTab(kDidoTab);
    form->COMBOBOX_DIDO->setCurrentIndex(2);
    form->COMBOBOX_DIDOChange();
    form->COMBOBOX_DIStatus[4]->setCurrentIndex(2);
    // The row is read before the click because its starting marks come from the simulator's own
    // data. The expected string is then this row with its third mark inverted.
    const std::string row1 = GridRow(*form, 1);
    Click(form->DidoCell(1, 3));
    form->COMBOBOX_DIDOType->setCurrentIndex(4);
    form->COMBOBOX_DIDOTypeChange();
    // As with the row above, the earlier state is noted and the opposite is expected after the
    // reload, so the test does not depend on what the simulator starts with.
    const bool error1 = form->DidoCell(2, 1)->Tag == 1;
    Click(form->DidoCell(2, 1));
    // System and network.
    ClickTab(kSystemTab);
    form->COMBOBOX_Watchdog->setCurrentIndex(3);
    form->COMBOBOX_DialMode->setCurrentIndex(0);
    ClickTab(kNetworkTab);
    form->COMBOBOX_MonitorFrameRate->setCurrentIndex(1);
    // The edits on the network page are still in its controls at this point, with no change of tab
    // in between, so the save itself has to write the page on screen.
    Save();

    // The reload is the DVR's tree.
    const auto names = ListedUsers(*form);
    EXPECT_NE(std::find(names.begin(), names.end(), "newbie"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "zed"), names.end());
    EXPECT_EQ(User("operator", "dial"), "1");
    std::string ptz;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    form->RemoteSetup1->GetUserByName("newbie", "perm_ptz", &ptz, &status);
    EXPECT_EQ(ptz.substr(0, 1), "1");
    const std::string stored = Stored();
    // Looks at the simulator's own tree, so the new account is known to have reached the DVR and
    // not just the form's list.
    EXPECT_NE(stored.find("name=\"newbie\""), std::string::npos);
    long di = 0, dout = 0;
    form->RemoteSetup1->GetDIDO(&di, &dout);
    EXPECT_EQ(di, 8);
    std::string value;
    form->RemoteSetup1->GetDI(4, "stat", &value);
    EXPECT_EQ(value, "2");
    // Cleared before each further read, so that a read which stores nothing cannot pass with the
    // value left from the one before.
    value.clear();
    form->RemoteSetup1->GetDI(0, "di2rec", &value);
    std::string expected = row1;
    // Grid columns count from 1 and characters from 0, so column 3 is position 2.
    expected[2] = expected[2] == '1' ? '0' : '1';
    EXPECT_EQ(value, expected);
    value.clear();
    form->RemoteSetup1->GetDO(0, "sysevent2do", &value);
    EXPECT_EQ(value.size(), 16u);
    // Position 1 is the system error, the second row of the event grid, and it has to be the
    // opposite of what it was before the click.
    EXPECT_EQ(value[1] == '1', !error1);
    value.clear();
    form->RemoteSetup1->GetDeviceInfo("watchdog", 0, "timeout", &value);
    EXPECT_EQ(value, "3");
    EXPECT_EQ(Alarm("voicedialer", "dialmode"), "tone");
    EXPECT_EQ(Service("qaxil", "monitor_framerate"), "60");
    // The page on screen shows the reload.
    EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->currentText(), "Middle");
}

}  // namespace
