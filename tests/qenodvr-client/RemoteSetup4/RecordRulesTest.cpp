// The plain rules of the record page, the schedule list and the schedule
// wizard: the OSD preview, the audio list, the rule rows, the week and
// range checks, the rate lists and which events open the no-event choice.
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup4/RecordRules.h"

namespace {

namespace rec = remotesetup4::record;
namespace sched = remotesetup4::schedule;

// Corners are numbered 0 to 3 for left top, right top, left bottom and right bottom, each owning
// two of the eight labels. A text alone in a top corner takes the first label, but alone in a
// bottom corner it takes the second: time 2 and name 3 fill LB2 and RB2. When both share a corner,
// the time keeps that same label and the name gets the other, so with 2 and 2 the name is in LB1
// and the time in LB2.
TEST(RecordPreview, PlacesTimeAndNameByCorner) {
    // Labels: LT1 RT1 LT2 RT2 LB1 RB1 LB2 RB2.
    const struct {
        int time, name;
        std::array<const char*, 8> labels;
    } cases[] = {
        {0, 1, {"T", "N", "", "", "", "", "", ""}},
        {2, 3, {"", "", "", "", "", "", "T", "N"}},
        {0, 0, {"T", "", "N", "", "", "", "", ""}},
        {1, 1, {"", "T", "", "N", "", "", "", ""}},
        {2, 2, {"", "", "", "", "N", "", "T", ""}},
        {3, 3, {"", "", "", "", "", "N", "", "T"}},
        // A corner the list could not show: that text is nowhere.
        {-1, 2, {"", "", "", "", "", "", "N", ""}},
    };
    for (const auto& c : cases) {
        // Puts the corner pair, such as "2/3", into the failure message, since the rows have no
        // names of their own.
        SCOPED_TRACE(std::to_string(c.time) + "/" + std::to_string(c.name));
        const auto labels = rec::PreviewTexts(c.time, c.name, "T", "N");
        for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(labels[i], QString(c.labels[i])) << i;
    }
}

// The camera index counts from 0 and is shown from 1. Fourteen characters pass unchanged; from
// fifteen on, the first fifteen are kept and "..." is added, so the fifteen-letter name loses
// nothing and still gets the dots.
TEST(RecordPreview, CutsANameLongerThanFourteenCharacters) {
    EXPECT_EQ(rec::PreviewName(0, "ABCDEFGHIJKLMN"), "[1] ABCDEFGHIJKLMN");
    EXPECT_EQ(rec::PreviewName(5, "ABCDEFGHIJKLMNO"), "[6] ABCDEFGHIJKLMNO...");
    EXPECT_EQ(rec::PreviewName(1, "ABCDEFGHIJKLMNOPQRST"), "[2] ABCDEFGHIJKLMNO...");
    // Characters, not bytes.
    EXPECT_EQ(rec::PreviewName(0, QString(14, QChar(0x524D))), "[1] " + QString(14, QChar(0x524D)));
}

// With type "1" the list is "Disable", then the on-board inputs, then the cards, and an audio
// number is simply the row in that list. With one on-board input and two cards, number 3 is
// therefore "Card Audio 2", and the third camera's "3" puts "(Cam3)" behind it.
TEST(RecordAudio, ListsTheInputsAndTheCamerasUsingThem) {
    const struct {
        const char* name;
        std::string type, onboard, card;
        std::vector<std::string> audioNo;
        // Counts from 1: camera 2 in the first case reads the second entry, "disable", and so
        // selects row 0.
        int camera;
        QStringList items;
        // Is -1 when no row matches, as for input 7 in a list of two rows.
        int selected;
        // Only the empty type hides the list; the unknown type "0" leaves it visible but without
        // rows.
        bool hidden;
    } cases[] = {
        {"one on-board, two cards", "1", "1", "2", {"1", "disable", "3"}, 2,
         {"Disable", "On Board (Cam1)", "Card Audio 1", "Card Audio 2(Cam3)"}, 0, false},
        {"two on-board inputs count from 0", "1", "2", "0", {"2", "disable"}, 1,
         {"Disable", "On Board 0", "On Board 1(Cam1)"}, 2, false},
        {"two cameras on one input", "1", "1", "0", {"1", "1"}, 2, {"Disable", "On Board (Cam1)(Cam2)"}, 1, false},
        {"a count that is no number counts 0", "1", "x", "1", {"disable"}, 1, {"Disable", "Card Audio 1"}, 0, false},
        {"an input beyond the list names nothing", "1", "1", "0", {"7"}, 1, {"Disable", "On Board "}, -1, false},
        {"switched per camera", "2", "0", "0", {"enable"}, 1, {"Disable", "Enable"}, 1, false},
        {"switched off", "2", "0", "0", {"disable"}, 1, {"Disable", "Enable"}, 0, false},
        {"no audio type of ours", "0", "1", "0", {"disable"}, 1, {}, -1, false},
        {"no audio", "", "1", "0", {""}, 1, {}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rec::AudioList list = rec::BuildAudioList(c.type, c.onboard, c.card, c.audioNo, c.camera);
        EXPECT_EQ(list.items, c.items);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.hidden, c.hidden);
    }
    // The way back from a row to the stored text. Type "1" gives the row number itself except for
    // row 0, type "2" gives a word, and a type without a list gives no value.
    EXPECT_EQ(rec::AudioChoice("1", 0), "disable");
    EXPECT_EQ(rec::AudioChoice("1", 3), "3");
    EXPECT_EQ(rec::AudioChoice("2", 1), "enable");
    EXPECT_EQ(rec::AudioChoice("0", 1), std::nullopt);
}

// The row is the number divided by ten, rounded down, less one: "85" gives 8 - 1 = 7, the same row
// as "80". Results outside rows 0 to 9 are refused, and so is text with a stray letter, as in "8O"
// with a capital O.
TEST(RecordSensitivity, TakesTheTensOfAStrictNumber) {
    EXPECT_EQ(rec::SensitivityItem("80"), 7);
    EXPECT_EQ(rec::SensitivityItem("10"), 0);
    EXPECT_EQ(rec::SensitivityItem("100"), 9);
    EXPECT_EQ(rec::SensitivityItem("85"), 7);
    EXPECT_EQ(rec::SensitivityItem("5"), std::nullopt);
    EXPECT_EQ(rec::SensitivityItem("110"), std::nullopt);
    EXPECT_EQ(rec::SensitivityItem(""), std::nullopt);
    EXPECT_EQ(rec::SensitivityItem("8O"), std::nullopt);
    // Numbers fall into groups of four counted from 1, so 5 opens the second group. A 0, which is
    // below the first group, still gets the first.
    EXPECT_EQ(rec::ResolutionGroupText(5), "5,6,7,8");
    EXPECT_EQ(rec::ResolutionGroupText(0), "1,2,3,4");
}

// Days are indexes into the Days array, with 1 for Monday, and must stay within 0 to 6 because
// nothing checks them here. The date is only a filler, as a week row shows just the times. Fields
// not set stay zero, and a zero RecordType is listed as "fully".
ScheduleRuleData WeekRule(int no, std::vector<int> days, int sh, int sm, int eh, int em) {
    ScheduleRuleData r{};
    r.RuleNo = no;
    r.ScheduleType = SCHEDULE_TYPE_WEEK;
    for (int d : days) r.Days[d] = 1;
    sched::SetTime(r.StartTime, QDate(2026, 1, 1), sh, sm);
    sched::SetTime(r.EndTime, QDate(2026, 1, 1), eh, em);
    return r;
}

// Unlike a week rule, the dates count here and Days stays empty. An end hour of 24 is kept as it
// is, not turned into 0:00 of the next day.
ScheduleRuleData RangeRule(int no, QDate from, int sh, int sm, QDate to, int eh, int em) {
    ScheduleRuleData r{};
    r.RuleNo = no;
    r.ScheduleType = SCHEDULE_TYPE_RANGE;
    sched::SetTime(r.StartTime, from, sh, sm);
    sched::SetTime(r.EndTime, to, eh, em);
    return r;
}

// Week rows print times without padding ("8:0"), while the other types print date and padded time
// ("08:05") and hold a single space in the days column. A rate of 0 reads "max" everywhere.
TEST(ScheduleRows, ShowEachRuleAsTheListDoes) {
    const QString format = "yyyy/M/d";
    ScheduleRuleData week = WeekRule(1, {1, 2, 3, 4, 5}, 8, 0, 24, 0);
    week.RecordType = SCHEDULE_FULL_RECORD;
    week.FullRecordRate = 8;
    ScheduleRuleData range = RangeRule(12, QDate(2026, 3, 7), 8, 5, QDate(2026, 3, 9), 24, 0);
    range.RecordType = SCHEDULE_EVENT_RECORD;
    range.EventNotOccurMode = SCHEDULE_FRATE_NO_REC;
    range.EventOccurRate = 5;
    range.EventNotOccurRate = 2;
    // Copied only after range has its rates and times, so that just the fields changed below
    // differ.
    ScheduleRuleData routine = range;
    routine.ScheduleType = SCHEDULE_TYPE_ROUTINE;
    // This mode swaps the event cell to the pre-record and post-record wording, which also shows
    // seconds.
    routine.EventNotOccurMode = SCHEDULE_PRE_POST_REC;
    routine.EventOccurRate = 0;
    routine.PreRec = 5;
    routine.PostRec = 3;
    ScheduleRuleData maxes = range;
    maxes.EventOccurRate = 0;
    maxes.EventNotOccurRate = 0;
    ScheduleRuleData odd = WeekRule(3, {}, 0, 0, 8, 5);
    odd.ScheduleType = ScheduleTypeEnum(7);
    odd.FullRecordRate = 0;
    odd.StartTime = odd.EndTime = range.StartTime;
    const struct {
        // A reference, not a copy: the rules above must outlive the table, and changing one before
        // the loop would change its row.
        const ScheduleRuleData& rule;
        QStringList cells;
    } cases[] = {
        {week, {"001", "week", "Mon,Tue,Wed,Thu,Fri", "8:0", "24:0", "fully", "8"}},
        {range,
         {"012", "range", " ", "2026/3/7-08:05", "2026/3/9-24:00", "event", "5 (event occurs)/2(event does not occur)"}},
        {routine,
         {"012", "routine", " ", "2026/3/7-08:05", "2026/3/9-24:00", "event",
          "3 (pre-record, 5 seconds)/max post-record, 3 seconds)"}},
        {maxes,
         {"012", "range", " ", "2026/3/7-08:05", "2026/3/9-24:00", "event",
          "max (event occurs)/max (event does not occur)"}},
        // An unknown type adds no cell: the rest moves one column left.
        {odd, {"003", " ", "2026/3/7-08:05", "2026/3/7-08:05", "fully", "max"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cells.join("|").toStdString());
        EXPECT_EQ(sched::RowTexts(c.rule, {}, format), c.cells);
    }
}

// Ranges that merely touch do not overlap, so 12:00-16:00 may follow 8:00-12:00. Two rules clash
// only if they share a day as well as time, which is why the Monday times pass on Tuesday.
TEST(ScheduleChecks, WeekRulesByTimeAndDay) {
    const std::vector<ScheduleRuleData> rules = {WeekRule(1, {1}, 22, 0, 24, 0), WeekRule(2, {3}, 8, 0, 12, 0),
                                                 WeekRule(3, {}, 0, 0, 0, 0)};
    // The position in the list, from 0, of the rule being checked, not its RuleNo. That entry is
    // left out of the comparison.
    const int added = 2;
    const struct {
        const char* name;
        std::vector<int> days;
        int sh, sm, eh, em;
        sched::Check check;
    } cases[] = {
        {"no day", {}, 1, 0, 2, 0, sched::Check::kNoDay},
        {"start after end", {0}, 11, 0, 10, 0, sched::Check::kStartAfterEnd},
        {"start equals end", {0}, 10, 0, 10, 0, sched::Check::kStartEqualsEnd},
        {"23:55 to 24:00 counts to 23:59", {0}, 23, 55, 24, 0, sched::Check::kOk},
        {"inside 22:00-24:00 on Monday", {1}, 23, 0, 23, 30, sched::Check::kOverlap},
        {"the same on Tuesday", {2}, 23, 0, 23, 30, sched::Check::kOk},
        {"12:00-16:00 after 8:00-12:00", {3}, 12, 0, 16, 0, sched::Check::kOk},
        {"7:00-8:00 before 8:00-12:00", {3}, 7, 0, 8, 0, sched::Check::kOk},
        {"around 8:00-12:00", {3, 4}, 7, 0, 13, 0, sched::Check::kOverlap},
        {"inside 8:00-12:00", {3}, 9, 0, 10, 0, sched::Check::kOverlap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<bool, 7> days{};
        for (int d : c.days) days[std::size_t(d)] = true;
        EXPECT_EQ(sched::CheckWeek(rules, added, days, c.sh, c.sm, c.eh, c.em), c.check);
    }
    // The rule being edited is never its own overlap.
    std::array<bool, 7> monday{};
    monday[1] = true;
    // 22:30-24:00 lies inside the stored Monday rule at index 0, so kOk can only come from
    // skipping that entry.
    EXPECT_EQ(sched::CheckWeek(rules, 0, monday, 22, 30, 24, 0), sched::Check::kOk);
    EXPECT_STREQ(sched::CheckTextId(sched::Check::kOverlap), "IDS_5");
}

// A range runs without a break from its start date and time to its end, here from May 1, 8:00 to
// May 3, 12:00. The second rule fills the whole week, yet the cases beside the range pass, so week
// rules do not count against range rules.
TEST(ScheduleChecks, RangeRulesByDateAndTime) {
    const QDate d1(2026, 5, 1), d2(2026, 5, 3);
    std::vector<ScheduleRuleData> rules = {RangeRule(1, d1, 8, 0, d2, 12, 0), WeekRule(2, {0, 1, 2, 3, 4, 5, 6}, 0, 0, 24, 0),
                                           RangeRule(3, d1, 0, 0, d1, 0, 0)};
    // Month 0 makes no valid date; such a rule must neither clash with the new one nor stop the
    // check.
    rules[2].StartTime.wMonth = 0;  // a date the DVR sent broken
    const struct {
        const char* name;
        QDate from;
        int sh, sm;
        QDate to;
        int eh, em;
        sched::Check check;
    } cases[] = {
        {"end equals start", d1, 8, 0, d1, 8, 0, sched::Check::kRangeError},
        {"end before start", d2, 8, 0, d1, 8, 0, sched::Check::kRangeError},
        {"inside the other", d1, 10, 0, d1, 11, 0, sched::Check::kOverlap},
        {"just after it", d2, 12, 0, d2, 24, 0, sched::Check::kOk},
        {"just before it", d1, 0, 0, d1, 8, 0, sched::Check::kOk},
        {"over it", QDate(2026, 4, 30), 0, 0, QDate(2026, 5, 4), 0, 0, sched::Check::kOverlap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 3 is past the three stored rules, so none of them is skipped as the one being
        // edited.
        EXPECT_EQ(sched::CheckRange(rules, 3, c.from, c.sh, c.sm, c.to, c.eh, c.em), c.check);
    }
}

// The fixed list stops below the top rate and ends with "max" in its place: 25 is missing for a
// top rate of 25 but present for 30. The DVR's own list keeps its order, with 0 shown as "max".
TEST(ScheduleLists, RatesAndSecondsByVersion) {
    const auto texts = [](const std::vector<int>& rates) {
        QStringList out;
        for (int r : rates) out << sched::RateText(r);
        return out.join(",");
    };
    EXPECT_EQ(texts(sched::FixedRates(25)), "1,2,3,4,5,6,7,8,10,12,15,20,max");
    EXPECT_EQ(texts(sched::FixedRates(30)), "1,2,3,4,5,6,7,8,10,12,15,20,25,max");
    EXPECT_EQ(texts(sched::DvrRates("0,30,15,10,5,1")), "max,30,15,10,5,1");
    // Fifty rates go in and forty remain, the most DvrRates takes.
    std::string many;
    for (int i = 1; i <= 50; ++i) many += std::to_string(i) + (i < 50 ? "," : "");
    EXPECT_EQ(sched::DvrRates(many).size(), 40u);
    EXPECT_EQ(sched::RateOfText("max"), 0);
    EXPECT_EQ(sched::RateOfText("12"), 12);
    // The built-in lists grow at version 620, so 619 and 620 test both sides of that step.
    EXPECT_EQ(sched::BuiltInPreRec(619).size(), 11u);
    EXPECT_EQ(sched::BuiltInPreRec(620).back(), 20);
    EXPECT_EQ(sched::BuiltInPreRec(620).size(), 13u);
    EXPECT_EQ(sched::BuiltInPostRec(619).size(), 10u);
    EXPECT_EQ(sched::BuiltInPostRec(620).size(), 21u);
    EXPECT_EQ(sched::BuiltInPostRec(620).back(), 600);
    // Number lists have their own limit: of these 200 entries 128 are kept.
    std::string long_list;
    for (int i = 0; i < 200; ++i) long_list += std::to_string(i) + ",";
    EXPECT_EQ(sched::SplitNumbers(long_list).size(), 128u);
    EXPECT_EQ(sched::TopRateOfFormat("PAL"), 25);
    EXPECT_EQ(sched::TopRateOfFormat("NTSC"), 30);
    EXPECT_EQ(sched::TopRateOfFormat(""), std::nullopt);
}

TEST(ScheduleEvents, WhichBoxesOpenTheNoEventChoiceByVersion) {
    // Motion, DI, Masking, Scene Change, Line Crossing, Missing Object,
    // Unattended Object, Flow Counting.
    auto only = [](int i) {
        // An index of -1 leaves every box clear, which must not open the choice in any version.
        std::array<bool, 8> events{};
        if (i >= 0) events[std::size_t(i)] = true;
        return events;
    };
    // 699 and 700 pin the step to all eight events exactly. The step to five is only fixed as
    // lying after 630 and no later than 640.
    const struct {
        int api;
        std::vector<int> opening;
    } cases[] = {{630, {0, 1}}, {640, {0, 1, 2, 3, 4}}, {699, {0, 1, 2, 3, 4}}, {700, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        EXPECT_FALSE(sched::EventsChosen(c.api, only(-1)));
        for (int i = 0; i < 8; ++i) {
            // Boxes not listed must give false, so each event is tested alone in both directions.
            const bool opens = std::find(c.opening.begin(), c.opening.end(), i) != c.opening.end();
            EXPECT_EQ(sched::EventsChosen(c.api, only(i)), opens) << i;
        }
    }
}

// The second argument is the last row to copy, the third the row selected before. Row 4 keeps five
// items, so an old selection of 5 is pulled back to 4 while 2 stays. Without an event rate chosen
// (-1) there is no result.
TEST(ScheduleEvents, TheNoEventListEndsAtTheEventRate) {
    const QStringList rates = {"max", "30", "15", "10", "5", "1"};
    auto cut = sched::CopyRateItems(rates, 4, 5);
    // Stops the test here if there is no result, since the lines below read through it.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->items, QStringList({"max", "30", "15", "10", "5"}));
    EXPECT_EQ(cut->selected, 4);
    cut = sched::CopyRateItems(rates, 4, 2);
    EXPECT_EQ(cut->selected, 2);
    EXPECT_FALSE(sched::CopyRateItems(rates, -1, 2));
}

TEST(ScheduleNewRule, TakesTheDvrsListsOrTheBuiltInOnes) {
    const QDate today(2026, 12, 17);
    ScheduleRuleData rule{};
    // The two rates come first: 15 serves both full recording and events, 5 the time without
    // events. The three empty lists make the rule fall back on the built-in ones for version 630,
    // hence the 13 and 21 entries below.
    sched::InitRule(rule, 3, 630, {15, 5, std::nullopt, std::nullopt, std::nullopt}, today);
    EXPECT_EQ(rule.RuleNo, 3);
    EXPECT_EQ(rule.RecordType, SCHEDULE_EVENT_RECORD);
    EXPECT_EQ(rule.FullRecordRate, 15);
    EXPECT_EQ(rule.EventOccurRate, 15);
    EXPECT_EQ(rule.EventNotOccurRate, 5);
    EXPECT_EQ(rule.Masking, 0) << "masking from 6.40";
    EXPECT_EQ(rule.PreRecNum, 13);
    EXPECT_EQ(rule.PostRecNum, 21);
    EXPECT_EQ(rule.EndTime.wHour, 24);
    EXPECT_EQ(rule.StartTime.wDay, 17);
    // Uses the same rule again, so the longer lists from the first call must give way to these.
    // The order is pre-record seconds, pre-record rates, post-record seconds.
    sched::InitRule(rule, 1, 743, {0, 5, std::vector<int>{0, 5}, std::vector<int>{1, 3}, std::vector<int>{10}}, today);
    EXPECT_EQ(rule.FlowCounting, 1);
    // The count belongs to the list: GetList needs it to know how many entries are in use.
    EXPECT_EQ(sched::GetList(rule.PreRecList, rule.PreRecNum), (std::vector<int>{0, 5}));
    EXPECT_EQ(sched::GetList(rule.PreFrameRateList, rule.PreFrameRateNum), (std::vector<int>{1, 3}));
    EXPECT_EQ(sched::GetList(rule.PostRecList, rule.PostRecNum), (std::vector<int>{10}));
    EXPECT_EQ(rule.PreFrameRate, 3);
    EXPECT_EQ(rule.PostRec, 3);
}

}  // namespace
