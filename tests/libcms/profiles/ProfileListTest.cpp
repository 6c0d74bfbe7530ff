/*
 * Tests the list of profiles kept in profiles.xml: the first start, reading, setting a broken file
 * aside, rebuilding, saving, and the carry-over from an older version. InFolder points a
 * ProfileList at a temporary folder whose version folder is 2.30, and the tests put files there
 * before calling Load. The first Load settles the root folder and reads or creates the file; later
 * loads and saves work on the document held in memory. For the carry-over, Load compares the
 * version stored in the registry with 2.30 and calls the migrate callback when the stored one is
 * older.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "libcms/config/ConfigXml.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/version/VersionSettings.h"
#include "platform/RegistryKey.h"
#include "FileText.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using profiles_test::Read;
using profiles_test::Write;
using cms::ProfileList;

namespace {

// The fixed version name keeps the expected root at base/2.30 whatever version the library
// reports. The path is captured by value, so the options may outlive the caller's variable. No
// migrate callback is set.
ProfileList::Options InFolder(const fs::path& base) {
    ProfileList::Options o;
    o.baseFolder = [base] { return std::optional<fs::path>(base); };
    o.versionFolderName = [] { return std::string("2.30"); };
    return o;
}

// Marks the auto-login profile with a star, as in "B*", so that one comparison checks the names,
// their order and the flag.
std::vector<std::string> Names(const ProfileList::LoadResult& r) {
    std::vector<std::string> names;
    for (const auto& e : r.profiles) names.push_back(e.name + (e.autologin ? "*" : ""));
    return names;
}

TEST(ProfileList, FirstStartMakesFoldersAndWritesEmptyList) {
    // This subfolder doesn't exist yet, so Load has to create two levels.
    fs::path base = fs::path(velmora::test::MakeTempDir()) / "Velmora";
    ProfileList list(InFolder(base));
    ProfileList::LoadResult r = list.Load();
    EXPECT_EQ(list.RootFolder(), base / "2.30");
    EXPECT_TRUE(fs::is_directory(base / "2.30"));
    EXPECT_TRUE(r.profiles.empty());
    EXPECT_TRUE(r.autologinProfile.empty());
    EXPECT_FALSE(r.keptAs);
    EXPECT_EQ(Read(base / "2.30" / "profiles.xml"), "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>");
}

TEST(ProfileList, WithoutADataFolderNothingIsReadOrWrittenElsewhere) {
    fs::path cwd = velmora::test::MakeTempDir();
    // An empty root joined with "profiles.xml" is a relative path, which would resolve to the
    // working directory. The stray file put there shows whether it gets read or overwritten.
    fs::current_path(cwd);
    Write(cwd / "profiles.xml", "<EMAP><PROFILE NAME=\"Stray\"/></EMAP>");
    ProfileList::Options o;
    o.baseFolder = [] { return std::optional<fs::path>(); };
    ProfileList list(o);
    ProfileList::LoadResult r = list.Load();
    EXPECT_TRUE(list.RootFolder().empty());
    EXPECT_TRUE(r.profiles.empty());
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(Read(cwd / "profiles.xml"), "<EMAP><PROFILE NAME=\"Stray\"/></EMAP>");
}

TEST(ProfileList, DefaultRootIsTheVersionFolderOfTheUserDataFolder) {
    ProfileList list;
    list.Load();
    EXPECT_EQ(list.RootFolder(), GetVersionDataFolder());
    EXPECT_TRUE(fs::exists(list.RootFolder() / "profiles.xml"));
}

TEST(ProfileList, ListsProfilesAndTheAutologinOne) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<std::string> listed;
        std::string autologin;
    };
    // The first row has the autologin element ahead of its profile, so the match can't depend on
    // the order in the file. In the third row the first autologin is blank, and the later one
    // naming A doesn't replace it. Element and attribute names are case-sensitive, as XML has
    // them.
    const Case cases[] = {
        {"autologin between profiles",
         "<EMAP><GLOBALVALUE/><PROFILE NAME=\"A\"/><autologin profile=\"B\" type=\"1\"/><PROFILE NAME=\"B\"/></EMAP>",
         {"A", "B*"}, "B"},
        {"autologin names no listed profile",
         "<EMAP><PROFILE NAME=\"A\"/><autologin profile=\"Gone\" type=\"1\"/></EMAP>", {"A"}, ""},
        {"only the first autologin counts",
         "<EMAP><PROFILE NAME=\"A\"/><PROFILE NAME=\"B\"/><autologin profile=\"\"/><autologin profile=\"A\"/></EMAP>",
         {"A", "B"}, ""},
        {"names in another letter case are not recognised",
         "<EMAP><profile NAME=\"A\"/><PROFILE name=\"B\"/><PROFILE NAME=\"C\"/><AUTOLOGIN profile=\"C\"/></EMAP>",
         {"C"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path base = velmora::test::MakeTempDir();
        fs::create_directories(base / "2.30");
        Write(base / "2.30" / "profiles.xml", c.xml);
        ProfileList list(InFolder(base));
        ProfileList::LoadResult r = list.Load();
        EXPECT_EQ(Names(r), c.listed);
        EXPECT_EQ(r.autologinProfile, c.autologin);
    }
}

TEST(ProfileList, NamesThatFailTheCheckAreNotListedButStayInTheFile) {
    fs::path base = velmora::test::MakeTempDir();
    fs::create_directories(base / "2.30");
    const std::string xml =
        "<EMAP><PROFILE NAME=\"ok\"/><PROFILE NAME=\"../../etc\"/><PROFILE/><PROFILE NAME=\"a:b\"/></EMAP>";
    Write(base / "2.30" / "profiles.xml", xml);
    ProfileList list(InFolder(base));
    ProfileList::LoadResult r = list.Load();
    EXPECT_EQ(Names(r), std::vector<std::string>{"ok"});
    // A PROFILE without a NAME is reported as an empty name, in its place in the file order.
    EXPECT_EQ(r.refused, (std::vector<std::string>{"../../etc", "", "a:b"}));
    // Loading must not rewrite the file, or the refused entries would be lost.
    EXPECT_NE(Read(base / "2.30" / "profiles.xml").find("../../etc"), std::string::npos);
}

TEST(ProfileList, UnreadableListIsKeptBesideTheNewOne) {
    fs::path base = velmora::test::MakeTempDir();
    fs::path root = base / "2.30";
    fs::create_directories(root);
    // With the first name for a kept copy taken, the next one has to be used, which gives
    // profiles.xml.1.bad and leaves this older copy alone.
    Write(root / "profiles.xml.bad", "older");
    // The last tag is missing its closing bracket, so the text isn't well-formed although the name
    // in it can still be made out.
    const std::string broken = "<EMAP><PROFILE NAME=\"Head Office\"/";
    Write(root / "profiles.xml", broken);
    ProfileList list(InFolder(base));
    ProfileList::LoadResult r = list.Load();
    ASSERT_TRUE(r.keptAs);
    EXPECT_EQ(*r.keptAs, root / "profiles.xml.1.bad");
    EXPECT_FALSE(r.problem.empty());
    EXPECT_EQ(Read(*r.keptAs), broken);
    EXPECT_EQ(Read(root / "profiles.xml.bad"), "older");
    EXPECT_EQ(Read(root / "profiles.xml"), "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/></EMAP>");
    // A second load works on the new list in memory and has nothing to set aside.
    EXPECT_FALSE(list.Load().keptAs) << "told once";
}

// A list set aside as broken is made again from the folders that hold a
// profile: a server.xml, and a name the check lets through.
TEST(ProfileList, ABrokenListIsRebuiltFromTheProfileFolders) {
    fs::path base = velmora::test::MakeTempDir();
    fs::path root = base / "2.30";
    auto folder = [&](const std::string& name, bool server) {
        fs::create_directories(root / name);
        if (server) Write(root / name / "server.xml", "<CMS/>");
    };
    folder("Shop", true);
    folder("Head Office", true);
    folder("No server", false);
    // Has a server.xml, but its name fails the check, so it must stay off the list.
    folder("Trailing dot.", true);
    folder("~TempDirectory-4f2a", true);  // an import's staging folder
    // Here server.xml is itself a folder. Its mere presence doesn't make a profile; it has to be a
    // file.
    fs::create_directories(root / "Server folder" / "server.xml");
    fs::create_directories(base / "elsewhere");
    Write(base / "elsewhere" / "server.xml", "<CMS/>");
    // Two kinds of link must not count: a profile folder that is a link, and below it a real
    // folder whose server.xml is a link.
    fs::create_directory_symlink(base / "elsewhere", root / "Linked");
    folder("Linked server", false);
    fs::create_symlink(base / "elsewhere" / "server.xml", root / "Linked server" / "server.xml");
    const std::string broken = "<EMAP><PROFILE NAME=\"Shop\"/";
    Write(root / "profiles.xml", broken);

    ProfileList list(InFolder(base));
    ProfileList::LoadResult r = list.Load();
    ASSERT_TRUE(r.keptAs);
    EXPECT_EQ(Read(*r.keptAs), broken);
    // The broken text names just Shop, so Head Office must come from the folders. The result is in
    // name order, not in the order the folders were made.
    EXPECT_EQ(r.relisted, (std::vector<std::string>{"Head Office", "Shop"}));
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Head Office", "Shop"}));
    // A second object has no document in memory and has to read the file, which shows that the
    // rebuilt list was saved and isn't rebuilt again.
    ProfileList again(InFolder(base));
    ProfileList::LoadResult reread = again.Load();
    EXPECT_EQ(Names(reread), (std::vector<std::string>{"Head Office", "Shop"})) << "the new list was written";
    EXPECT_TRUE(reread.relisted.empty());
    EXPECT_FALSE(reread.keptAs);
}

// profiles.xml names every profile: one that could not be read whole, or
// not be set aside, is never replaced by a new list.
TEST(ProfileList, AListThatCannotBeReadOrSetAsideIsLeftAsItIs) {
    const std::string listed = "<EMAP><PROFILE NAME=\"Head Office\"/></EMAP>";
    struct Case {
        const char* name;
        std::string content;
        int keptCopies;  // kept copies already there: ".bad", ".1.bad", ...
    };
    const Case cases[] = {
        {"larger than any list is read", listed + std::string(cms::xml::kMaxDocumentBytes, ' '), 0},
        {"broken with no free name to keep it under", "<EMAP><PROFILE NAME=\"Head Office\"/", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path base = velmora::test::MakeTempDir();
        fs::path root = base / "2.30";
        fs::create_directories(root);
        Write(root / "profiles.xml", c.content);
        // Takes the names from profiles.xml.bad and profiles.xml.1.bad up to profiles.xml.999.bad,
        // 1000 in all, so no name is left for another copy.
        for (int n = 0; n < c.keptCopies; ++n) {
            Write(root / (n == 0 ? std::string("profiles.xml.bad") : "profiles.xml." + std::to_string(n) + ".bad"),
                  "kept " + std::to_string(n));
        }
        ProfileList list(InFolder(base));
        ProfileList::LoadResult r = list.Load();
        EXPECT_FALSE(r.keptAs);
        EXPECT_FALSE(r.problem.empty());
        EXPECT_TRUE(r.profiles.empty());
        // Without the refusal to save, a list with just "New" would replace a file that still
        // names Head Office.
        list.AddProfile("New");
        EXPECT_FALSE(list.Save());
        // Compares inside EXPECT_TRUE so that a failure doesn't print the whole text, which is
        // very long in the first row.
        EXPECT_TRUE(Read(root / "profiles.xml") == c.content) << "left as it was";
        EXPECT_EQ(Read(root / "profiles.xml.999.bad"), c.keptCopies ? "kept 999" : "");
    }
}

TEST(ProfileList, LaterLoadsUseTheDocumentInMemory) {
    fs::path base = velmora::test::MakeTempDir();
    ProfileList list(InFolder(base));
    list.Load();
    list.Parser()->AppendElement("PROFILE", "NAME", "Kept");
    // Changed behind the list's back after the first load. The second Load must return "Kept" from
    // memory and not "Other".
    Write(base / "2.30" / "profiles.xml", "<EMAP><PROFILE NAME=\"Other\"/></EMAP>");
    EXPECT_EQ(Names(list.Load()), std::vector<std::string>{"Kept"});
}

TEST(ProfileList, SaveAutologinAppendsOnceAndClears) {
    fs::path base = velmora::test::MakeTempDir();
    ProfileList list(InFolder(base));
    list.Load();
    list.Parser()->AppendElement("PROFILE", "NAME", "A");
    list.SaveAutologin("A", true, 1);
    EXPECT_TRUE(list.IsAutologinProfile("A"));
    EXPECT_EQ(list.AutologinType(), "1");
    list.Parser()->AppendElement("PROFILE", "NAME", "B");
    // Switching off blanks the profile and ignores the name "B", but still stores the type. The
    // existing element is reused, so it stays between A and B in the text below. The call also
    // writes the file, with no separate Save.
    list.SaveAutologin("B", false, 2);
    EXPECT_FALSE(list.IsAutologinProfile("A"));
    EXPECT_EQ(Read(base / "2.30" / "profiles.xml"),
              "<?xml version=\"1.0\"?><EMAP><GLOBALVALUE/><PROFILE NAME=\"A\"/>"
              "<autologin profile=\"\" type=\"2\"/><PROFILE NAME=\"B\"/></EMAP>");
}

TEST(ProfileList, AutologinLevelFromType) {
    struct Case {
        std::string type;
        std::optional<int> level;
    };
    // "1" and "+1" give level 1, while other whole numbers and empty text give 2. Text that isn't
    // entirely a number, such as "1x", gives no level instead of falling back to 2.
    const Case cases[] = {{"1", 1}, {"2", 2}, {"", 2}, {"0", 2}, {"3", 2}, {"-1", 2},
                          {"+1", 1}, {"x", std::nullopt}, {"1x", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(cms::AutologinLevelFromType(c.type), c.level);
    }
}

TEST(ProfileList, VersionsCompareNumericallyPartByPart) {
    EXPECT_GT(cms::CompareVersionText("2.10", "2.9"), 0);
    // The parts are whole numbers, not decimal fractions: 40 is greater than 4, although 2.40 and
    // 2.4 would be equal as decimals.
    EXPECT_GT(cms::CompareVersionText("2.40", "2.4"), 0);
    EXPECT_LT(cms::CompareVersionText("0.0", "2.30"), 0);
    EXPECT_LT(cms::CompareVersionText("1.99", "2.0"), 0);
    EXPECT_EQ(cms::CompareVersionText("2.30", "2.30"), 0);
    // Text without a number counts as zero, and a missing part counts as zero too, so "3" equals
    // "3.0".
    EXPECT_EQ(cms::CompareVersionText("junk", "0.0"), 0);
    EXPECT_EQ(cms::CompareVersionText("3", "3.0"), 0);
}

TEST(ProfileList, OlderStoredVersionTriggersCarryOverAndIsRecordedOnSuccess) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // nullopt: none stored
        bool migrateOk;
        std::optional<std::string> asked;   // what the carry-over was given
        std::string recorded;               // "CMS Version" afterwards
    };
    // With nothing stored the callback gets "0.0". "2.4" is older than "2.30" because 4 is less
    // than 30. An equal or newer version calls nothing, and 2.40 isn't lowered to 2.30.
    const Case cases[] = {
        {"none stored", std::nullopt, true, "0.0", "2.30"},
        {"older minor", "2.4", true, "2.4", "2.30"},
        {"same", "2.30", true, std::nullopt, "2.30"},
        {"newer", "2.40", true, std::nullopt, "2.40"},
        {"failed carry-over is not recorded", "2.20", false, "2.20", "2.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RegistryKey key;
        ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, "SOFTWARE\\DVR\\DVR\\Velmora200"));
        // The key is shared by the rows, so the value left by the row before has to go first.
        key.DeleteValue("CMS Version");
        if (c.stored) key.WriteString("CMS Version", *c.stored);
        std::optional<std::string> asked;
        ProfileList::Options o = InFolder(velmora::test::MakeTempDir());
        // Captures by reference are fine here because asked and the row are declared before the
        // list and so outlive it.
        o.migrate = [&](const std::string& stored) {
            asked = stored;
            // When this is false the stored version stays at 2.20, which still compares as older
            // than 2.30.
            return c.migrateOk;
        };
        ProfileList list(o);
        list.Load();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(GetStoredCmsVersion(), c.recorded.empty() ? "0.0" : c.recorded);
    }
}

// InFolder sets no migrate callback. Recording 2.30 regardless would make a later start see equal
// versions and skip the carry-over.
TEST(ProfileList, WithoutCarryOverNothingIsRecorded) {
    ProfileList list(InFolder(velmora::test::MakeTempDir()));
    list.Load();
    EXPECT_EQ(GetStoredCmsVersion(), "0.0");
}

}  // namespace
