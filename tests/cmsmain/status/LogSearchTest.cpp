/*
 * Checks the rules behind the log search and the trimming of the event tables without opening a
 * window. Forms are turned into searches, and Condition flattens a search into one string that a
 * case can state in full. Further tests cover which controls a log type offers, what the device
 * list holds and how the From and To pickers are kept in order. The trimming test works on a real
 * database file, which FillTable fills to just at or just above the limits.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "cmsmain/LogSearch.h"
#include "support/TempHome.h"

namespace {

using cmsmain::BuildLogSearch;
using cmsmain::LogSearchForm;

const cms::CmsTime kFrom{2024, 5, 1, 0, 0, 0};
const cms::CmsTime kTo{2024, 5, 1, 23, 59, 59};

LogSearchForm Form(int type) {
    LogSearchForm f;
    f.type = type;
    f.from = kFrom;
    f.to = kTo;
    return f;
}

// The search as the condition it stands for, for comparing.
std::string Condition(const cms::EventSearch& s) {
    // Filters that are not set leave no trace in the string, so a case fails on a filter too many
    // as well as on one missing. Expected strings must keep the order used here, with value2 ahead
    // of the server.
    std::string out = s.includeCmsEvents ? "both:" : "dvr:";
    auto add = [&](const char* name, const std::optional<int>& v) {
        if (v) out += std::string(" ") + name + "=" + std::to_string(*v);
    };
    add("param1", s.param1);
    add("param2", s.param2);
    add("value1", s.value1);
    if (s.onlyMonitored) out += " value2=1";
    add("server", s.server);
    add("camera", s.camera);
    add("param3", s.param3);
    return out;
}

TEST(LogSearch, EveryTypeAndItsFilters) {
    struct Case {
        const char* name;
        LogSearchForm form;
        std::string condition;
    };
    // Applies a change to a fresh form of the type, so cases cannot influence one another.
    auto with = [](int type, auto change) {
        LogSearchForm f = Form(type);
        change(f);
        return f;
    };
    // Returns a function that holds its own copies of the two numbers. It can stand in the table
    // as it is or be called inside a longer change, which then overrides single fields.
    const auto device = [](int dvr, int item) {
        return [=](LogSearchForm& f) {
            f.serverDvr = dvr;
            f.deviceItem = item;
            f.deviceIsAll = false;
            f.deviceEnabled = true;
        };
    };
    // The chosen item is a camera index for the camera types but a bit in param3 for inputs and
    // outputs: item 3 gives 1 << 3 = 8 and item 0 gives 1. Types 2 to 7 are told apart by value1
    // instead of param2, each value being twice the one before, from 4096 to 131072.
    const Case cases[] = {
        {"motion", Form(0), "dvr: param1=1 param2=1"},
        {"no signal", Form(1), "dvr: param1=1 param2=5"},
        {"masking", Form(2), "dvr: param1=1 value1=4096"},
        {"scene change", Form(3), "dvr: param1=1 value1=8192"},
        {"line crossing", Form(4), "dvr: param1=1 value1=16384"},
        {"missing object", Form(5), "dvr: param1=1 value1=32768"},
        {"unattended object", Form(6), "dvr: param1=1 value1=65536"},
        {"flow counting", Form(7), "dvr: param1=1 value1=131072"},
        {"capture fail", Form(8), "dvr: param1=1 param2=6"},
        {"inputs", Form(9), "dvr: param1=1 param2=2"},
        {"outputs", Form(10), "dvr: param1=1 param2=3"},
        {"the DVRs' events", Form(11), "dvr: param1=1"},
        {"velmora's events", Form(12), "both: param1=3"},
        {"all", Form(13), "both:"},
        {"DI, server 2, device 3: the input's bit", with(9, device(2, 3)), "dvr: param1=1 param2=2 server=2 param3=8"},
        {"DO of output 1", with(10, device(0, 0)), "dvr: param1=1 param2=3 server=0 param3=1"},
        {"a camera of a DVR", with(0, device(4, 5)), "dvr: param1=1 param2=1 server=4 camera=5"},
        {"only monitored drops the camera", with(0, [&](LogSearchForm& f) {
             // The device is chosen first and the switch set on top, so the case shows the camera
             // filter giving way while server 4 stays.
             device(4, 5)(f);
             f.onlyMonitored = true;
         }),
         "dvr: param1=1 param2=1 value2=1 server=4"},
        {"only monitored for all", with(13, [](LogSearchForm& f) { f.onlyMonitored = true; }), "both: value2=1"},
        {"a checked but disabled only monitored does not apply to inputs",
         with(9, [](LogSearchForm& f) { f.onlyMonitored = true; }), "dvr: param1=1 param2=2"},
        {"\"[All]\" of the devices", with(0, [&](LogSearchForm& f) {
             // The item 2 set by device() must be ignored once the list stands on "[All]"; the
             // server filter remains.
             device(1, 2)(f);
             f.deviceIsAll = true;
         }),
         "dvr: param1=1 param2=1 server=1"},
        {"a disabled device list", with(11, device(1, 2)), "dvr: param1=1 server=1"},
        {"the server is the DVR stored with the item", with(11, [](LogSearchForm& f) { f.serverDvr = 7; }),
         "dvr: param1=1 server=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<cms::EventSearch> s = BuildLogSearch(c.form);
        ASSERT_TRUE(s);
        EXPECT_EQ(Condition(*s), c.condition);
        EXPECT_EQ(s->from, kFrom);
        EXPECT_EQ(s->to, kTo);
    }
    // Valid types run from 0 to 13; one step outside at either end yields no search at all.
    EXPECT_FALSE(BuildLogSearch(Form(-1))) << "no type selected";
    EXPECT_FALSE(BuildLogSearch(Form(14)));
}

TEST(LogSearch, ControlsPerType) {
    for (int type = 0; type < cmsmain::kLogTypeCount; ++type) {
        SCOPED_TRACE(type);
        const cmsmain::LogTypeControls c = cmsmain::ControlsForLogType(type);
        EXPECT_EQ(c.deviceEnabled, type <= 10);
        EXPECT_EQ(c.monitorEnabled, type <= 8 || type == 11 || type == 13);
        // Types 11 to 13 have no label id. The null is turned into an empty string first, because
        // a std::string must not be built from a null pointer.
        const std::string label = c.labelId ? c.labelId : "";
        EXPECT_EQ(label, type <= 8 ? "IDS_45" : type == 9 ? "IDS_39" : type == 10 ? "IDS_40" : "");
    }
    EXPECT_STREQ(cmsmain::LogTypeText(4), "Camera Line Crossing Event  Log");
    EXPECT_EQ(cmsmain::LogTypeText(14), nullptr);
}

TEST(LogSearch, TheDeviceListFollowsServerAndType) {
    using cmsmain::DeviceListForServer;
    // With the second argument false the enabling is left as it is, yet the first item is still
    // selected.
    EXPECT_TRUE(DeviceListForServer(0, false, false).selectFirst);
    EXPECT_FALSE(DeviceListForServer(0, false, false).touchEnabling);
    auto u = DeviceListForServer(0, true, false);
    EXPECT_TRUE(u.enabled && u.fillKind == 0 && u.selectFirst);
    u = DeviceListForServer(0, true, true);
    EXPECT_TRUE(!u.enabled && u.fillKind == 0) << "all DVRs: the cameras are listed but not offered";
    // fillKind says what the list is filled with: 0 for cameras, 1 for inputs, 2 for outputs.
    // Types 12 and 13 below give -1 and select nothing.
    EXPECT_EQ(DeviceListForServer(9, true, false).fillKind, 1);
    EXPECT_EQ(DeviceListForServer(10, true, false).fillKind, 2);
    u = DeviceListForServer(11, true, false);
    EXPECT_TRUE(!u.enabled && u.fillKind == 0);
    for (int type : {12, 13}) {
        u = DeviceListForServer(type, true, false);
        EXPECT_TRUE(!u.enabled && u.fillKind == -1 && !u.selectFirst) << type;
    }
}

TEST(LogSearch, FromNeverAfterTo) {
    using cmsmain::PickerChanged;
    const QDate today(2024, 5, 1);
    struct Case {
        const char* name;
        PickerChanged changed;
        cmsmain::LogSearchPickers before;
        cmsmain::LogSearchPickers after;
        bool beep;
    };
    const QTime t8(8, 0), t9(9, 0);
    // The picker that was changed is the one that gives way. With From at 9:00 and To at 8:00 on
    // one day, a change of From pulls it back to 8:00, while a change of To pushes it up to 9:00.
    // Times are compared just when both dates are the same.
    const Case cases[] = {
        {"From date to tomorrow snaps back to today", PickerChanged::kFromDate, {today.addDays(1), t8, today, t9},
         {today, t8, today, t9}, true},
        {"To date before From date snaps to it", PickerChanged::kToDate, {today, t8, today.addDays(-1), t9},
         {today, t8, today, t9}, true},
        {"From time after To time on one day", PickerChanged::kFromTime, {today, t9, today, t8},
         {today, t8, today, t8}, true},
        {"To time before From time on one day", PickerChanged::kToTime, {today, t9, today, t8},
         {today, t9, today, t9}, true},
        {"times on different days are free", PickerChanged::kFromTime, {today, t9, today.addDays(1), t8},
         {today, t9, today.addDays(1), t8}, false},
        {"an earlier From date is kept", PickerChanged::kFromDate, {today.addDays(-3), t8, today, t9},
         {today.addDays(-3), t8, today, t9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cmsmain::LogSearchPickers p = c.before;
        // The pickers are corrected in place, and the return value tells whether the user is to
        // hear a beep.
        EXPECT_EQ(cmsmain::SnapLogSearchPickers(c.changed, p), c.beep);
        EXPECT_EQ(p.fromDate, c.after.fromDate);
        EXPECT_EQ(p.fromTime, c.after.fromTime);
        EXPECT_EQ(p.toDate, c.after.toDate);
        EXPECT_EQ(p.toTime, c.after.toTime);
    }
}

}  // namespace

namespace {

// Puts `rows` rows into a table of the file directly, in one go.
void FillTable(const std::filesystem::path& file, const char* table, std::int64_t rows) {
    // Opened without the create flag, so the file must exist already; the caller creates it
    // through EventDatabase first.
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // The recursive query counts x from 1 up to the number of rows, so one statement, and thus one
    // transaction, inserts them all. Its starting row is there in any case, so a count below 1
    // would still insert one row.
    raw.exec(std::string("INSERT INTO ") + table +
             "(param1, cmstime) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
             std::to_string(rows) + ") SELECT 1, '2024/05/01 00:00:00' FROM n");
}

TEST(LogTrimming, EachTableIsTrimmedOnlyAboveItsLimit) {
    struct Case {
        std::int64_t dvrRows;
        std::int64_t cmsRows;
        std::vector<std::pair<int, std::int64_t>> trimmed;  // detail, rows counted
    };
    // A table exactly at its limit is left alone; one row more gets it trimmed. The two limits are
    // independent, and when both are passed, dvrevent is reported ahead of cmsevent.
    const Case cases[] = {
        {200000, 100000, {}},
        {200001, 100000, {{1, 200001}}},
        {200000, 100001, {{2, 100001}}},
        {200001, 100001, {{1, 200001}, {2, 100001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dvrRows) + "/" + std::to_string(c.cmsRows));
        const std::filesystem::path dir = velmora::test::MakeTempDir("trim");
        cms::EventDatabase db;
        // A new directory for each case means the tables start empty, which the exact counts
        // depend on.
        ASSERT_EQ(db.OpenEventDatabase(dir), cms::OpenOutcome::kCreated);
        FillTable(dir / "cmslog.mdb", "dvrevent", c.dvrRows);
        FillTable(dir / "cmslog.mdb", "cmsevent", c.cmsRows);
        std::vector<std::pair<int, std::int64_t>> got;
        for (const cmsmain::TrimmedTable& t : cmsmain::TrimEventTables(db)) got.emplace_back(t.detail, t.rows);
        EXPECT_EQ(got, c.trimmed);
        // A trimming takes 2000 rows away instead of cutting back to the limit: 200001 rows become
        // 198001. The reported count above is the one from before the cut.
        EXPECT_EQ(db.CountRows(cms::EventTable::kDvrEvent), c.dvrRows > 200000 ? c.dvrRows - 2000 : c.dvrRows);
        EXPECT_EQ(db.CountRows(cms::EventTable::kCmsEvent), c.cmsRows > 100000 ? c.cmsRows - 2000 : c.cmsRows);
    }
}

}  // namespace
