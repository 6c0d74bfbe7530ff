/*
 * Feeds sample names to CheckProfileName and compares the one problem it reports with the expected
 * one, then checks how ProfileFolder and ProfileLockName build a path and a lock name from a
 * profile name. The cases are independent of each other and touch no files, since the paths are
 * only computed and compared.
 */
#include <gtest/gtest.h>

#include "libcms/profiles/ProfileName.h"

using cms::ProfileNameProblem;

namespace {

TEST(ProfileName, CheckTable) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, so that the "nul" row can carry its zero byte with
        // an explicit length of 3.
        std::string text;
        ProfileNameProblem want;
    };
    // Some rows break several rules and so fix which one wins: "../x" starts with a dot but
    // reports the slash, and "." reports its trailing end, not its leading one. The limit counts
    // characters, not bytes: fifty two-byte letters are 100 bytes and still pass.
    const Case cases[] = {
        {"plain", "Head Office", ProfileNameProblem::kNone},
        {"inner dots and blanks", "a.b c", ProfileNameProblem::kNone},
        {"utf8", "Büro Köln", ProfileNameProblem::kNone},
        {"fifty characters", std::string(50, 'x'), ProfileNameProblem::kNone},
        {"fifty two-byte characters", [] { std::string s; for (int i = 0; i < 50; ++i) s += "é"; return s; }(),
         ProfileNameProblem::kNone},
        {"fifty-one characters", std::string(51, 'x'), ProfileNameProblem::kTooLong},
        {"empty", "", ProfileNameProblem::kEmpty},
        {"dot", ".", ProfileNameProblem::kTrailingBlank},
        {"dot dot", "..", ProfileNameProblem::kTrailingBlank},
        {"leading dot", ".hidden", ProfileNameProblem::kLeadingBlank},
        {"leading blank", " a", ProfileNameProblem::kLeadingBlank},
        {"trailing blank", "a ", ProfileNameProblem::kTrailingBlank},
        {"trailing dot", "a.", ProfileNameProblem::kTrailingBlank},
        {"slash", "a/b", ProfileNameProblem::kForbiddenCharacter},
        {"parent path", "../x", ProfileNameProblem::kForbiddenCharacter},
        {"backslash", "a\\b", ProfileNameProblem::kForbiddenCharacter},
        {"colon", "c:", ProfileNameProblem::kForbiddenCharacter},
        {"star question quote", "a*?\"", ProfileNameProblem::kForbiddenCharacter},
        {"angle and bar", "<a>|", ProfileNameProblem::kForbiddenCharacter},
        {"newline", "a\nb", ProfileNameProblem::kControlCharacter},
        {"nul", std::string("a\0b", 3), ProfileNameProblem::kControlCharacter},
        {"delete", "a\x7f", ProfileNameProblem::kControlCharacter},
        {"broken utf8", "a\xc3", ProfileNameProblem::kControlCharacter},
        {"overlong utf8 slash", "a\xc0\xaf", ProfileNameProblem::kControlCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cms::CheckProfileName(c.text), c.want);
    }
}

TEST(ProfileName, FolderStaysDirectlyInsideTheRoot) {
    std::filesystem::path root = "/data/Velmora/2.30";
    EXPECT_EQ(cms::ProfileFolder(root, "Site A"), root / "Site A");
    EXPECT_EQ(cms::ProfileFolder("/data/Velmora/2.30/", "Site A"), root / "Site A");
    EXPECT_FALSE(cms::ProfileFolder("", "Site A")) << "no root, no folder";
    // Joining a path with an absolute one such as "/etc" would drop the root altogether, and
    // "a/../../b" would climb to /data/Velmora/b, so these must give no folder at all.
    for (const char* bad : {"..", "../etc", "/etc", "a/../../b", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cms::ProfileFolder(root, bad));
    }
    EXPECT_EQ(cms::ProfileLockName("Site A"), "PROFILESite A");
}

}  // namespace
