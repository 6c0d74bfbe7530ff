// The month calendar frame and its tables.
#include "qenodvr-client/RemotePlayback3/CalendarMonth.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace playback;

// Cells are addressed as [column][row], with Sunday in column 0 and the first week in row 1. March
// 1st is a Friday and so sits in column 5, and cells outside the month hold 0.
TEST(CalendarMonth, March2024StartsOnAFriday) {
    const MonthGrid g = BuildMonthGrid(2024, 3, 15, {"2024-03-09", "2024-03-31", "2024-04-01"});
    EXPECT_EQ(g.cellDay[5][1], 1);
    EXPECT_EQ(g.cellDay[6][1], 2);
    EXPECT_EQ(g.cellDay[0][2], 3);
    EXPECT_EQ(g.cellDay[0][6], 31);
    EXPECT_EQ(g.cellDay[4][1], 0);
    EXPECT_EQ(g.cellMarked[6][2], 1);  // the 9th
    EXPECT_EQ(g.cellMarked[0][6], 1);
    // The list also names April 1st, which must not mark the 1st of March.
    EXPECT_EQ(g.cellMarked[5][1], 0);
    EXPECT_EQ(g.dayHasRecords[9], 1);
    // The five empty cells before the 1st put the 15th at position 5 + 14 = 19: column 19 % 7 = 5,
    // row 19 / 7 + 1 = 3.
    EXPECT_EQ(g.selectedColumn, 5);  // the 15th, a Friday in the third week
    EXPECT_EQ(g.selectedRow, 3);
    EXPECT_EQ(MonthTitle(2024, 3, " / "), "2024 / Mar");
    EXPECT_EQ(YyMmDd(2024, 3, 9), "240309");
}

TEST(CalendarMonth, MonthStepsWrapAtTheYear) {
    EXPECT_EQ(PreviousMonth({2024, 1}), (YearMonth{2023, 12}));
    EXPECT_EQ(PreviousMonth({2024, 5}), (YearMonth{2024, 4}));
    EXPECT_EQ(NextMonth({2023, 12}), (YearMonth{2024, 1}));
    // A month above 12 also becomes January of the next year.
    EXPECT_EQ(NextMonth({2023, 13}), (YearMonth{2024, 1}));
    EXPECT_EQ(NextMonth({2024, 2}), (YearMonth{2024, 3}));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    // Century years are leap years only when 400 divides them: 2000 is one, 1900 is not.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

namespace {

// The cell's colour on the screen, as a Windows colour value.
uint32_t CellColour(TFCalendar& c, int column, int row) {
    const QImage shot = c.DrawGrid1->grab().toImage();
    // Samples one pixel inside the bottom right corner of the cell.
    const QRgb px = shot.pixel(c.CellRect(column, row).bottomRight() - QPoint(1, 1));
    // Red goes in the lowest byte and blue in the third, the reverse of Qt's own order.
    return uint32_t(qRed(px)) | uint32_t(qGreen(px)) << 8 | uint32_t(qBlue(px)) << 16;
}

}  // namespace

TEST(CalendarFrame, OnlyMarkedDaysCanBeChosenAndTheyShowInTheirColours) {
    TFCalendar c;
    c.RecordedDays = {"2024-03-09", "2024-03-12"};
    c.SetDate(24, 3, 9);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    int clicks = 0;
    c.OnGridClick = [&] { ++clicks; };

    EXPECT_EQ(CellColour(c, 6, 2), TFCalendar::kSelectedColour);  // the 9th, chosen
    EXPECT_EQ(CellColour(c, 2, 3), TFCalendar::kMarkedColour);    // the 12th
    EXPECT_EQ(CellColour(c, 3, 3), 0u);                           // the 13th: black

    // A refused cell returns false and must not call OnGridClick either.
    EXPECT_FALSE(c.ClickCell(3, 3));  // no recordings
    EXPECT_FALSE(c.ClickCell(0, 1));  // no day
    EXPECT_EQ(clicks, 0);
    // A real mouse click this time, so the way from a position to its cell is tested too.
    QTest::mouseClick(c.DrawGrid1, Qt::LeftButton, {}, c.CellRect(2, 3).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(c.Day, 12);
    EXPECT_EQ(c.DateText(), "240312");
    EXPECT_EQ(CellColour(c, 2, 3), TFCalendar::kSelectedColour);
    // The 9th is no longer chosen but still has recordings, so it falls back to the marked colour.
    EXPECT_EQ(CellColour(c, 6, 2), TFCalendar::kMarkedColour);
}

TEST(CalendarFrame, StepsMonthsAndCutsTheDayToTheMonth) {
    TFCalendar c;
    c.SetDate(24, 1, 31);
    EXPECT_EQ(c.Label1->text(), "2024 / Jan");
    c.SpeedButton1Click();
    EXPECT_EQ(c.Year, 2023);
    EXPECT_EQ(c.Month, 12);
    // The step buttons write spaces where SetDate writes a slash.
    EXPECT_EQ(c.Label1->text(), "2023   Dec");
    c.SpeedButton2Click();
    c.SpeedButton2Click();  // February 2024
    EXPECT_EQ(c.Month, 2);
    // The day was still 31 in January and is cut only on reaching February, to 29 in a leap year.
    EXPECT_EQ(c.Day, 29);
    c.SetDate(23, 3, 31);
    c.SpeedButton1Click();
    EXPECT_EQ(c.Day, 28);
    c.SetDate(24, 5, 31);
    c.SpeedButton2Click();
    EXPECT_EQ(c.Day, 30);
}
