/*
 * Sends a DVR's HTTP queries over a CRemoteLinkW and hands the reply bodies to parsers that fill
 * the caller's records. The overloads that take a link hold the request logic; those that take a
 * DVR_CONNECT_INFO connect a local link and pass it on, while the PTZ query exists only in that
 * form and goes through FetchOnce. The time map is worked on in stages: the hour queries ask only
 * about dates already in it, and the legacy minute query only about hours already in it, so the
 * date list has to come first.
 */
#include "tovik/http/DvrQuery.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/http/PercentEncode.h"
#include "tovik/http/CRemoteLinkW.h"
#include "tovik/http/DeviceCommand.h"
#include "tovik/http/DvrParsers.h"

namespace {

// A request path from a format and decimal numbers.
template <class... Args>
std::string Format(const char* format, Args... args) {
    char buffer[256];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the whole text needs, so a longer result is cut: a text of 300
    // characters yields its first 255, the last byte of the buffer being the terminating zero. A
    // formatting error yields an empty path.
    return n < 0 ? std::string() : std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The body of a GET that succeeded with HTTP 200.
std::optional<std::string> Fetch(CRemoteLinkW& link, const std::string& path) {
    if (!link.Get(std::string(), path) || link.HttpStatus() != 200) return std::nullopt;
    // The copy lets the body outlive the link, which FetchOnce destroys when it returns.
    return std::string(link.ResponseBody());
}

std::optional<std::string> FetchOnce(const DVR_CONNECT_INFO& info, const std::string& path) {
    CRemoteLinkW link;
    if (!link.Connect(info)) return std::nullopt;
    return Fetch(link, path);
}

// Calls fn(camera index, date index) for every date of the map equal to the
// given one, in camera order; stops when fn returns false.
template <class Fn>
bool ForEachDate(const TIMEMAP_LIST& map, int year, int month, int day, Fn fn) {
    // Works by index because the callbacks pass the positions on to parsers that write into the
    // same map.
    for (std::size_t c = 0; c < map.size(); ++c) {
        for (std::size_t d = 0; d < map[c].dates.size(); ++d) {
            const TIMEMAP_DATE& date = map[c].dates[d];
            // The year is compared in its four-digit form; the two-digit form is made only for the
            // request paths.
            if (date.year != year || date.month != month || date.day != day) continue;
            if (!fn(c, d)) return false;
        }
    }
    // Also true when no camera has the date, so the legacy hour query then succeeds without
    // sending a request.
    return true;
}

}  // namespace

bool DvrQueryProductInfo(CRemoteLinkW& link, DVR_PRODUCT_INFO& product) {
    auto body = Fetch(link, "/qaxil/info/productinfo.php");
    // The parser runs only on a fetched body, so a failed request leaves the record as it was.
    return body && ParseProductInfo(*body, product);
}

bool DvrQueryDateListLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map) {
    auto body = Fetch(link, "/lib/php/fun_date.php");
    return body && ParseLegacyDateList(*body, map);
}

bool DvrQueryDateList(CRemoteLinkW& link, TIMEMAP_LIST& map) {
    auto body = Fetch(link, "/qaxil/device/storage?type=timemap&control=date-query");
    return body && ParseTimemapDates(*body, map);
}

bool DvrQueryHourListLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map, int year, int month, int day) {
    return ForEachDate(map, year, month, day, [&](std::size_t c, std::size_t d) {
        // Uses the camera number stored in the map, not the index c, and a two-digit year: camera
        // 5 on 7 March 2024 gives "camno=005&ymd=240307".
        auto body = Fetch(link, Format("/lib/php/fun_hour.php?camno=%03d&ymd=%02d%02d%02d", map[c].camera, year - 2000,
                                       month, day));
        // Ends the walk over the cameras; hours stored for earlier ones stay in the map although
        // the query reports false.
        if (!body) return false;
        ParseLegacyHourList(*body, static_cast<int>(c), static_cast<int>(d), map);
        return true;
    });
}

bool DvrQueryHourList(CRemoteLinkW& link, TIMEMAP_LIST& map, int year, int month, int day) {
    ForEachDate(map, year, month, day, [&](std::size_t c, std::size_t d) {
        // A camera whose request fails is passed over.
        auto body = Fetch(link, Format("/qaxil/device/storage?type=timemap&control=hour-query&camera=%d&ymd=%02d%02d%02d",
                                       map[c].camera, year - 2000, month, day));
        if (body) ParseTimemapHours(*body, static_cast<int>(c), static_cast<int>(d), map);
        // Never ends the walk, which is why the result of ForEachDate is not looked at.
        return true;
    });
    return true;
}

bool DvrQueryMinuteMapsLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map) {
    for (std::size_t c = 0; c < map.size(); ++c) {
        for (std::size_t d = 0; d < map[c].dates.size(); ++d) {
            const TIMEMAP_DATE& date = map[c].dates[d];
            for (std::size_t h = 0; h < date.hours.size(); ++h) {
                // One request per recorded hour, in sequence on the one link: four cameras with
                // two dates of 24 hours each take 192 requests. An hour of 7 is sent as "hour=07".
                auto body = Fetch(link, Format("/lib/php/fun_scanmap.php?camno=%03d&ymd=%02d%02d%02d&hour=%02d", map[c].camera,
                                               date.year - 2000, date.month, date.day, date.hours[h].hour));
                if (!body) return false;
                SetLegacyMinuteMap(static_cast<int>(c), *body, static_cast<int>(d), static_cast<int>(h), map);
            }
        }
    }
    return true;
}

// Each query on a connection of its own.
template <class... Args>
bool OverOwnLink(const DVR_CONNECT_INFO& info, bool (*query)(CRemoteLinkW&, Args...), Args... args) {
    // The callers spell out Args. That picks the overload taking a link from the two of the same
    // name, and keeps the record a reference, so the query fills the caller's object and not a
    // copy.
    CRemoteLinkW link;
    return link.Connect(info) && query(link, args...);
}

bool DvrQueryProductInfo(const DVR_CONNECT_INFO& info, DVR_PRODUCT_INFO& product) {
    return OverOwnLink<DVR_PRODUCT_INFO&>(info, DvrQueryProductInfo, product);
}

bool DvrQueryDateListLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map) {
    return OverOwnLink<TIMEMAP_LIST&>(info, DvrQueryDateListLegacy, map);
}

bool DvrQueryDateList(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map) {
    return OverOwnLink<TIMEMAP_LIST&>(info, DvrQueryDateList, map);
}

bool DvrQueryHourListLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map, int year, int month, int day) {
    return OverOwnLink<TIMEMAP_LIST&, int, int, int>(info, DvrQueryHourListLegacy, map, year, month, day);
}

bool DvrQueryHourList(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map, int year, int month, int day) {
    return OverOwnLink<TIMEMAP_LIST&, int, int, int>(info, DvrQueryHourList, map, year, month, day);
}

bool DvrQueryMinuteMapsLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map) {
    return OverOwnLink<TIMEMAP_LIST&>(info, DvrQueryMinuteMapsLegacy, map);
}

std::string LogMessagePath(std::string_view languageWord) {
    return "/qaxil/device/storage?type=log&control=message-query&language=" +
           platform::PercentEncode(languageWord);
}

std::string LogMessageHeaders() {
    QRandomGenerator* random = QRandomGenerator::global();
    // Each number is 0 to 32767, so it prints as exactly four hex digits, "0000" to "7FFF", and
    // the boundary is always 20 characters long.
    const std::string boundary = Format("--------%04X%04X%04X", random->bounded(32768u), random->bounded(32768u),
                                        random->bounded(32768u));
    // The length has to match the size DvrQueryLogMessage gives to SetRequestBody, which is the
    // bare record without any multipart framing.
    return Format("\nContent-Type: multipart/form-data; boundary=%s\nContent-Length: %d\n", boundary.c_str(),
                  static_cast<int>(kEventRecordSize));
}

bool DvrQueryLogMessage(const DVR_CONNECT_INFO& info, const unsigned char* record, EVENT_LOG_TEXT& result,
                        MULTI_LANGUAGE language) {
    CRemoteLinkW link;
    // A null record is refused only by the overload called here, after the connection has been
    // made.
    return link.Connect(info) && DvrQueryLogMessage(link, record, result, language);
}

bool DvrQueryLogMessage(CRemoteLinkW& link, const unsigned char* record, EVENT_LOG_TEXT& result,
                        MULTI_LANGUAGE language) {
    if (!record) return false;
    link.SetExtraHeaders(LogMessageHeaders());
    // The record must point to at least kEventRecordSize readable bytes. Headers and body are set
    // first because Request itself takes only the method and the path.
    link.SetRequestBody(record, kEventRecordSize);
    if (!link.Request("POST", LogMessagePath(LogLanguageWord(language))) || link.HttpStatus() != 200) return false;
    return ParseLogMessage(link.ResponseBody(), result);
}

bool DvrQueryPtzStatus(const DVR_CONNECT_INFO& info, int camera, PTZ_STATUS_INFO& result) {
    // Checked before FetchOnce, so a camera out of range costs no connection.
    if (camera < 0 || camera > 63) return false;
    auto body = FetchOnce(info, tovik::PtzStatusPath(camera));
    return body && ParsePtzStatus(*body, result);
}

std::string DvrQueryCameraModel(const DVR_CONNECT_INFO& info, int camera) {
    CRemoteLinkW link;
    return link.Connect(info) ? DvrQueryCameraModel(link, camera) : std::string();
}

std::string DvrQueryCameraModel(CRemoteLinkW& link, int camera) {
    // Fetches the whole configuration for a single model, so asking for several cameras repeats
    // the full request each time.
    auto body = Fetch(link, "/qaxil/config/get-config.php?config=all");
    return body ? ParseCameraModel(*body, camera) : std::string();
}
