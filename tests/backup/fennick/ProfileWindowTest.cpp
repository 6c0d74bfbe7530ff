// fennick's profile window on the offscreen platform: the list, the
// password login, the start-up checks and the auto-login, with a main window
// that records what it was given.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include "FennickTestSupport.h"
#include "backup/console/TFORM_Profile.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/profiles/ProfileName.h"
#include "platform/NamedLock.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace fennick_test;
using fennick::MainArgs;
using fennick::TFORM_Profile;

namespace {

// Each test fills the data folder first, then calls Start, because the list and the start-up
// checks read what lies there when the window comes up. Prompts are answered from scripts queued
// before the click that raises them. What happened is then read from the boxes, the event log and
// the recorded main window calls.
class ProfileWindowTest : public ::testing::Test {
protected:
    // Builds the window over the root and shows it; the start-up checks run
    // from the loop.
    TFORM_Profile& Start(std::vector<std::string> arguments = {}) {
        fennick::ProfileServices services;
        services.rootPath = data.root;
        services.versionFolderName = "2.30";
        services.autostart = &autostart;
        services.arguments = std::move(arguments);
        // Takes the place of the real main window: it notes what it was given and whether the
        // profile's lock exists at that very moment, which cannot be seen any more once the window
        // has closed.
        services.mainWindow = [this](const MainArgs& a) {
            // The braces fill the first three fields in their declared order; lockHeld keeps its
            // false until the next line.
            Opened seen{a.profileName, a.programMode, a.startFile};
            // An empty profile name, as in view mode, skips the lock lookup and leaves lockHeld
            // false.
            seen.lockHeld = !a.profileName.empty() && platform::NamedLock::Exists(cms::ProfileLockName(a.profileName));
            opened.push_back(seen);
            auto window = std::make_unique<QWidget>();
            window->setObjectName("FORM_Main");
            QWidget* w = window.get();
            // Queued, so the close runs from the loop after the caller has received the window;
            // closing it here would come before the caller could watch for it. With w as the
            // context, Qt drops the call if the window is destroyed first.
            QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
            return window;
        };
        form = std::make_unique<TFORM_Profile>(nullptr, module, std::move(services));
        // The lambda writes to the fixture, so the form must not outlive it; the connection itself
        // ends with the form.
        QObject::connect(form.get(), &TFORM_Profile::Closed, [this] { closed = true; });
        form->show();
        // The start-up checks are queued behind the first show.
        QCoreApplication::processEvents();
        // A second pass lets work posted during the first one run before the test looks at the
        // result.
        QCoreApplication::processEvents();
        return *form;
    }
    // The names from top to bottom, so a comparison also checks the order of the list.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < form->LISTVIEW_Profile->count(); ++i) {
            names.push_back(form->LISTVIEW_Profile->item(i)->text().toStdString());
        }
        return names;
    }
    // Selects the one row with exactly this name and clicks the open button. The login runs inside
    // the click, so its answers must be queued beforehand. A failed ASSERT here leaves this helper
    // but not the calling test.
    void Open(const std::string& name) {
        auto items = form->LISTVIEW_Profile->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        form->LISTVIEW_Profile->setCurrentItem(items.front());
        QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
    }

    // Field order matters, since the callback in Start fills the struct by position.
    struct Opened {
        std::string profile;
        int programMode = -1;
        std::string startFile;
        bool lockHeld = false;
    };

    // Declared before autostart, whose folder is derived from this root. Tests that later assign a
    // fresh DataRoot change the profile data, while autostart stays with the folder worked out
    // here.
    DataRoot data;
    platform::Autostart autostart{"Fennick", data.root.parent_path() / "autostart"};
    backup::TFORM_ADODataSetCenter module;
    Boxes boxes;
    std::vector<Opened> opened;
    // Declared after the objects it was given by pointer or reference, so it is destroyed before
    // them.
    std::unique_ptr<TFORM_Profile> form;
    bool closed = false;
};

