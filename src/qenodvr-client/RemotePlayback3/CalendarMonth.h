#pragma once

// The calendar frame's month as plain tables: which day stands in which
// cell of the 7 x 7 grid (row 0 the weekday letters, rows 1..6 the weeks,
// column 0 Sunday), which days have recordings, the month steps and the
// texts.

#include <array>
#include <string>
#include <vector>

namespace playback {

int DaysInMonth(int year, int month);
// 0 Sunday .. 6 Saturday.
int Weekday(int year, int month, int day);

struct MonthGrid {
    // [column][row]: the day shown in a cell, 0 for none.
    std::array<std::array<int, 7>, 7> cellDay{};
    std::array<std::array<int, 7>, 7> cellMarked{};
    std::array<int, 32> dayHasRecords{};  // by day 1..31
    int selectedColumn = -1;
    int selectedRow = -1;
};

// The month's cells, marked for the days whose "%04d-%02d-%02d" text is in
// `recordedDays`, with the selected day's cell.
MonthGrid BuildMonthGrid(int year, int month, int selectedDay, const std::vector<std::string>& recordedDays);

// "%04d-%02d-%02d", as the calendar compares recorded days.
std::string RecordedDayText(int year, int month, int day);
// "%d-%02d-%02d", as the playback window writes and compares days.
std::string DayListText(int year, int month, int day);
// The day as "yymmdd".
std::string YyMmDd(int year, int month, int day);

struct YearMonth {
    int year = 2000;
    int month = 1;
    bool operator==(const YearMonth&) const = default;
};
YearMonth PreviousMonth(YearMonth at);
// December, or any month 12 or above, steps to January of the next year.
YearMonth NextMonth(YearMonth at);

// The month's title: the year, the separator and the month's short English
// name ("2024 / Mar").
std::string MonthTitle(int year, int month, const char* separator);

// The letters over the columns.
const char* WeekdayLetter(int column);

}  // namespace playback
