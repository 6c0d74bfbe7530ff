// fennick as the operator uses it: the real program on an X server of the
// test's own, the profile chosen and opened with its password through the
// pointer and the keys, checked by what it shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "roads/support/Road.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

using roads::Control;
using roads::Find;

// One simulated DVR of four cameras in the profile "Site" (no password),
// backed up into a folder of the test's own; the root event database the
// main program leaves.
class FennickRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        profile.Add("Gate", dvr);
        ASSERT_TRUE(profile.Write());
        const fs::path serverXml = profile.Folder() / "server.xml";
        auto config = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml(serverXml.string(), config.get()), cms::ServerLoad::Read);
        backup = fs::path(velmora::test::MakeTempDir("backup"));
        config->BACKUP_SCHEDULE[0].BACKUP_ENABLE = "1";
        config->BACKUP_SCHEDULE[0].DIR = backup.string();
        config->BACKUP_SCHEDULE[0].BACKUP_CAM = "01100";
        ASSERT_TRUE(SaveDataToXml(serverXml.string(), config.get()));
        cms::EventDatabase root;
        ASSERT_EQ(root.OpenEventDatabase(profile.Folder().parent_path()), cms::OpenOutcome::kCreated);
    }

    roads::Display x;
    roads::Simulator dvr;
    roads::Profile profile;
    fs::path backup;
};

TEST_F(FennickRoad, AProfileChosenFromTheListOpensTheMainWindowWithItsDvrAndDrive) {
    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    const std::optional<Control> site =
        fennick.Wait(Find("LISTVIEW_Profile").AnyItem().Text("Site").In("FORM_Profile"));
    ASSERT_TRUE(site) << fennick.Describe();
    fennick.Picture("fennick-profile");
    fennick.ClickAt(site->Centre());
    ASSERT_TRUE(fennick.ClickFor(Find("SpeedButton6").In("FORM_Profile"), Find("EDIT_Password"))) << fennick.Describe();

    // The profile has no password: OK on an empty prompt opens it.
    fennick.Key("Return");

    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main")))
        << fennick.Describe();
    EXPECT_TRUE(fs::exists(backup / "Gate" / "filesta.bdb"));
    EXPECT_FALSE(fennick.Get(Find("FORM_Profile").In("FORM_Profile"))) << "the profile window is hidden";

    ASSERT_TRUE(fennick.ClickFor(Find("").Part("").Text("Storage Information").In("FORM_Main"),
                                 Find("STRINGGRID_HDInfo")));
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_HDInfo").Item("0,5"), [](const QString& t) { return t == "OK"; }))
        << fennick.Describe("FORM_Main");
    const std::optional<Control> total = fennick.Get(Find("STRINGGRID_HDInfo").Item("0,1"));
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->text.endsWith(" MB")) << total->text.toStdString();
    fennick.Picture("fennick-storage");

    // Quit: the question, Yes, and the program ends.
    fennick.Key("alt+f");
    ASSERT_TRUE(fennick.Wait(Find("MENUITEM_File1"))) << fennick.Describe();
    fennick.Key("x");
    ASSERT_TRUE(roads::WaitFor([&] {
        if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
        return !fennick.Running();
    })) << "the program ends after the quit";
    EXPECT_EQ(fennick.WaitExit(), 0);
}

