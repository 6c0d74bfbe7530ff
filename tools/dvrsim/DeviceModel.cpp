/*
 * Turns a DeviceState into a model that the rest of the simulator can query. Normalize bounds the
 * channel count, sizes and names the cameras and then has BuildCalendar fill `recordings`, which
 * FindDay and the RecordedDay tests read. Dates are handled as day numbers, so stepping back over
 * a month or year end is plain subtraction. Nothing here locks, so callers sharing a state must
 * hold the server's lock.
 */
#include "DeviceModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace dvrsim {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // last and lets one formula serve every year. For 2024-03-01 doy is 0, doe 8766 and era 5,
    // giving 730485 + 8766 - 719468 = 19783.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    // Integer division rounds towards zero, so a negative z is shifted first to land in the era
    // below.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The corrections take out the leap days, so the last day of an era, doe 146096, gives 145999
    // / 365 = 399 and not 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// An hour whose map is still the default empty string counts as not recorded, like one of sixty
// '0'.
bool RecordedDay::HasHour(int hour) const {
    if (hour < 0 || hour > 23) return false;
    return minutes[static_cast<std::size_t>(hour)].find_first_not_of('0') != std::string::npos;
}

bool RecordedDay::HasRecording() const {
    for (int h = 0; h < 24; ++h) {
        if (HasHour(h)) return true;
    }
    return false;
}

int DeviceState::ApiNumber() const {
    int major = 0;
    int minor = 0;
    // The minor part may be missing: "7" gives 700. Text without a leading number gives 0, which
    // LegacyTimemap counts as an old device.
    if (std::sscanf(apiVersion.c_str(), "%d.%d", &major, &minor) < 1) return 0;
    // "1.3" stands for 1.30, so it must give 130 and not 103.
    if (apiVersion == "1.3") minor = 30;
    return major * 100 + minor;
}

bool ParseIsoDate(const std::string& text, int& year, int& month, int& day) {
    // The length test also turns away "today", which sends BuildCalendar to the clock.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) return false;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void DeviceState::Normalize() {
    if (channels < 1) channels = 1;
    if (channels > 64) channels = 64;
    // Drops surplus cameras and appends default ones, whose empty names and models are filled
    // below. Names already set are kept.
    cameras.resize(static_cast<std::size_t>(channels));
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        char text[32];
        if (cameras[c].name.empty()) {
            std::snprintf(text, sizeof text, "Camera %zu", c + 1);
            cameras[c].name = text;
        }
        if (cameras[c].model.empty()) {
            std::snprintf(text, sizeof text, "SIM-%s%zu", c % 2 ? "DOME-" : "BOX-", c + 1);
            cameras[c].model = text;
        }
    }
    BuildCalendar();
}

void DeviceState::BuildCalendar() {
    int y = 0, m = 0, d = 0;
    if (!ParseIsoDate(calendar.end, y, m, d)) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        y = local.tm_year + 1900;
        m = local.tm_mon + 1;
        d = local.tm_mday;
    }
    const long last = DaysFromCivil(y, m, d);
    const int days = calendar.days < 0 ? 0 : (calendar.days > 3660 ? 3660 : calendar.days);

    // A fixed pattern, so the same configuration always gives the same
    // calendar: some days and hours without recordings, continuous minutes
    // with gaps and a few event minutes.
    recordings.assign(cameras.size(), {});
    for (std::size_t c = 0; c < cameras.size(); ++c) {
        // Counts down to 0, so each camera's days are stored oldest first, ending with `last`.
        for (int i = days - 1; i >= 0; --i) {
            // With 7 days, camera 0 lacks only the day four before the last, and camera 1 the day
            // three before.
            if ((static_cast<int>(c) + i) % 5 == 4) continue;
            RecordedDay day;
            CivilFromDays(last - i, day.year, day.month, day.day);
            for (int h = 0; h < 24; ++h) {
                std::string& map = day.minutes[static_cast<std::size_t>(h)];
                // Filled before the skip below, so an hour without recordings still has a full
                // 60-character map.
                map.assign(60, '0');
                if ((h + static_cast<int>(c)) % 4 == 3) continue;
                for (int minute = 0; minute < 60; ++minute) {
                    // For camera 0 at hour 0 this leaves minutes 8, 9, 18, 19 and so on as gaps.
                    // Minutes 7, 22, 37 and 52 then become events, whatever was there.
                    if ((minute + h + static_cast<int>(c)) % 10 < 8) map[static_cast<std::size_t>(minute)] = '2';
                    if (minute % 15 == 7) map[static_cast<std::size_t>(minute)] = '1';
                }
            }
            recordings[c].push_back(std::move(day));
        }
    }
}

