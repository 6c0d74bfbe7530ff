/*
 * Runs the setup menu with a simulated DVR and checks how its sub-windows affect the data it
 * shares with its caller. A button on the menu opens a sub-window, a script queued beforehand
 * works and closes it, and the test then looks at the changed flag, the monitor list or the
 * written view file. The menu gets pointers to the config set and the flag, so edits show up
 * directly in the fixture's members.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include "DvrSetupFixture.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "cmsmain/TFORM_MultiScreenSetup.h"
#include "cmsmain/TFORM_SetupMenu.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/SettingsStore.h"
#include "support/TempHome.h"

namespace {

using setup_test::Drive;
using velmora::test::WaitFor;

// The fixture starts with one DVR in slot 0, two screens and one monitor, Main, on screen 1. A
// monitor added by a test is therefore entry 1 of the list.
class SetupMenu : public setup_test::DvrSetupFixture {
protected:
    SetupMenu() : dir(velmora::test::MakeTempDir()), store(std::filesystem::path(dir) / "settings.ini") {
        Configure(0, Simulate(), "Lobby");
        set.CONFIG_DATA.SCREEN_COUNT = 2;
        USER_MONITOR_DATA main;
        main.NAME = "Main";
        main.SCREEN_ID = 1;
        set.CONFIG_DATA.MONITOR_LIST.push_back(main);
    }
    std::unique_ptr<TFORM_SetupMenu> Menu(const std::string& viewFile = {}) {
        cmsmain::SetupMenuServices s;
        s.settings = &store;
        auto menu = std::make_unique<TFORM_SetupMenu>(
            nullptr, viewFile.empty() ? dir + "/Velmora.xml" : viewFile, &set, dvrs.get(), &changed, &count, s);
        menu->show();
        return menu;
    }
    // The DVR setup window's run: wait for its first checks, then `act`.
    static setup_test::Recorder::Script Setup(std::function<void(TFORM_Setup&)> act) {
        // act is captured by value because the script runs later, when the window opens and this
        // call has long returned.
        return Drive<TFORM_Setup>([act](TFORM_Setup& s) {
            // Acting earlier would race with the window's loading and its checks. A timeout fails
            // the test but still runs act, so the window gets its closing click.
            EXPECT_TRUE(WaitFor([&] { return s.LoadedOnce() && !s.Busy() && s.ChecksRunning() == 0; }));
            act(s);
        });
    }
    static void Press(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    std::string dir;
    platform::SettingsStore store;
    CMS_CONFIG_SET set;
    bool changed = false;
};

TEST_F(SetupMenu, TheLastSubWindowClosedDecidesTheChangedFlag) {
    auto menu = Menu();
    EXPECT_EQ(menu->windowTitle(), "CMS System Setup Menu");
    struct Step {
        const char* what;
        QPushButton* button;
        setup_test::Recorder::Script script;
        bool changed;
    };
    // The expected flag alternates true, false, true, false from an initial false. Each window
    // must therefore really write the flag; one that left it alone would fail its step.
    const Step steps[] = {
        {"OK with no edits", menu->BITBTN_DvrSetup, Setup([](TFORM_Setup& s) { Press(s.BUTTON_OK); }), true},
        {"Cancel after Apply", menu->BITBTN_DvrSetup, Setup([](TFORM_Setup& s) {
             s.CHECKBOX_Enabled->click();
             Press(s.BUTTON_Apply);
             Press(s.BUTTON_Cancel);
         }),
         false},
        {"the environment setup after a cancelled DVR setup", menu->BITBTN_CmsSetup,
         Drive<TFORM_CMSSetup>([](TFORM_CMSSetup& s) { s.Button1Click(); }), true},
        {"a cancelled DVR setup after the environment setup", menu->BITBTN_DvrSetup,
         Setup([](TFORM_Setup& s) { Press(s.BUTTON_Cancel); }), false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        dialogs.scripts.push_back(step.script);
        Press(step.button);
        EXPECT_EQ(changed, step.changed);
        // The global pointer has to be cleared once a sub-window has closed, whichever way it was
        // closed.
        EXPECT_EQ(FORM_Setup, nullptr);
    }
    EXPECT_EQ(Slot(0).ENABLED, 0) << "the applied edit stays in the working copy";
}

// The monitor is added after the menu was built, yet it must be offered, since the menu works on
// the live config set. Two screens give three choices, with None first.
TEST_F(SetupMenu, TheMultiScreenSetupOffersNoneAndEachScreenAndSavesOnOk) {
    auto menu = Menu();
    set.CONFIG_DATA.MONITOR_LIST.push_back({});
    set.CONFIG_DATA.MONITOR_LIST.back().NAME = "Wall";
    set.CONFIG_DATA.MONITOR_LIST.back().TYPE = 1;
    std::vector<QString> offered;
    dialogs.scripts.push_back(Drive<TFORM_MultiScreenSetup>([&](TFORM_MultiScreenSetup& s) {
        auto* pick = qobject_cast<QComboBox*>(s.VALUELISTEDIT_ScreenSetupList->cellWidget(1, 1));
        ASSERT_NE(pick, nullptr);
        for (int i = 0; i < pick->count(); ++i) offered.push_back(pick->itemText(i));
        // Row 1 is the Wall monitor and entry 2 is Screen 2, so OK has to leave SCREEN_ID at 2.
        s.VALUELISTEDIT_ScreenSetupListStringsChange(1, 2);
        Press(s.BUTTON_OK);
    }));
    Press(menu->BITBTN_MultiScreenSetup);
    EXPECT_EQ(offered, (std::vector<QString>{"None", "Screen 1", "Screen 2"}));
    EXPECT_EQ(set.CONFIG_DATA.MONITOR_LIST[1].SCREEN_ID, 2);
    auto read = std::make_unique<CMS_CONFIG_SET>();
    EXPECT_EQ(LoadConfigSetFromXml(dir + "/Velmora.xml", read.get()), cms::ConfigSetLoad::Read);
    EXPECT_FALSE(changed) << "screens are no DVR change";

    // The vector starts with one entry and must end with two: GetMonitorData replaces its content,
    // as adding to it would give three.
    std::vector<USER_MONITOR_DATA> monitors(1);
    menu->GetMonitorData(monitors);
    EXPECT_EQ(monitors.size(), 2u);

    // A file that cannot be written keeps the edit in memory and says so.
    auto unwritable = Menu(dir + "/missing folder/Velmora.xml");
    dialogs.scripts.push_back(Drive<TFORM_MultiScreenSetup>([](TFORM_MultiScreenSetup& s) { Press(s.BUTTON_OK); }));
    Press(unwritable->BITBTN_MultiScreenSetup);
    // The last box is checked because the failed save is reported after OK was pressed.
    EXPECT_EQ(dialogs.boxes.back(), "Velmora: < Multi-screen > Svae File Error.");
}

}  // namespace
