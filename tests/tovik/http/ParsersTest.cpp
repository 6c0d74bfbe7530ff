/*
 * Feeds the reply parsers literal texts and checks the returned flag together with what each
 * parser leaves in its output, in many cases after a failure too. Most tests walk a table of named
 * cases with a fresh output for each, and SCOPED_TRACE tells which case went wrong. Product
 * composes product replies, DatesOf flattens a date map into one comparable string, and OneDate
 * supplies a map with one known hour that the hour and minute tests overwrite, extend or expect
 * untouched. The last test checks how the reply buffer grows, ends its text and keeps its limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "tovik/http/DvrParsers.h"
#include "tovik/http/ReplyBuffer.h"

namespace {

// The fragments are pasted in unescaped, so a case can drop an attribute or a whole element by
// passing less text. The qaxil element stands beside dvr, not inside it.
std::string Product(const std::string& dvrAttributes, const std::string& dvrChildren, const std::string& qaxil) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><supervision><dvr " + dvrAttributes + ">" + dvrChildren + "</dvr>" +
           qaxil + "</supervision>";
}

// Version 1.41 is expected as 141. A case that uses this element and still expects 0 shows that
// the parser gave up before it stored the version.
const std::string kQaxil141 = "<qaxil version=\"1.41\"><user type=\"admin\"/></qaxil>";

TEST(ParseProductInfo, TableOfReplies) {
    // The values after ok are compared for failing cases too, so they pin down how far parsing
    // got. With channel="4" and no version, for example, 4 is already stored while the firmware
    // and MAC texts are still empty.
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int api;
        int channels;
        std::string firmware;
        std::string mac;
        int doCount;
    };
    // The cases that write their own attributes leave out product and some of them still succeed,
    // so the parser does not insist on it.
    const std::string base = "product=\"kp\" version=\"2.30.01\" channel=\"16\"";
    // An absent ethernet element gives the all-zero MAC text, but one without its mac attribute
    // fails the reply. Channel counts are stored before they are judged: 2048 and -1 are refused
    // and still show up in the output. The cut at 60 characters falls inside the dvr tag: 38 for
    // the declaration, 13 for the root tag, 5 for "<dvr " and the first 4 letters of product.
    const Case cases[] = {
        {"without ethernet", Product(base, "", kQaxil141), true, 141, 16, "2.30.01", "00:00:00:00:00:00", 0},
        {"with ethernet", Product(base, "<ethernet mac=\"00:1C:2D:3E:4F:50\"/>", kQaxil141), true, 141, 16, "2.30.01",
         "00:1C:2D:3E:4F:50", 0},
        {"ethernet without mac", Product(base, "<ethernet/>", kQaxil141), false, 0, 16, "2.30.01", "", 0},
        {"DO count from the last pair",
         Product(base, "<dido><pair di=\"1\" do=\"1\"/><pair di=\"2\" do=\"4\"/></dido>", kQaxil141), true, 141, 16,
         "2.30.01", "00:00:00:00:00:00", 4},
        {"last pair without do", Product(base, "<dido><pair di=\"1\" do=\"3\"/><pair di=\"2\"/></dido>", kQaxil141), true,
         141, 16, "2.30.01", "00:00:00:00:00:00", 0},
        {"dido without pairs", Product(base, "<dido/>", kQaxil141), true, 141, 16, "2.30.01", "00:00:00:00:00:00", 0},
        {"dido ending in a comment", Product(base, "<dido><pair do=\"2\"/><!-- end --></dido>", kQaxil141), false, 0, 16,
         "2.30.01", "00:00:00:00:00:00", 0},
        {"2047 channels", Product("version=\"1\" channel=\"2047\"", "", kQaxil141), true, 141, 2047, "1",
         "00:00:00:00:00:00", 0},
        {"2048 channels", Product("version=\"1\" channel=\"2048\"", "", kQaxil141), false, 141, 2048, "1",
         "00:00:00:00:00:00", 0},
        {"negative channels", Product("version=\"1\" channel=\"-1\"", "", kQaxil141), false, 141, -1, "1",
         "00:00:00:00:00:00", 0},
        {"channel text", Product("version=\"1\" channel=\"many\"", "", kQaxil141), true, 141, 0, "1",
         "00:00:00:00:00:00", 0},
        {"dvr without channel", Product("version=\"1\"", "", kQaxil141), false, 0, 0, "", "", 0},
        {"dvr without version", Product("channel=\"4\"", "", kQaxil141), false, 0, 4, "", "", 0},
        {"empty firmware version", Product("version=\"\" channel=\"4\"", "", kQaxil141), false, 141, 4, "",
         "00:00:00:00:00:00", 0},
        {"API 1.3 counts as 130", Product(base, "", "<qaxil version=\"1.3\"/>"), true, 130, 16, "2.30.01",
         "00:00:00:00:00:00", 0},
        {"qaxil without version", Product(base, "", "<qaxil/>"), false, 0, 16, "2.30.01", "00:00:00:00:00:00", 0},
        {"no qaxil", Product(base, "", ""), false, 0, 16, "2.30.01", "00:00:00:00:00:00", 0},
        {"no dvr", "<supervision>" + kQaxil141 + "</supervision>", false, 141, 0, "", "", 0},
        {"not XML", "productinfo", false, 0, 0, "", "", 0},
        {"two roots", Product(base, "", kQaxil141) + "<supervision/>", false, 0, 0, "", "", 0},
        {"cut short", Product(base, "", kQaxil141).substr(0, 60), false, 0, 0, "", "", 0},
    };
    // EXPECT is used throughout, so a wrong flag does not hide the field values that would explain
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DVR_PRODUCT_INFO info;
        // No case expects 99, so a parser that left the old count in place would fail here. Even
        // the text that is not XML has to bring it back to 0.
        info.doCount = 99;
        EXPECT_EQ(ParseProductInfo(c.text, info), c.ok);
        EXPECT_EQ(info.apiVersion, c.api);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(info.firmwareVersion, c.firmware);
        EXPECT_EQ(info.macAddress, c.mac);
        EXPECT_EQ(info.doCount, c.doCount);
    }
}

TEST(ParseProductInfo, BoundsTheTextsItKeeps) {
    DVR_PRODUCT_INFO info;
    // An overlong version is cut, not refused: of these 100000 digits the first 255 characters are
    // kept and the parse still succeeds.
    const std::string longVersion(100000, '9');
    EXPECT_TRUE(ParseProductInfo(Product("version=\"" + longVersion + "\" channel=\"1\"", "", kQaxil141), info));
    EXPECT_EQ(info.firmwareVersion.size(), 255u);
}

TEST(ParseDateAndTimeText, AcceptOnlyTheirShapes) {
    // A refused text has to leave the default date alone, which is why the failing rows expect
    // zeros.
    struct DateCase {
        std::string text;
        bool ok;
        int year, month, day;
    };
    // The length picks the shape: ten characters need dashes and digits in place, six are read as
    // two-digit year, month and day with 2000 added, so 090510 becomes 2009, 5, 10. Length is
    // counted in characters: the escaped text has 18 bytes but six characters of three bytes each,
    // and its unreadable numbers count as 0. Eight characters fit neither shape.
    const DateCase dates[] = {
        {"2009-05-01", true, 2009, 5, 1},
        {"090510", true, 2009, 5, 10},
        {"ab0510", true, 2000, 5, 10},  // six characters are not checked for digits
        {"\xE8\xB3\x87\xE8\xA8\x8A\xE8\xB3\x87\xE8\xA8\x8A\xE8\xB3\x87\xE8\xA8\x8A", true, 2000, 0, 0},
        {"2009/05/01", false, 0, 0, 0},
        {"2009-5-01", false, 0, 0, 0},
        {"2009-0a-01", false, 0, 0, 0},
        {"20090501", false, 0, 0, 0},
        {"09051", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.text);
        TIMEMAP_DATE date;
        EXPECT_EQ(ParseDateText(c.text, date), c.ok);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }

    struct TimeCase {
        std::string text;
        bool ok;
        int hour, minute;
    };
    // Five characters with a colon in the middle are required, so a one-digit hour or a
    // three-digit one is refused instead of being read leniently.
    const TimeCase times[] = {
        {"08:00", true, 8, 0}, {"23:59", true, 23, 59}, {"9:00", false, 0, 0},
        {"08:0a", false, 0, 0}, {"08-00", false, 0, 0}, {"008:00", false, 0, 0},
    };
    for (const TimeCase& c : times) {
        SCOPED_TRACE(c.text);
        TIMEMAP_HOUR hour;
        EXPECT_EQ(ParseTimeText(c.text, hour), c.ok);
        EXPECT_EQ(hour.hour, c.hour);
        EXPECT_EQ(hour.minute, c.minute);
    }
}

// "2009-05-02,2009-05-01|-|2009-05-10": the dates of each camera, "-" for none.
std::string DatesOf(const TIMEMAP_LIST& map) {
    std::string out;
    for (std::size_t c = 0; c < map.size(); ++c) {
        if (c) out += "|";
        if (map[c].dates.empty()) out += "-";
        for (std::size_t d = 0; d < map[c].dates.size(); ++d) {
            // A date of this form takes ten characters and the terminator; snprintf would cut
            // anything wider than the array.
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", map[c].dates[d].year, map[c].dates[d].month,
                          map[c].dates[d].day);
            // One side must be a std::string, because two character pointers cannot be added. The
            // first date has d equal to 0 and gets no comma.
            out += (d ? "," : "") + std::string(text);
        }
    }
    return out;
}

TEST(ParseLegacyDateList, TableOfReplies) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::string dates;
    };
    // A marker such as [3] selects the camera for the dates that follow, counted from 1. Each date
    // goes in front of those already there, so 2009-05-01 followed by 2009-05-02 comes out with
    // the later one first. Cameras 1 to 16 are accepted, and one bad marker fails the whole reply
    // even after good dates.
    const Case cases[] = {
        {"markers and dates", "[1]~2009-05-01~2009-05-02@[3]#090510", true, "2009-05-02,2009-05-01|-|2009-05-10"},
        {"runs of separators", "~~[2]@@#2009-05-01~#@2009-05-03~", true, "-|2009-05-03,2009-05-01"},
        {"dates before the first marker", "2009-05-01~[1]~2009-05-02", true, "2009-05-02"},
        {"texts that are no date", "[1]~2009-05-01~No~2009/05/02", true, "2009-05-01"},
        {"a camera named twice", "[1]~2009-05-01~[2]~2009-05-02~[1]~2009-05-03", true,
         "2009-05-03,2009-05-01|2009-05-02"},
        {"marker number not checked for digits", "[2x]~2009-05-01", true, "-|2009-05-01"},
        {"camera 16", "[16]~2009-05-01", true, "-|-|-|-|-|-|-|-|-|-|-|-|-|-|-|2009-05-01"},
        {"no marker", "2009-05-01", true, "-"},
        {"empty reply", "", true, "-"},
        {"camera 0", "[1]~2009-05-01~[0]", false, ""},
        {"camera 17", "[17]~2009-05-01", false, ""},
        {"empty marker", "[]~2009-05-01", false, ""},
        {"marker without its bracket", "[3~2009-05-01", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with five entries to show that the parser resizes it: an empty reply
        // expects a single "-", where five leftover entries would give five.
        TIMEMAP_LIST map(5);
        ASSERT_EQ(ParseLegacyDateList(c.text, map), c.ok);
        // After a failure the map's contents are left open, so only the flag is compared.
        if (c.ok) {
            EXPECT_EQ(DatesOf(map), c.dates);
        }
    }
    TIMEMAP_LIST map;
    ASSERT_TRUE(ParseLegacyDateList("[1]~2009-05-01@[3]~090510", map));
    // Markers count from 1 but the stored camera number counts from 0: [3] lands at index 2 with
    // camera 2, and the unnamed camera between them still gets an entry.
    EXPECT_EQ(map[0].camera, 0);
    EXPECT_EQ(map[2].camera, 2);
}

TEST(ParseTimemapDates, TableOfReplies) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::string dates;  // of the first three entries
    };
    // Here camera numbers count from 0 and dates keep the order of the reply, unlike in the legacy
    // list. A child counts by its name attribute, whatever its tag: a name that is no date is
    // skipped, a missing one fails the reply. Numbers 0 to 63 are valid.
    const Case cases[] = {
        {"dates by camera number",
         "<supervision><cam no=\"2\"><date name=\"2009-05-01\"/><date name=\"090502\"/></cam>"
         "<cam no=\"0\"><date name=\"2009-05-03\"/></cam></supervision>",
         true, "2009-05-03|-|2009-05-01,2009-05-02"},
        {"no date and other children", "<supervision><cam no=\"1\"><d name=\"later\"/>text<d name=\"2009-05-04\"/></cam></supervision>",
         true, "-|2009-05-04|-"},
        {"no cam", "<supervision/>", true, "-|-|-"},
        {"not XML: read as no dates", "Not Found", true, "-|-|-"},
        {"camera 63", "<supervision><cam no=\"63\"><date name=\"2009-05-01\"/></cam></supervision>", true, "-|-|-"},
        {"camera 64", "<supervision><cam no=\"64\"><date name=\"2009-05-01\"/></cam></supervision>", false, ""},
        {"negative camera", "<supervision><cam no=\"-1\"/></supervision>", false, ""},
        {"cam without no", "<supervision><cam><date name=\"2009-05-01\"/></cam></supervision>", false, ""},
        {"child without name",
         "<supervision><cam no=\"0\"><date name=\"2009-05-01\"/><date/></cam></supervision>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIMEMAP_LIST map;
        ASSERT_EQ(ParseTimemapDates(c.text, map), c.ok);
        // This stands before the skip for failing cases because the list must have its 64 entries
        // even when the reply is refused.
        EXPECT_EQ(map.size(), 64u);
        if (!c.ok) continue;
        // Only the first three entries are spelled out in the table, so the other 61 are dropped
        // before comparing.
        map.resize(3);
        EXPECT_EQ(DatesOf(map), c.dates);
    }
    // Camera 63 lies beyond the three entries compared above, so its date is looked up here
    // directly.
    TIMEMAP_LIST map;
    ASSERT_TRUE(ParseTimemapDates("<supervision><cam no=\"63\"><date name=\"2009-05-01\"/></cam></supervision>", map));
    EXPECT_EQ(map[63].camera, 63);
    EXPECT_EQ(map[63].dates.size(), 1u);
}

// The single hour is 7:00 with daylight "out" and minute map "x", values that let a test see
// whether the entry was replaced, kept or changed.
TIMEMAP_LIST OneDate() {
    TIMEMAP_LIST map(1);
    map[0].dates.resize(1);
    map[0].dates[0].hours.push_back({7, 0, "out", "x"});
    return map;
}

TEST(ParseHourLists, LegacyReplacesAndXmlAppends) {
    TIMEMAP_LIST map = OneDate();
    // Splitting at # gives 08:00, 09:00, an empty text, 9:00 and 08:3. The last three are not
    // valid times and are passed over without failing the reply, and the 7:00 entry is gone, so
    // two hours remain.
    ASSERT_TRUE(ParseLegacyHourList("08:00#09:00##9:00#08:3", 0, 0, map));
    const auto* hours = &map[0].dates[0].hours;
    ASSERT_EQ(hours->size(), 2u);
    EXPECT_EQ((*hours)[0].hour, 8);
    EXPECT_EQ((*hours)[1].hour, 9);
    // The legacy text carries nothing but times, so "out" and an empty minute map are what the
    // parser fills in itself.
    EXPECT_EQ((*hours)[1].daylight, "out");
    EXPECT_EQ((*hours)[1].minuteMap, "");

    // A reply without a single valid time still succeeds and empties the hours, so the two read
    // before must not survive.
    ASSERT_TRUE(ParseLegacyHourList("No Record", 0, 0, map));
    EXPECT_TRUE(map[0].dates[0].hours.empty());

    map = OneDate();
    // The assignment above replaced the dates that the pointer led into, so it has to be taken
    // again before use.
    hours = &map[0].dates[0].hours;
    const std::string sixty(60, '0');
    ASSERT_TRUE(ParseTimemapHours("<supervision><hour no=\"0\" time=\"5\" min=\"" + sixty +
                                      "\" daylight=\"in\"/><hour time=\"06\" min=\"12\" daylight=\"out\"/></supervision>",
                                  0, 0, map));
    ASSERT_EQ(hours->size(), 3u);  // the hour read before stays
    EXPECT_EQ((*hours)[1].hour, 5);
    EXPECT_EQ((*hours)[1].minute, 0);
    EXPECT_EQ((*hours)[1].minuteMap, sixty);  // an all-zero map is kept here
    EXPECT_EQ((*hours)[1].daylight, "in");
    EXPECT_EQ((*hours)[2].hour, 6);

    // The second hour lacks daylight and fails the call, but the first was already appended and is
    // not taken back: three hours become four.
    EXPECT_FALSE(ParseTimemapHours("<supervision><hour time=\"8\" min=\"1\" daylight=\"out\"/><hour time=\"9\" min=\"1\"/>"
                                   "</supervision>",
                                   0, 0, map));
    EXPECT_EQ(hours->size(), 4u);
    // Text that is not XML counts as a reply without hours, so it succeeds and adds nothing.
    EXPECT_TRUE(ParseTimemapHours("no hours today", 0, 0, map));
    EXPECT_EQ(hours->size(), 4u);
}

TEST(ParseHourLists, RefuseIndexesOutsideTheMap) {
    TIMEMAP_LIST map = OneDate();
    // Each pair has one index just outside the map and the other valid, so a check missing for
    // either index would show.
    for (auto [camera, date] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
        // The four pairs give 10, 1, -10 and -1, so the number in a failure message identifies the
        // pair.
        SCOPED_TRACE(camera * 10 + date);
        EXPECT_FALSE(ParseLegacyHourList("08:00", camera, date, map));
        EXPECT_FALSE(ParseTimemapHours("<supervision/>", camera, date, map));
        EXPECT_FALSE(SetLegacyMinuteMap(camera, "xyz", date, 0, map));
    }
    EXPECT_FALSE(SetLegacyMinuteMap(0, "xyz", 0, 1, map));
    EXPECT_FALSE(SetLegacyMinuteMap(0, "xyz", 0, -1, map));
    // The refused calls must not have written anything, so the hour and its map are still those of
    // OneDate.
    EXPECT_EQ(map[0].dates[0].hours.size(), 1u);
    EXPECT_EQ(map[0].dates[0].hours[0].minuteMap, "x");
}

TEST(SetLegacyMinuteMap, StoresTheMapReversed) {
    TIMEMAP_LIST map = OneDate();
    ASSERT_TRUE(SetLegacyMinuteMap(0, "xyz", 0, 0, map));
    EXPECT_EQ(map[0].dates[0].hours[0].minuteMap, "zyx");
    // The order is reversed by characters, not bytes: the three bytes in the middle stay together,
    // since turning them round would break the UTF-8 text. The literal is split because b is a hex
    // digit and would otherwise be read as part of the escape before it.
    ASSERT_TRUE(SetLegacyMinuteMap(0, "a\xE8\xB3\x87" "b", 0, 0, map));
    EXPECT_EQ(map[0].dates[0].hours[0].minuteMap, "b\xE8\xB3\x87" "a");
}

TEST(ParsePtzStatus, TableOfReplies) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // Initialised in the order channel, enable, presetCount, autopan, which differs from the
        // order of the attributes in the replies.
        PTZ_STATUS_INFO expected;
    };
    // Both elements are optional, but one that is present needs both its attributes. They are
    // stored together or not at all: enable="1" without a channel leaves enable at 0, and
    // preset="8" without autopan leaves presetCount at 0, while a status read earlier stays.
    const Case cases[] = {
        {"status and capabilities",
         "<ptz><status enable=\"1\" channel=\"3\"/><capabilities preset=\"16\" autopan=\"1\"/></ptz>", true, {3, 1, 16, 1}},
        {"only status", "<ptz><status enable=\"0\" channel=\"2\"/></ptz>", true, {2, 0, 0, 0}},
        {"neither", "<ptz/>", true, {-1, 0, 0, 0}},
        {"max_preset is not read here", "<ptz><capabilities max_preset=\"8\" autopan=\"1\"/></ptz>", false, {-1, 0, 0, 0}},
        {"capabilities without autopan", "<ptz><status enable=\"1\" channel=\"3\"/><capabilities preset=\"8\"/></ptz>",
         false, {3, 1, 0, 0}},
        {"status without channel", "<ptz><status enable=\"1\"/></ptz>", false, {-1, 0, 0, 0}},
        {"not XML", "ptz", false, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTZ_STATUS_INFO info;
        EXPECT_EQ(ParsePtzStatus(c.text, info), c.ok);
        EXPECT_EQ(info.channel, c.expected.channel);
        EXPECT_EQ(info.enable, c.expected.enable);
        EXPECT_EQ(info.presetCount, c.expected.presetCount);
        EXPECT_EQ(info.autopan, c.expected.autopan);
    }
}

TEST(ParseLogMessage, TableOfReplies) {
    struct Case {
        const char* name;
        std::string attributes;
        bool ok;
        EVENT_TYPE type;
        EVENT_SOURCE_TYPE source;
        std::string logType;
        std::string content;
    };
    // The failing rows show the order of reading: log type first, then event type, then content,
    // each stored before the next is looked for. Event words are matched with their case, and an
    // unmatched one falls back to HX_SYSTEM, whereas a missing one leaves HX_NONE. An empty
    // content is accepted, a missing one is not.
    const Case cases[] = {
        {"English words", "log_type=\"Warn\" event_type=\"Disk\" content=\"Disk 1 full\"", true, EVENT_WARNING, HX_DISK,
         "Warn", "Disk 1 full"},
        {"Traditional Chinese words",
         "log_type=\"\xE8\xAD\xA6\xE5\x91\x8A\" event_type=\"\xE7\xA3\x81\xE7\xA2\x9F\" content=\"x\"", true, EVENT_WARNING,
         HX_DISK, "\xE8\xAD\xA6\xE5\x91\x8A", "x"},
        {"event type in lower case", "log_type=\"Warn\" event_type=\"disk\" content=\"x\"", true, EVENT_WARNING, HX_SYSTEM,
         "Warn", "x"},
        {"unknown log type keeps the preset", "log_type=\"Notice\" event_type=\"POS\" content=\"x\"", true, EVENT_ERROR,
         HX_POS, "Notice", "x"},
        {"timestamp error", "log_type=\"Timestamp Error\" event_type=\"Recording file\" content=\"\"", true,
         EVENTERROR_TIMESTAMP, HX_RECORDING_FILE, "Timestamp Error", ""},
        {"no content", "log_type=\"Info\" event_type=\"Alarm\"", false, EVENT_INFO, HX_ALARM, "Info", ""},
        {"no event type", "log_type=\"Info\" content=\"x\"", false, EVENT_INFO, HX_NONE, "Info", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EVENT_LOG_TEXT text;
        // The type needs a value before the call, because the parser writes it only for a log type
        // it knows; the Notice row expects this very value back.
        text.type = EVENT_ERROR;
        EXPECT_EQ(ParseLogMessage("<supervision><log " + c.attributes + "/></supervision>", text), c.ok);
        EXPECT_EQ(text.type, c.type);
        EXPECT_EQ(text.source, c.source);
        EXPECT_EQ(text.logType, c.logType);
        EXPECT_EQ(text.content, c.content);
    }
    EVENT_LOG_TEXT text;
    EXPECT_FALSE(ParseLogMessage("<supervision/>", text));
    EXPECT_FALSE(ParseLogMessage("<<", text));
}

TEST(ParseCameraModel, NumbersCamerasFromOne) {
    // Two entries carry number 2 and the first has no model, so the search must go on past it to
    // find Dome-2.
    const std::string config =
        "<supervision><dvrinfo><camera><cam no=\"1\" model=\"Box-1\"/><cam no=\"2\"/><cam no=\"2\" model=\"Dome-2\"/>"
        "</camera></dvrinfo></supervision>";
    EXPECT_EQ(ParseCameraModel(config, 0), "Box-1");
    EXPECT_EQ(ParseCameraModel(config, 1), "Dome-2");
    // Index 2 asks for camera number 3, which is not listed. A missing camera, a negative index
    // and a text that is no document all give an empty name, not an error.
    EXPECT_EQ(ParseCameraModel(config, 2), "");
    EXPECT_EQ(ParseCameraModel(config, -1), "");
    EXPECT_EQ(ParseCameraModel("not a document", 0), "");
}

TEST(LogLanguageWord, NamesEveryLanguage) {
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_ENG), "eng");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_GRM), "grm");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_CHN_T), "chn");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_JPN), "jpn");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_FRN), "frn");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_PTG), "ptg");
    EXPECT_STREQ(LogLanguageWord(MULTI_LANGUAGE_SPN), "spn");
    // A value without a word of its own falls back to English, so the caller gets a usable text
    // for it.
    EXPECT_STREQ(LogLanguageWord(static_cast<MULTI_LANGUAGE>(9)), "eng");
}

TEST(ReplyBuffer, GrowsGeometricallyAndAlwaysAboveTheBody) {
    // The arguments are the present capacity, the body size and the step. The result must exceed
    // the body by at least one byte for the terminator, so 4095 bytes fit into 4096 but 4096 bytes
    // do not.
    EXPECT_EQ(ReplyBuffer::CapacityFor(4096, 4095, 4096), 4096u);
    EXPECT_EQ(ReplyBuffer::CapacityFor(4096, 4096, 4096), 8192u);
    EXPECT_EQ(ReplyBuffer::CapacityFor(8192, 12000, 4096), 16384u);
    // Doubling 8192 gives 16384, too little for 40000 bytes, so the size is rounded up to whole
    // steps instead: 10 times 4096 is 40960.
    EXPECT_EQ(ReplyBuffer::CapacityFor(8192, 40000, 4096), 40960u);
    EXPECT_EQ(ReplyBuffer::CapacityFor(0x4B0000, 0x4B0000, 0x4B0000), 0x960000u);

    // A body arriving in chunks of 4096 bytes grows the buffer by doubling:
    // 8 MiB in a dozen steps, not two thousand.
    int grown = 0;
    std::size_t capacity = 4096;
    for (std::size_t total = 4096; total <= (8u << 20); total += 4096) {
        std::size_t next = ReplyBuffer::CapacityFor(capacity, total, 4096);
        if (next != capacity) ++grown;
        ASSERT_GT(next, total);
        capacity = next;
    }
    // The last total is exactly 8 MiB and needs a larger buffer, so the capacity ends at 16 MiB,
    // which is 4096 doubled twelve times.
    EXPECT_LE(grown, 12);

    // The buffer starts at 4096 bytes and takes a body of at most 8000. The limit applies to the
    // body, not the capacity, which grows to 8192 below.
    ReplyBuffer buffer(4096, 8000);
    ASSERT_TRUE(buffer.Start());
    const std::string body(4096, 'b');
    ASSERT_TRUE(buffer.Append(body.data(), body.size()));
    EXPECT_EQ(buffer.capacity(), 8192u);
    buffer.Terminate();
    EXPECT_EQ(buffer.data()[4096], '\0');
    // A second chunk would make 8192 bytes. The refusal leaves the size at 4096, which also shows
    // that the terminator is not counted.
    EXPECT_FALSE(buffer.Append(body.data(), body.size()));  // past the limit
    EXPECT_EQ(buffer.size(), 4096u);
    // Starting again empties the buffer and brings the grown capacity back to its first size.
    ASSERT_TRUE(buffer.Start());
    EXPECT_EQ(buffer.capacity(), 4096u);
    EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
