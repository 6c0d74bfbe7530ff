/*
 * Checks three small helpers: turning version text into a comparable number, resolving a host name
 * to IPv4 text, and converting between UTF-8 and wide text. Narrow and wide forms are run on the
 * same inputs, so the two must agree. The tests share no state. The host name tests use loopback
 * names and a name the resolver refuses, so they need no network, but the machine must resolve
 * localhost.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tovik/util/HostName.h"
#include "tovik/util/TextConvert.h"
#include "tovik/util/VersionText.h"

TEST(VersionTextToNumber, ReadsMajorTimesHundredPlusMinor) {
    struct Case {
        const char* text;
        int number;
    };
    // Each number is major * 100 + minor: "6.43" gives 6 * 100 + 43 = 643, and "-1.5" gives -100 +
    // 5 = -95. Because minor is added as a plain number, "1.2" is 102 and not 120; the text "1.3"
    // is the exception.
    const Case cases[] = {
        {"1.3", 130},       // the one text read as 1.30
        {"1.30", 130},
        {"1.2", 102},
        {"1.5", 105},
        {"6.43", 643},
        {"7.43", 743},
        {"7", 700},
        {"1.3.9", 103},     // only "1.3" alone counts as 1.30
        {"5.61.2", 561},    // further parts are ignored
        {"1.", 100},
        {".5", 500},        // dots before the first part count for nothing
        {"...", 0},
        {"", 0},
        {"abc", 0},
        {"v7.30", 30},      // a first part without digits reads as 0
        {" 7.30", 730},
        {"-1.5", -95},
        {"123456789012345.99", INT_MAX},  // cut at 15 characters, saturated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionTextToNumber(c.text), c.number) << c.text;
        // Widening byte by byte is correct here because the texts are plain ASCII; other text
        // would need a real conversion.
        std::wstring wide(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(VersionTextToNumberW(wide.c_str()), c.number) << c.text;
    }
    EXPECT_EQ(VersionTextToNumber(nullptr), 0);
    EXPECT_EQ(VersionTextToNumberW(nullptr), 0);
}

TEST(ConvertHostName, ResolvesOrSaysWhyNot) {
    char buffer[255];
    // The marker is overwritten by the first successful lookup; it is set again further down,
    // where a failure must leave the buffer alone.
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(ConvertHostName("127.0.0.1", buffer, sizeof buffer), CONVERT_HOSTNAME_RESOLVED);
    EXPECT_STREQ(buffer, "127.0.0.1");
    // The expected text is the IPv4 loopback, so an answer of ::1 for localhost would fail here.
    EXPECT_EQ(ConvertHostName("localhost", buffer, sizeof buffer), CONVERT_HOSTNAME_RESOLVED);
    EXPECT_STREQ(buffer, "127.0.0.1");

    EXPECT_EQ(ConvertHostName(nullptr, buffer, sizeof buffer), CONVERT_HOSTNAME_NOHOST);
    EXPECT_EQ(ConvertHostName("", buffer, sizeof buffer), CONVERT_HOSTNAME_NOHOST);
    // A missing output buffer is reported with the same code as a missing name, even though the
    // name itself is good.
    EXPECT_EQ(ConvertHostName("localhost", nullptr, 10), CONVERT_HOSTNAME_NOHOST);

    // A label longer than 63 characters is refused by the resolver itself,
    // so the lookup fails without asking any name server.
    std::strcpy(buffer, "untouched");
    const std::string unresolvable = std::string(70, 'a') + ".example";
    EXPECT_EQ(ConvertHostName(unresolvable.c_str(), buffer, sizeof buffer), CONVERT_HOSTNAME_FAILED);
    EXPECT_STREQ(buffer, "untouched");

    // An address that does not fit is a failed lookup, not a half-written one.
    char small[9];
    EXPECT_EQ(ConvertHostName("127.0.0.1", small, sizeof small), CONVERT_HOSTNAME_FAILED);
    char exact[10];
    EXPECT_EQ(ConvertHostName("127.0.0.1", exact, sizeof exact), CONVERT_HOSTNAME_RESOLVED);

    wchar_t wide[512];
    EXPECT_EQ(ConvertHostNameW(L"localhost", wide, 512), CONVERT_HOSTNAME_RESOLVED);
    EXPECT_STREQ(wide, L"127.0.0.1");
    EXPECT_EQ(ConvertHostNameW(L"", wide, 512), CONVERT_HOSTNAME_NOHOST);
    const std::wstring wideUnresolvable(unresolvable.begin(), unresolvable.end());
    EXPECT_EQ(ConvertHostNameW(wideUnresolvable.c_str(), wide, 512), CONVERT_HOSTNAME_FAILED);
}

struct TextCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

TEST(TextConvert, ConvertsUtf8AndWideText) {
    const TextCase cases[] = {
        {"empty", "", L""},
        {"ascii", "Lobby 1", L"Lobby 1"},
        {"two-byte", "caf\xC3\xA9", L"caf\u00E9"},
        {"Traditional Chinese", "\xE8\xB3\x87\xE8\xA8\x8A", L"\u8CC7\u8A0A"},
        {"outside the basic plane", "\xF0\x9F\x98\x80", L"\U0001F600"},
    };
    // These texts are valid Unicode, so they must survive both directions unchanged.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
    }
    // A null pointer converts to empty text instead of being read.
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
}

TEST(TextConvert, ReplacesWhatIsNotUnicode) {
    // The number of U+FFFD marks matters. A three-byte sequence that is cut short or encodes a
    // forbidden value becomes one mark, while C0 AF becomes two, because C0 can start nothing and
    // AF is then a stray byte.
    const TextCase cases[] = {
        {"stray continuation byte", "a\x80" "b", L"a\uFFFDb"},
        {"invalid lead byte", "\xFF", L"\uFFFD"},
        {"sequence cut short", "\xE8\xB3", L"\uFFFD"},
        {"cut short before ascii", "\xE8\xB3x", L"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", L"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", L"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD"},
    };
    // Checked in one direction, since U+FFFD no longer tells which bytes it replaced.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
    // A lone surrogate and a value above U+10FFFF each become EF BF BD, which is U+FFFD in UTF-8.
    // The test needs a 32-bit wchar_t: in 16 bits 0x110000 would be cut to 0 and end the text
    // early.
    const wchar_t bad[] = {L'a', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), 0};
    EXPECT_EQ(WideToUtf8(bad), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}