// The main window as the operator works with it: the DVR checked and
// backing up, its page with the statistics and pie, the camera's days with
// the area chart, a day's files, the logs, the Action and File menus; then
// the DVR's database alone in view mode.
TEST_F(FennickRoad, TheMainWindowShowsTheDvrsWorkAndViewModeShowsItsDatabase) {
    {
        roads::Program fennick(x, FENNICK_BIN);
        ASSERT_TRUE(fennick.Started());
        const std::optional<Control> site =
            fennick.Wait(Find("LISTVIEW_Profile").AnyItem().Text("Site").In("FORM_Profile"));
        ASSERT_TRUE(site) << fennick.Describe();
        fennick.ClickAt(site->Centre());
        ASSERT_TRUE(fennick.ClickFor(Find("SpeedButton6").In("FORM_Profile"), Find("EDIT_Password")))
            << fennick.Describe();
        fennick.Key("Return");
        ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main")))
            << fennick.Describe();

        // The check passed and the backup runs: the task list names its state.
        ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,1"),
                                     [](const QString& t) { return t == "[01] Gate"; }))
            << fennick.Describe("FORM_Main");
        ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,2"), [](const QString& t) {
            return t == "Transfering" || t == "Wait" || t == "Finished";
        })) << fennick.Describe("FORM_Main");
        fennick.Picture("fennick-tasks");

        // The System Log page through the View menu.
        // (The page's tab bears the same text: the entry is the menu's.)
        ASSERT_TRUE(fennick.ClickFor(Find("").Part("").Text("View").In("FORM_Main"),
                                     Find("MENUITEM_View1").Part("").Text("System Log")))
            << fennick.Describe();
        ASSERT_TRUE(fennick.Click(Find("MENUITEM_View1").Part("").Text("System Log"))) << fennick.Describe();
        ASSERT_TRUE(fennick.Wait(Find("STRINGGRID_SystemLog").AnyItem().Text("DVR [01] Gate connect okay")))
            << fennick.Describe("FORM_Main");

        // The DVR's page: its settings, statistics and pie.
        ASSERT_TRUE(fennick.ClickFor(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate"),
                                     Find("STRINGGRID_Parameter").AnyItem().Text("Target directory")))
            << fennick.Describe("FORM_Main");
        EXPECT_TRUE(fennick.Get(Find("STRINGGRID_Parameter").AnyItem().Text(QString::fromStdString(backup.string()))));
        EXPECT_TRUE(fennick.Get(Find("CHART_IP1")));
        ASSERT_TRUE(fennick.Wait(Find("STRINGGRID_Camerainfo").AnyItem().Text("Total")));
        fennick.Picture("fennick-dvr");

        // A camera's days with the area chart: the DVR's node opened with
        // the arrow key, the first camera below it.
        fennick.Key("Right");
        fennick.Key("Down");
        ASSERT_TRUE(fennick.Wait(Find("CHART_Daysize"))) << fennick.Describe("FORM_Main");
        EXPECT_TRUE(fennick.Get(Find("TREEVIEW_Main").AnyItem().Text("[002] Camera 2")));
        fennick.Picture("fennick-camera");

        // The File menu's log viewer opens over the window and closes again.
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Log Viewer"))) << fennick.Describe();
        ASSERT_TRUE(fennick.Wait(Find("FORM_HistoryLog"))) << fennick.Describe();
        fennick.Key("Escape");
        ASSERT_TRUE(fennick.WaitGone(Find("FORM_HistoryLog"))) << fennick.Describe();

        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Exit"))) << fennick.Describe();
        ASSERT_TRUE(roads::WaitFor([&] {
            if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
            return !fennick.Running();
        })) << "the program ends after the quit";
    }

    // View mode on the DVR's database: its node, cameras and statistics, and
    // no backup commands.
    roads::Program viewer(x, FENNICK_BIN, {QString::fromStdString((backup / "Gate" / "filesta.bdb").string())});
    ASSERT_TRUE(viewer.Started());
    const std::optional<Control> node = viewer.Wait(Find("TREEVIEW_Main").AnyItem().In("FORM_Main"),
                                                    [](const Control& c) { return c.text.startsWith("[01]"); });
    ASSERT_TRUE(node) << viewer.Describe();
    EXPECT_FALSE(viewer.Get(Find("").Part("").Text("Action").In("FORM_Main")));
    ASSERT_TRUE(viewer.Wait(Find("STRINGGRID_Camerainfo").AnyItem().Text("Total"))) << viewer.Describe("FORM_Main");
    viewer.Picture("fennick-view");
}

}  // namespace
