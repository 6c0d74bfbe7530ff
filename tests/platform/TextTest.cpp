#include <gtest/gtest.h>

#include "platform/TextFormat.h"
#include "platform/TextTable.h"

using platform::FormatText;

TEST(FormatText, FillsMatchingArguments) {
    struct Case {
        const char* format;
        std::initializer_list<platform::TextArg> args;
        const char* out;
    } cases[] = {
        {"Velmora %s (%s)", {"2.30R0001", std::string("2024-01-01")}, "Velmora 2.30R0001 (2024-01-01)"},
        {"%s-%s", {"Velmora", "2.30"}, "Velmora-2.30"},
        {"100%% of %d", {7}, "100% of 7"},
        {"[%5.2f|%-4d|%04x|%X|%+d]", {3.14159, 12, 255, 48879u, 5}, "[ 3.14|12  |00ff|BEEF|+5]"},
        {"%d %u %x", {-1, -1, -1}, "-1 4294967295 ffffffff"},
        {"%ld|%lld|%I64u", {1LL << 40, 1LL << 40, 1ULL << 40}, "0|1099511627776|1099511627776"},
        {"%hd %hhu", {70000, 300}, "4464 44"},
        {"%c%c", {'O', 75}, "OK"},
        {"%.3s|%S|%8s", {"abcdef", "wide", "r"}, "abc|wide|       r"},
        {"%f %g", {2, 0.5f}, "2.000000 0.5"},
        {"no conversions", {}, "no conversions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        bool ok = false;
        EXPECT_EQ(FormatText(c.format, c.args, &ok), c.out);
        EXPECT_TRUE(ok);
    }
}

TEST(FormatText, GivesTheFormatBackWhenArgumentsDoNotFit) {
    struct Case {
        const char* format;
        std::initializer_list<platform::TextArg> args;
    } cases[] = {
        {"%s", {5}},          {"%d", {"five"}},   {"%d %d", {1}},        {"%d", {1, 2}},
        {"%n", {1}},          {"%p", {1}},        {"trailing %", {}},    {"%*d", {4, 1}},
        {"%9999d", {1}},      {"%.9999f", {1.0}}, {"%f", {"x"}},         {"%c", {2.5}},
        {"%s %s %s", {"a"}},  {"%", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        bool ok = true;
        EXPECT_EQ(FormatText(c.format, c.args, &ok), c.format);
        EXPECT_FALSE(ok);
    }
}

TEST(TextTable, LooksUpByFormAndLanguageWithEnglishAsFallback) {
    platform::RegisterTexts("TFORM_Sample", {{"IDS_3", "No Permission to open registry,press okay to close"},
                                             {"IDS_50", "Velmora"},
                                             {"IDS_7", "Profile %s  has %d DVRs"}});
    platform::RegisterTexts("TFORM_Sample", {{"IDS_50", "Velmora (fr)"}}, 5);
    platform::RegisterTexts("TFORM_Other", {{"IDS_50", "Other"}});

    EXPECT_EQ(platform::LookupText("TFORM_Sample", "IDS_3"), "No Permission to open registry,press okay to close");
    EXPECT_EQ(platform::LookupText("TFORM_Sample", "IDS_50", 5), "Velmora (fr)");
    for (int language : {1, 2, 10, 0, 11, -1}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(platform::LookupText("TFORM_Sample", "IDS_50", language), "Velmora");
    }
    EXPECT_EQ(platform::LookupText("TFORM_Other", "IDS_50"), "Other") << "each form has its own table";
    EXPECT_EQ(platform::LookupText("TFORM_Sample", "IDS_999"), "IDS_999");
    EXPECT_EQ(platform::LookupText("TFORM_Nowhere", "IDS_1"), "IDS_1");

    platform::FormTexts texts("TFORM_Sample");
    EXPECT_EQ(texts.Format("IDS_7", {"Site A", 3}), "Profile Site A  has 3 DVRs") << "double blanks stay";
    EXPECT_EQ(texts.Format("IDS_7", {3, "Site A"}), "Profile %s  has %d DVRs");
    texts.SetLanguage(5);
    EXPECT_EQ(texts.q("IDS_50"), QStringLiteral("Velmora (fr)"));
}
