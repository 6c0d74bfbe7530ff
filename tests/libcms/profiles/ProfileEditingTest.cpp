/*
 * Tests creating, editing and deleting profiles on disk, along with the filter for typed names and
 * the removal of a folder's files. The profile tests make a real profile through the fixture's
 * list, then put a folder in the place of profiles.xml so that the list can't be written, and
 * check that the call reports it and leaves folders, list and file contents as they were. Edit and
 * delete then clear the block and repeat the call to see it succeed. Stored values are read back
 * from server.xml instead of being taken from memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FileText.h"
#include "ListFixture.h"
#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileEditing.h"
#include "libcms/profiles/ProfileList.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::ProfileChange;
using profiles_test::Read;
using profiles_test::Write;

namespace {

// The caret drops by one for each removed character to its left. In "Si:t*e" with the caret at 6,
// both the colon and the star lie before it, so it ends at 4.
TEST(ProfileNameFilter, RemovesTheNineCharactersAndMovesTheCaret) {
    struct Case {
        std::u16string text;
        int caret;
        std::u16string filtered;
        int filteredCaret;
    };
    const Case cases[] = {
        {u"Site", 4, u"Site", 4},
        {u"Si:t*e", 6, u"Site", 4},
        {u"a:b|", 2, u"ab", 1},  // the bar after the caret does not move it
        {u"\\/:*\"?<>|", 9, u"", 0},
        {u"Büro:", 5, u"Büro", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        cms::FilteredName f = cms::FilterProfileNameInput(c.text, c.caret);
        EXPECT_TRUE(f.text == c.filtered);
        EXPECT_EQ(f.caret, c.filteredCaret);
    }
}

class ProfileEditing : public profiles_test::ListFixture {
protected:
    // profiles.xml can no longer be replaced: a folder stands in its way.
    void BlockProfilesXml() {
        fs::remove(list->ProfilesXmlPath());
        // The child keeps the folder non-empty, so a plain remove can't clear it out of the way.
        // Undoing the block takes remove_all.
        fs::create_directories(list->ProfilesXmlPath() / "in-the-way");
    }

    std::unique_ptr<CMS_CONFIG> Load(const std::string& name) {
        auto config = std::make_unique<CMS_CONFIG>();
        // This is an EXPECT because gtest's ASSERT macros need a function returning void. After a
        // failed read the caller still gets a config object and its own checks run on it.
        EXPECT_EQ(LoadDataFromXml((root / name / "server.xml").string(), config.get()), cms::ServerLoad::Read);
        return config;
    }

    CMS_CONFIG config;
};

TEST_F(ProfileEditing, NewWritesTheProfileOrNothing) {
    ProfileChange made = cms::CreateProfile(*list, "Site", "rw", "ro", config);
    ASSERT_TRUE(made.ok()) << made.detail;
    EXPECT_TRUE(list->Contains("Site"));
    auto stored = Load("Site");
    EXPECT_EQ(stored->HEADER.VERSION, "Velmora-2.40");
    EXPECT_TRUE(cms::CheckProfilePassword("rw", stored->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword("ro", stored->HEADER.USER_PASSWD));
    EXPECT_EQ(stored->DVR_COUNT, 0);

    // The folder is on disk but not in the list. Creation must refuse on the folder alone and
    // leave the server.xml inside it untouched.
    fs::create_directories(root / "Stray");
    Write(root / "Stray" / "server.xml", "someone's");
    EXPECT_EQ(cms::CreateProfile(*list, "Stray", "a", "b", config).status, ProfileChange::Status::kFolderExists);
    EXPECT_EQ(Read(root / "Stray" / "server.xml"), "someone's");
    EXPECT_EQ(cms::CreateProfile(*list, " x", "a", "b", config).status, ProfileChange::Status::kBadName);

    BlockProfilesXml();
    EXPECT_EQ(cms::CreateProfile(*list, "Other", "a", "b", config).status, ProfileChange::Status::kListFailed);
    // A folder left behind here would make a second try under the same name end in kFolderExists.
    EXPECT_FALSE(fs::exists(root / "Other"));
    EXPECT_FALSE(list->Contains("Other"));
}

TEST_F(ProfileEditing, EditRenamesFirstAndKeepsTheOldStateWhenAStepFails) {
    ASSERT_TRUE(cms::CreateProfile(*list, "Old", "rw", "ro", config).ok());
    list->SaveAutologin("Old", true, 1);
    Write(root / "Old" / "emap.xml", "<EMAP/>");
    fs::create_directories(root / "Taken");

    auto loaded = Load("Old");
    const std::string oldServer = Read(root / "Old" / "server.xml");
    // The target folder is empty on purpose. A POSIX rename may replace an empty folder, so its
    // presence has to be checked for rather than left to the rename to report.
    EXPECT_EQ(cms::EditProfile(*list, "Old", "Taken", "rw2", std::nullopt, *loaded).status,
              ProfileChange::Status::kFolderExists);
    EXPECT_TRUE(fs::is_empty(root / "Taken"));

    // BlockProfilesXml deletes the file, so its text is kept to be written back below. The
    // snapshot shows that the list in memory was restored too.
    const std::string listBefore = Read(list->ProfilesXmlPath());
    const std::string snapshot = list->Snapshot();
    BlockProfilesXml();
    EXPECT_EQ(cms::EditProfile(*list, "Old", "New", "rw2", std::nullopt, *loaded).status,
              ProfileChange::Status::kListFailed);
    EXPECT_TRUE(fs::exists(root / "Old" / "emap.xml")) << "the folder went back";
    EXPECT_FALSE(fs::exists(root / "New"));
    EXPECT_EQ(Read(root / "Old" / "server.xml"), oldServer);
    EXPECT_EQ(list->Snapshot(), snapshot);
    fs::remove_all(list->ProfilesXmlPath());
    Write(list->ProfilesXmlPath(), listBefore);

    // The nullopt leaves the read-only password alone, while "rw2" replaces the read-write one.
    ASSERT_TRUE(cms::EditProfile(*list, "Old", "New", "rw2", std::nullopt, *loaded).ok());
    EXPECT_TRUE(fs::exists(root / "New" / "emap.xml"));
    EXPECT_FALSE(fs::exists(root / "Old"));
    EXPECT_TRUE(list->IsAutologinProfile("New")) << "the auto-login follows the rename";
    auto edited = Load("New");
    EXPECT_TRUE(cms::CheckProfilePassword("rw2", edited->HEADER.ADMIN_PASSWD));
    EXPECT_TRUE(cms::CheckProfilePassword("ro", edited->HEADER.USER_PASSWD)) << "the read-only password stays";
}

TEST_F(ProfileEditing, DeleteClearsTheAutologinOrLeavesEverything) {
    ASSERT_TRUE(cms::CreateProfile(*list, "A", "a", "", config).ok());
    ASSERT_TRUE(cms::CreateProfile(*list, "B", "b", "", config).ok());
    list->SaveAutologin("B", true, 2);
    // This file lies beside the profile's folder, not in it, so the delete has to remove it
    // separately.
    Write(root / "LIST_A.cfg", std::string(324, '\0'));

    BlockProfilesXml();
    EXPECT_EQ(cms::DeleteProfile(*list, "A").status, ProfileChange::Status::kListFailed);
    EXPECT_TRUE(list->Contains("A"));
    EXPECT_TRUE(fs::exists(root / "A" / "server.xml"));
    // Unlike in the edit test, the old text isn't written back. The next delete works from the
    // list in memory while no profiles.xml exists.
    fs::remove_all(list->ProfilesXmlPath());

    ASSERT_TRUE(cms::DeleteProfile(*list, "A").ok());
    EXPECT_FALSE(fs::exists(root / "A"));
    EXPECT_FALSE(fs::exists(root / "LIST_A.cfg"));
    EXPECT_FALSE(list->Contains("A"));
    EXPECT_FALSE(list->IsAutologinProfile("B")) << "deleting any profile clears the auto-login";
}

TEST(RemoveFolderFiles, LeavesAFolderWithASubfolderAndNeverFollowsALink) {
    fs::path dir = velmora::test::MakeTempDir("rm");
    fs::create_directories(dir / "p" / "sub");
    Write(dir / "p" / "a", "x");
    fs::create_directories(dir / "target");
    Write(dir / "target" / "keep", "x");
    fs::create_directory_symlink(dir / "target", dir / "p" / "link");
    cms::RemoveFolderFiles(dir / "p");
    EXPECT_FALSE(fs::exists(dir / "p" / "a"));
    EXPECT_TRUE(fs::exists(dir / "p" / "sub"));
    EXPECT_TRUE(fs::exists(dir / "target" / "keep"));

    // Here the folder passed in is itself a link: the link goes, and what it points to stays.
    fs::create_directory_symlink(dir / "target", dir / "q");
    cms::RemoveFolderFiles(dir / "q");
    // symlink_status looks at the link itself, whereas exists on the path would follow it and also
    // say false for a link left dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "q")));
    EXPECT_TRUE(fs::exists(dir / "target" / "keep"));
}

}  // namespace
