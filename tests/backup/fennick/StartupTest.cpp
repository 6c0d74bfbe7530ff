// The command line's rules and the Run entry's file.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include <filesystem>

#include "backup/console/StartupRules.h"
#include "platform/Autostart.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using fennick::RunMode;

namespace {

// The words debug and view must match in case and stand alone. A backup file is recognised by its
// name in any case, after either kind of slash, and may be followed by more arguments. An empty
// argument is not the same as none: it ends the run, while an empty list starts the window.
TEST(StartupRules, TheCommandLineDecidesTheRun) {
    struct Case {
        std::vector<std::string> arguments;
        RunMode mode;
    };
    const std::vector<Case> cases = {
        {{}, RunMode::kInteractive},
        {{"debug"}, RunMode::kDebug},
        {{"view"}, RunMode::kView},
        {{"/srv/backup/Gate/FILESTA.BDB"}, RunMode::kView},
        {{"C:\\backup\\Gate\\filesta.Bdb", "more"}, RunMode::kView},
        {{"DEBUG"}, RunMode::kEnd},
        {{"View"}, RunMode::kEnd},
        {{"debug", "x"}, RunMode::kEnd},
        {{"x"}, RunMode::kEnd},
        {{"filesta.bdbx"}, RunMode::kEnd},
        {{""}, RunMode::kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fennick::RawCommandLine(c.arguments));
        EXPECT_EQ(fennick::ClassifyCommandLine(c.arguments), c.mode);
    }
}

TEST(Autostart, TheEntryStartsTheProgramByItsQuotedPath) {
    const fs::path folder = fs::path(velmora::test::MakeTempDir("autostart")) / "autostart";
    platform::Autostart entry("Fennick", folder);
    // An empty string means that the folder can be used but holds no entry; nullopt is kept for a
    // folder that cannot be used.
    EXPECT_EQ(entry.ReadExec(), "") << "no entry yet";
    // The second path holds a blank and the four characters that need a backslash inside double
    // quotes.
    for (const std::string program : {"/opt/velmora/bin/fennick", "/home/a b/$HOME/\"x\"/back\\slash`/fennick"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(entry.Write(program));
        EXPECT_TRUE(entry.Present());
        std::string expected = "\"";
        for (char c : program) {
            // For example, $HOME must come back as \$HOME, while the blank stays as it is,
            // protected by the quotes alone.
            if (c == '"' || c == '`' || c == '$' || c == '\\') expected += '\\';
            expected += c;
        }
        expected += '"';
        EXPECT_EQ(entry.ReadExec(), expected);
    }
    EXPECT_TRUE(entry.Remove());
    EXPECT_FALSE(entry.Present());
    EXPECT_TRUE(entry.Remove()) << "removing no entry is no failure";
}

TEST(Autostart, AFolderThatCannotBeWrittenIsAKeyThatCannotBeOpened) {
    const fs::path temp = fs::path(velmora::test::MakeTempDir("autostart"));
    // A folder below a plain file cannot be made, not even by root; a folder
    // without write permission stops everyone else.
    std::ofstream(temp / "config") << "x";
    struct Case {
        const char* name;
        fs::path folder;
        bool readOnly;
    };
    const Case cases[] = {{"below a file", temp / "config" / "autostart", false},
                          {"read-only", temp / "locked" / "autostart", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readOnly) {
            // Permission bits do not stop root, so this case would fail there for no fault of the
            // class.
            if (::geteuid() == 0) continue;  // root writes any folder
            fs::create_directories(c.folder);
            // Made first, locked second. The folder can still be listed, yet reading the entry
            // must give nullopt too: the lack of write permission alone counts as a key that
            // cannot be opened.
            fs::permissions(c.folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        platform::Autostart entry("Fennick", c.folder);
        EXPECT_EQ(entry.ReadExec(), std::nullopt);
        EXPECT_FALSE(entry.Write("/opt/fennick"));
        EXPECT_FALSE(entry.Remove());
        // Gives the permissions back, so the temporary folder is left in a normal state.
        if (c.readOnly) fs::permissions(c.folder, fs::perms::owner_all);
    }
}

}  // namespace
