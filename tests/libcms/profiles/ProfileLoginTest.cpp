/*
 * Tests the decisions made before a profile is opened: whether the free disk space suffices,
 * whether a folder's server.xml yields passwords, which access level a typed password gives, and
 * which kind of auto-login a LIST_ file holds. Access level 1 is read-write, 2 is read-only and 0
 * means no match. Files are written to a temporary folder and read back through the library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "libcms/config/ProfilePassword.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/ProfileLogin.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::FreeSpaceVerdict;
using cms::PasswordRead;

namespace {

constexpr std::int64_t kMiB = 1048576;

TEST(ProfileLogin, FreeSpaceThresholds) {
    struct Case {
        std::int64_t bytes;
        FreeSpaceVerdict want;
    };
    // Both limits belong to the better verdict: exactly 1000 MiB, or 1048576000 bytes, is low and
    // one byte less is refused; exactly 5000 MiB is enough. Zero means unknown and not a full
    // disk.
    const Case cases[] = {
        {0, FreeSpaceVerdict::kUnknown},
        {1, FreeSpaceVerdict::kRefused},
        {999 * kMiB, FreeSpaceVerdict::kRefused},
        {1000 * kMiB - 1, FreeSpaceVerdict::kRefused},
        {1000 * kMiB, FreeSpaceVerdict::kLow},
        {4999 * kMiB, FreeSpaceVerdict::kLow},
        {5000 * kMiB - 1, FreeSpaceVerdict::kLow},
        {5000 * kMiB, FreeSpaceVerdict::kEnough},
        {std::int64_t{1} << 50, FreeSpaceVerdict::kEnough},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(cms::JudgeFreeSpace(c.bytes), c.want);
    }
}

TEST(ProfileLogin, PasswordsOfAProfileFolder) {
    fs::path folder = velmora::test::MakeTempDir();
    auto config = std::make_unique<CMS_CONFIG>();

    EXPECT_EQ(cms::ReadProfilePasswords(folder, config.get()), PasswordRead::kNoProfile);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // read. It is well-formed XML with a different root element, which counts as no profile,
    // whereas the cut-off text below is a failure with an error set.
    std::ofstream(folder / "server.xml") << "<?xml version=\"1.0\"?><EMAP/>";
    EXPECT_EQ(cms::ReadProfilePasswords(folder, config.get()), PasswordRead::kNoProfile);
    std::ofstream(folder / "server.xml") << "<PROFILE";
    cms::ConfigError error;
    EXPECT_EQ(cms::ReadProfilePasswords(folder, config.get(), &error), PasswordRead::kFailed);
    EXPECT_TRUE(error.IsError());

    config->HEADER.VERSION = "Velmora-2.30";
    config->HEADER.ADMIN_PASSWD = *cms::HashProfilePassword("rw", 1000);
    config->HEADER.USER_PASSWD = *cms::HashProfilePassword("ro", 1000);
    ASSERT_TRUE(SaveDataToXml((folder / "server.xml").string(), config.get()));
    // Clears the passwords set above, so that the levels checked below can come just from the
    // file.
    config->HEADER = {};
    ASSERT_EQ(cms::ReadProfilePasswords(folder, config.get()), PasswordRead::kRead);
    EXPECT_EQ(cms::AccessLevelForPassword("rw", config->HEADER), 1);
    EXPECT_EQ(cms::AccessLevelForPassword("ro", config->HEADER), 2);
    EXPECT_EQ(cms::AccessLevelForPassword("RW", config->HEADER), 0);
    // An empty entry opens nothing here, since both stored passwords are set.
    EXPECT_EQ(cms::AccessLevelForPassword("", config->HEADER), 0);
}

TEST(ProfileLogin, EmptyStoredPasswordsOpenWithAnEmptyEntryReadWriteFirst) {
    PROFILE_INFO header;
    // Both stored passwords are empty and would match; the read-write one is tried first, so the
    // level is 1 and not 2.
    EXPECT_EQ(cms::AccessLevelForPassword("", header), 1);
    EXPECT_EQ(cms::AccessLevelForPassword("x", header), 0);
    header.USER_PASSWD = "view";  // an older file's clear text
    EXPECT_EQ(cms::AccessLevelForPassword("view", header), 2);
}

TEST(ProfileLogin, ListFileKinds) {
    fs::path root = velmora::test::MakeTempDir();
    // Builds the path directly, without the name check, so that it can also write the file outside
    // the root used further down.
    auto write = [&](const std::string& name, const std::string& version, int kind) {
        PROFILE_INFO info;
        info.VERSION = version;
        info.PROFILE_NAME = name;
        info.AUTO_LOGIN = kind;
        cms::ProfileInfoImage image = cms::ProfileInfoToImage(info);
        std::ofstream(root / ("LIST_" + name + ".cfg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), image.size());
    };
    write("one", "2.30", 1);
    write("two", "2.30", 2);
    // An unknown kind in a file of the right version gives 0, no auto-login. A file of another
    // version, a short one or a missing one gives -1.
    write("odd", "2.30", 7);
    write("old", "2.20", 1);
    // Starts with the right version text but is far shorter than a full image, so it must be
    // rejected on its length.
    std::ofstream(root / "LIST_short.cfg") << "2.30";
    EXPECT_EQ(cms::ListFilePath(root, "one"), root / "LIST_one.cfg");
    EXPECT_EQ(cms::ListFileAutologinKind(root, "one", "2.30"), 1);
    EXPECT_EQ(cms::ListFileAutologinKind(root, "two", "2.30"), 2);
    EXPECT_EQ(cms::ListFileAutologinKind(root, "odd", "2.30"), 0);
    EXPECT_EQ(cms::ListFileAutologinKind(root, "old", "2.30"), -1);
    EXPECT_EQ(cms::ListFileAutologinKind(root, "short", "2.30"), -1);
    EXPECT_EQ(cms::ListFileAutologinKind(root, "missing", "2.30"), -1);
    ASSERT_TRUE(cms::ReadListFile(root, "two"));
    EXPECT_EQ(cms::ReadListFile(root, "two")->PROFILE_NAME, "two");
    EXPECT_FALSE(cms::ReadListFile(root, "short"));

    // A name that fails the profile-name check reads nothing, not even a
    // file its path would reach beside the root.
    fs::create_directory(root / "LIST_in");
    write("in/../../escaped", "2.30", 2);
    // Without this file the checks below would pass simply because there was nothing to read.
    ASSERT_TRUE(fs::exists(root.parent_path() / "escaped.cfg"));
    for (const char* bad : {"in/../../escaped", "", ".."}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cms::ListFilePath(root, bad));
        EXPECT_EQ(cms::ListFileAutologinKind(root, bad, "2.30"), -1);
        EXPECT_FALSE(cms::ReadListFile(root, bad));
    }
    EXPECT_FALSE(cms::ListFilePath("", "one")) << "no root, no file";
}

}  // namespace
