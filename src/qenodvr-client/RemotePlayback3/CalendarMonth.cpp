/*
 * Turns a month into a 7 x 7 grid with its recorded and selected days, and writes days and titles
 * as text. BuildMonthGrid draws on the rest: DaysInMonth bounds its loops, Weekday gives the
 * column and RecordedDayText the key looked up among the recorded days. The functions share no
 * state and need no order of calls.
 */
#include "qenodvr-client/RemotePlayback3/CalendarMonth.h"

#include <algorithm>
#include <cstdio>

namespace playback {

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 0 stands for a bad month: it keeps month - 1 inside the table and makes BuildMonthGrid
    // return an empty grid.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

int Weekday(int year, int month, int day) {
    // Sakamoto's method on the proleptic Gregorian calendar.
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count to the year before, so a leap day shifts only the dates after it.
    // 2024-03-01 gives 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 is 5, a Friday.
    if (month < 3) year -= 1;
    const int w = (year + year / 4 - year / 100 + year / 400 + kOffsets[(month + 11) % 12] + day) % 7;
    return (w + 7) % 7;
}

MonthGrid BuildMonthGrid(int year, int month, int selectedDay, const std::vector<std::string>& recordedDays) {
    MonthGrid g;
    const int days = DaysInMonth(year, month);
    if (days == 0) return g;
    const int first = Weekday(year, month, 1) + 1;  // 1 Sunday .. 7 Saturday
    for (int d = 1; d <= days; ++d) {
        const std::string text = RecordedDayText(year, month, d);
        g.dayHasRecords[d] = std::find(recordedDays.begin(), recordedDays.end(), text) != recordedDays.end() ? 1 : 0;
    }
    for (int d = 1; d <= days; ++d) {
        const int column = Weekday(year, month, d);
        // In March 2024 first is 6, so day 1 lands in row 5 / 7 + 1 = 1, day 3 in row 2 and day 31
        // in row 35 / 7 + 1 = 6.
        const int row = (d + first - 2) / 7 + 1;
        g.cellDay[column][row] = d;
        g.cellMarked[column][row] = g.dayHasRecords[d];
        if (d == selectedDay) {
            g.selectedColumn = column;
            g.selectedRow = row;
        }
    }
    return g;
}

std::string RecordedDayText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string DayListText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%02d-%02d", year, month, day);
    return text;
}

std::string YyMmDd(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return std::string(text).substr(2);
}

YearMonth PreviousMonth(YearMonth at) {
    if (at.month <= 1) return {at.year - 1, 12};
    return {at.year, at.month - 1};
}

YearMonth NextMonth(YearMonth at) {
    if (at.month >= 12) return {at.year + 1, 1};
    return {at.year, at.month + 1};
}

std::string MonthTitle(int year, int month, const char* separator) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    // The clamp keeps the index inside the table: month 0 reads as Jan, 13 as Dec.
    std::snprintf(text, sizeof text, "%04d%s%s", year, separator, kMonths[std::clamp(month, 1, 12) - 1]);
    return text;
}

const char* WeekdayLetter(int column) {
    static constexpr const char* kLetters[] = {"S", "M", "T", "W", "T", "F", "S"};
    return column >= 0 && column < 7 ? kLetters[column] : "";
}

}  // namespace playback
