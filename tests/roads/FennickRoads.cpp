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

}  // namespace
