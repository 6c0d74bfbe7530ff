#pragma once

#include <QColor>
#include <QWidget>

#include <deque>

class QBarCategoryAxis;
class QBarSet;
class QBarSeries;
class QChart;
class QChartView;
class QValueAxis;

// A scrolling bar graph of a reading taken again and again (the System Info
// tab's CPU, memory and network graphs): each data point is one bar, the
// newest on the right, as many as the graph's width holds at one pixel a
// step. The scale grows with the largest value shown, at least 100. Drawn
// with Qt Charts. GUI thread only.
class PerformanceGraph : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceGraph(QWidget* owner = nullptr);
    ~PerformanceGraph() override;

    int StepSize = 1;
    int Gradient = 100;

    void AddDataPoint(int value, const QColor& colour);
    // Redraws with the points added so far.
    void Update();

    const std::deque<int>& Points() const { return points_; }
    QColor LastColour() const { return colour_; }
    int Scale() const { return scale_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::size_t Capacity() const;

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QBarSeries* series_ = nullptr;
    QBarSet* bars_ = nullptr;
    QValueAxis* axis_ = nullptr;
    QBarCategoryAxis* steps_ = nullptr;
    std::deque<int> points_;
    QColor colour_ = QColor(0, 128, 128);
    int scale_ = 100;
};
