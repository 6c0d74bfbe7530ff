#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 0777;
}

}  // namespace

TEST(AtomicFile, ReplacesContentAndRestrictsPermissions) {
    fs::path dir = velmora::test::MakeTempDir();
    fs::path f = dir / "server.xml";
    ASSERT_TRUE(platform::WriteFileAtomic(f, "old"));
    ASSERT_TRUE(platform::WriteFileAtomic(f, "new content"));
    EXPECT_EQ(platform::ReadFileBytes(f).value(), "new content");
    EXPECT_EQ(ModeOf(f), 0600u);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryFile) {
    fs::path dir = velmora::test::MakeTempDir();
    // A folder in the way makes the final rename fail, for root too.
    fs::path target = dir / "in-the-way";
    fs::create_directory(target);
    ASSERT_TRUE(platform::WriteFileAtomic(target / "inner", "precious"));
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomic(target, "lost?", 0600, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::ReadFileBytes(target / "inner").value(), "precious");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, AppendCreatesPrivatelyAddsAtTheEndAndReportsAFailure) {
    fs::path dir = velmora::test::MakeTempDir();
    fs::path log = dir / "alarm.log";
    ASSERT_TRUE(platform::AppendToFile(log, "one\n"));
    ASSERT_TRUE(platform::AppendToFile(log, "two\n"));
    EXPECT_EQ(platform::ReadFileBytes(log).value(), "one\ntwo\n");
    EXPECT_EQ(ModeOf(log), 0600u);
    std::string error;
    EXPECT_FALSE(platform::AppendToFile(dir / "missing" / "alarm.log", "x", 0600, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadRefusesMissingAndOversizedFiles) {
    fs::path dir = velmora::test::MakeTempDir();
    std::string error;
    EXPECT_FALSE(platform::ReadFileBytes(dir / "none", 10, &error).has_value());
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "big", std::string(11, 'x')));
    EXPECT_FALSE(platform::ReadFileBytes(dir / "big", 10).has_value());
    EXPECT_TRUE(platform::ReadFileBytes(dir / "big", 11).has_value());
}

TEST(AppPaths, FollowXdgFoldersAndArePrivate) {
    const std::string& root = velmora::test::TestHomeRoot();
    EXPECT_EQ(platform::VelmoraConfigDir(), fs::path(root) / "config" / "Velmora");
    EXPECT_EQ(platform::VelmoraDataDir(), fs::path(root) / "data" / "Velmora");
    EXPECT_EQ(platform::LockDir(), fs::path(root) / "runtime" / "velmora-locks");
    EXPECT_EQ(ModeOf(platform::VelmoraDataDir()), 0700u);
    EXPECT_EQ(ModeOf(platform::LockDir()), 0700u);
}
