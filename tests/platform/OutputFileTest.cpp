#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/OutputFile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Restores the process's umask when a test ends.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

}  // namespace

// An export replaces its target only once it is whole; until then, and when
// it is dropped or cannot take the name, the target holds what it held.
TEST(OutputFile, TheTargetChangesOnlyWhenTheFileIsWhole) {
    Umask mask(022);
    const fs::path dir = velmora::test::MakeTempDir();
    const fs::path target = dir / "export.avi";
    ASSERT_TRUE(platform::WriteOutputFile(target, "old"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the permissions of any new file";

    {
        platform::OutputFile out(target);
        ASSERT_TRUE(out.Create());
        EXPECT_EQ(out.TempPath().parent_path(), dir);
        EXPECT_TRUE(platform::IsWriteLeftoverName(out.TempPath().filename().string())) << out.TempPath();
        EXPECT_EQ(out.TempPath().filename().string().rfind(".export.avi.tmp-", 0), 0u);
        ASSERT_EQ(::write(out.Descriptor(), "new", 3), 3);
        EXPECT_EQ(platform::ReadFileBytes(target).value(), "old");
        // Dropped: by the destructor.
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"export.avi"});
    EXPECT_EQ(platform::ReadFileBytes(target).value(), "old");

    platform::OutputFile out(target);
    ASSERT_TRUE(out.Create());
    ASSERT_EQ(::write(out.Descriptor(), "new", 3), 3);
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(platform::ReadFileBytes(target).value(), "new");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"export.avi"});

    // A folder in the way: the name cannot be taken, the temporary stays for
    // another name.
    const fs::path busy = dir / "busy";
    fs::create_directories(busy / "inside");
    platform::OutputFile blocked(busy);
    ASSERT_TRUE(blocked.Create());
    std::string why;
    EXPECT_FALSE(blocked.Commit(&why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
    EXPECT_TRUE(blocked.CommitAs(dir / "busy-incomplete"));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"busy", "busy-incomplete", "export.avi"}));

    EXPECT_FALSE(platform::OutputFile(dir / "missing" / "x.avi").Create(&why));
    EXPECT_FALSE(why.empty());
}

TEST(OutputFile, SameFileFollowsLinksOfEitherKind) {
    const fs::path dir = velmora::test::MakeTempDir();
    const fs::path file = dir / "a.vq5";
    ASSERT_TRUE(platform::WriteOutputFile(file, "recording"));
    ASSERT_TRUE(platform::WriteOutputFile(dir / "b.vq5", "recording"));
    fs::create_symlink("a.vq5", dir / "soft.avi");
    fs::create_hard_link(file, dir / "hard.avi");
    fs::create_directory(dir / "sub");
    struct Case {
        const char* name;
        fs::path other;
        bool same;
    } cases[] = {
        {"the same path", file, true},
        {"another spelling of it", dir / "sub" / ".." / "a.vq5", true},
        {"a symbolic link to it", dir / "soft.avi", true},
        {"a hard link to it", dir / "hard.avi", true},
        {"another file of the same content", dir / "b.vq5", false},
        {"a path holding nothing", dir / "new.avi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::IsSameFile(file, c.other), c.same);
        EXPECT_EQ(platform::IsSameFile(c.other, file), c.same);
    }
}
