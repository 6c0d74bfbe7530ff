/*
 * Feeds an AlarmRuleEvaluator hand-made status words, DVR tables and tick values and checks which
 * camera call-ups a pass returns. Each test builds a Site, fills in its rules and status words,
 * then calls Pass with a chosen tick. The evaluator lives as long as the Site and remembers when
 * each rule last fired, so the order and the ticks of the Pass calls are part of what is tested.
 * The last test leaves the evaluator aside and purges a rule list against the DVR table.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "qenodvr-client/libqenodvr/AlarmRules.h"
#include "tovik/typelib/StreamTypes.h"

namespace {

using qenodvr::AlarmRuleEvaluator;
using qenodvr::RuleCallUp;

CMS_ALARM_EVENT Event(int source, int action, int duration, const std::string& uuid) {
    CMS_ALARM_EVENT e;
    e.SOURCE_ARG = source;
    e.ACTION_ARG = action;
    e.DURATION = duration;
    e.DVR_UUID = uuid;
    return e;
}

// The defaults give an enabled rule for the screen that Pass names by default. Below, type 0
// serves for rules on motion and type 1 for rules on the Dido word.
CMS_ALARM_RULE Rule(int type, int interval, std::vector<CMS_ALARM_EVENT> events, const std::string& monitor = "Main",
                    int stat = 1) {
    CMS_ALARM_RULE r;
    r.RULE_INFO.TYPE = type;
    r.RULE_INFO.STAT = stat;
    r.RULE_INFO.MONITOR = monitor;
    r.INTERVAL = interval;
    r.EVENT_LIST = std::move(events);
    return r;
}

// Two configured DVRs "uuid-a" and "uuid-b" with their status words.
struct Site {
    Site() {
        dvrs = std::make_unique<DVR_LIST>();
        (*dvrs)[0].UUID = "uuid-a";
        (*dvrs)[1].UUID = "uuid-b";
        // With every motion switch on, a quiet rule must be due to something the test itself set.
        for (auto& d : *dvrs) d.MOTION_ALARM.fill(1);
        cur.assign(2, DEVICE_STATUS{});
        prev.assign(2, DEVICE_STATUS{});
    }
    // The inputs are rebuilt from this Site's members on each call, so a changed bit, switch, rule
    // or count takes effect in the next pass.
    std::vector<RuleCallUp> Pass(uint32_t now, const std::string& screen = "Main") {
        qenodvr::RulePassInputs in;
        in.rules = &rules;
        in.dvrs = dvrs.get();
        in.dvrCount = count;
        in.screenName = screen;
        // Only two slots have a status; higher ones give null, and d must not be negative.
        in.current = [this](int d) -> const DEVICE_STATUS* { return d < 2 ? &cur[d] : nullptr; };
        in.previous = [this](int d) -> const DEVICE_STATUS* { return d < 2 ? &prev[d] : nullptr; };
        in.motionSwitch = [this](int d, int c) { return (*dvrs)[d].MOTION_ALARM[c] != 0; };
        in.now = now;
        return evaluator.Pass(in);
    }
    std::unique_ptr<DVR_LIST> dvrs;
    int count = 2;
    std::vector<DEVICE_STATUS> cur, prev;
    std::vector<CMS_ALARM_RULE> rules;
    AlarmRuleEvaluator evaluator;
};

TEST(AlarmRules, AMotionRuleCallsItsCameraUpWhileTheMotionBitAndSwitchAreOn) {
    Site s;
    s.rules = {Rule(0, 5, {Event(3, 3, 15, "uuid-b")})};
    EXPECT_TRUE(s.Pass(10000).empty()) << "no motion yet";
    s.cur[1].ChannelStatus[3] = qenodvr::kMotionBit;
    // The event's UUID becomes its slot in the table: "uuid-b" is slot 1, camera 3, for 15. The
    // empty pass at the same tick did not start the interval.
    EXPECT_EQ(s.Pass(10000), (std::vector<RuleCallUp>{{1, 3, 15}}));
    // Within its interval the rule waits; after it, it fires again while the
    // bit stays.
    EXPECT_TRUE(s.Pass(15000).empty());
    // The interval is in seconds and must be exceeded: 15000 - 10000 is exactly 5000 ms and stays
    // quiet, 5001 ms fires.
    EXPECT_EQ(s.Pass(15001).size(), 1u);
    (*s.dvrs)[1].MOTION_ALARM[3] = 0;
    EXPECT_TRUE(s.Pass(30000).empty()) << "motion alarm switched off";
}

TEST(AlarmRules, DisabledRulesAndOtherScreensAreSkipped) {
    Site s;
    s.cur[0].ChannelStatus[0] = qenodvr::kMotionBit;
    s.rules = {Rule(0, 0, {Event(0, 0, 15, "uuid-a")}, "Main", 0),
               Rule(0, 0, {Event(0, 0, 15, "uuid-a")}, "main"),
               Rule(0, 0, {Event(0, 0, 15, "uuid-a")}, "Main ")};
    // Motion is on and the interval is 0, so only STAT 0, the lower case and the trailing blank
    // keep these three quiet.
    EXPECT_TRUE(s.Pass(100000).empty());
    EXPECT_EQ(s.Pass(100000, "main").size(), 1u) << "the screen name is compared byte for byte";
}

TEST(AlarmRules, IntervalZeroFiresEveryPassAndTicksWrap) {
    Site s;
    s.cur[0].ChannelStatus[1] = qenodvr::kMotionBit;
    s.rules = {Rule(0, 0, {Event(1, 1, 15, "uuid-a")}), Rule(0, 5, {Event(1, 1, 20, "uuid-a")})};
    EXPECT_EQ(s.Pass(0xFFFFF000u).size(), 2u);
    // 0xFFFFF3E8 - 0xFFFFF000 is 1000 ms, less than the second rule's 5 s.
    EXPECT_EQ(s.Pass(0xFFFFF3E8u).size(), 1u) << "only the rule without interval";
    // 0x2000 ms after the last firing, across the wrap of the tick.
    const auto after = s.Pass(0x00001000u);
    ASSERT_EQ(after.size(), 2u);
    // The elapsed time is an unsigned 32-bit difference: 0x1000 - 0xFFFFF000 gives 0x2000, or 8192
    // ms, which exceeds 5000.
    EXPECT_EQ(s.evaluator.LastFire(1), 0x00001000u);
}

TEST(AlarmRules, AHugeIntervalNeverOverflows) {
    Site s;
    s.cur[0].ChannelStatus[1] = qenodvr::kMotionBit;
    // Cut to 32 bits, 2147483647 * 1000 would be 0xFFFFFC18, below the tick used here, and the
    // rule would fire. The product needs a wider type.
    s.rules = {Rule(0, INT32_MAX, {Event(1, 1, 15, "uuid-a")})};
    EXPECT_TRUE(s.Pass(0xFFFFFFFFu).empty());
}

TEST(AlarmRules, InputRulesReadTheDidoWords) {
    struct Case {
        const char* name;
        uint32_t cur, prev;
        int input;
        bool fires;
    };
    // Input n is bit 16 + n of the word. If both words are equal, a set input fires. If they
    // differ, only a change of that very input fires, in either direction, so an input that stays
    // set is quiet while another bit changes.
    const Case cases[] = {
        {"equal words, input set", 0x00010000, 0x00010000, 0, true},
        {"equal words, input clear", 0x00020000, 0x00020000, 0, false},
        {"input rose", 0x00010000, 0x00000000, 0, true},
        {"input fell", 0x00000000, 0x00010000, 0, true},
        {"another input changed", 0x00030000, 0x00010000, 0, false},
        {"outputs alone changed", 0x00010001, 0x00010000, 0, false},
        {"input 15", 0x80000000, 0x80000000, 15, true},
        {"input 16 is none", 0xFFFFFFFF, 0xFFFFFFFF, 16, false},
        {"negative input", 0xFFFFFFFF, 0xFFFFFFFF, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Site for each case, or a firing at 20000 would hold back the next case for its
        // 10 s interval.
        Site s;
        s.cur[0].Dido = c.cur;
        s.prev[0].Dido = c.prev;
        s.rules = {Rule(1, 10, {Event(c.input, 5, 10, "uuid-a")})};
        const auto out = s.Pass(20000);
        const std::vector<RuleCallUp> expected =
            c.fires ? std::vector<RuleCallUp>{{0, 5, 10}} : std::vector<RuleCallUp>{};
        EXPECT_EQ(out, expected);
    }
}

TEST(AlarmRules, EventsNameOnlyConfiguredDvrsAndCamerasInRange) {
    Site s;
    for (auto& st : s.cur) st.ChannelStatus[0] = qenodvr::kMotionBit;
    s.rules = {Rule(0, 0,
                    {Event(0, 0, 15, ""),                 // a free slot's empty UUID names nothing
                     Event(0, 0, 15, "uuid-z"),           // no such DVR
                     Event(0, 64, 15, "uuid-a"),          // camera past the table
                     Event(64, 0, 15, "uuid-a"),          // source past the table
                     Event(0, -1, 15, "uuid-a"),
                     Event(0, 0, 15, "uuid-b")})};
    EXPECT_EQ(s.Pass(1000), (std::vector<RuleCallUp>{{1, 0, 15}}));
    EXPECT_EQ(s.evaluator.LastFire(0), 1000u);

    s.count = 1;  // slot 1 is beyond the configured DVRs now
    EXPECT_TRUE(s.Pass(2000).empty());
    // The last firing tick moves only when an event yields a call-up.
    EXPECT_EQ(s.evaluator.LastFire(0), 1000u) << "nothing matched, the rule did not fire";
}

TEST(AlarmRules, ALongSlotUuidStillMatchesItsCutEvent) {
    Site s;
    const std::string longUuid(80, 'u');
    (*s.dvrs)[0].UUID = longUuid;
    s.cur[0].ChannelStatus[2] = qenodvr::kMotionBit;
    // The event holds the shortened UUID while the slot keeps all 80 characters, so a plain
    // comparison of the two would not match.
    s.rules = {Rule(0, 0, {Event(2, 2, 15, qenodvr::RuleUuidOf(longUuid))})};
    ASSERT_EQ(qenodvr::RuleUuidOf(longUuid).size(), cms::kDvrUuidMax);
    EXPECT_EQ(s.Pass(1000).size(), 1u);
}

TEST(AlarmRules, PurgeKeepsEveryRuleInOrderWithItsKnownEvents) {
    Site s;
    s.rules = {Rule(0, 5, {Event(0, 0, 15, "uuid-a"), Event(1, 1, 15, "gone"), Event(2, 2, 15, "uuid-b")}, "A"),
               Rule(1, 6, {Event(0, 0, 15, "gone")}, "B"), Rule(0, 7, {}, "C")};
    s.rules[1].RULE_INFO.NAME = "second";
    // With a count of 1, "uuid-b" in slot 1 is as unknown as "gone". Rules left without events
    // stay, so the indexes of the others do not shift.
    qenodvr::PurgeRuleEvents(s.rules, *s.dvrs, 1);
    ASSERT_EQ(s.rules.size(), 3u);
    EXPECT_EQ(s.rules[0].EVENT_LIST.size(), 1u);
    EXPECT_EQ(s.rules[0].EVENT_LIST[0].DVR_UUID, "uuid-a");
    EXPECT_TRUE(s.rules[1].EVENT_LIST.empty());
    EXPECT_EQ(s.rules[1].RULE_INFO.NAME, "second");
    EXPECT_EQ(s.rules[1].INTERVAL, 6);
    EXPECT_EQ(s.rules[2].RULE_INFO.MONITOR, "C");
}

}  // namespace
