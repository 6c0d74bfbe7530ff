/*
 * Runs cmsmain::RunVelmora inside the test process and checks what a start leaves behind. Holding
 * the instance lock beforehand turns the call into a second copy, which returns 0 after its
 * message; otherwise the forms are created and reached through the global FORM_ pointers. With
 * runLoop off the call returns while the forms still live, so DestroyForms has to follow.
 * ScriptedDialogs collects the message boxes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QString>

#include "FormTestSupport.h"
#include "cmsmain/Startup.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "cmsmain/TFORM_Sequencer.h"
#include "cmsmain/TFORM_Wait.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/NamedLock.h"
#include "platform/RegistryKey.h"

using namespace cmsmain_test;

namespace {

TEST(Startup, SecondCopyOnlyTellsThatOneRuns) {
    ScriptedDialogs dialogs;
    // A lock object in the same process is enough to play the first copy. It must stay in scope
    // until RunVelmora has returned.
    platform::NamedLock other(cmsmain::kSingleInstanceLock);
    ASSERT_TRUE(other.TryAcquire());
    testing::internal::CaptureStderr();
    EXPECT_EQ(cmsmain::RunVelmora(), 0);
    // The box is a real one: the offscreen platform says its piece about it.
    QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    said.remove("This plugin does not support propagateSizeHints()\n");
    EXPECT_EQ(said.toStdString(), "Velmora Already running\n");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Velmora Already running");
    // Null form pointers show that the call returned before it created these forms.
    EXPECT_EQ(FORM_Profile, nullptr);
    EXPECT_EQ(FORM_Event, nullptr);
}

TEST(Startup, CreatesTheSixFormsWithTheStoredLanguage) {
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, "SOFTWARE\\DVR\\DVR\\Velmora200"));
    // The language is stored as text and must be in place before the start; the forms then report
    // it as the number 5.
    key.WriteString("Language", "5");
    ScriptedDialogs dialogs;
    ProfileFixture data;
    FakeMainWindows windows;
    cmsmain::StartupOptions options;
    options.profileServices = data.Services(&windows, kPlenty);
    // Without the event loop RunVelmora returns at once and leaves the forms and the instance lock
    // in place for the checks below.
    options.runLoop = false;
    EXPECT_EQ(cmsmain::RunVelmora(options), 0);
    ASSERT_NE(FORM_Profile, nullptr);
    ASSERT_NE(FORM_Event, nullptr);
    ASSERT_NE(FORM_Sequencer, nullptr);
    ASSERT_NE(FORM_Wait, nullptr);
    ASSERT_NE(FORM_AlarmPopup, nullptr);
    ASSERT_NE(FORM_QueryLog, nullptr);
    EXPECT_TRUE(FORM_Profile->isVisible());
    for (const platform::FormTexts* t : {&FORM_Profile->siLang1, &FORM_Event->siLang1, &FORM_Sequencer->siLang1,
                                         &FORM_Wait->siLang1, &FORM_AlarmPopup->siLang1, &FORM_QueryLog->siLang1}) {
        EXPECT_EQ(t->language(), 5);
    }
    EXPECT_EQ(FORM_Event->Database().DatabasePath(), data.root / "cmslog.mdb");
    EXPECT_TRUE(platform::NamedLock::Exists(cmsmain::kSingleInstanceLock));
    EXPECT_TRUE(dialogs.boxes.empty());
    cmsmain::DestroyForms();
    EXPECT_EQ(FORM_Profile, nullptr);
    EXPECT_EQ(FORM_QueryLog, nullptr);
}

// The temporaries of writes killed before their rename, in every folder
// velmora writes to, go when the one copy that holds the instance lock starts;
// nothing else does, and neither does a write still going on.
TEST(Startup, TheRunningCopyRemovesWhatKilledWritesLeft) {
    namespace fs = std::filesystem;
    ProfileFixture data;
    data.AddProfile("Shop", "rw", "ro");
    const fs::path shop = data.root / "Shop";
    const fs::path config = platform::VelmoraConfigDir();
    // Creates the parent folders first, since an ofstream does not. The stream is a temporary, so
    // the file is closed before its path is returned.
    auto make = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "part";
        return file;
    };
    // These names share one pattern: a dot, a name, ".tmp-" and six letters or digits. The entries
    // in kept each miss one part of it or lie in another folder.
    const std::vector<fs::path> leftovers = {
        make(config / ".settings.ini.tmp-Ab12Cd"), make(data.base / ".x.tmp-000000"),
        make(data.root / ".profiles.xml.tmp-q9Z8y7"), make(shop / ".server.xml.tmp-AAAAAA"),
        make(shop / ".emap.xml.tmp-zzzzzz")};
    const fs::path elsewhere = make(data.base.parent_path() / "precious.txt");
    std::vector<fs::path> kept = {
        make(shop / ".server.xml.tmp-12345"),        // five letters
        make(shop / "server.xml.tmp-ABCDEF"),         // no leading dot
        make(shop / ".server.xml.tmp-ABC-EF"),        // not a letter
        make(shop / ".tmp-ABCDEF"),                   // no name
        make(shop / "backup" / ".server.xml.tmp-ABCDEF"),  // a folder below
        make(data.base.parent_path() / ".notes.tmp-ABCDEF"),  // not velmora's folder
        elsewhere,
    };
    // The folder and the link below have names that fit the pattern, so just their file type can
    // keep them.
    fs::create_directories(shop / ".pos.cfg.tmp-FOLDER");
    kept.push_back(shop / ".pos.cfg.tmp-FOLDER");
    fs::create_symlink(elsewhere, shop / ".Velmora.xml.tmp-LINKED");
    kept.push_back(shop / ".Velmora.xml.tmp-LINKED");
    // quillet saving the e-map this very moment.
    fs::path live;
    // The descriptor stays open across both starts, which is what marks this temporary as a write
    // still going on. It is closed after the checks.
    const int writing = platform::CreateLockedTemp(shop / "emap.xml", 0600, &live);
    ASSERT_GE(writing, 0);
    kept.push_back(live);

    FakeMainWindows windows;
    cmsmain::StartupOptions options;
    options.profileServices = data.Services(&windows, kPlenty);
    options.runLoop = false;
    {
        SCOPED_TRACE("a second copy touches nothing");
        ScriptedDialogs dialogs;
        // The lock lives in this inner block so that it is free again for the second call, which
        // must start as the first copy.
        platform::NamedLock other(cmsmain::kSingleInstanceLock);
        ASSERT_TRUE(other.TryAcquire());
        testing::internal::CaptureStderr();
        EXPECT_EQ(cmsmain::RunVelmora(options), 0);
        testing::internal::GetCapturedStderr();
        for (const fs::path& f : leftovers) EXPECT_TRUE(fs::exists(f)) << f;
    }
    ScriptedDialogs dialogs;
    EXPECT_EQ(cmsmain::RunVelmora(options), 0);
    ASSERT_NE(FORM_Profile, nullptr);
    for (const fs::path& f : leftovers) EXPECT_FALSE(fs::exists(f)) << f;
    // symlink_status looks at the link itself, so the check would notice a removed link even
    // though its target still exists.
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(f))) << f;
    EXPECT_EQ(platform::ReadFileBytes(elsewhere).value_or(""), "part");
    ::close(writing);
    cmsmain::DestroyForms();
}

}  // namespace
