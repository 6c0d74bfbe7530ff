/*
 * These are table-like checks of the text helpers below the HTTP client: encoding a string for a
 * URL, finding one header in a raw response, and splitting header text into names and values.
 */
#include <gtest/gtest.h>

#include "platform/http/HttpHeaders.h"
#include "platform/http/PercentEncode.h"

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Encoding goes byte by byte with upper-case digits, so a UTF-8 character of three bytes
    // becomes three escapes.
    const Case cases[] = {
        {"eng", "eng"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"x/y?z#", "x%2Fy%3Fz%23"},
        {"\r\n", "%0D%0A"},
        {"\xE8\xB3\x87", "%E8%B3%87"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::PercentEncode(c.in), c.out) << c.in;
}

TEST(HttpHeaders, FindsTheFirstHeaderWithoutRegardToCase) {
    const std::string raw =
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nRIZOD-Result:  309 \r\nrizod-result: 1\r\nEmpty:\r\n\r\n";
    // The first of two equal names wins, and the blanks around 309 are removed.
    EXPECT_EQ(platform::FindHeaderValue(raw, "rizod-RESULT"), "309");
    EXPECT_EQ(platform::FindHeaderValue(raw, "Empty"), "");
    EXPECT_EQ(platform::FindHeaderValue(raw, "HTTP/1.1 200 OK"), std::nullopt);
    EXPECT_EQ(platform::FindHeaderValue(raw, "Missing"), std::nullopt);
    EXPECT_EQ(platform::FindHeaderValue("", "Missing"), std::nullopt);
}

TEST(HttpHeaders, ParsesHeaderTextLineByLine) {
    // Blank lines are skipped, so three headers remain. Values keep their leading blank or tab,
    // unlike those from FindHeaderValue.
    auto lines = platform::ParseHeaderLines("\nA: 1\r\nB:\t2\n\nC:\n");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].name, "A");
    EXPECT_EQ((*lines)[0].value, " 1");
    EXPECT_EQ((*lines)[1].value, "\t2");
    EXPECT_EQ((*lines)[2].value, "");
    std::string error;
    EXPECT_FALSE(platform::ParseHeaderLines("A: 1\n: 2\n", &error));
    // Lines are counted from 1, so the bad second line is reported as 2.
    EXPECT_EQ(error, "header line 2: empty name");
}