TEST_F(ProfileWindowTest, ListsProfilesWithTheIconOfTheirListFile) {
    // The names are not in alphabetical order, so the expected list shows that the window keeps
    // the order of the profile list.
    for (const char* name : {"Current", "Armed", "Older", "Bare"}) data.AddProfile(name, "pw", "");
    data.WriteListFile("Current", "2.30", 0);
    data.WriteListFile("Armed", "2.30", 2);
    data.WriteListFile("Older", "2.10", 0);
    data.WriteProfilesXml();
    data.MakeCmsLog();
    Start();
    ASSERT_EQ(Listed(), (std::vector<std::string>{"Current", "Armed", "Older", "Bare"}));
    // Icon 0 goes to Current alone, whose list file has the version given in Start, 2.30, and the
    // value 0. Armed has the right version but the value 2, Older has version 2.10, and Bare has
    // no list file; each of them gets 1.
    const int expected[] = {0, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(Listed()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(form->LISTVIEW_Profile->item(i)->data(Qt::UserRole).toInt(), expected[i]);
    }
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

// One click leads to up to three prompts. Four answers are queued and three are used, so the right
// password left in the queue shows that the login gave up after the third failure.
TEST_F(ProfileWindowTest, ThreeWrongPasswordsAreLoggedAndBoxedThenNothingMore) {
    data.AddProfile("Site", "right", "viewer");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    Start();
    for (int i = 0; i < 3; ++i) boxes.scripts.push_back(TypePassword("wrong"));
    boxes.scripts.push_back(TypePassword("right"));  // never asked
    Open("Site");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>(3, "Fennick: Password Error"));
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5120 Site", "5120 Site", "5120 Site"}));
    EXPECT_EQ(boxes.scripts.size(), 1u) << "no fourth prompt";
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(form->isVisible());
}

// The second password is recognised, not treated as a wrong one: it brings its own box and event
// 5130 in place of 5120.
TEST_F(ProfileWindowTest, TheSecondPasswordIsRefusedAndCancelLogsNothing) {
    data.AddProfile("Site", "right", "viewer");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    Start();
    boxes.scripts.push_back(TypePassword("viewer"));
    Open("Site");
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Warning: Permission Denied!!"}));
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5130 Site"}));

    // The same window is used again, which also shows that a refusal leaves the list usable. The
    // event count stays at the two from before.
    boxes.scripts.push_back(Press(QDialog::Rejected));
    Open("Site");
    EXPECT_EQ(data.Events().size(), 2u) << "Cancel logs nothing";
    EXPECT_TRUE(opened.empty());
}

TEST_F(ProfileWindowTest, TheFirstPasswordOpensTheProfileUnderItsLock) {
    struct Case {
        const char* name;
        const char* rw;
        const char* ro;
        const char* typed;
    };
    // With both passwords equal, the typed text matches the second one too. It must still open the
    // profile, so the first password has to be compared before the second leads to a refusal.
    for (const Case& c : {Case{"an empty first password and OK", "", "viewer", ""},
                          Case{"both passwords equal", "same", "same", "same"},
                          Case{"the first password", "right", "viewer", "right"}}) {
        SCOPED_TRACE(c.name);
        DataRoot fresh;
        // Each case needs its own folder, otherwise the logs of the case before would be counted
        // in the exact comparisons below.
        data = fresh;
        opened.clear();
        closed = false;
        data.AddProfile("Site", c.rw, c.ro);
        data.WriteProfilesXml();
        data.MakeCmsLog();
        Start();
        boxes.scripts.push_back(TypePassword(c.typed));
        Open("Site");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].profile, "Site");
        // A login from the list gives mode 1; opening a backup file gives 0.
        EXPECT_EQ(opened[0].programMode, 1);
        EXPECT_TRUE(opened[0].lockHeld);
        // The recording window closes itself from the loop, so the profile window's Closed signal
        // comes some time after Open has returned.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
        EXPECT_FALSE(platform::NamedLock::Exists(cms::ProfileLockName("Site"))) << "released with the window";
        EXPECT_EQ(data.BackupLog(), (std::vector<std::string>{"login Site"}));
        // The order is part of the check: login, then the main window, and 5700 last, once the
        // window has closed.
        EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5110 Site", "5310 Site", "5700"}));
        // The old form goes before the next case swaps the data. Otherwise Start would build the
        // new window while the old one still existed.
        form.reset();
    }
}

TEST_F(ProfileWindowTest, AProfileTheMainProgramHoldsIsNotOpened) {
    data.AddProfile("Site", "right", "");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    // The test holds the lock itself, as the main program would while it edits the profile. It
    // stays held to the end of the test.
    platform::NamedLock held(cms::ProfileLockName("Site"));
    ASSERT_TRUE(held.TryAcquire());
    Start();
    // The password is right, so the refusal can come from the lock alone.
    boxes.scripts.push_back(TypePassword("right"));
    Open("Site");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Fennick: This profile is editing in CMS.\nPlease select other profiles or finish "
                              "profile editing in CMS.");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(closed);
}

TEST_F(ProfileWindowTest, AProfileWithoutItsServerXmlDoesNotOpen) {
    data.AddProfile("Site", "", "");
    // The folder and the entry in the profile list remain, so the profile is still shown and can
    // be clicked; just its settings file is gone.
    fs::remove(data.root / "Site" / "server.xml");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    Start();
    boxes.scripts.push_back(TypePassword(""));
    Open("Site");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find("cannot be opened"), std::string::npos) << boxes.boxes[0];
    EXPECT_EQ(boxes.scripts.size(), 1u) << "no prompt for a profile that cannot open";
    EXPECT_TRUE(opened.empty());
}

