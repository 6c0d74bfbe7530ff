// The generation-4 schedule rules and security switches over trees the test
// writes: the rule fields by API version, where the value lists come from,
// appending, deleting by number, and the five switches.
#include <climits>
#include <cstddef>
#include <cstring>

#include "Setup4Fixture.h"

using namespace setup_test;

namespace {

// A rule with every attribute any version reads.
std::string RuleElement(int no, const char* type, const char* frate = "max") {
    // `frate` sets the full-recording rate only; the two event rates are fixed. The rule's own
    // lists differ from those in `kCameraLists`, which lets a test tell where a list was read, and
    // "0,1,,3" has an empty piece that must be dropped to give 0, 1, 3.
    return "<rule no=\"" + std::to_string(no) + "\" type=\"" + type +
           "\"><timetable><week sunday=\"enable\" monday=\"disable\" tuesday=\"enable\" wednesday=\"disable\" "
           "thursday=\"disable\" friday=\"enable\" saturday=\"enable\"/>"
           "<start year=\"2026\" month=\"3\" day=\"4\" hour=\"8\" minute=\"30\"/>"
           "<end year=\"2026\" month=\"12\" day=\"31\" hour=\"24\" minute=\"0\"/></timetable>"
           "<record mode=\"event\"><fully frate=\"" +
           frate +
           "\"/><event><source motion=\"enable\" masking=\"enable\" scene_change=\"disable\" line_crossing=\"enable\" "
           "missing_object=\"enable\" unattended_object=\"enable\" flow_counting=\"enable\" di=\"disable\"/>"
           "<action><occur frate=\"25\"/><not_occur mode=\"none\" frate=\"max\" prerec=\"3\" preframerate=\"2\" "
           "postrec=\"20\" prerec_list=\"0,1,,3\" preframerate_list=\"1,2\" postrec_list=\"10,20\"/></action>"
           "</event></record></rule>";
}

// The values differ from the rule's lists on purpose: seconds 0, 5, 7 can only have come from the
// camera, and 0, 1, 3 only from a rule.
const std::string kCameraLists =
    "<pre_rec_sec list=\"0,5,7\"/><pre_rec_fps list=\"0,1,5,10\"/><post_rec_sec list=\"0,10\"/>";

// Camera 0 analog (ntsc) with three rules and the camera's lists, camera 1
// an IP camera with one rule, camera 2 without a schedule.
std::string Schedules(const std::string& version, const std::string& firstList = "") {
    // The `week` element before the rules must not be counted as one. `firstList` is placed after
    // `kCameraLists`, so a list element passed in it is the second of its name.
    return Setup4Test::Tree(version, "<signal format=\"ntsc\"/><camera><cam model=\"HX59\"><schedule><week hour=\"1\"/>" +
                                         RuleElement(1, "week") + RuleElement(2, "routine", "12") +
                                         RuleElement(3, "range") + "</schedule>" + kCameraLists + firstList +
                                         "</cam><cam model=\"DVR\"><schedule>" + RuleElement(5, "odd") +
                                         "</schedule></cam><cam model=\"HX59\"/></camera>");
}

// Copies the filled part of a record's list. `count` must lie between 0 and the array's length,
// since it is used as a pointer offset without a check.
std::vector<int> List(const int32_t* list, int32_t count) { return std::vector<int>(list, list + count); }

// Helpers that read through the setup object, `Count` and `Get`, next to `RuleAttr`, which looks
// at the tree itself.
class Setup4SchedulesTest : public Setup4Test {
protected:
    // Starts at -1 so that an untouched output cannot pass for a count of zero. S_OK is expected
    // even for a camera that does not exist, such as 9, which counts 0 rules.
    long Count(long camera) {
        long count = -1;
        EXPECT_EQ(setup->GetScheduleRuleCount(camera, &count), S_OK);
        return count;
    }
    // Fills the record with 0x11 first, so a field the call leaves alone reads 0x11111111, or
    // 0x1111 for a 16-bit one. Several tests rely on this to tell "not read at this version" from
    // "read as 0".
    ScheduleRuleData Get(long camera, long rule, HRESULT expected = S_OK) {
        ScheduleRuleData d;
        std::memset(&d, 0x11, sizeof d);
        EXPECT_EQ(setup->GetScheduleRule(camera, rule, &d), expected);
        return d;
    }
    // Finds the camera's first rule and steps over its siblings to the zero-based `rule`; `path`
    // is relative to that rule. The step takes elements of whatever name, so it suits schedules
    // whose rules follow one another. A missing rule, element or attribute gives "(none)".
    std::string RuleAttr(long camera, long rule, const char* path, const char* name) {
        TiXmlElement* e = XmlFindSubElementAt(kCameraPath, Doc(), static_cast<int>(camera), "schedule\\rule");
        for (long i = 0; e && i < rule; ++i) e = e->NextSiblingElement();
        TiXmlElement* at = e ? XmlFindElementFrom(path, e) : nullptr;
        return at && at->Attribute(name) ? at->Attribute(name) : "(none)";
    }
};

// Rules are addressed by zero-based position, while `RuleNo` holds the number from the tree. The
// rate word "max" reads as 0 and a numeric one as its value, so rule 0 has a full rate of 0 and
// rule 1 one of 12.
TEST_F(Setup4SchedulesTest, ReadsARuleWithTheVersionsFieldsAndLists) {
    LoadTree(Schedules("7.43"));
    EXPECT_EQ(Count(0), 3);
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(Count(2), 0);
    EXPECT_EQ(Count(9), 0);
    EXPECT_EQ(setup->GetScheduleRuleCount(0, nullptr), E_POINTER);

    ScheduleRuleData d = Get(0, 0);
    EXPECT_EQ(d.RuleNo, 1);
    EXPECT_EQ(d.ScheduleType, SCHEDULE_TYPE_WEEK);
    // The days run from Sunday to Saturday, with 1 for "enable".
    EXPECT_EQ(List(d.Days, 7), (std::vector<int>{1, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(d.StartTime.wYear, 2026);
    EXPECT_EQ(d.StartTime.wMinute, 30);
    EXPECT_EQ(d.StartTime.wSecond, 0);
    EXPECT_EQ(d.StartTime.wDayOfWeek, 0x1111) << "neither read nor written";
    // Hour 24 marks the end of the day and comes through unchanged; it is not turned into hour 0
    // of the next day.
    EXPECT_EQ(d.EndTime.wHour, 24);
    EXPECT_EQ(d.RecordType, SCHEDULE_EVENT_RECORD);
    EXPECT_EQ(d.FullRecordRate, 0);
    EXPECT_EQ(d.EventOccurRate, 25);
    EXPECT_EQ(d.EventNotOccurRate, 0);
    EXPECT_EQ(d.EventNotOccurMode, SCHEDULE_NONE);
    EXPECT_EQ(d.PreRec, 3);
    EXPECT_EQ(d.PostRec, 20);
    EXPECT_EQ(d.PreFrameRate, 2);
    EXPECT_EQ(d.VideoFormat, CAM_NTSC);
    EXPECT_EQ(List(d.PreRecList, d.PreRecNum), (std::vector<int>{0, 5, 7}));
    EXPECT_EQ(List(d.PreFrameRateList, d.PreFrameRateNum), (std::vector<int>{0, 1, 5, 10}));
    EXPECT_EQ(List(d.PostRecList, d.PostRecNum), (std::vector<int>{0, 10}));
    EXPECT_EQ(Get(0, 1).FullRecordRate, 12);
    EXPECT_EQ(Get(1, 0).VideoFormat, CAM_PAL) << "a camera without a format reads PAL";
    EXPECT_EQ(Get(1, 0).ScheduleType, 0x11111111) << "a type word it does not know leaves the field";
    // Position 3 is past the three rules. The call fails, yet the video format has been filled in
    // by then, so it must be set before the rule is looked up.
    EXPECT_EQ(Get(0, 3, E_FAIL).VideoFormat, CAM_NTSC);
    Get(2, 0, E_FAIL);
    EXPECT_EQ(setup->GetScheduleRule(0, 0, nullptr), E_POINTER);

    // The sources and the pre-record rate by version, and where the lists
    // come from: the first rule below 7.40.
    const struct {
        // A value of 0x11111111 means the version leaves that field alone. The pre-record rate is
        // not simply "from some version on": 6.42 and 7.40 read it, 6.50 and 7.00 do not. Where
        // its list does not apply the count must still be set to 0, because the filler would send
        // `List` far past the array.
        const char* version;
        int masking;
        int missingObject;
        int preFrameRate;
        std::vector<int> preRecList;
        std::vector<int> preRateList;
    } versions[] = {
        {"6.30", 0x11111111, 0x11111111, 0x11111111, {0, 1, 3}, {}},
        {"6.42", 1, 0x11111111, 2, {0, 1, 3}, {1, 2}},
        {"6.50", 1, 0x11111111, 0x11111111, {0, 1, 3}, {}},
        {"7.00", 1, 1, 0x11111111, {0, 1, 3}, {}},
        {"7.40", 1, 1, 2, {0, 5, 7}, {0, 1, 5, 10}},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        LoadTree(Schedules(v.version));
        d = Get(0, 1);
        EXPECT_EQ(d.Masking, v.masking);
        // Line crossing comes and goes with masking, and flow counting with the missing object
        // source, so one expected value serves each pair.
        EXPECT_EQ(d.LineCrossing, v.masking);
        EXPECT_EQ(d.MissingObject, v.missingObject);
        EXPECT_EQ(d.FlowCounting, v.missingObject);
        EXPECT_EQ(d.PreFrameRate, v.preFrameRate);
        EXPECT_EQ(List(d.PreRecList, d.PreRecNum), v.preRecList);
        EXPECT_EQ(List(d.PreFrameRateList, d.PreFrameRateNum), v.preRateList);
    }
}

TEST_F(Setup4SchedulesTest, ListsHoldAtMost128Values) {
    std::string values;
    // Gives "0,1,2" up to "199", where each value equals its position, so the last one kept shows
    // where the list was cut.
    for (int i = 0; i < 200; ++i) values += (i ? "," : "") + std::to_string(i);
    LoadTree(Schedules("7.43", "<pre_rec_sec list=\"" + values + "\"/>"));
    // The camera's first "pre_rec_sec" is the one read.
    ScheduleRuleData d = Get(0, 0);
    EXPECT_EQ(d.PreRecNum, 3);
    // This tree leaves out `kCameraLists`, so the long list is the only one of its name and is the
    // one read.
    LoadTree(Tree("7.43", "<camera><cam><schedule>" + RuleElement(1, "week") + "</schedule><pre_rec_sec list=\"" +
                              values + "\"/></cam></camera>"));
    d = Get(0, 0);
    ASSERT_EQ(d.PreRecNum, 128);
    EXPECT_EQ(d.PreRecList[127], 127);

    // Written back below 7.40 as the first 128 whatever the count says.
    LoadTree(Schedules("7.00"));
    for (int i = 0; i < 128; ++i) d.PreRecList[i] = i;
    // Counts come from the caller and may be out of range in both directions: 200 is cut to 128
    // and -4 becomes 0, so neither reaches outside the arrays.
    d.PreRecNum = 200;
    d.PostRecNum = -4;
    ASSERT_EQ(setup->SetScheduleRule(0, 0, d), S_OK);
    d = Get(0, 0);
    EXPECT_EQ(d.PreRecNum, 128);
    EXPECT_EQ(d.PostRecNum, 0);
}

TEST_F(Setup4SchedulesTest, WritesARuleAndAppendsPastTheEnd) {
    LoadTree(Schedules("7.43"));
    // Starts from a rule that was read, so the fields not changed below hold real values and the
    // filler sits where `Get` will put it again.
    ScheduleRuleData d = Get(0, 0);
    d.RuleNo = 4;
    d.ScheduleType = SCHEDULE_TYPE_RANGE;
    d.Days[1] = 1;
    d.StartTime.wHour = 6;
    d.RecordType = SCHEDULE_FULL_RECORD;
    d.FullRecordRate = 0;
    d.EventOccurRate = 7;
    d.EventNotOccurMode = SCHEDULE_PRE_POST_REC;
    d.Masking = 0;
    d.FlowCounting = 0;
    // Position 7 lies past the three rules, so the rule goes to the end, at position 3, and leaves
    // no gap.
    ASSERT_EQ(setup->SetScheduleRule(0, 7, d), S_OK);
    EXPECT_EQ(Count(0), 4);
    const ScheduleRuleData back = Get(0, 3);
    // A bytewise comparison works only because both records came from `Get` with the same fill:
    // the weekday fields that are never read hold 0x1111 in both. It also needs `VideoFormat` and
    // the lists to stay behind all the fields compared.
    EXPECT_EQ(std::memcmp(&back, &d, offsetof(ScheduleRuleData, VideoFormat)), 0) << "every field up to the lists";
    EXPECT_EQ(RuleAttr(0, 3, "record\\fully", "frate"), "max");
    EXPECT_EQ(RuleAttr(0, 3, "record\\event\\action\\not_occur", "mode"), "pre_post_rec");
    EXPECT_EQ(RuleAttr(0, 3, "record\\event\\action\\not_occur", "prerec_list"), "(none)") << "the camera's from 7.40";
    // The text up to the first `week` fixes the order in which a new rule is built: number, then
    // type, then the timetable as its first child.
    const std::string shape = PrintedNode(XmlFindSubElementAt(kCameraPath, Doc(), 0, "schedule")->LastChild());
    EXPECT_EQ(shape.substr(0, shape.find("<week")), "<rule no=\"4\" type=\"range\"><timetable>");

    // Below 7.40 the rule carries the lists, empty ones too; sources by version.
    const struct {
        const char* version;
        const char* attribute;
        const char* stored;
    } cases[] = {
        {"7.00", "preframerate_list", ""},
        {"7.00", "preframerate", "(none)"},
        {"7.00", "missing_object", "disable"},
        {"6.50", "missing_object", "(none)"},
        {"6.50", "masking", "enable"},
        {"6.42", "preframerate", "9"},
        {"6.42", "preframerate_list", "1,2"},
        {"6.30", "masking", "(none)"},
    };
    // The empty schedule makes position 0 an append, so the attributes found afterwards were all
    // written by this call.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.attribute);
        LoadTree(Tree(c.version, "<camera><cam><schedule/></cam></camera>"));
        ScheduleRuleData fresh{};
        fresh.Masking = 1;
        fresh.PreFrameRate = 9;
        fresh.PreFrameRateList[0] = 1;
        fresh.PreFrameRateList[1] = 2;
        // Only the 6.42 rows get two values. With a count of 0, the 7.00 row shows that an empty
        // list is written as an empty attribute and not left out.
        fresh.PreFrameRateNum = std::string(c.version) == "6.42" ? 2 : 0;
        ASSERT_EQ(setup->SetScheduleRule(0, 0, fresh), S_OK);
        // The source switches and the pre-record settings live in different elements, so the
        // attribute's name decides which path to look at.
        const bool source = std::string(c.attribute) == "missing_object" || std::string(c.attribute) == "masking";
        EXPECT_EQ(RuleAttr(0, 0, source ? "record\\event\\source" : "record\\event\\action\\not_occur", c.attribute),
                  c.stored);
    }
}

TEST_F(Setup4SchedulesTest, DeletesByNumberAndNeedsASchedule) {
    LoadTree(Tree("7.43", "<camera><cam><schedule>" + RuleElement(3, "week") + RuleElement(1, "week") +
                              RuleElement(2, "week") + "</schedule></cam><cam model=\"DVR\"/></camera>"));
    // The argument is the rule's number less one, not its position: 0 removes the rule with
    // `no="1"`, which stands second here. Rules 3 and 2 keep their numbers and order, so the same
    // call fails the second time.
    ASSERT_EQ(setup->DeleteScheduleRule(0, 0), S_OK);
    EXPECT_EQ(Count(0), 2);
    EXPECT_EQ(Get(0, 0).RuleNo, 3);
    EXPECT_EQ(Get(0, 1).RuleNo, 2);
    EXPECT_EQ(setup->DeleteScheduleRule(0, 0), E_FAIL);
    // Adding one to LONG_MAX would overflow a signed long, so the largest argument must end in a
    // plain failure.
    EXPECT_EQ(setup->DeleteScheduleRule(0, LONG_MAX), E_FAIL);
    // A camera without a schedule has no place for a rule.
    EXPECT_EQ(setup->SetScheduleRule(1, 0, ScheduleRuleData{}), E_FAIL);
    EXPECT_EQ(setup->DeleteScheduleRule(1, 0), E_FAIL);
    EXPECT_EQ(setup->SetScheduleRule(5, 0, ScheduleRuleData{}), E_FAIL);
}

// The expected values stand in the order security, playback, reboot, colour adjustment, monitor.
// The first accepts only "1", the other four the word "enable". When an element is missing the
// call fails but keeps what it found: with only the playback switch present the result is 1, 1, 0,
// 0, 0.
TEST_F(Setup4SchedulesTest, SecurityReadsFiveSwitchesAndSaysWhatIsMissing) {
    const struct {
        const char* security;
        HRESULT hr;
        DvrSecurity expected;
    } cases[] = {
        {"<security enable=\"1\"><playback passwd=\"enable\"/><reboot remote=\"enable\"/><camera color_adjust=\"disable\"/>"
         "<monitor passwd=\"enable\"/></security>",
         S_OK, {1, 1, 1, 0, 1}},
        // Only "1" switches the whole thing on.
        {"<security enable=\"enable\"><playback passwd=\"disable\"/><reboot remote=\"disable\"/>"
         "<camera color_adjust=\"enable\"/><monitor passwd=\"disable\"/></security>",
         S_OK, {0, 0, 0, 1, 0}},
        {"<security enable=\"1\"><playback passwd=\"enable\"/></security>", E_FAIL, {1, 1, 0, 0, 0}},
        {"", E_FAIL, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.security);
        LoadTree(Tree("7.43", c.security));
        // The sevens show that each field is written even on failure, since a switch that is
        // missing has to come back as 0.
        DvrSecurity s{7, 7, 7, 7, 7};
        EXPECT_EQ(setup->GetSecurity(&s), c.hr);
        EXPECT_EQ(std::memcmp(&s, &c.expected, sizeof s), 0);
    }
    EXPECT_EQ(setup->GetSecurity(nullptr), E_POINTER);
}

}  // namespace
