/*
 * Checks the DvrQuery functions against simulated devices of two families: API 7.43, which answers
 * in XML, and API 1.31 with its plain-text pages. Each test calls Start, runs queries and compares
 * the results with the simulator's own state, and the request journal shows what was really asked.
 * A time map is filled in stages, so order matters: the date query comes first, the hour query
 * adds hours to one day, and the legacy family needs a further query for the minutes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DvrServer.h"
#include "tovik/http/DvrQuery.h"

namespace {

dvrsim::DeviceState Device(const char* api, int channels) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.password = "pw";
    s.calendar = {"2024-03-15", 4};
    s.dido = {{1, 1}, {2, 2}, {3, 5}};
    return s;
}

// The dates of a camera that has recordings, as the simulator keeps them.
std::vector<std::tuple<int, int, int>> SimulatorDates(const dvrsim::DeviceState& s, std::size_t camera) {
    std::vector<std::tuple<int, int, int>> dates;
    for (const auto& d : s.recordings[camera]) {
        // Days the simulator keeps without any recording are dropped, since the queried map is not
        // expected to list them.
        if (d.HasRecording()) dates.emplace_back(d.year, d.month, d.day);
    }
    return dates;
}

// Brings the map into the same form as SimulatorDates, so one comparison covers both the dates and
// their order.
std::vector<std::tuple<int, int, int>> MapDates(const TIMEMAP_CAMERA& camera) {
    std::vector<std::tuple<int, int, int>> dates;
    for (const auto& d : camera.dates) dates.emplace_back(d.year, d.month, d.day);
    return dates;
}

class QueryTest : public ::testing::Test {
protected:
    // Has to come first in a test: until then dvr is null and info names no device. The API
    // version decides which family of pages the device offers.
    void Start(const char* api, int channels) {
        dvr = std::make_unique<dvrsim::DvrServer>(Device(api, channels));
        ASSERT_TRUE(dvr->Start());
        info = {"127.0.0.1", static_cast<unsigned short>(dvr->Port()), "admin", "pw"};
    }
    std::unique_ptr<dvrsim::DvrServer> dvr;
    DVR_CONNECT_INFO info;
};

TEST_F(QueryTest, XmlFamily) {
    Start("7.43", 16);
    // A copy, so it keeps the starting state when the device is updated further down.
    const dvrsim::DeviceState s = dvr->State();

    DVR_PRODUCT_INFO product;
    ASSERT_TRUE(DvrQueryProductInfo(info, product));
    // The version is held as a number without its dot: 7.43 becomes 743.
    EXPECT_EQ(product.apiVersion, 743);
    EXPECT_EQ(product.channelCount, 16);
    EXPECT_EQ(product.firmwareVersion, s.firmware);
    EXPECT_EQ(product.macAddress, s.mac);
    EXPECT_EQ(product.doCount, 5);

    TIMEMAP_LIST map;
    ASSERT_TRUE(DvrQueryDateList(info, map));
    // The XML map has 64 entries whatever the device's channel count; those past the 16 real
    // cameras have no dates. The legacy map below has one entry per channel.
    ASSERT_EQ(map.size(), 64u);
    for (std::size_t c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(MapDates(map[c]), SimulatorDates(s, c));
        // The camera number is checked only for entries with dates.
        if (!map[c].dates.empty()) {
            EXPECT_EQ(map[c].camera, static_cast<int>(c));
        }
    }
    EXPECT_TRUE(map[16].dates.empty());

    // Works on the map from the date query and adds hours to the one day asked for; other days
    // stay without hours.
    ASSERT_TRUE(DvrQueryHourList(info, map, 2024, 3, 15));
    std::size_t filled = 0;
    for (std::size_t c = 0; c < 16; ++c) {
        const dvrsim::RecordedDay* day = s.FindDay(static_cast<int>(c), 2024, 3, 15);
        for (const auto& d : map[c].dates) {
            if (d.day != 15) {
                EXPECT_TRUE(d.hours.empty());
                continue;
            }
            ASSERT_NE(day, nullptr);
            ASSERT_EQ(d.hours.size(), 24u);  // hours without recordings are kept here
            for (int h = 0; h < 24; ++h) {
                EXPECT_EQ(d.hours[h].hour, h);
                EXPECT_EQ(d.hours[h].minuteMap, day->minutes[h]);  // minute 0 first
                EXPECT_EQ(d.hours[h].daylight, "out");
            }
            ++filled;
        }
    }
    // Without this the loops could pass without having compared a single day.
    EXPECT_GT(filled, 0u);
    auto hourQueries = dvr->Requests("/qaxil/device/storage");
    // The last request is for camera 15, the highest of the 16, and the date is sent as two digits
    // each for year, month and day: 2024, 3, 15 gives 240315.
    EXPECT_EQ(hourQueries.back().query, "type=timemap&control=hour-query&camera=15&ymd=240315");

    PTZ_STATUS_INFO ptz;
    ASSERT_TRUE(DvrQueryPtzStatus(info, 2, ptz));
    EXPECT_EQ(ptz.channel, 2);
    EXPECT_EQ(ptz.enable, 1);
    EXPECT_EQ(ptz.presetCount, 16);
    EXPECT_EQ(ptz.autopan, 1);
    EXPECT_EQ(dvr->Requests("/qaxil/misc/ptz").back().query, "channel=2&command=status&arg0=");
    // Channels 64 and -1 must be turned down before anything is sent, so the journal may not grow.
    const std::size_t requests = dvr->Requests().size();
    EXPECT_FALSE(DvrQueryPtzStatus(info, 64, ptz));
    EXPECT_FALSE(DvrQueryPtzStatus(info, -1, ptz));
    EXPECT_EQ(dvr->Requests().size(), requests);
    dvr->Update([](dvrsim::DeviceState& st) { st.presetAttribute = "max_preset"; });
    EXPECT_FALSE(DvrQueryPtzStatus(info, 2, ptz));  // this query reads `preset` only

    EXPECT_EQ(DvrQueryCameraModel(info, 0), s.cameras[0].model);
    EXPECT_EQ(DvrQueryCameraModel(info, 15), s.cameras[15].model);
    // Index 16 is one past the last camera. The function has no separate error result, so the
    // empty string reports it.
    EXPECT_EQ(DvrQueryCameraModel(info, 16), "");

    // The plain-text pages do not exist on this device.
    EXPECT_FALSE(DvrQueryDateListLegacy(info, map));
}

// Follows the three legacy stages, dates, hours and minute maps, each adding to the same map.
TEST_F(QueryTest, LegacyFamily) {
    Start("1.31", 4);
    const dvrsim::DeviceState s = dvr->State();

    DVR_PRODUCT_INFO product;
    ASSERT_TRUE(DvrQueryProductInfo(info, product));
    EXPECT_EQ(product.apiVersion, 131);

    TIMEMAP_LIST map;
    ASSERT_TRUE(DvrQueryDateListLegacy(info, map));
    ASSERT_EQ(map.size(), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        // The page lists them newest first and each goes in front: oldest
        // first, the newest last.
        EXPECT_EQ(MapDates(map[c]), SimulatorDates(s, c)) << c;
        EXPECT_EQ(map[c].camera, static_cast<int>(c));
    }

    ASSERT_TRUE(DvrQueryHourListLegacy(info, map, 2024, 3, 14));
    ASSERT_TRUE(DvrQueryMinuteMapsLegacy(info, map));
    std::size_t hours = 0;
    // Ends up as the highest camera with recordings on the 14th, which the last hour request in
    // the journal has to name.
    int lastCamera = -1;
    for (std::size_t c = 0; c < 4; ++c) {
        const dvrsim::RecordedDay* day = s.FindDay(static_cast<int>(c), 2024, 3, 14);
        if (day && day->HasRecording()) lastCamera = static_cast<int>(c);
        for (const auto& d : map[c].dates) {
            if (d.day != 14) continue;
            ASSERT_NE(day, nullptr);
            // The legacy map lists recorded hours only, where the XML one has all 24. If a day had
            // recordings at 8 and 9, it would get two entries and the first would be hour 8.
            std::vector<int> recorded;
            for (int h = 0; h < 24; ++h) {
                if (day->HasHour(h)) recorded.push_back(h);
            }
            ASSERT_EQ(d.hours.size(), recorded.size());
            for (std::size_t i = 0; i < recorded.size(); ++i) {
                EXPECT_EQ(d.hours[i].hour, recorded[i]);
                EXPECT_EQ(d.hours[i].minute, 0);
                // The page sends minute 59 first; the map keeps minute 0 first.
                EXPECT_EQ(d.hours[i].minuteMap, day->minutes[recorded[i]]);
                ++hours;
            }
        }
    }
    EXPECT_GT(hours, 0u);
    ASSERT_GE(lastCamera, 0);
    // The fixed 00 makes three digits because the four cameras have one-digit numbers: camera 3
    // gives camno=003&ymd=240314.
    const std::string camno = "camno=00" + std::to_string(lastCamera) + "&ymd=240314";
    EXPECT_EQ(dvr->Requests("/lib/php/fun_hour.php").back().query, camno);
    EXPECT_TRUE(dvr->Requests("/lib/php/fun_scanmap.php").back().query.starts_with(camno + "&hour="));

    // The XML time map does not exist on this device.
    EXPECT_FALSE(DvrQueryDateList(info, map));
}

// Sends event records to the device and reads back the type, source and text it makes of them,
// once for each language.
TEST_F(QueryTest, EventTextInBothLanguages) {
    Start("7.43", 4);
    // A record built from 1, 4 and 2 has to come back as a warning from the disk, with its text
    // unchanged.
    auto record = dvrsim::MakeEventRecord(1, 4, 2, "HDD 1 is full");
    EVENT_LOG_TEXT text;
    ASSERT_TRUE(DvrQueryLogMessage(info, record.data(), text, MULTI_LANGUAGE_ENG));
    EXPECT_EQ(text.type, EVENT_WARNING);
    EXPECT_EQ(text.source, HX_DISK);
    EXPECT_EQ(text.logType, "Warn");
    EXPECT_EQ(text.content, "HDD 1 is full");

    // The text is given as raw bytes outside ASCII and has to return byte for byte.
    record = dvrsim::MakeEventRecord(3, 6, 0, "\xE9\x8C\x84\xE5\xBD\xB1");
    ASSERT_TRUE(DvrQueryLogMessage(info, record.data(), text, MULTI_LANGUAGE_CHN_T));
    EXPECT_EQ(text.type, EVENTERROR_TIMESTAMP);
    EXPECT_EQ(text.source, HX_RECORDING_FILE);
    EXPECT_EQ(text.content, "\xE9\x8C\x84\xE5\xBD\xB1");

    // The last entry belongs to the second query, so the language expected is chn.
    auto post = dvr->Requests("/qaxil/device/storage").back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.query, "type=log&control=message-query&language=chn");
    EXPECT_EQ(post.bodySize, 128u);
    const std::string type = post.Header("Content-Type");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=--------")) << type;
    // Twelve more characters follow the fixed dashes; only their number is checked, not their
    // value.
    EXPECT_EQ(type.size(), std::string("multipart/form-data; boundary=--------").size() + 12);
}

// Shows how each query reports failure: most return false, the camera model comes back empty, and
// the hour queries differ in whether they go on with the next camera.
TEST_F(QueryTest, FailuresAreReportedByTheResult) {
    Start("7.43", 4);
    DVR_PRODUCT_INFO product;
    DVR_CONNECT_INFO wrong = info;
    wrong.password = "nope";
    EXPECT_FALSE(DvrQueryProductInfo(wrong, product));

    struct Case {
        const char* name;
        dvrsim::Fault fault;
    };
    dvrsim::Fault notXml;
    notXml.notXml = true;
    dvrsim::Fault error500;
    error500.status = 500;
    dvrsim::Fault cut;
    cut.closeAfterBytes = 20;
    // Each fault has to make all three queries fail, and clearing beforehand keeps the faults from
    // adding up.
    for (const Case& c : {Case{"not XML", notXml}, Case{"status 500", error500}, Case{"cut short", cut}}) {
        SCOPED_TRACE(c.name);
        dvr->ClearFaults();
        dvr->AddFault(c.fault);
        EXPECT_FALSE(DvrQueryProductInfo(info, product));
        EVENT_LOG_TEXT text;
        auto record = dvrsim::MakeEventRecord(0, 0, 0, "x");
        EXPECT_FALSE(DvrQueryLogMessage(info, record.data(), text, MULTI_LANGUAGE_ENG));
        EXPECT_EQ(DvrQueryCameraModel(info, 0), "");
    }
    dvr->ClearFaults();

    // The XML hour query passes a failing camera over; the legacy one stops.
    TIMEMAP_LIST map;
    ASSERT_TRUE(DvrQueryDateList(info, map));
    // Added after the date query and limited to one request, so it strikes a single camera's hour
    // query.
    dvrsim::Fault once;
    once.pathPrefix = "/qaxil/device/storage";
    once.status = 500;
    once.times = 1;
    dvr->AddFault(once);
    ASSERT_TRUE(DvrQueryHourList(info, map, 2024, 3, 15));
    std::size_t withHours = 0, without = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        for (const auto& d : map[c].dates) {
            // The conditional picks which counter goes up: a day 15 without hours belongs to the
            // camera whose query failed. Exactly one is expected.
            if (d.day == 15) (d.hours.empty() ? without : withHours)++;
        }
    }
    EXPECT_EQ(without, 1u);
    EXPECT_GT(withHours, 0u);

    // A second server, because the fixture's device speaks the XML family and lacks the legacy
    // pages.
    dvrsim::DvrServer legacy(Device("1.31", 4));
    ASSERT_TRUE(legacy.Start());
    DVR_CONNECT_INFO legacyInfo{"127.0.0.1", static_cast<unsigned short>(legacy.Port()), "admin", "pw"};
    ASSERT_TRUE(DvrQueryDateListLegacy(legacyInfo, map));
    once.pathPrefix = "/lib/php/fun_hour.php";
    legacy.AddFault(once);
    EXPECT_FALSE(DvrQueryHourListLegacy(legacyInfo, map, 2024, 3, 15));
    auto answered = legacy.Requests("/lib/php/fun_hour.php");
    // Replies with 401 only ask for credentials and are left out. One remaining reply means the
    // query stopped at the first failing camera and did not ask for the next.
    EXPECT_EQ(std::count_if(answered.begin(), answered.end(), [](const auto& r) { return r.status != 401; }), 1);
}

}  // namespace
