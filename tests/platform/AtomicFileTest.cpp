/*
 * Checks that atomic writes, appends and limited reads either do their whole job or report
 * failure, and that the application's folders are private to the user. The file tests work in a
 * fresh temporary folder and count its entries to find leftover temporary files. The folder tests
 * compare paths with the test home and check the permission bits. The last one needs a child
 * process, because it has to give up its user identity and run without the home variables.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "ChildProcessSupport.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Keeps only the permission bits. If stat fails, the zeroed struct makes the result 0, which
// matches none of the expected modes.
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
    // The file inside keeps the folder from being empty and serves as proof that the failed write
    // did not touch it.
    ASSERT_TRUE(platform::WriteFileAtomic(target / "inner", "precious"));
    std::string error;
    EXPECT_FALSE(platform::WriteFileAtomic(target, "lost?", 0600, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::ReadFileBytes(target / "inner").value(), "precious");
    // The iterator does not descend, so the blocking folder is the one entry; a leftover temporary
    // file beside it would make two.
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
    // The parent folder does not exist and appending does not create it, so the call has to fail
    // with a message.
    EXPECT_FALSE(platform::AppendToFile(dir / "missing" / "alarm.log", "x", 0600, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadRefusesMissingAndOversizedFiles) {
    fs::path dir = velmora::test::MakeTempDir();
    std::string error;
    EXPECT_FALSE(platform::ReadFileBytes(dir / "none", 10, &error).has_value());
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "big", std::string(11, 'x')));
    // The limit is inclusive: 11 bytes are refused at a limit of 10, not cut to fit, and read at a
    // limit of 11.
    EXPECT_FALSE(platform::ReadFileBytes(dir / "big", 10).has_value());
    EXPECT_TRUE(platform::ReadFileBytes(dir / "big", 11).has_value());
}

TEST(AppPaths, FollowXdgFoldersAndArePrivate) {
    const std::string& root = velmora::test::TestHomeRoot();
    EXPECT_EQ(platform::VelmoraConfigDir(), fs::path(root) / "config" / "Velmora");
    EXPECT_EQ(platform::VelmoraDataDir(), fs::path(root) / "data" / "Velmora");
    EXPECT_EQ(platform::LockDir(), fs::path(root) / "runtime" / "velmora-locks");
    // Nothing here creates these folders, so they must already exist when the getters return.
    EXPECT_EQ(ModeOf(platform::VelmoraDataDir()), 0700u);
    EXPECT_EQ(ModeOf(platform::LockDir()), 0700u);
}

// A folder of ours is private whatever it was before; one that another user
// made for us is not used at all.
TEST(AppPaths, ExistingFoldersAreTightenedOrRefused) {
    const fs::path config = fs::path(velmora::test::TestHomeRoot()) / "config" / "Velmora";
    fs::create_directories(config);
    // Unlike the mode given when creating a folder, chmod ignores the umask, so the folder
    // certainly starts out too open.
    ASSERT_EQ(::chmod(config.c_str(), 0755), 0);
    EXPECT_EQ(platform::VelmoraConfigDir(), config);
    EXPECT_EQ(ModeOf(config), 0700u);
    EXPECT_EQ(platform::UserFolderProblem(), "");

    // Placed after the tightening checks so that those still run for an ordinary user.
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    const fs::path data = fs::path(velmora::test::TestHomeRoot()) / "data" / "Velmora";
    fs::create_directories(data);
    ASSERT_EQ(::chown(data.c_str(), 54321, 54321), 0);
    fs::path refused = platform::VelmoraDataDir();
    EXPECT_NE(refused, data);
    // A refused folder still yields a path, but one that cannot be created or filled, so callers
    // that build on it fail instead of writing elsewhere.
    EXPECT_FALSE(platform::EnsurePrivateDir(refused / "2.30"));
    EXPECT_NE(platform::UserFolderProblem().find("belongs to another user"), std::string::npos)
        << platform::UserFolderProblem();
}

// Without any home folder nothing may land in a folder other users share:
// the folders cannot be used, and the reason is there to show.
TEST(AppPaths, NoHomeFolderIsAnErrorNotASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "a user without an account entry needs root";
    // The child inherits its environment when it starts, so the variables must be gone before
    // StartChild.
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    auto child = StartChild({"user-folders", "54321"});
    ASSERT_TRUE(child->waitForFinished(30000));
    ASSERT_EQ(child->exitCode(), 0);
    QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split('\n');
    // The child prints the configuration folder first and the problem text second.
    ASSERT_GE(lines.size(), 2);
    EXPECT_FALSE(lines[0].startsWith(QString::fromStdString(fs::temp_directory_path().string()))) << lines[0].toStdString();
    // This runs in the parent, so even root must be unable to create the folder.
    EXPECT_FALSE(platform::EnsurePrivateDir(lines[0].toStdString()));
    EXPECT_TRUE(lines[1].contains("no home folder")) << lines[1].toStdString();
}
