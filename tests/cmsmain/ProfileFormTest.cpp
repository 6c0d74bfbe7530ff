/*
 * Drives the profile manager form through its own handlers, with scripted dialogs and fake main
 * windows standing in for the operator and the real main window. A typical test puts profiles on
 * disk through data, calls Start() to build the form, selects a profile, queues answers in dialogs
 * and calls a button's handler directly. The outcome is read back from dialogs.boxes,
 * dialogs.prompts, windows.built and the lobby rows of the event database. Profiles are written
 * before the Start() whose form is to list them. Tests that run several forms reset form in
 * between, so that the next one works from what is stored on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <fstream>
#include <QListWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include "FormTestSupport.h"
#include "libcms/config/ConfigXml.h"
#include "cmsmain/Dialogs.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Profile.h"
#include "cmsmain/TFORM_QueryLog.h"

namespace fs = std::filesystem;
using namespace cmsmain_test;

namespace {

using ProfileForm = ProfileManagerTest;

TEST_F(ProfileForm, FirstStartListsNothingAndLogsTheProgramStart) {
    // Removing the whole base folder leaves no list, no profile folder and no event database. The
    // lobby row read at the end shows that the database was made during this start.
    fs::remove_all(data.base);
    TFORM_Profile& f = Start();
    EXPECT_EQ(f.RootFolder(), data.root);
    EXPECT_EQ(f.LISTVIEW_Profile->count(), 0);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_TRUE(f.LABEL_Message->isHidden());
    EXPECT_EQ(f.windowTitle(), "Velmora");
    // The loop shares one expectation, so the object name in the failure text is what tells which
    // button was enabled without a profile to act on.
    for (QToolButton* b : {f.SpeedButton2, f.SpeedButton3, f.SpeedButton5, f.SpeedButton6, f.SpeedButton7}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    // A Row holds the event code, a detail number and a text; code 10 is the program start.
    EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A profiles.xml that cannot be read whole still names every profile: the
// operator is told, and no new list is written over it.
TEST_F(ProfileForm, AProfileListThatCannotBeReadIsNamedAndLeftAsItIs) {
    data.AddProfile("Head Office", "rw", "ro");
    data.WriteList();
    const fs::path list = data.root / "profiles.xml";
    // Appending as many spaces as the size limit allows pushes the file over that limit, however
    // short the list itself is. Spaces after the root element leave the XML well-formed, so this
    // is a failure to read and not the damage of the next test.
    std::ofstream(list, std::ios::app) << std::string(cms::xml::kMaxDocumentBytes, ' ');
    const auto size = fs::file_size(list);
    TFORM_Profile& f = Start();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find("profiles.xml could not be read"), std::string::npos) << dialogs.boxes[0].text;
    EXPECT_NE(dialogs.boxes[0].text.find("left as it is"), std::string::npos) << dialogs.boxes[0].text;
    EXPECT_EQ(f.LISTVIEW_Profile->count(), 0);
    // The unchanged size rules out a rewritten list, and the absent .bad file rules out a rename.
    // Both are checked because the damaged list of the next test goes through exactly those two
    // steps.
    EXPECT_EQ(fs::file_size(list), size);
    EXPECT_FALSE(fs::exists(data.root / "profiles.xml.bad"));
}

// A damaged profiles.xml is set aside and the list is made again from the
// profile folders: the operator is told which came back and can open them.
TEST_F(ProfileForm, ADamagedProfileListIsRebuiltFromTheProfileFolders) {
    data.AddProfile("Shop", "rw", "ro");
    data.AddProfile("Head Office", "rw", "ro");
    // The rebuild must not bring this one back: the message and the list below expect the two
    // profiles added with passwords, in name order although Shop was added first.
    data.AddBareProfile("Gone");
    const fs::path list = data.root / "profiles.xml";
    // Opening without the append flag replaces the file, and the text stops inside a tag, so no
    // parser can finish it.
    std::ofstream(list) << "<EMAP><PROFILE NAME=\"Shop\"/";
    TFORM_Profile& f = Start();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const std::string& told = dialogs.boxes[0].text;
    EXPECT_NE(told.find("profiles.xml.bad"), std::string::npos) << told;
    EXPECT_NE(told.find("listed again: \"Head Office\", \"Shop\""), std::string::npos) << told;
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Head Office", "Shop"}));
    EXPECT_TRUE(fs::exists(data.root / "profiles.xml.bad"));
    EXPECT_NE(ReadFile(list).find("NAME=\"Head Office\""), std::string::npos) << "the new list is written";
}

TEST_F(ProfileForm, NarrowDisplayIsRefusedAndTheProgramAskedToEnd) {
    cmsmain::ProfileServices s = data.Services(&windows, kPlenty);
    // The width is swapped in the services before the form is built, because the check runs in the
    // constructor: the box is already there on the next line. 799 is one below the 800 that the
    // message names.
    s.displayWidth = [] { return std::optional<int>(799); };
    TFORM_Profile f(nullptr, s);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Please Adjust Monitor Resolution larger than 800x600");
    EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
    EXPECT_TRUE(cmsmain::TerminateRequested());
}

TEST_F(ProfileForm, EachPasswordOpensAtItsLevel) {
    // The two numbers run opposite ways: the read-write password gives access level 1 but lobby
    // detail 2, the read-only one gives level 2 and detail 1.
    struct Case {
        const char* typed;
        int level;
        int detail;
    };
    for (const Case& c : {Case{"rw-secret", 1, 2}, Case{"ro-secret", 2, 1}}) {
        SCOPED_TRACE(c.typed);
        // A new fixture for each password keeps the rounds apart. The lobby comparison below
        // expects exactly four rows, so rows left over from the first password would break the
        // second round.
        ProfileFixture fresh;
        data = fresh;
        windows.built.clear();
        data.AddProfile("Head Office", "rw-secret", "ro-secret");
        TFORM_Profile& f = Start();
        QSignalSpy closed(&f, &TFORM_Profile::Closed);
        SelectProfile(f, "Head Office");
        EXPECT_TRUE(f.SpeedButton6->isEnabled());
        dialogs.answers = {ScriptedDialogs::PromptAnswer{c.typed, {}}};
        // The prompts are cleared so that the count of one below belongs to this click alone.
        dialogs.prompts.clear();
        f.SpeedButton6Click();

        ASSERT_EQ(dialogs.prompts.size(), 1u);
        EXPECT_EQ(dialogs.prompts[0].caption, "Open");
        EXPECT_EQ(dialogs.prompts[0].title, "Enter Password");
        EXPECT_TRUE(dialogs.prompts[0].autologinShown);
        ASSERT_EQ(windows.built.size(), 1u);
        const FakeMainWindows::Built& w = windows.built[0];
        EXPECT_EQ(w.rootFolder, data.root);
        EXPECT_EQ(w.accessLevel, c.level);
        EXPECT_EQ(w.profileName, "Head Office");
        EXPECT_EQ(w.language, 1);
        EXPECT_FALSE(w.adminPasswd.empty()) << "the profile's configuration is handed over";
        EXPECT_TRUE(w.startupFlag);
        EXPECT_TRUE(w.shown);
        // Events go to the log in the profile's own folder while the main window is up, and
        // FORM_Event is back on the log in the root folder once the click has returned. Both paths
        // are checked, since a missing switch in either direction would mix the logs.
        EXPECT_EQ(w.eventDatabaseWhileShown, data.root / "Head Office" / "cmslog.mdb");
        EXPECT_EQ(FORM_Event->Database().DatabasePath(), data.root / "cmslog.mdb");
        // The global pointer must be null again, or later code would take the finished main window
        // for an open one.
        EXPECT_EQ(FORM_Main, nullptr);
        EXPECT_EQ(closed.count(), 1) << "one run opens one profile";
        // For rw-secret the second row is {1, 2, "Head Office"}, for ro-secret {1, 1, "Head
        // Office"}. The order of the rows is part of the check.
        EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""},
                                             {1, c.detail, "Head Office"},
                                             {9, 0, "Head Office"},
                                             {8, 0, "Head Office"}}));
        EXPECT_TRUE(dialogs.boxes.empty());
        // The form is destroyed before the next round gives data another folder, as it was started
        // on the present one.
        form.reset();
    }
}

TEST_F(ProfileForm, ThreeWrongPasswordsOpenNothing) {
    data.AddProfile("Site", "rw", "ro");
    TFORM_Profile& f = Start();
    SelectProfile(f, "Site");
    // The three entries show that the comparison is exact: RW differs in case, the empty one does
    // not match a password that is set, and "ro " has a trailing space that is not trimmed.
    for (const char* wrong : {"RW", "", "ro "}) dialogs.answers.push_back(ScriptedDialogs::PromptAnswer{wrong, {}});
    dialogs.answers.push_back(ScriptedDialogs::PromptAnswer{"rw", {}});  // never asked
    f.SpeedButton6Click();
    EXPECT_EQ(dialogs.prompts.size(), 3u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(3, "Password Error")));
    for (const auto& b : dialogs.boxes) EXPECT_EQ(b.caption, "Velmora");
    EXPECT_TRUE(windows.built.empty());
    // Detail 4 stands for a wrong password, and one row is written per try, so three tries leave
    // three equal rows after the start row.
    EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}, {1, 4, "Site"}, {1, 4, "Site"}, {1, 4, "Site"}}));
    EXPECT_EQ(FORM_Event->Database().DatabasePath(), data.root / "cmslog.mdb");
}

TEST_F(ProfileForm, CancelAtTheSecondTryEndsAtOnce) {
    data.AddProfile("Site", "rw", "ro");
    TFORM_Profile& f = Start();
    SelectProfile(f, "Site");
    // A nullopt answer is a cancelled prompt. The correct password behind it would open the
    // profile if the form asked a third time, so the empty windows.built shows that it did not.
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"bad", {}}, std::nullopt,
                       ScriptedDialogs::PromptAnswer{"rw", {}}};
    f.SpeedButton6Click();
    EXPECT_EQ(dialogs.prompts.size(), 2u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Password Error"});
    EXPECT_TRUE(windows.built.empty());
    // The cancel itself leaves no row and no box; what remains is the one failed try before it.
    EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}, {1, 4, "Site"}}));
}

TEST_F(ProfileForm, EmptyReadWritePasswordOpensWithAnEmptyEntry) {
    // An empty stored read-write password is a password like others: the empty entry matches it
    // and gives level 1, even though a read-only password is set.
    data.AddProfile("Open House", "", "view");
    TFORM_Profile& f = Start();
    SelectProfile(f, "Open House");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"", {}}};
    f.SpeedButton6Click();
    ASSERT_EQ(windows.built.size(), 1u);
    EXPECT_EQ(windows.built[0].accessLevel, 1);
}

TEST_F(ProfileForm, FreeSpaceThresholds) {
    struct Case {
        std::int64_t bytes;
        std::vector<ScriptedDialogs::Box> boxes;
        bool opens;
    };
    const std::string refused =
        "Because HDD free space is already below 1G, CMS server would malfunction . Please immediately clean CMS "
        "HDD space and reserve 40GB free space at least.";
    const std::string low =
        "HDD free space is already below 5G. Please immediately clean CMS HDD space and reserve 40GB free space "
        "at least.";
    // The message speaks of G, but the limits are 1000 and 5000 MiB. 999 MiB is refused, 1000
    // opens with a warning, 4999 still warns and 5000 is silent. Zero bytes is taken as a failed
    // query and gives the error text, not the refusal.
    const Case cases[] = {
        {0, {{"Could not get free space!", "Error"}}, false},
        {999 * kMiB, {{refused, "Warning"}}, false},
        {1000 * kMiB, {{low, "Warning"}}, true},
        {4999 * kMiB, {{low, "Warning"}}, true},
        {5000 * kMiB, {}, true},
    };
    data.AddProfile("Site", "rw", "ro");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes / kMiB);
        windows.built.clear();
        // Clearing before Start() makes the box count cover start-up and opening together, so a
        // space message shown at both points would fail the size check.
        dialogs.boxes.clear();
        TFORM_Profile& f = Start(c.bytes);
        SelectProfile(f, "Site");
        // Assigning instead of appending drops an answer that a refused round may have left in the
        // queue.
        dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
        f.SpeedButton6Click();
        ASSERT_EQ(dialogs.boxes.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(dialogs.boxes[i].text, c.boxes[i].text);
            EXPECT_EQ(dialogs.boxes[i].caption, c.boxes[i].caption);
        }
        EXPECT_EQ(windows.built.size(), c.opens ? 1u : 0u);
        form.reset();
    }
}

TEST_F(ProfileForm, OpenWithoutSelectionAsksForOne) {
    data.AddProfile("Site", "rw", "ro");
    TFORM_Profile& f = Start();
    f.SpeedButton6Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Please Select Profile");
    EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
    // The selection is checked before the password: without a profile there is nothing to compare
    // an entry with.
    EXPECT_TRUE(dialogs.prompts.empty());
}

TEST_F(ProfileForm, ProfileWithoutItsConfigurationCannotBeOpened) {
    data.AddBareProfile("Empty");
    data.AddProfile("Odd", "rw", "ro");
    // This replaces the configuration that AddProfile wrote by well-formed XML whose root
    // describes no profile, so the file exists and parses but still gives no passwords.
    std::ofstream(data.root / "Odd" / "server.xml") << "<?xml version=\"1.0\"?><EMAP/>";
    TFORM_Profile& f = Start();
    for (const char* name : {"Empty", "Odd"}) {
        SCOPED_TRACE(name);
        dialogs.boxes.clear();
        SelectProfile(f, name);
        // An empty entry is the one that would match if a missing configuration were read as blank
        // passwords. The prompt list must stay empty, so the form has to stop before it compares
        // anything.
        dialogs.answers = {ScriptedDialogs::PromptAnswer{"", {}}};
        f.SpeedButton6Click();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_NE(dialogs.boxes[0].text.find(name), std::string::npos);
        EXPECT_TRUE(dialogs.prompts.empty()) << "no password can open it";
        EXPECT_TRUE(windows.built.empty());
    }
}

TEST_F(ProfileForm, DvrPasswordsThatDoNotOpenAreToldBeforeTheProfileOpens) {
    data.AddProfile("Head Office", "rw", "ro");
    // A DVR whose password was sealed under another user's key.
    fs::path server = data.root / "Head Office" / "server.xml";
    std::string text;
    {
        std::ifstream in(server);
        // With a NUL as the delimiter getline runs over the line breaks and takes in the whole
        // file, as XML text holds no NUL.
        std::getline(in, text, '\0');
    }
    const std::string dvr = "<DVR NAME=\"Gate\" IP=\"10.0.0.9\" PORT=\"80\" USER_NAME=\"admin\" "
                            "USER_PASSWD=\"enc:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\" UUID=\"u1\" "
                            "NETWORK=\"0\" QUALITY=\"0\" ENABLED_ALIAS=\"0\" ENABLED=\"1\"/>";
    const std::size_t list = text.find("<DVR_LIST/>");
    ASSERT_NE(list, std::string::npos) << text;
    // 11 is the length of <DVR_LIST/>, so the empty element is swapped for a pair of tags around
    // the one DVR.
    text.replace(list, 11, "<DVR_LIST>" + dvr + "</DVR_LIST>");
    std::ofstream(server) << text;

    TFORM_Profile& f = Start();
    SelectProfile(f, "Head Office");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    f.SpeedButton6Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The DVR is named by its NAME attribute, which is how the operator finds it in the setup. The
    // box informs and does not block: the main window is built at level 1 after it.
    EXPECT_EQ(dialogs.boxes[0].text,
              "server.xml: the saved passwords of \"Gate\" cannot be decrypted by this user; enter them again in "
              "the DVR setup.");
    EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
    ASSERT_EQ(windows.built.size(), 1u) << "the profile opens all the same";
    EXPECT_EQ(windows.built[0].accessLevel, 1);
}

TEST_F(ProfileForm, AutologinChoiceFollowsTheBoxAtLogin) {
    data.AddProfile("A", "a-rw", "a-ro");
    data.AddProfile("B", "b-rw", "b-ro");
    // Type 1 stands for the read-write level and 2 for the read-only one, so the changes of
    // AutologinType() below can be read as the level of the last login.
    data.SetAutologin("A", "1");
    TFORM_Profile& f = Start();
    SelectProfile(f, "B");
    EXPECT_FALSE(f.Timer1->isActive()) << "a click stops the countdown";
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"b-ro", {}}};
    f.SpeedButton6Click();
    EXPECT_FALSE(dialogs.prompts[0].autologinTicked);
    EXPECT_FALSE(f.IsAutologinProfile("A")) << "an unticked box clears another profile's auto-login";
    // The type comes from the password used at this login: b-ro turns the 1 stored for A into 2,
    // though the box was left unticked.
    EXPECT_EQ(f.Profiles().AutologinType(), "2");

    // Each new form reads what the one before it stored, so the three logins build on one another:
    // A loses auto-login, B gains it, and a fresh form then shows B's box ticked.
    form.reset();
    TFORM_Profile& g = Start();
    SelectProfile(g, "B");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"b-ro", true}};
    g.SpeedButton6Click();
    EXPECT_TRUE(g.IsAutologinProfile("B"));
    EXPECT_EQ(g.Profiles().AutologinType(), "2");

    form.reset();
    TFORM_Profile& h = Start();
    SelectProfile(h, "B");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"b-rw", {}}};
    h.SpeedButton6Click();
    EXPECT_TRUE(dialogs.prompts.back().autologinTicked) << "the auto-login profile's box comes ticked";
    // Logging in with b-rw moves the stored type from 2 to 1, so the next countdown would open B
    // with read-write access.
    EXPECT_EQ(h.Profiles().AutologinType(), "1");
}

TEST_F(ProfileForm, AutologinCountdownOpensAtTheStoredLevel) {
    struct Case {
        const char* type;
        int level;
        int detail;
    };
    // Only a stored 1 gives read-write access. An empty type and an unknown number such as 7 fall
    // back to level 2, the lesser right.
    for (const Case& c : {Case{"1", 1, 2}, Case{"2", 2, 1}, Case{"", 2, 1}, Case{"7", 2, 1}}) {
        SCOPED_TRACE(c.type);
        ProfileFixture fresh;
        data = fresh;
        windows.built.clear();
        data.AddProfile("Other", "x", "y");
        data.AddProfile("Auto", "rw", "ro");
        data.SetAutologin("Auto", c.type);
        TFORM_Profile& f = Start();
        auto* autoItem = f.LISTVIEW_Profile->findItems("Auto", Qt::MatchExactly).first();
        auto* otherItem = f.LISTVIEW_Profile->findItems("Other", Qt::MatchExactly).first();
        // The list item carries the auto-login mark in its UserRole data, 1 for the chosen profile
        // and 0 for the other.
        EXPECT_EQ(autoItem->data(Qt::UserRole).toInt(), 1);
        EXPECT_EQ(otherItem->data(Qt::UserRole).toInt(), 0);
        EXPECT_TRUE(f.Timer1->isActive());
        EXPECT_EQ(f.Timer1->interval(), 1000);
        EXPECT_FALSE(f.LABEL_Message->isHidden());
        EXPECT_EQ(f.LABEL_Message->text(), "");
        // The ticks are called by hand, so the test does not wait for real seconds. Calls one to
        // five show 5 down to 1 and build nothing; the sixth, after the loop, opens the profile.
        for (int left = 5; left >= 1; --left) {
            f.Timer1Timer();
            EXPECT_EQ(f.LABEL_Message->text().toStdString(), "Timeout: " + std::to_string(left) + " sec");
            EXPECT_TRUE(f.Timer1->isActive());
        }
        EXPECT_TRUE(windows.built.empty());
        f.Timer1Timer();
        EXPECT_TRUE(dialogs.prompts.empty()) << "no password";
        ASSERT_EQ(windows.built.size(), 1u);
        EXPECT_EQ(windows.built[0].accessLevel, c.level);
        EXPECT_EQ(windows.built[0].profileName, "Auto");
        // Code 7 comes before the login row and is absent when a password is typed, so the log
        // tells an automatic opening from a manual one. The rows after it are the same in both
        // cases.
        EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}, {7, 0, "Auto"}, {1, c.detail, "Auto"},
                                             {9, 0, "Auto"}, {8, 0, "Auto"}}));
        form.reset();
    }
}

TEST_F(ProfileForm, CountdownEndsTheProgramWhenTheDiskIsFull) {
    data.AddProfile("Auto", "rw", "ro");
    data.SetAutologin("Auto", "1");
    // 10 MiB lies far below the 1000 MiB needed to open a profile.
    TFORM_Profile& f = Start(10 * kMiB);
    QSignalSpy closed(&f, &TFORM_Profile::Closed);
    // One tick is enough to close the form; the shortage is acted on without letting the countdown
    // run out first.
    f.Timer1Timer();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(windows.built.empty());
}

TEST_F(ProfileForm, AutologinTypeThatIsNoNumberKeepsTheManagerOpen) {
    data.AddProfile("Auto", "rw", "ro");
    data.SetAutologin("Auto", "x");
    TFORM_Profile& f = Start();
    QSignalSpy closed(&f, &TFORM_Profile::Closed);
    // Six ticks are the full countdown: five that show a number and the one that would open. A
    // conversion tried again on later ticks would leave more than one box.
    for (int i = 0; i < 6; ++i) f.Timer1Timer();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "'x' is not a valid integer value");
    EXPECT_TRUE(windows.built.empty());
    // Unlike an empty type or 7, text that is no number gives no level at all, so nothing opens
    // and the operator can still log in by hand.
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(ProfileForm, FailingMainWindowSwitchesTheEventDatabaseBack) {
    data.AddProfile("Site", "rw", "ro");
    windows.failConstruction = true;
    TFORM_Profile& f = Start();
    QSignalSpy closed(&f, &TFORM_Profile::Closed);
    SelectProfile(f, "Site");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    f.SpeedButton6Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "alarm server unavailable");
    // The manager stays open after the failure and goes on logging, so the event database has to
    // be the root one again and FORM_Main must not point to a window that was never finished.
    EXPECT_EQ(FORM_Event->Database().DatabasePath(), data.root / "cmslog.mdb");
    EXPECT_EQ(closed.count(), 0) << "the profile manager stays";
    EXPECT_EQ(FORM_Main, nullptr);
}

TEST_F(ProfileForm, ClosingWhileTheMainWindowIsOpenOnlyAsksItToClose) {
    data.AddProfile("Site", "rw", "ro");
    TFORM_Profile& f = Start();
    QSignalSpy closed(&f, &TFORM_Profile::Closed);
    bool closeRefused = false;
    bool mainAskedToClose = false;
    // This runs inside SpeedButton6Click, while the main window counts as open. The captured
    // locals are still alive because the click returns before the test ends.
    windows.during = [&] {
        closeRefused = !f.close();
        QWidget* w = FORM_Main->widget();
        // The widget is shown first, so that finding it hidden after the pending events have run
        // can come from the close request alone and not from a window that was never visible.
        w->show();
        QApplication::processEvents();
        mainAskedToClose = !w->isVisible();
    };
    SelectProfile(f, "Site");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    f.SpeedButton6Click();
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(mainAskedToClose);
    EXPECT_EQ(closed.count(), 1) << "only after the main window was done";
}

TEST_F(ProfileForm, CloseMark) {
    TFORM_Profile& f = Start();
    QSignalSpy closed(&f, &TFORM_Profile::Closed);
    // No profile has auto-login here, so no countdown was armed. The context click that follows
    // closes regardless of that.
    f.Shape1MouseUp();
    EXPECT_EQ(closed.count(), 0) << "a left click closes only while a countdown was armed";
    f.Shape1ContextPopup();
    EXPECT_EQ(closed.count(), 1);

    data.AddProfile("Auto", "rw", "ro");
    data.SetAutologin("Auto", "1");
    // The countdown is armed while a form starts, so the auto-login stored just above takes effect
    // on a new form and not on the one already open.
    form.reset();
    TFORM_Profile& g = Start();
    QSignalSpy closedAgain(&g, &TFORM_Profile::Closed);
    g.Shape1MouseUp();
    EXPECT_EQ(closedAgain.count(), 1);
}

TEST_F(ProfileForm, LobbyAboveTheLimitLosesItsOldestRows) {
    {
        // The first run creates the database with its lobby table and leaves one start row. It is
        // closed before the file is opened directly.
        TFORM_Profile& f = Start();
        f.close();
        form.reset();
    }
    {
        SQLite::Database raw((data.root / "cmslog.mdb").string(), SQLite::OPEN_READWRITE);
        // One transaction for the whole loop spares SQLite a separate commit for each of the
        // 100000 inserts.
        SQLite::Transaction tx(raw);
        SQLite::Statement add(raw, "INSERT INTO lobby(param1,param2,value3) VALUES(4,1,?)");
        for (int i = 0; i < 100000; ++i) {
            add.bind(1, std::to_string(i));
            add.exec();
            // SQLite refuses to bind new values to a statement that has been stepped and not
            // reset.
            add.reset();
        }
        tx.commit();
    }
    Start();
    std::vector<cms::EventRow> rows = data.RootLobby();
    // One row from the first start, 100000 inserted and one from this start make 100002. Taking
    // 30000 off the old end removes the first start row and the values 0 to 29998, so 29999 is now
    // in front and the new start row is last.
    ASSERT_EQ(rows.size(), 100002u - 30000u);
    EXPECT_EQ(rows.front().value3, "29999") << "the oldest 30000 rows went";
    EXPECT_EQ(rows.back().param2, 10);
}

TEST_F(ProfileForm, LogCommandListsTheLobbyWithoutPlayback) {
    TFORM_QueryLog log;
    // The log command shows the window this global points to, so it has to be set before the
    // click.
    FORM_QueryLog = &log;
    data.AddProfile("Site", "rw", "ro");
    TFORM_Profile& f = Start();
    f.LogLobbyEvent(1, 4, "Site");
    f.SpeedButton7Click();
    EXPECT_TRUE(log.isVisible());
    EXPECT_TRUE(log.Panel3->isHidden());
    // The two rows are the program start and the one logged by hand above.
    EXPECT_EQ(log.RowCount(), 2);
    EXPECT_EQ(log.LABEL_Total->text(), "(1/2)");
    // log is a local object, so the global must be cleared before it goes out of scope or it would
    // dangle for later tests.
    FORM_QueryLog = nullptr;
}

}  // namespace
