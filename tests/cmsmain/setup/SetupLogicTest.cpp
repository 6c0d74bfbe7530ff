/*
 * Checks the rules behind the setup windows without opening a window: how environment settings
 * become stored values, how number and phone input is filtered, how the rule wizard moves between
 * pages, and how alarm rules are grouped, edited and saved. There is no shared fixture, so each
 * test builds its own data. RuleSelection is used in two steps: Set or Load marks cells, then
 * Rebuild turns the marks into a numbered event list. Tests that write a real file do so in a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cmsmain/AlarmRuleEditing.h"
#include "cmsmain/EnvironmentSettings.h"
#include "libcms/config/ServerXml.h"
#include "platform/RegistryKey.h"
#include "support/TempHome.h"

namespace {

using namespace cmsmain;

// Position matters as well as name: the first nine values are strings and the last six are Int32
// numbers. EnableAlarmPopup sits between EnableAlarmDisconnect and AlarmDisconnect, so flags and
// paths do not alternate all the way.
TEST(EnvironmentSettings, TheFifteenValuesGoOutInTheirOrderAndKinds) {
    EnvironmentEntries e;
    e.motion = true;
    e.motionPath = "/s/m.wav";
    e.retryTimes = kRetryUnlimited;
    e.rangeOption = -1;
    const auto values = EnvironmentValues(e);
    const std::vector<std::string> order{"EnableAlarmMotion",     "AlarmMotion",     "EnableAlarmNosignal",
                                         "AlarmNosignal",         "EnableAlarmSignalfail", "AlarmSignalfail",
                                         "EnableAlarmDisconnect", "EnableAlarmPopup", "AlarmDisconnect",
                                         "ColorMotion",           "ColorSequencer",  "RetryTimes",
                                         "PollingDuration",       "RangeOption",     "HealthCheck"};
    // This has to stop the test on a mismatch, because the loop and the fixed indexes below read
    // straight into values.
    ASSERT_EQ(values.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(values[i].first, order[i]);
        const bool text = i < 9;
        EXPECT_EQ(values[i].second.type, text ? platform::SettingValue::Type::String : platform::SettingValue::Type::Int32)
            << order[i];
    }
    // Flags go out as Y or N: index 0 is the motion flag set above, index 2 the no-signal flag
    // left at its default. Index 11 is RetryTimes, where unlimited becomes 2147483647, and index
    // 13 is RangeOption, where -1 passes through unchanged.
    EXPECT_EQ(values[0].second.text, "Y");
    EXPECT_EQ(values[2].second.text, "N");
    EXPECT_EQ(values[11].second.number, 2147483647);
    EXPECT_EQ(values[13].second.number, -1);
}

// WriteEnvironment is given the store and not this key handle, yet its result must be visible
// through the handle. It may replace its own fifteen names only, so EnableMultiscreen and Language
// have to stay.
TEST(EnvironmentSettings, WritingKeepsTheOtherValuesOfTheKey) {
    platform::SettingsStore store(std::filesystem::path(velmora::test::MakeTempDir()) / "settings.ini");
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::HKEY_CURRENT_USER, kVelmoraSettingsKey, store));
    key.WriteString("EnableMultiscreen", "Y");
    key.WriteInt("Language", 3);
    EnvironmentEntries e;
    e.healthCheck = 30;
    ASSERT_TRUE(WriteEnvironment(store, e));
    EXPECT_EQ(key.ReadString("EnableMultiscreen"), "Y");
    EXPECT_EQ(key.ReadInt("Language"), 3);
    EXPECT_EQ(key.ReadInt("HealthCheck"), 30);
    EnvironmentEntries back;
    ASSERT_TRUE(ReadEnvironment(store, back));
    // The entries are compared as a whole, so fields left at their defaults must survive the round
    // trip too, not just healthCheck.
    EXPECT_EQ(back, e);
}

// Failure is reported by the return value, and a failed read must leave the caller's entries
// untouched: retryTimes stays 3 and is not reset to a default.
TEST(EnvironmentSettings, AStoreThatCannotBeOpenedIsNeitherReadNorWritten) {
    platform::SettingsStore store("/dev/null/settings.ini");
    EnvironmentEntries e;
    e.retryTimes = 3;
    EXPECT_FALSE(ReadEnvironment(store, e));
    EXPECT_EQ(e.retryTimes, 3);
    EXPECT_FALSE(WriteEnvironment(store, e));
}

// Minutes and list indexes are easy to mix up: 60 minutes is entry 7, while 7 minutes has no entry
// and maps to 0, as do 2 and -1. The other way round, index 8 is past the last entry and gives 0
// minutes.
TEST(EnvironmentSettings, HealthCheckMinutesMapToTheirEntries) {
    const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 1}, {3, 2}, {5, 3}, {10, 4}, {20, 5}, {30, 6}, {60, 7},
                                             {2, 0}, {7, 0}, {-1, 0}};
    for (auto [minutes, index] : cases) {
        EXPECT_EQ(HealthCheckIndex(minutes), index) << minutes;
    }
    EXPECT_EQ(HealthCheckMinutesAt(7), 60);
    EXPECT_EQ(HealthCheckMinutesAt(8), 0);
}

// Non-digits are dropped and the number is held to the limits: 1a2 becomes 12, 90000 becomes
// 86400, and a number too large for an int also ends at 86400 instead of overflowing. An empty box
// gives 5, which is not the lower limit, since 1 is accepted.
TEST(NumberBoxes, TheFilterKeepsDigitsAndTheLimits) {
    struct Case {
        const char* typed;
        const char* shown;
        int value;
    };
    const Case cases[] = {{"1a2", "12", 12},      {"", "5", 5},          {"90000", "86400", 86400},
                          {"86400", "86400", 86400}, {"007", "7", 7},     {"99999999999999", "86400", 86400},
                          {"1", "1", 1}};
    for (const Case& c : cases) {
        const FilteredNumber f = FilterNumberBox(c.typed, kIntervalMin, kIntervalMax);
        EXPECT_EQ(f.text, c.shown) << c.typed;
        EXPECT_EQ(f.value, c.value) << c.typed;
        // The flag follows the text and not the value: 007 already means 7 but counts as changed,
        // because the box has to show 7.
        EXPECT_EQ(f.changed, f.text != c.typed) << c.typed;
    }
    EXPECT_EQ(FilterPhoneNumber("+12 (345) 678"), "+12345678");
}

// A next page of 0 ends the wizard. Cancel restores nothing on page 1, the head on page 2 and the
// whole rule on page 3, and only Next on page 3 stores. Type 7 is not accepted on page 1, so Next
// stays there.
TEST(RuleWizard, MovesFollowThePageResults) {
    struct Case {
        int page, result, type;
        int next;
        bool store, head, whole;
    };
    const Case cases[] = {
        {1, kWizardNext, 0, 2, false, false, false},  {1, kWizardNext, 1, 2, false, false, false},
        {1, kWizardNext, 7, 1, false, false, false},  {1, kWizardCancel, 0, 0, false, false, false},
        {2, kWizardNext, 0, 3, false, false, false},  {2, kWizardBack, 0, 1, false, false, false},
        {2, kWizardCancel, 0, 0, false, true, false}, {3, kWizardNext, 0, 0, true, false, false},
        {3, kWizardBack, 0, 2, false, false, false},  {3, kWizardCancel, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.result));
        const WizardMove m = NextWizardMove(c.page, c.result, c.type);
        EXPECT_EQ(m.page, c.next);
        EXPECT_EQ(m.store, c.store);
        EXPECT_EQ(m.restoreHead, c.head);
        EXPECT_EQ(m.restoreWhole, c.whole);
        EXPECT_FALSE(m.bad);
    }
    // Page 1 has no page to go back to, and 0 is no usable result on page 2, so both moves are
    // flagged as bad.
    EXPECT_TRUE(NextWizardMove(1, kWizardBack, 0).bad);
    EXPECT_TRUE(NextWizardMove(2, 0, 0).bad);
}

CMS_ALARM_EVENT Ev(int st, int sa, int at, int aa) {
    CMS_ALARM_EVENT e;
    e.SOURCE_TYPE = st;
    e.SOURCE_ARG = sa;
    e.ACTION_TYPE = at;
    e.ACTION_ARG = aa;
    return e;
}

// Only neighbouring events are grouped, so order is kept and a source can appear twice. Source 1/0
// opens a node with actions 1 and 2, source 1/3 interrupts it, and the next 1/0 starts a new node.
// Inside that node the action type changes from 1 to 2, which gives two action groups, {4} and
// {5}.
TEST(RuleTree, RunsOfSourcesAndActionsBecomeNodes) {
    CMS_ALARM_RULE rule;
    rule.RULE_INFO.TYPE = 1;
    rule.EVENT_LIST = {Ev(1, 0, 1, 1), Ev(1, 0, 1, 2), Ev(1, 3, 1, 0), Ev(1, 0, 1, 4), Ev(1, 0, 2, 5)};
    const std::vector<RuleTreeSource> expected{
        {1, 0, {{1, {1, 2}}}},
        {1, 3, {{1, {0}}}},
        {1, 0, {{1, {4}}, {2, {5}}}},
    };
    EXPECT_EQ(RuleEventTree(rule), expected);
    EXPECT_TRUE(RuleEventTree(CMS_ALARM_RULE{}).empty());
}

// Slot 2 is left free, so the listing ends there and counts 2 DVRs although slot 3 is filled.
std::unique_ptr<DVR_LIST> TwoDvrs() {
    auto dvrs = std::make_unique<DVR_LIST>();
    (*dvrs)[0].NAME = "Gate";
    (*dvrs)[0].UUID = "uuid-gate";
    (*dvrs)[1].NAME = "Yard";
    (*dvrs)[1].UUID = "uuid-yard";
    (*dvrs)[3].NAME = "Hidden";  // after the first free slot: not listed
    (*dvrs)[3].UUID = "uuid-hidden";
    return dvrs;
}

// For a motion rule the marked camera becomes both source and action, so zero-based camera 2 of
// slot 0 gives the pair 2, 2. Slots are walked in order and NO runs on from 1 across them, so the
// mark in slot 1 becomes event 3.
TEST(RuleSelection, MotionMarksRebuildSlotByRowInOrder) {
    auto dvrs = TwoDvrs();
    RuleSelection s;
    s.Set(0, 0, 0, true);  // cameras 1 and 3 of slot 0
    s.Set(0, 0, 2, true);
    s.Set(1, 0, 1, true);  // camera 2 of slot 1
    CMS_ALARM_RULE rule;
    rule.RULE_INFO.TYPE = 0;
    s.Rebuild(rule, *dvrs, 15);
    ASSERT_EQ(rule.EVENT_LIST.size(), 3u);
    const std::pair<int, int> args[] = {{0, 0}, {2, 2}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        const CMS_ALARM_EVENT& e = rule.EVENT_LIST[std::size_t(i)];
        EXPECT_EQ(e.NO, i + 1);
        EXPECT_EQ(std::make_pair(e.SOURCE_ARG, e.ACTION_ARG), args[i]);
        EXPECT_EQ(e.SOURCE_TYPE, 0);
        EXPECT_EQ(e.ACTION_TYPE, 1);
        EXPECT_EQ(e.DURATION, 15);
        EXPECT_EQ(e.DVR_UUID, i < 2 ? "uuid-gate" : "uuid-yard");
    }
}

TEST(RuleSelection, LoadingDropsUnlistedDvrsAndIndexesOutsideTheTable) {
    auto dvrs = TwoDvrs();
    CMS_ALARM_RULE rule;
    rule.RULE_INFO.TYPE = 1;
    auto ev = [](int di, int cam, const char* uuid) {
        CMS_ALARM_EVENT e = Ev(1, di, 1, cam);
        e.DVR_UUID = uuid;
        return e;
    };
    // Just the first event can be kept. The next two name a DVR that is not listed or not known,
    // and the last two have a source index of 64 and a camera of -1, both outside the table.
    rule.EVENT_LIST = {ev(1, 8, "uuid-yard"), ev(0, 2, "uuid-hidden"), ev(0, 2, "uuid-none"), ev(64, 0, "uuid-gate"),
                       ev(0, -1, "uuid-gate")};
    RuleSelection s;
    s.Load(rule, *dvrs, ListedRuleDvrs(*dvrs));
    EXPECT_EQ(ListedRuleDvrs(*dvrs), 2);
    // Rebuild replaces the rule's list instead of adding to it: five events went in and one
    // remains. The duration of 3 is raised to kDurationMin.
    s.Rebuild(rule, *dvrs, 3);
    ASSERT_EQ(rule.EVENT_LIST.size(), 1u);
    EXPECT_EQ(rule.EVENT_LIST[0].SOURCE_ARG, 1);
    EXPECT_EQ(rule.EVENT_LIST[0].ACTION_ARG, 8);
    EXPECT_EQ(rule.EVENT_LIST[0].DURATION, kDurationMin) << "kept within the box's limits";
}

// A rule without events starts at 15, and so does a first event with 10; a first event with 20
// keeps its own value.
TEST(RuleSelection, TheDurationBoxStartsFromTheFirstEvent) {
    CMS_ALARM_RULE rule;
    EXPECT_EQ(InitialZoomDuration(rule), 15);
    rule.EVENT_LIST = {CMS_ALARM_EVENT{}};
    rule.EVENT_LIST[0].DURATION = 10;
    EXPECT_EQ(InitialZoomDuration(rule), 15);
    rule.EVENT_LIST[0].DURATION = 20;
    EXPECT_EQ(InitialZoomDuration(rule), 20);
}

// The argument is the number of rules already there, so 3 gives the new rule NO 4.
TEST(RuleList, ANewRuleIsNumberedAfterTheOthers) {
    const CMS_ALARM_RULE r = NewAlarmRule(3);
    EXPECT_EQ(r.RULE_INFO.NO, 4);
    EXPECT_EQ(r.INTERVAL, 5);
    EXPECT_EQ(r.RULE_INFO.STAT, 0);
    EXPECT_TRUE(r.EVENT_LIST.empty());
}

// Each number is a set of bits: 15 is bits 0 to 3, 7 is bits 0 to 2 and 3 is bits 0 and 1.
// Different values and indexes per table make a mix-up between the tables show. The result is
// loaded into a fresh config, so the numbers can only come from the file.
TEST(ServerXml, AlarmSwitchBitSetsSurviveASaveAndALoad) {
    const std::filesystem::path file = std::filesystem::path(velmora::test::MakeTempDir()) / "server.xml";
    auto config = std::make_unique<CMS_CONFIG>();
    config->DVR[0].NAME = "Gate";
    config->DVR[0].UUID = "uuid-gate";
    config->DVR_COUNT = 1;
    config->DVR[0].CAM_COUNT = 8;
    config->DVR[0].DI_COUNT = 8;
    config->DVR[0].DO_COUNT = 8;
    config->DVR[0].ALARM_POPUP[0][4] = 15;
    config->DVR[0].ALARM_AUDIO[1][2] = 7;
    config->DVR[0].SAVE_LOG[2][0] = 3;
    ASSERT_TRUE(SaveDataToXml(file.string(), config.get()));
    auto back = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(file.string(), back.get()), cms::ServerLoad::Read);
    EXPECT_EQ(back->DVR[0].ALARM_POPUP[0][4], 15);
    EXPECT_EQ(back->DVR[0].ALARM_AUDIO[1][2], 7);
    EXPECT_EQ(back->DVR[0].SAVE_LOG[2][0], 3);
}

}  // namespace