// A list that is missing or cannot be parsed ends the program with a box. An empty file, or valid
// XML without a profile, keeps the window open with an empty list.
TEST_F(ProfileWindowTest, AMissingBrokenOrEmptyProfileListIsTold) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::vector<std::string> events;
        std::vector<std::string> boxes;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, {"5810", "5700"}, {"Fennick: Setup DVR server first"}, true},
        {"broken", "<EMAP><PROFILE", {"5600", "5820", "5700"}, {"Fennick: Configuration Error"}, true},
        {"empty", "", {"5600"}, {}, false},
        {"no profile", "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>", {"5600"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataRoot fresh;
        data = fresh;
        closed = false;
        boxes.boxes.clear();
        // nullopt writes no file at all, while an empty string writes a file without content; the
        // two must be told apart.
        if (c.text) data.WriteProfilesXmlText(*c.text);
        data.MakeCmsLog();
        Start();
        EXPECT_EQ(boxes.boxes, c.boxes);
        if (c.closes) {
            // The box is up when Start returns, but closing may need further turns of the loop.
            // Event 5700 belongs to the close, so the log is compared after this wait.
            ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
        }
        EXPECT_EQ(data.Events(), c.events);
        EXPECT_EQ(closed, c.closes);
        if (!c.closes) {
            EXPECT_EQ(form->LISTVIEW_Profile->count(), 0);
            // With nothing to select, the open button answers with a hint. It is the first box in
            // these cases, so the exact comparison holds.
            QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
            EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Fennick: Please create a profile with CMS."}));
        }
        form.reset();
    }
}

TEST_F(ProfileWindowTest, AMissingCmsLogStopsBeforeAnyAutoLogin) {
    data.AddProfile("Site", "right", "");
    data.WriteProfilesXml();
    // A Run entry without an auto-login item is normally removed at start. That it is still there
    // at the end shows that the checks stopped before reaching that step.
    ASSERT_TRUE(autostart.Write("/opt/fennick"));
    Start();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{": Please run CMS first."}));
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5810", "5700"}));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(autostart.Present()) << "nothing of the auto-login was touched";
}

TEST_F(ProfileWindowTest, TheRunEntryWithTheItemOpensTheProfileUnprompted) {
    data.AddProfile("Site", "right", "");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    // The auto-login needs both halves: this item, which names the profile, and the Run entry
    // written next.
    data.SetAutoLogin("Site");
    ASSERT_TRUE(autostart.Write("/opt/fennick"));
    Start();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].profile, "Site");
    EXPECT_EQ(boxes.dialogs, std::vector<std::string>{}) << "no prompt";
    // 5200 stands where a typed password would have logged 5110. The 5310 that follows is the same
    // for both ways in.
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5200 Site", "5420 Site", "5310 Site", "5700"}));
}

TEST_F(ProfileWindowTest, TheRunEntryAloneIsRemovedAndTheListShown) {
    data.AddProfile("Site", "right", "");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    ASSERT_TRUE(autostart.Write("/opt/fennick"));
    Start();
    // Without an item there is no profile to open, so the entry is taken away and the window waits
    // for a choice.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !autostart.Present(); }));
    EXPECT_FALSE(data.HasAutoLoginItem());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(form->isVisible()) << "the operator chooses from the list";
    EXPECT_EQ(data.Events(), (std::vector<std::string>{"5600", "5420"}));
}

TEST_F(ProfileWindowTest, DebugNeverLogsInByItself) {
    data.AddProfile("Site", "right", "");
    data.WriteProfilesXml();
    data.MakeCmsLog();
    data.SetAutoLogin("Site");
    ASSERT_TRUE(autostart.Write("/opt/fennick"));
    Start({"debug"});
    // Nothing is expected to happen, so there is no condition to wait for. The loop simply gets 50
    // ms in which a wrongly queued login would show itself.
    QTest::qWait(50);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(autostart.Present());
    EXPECT_TRUE(data.HasAutoLoginItem());
}

// No profile is added: a path to a backup file is enough to open the main window, and the list
// plays no part.
TEST_F(ProfileWindowTest, ViewModeOpensTheFileWithoutTheLock) {
    data.WriteProfilesXml();
    data.MakeCmsLog();
    Start({"/backup/Gate/FILESTA.BDB"});
    ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].programMode, 0);
    EXPECT_EQ(opened[0].startFile, "/backup/Gate/FILESTA.BDB");
    // The path is logged as it was given, and 5320 without a profile name takes the place of 5310.
    EXPECT_EQ(data.Events(),
              (std::vector<std::string>{"5600", "5410 /backup/Gate/FILESTA.BDB", "5320", "5700"}));
}

}  // namespace
