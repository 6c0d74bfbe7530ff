/*
 * Gives the config tests temporary directories, text file reading and writing, and a look at file
 * permissions.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace config_test {

inline std::filesystem::path NewDir() { return velmora::test::MakeTempDir("profile"); }

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    ASSERT_TRUE(platform::WriteFileAtomic(path, text));
}

inline std::string ReadText(const std::filesystem::path& path) {
    // An unreadable file gives this marker, so a comparison fails with a visible reason.
    return platform::ReadFileBytes(path).value_or("<missing>");
}

inline unsigned ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Drops the file type bits, leaving permissions such as 0600.
    return st.st_mode & 0777;
}

}  // namespace config_test
