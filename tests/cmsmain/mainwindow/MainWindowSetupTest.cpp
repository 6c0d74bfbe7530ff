// The main window's Setup entry through the real setup menu and DVR setup
// window, against simulated DVRs: what the commit writes into server.xml.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <deque>

#include "Config.h"
#include "DvrServer.h"
#include "MainWindowFixture.h"
#include "cmsmain/TFORM_Setup.h"
#include "cmsmain/TFORM_SetupMenu.h"
#include "controls/TImageBtn.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ServerXml.h"
#include "platform/AtomicFile.h"
#include "support/WaitFor.h"

namespace {

using main_test::MainFixture;
using velmora::test::WaitFor;
namespace fs = std::filesystem;

// A missing key file reads as an empty string, so callers cannot tell the two apart.
std::string ReadKey() { return platform::ReadFileBytes(cms::DvrSecretBox::DefaultKeyFile()).value_or(""); }
// Returns void because ASSERT_TRUE needs it; a failure leaves this helper only, and the calling
// test goes on.
void PutKey(const std::string& key) { ASSERT_TRUE(platform::WriteFileAtomic(cms::DvrSecretBox::DefaultKeyFile(), key)); }

struct SetupEntry : MainFixture {
    // Gives each of the three DVRs a running simulator and a backup folder named after its index,
    // so a schedule can be traced to its first owner after positions shift.
    SetupEntry() {
        config->HEADER.VERSION = "Velmora-2.30";
        const char* names[] = {"Lobby", "Yard", "Gate"};
        for (int i = 0; i < 3; ++i) {
            sims.push_back(std::make_unique<dvrsim::DvrServer>(dvrsim::DeviceState{}));
            EXPECT_TRUE(sims.back()->Start());
            DVR_CONFIG& d = config->DVR[static_cast<std::size_t>(i)];
            d.NAME = names[i];
            d.PORT = sims.back()->Port();
            d.ENABLED = 1;
            d.UUID = std::string("{UUID-") + names[i] + "}";
            config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)].DIR = "/backup/" + std::to_string(i);
            config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)].BACKUP_ENABLE = "1";
        }
        // Each dialog that opens takes the next script; one that opens with none left is rejected,
        // so it cannot block the test. The script leaves the queue before it runs, because the
        // menu's script opens the setup window from inside itself and that window must find its
        // own script in front.
        dialogs.dialog = [this](QDialog& d) {
            if (scripts.empty()) return int(QDialog::Rejected);
            auto script = std::move(scripts.front());
            scripts.pop_front();
            d.show();
            return script(d);
        };
    }
    // The window goes first, while the simulators it talks to are still running. Deleting is
    // harmless if it is already gone, as the pointer is then null.
    ~SetupEntry() {
        delete window.data();
        for (auto& s : sims) s->Stop();
    }

    // The operator's run: the menu's "DVR(S) Setup", `edit` in the DVR
    // setup window, its OK, then the menu's Close.
    void RunSetup(const std::function<void(TFORM_Setup&)>& edit) {
        // Queued in the order of opening. The click returns only after the setup window's script
        // has run, and Rejected then plays the menu's Close.
        scripts.push_back([this](QDialog& d) {
            auto& menu = dynamic_cast<TFORM_SetupMenu&>(d);
            QTest::mouseClick(menu.BITBTN_DvrSetup, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        // Waits for quiet twice: before the edit, so that loading is over when the fields are
        // changed, and after it, in case the edit started new checks. The result passed back is
        // the one the OK button set.
        scripts.push_back([edit](QDialog& d) {
            auto& setup = dynamic_cast<TFORM_Setup&>(d);
            auto settled = [&] {
                return setup.LoadedOnce() && !setup.Busy() && setup.ChecksRunning() == 0 && !setup.HealthCheckRunning();
            };
            EXPECT_TRUE(WaitFor(settled));
            edit(setup);
            EXPECT_TRUE(WaitFor(settled));
            QTest::mouseClick(setup.BUTTON_OK, Qt::LeftButton);
            return setup.result();
        });
        QTest::mouseClick(window->IMAGEBTN_Setup, Qt::LeftButton);
        // Both scripts used up proves that the menu and the setup window really opened.
        EXPECT_TRUE(scripts.empty());
    }
    // Reads server.xml back from disk with whichever key file is in place now, so a caller that
    // wants to see a password must put the matching key there first.
    std::unique_ptr<CMS_CONFIG> Stored() {
        auto stored = std::make_unique<CMS_CONFIG>();
        EXPECT_EQ(LoadDataFromXml((root / profile / "server.xml").string(), stored.get()), cms::ServerLoad::Read);
        return stored;
    }
    static void Select(TFORM_Setup& setup, int node) {
        setup.TREEVIEW_Server->setCurrentItem(setup.TREEVIEW_Server->topLevelItem(node));
    }
    // Types key by key, unlike setText(), so the field also reports the change as an edit by the
    // user.
    static void Retype(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    std::vector<std::unique_ptr<dvrsim::DvrServer>> sims;
    std::deque<std::function<int(QDialog&)>> scripts;
};

TEST(MainWindowSetup, APasswordSealedForAnotherUserSurvivesARenameUntilItIsRetyped) {
    SetupEntry f;
    // The profile was saved under another key: this user reads no password.
    ASSERT_TRUE(SaveDataToXml((f.root / f.profile / "server.xml").string(), f.config.get()));
    // Kept aside to open the sealed password later; the file is then removed so that loading finds
    // no matching key.
    const std::string otherKey = ReadKey();
    fs::remove(cms::DvrSecretBox::DefaultKeyFile());
    ASSERT_EQ(LoadDataFromXml((f.root / f.profile / "server.xml").string(), f.config.get()), cms::ServerLoad::Read);
    ASSERT_TRUE(f.config->DVR[0].PasswordUnreadable());
    // Loading left no readable password here either, so the other two get theirs again and only
    // position 0 stays sealed.
    for (int i = 1; i < 3; ++i) f.config->DVR[static_cast<std::size_t>(i)].SetPassword("admin");

    f.OpenAndShow();
    f.RunSetup([](TFORM_Setup& setup) {
        EXPECT_EQ(setup.PositionAt(0).status, "Invalid login name or password");
        SetupEntry::Select(setup, 0);
        EXPECT_TRUE(setup.EDIT_Password->text().isEmpty());
        SetupEntry::Retype(setup.EDIT_Name, "Lobby renamed");
    });
    // The key this user's own run saved with. It is swapped for the old one just to read back
    // position 0, the only password still sealed under that key.
    const std::string ownKey = ReadKey();
    PutKey(otherKey);
    auto stored = f.Stored();
    EXPECT_EQ(stored->DVR[0].NAME, "Lobby renamed");
    EXPECT_EQ(stored->DVR[0].USER_PASSWD, "admin") << "the sealed password was written back as it was";

    // The own key must be back before the second run, so that the retyped password is sealed with
    // it and all can be read below.
    PutKey(ownKey);
    f.RunSetup([](TFORM_Setup& setup) {
        SetupEntry::Select(setup, 0);
        SetupEntry::Retype(setup.EDIT_Password, "typed again");
    });
    stored = f.Stored();
    EXPECT_EQ(stored->DVR[0].USER_PASSWD, "typed again");
    EXPECT_FALSE(stored->DVR[0].PasswordUnreadable());
    EXPECT_EQ(stored->DVR[1].USER_PASSWD, "admin");
}

TEST(MainWindowSetup, DeletingTheSecondOfThreeLeavesTheThirdItsOwnBackupSchedule) {
    SetupEntry f;
    f.OpenAndShow();
    f.RunSetup([](TFORM_Setup& setup) {
        // Position 1 is "Yard"; removing it moves "Gate" from 2 to 1.
        SetupEntry::Select(setup, 1);
        QTest::mouseClick(setup.BUTTON_Delete, Qt::LeftButton);
    });
    auto stored = f.Stored();
    EXPECT_EQ(stored->DVR_COUNT, 2);
    EXPECT_EQ(stored->DVR[1].NAME, "Gate");
    // The schedules must move with their DVRs: "/backup/2" follows "Gate" to slot 1, and the
    // vacated slot 2 is blanked, not left as a second copy.
    EXPECT_EQ(stored->BACKUP_SCHEDULE[0].DIR, "/backup/0");
    EXPECT_EQ(stored->BACKUP_SCHEDULE[1].DIR, "/backup/2");
    EXPECT_TRUE(stored->BACKUP_SCHEDULE[2].DIR.empty());
    // The running window's own list must have changed too, not just the file.
    EXPECT_EQ(f.window->DvrList()[1].NAME, "Gate");
    // The status grid lists the DVRs left, in their new places.
    QTableWidget* connect = f.window->STRINGGRID_Connect;
    EXPECT_FALSE(connect->isRowHidden(1));
    EXPECT_EQ(connect->item(1, 1)->text(), "Gate");
    // Dropping the third row and hiding it are both accepted.
    EXPECT_TRUE(connect->rowCount() == 2 || connect->isRowHidden(2));
}

}  // namespace
