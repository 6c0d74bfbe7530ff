/*
 * Checks how configuration text and the profile list record are read and written. The first two
 * tests feed good and malformed strings to the parsers, the UTF-8 cutter and Base64. The last
 * turns a profile into its fixed-size image and back, then tries an image full of garbage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libcms/config/Base64.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigText.h"
#include "libcms/config/ProfileInfo.h"

TEST(ConfigText, ParseConfigVersion) {
    struct Case {
        const char* text;
        int32_t number;
    };
    // The number is major * 100 + minor, so "2.3" gives 203, not 230. Empty parts are skipped
    // ("..2..5" is 205), signs count (300 - 1 = 299), no parts at all give -1, and too large a
    // value stops at INT32_MAX.
    const std::vector<Case> cases = {
        {"Velmora-2.30", 230}, {"Velmora-2.3", 203}, {"1.83", 183},      {"Velmora-3.00", 300},
        {"", -1},              {"Velmora-", -1},     {"...", -1},        {"..2..5", 205},
        {"Velmora-2", 200},    {"abc", 0},           {"Velmora- 2.x", 200}, {"a-b-1.5", 5},
        {"-1.5", 105},         {"Velmora-+3.-1", 299}, {"Velmora-99999999999.1", 2147483647},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ParseConfigVersion(k.text), k.number) << '"' << k.text << '"';
    }
}

TEST(ConfigText, DecimalNumbersAndCuts) {
    EXPECT_EQ(cms::ParseDecimal(" -42 "), -42);
    EXPECT_EQ(cms::ParseDecimal("+7"), 7);
    EXPECT_EQ(cms::ParseDecimal("-2147483648"), INT32_MIN);
    for (const char* bad : {"", " ", "-", "1x", "0x10", "2147483648", "1 2", "1.0"}) {
        EXPECT_FALSE(cms::ParseDecimal(bad).has_value()) << bad;
    }
    EXPECT_EQ(cms::LeadingDecimal("12abc"), 12);
    EXPECT_EQ(cms::LeadingDecimal(" -3,"), -3);
    EXPECT_EQ(cms::LeadingDecimal("x1"), 0);

    const std::string euro = "\xE2\x82\xAC";  // three bytes
    // Four bytes would split the three-byte character, so it is dropped whole.
    EXPECT_EQ(cms::CutUtf8("ab" + euro, 4), "ab");
    EXPECT_EQ(cms::CutUtf8("ab" + euro, 5), "ab" + euro);
    EXPECT_EQ(cms::CutUtf8("abc", 0), "");

    // The explicit length is needed because the data starts with a NUL.
    EXPECT_EQ(cms::Base64Decode(cms::Base64Encode(std::string("\0\1\2\3\xff", 5))).value(),
              std::string("\0\1\2\3\xff", 5));
    for (const char* bad : {"abc", "ab=c", "a===", "ab c", "=AAA"}) {
        EXPECT_FALSE(cms::Base64Decode(bad).has_value()) << bad;
    }
}

TEST(ProfileInfo, ImageHasTheListFileLayout) {
    PROFILE_INFO info;
    info.VERSION = "Velmora-2.30";
    info.PROFILE_NAME = "Site \xC3\xA9";
    info.ADMIN_PASSWD = std::string(120, 'a');  // cut to the field
    info.USER_PASSWD = "u";
    info.AUTO_LOGIN = 2;
    cms::ProfileInfoImage img = cms::ProfileInfoToImage(info);
    // Text fields start at 0, 16, 116 and 216; the number takes the four bytes from 320.
    ASSERT_EQ(img.size(), 324u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.data())), "Velmora-2.30");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(img.data() + 16)), "Site \xC3\xA9");
    EXPECT_EQ(img[116 + 98], 'a');
    EXPECT_EQ(img[116 + 99], 0);
    EXPECT_EQ(img[216], 'u');
    EXPECT_EQ(img[320], 2);
    EXPECT_EQ(img[321] | img[322] | img[323] | img[316], 0);

    auto back = cms::ProfileInfoFromImage(img.data(), img.size()).value();
    // The 120 characters were cut to 99 plus a NUL, so the expected value is shortened likewise.
    info.ADMIN_PASSWD.resize(99);
    EXPECT_EQ(back, info);

    // Fields without their NUL and a negative number come back within bounds.
    cms::ProfileInfoImage full;
    full.fill('z');
    full[320] = 0xff, full[321] = 0xff, full[322] = 0xff, full[323] = 0xff;
    auto odd = cms::ProfileInfoFromImage(full.data(), full.size()).value();
    EXPECT_EQ(odd.VERSION, std::string(15, 'z'));
    EXPECT_EQ(odd.USER_PASSWD, std::string(99, 'z'));
    EXPECT_EQ(odd.AUTO_LOGIN, -1);
    EXPECT_FALSE(cms::ProfileInfoFromImage(full.data(), 323).has_value());
}
