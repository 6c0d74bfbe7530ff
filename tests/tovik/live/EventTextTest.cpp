/*
 * Checks ParseEventText, which turns the text of one log element into an EVENT_LOG_TEXT holding a
 * type, a source, the log type as written and the content. Each test lists its texts in a table,
 * partly built through Element, and compares the result row by row under the row's name. The first
 * test covers recognised words and their fallbacks, the second what gets a text refused, the third
 * where a long content is cut. Rows do not affect each other, since each parses into a fresh
 * output.
 */
#include <gtest/gtest.h>

#include <string>

#include "tovik/live/EventText.h"

using tovik::ParseEventText;

namespace {

// The arguments go in unescaped, so a double quote inside one would close its attribute early. The
// time stamp is fixed, and no field compared in these tests depends on it.
std::string Element(const std::string& logType, const std::string& eventType, const std::string& content) {
    return "<log log_type=\"" + logType + "\" timestamp=\"1700000000.250\" event_type=\"" + eventType + "\" content=\"" +
           content + "\" />\n";
}

}  // namespace

TEST(EventText, ReadsTheWordsOfBothLanguagesAndFallsBackForOthers) {
    struct Case {
        const char* name;
        std::string text;
        EVENT_TYPE type;
        EVENT_SOURCE_TYPE source;
        std::string logType;
        std::string content;
    };
    // logType keeps the word as written even when it is not recognised: "Notice" gives EVENT_ERROR
    // but stays "Notice", and lower-case "disk" gives HX_SYSTEM. The literals after \xFF and \xBD
    // are split because the hex escape would otherwise swallow the following b as one more digit.
    const Case cases[] = {
        {"English", Element("Warn", "Disk", "Disk 1 is full"), EVENT_WARNING, HX_DISK, "Warn", "Disk 1 is full"},
        {"Traditional Chinese", Element("\xE8\xB3\x87\xE8\xA8\x8A", "\xE8\xAD\xA6\xE5\xA0\xB1", "x"), EVENT_INFO, HX_ALARM,
         "\xE8\xB3\x87\xE8\xA8\x8A", "x"},
        {"time-stamp error in Chinese",
         Element("\xE6\x99\x82\xE9\x96\x93\xE6\x88\xB3\xE8\xA8\x98\xE9\x8C\xAF\xE8\xAA\xA4", "\xE7\x84\xA1", ""),
         EVENTERROR_TIMESTAMP, HX_NONE, "\xE6\x99\x82\xE9\x96\x93\xE6\x88\xB3\xE8\xA8\x98\xE9\x8C\xAF\xE8\xAA\xA4", ""},
        {"POS has no Chinese word", Element("Info", "POS", "till 3"), EVENT_INFO, HX_POS, "Info", "till 3"},
        {"recording file", Element("Error", "Recording file", "c"), EVENT_ERROR, HX_RECORDING_FILE, "Error", "c"},
        {"unknown log type is an error", Element("Notice", "Device", "c"), EVENT_ERROR, HX_DEVICE, "Notice", "c"},
        {"words compare exactly", Element("warn", "disk", "c"), EVENT_ERROR, HX_SYSTEM, "warn", "c"},
        {"blanks between the parts are optional",
         "<log  log_type=\"Info\"timestamp=\"1.2\"  event_type=\"Extended\"content=\"c\"/>", EVENT_INFO, HX_EXT, "Info", "c"},
        {"the text ends at its first zero byte", Element("Info", "System", "c") + std::string(3, '\0') + "junk", EVENT_INFO,
         HX_SYSTEM, "Info", "c"},
        {"invalid UTF-8 is replaced", Element("Info", "System", "a\xFF" "b"), EVENT_INFO, HX_SYSTEM, "Info",
         "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EVENT_LOG_TEXT out;
        ASSERT_TRUE(ParseEventText(c.text, out));
        EXPECT_EQ(out.type, c.type);
        EXPECT_EQ(out.source, c.source);
        EXPECT_EQ(out.logType, c.logType);
        EXPECT_EQ(out.content, c.content);
    }
}

TEST(EventText, DropsTextsWithoutAllFiveValues) {
    // The two limits act differently. A log type of 99 bytes is read and one of 100 gets the whole
    // text refused, while a content of 200 bytes is still accepted because it is shortened
    // instead.
    const std::string long99(99, 't');
    const std::string long199(199, 'c');
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    const Case cases[] = {
        {"complete", Element("Info", "System", "c"), true},
        {"missing content", "<log log_type=\"Info\" timestamp=\"1.2\" event_type=\"System\" />\n", false},
        {"missing event type", "<log log_type=\"Info\" timestamp=\"1.2\" content=\"c\" />\n", false},
        {"time stamp without fraction", "<log log_type=\"Info\" timestamp=\"12\" event_type=\"System\" content=\"c\" />", false},
        {"attributes out of order", "<log timestamp=\"1.2\" log_type=\"Info\" event_type=\"System\" content=\"c\" />", false},
        {"another element", "<event log_type=\"Info\" timestamp=\"1.2\" event_type=\"System\" content=\"c\" />", false},
        {"content without its closing quote", "<log log_type=\"Info\" timestamp=\"1.2\" event_type=\"System\" content=\"c", false},
        {"log type of 99 bytes", Element(long99, "System", "c"), true},
        {"log type of 100 bytes", Element(long99 + "t", "System", "c"), false},
        {"content of 199 bytes", Element("Info", "System", long199), true},
        {"content of 200 bytes", Element("Info", "System", long199 + "c"), true},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EVENT_LOG_TEXT out;
        // A marker that must survive a refused text: a failed parse may not leave half its result
        // in the caller's content.
        out.content = "untouched";
        EXPECT_EQ(ParseEventText(c.text, out), c.read);
        if (!c.read) {
            EXPECT_EQ(out.content, "untouched");
        }
    }
}

TEST(EventText, CutsALongContentAfterItsLastWholeCharacterWithin199Bytes) {
    struct Case {
        const char* name;
        std::string content;
        std::string kept;
    };
    std::string chinese;  // 100 characters of 3 bytes
    // 300 bytes in all. 66 characters fill 198 bytes, and byte 199 would be the first of the 67th,
    // so 198 bytes are kept.
    for (int i = 0; i < 100; ++i) chinese += "\xE7\xA3\x81";
    std::string mixed = "a";  // one byte, then 4-byte characters across the limit
    // 1 + 49 * 4 = 197 bytes fit; the fiftieth 4-byte character would end at byte 201 and is
    // dropped whole.
    for (int i = 0; i < 60; ++i) mixed += "\xF0\x9F\x93\xB7";
    std::string replaced;
    // The limit applies after replacement: 150 bad bytes would fit as they came, but they become
    // 450, of which 66 replacement characters or 198 bytes stay.
    for (int i = 0; i < 150; ++i) replaced += "\xEF\xBF\xBD";
    const Case cases[] = {
        {"300 bytes of 3-byte characters", chinese, chinese.substr(0, 198)},
        {"a character across the limit", mixed, mixed.substr(0, 197)},
        {"200 single bytes", std::string(200, 'c'), std::string(199, 'c')},
        // Each byte that is no UTF-8 reads as a three-byte replacement character.
        {"150 bytes that are no UTF-8", std::string(150, '\xFF'), replaced.substr(0, 198)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EVENT_LOG_TEXT out;
        ASSERT_TRUE(ParseEventText(Element("Warn", "Disk", c.content), out));
        EXPECT_EQ(out.content, c.kept);
        EXPECT_LE(out.content.size(), 199u);
        EXPECT_EQ(out.type, EVENT_WARNING);
    }
}
