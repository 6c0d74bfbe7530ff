/*
 * Tests the profile manager's commands by calling their click handlers and looking at the disk,
 * the list, the message boxes and the lobby rows afterwards. SpeedButton1 to SpeedButton6 are New,
 * Delete, Edit, Import, Export and Open. A handler returns only when its dialogs are done, so each
 * test queues answers for the password prompts and scripts for the other dialogs before the call.
 * Edit, Delete, Export and Open also need a profile selected first. The setup dialog's own rules
 * are tested on a TFORM_Passwd built directly.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

#include "FormTestSupport.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Passwd.h"
#include "cmsmain/TFORM_Profile.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileName.h"
#include "libcms/profiles/ProfilePackage.h"
#include "platform/NamedLock.h"

namespace fs = std::filesystem;
using namespace cmsmain_test;

namespace {

using ProfileCommands = ProfileManagerTest;

TEST_F(ProfileCommands, NameBoxFiltersWhatIsTypedAndStopsAtFifty) {
    TFORM_Passwd d(nullptr, data.root, "", "", "");
    // The colon and the asterisk are dropped as they are typed, which leaves four of the six
    // characters and the caret at 4.
    QTest::keyClicks(d.EDIT_Profilename, "Si:t*e");
    EXPECT_EQ(d.EDIT_Profilename->text(), "Site");
    EXPECT_EQ(d.EDIT_Profilename->cursorPosition(), 4);
    d.EDIT_Profilename->setCursorPosition(2);
    // The three characters would put the caret at 5; all three are removed, which brings it back
    // to 2.
    d.EDIT_Profilename->insert("<|>");
    EXPECT_EQ(d.EDIT_Profilename->text(), "Site");
    EXPECT_EQ(d.EDIT_Profilename->cursorPosition(), 2) << "the caret where the typing ended, less the removed";
    d.EDIT_Profilename->clear();
    QTest::keyClicks(d.EDIT_Profilename, QString(51, 'x'));
    EXPECT_EQ(d.EDIT_Profilename->text().size(), 50) << "a 51st character cannot be typed";
    EXPECT_EQ(d.EDIT_SuperPass1->maxLength(), 20);
    EXPECT_EQ(d.EDIT_PowerPass2->echoMode(), QLineEdit::Password);
}

// Runs the setup dialog once for each case, with two profiles on disk to clash with. A case breaks
// at most one rule, so its message tells which rule spoke.
TEST_F(ProfileCommands, SaveRulesAndNameChecksInTheirOrder) {
    data.AddProfile("Site", "rw", "ro");
    data.AddProfile("Other", "rw", "ro");
    // The dialog gets only this hash of the stored read-only password, so the case that enters
    // "stored-ro" as read/write has to be caught by checking against the hash.
    const std::string roHash = *cms::HashProfilePassword("stored-ro", 1000);
    // `ro` without a value leaves the read-only pair alone, which the cases use only with a
    // profile opened for editing.
    struct Case {
        const char* name;
        std::string openedWith;  // empty: New
        std::string enteredName;
        std::string rw, rw2;
        std::optional<std::string> ro, ro2;
        std::string message;  // empty: the dialog ends with OK
    };
    // Shared by the leading blank, both dots and the control character. A trailing blank has a
    // message of its own.
    const std::string edge =
        "Profile name could not begin with a blank or a dot, end with a dot, or hold control characters.";
    // Names clash regardless of case, so "Site" cannot become "site", though keeping "Site"
    // exactly is allowed. Two empty passwords count as equal and are refused, while an empty
    // read-only password beside "a" passes, as the name cases rely on.
    const Case cases[] = {
        {"another profile's name in another case", "", "OTHER", "a", "a", "b", "b",
         "Profile name exist, please change another one."},
        {"a case-only rename", "Site", "site", "a", "a", "b", "b", "Profile name exist, please change another one."},
        {"the name it was opened with", "Site", "Site", "a", "a", "b", "b", ""},
        {"read/write entries differ", "", "New", "a", "b", "c", "c", "R/W password not the same"},
        {"read-only entries differ", "", "New", "a", "a", "c", "d", "Read only password not the same"},
        {"two empty passwords", "", "New", "", "", "", "", "R/W's password could not be the same as Read only's password "},
        {"equal passwords", "", "New", "x", "x", "x", "x", "R/W's password could not be the same as Read only's password "},
        {"the stored read-only one as read/write", "Site", "Site", "stored-ro", "stored-ro", std::nullopt,
         std::nullopt, "R/W's password could not be the same as Read only's password "},
        {"the stored read-only one kept", "Site", "Site", "new-rw", "new-rw", std::nullopt, std::nullopt, ""},
        {"no name", "", "", "a", "a", "", "", "No Profile name"},
        {"trailing blank", "", "New ", "a", "a", "", "", "Last character could not be space"},
        {"leading blank", "", " New", "a", "a", "", "", edge},
        {"leading dot", "", ".New", "a", "a", "", "", edge},
        {"trailing dot", "", "New.", "a", "a", "", "", edge},
        {"control character", "", "Ne\tw", "a", "a", "", "", edge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.boxes.clear();
        // A new dialog for each case, so no entry or result carries over.
        TFORM_Passwd d(nullptr, data.root, c.openedWith, "", "");
        // Has to come before FillPasswd, which asks ReadOnlyLeftAlone whether to type over the
        // masked pair or just set it.
        if (!c.openedWith.empty()) d.KeepReadOnlyPassword(roHash);
        // The script is called on the dialog directly, with no modal loop; message boxes still
        // arrive in dialogs.boxes.
        int result = FillPasswd(c.enteredName, c.rw, c.ro, c.rw2, c.ro2)(d);
        if (c.message.empty()) {
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(dialogs.boxes.empty());
            EXPECT_EQ(d.ProfileName(), c.enteredName);
        } else {
            EXPECT_EQ(result, QDialog::Rejected) << "the dialog stays open";
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].text, c.message);
            EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
        }
    }
}

// One continuous session: each step works on what the last one left on disk, and the lobby rows at
// the end cover them all.
TEST_F(ProfileCommands, NewEditAndDeleteOnDisk) {
    data.AddProfile("Auto", "auto-rw", "auto-ro");
    data.SetAutologin("Auto", "1");
    TFORM_Profile& f = Start();

    dialogs.scripts = {FillPasswd("Branch", "b-rw", std::string("b-ro"))};
    f.SpeedButton1Click();
    EXPECT_EQ(dialogs.seen, std::vector<std::string>{"FORM_Passwd"});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Auto", "Branch"}));
    auto made = Stored("Branch");
    EXPECT_EQ(made->HEADER.VERSION, "Velmora-2.30");
    EXPECT_TRUE(cms::CheckProfilePassword("b-rw", made->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword("b-ro", made->HEADER.USER_PASSWD));

    // Edit refuses the read-only password; the read/write one opens it.
    SelectProfile(f, "Auto");
    // The first answer is refused with a message and the prompt comes again, which takes the
    // second; hence two prompts recorded.
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"auto-ro", {}}, ScriptedDialogs::PromptAnswer{"auto-rw", {}}};
    // Looks at the form as Edit opened it, then hands over to FillPasswd. The lock can only be
    // seen from in here, as it is gone once Edit returns.
    dialogs.scripts = {[&](QDialog& d) {
        auto& p = dynamic_cast<TFORM_Passwd&>(d);
        EXPECT_EQ(p.EDIT_SuperPass1->text(), "auto-rw") << "the password just typed";
        EXPECT_TRUE(p.ReadOnlyLeftAlone());
        EXPECT_TRUE(platform::NamedLock::Exists(cms::ProfileLockName("Auto"))) << "locked while edited";
        return FillPasswd("Renamed", "auto-rw", std::nullopt)(d);
    }};
    f.SpeedButton3Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Password Error"});
    ASSERT_EQ(dialogs.prompts.size(), 2u);
    EXPECT_EQ(dialogs.prompts[0].caption, "Edit");
    EXPECT_EQ(dialogs.prompts[0].title, "Enter R/W Password");
    EXPECT_FALSE(dialogs.prompts[0].autologinShown);
    EXPECT_FALSE(platform::NamedLock::Exists(cms::ProfileLockName("Auto")));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Branch", "Renamed"}));
    EXPECT_FALSE(fs::exists(data.root / "Auto"));
    EXPECT_TRUE(f.IsAutologinProfile("Renamed")) << "the auto-login follows the rename";
    auto edited = Stored("Renamed");
    EXPECT_TRUE(cms::CheckProfilePassword("auto-ro", edited->HEADER.USER_PASSWD)) << "left alone, kept";

    // Cancel is logged; Delete clears the auto-login, whichever profile it named.
    SelectProfile(f, "Branch");
    // No script is queued, so the setup dialog that follows the right password is cancelled.
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"b-rw", {}}};
    f.SpeedButton3Click();
    SelectProfile(f, "Branch");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"b-rw", {}}};
    f.SpeedButton2Click();
    EXPECT_EQ(dialogs.prompts.back().caption, "Delete");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Renamed"});
    EXPECT_FALSE(fs::exists(data.root / "Branch"));
    EXPECT_FALSE(f.IsAutologinProfile("Renamed"));
    // The first row is there before any command. New gives 2, Edit gives 3 with detail 1 when
    // saved and 3 when cancelled, and Delete gives 4. The refused password leaves no row.
    EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}, {2, 0, "Branch"}, {3, 1, "Renamed"}, {3, 3, "Branch"},
                                         {4, 0, "Branch"}}));
}

TEST_F(ProfileCommands, BusyProfileAndFailedRenameChangeNothing) {
    data.AddProfile("Site", "rw", "ro");
    data.AddBareProfile("Taken");
    TFORM_Profile& f = Start();
    // Taken after Start, so whatever starting writes does not count as a change.
    const std::string before = ReadFile(data.root / "profiles.xml");
    {
        LockHolder fennick(cms::ProfileLockName("Site"));
        // Without the lock held, the refusals below would have nothing to cause them.
        ASSERT_TRUE(fennick.held());
        // Edit and Delete must both refuse, though the password given is right.
        for (auto command : {&TFORM_Profile::SpeedButton3Click, &TFORM_Profile::SpeedButton2Click}) {
            dialogs.boxes.clear();
            SelectProfile(f, "Site");
            dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
            // Queued so that a command that wrongly went on would find its script and show up in
            // `seen`. Assigning also discards what the last pass left unused.
            dialogs.scripts = {FillPasswd("Moved", "rw", std::nullopt)};
            (f.*command)();
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please close backup program"});
            EXPECT_TRUE(dialogs.seen.empty()) << "no setup dialog";
        }
    }
    EXPECT_TRUE(fs::exists(data.root / "Site" / "server.xml"));
    EXPECT_EQ(ReadFile(data.root / "profiles.xml"), before);

    // The list does not know the folder of the new name, the disk does.
    fs::create_directories(data.root / "Moved" / "old files");
    dialogs.boxes.clear();
    SelectProfile(f, "Site");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    dialogs.scripts = {FillPasswd("Moved", "rw", std::nullopt)};
    f.SpeedButton3Click();
    // The lock holder ended with its block, so this time Edit gets as far as the rename and stops
    // at the folder on disk.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"There is already a folder [Moved] in the data folder. Nothing was changed."});
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Site", "Taken"}));
    EXPECT_TRUE(fs::exists(data.root / "Site" / "server.xml"));
    EXPECT_EQ(ReadFile(data.root / "profiles.xml"), before);
    // Only the row from starting: neither the refusals nor the failed rename are logged.
    EXPECT_EQ(Lobby(), (std::vector<Row>{{10, 0, ""}})) << "nothing edited";
}

TEST_F(ProfileCommands, EditKeepsDvrPasswordsSealedUnderAnotherUsersKey) {
    // The empty DVR password leaves an empty attribute in server.xml, which is then filled by
    // hand.
    data.AddProfileWithDvr("Site", "rw", "ro", 8080, "");
    cms::DvrSecretBox stranger(data.base / "stranger.key");
    // Sealed with another key file, so the current user cannot open it. An edit can keep it only
    // by carrying the sealed text through unchanged.
    const std::string foreign = stranger.Seal("gate-pw").value();
    const fs::path server = data.root / "Site" / "server.xml";
    std::string text = ReadFile(server);
    // Starts at the DVR element because the header has a user password too. If there is no such
    // element, the search starts at npos, finds nothing and the assertion stops the test.
    const std::size_t at = text.find("USER_PASSWD=\"\"", text.find("<DVR "));
    ASSERT_NE(at, std::string::npos);
    // 14 is the length of the text found: 11 for the name, one for the equals sign and two for the
    // quotes.
    text.replace(at, 14, "USER_PASSWD=\"" + foreign + "\"");
    std::ofstream(server, std::ios::binary) << text;

    TFORM_Profile& f = Start();
    SelectProfile(f, "Site");
    dialogs.answers = {ScriptedDialogs::PromptAnswer{"rw", {}}};
    // Changes the name and both passwords, so server.xml has to be written again.
    dialogs.scripts = {FillPasswd("Site 2", "rw2", std::string("ro2"))};
    f.SpeedButton3Click();
    ASSERT_EQ(Listed(), std::vector<std::string>{"Site 2"}) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].text);
    const std::string edited = ReadFile(data.root / "Site 2" / "server.xml");
    // Compares the file's text, since the password cannot be read back with the current user's
    // key.
    EXPECT_NE(edited.find("USER_PASSWD=\"" + foreign + "\""), std::string::npos) << edited;
    EXPECT_TRUE(cms::CheckProfilePassword("rw2", Stored("Site 2")->HEADER.ADMIN_PASSWD));
}

TEST_F(ProfileCommands, EveryCommandStopsTheCountdownBeforeItsDialog) {
    data.AddProfile("Auto", "rw", "ro");
    data.SetAutologin("Auto", "1");
    struct Case {
        const char* name;
        std::function<void(TFORM_Profile&)> run;
    };
    // Cases that select a profile start Timer1 again afterwards, so the countdown is running when
    // the command begins, whatever selecting did to it.
    const Case cases[] = {
        {"New", [](TFORM_Profile& f) { f.SpeedButton1Click(); }},
        {"Delete", [](TFORM_Profile& f) { SelectProfile(f, "Auto"); f.Timer1->start(); f.SpeedButton2Click(); }},
        {"Edit", [](TFORM_Profile& f) { SelectProfile(f, "Auto"); f.Timer1->start(); f.SpeedButton3Click(); }},
        {"Import", [](TFORM_Profile& f) { f.SpeedButton4Click(); }},
        {"Export", [](TFORM_Profile& f) { SelectProfile(f, "Auto"); f.Timer1->start(); f.SpeedButton5Click(); }},
        {"Open", [](TFORM_Profile& f) { SelectProfile(f, "Auto"); f.Timer1->start(); f.SpeedButton6Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFORM_Profile& f = Start();
        // New and Import rely on the countdown that Start set going for the auto-login.
        ASSERT_TRUE(f.Timer1->isActive());
        int dialogsRun = 0;
        bool countingUnderADialog = false;
        dialogs.inside = [&](QDialog&) {
            ++dialogsRun;
            // Keeps an earlier hit, so one bad dialog among several is enough to fail.
            countingUnderADialog = countingUnderADialog || f.Timer1->isActive() || f.LABEL_Message->isVisible();
            // Time passes under the dialog: a running countdown would log in.
            QTest::qWait(0);
        };
        // Nothing is queued, so each dialog is cancelled once `inside` has looked at it.
        c.run(f);
        // With no dialog run, the check inside would have tested nothing.
        EXPECT_GE(dialogsRun, 1);
        EXPECT_FALSE(countingUnderADialog);
        EXPECT_FALSE(f.Timer1->isActive());
        EXPECT_TRUE(windows.built.empty()) << "no auto-login";
        // The function refers to locals of this pass and must not be called after it.
        dialogs.inside = nullptr;
        form.reset();
    }
}

TEST_F(ProfileCommands, HoverLeavesDisabledButtonsTheirLook) {
    TFORM_Profile& f = Start();
    // The fixture has no profiles, so Delete has nothing to act on and is disabled.
    ASSERT_FALSE(f.SpeedButton2->isEnabled());
    const QColor disabled = f.SpeedButton2->palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (QToolButton* b : {f.SpeedButton2, f.SpeedButton1}) {
        QEvent enter(QEvent::Enter);
        // Sent straight to the button, so the test does not depend on where the pointer is.
        QApplication::sendEvent(b, &enter);
    }
    EXPECT_EQ(f.SpeedButton2->palette().color(QPalette::Disabled, QPalette::ButtonText), disabled);
    EXPECT_EQ(f.SpeedButton1->palette().color(QPalette::Active, QPalette::ButtonText), QColor(120, 20, 0));
    // The disabled button's active colour is checked as well, since a hover colour stored there
    // would appear once the button is enabled.
    EXPECT_EQ(f.SpeedButton2->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
}

// Bad names in the list are reported on the form and not in a message box, which would hold up the
// auto-login.
TEST_F(ProfileCommands, UnusableNamesAreNamedOnALineAndTheAutologinGoesAhead) {
    data.AddProfile("Auto", "rw", "ro");
    data.AddBareProfile("a/b");
    data.AddBareProfile(" x");
    data.SetAutologin("Auto", "1");
    TFORM_Profile& f = Start();
    EXPECT_EQ(Listed(), std::vector<std::string>{"Auto"});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(f.LABEL_Notice->isHidden());
    EXPECT_EQ(f.LABEL_Notice->text().toStdString(), "Not listed, their names cannot be used: \"a/b\", \" x\"");
    // Ticks by hand instead of waiting. Six are enough to end the countdown, and they must open
    // one window, not several.
    for (int i = 0; i < 6; ++i) f.Timer1Timer();
    EXPECT_EQ(windows.built.size(), 1u);
}

}  // namespace