// The pointer leads into `recordings` and dies with the next BuildCalendar, so use it under the
// same lock. Days the pattern skipped give nullptr.
const RecordedDay* DeviceState::FindDay(int camera, int year, int month, int day) const {
    if (camera < 0 || static_cast<std::size_t>(camera) >= recordings.size()) return nullptr;
    for (const RecordedDay& d : recordings[static_cast<std::size_t>(camera)]) {
        if (d.year == year && d.month == month && d.day == day) return &d;
    }
    return nullptr;
}

std::array<unsigned char, kEventRecordSize> MakeEventRecord(int logType, int source, int camera, const std::string& content) {
    std::array<unsigned char, kEventRecordSize> record{};
    record[0] = static_cast<unsigned char>(logType);
    record[1] = static_cast<unsigned char>(source);
    record[2] = static_cast<unsigned char>(camera);
    // At most 123 bytes are copied, so byte 127 stays zero and ends the text. Longer content is
    // cut at a byte count, not at a character.
    std::memcpy(record.data() + 4, content.data(), std::min(content.size(), kEventRecordSize - 5));
    return record;
}

const char* LogTypeWord(int logType, bool chinese) {
    static const char* const kEnglish[] = {"Info", "Warn", "Error", "Timestamp Error"};
    static const char* const kChinese[] = {"\xE8\xB3\x87\xE8\xA8\x8A", "\xE8\xAD\xA6\xE5\x91\x8A", "\xE9\x8C\xAF\xE8\xAA\xA4",
                                           "\xE6\x99\x82\xE9\x96\x93\xE6\x88\xB3\xE8\xA8\x98\xE9\x8C\xAF\xE8\xAA\xA4"};
    // The index serves both tables, so they must keep the same order. An unknown type reads as
    // Info.
    if (logType < 0 || logType > 3) logType = 0;
    return chinese ? kChinese[logType] : kEnglish[logType];
}

const char* EventSourceWord(int source, bool chinese) {
    static const char* const kEnglish[] = {"None", "Extended", "System", "Device", "Disk", "Alarm", "Recording file", "POS"};
    static const char* const kChinese[] = {"\xE7\x84\xA1",
                                           "\xE5\xBB\xB6\xE4\xBC\xB8",
                                           "\xE7\xB3\xBB\xE7\xB5\xB1",
                                           "\xE8\xA8\xAD\xE5\x82\x99",
                                           "\xE7\xA3\x81\xE7\xA2\x9F",
                                           "\xE8\xAD\xA6\xE5\xA0\xB1",
                                           "\xE9\x8C\x84\xE5\xBD\xB1\xE6\xAA\x94\xE6\xA1\x88",
                                           "POS"};
    // An unknown source reads as System.
    if (source < 0 || source > 7) source = 2;
    return chinese ? kChinese[source] : kEnglish[source];
}

}  // namespace dvrsim

namespace dvrsim {

std::optional<int> ConfigTreeSetup::Result(const std::string& kind) const {
    // A listed kind holding no value is passed on as such, which differs from a kind that is not
    // listed.
    auto it = results.find(kind);
    return it == results.end() ? std::optional<int>(200) : it->second;
}

}  // namespace dvrsim
