#pragma once

// The month calendar frame of the playback window: a 7 x 7 grid of 20 x 15
// cells (row 0 the weekday letters, then the weeks, Sunday first), black
// with white days, the days with recordings marked, and the month title
// between "Last Month" and "Next Month". Only a marked day can be chosen.
// The owner writes RecordedDays ("%04d-%02d-%02d" texts) and reads Year,
// Month and Day; it may replace the grid's click reaction (OnGridClick).
//
// GUI thread only.

#include "qenodvr-client/RemotePlayback3/CalendarMonth.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPainter;
class QToolButton;

namespace playback {
class CalendarGrid;
}

class TFCalendar : public QFrame {
    Q_OBJECT

public:
    static constexpr int kCellWidth = 20;
    static constexpr int kCellHeight = 15;
    // Windows colour values (0x00BBGGRR) of a marked and a selected day.
    static constexpr uint32_t kMarkedColour = 25705;
    static constexpr uint32_t kSelectedColour = 10908221;

    explicit TFCalendar(QWidget* owner = nullptr);
    ~TFCalendar() override;

    uint16_t Year = 2000;
    uint16_t Month = 1;
    uint16_t Day = 1;
    std::vector<std::string> RecordedDays;

    QWidget* DrawGrid1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // "Last Month"
    QToolButton* SpeedButton2 = nullptr;  // "Next Month"

    // The grid's click; preset with DrawGrid1Click.
    std::function<void()> OnGridClick;

    void ShowMonth();
    void SetDate(int yy, int month, int day);
    // The selected day as "yymmdd".
    std::string DateText() const;
    void BuildMonth(int year, int month, int selectedDay);

    void SpeedButton1Click();
    void SpeedButton2Click();
    void DrawGrid1DrawCell(QPainter& p, int column, int row, const QRect& rect, bool focused);
    // False for a cell without a day or whose day has no recordings.
    bool DrawGrid1SelectCell(int column, int row);
    void DrawGrid1Click();

    // Chooses the cell as a click does; false when it cannot be chosen.
    bool ClickCell(int column, int row);
    const playback::MonthGrid& Grid() const { return grid_; }
    QRect CellRect(int column, int row) const;

private:
    void StepMonth(playback::YearMonth to);

    playback::MonthGrid grid_;
    int selectedColumn_ = -1;
    int selectedRow_ = -1;
};
