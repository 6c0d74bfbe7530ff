/*
 * Works out which hours of a day hold recordings and turns minute maps into text and pixels.
 * RecordedHours does the search through two callbacks, which StreamRecordedHours fills from a
 * playback stream, and HourDstType later looks up the resulting list. A map passes as text, one
 * character a minute, to DrawMinuteTrack. The functions keep no state between calls.
 */
#include "qenodvr-client/RemotePlayback3/TimeMapLogic.h"

#include "qenodvr-client/RemotePlayback3/CalendarMonth.h"

#include <algorithm>
#include <cstdio>

namespace playback {

// Days are compared as text built from year, month and day, so a time of day in the DATE does not
// matter. The match is returned as stored, and dates that cannot be converted are skipped.
std::optional<DATE> FindRecordedDate(const std::vector<DATE>& dates, int year, int month, int day) {
    const std::string wanted = DayListText(year, month, day);
    for (DATE d : dates) {
        const std::optional<platform::DateParts> parts = platform::DateToParts(d);
        if (parts && DayListText(parts->year, parts->month, parts->day) == wanted) return d;
    }
    return std::nullopt;
}

std::vector<RecordedHour> RecordedHours(const std::vector<long>& cameras, const HourListQuery& hourList,
                                        const MinutesQuery& minutes) {
    std::vector<RecordedHour> taken;
    for (long camera : cameras) {
        std::vector<long> hours;
        std::vector<long> daylight;
        hourList(camera, hours, daylight);
        for (std::size_t m = 0; m < hours.size(); ++m) {
            std::string map;
            // The query takes the position in this camera's list, not the hour: with hours 8 and
            // 14, position 1 asks for 14.
            if (!minutes(camera, static_cast<long>(m), map)) continue;
            if (map.find_first_of("12") == std::string::npos) continue;
            const long hour = hours[m];
            const bool known = std::any_of(taken.begin(), taken.end(), [&](const RecordedHour& h) { return h.hour == hour; });
            // The camera that comes first decides an hour's daylight type. A daylight list shorter
            // than the hour list gives 0.
            if (!known) taken.push_back({hour, m < daylight.size() ? daylight[m] : 0});
        }
    }
    std::sort(taken.begin(), taken.end(), [](const RecordedHour& a, const RecordedHour& b) { return a.hour < b.hour; });
    return taken;
}

std::vector<RecordedHour> StreamRecordedHours(IRemotePlaybackStream& stream, const std::vector<long>& cameras,
                                              DATE day) {
    return RecordedHours(
        cameras,
        [&](long camera, std::vector<long>& hours, std::vector<long>& daylight) {
            // Both lists are emptied on failure so that nothing a failed call left behind is
            // counted.
            if (FAILED(stream.RecordHourList(camera, day, &hours, &daylight))) {
                hours.clear();
                daylight.clear();
            }
        },
        [&](long camera, long index, std::string& minutes) {
            return SUCCEEDED(stream.RecordMinutes(camera, day, index, &minutes));
        });
}

_DST_TYPE HourDstType(const std::vector<RecordedHour>& hours, long hour) {
    for (const RecordedHour& h : hours) {
        if (h.hour != hour) continue;
        if (h.daylight == DST_TYPE_IN || h.daylight == DST_TYPE_AT) return static_cast<_DST_TYPE>(h.daylight);
        break;
    }
    return DST_TYPE_OUT;
}

std::string HourNodeText(long hour) {
    char text[32];
    // A 64-bit long takes at most 20 characters, which with ":00" and the terminator makes 24 of
    // the 32 bytes.
    std::snprintf(text, sizeof text, "%02ld:00", hour);
    return text;
}

std::string MinuteMapOf(const std::string& text) {
    // A map ends at its terminator, as the DVR's text does.
    const std::string plain = text.substr(0, text.find('\0'));
    return plain.substr(0, kMinutesPerHour);
}

// Each minute gets W / 60 pixels, the last left unpainted as a divider: at width 240 minute 1
// paints x 4 to 6 and skips 7. Below width 120 nothing is painted. The format must be RGB32
// because rows are written as QRgb values.
void DrawMinuteTrack(QImage& pixels, const std::string& minutes, bool noCamera) {
    if (pixels.isNull() || pixels.format() != QImage::Format_RGB32) return;
    const int W = pixels.width();
    const int H = pixels.height();
    const int p = W / static_cast<int>(kMinutesPerHour);
    for (int m = 0; m < static_cast<int>(kMinutesPerHour); ++m) {
        const char c = noCamera || static_cast<std::size_t>(m) >= minutes.size() ? '0' : minutes[std::size_t(m)];
        for (int j = 0; j < 4; ++j) {
            // Row j counts up from the bottom edge, and the colours shade with it: red falls from
            // 255 to 120 over the four rows.
            const int row = H - 1 - j;
            if (row < 0) continue;
            QRgb colour;
            if (c == '0' || c == '\0') {
                colour = qRgb(30 * j, 30 * j, 80 + 30 * j);
            } else if (c == '1') {
                colour = qRgb(255 - 45 * j, 0, 0);
            } else {
                colour = qRgb(0, 80 + 30 * j, 0);
            }
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
            for (int x = p * m; x <= p * m + p - 2 && x < W; ++x) line[x] = colour;
        }
    }
}

}  // namespace playback
