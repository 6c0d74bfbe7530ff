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
#include <QTest>

#include <gtest/gtest.h>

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

namespace {

using Edit = dvrsim::ConfigTreeSetup::Edit;

// Boxes are answered OK and remembered; a dialog of the form's is worked by
// the next step (Cancel when none is left).
class Pages3Dialogs final : public velmora::test::ModalDialogs {
public:
    std::vector<std::string> boxes;
    std::deque<std::function<int(QDialog&)>> steps;

protected:
    void OnMessage(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    int Answer(QDialog& dialog) override {
        if (steps.empty()) return QDialog::Rejected;
        auto step = std::move(steps.front());
        steps.pop_front();
        return step(dialog);
    }
};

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
    std::string CamOf(RemoteSetup3Frame& f, int camera, const char* attr) {
        std::string value;
        f.RemoteSetup1->GetCam(camera, attr, &value);
        return value;
    }
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    static void Type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void ClickTab(int index) {
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    std::string Service(const char* type, const char* attr) {
        std::string value;
        form->RemoteSetup1->GetNetworkService(type, attr, &value);
        return value;
    }
    std::string Alarm(const char* type, const char* attr) {
        std::string value;
        form->RemoteSetup1->GetAlarm(type, attr, &value);
        return value;
    }
    // Runs `dialog` as the page does, the steps working it.
    int Run(QDialog& dialog) { return cmsmain::CurrentDialogs().Exec(dialog); }

    Pages3Dialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup> form;
    std::unique_ptr<TDVRRemoteSetup2> form2;
};

// ---- the add-user dialogs ----

TEST_F(RemoteSetup3Pages, TheAddDialogsOkRefusesInOrderAndKeepsADuplicateOpen) {
    Open(Dvr3());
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
    for (bool generation3 : {true, false}) {
        for (const auto& c : cases) {
            std::unique_ptr<RemoteSetup3UserDialog> dialog;
            if (generation3) dialog = std::make_unique<TFORM_K7RSUI3User>(form.get(), form->RemoteSetup1.get());
            else dialog = std::make_unique<TFORM_User>(form.get(), form->RemoteSetup1.get());
            dialogs.boxes.clear();
            bool stillOpen = false;
            dialogs.steps.push_back([&](QDialog&) {
                Type(dialog->EDIT_Username, c.name);
                Type(dialog->EDIT_Password, c.password);
                Type(dialog->EDIT_RePassword, c.confirm);
                Click(dialog->BITBTN_OK);
                stillOpen = dialog->isVisible();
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
    state.configTree.edits.push_back({"userinfo\\user#2", "name", "operator"});
    Open(std::move(state));
    TFORM_K7RSUI3User dialog(form.get(), form->RemoteSetup1.get());
    for (const char* name : {"operator", "Admin"}) {
        dialogs.steps.push_back([&dialog, name](QDialog&) {
            Type(dialog.EDIT_Username, name);
            Type(dialog.EDIT_Password, "pw");
            Type(dialog.EDIT_RePassword, "pw");
            QTest::mouseClick(dialog.BITBTN_OK, Qt::LeftButton);
            return velmora::test::ModalDialogs::kKeepOpen;
        });
    }
    EXPECT_EQ(Run(dialog), QDialog::Accepted);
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
    EXPECT_EQ(three.ColumnText(0), std::string(16, '1'));
    clickHeader(three.LABEL_RM);
    EXPECT_EQ(three.ColumnText(0), std::string(16, '0'));
    clickHeader(three.LABEL_PTZ);
    EXPECT_EQ(three.ColumnText(2), std::string(16, '1'));
    // The other class keeps its own toggles: its first click checks.
    TFORM_User two(form.get(), form->RemoteSetup1.get());
    clickHeader(two.LABEL_PTZ);
    EXPECT_EQ(two.ColumnText(2), std::string(16, '1'));
    TFORM_K7RSUI3User again(form.get(), form->RemoteSetup1.get());
    clickHeader(again.LABEL_PTZ);
    EXPECT_EQ(again.ColumnText(2), std::string(16, '0'));
    three.hide();
}

TEST_F(RemoteSetup3Pages, TheAccountTypeSetsTheGenerationThreeDialogsDefaultsByCameraAndSecurity) {
    for (bool playbackPassword : {true, false}) {
        auto state = Dvr3("1.41", 4);
        state.cameras[1].model = "Null Camera";
        state.configTree.edits.push_back(
            {"dvrinfo\\security\\playback", "passwd", playbackPassword ? "enable" : "disable"});
        Open(std::move(state));
        TFORM_K7RSUI3User dialog(form.get(), form->RemoteSetup1.get());
        for (int c = 0; c < 16; ++c) dialog.m_CameraType[std::size_t(c)] = form->m_CameraType[std::size_t(c)];
        dialog.show();
        QApplication::processEvents();
        // A normal account watches the cameras it has, nothing else.
        EXPECT_EQ(dialog.ColumnText(0), "1011000000000000") << playbackPassword;
        EXPECT_TRUE(dialog.CHECKBOX[0][0]->isEnabled());
        EXPECT_FALSE(dialog.CHECKBOX[0][1]->isEnabled());
        EXPECT_EQ(dialog.ColumnText(4), std::string(16, playbackPassword ? '0' : '1'));
        EXPECT_FALSE(dialog.CHECKBOX_DialInAccess->isChecked());
        EXPECT_FALSE(dialog.CHECKBOX_Export->isChecked());
        EXPECT_TRUE(dialog.CHECKBOX_Export->isEnabled());
        EXPECT_EQ(dialog.CHECKBOX_Playback->isChecked(), !playbackPassword);
        EXPECT_EQ(dialog.CHECKBOX_Playback->isEnabled(), playbackPassword);

        dialog.COMBOBOX_UserType->setCurrentIndex(1);
        for (int column : {1, 2, 4, 5}) EXPECT_EQ(dialog.ColumnText(column), std::string(16, '1')) << column;
        EXPECT_EQ(dialog.ColumnText(0), "1011000000000000");
        EXPECT_FALSE(dialog.CHECKBOX[1][0]->isEnabled());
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
    dialog.COMBOBOX_UserType->setCurrentIndex(1);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(dialog.ColumnText(column), std::string(16, '0'));
    EXPECT_FALSE(dialog.CHECKBOX_DialInAccess->isChecked());
    EXPECT_TRUE(dialog.CHECKBOX_DialInAccess->isEnabled());

    Click(dialog.CHECKBOX_expire);
    ASSERT_TRUE(dialog.EDIT_day->isVisible());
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
    Type(dialog.EDIT_day, "45");
    Click(dialog.BITBTN_OK);
    EXPECT_EQ(dialog.UPDOWN_day->Position(), 45);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>(3, "Error: Enter Username"));
    Click(dialog.CHECKBOX_expire);
    EXPECT_FALSE(dialog.EDIT_day->isVisible());
    dialog.hide();
}

// ---- the system and network pages ----

constexpr int kSystemTab = 4;
constexpr int kNetworkTab = 5;

TEST_F(RemoteSetup3Pages, TheSystemPageShowsTheTvOutAndTheVoiceDialerByFirmwareAndWritesTheDialerHiddenOrNot) {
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
        form->EDIT_DialNumber[1]->setText("+4471");
        ClickTab(kNetworkTab);
        EXPECT_EQ(Alarm("voicedialer", "dialmode"), "tone") << c.firmware;
        EXPECT_EQ(Alarm("voicedialer", "voicedialerto2"), "+4471") << c.firmware;
    }
}

TEST_F(RemoteSetup3Pages, TheRecycleBoxTakesDigitsOnlyAndIsBroughtWithinTheYearWhenLeft) {
    Open(Dvr3());
    ClickTab(kSystemTab);
    TCSpinEdit* recycle = form->CSPINEDIT_Recycle;
    recycle->setFocus();
    recycle->selectAll();
    QTest::keyClick(recycle, Qt::Key_Delete);
    QTest::keyClicks(recycle, "4x00");
    EXPECT_EQ(recycle->text(), "400");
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
        state.configTree.edits.push_back({"dvrinfo\\qaxil", "monitor_framerate", std::string(stored)});
        Open(std::move(state));
        ClickTab(kNetworkTab);
        if (std::string(stored) == "60") {
            EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->currentText(), "Middle");
        }
        ClickTab(kSystemTab);
        EXPECT_EQ(Service("qaxil", "monitor_framerate"), stored);
        ClickTab(kNetworkTab);
        form->COMBOBOX_MonitorFrameRate->setCurrentIndex(2);
        ClickTab(kSystemTab);
        EXPECT_EQ(Service("qaxil", "monitor_framerate"), "120") << stored;
    }
}

TEST_F(RemoteSetup3Pages, TheSharesPanelsFollowTheExportsOfTheDvrsCamerasAndHiddenOnesWriteNothingOn) {
    auto state = Dvr3("1.41", 4);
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
    ClickTab(kSystemTab);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Warning: Port must be more than 80 less than 65535"});
    EXPECT_EQ(port->text(), "80");
    EXPECT_EQ(form->m_pageIndex, 5);
    ClickTab(kNetworkTab);
    ClickTab(kSystemTab);
    EXPECT_EQ(Service("qaxil", "port"), "80");
    EXPECT_EQ(form->m_pageIndex, 4);
}

// ---- copying camera settings ----

TEST_F(RemoteSetup3Pages, ThePanelsLinkByProductAndCameraCount) {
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
        dialogs.steps.push_back([&](QDialog& d) {
            auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
            QTest::mouseClick(dialog.PANEL[std::size_t(c.clicked - 1)], Qt::LeftButton);
            for (int n = 1; n <= 16; ++n) {
                if (dialog.PANEL[std::size_t(n - 1)]->Tag == 1 && n != 1) seen.push_back(n);
            }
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
    state.cameras[2].model = "Null Camera";
    state.cameras[3].model = "Null Camera";
    Open(std::move(state));
    RemoteSetup& setup = *form->RemoteSetup1;
    // The destinations differ from the source (camera 1, on the page).
    const std::string quality = CamOf(*form, 0, "quality"), corner = CamOf(*form, 0, "osdname");
    for (int camera : {1, 5}) {
        setup.SetCam(camera, "quality", quality == "1" ? "2" : "1");
        setup.SetCam(camera, "osdname", corner == "1" ? "2" : "1");
        setup.SetCam(camera, "mask_sensitive", "9");
    }
    const std::string destQuality = CamOf(*form, 5, "quality");
    ASSERT_NE(destQuality, quality);
    long rules = 0;
    setup.GetScheduleRuleCount(0, &rules);
    setup.DeleteScheduleRule(0, 0);
    setup.GetScheduleRuleCount(0, &rules);

    // Cancel after choosing copies nothing.
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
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
        sourceGrey = !dialog.PANEL[0]->isEnabled() && dialog.PANEL[0]->text() == "1";
        // Panel 2's row follows it, blank panels too; those never receive.
        QTest::mouseClick(dialog.PANEL[1], Qt::LeftButton);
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
        open = dialog.isVisible();
        return int(QDialog::Rejected);
    });
    Click(form->BUTTON_CopyCam);
    EXPECT_TRUE(open);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Warning: Nothing to copy, Select Setting"});
}

TEST_F(RemoteSetup3Pages, TheGenerationTwoCopyShowsTheRowsInUseAndSkipsWhatTheSourceLacks) {
    auto state = Dvr3("1.40", 9, "kp7733");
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
    setup.SetCam(0, "quality", quality == "1" ? "2" : "1");
    ASSERT_NE(CamOf(*form2, 0, "quality"), quality);
    const std::string prerec = CamOf(*form2, 0, "prerec");
    ASSERT_FALSE(prerec.empty());
    ASSERT_TRUE(CamOf(*form2, 2, "prerec").empty());

    bool rows[4] = {};
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<RemoteSetup3CopyCam&>(d);
        for (int r = 0; r < 4; ++r) rows[r] = dialog.PANEL_D[std::size_t(r)]->isVisible();
        QTest::mouseClick(dialog.PANEL[0], Qt::LeftButton);
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return velmora::test::ModalDialogs::kKeepOpen;
    });
    ASSERT_TRUE(form2->BUTTON_CopyCam->isEnabled());
    Click(form2->BUTTON_CopyCam);
    ASSERT_TRUE(dialogs.steps.empty());
    // Eight analog cameras: the rows 1-4 and 5-8.
    EXPECT_TRUE(rows[0] && rows[1]);
    EXPECT_FALSE(rows[2] || rows[3]);
    EXPECT_EQ(CamOf(*form2, 0, "quality"), quality) << "panel 1 is camera 1, the source camera 3";
    EXPECT_EQ(CamOf(*form2, 0, "prerec"), prerec);
}

}  // namespace
