#pragma once

#include <QColor>
#include <QWidget>

#include <deque>

namespace fennick {

// The download meter of the "Network Statistic" page: one bar per refresh
// that received data, newest at the right, scaled to the highest bar shown;
// older bars scroll off to the left. GUI thread only.
class PerformanceGraph : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceGraph(QWidget* parent = nullptr);

    void DataPoint(QColor colour, int value);
    void Update() { update(); }

    struct Point {
        QColor colour;
        int value = 0;
    };
    const std::deque<Point>& points() const { return points_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr std::size_t kKept = 400;
    std::deque<Point> points_;
};

}  // namespace fennick
