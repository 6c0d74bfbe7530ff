#include "qenodvr-client/RemotePlayback3/TFCalendar.h"

#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolButton>

#include <algorithm>

#include "controls/UiDump.h"

namespace playback {

// The grid: paints each cell through the frame and chooses cells on a
// press.
class CalendarGrid final : public QWidget, public controls::UiDumpParts {
public:
    explicit CalendarGrid(TFCalendar* owner) : QWidget(owner), owner_(owner) {
        setObjectName("DrawGrid1");
        setFixedSize(7 * TFCalendar::kCellWidth, 7 * TFCalendar::kCellHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                owner_->DrawGrid1DrawCell(p, column, row, owner_->CellRect(column, row), false);
            }
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint at = event->position().toPoint();
        owner_->ClickCell(at.x() / TFCalendar::kCellWidth, at.y() / TFCalendar::kCellHeight);
    }

    // Each day of the month shown, "day8" for the 8th.
    std::vector<std::pair<QString, QRect>> DumpParts() const override {
        std::vector<std::pair<QString, QRect>> parts;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 7; ++column) {
                const int day = owner_->Grid().cellDay[column][row];
                if (day > 0) parts.emplace_back("day" + QString::number(day), owner_->CellRect(column, row));
            }
        }
        return parts;
    }

private:
    TFCalendar* owner_;
};

namespace {

QColor FromWindowsColour(uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace

}  // namespace playback

TFCalendar::TFCalendar(QWidget* owner) : QFrame(owner) {
    setObjectName("FCalendar");
    const QDate today = QDate::currentDate();
    Year = static_cast<uint16_t>(today.year());
    Month = static_cast<uint16_t>(today.month());
    Day = static_cast<uint16_t>(today.day());

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 7 * kCellWidth, 22);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("<");
    SpeedButton1->setToolTip("Last Month");
    SpeedButton1->setGeometry(1, 1, 20, 20);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton2->setText(">");
    SpeedButton2->setToolTip("Next Month");
    SpeedButton2->setGeometry(7 * kCellWidth - 21, 1, 20, 20);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(22, 1, 7 * kCellWidth - 44, 20);

    DrawGrid1 = new playback::CalendarGrid(this);
    DrawGrid1->move(0, 22);
    setFixedSize(7 * kCellWidth, 22 + 7 * kCellHeight);

    OnGridClick = [this] { DrawGrid1Click(); };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ShowMonth();
}

TFCalendar::~TFCalendar() = default;

QRect TFCalendar::CellRect(int column, int row) const {
    return QRect(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
}

void TFCalendar::ShowMonth() {
    Label1->setText(QString::fromStdString(playback::MonthTitle(Year, Month, " / ")));
    Day = static_cast<uint16_t>(std::min<int>(Day, playback::DaysInMonth(Year, Month)));
    BuildMonth(Year, Month, Day);
}

void TFCalendar::SetDate(int yy, int month, int day) {
    Year = static_cast<uint16_t>(yy + 2000);
    Month = static_cast<uint16_t>(month);
    Day = static_cast<uint16_t>(day);
    ShowMonth();
}

std::string TFCalendar::DateText() const { return playback::YyMmDd(Year, Month, Day); }

void TFCalendar::BuildMonth(int year, int month, int selectedDay) {
    grid_ = playback::BuildMonthGrid(year, month, selectedDay, RecordedDays);
    selectedColumn_ = grid_.selectedColumn;
    selectedRow_ = grid_.selectedRow;
    DrawGrid1->update();
}

void TFCalendar::StepMonth(playback::YearMonth to) {
    Year = static_cast<uint16_t>(to.year);
    Month = static_cast<uint16_t>(to.month);
    Label1->setText(QString::fromStdString(playback::MonthTitle(Year, Month, "   ")));
    Day = static_cast<uint16_t>(std::min<int>(Day, playback::DaysInMonth(Year, Month)));
    BuildMonth(Year, Month, Day);
}

void TFCalendar::SpeedButton1Click() { StepMonth(playback::PreviousMonth({Year, Month})); }

void TFCalendar::SpeedButton2Click() { StepMonth(playback::NextMonth({Year, Month})); }

void TFCalendar::DrawGrid1DrawCell(QPainter& p, int column, int row, const QRect& rect, bool focused) {
    const int day = grid_.cellDay[column][row];
    const QString text = QString::number(day);
    const QRect textRect(rect.left() + 4, rect.top() + 1, rect.width() - 4, rect.height() - 1);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(false);
    p.setFont(font);
    const bool selected = column == selectedColumn_ && row == selectedRow_;
    if (selected && day != 0) {
        font.setBold(true);
        p.setFont(font);
        p.fillRect(rect, playback::FromWindowsColour(kSelectedColour));
        p.setPen(Qt::white);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
        focused = true;
        Day = static_cast<uint16_t>(day);
    } else if (day != 0) {
        p.fillRect(rect, Qt::black);
        p.setPen(Qt::white);
        if (grid_.cellMarked[column][row]) p.fillRect(rect, playback::FromWindowsColour(kMarkedColour));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    } else if (row == 0) {
        p.fillRect(rect, QColor(64, 64, 64));
        p.setPen(Qt::white);
        p.drawText(QRect(rect.left() + 7, rect.top() + 1, rect.width() - 7, rect.height() - 1),
                   Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(playback::WeekdayLetter(column)));
        return;
    } else {
        p.fillRect(rect, Qt::black);
    }
    if (focused) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

bool TFCalendar::DrawGrid1SelectCell(int column, int row) {
    if (column < 0 || column > 6 || row < 0 || row > 6) return false;
    return grid_.cellDay[column][row] != 0 && grid_.cellMarked[column][row] != 0;
}

void TFCalendar::DrawGrid1Click() { update(); }

bool TFCalendar::ClickCell(int column, int row) {
    if (!DrawGrid1SelectCell(column, row)) return false;
    selectedColumn_ = column;
    selectedRow_ = row;
    Day = static_cast<uint16_t>(grid_.cellDay[column][row]);
    DrawGrid1->update();
    if (auto click = OnGridClick) click();
    return true;
}
