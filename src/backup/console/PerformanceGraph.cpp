/*
 * Keeps the download meter's recent points in a queue and paints them as bars over a dark grid.
 * DataPoint merely stores, so a new bar appears with the next repaint, which Update requests.
 */
#include "backup/console/PerformanceGraph.h"

#include <QPainter>

#include <algorithm>

namespace fennick {

namespace {
constexpr int kBarWidth = 4;
}

PerformanceGraph::PerformanceGraph(QWidget* parent) : QWidget(parent) {
    setObjectName("PerformanceGraph1");
    // paintEvent steps its grid lines by a quarter of the height, so the height must stay at 4 or
    // more for that loop to advance.
    setMinimumSize(200, 50);
    setAutoFillBackground(false);
}

void PerformanceGraph::DataPoint(QColor colour, int value) {
    points_.push_back({colour, std::max(0, value)});
    while (points_.size() > kKept) points_.pop_front();
}

void PerformanceGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = rect();
    // The meter's own dark face with a teal grid, as a panel meter reads.
    QLinearGradient face(area.topLeft(), area.bottomLeft());
    face.setColorAt(0, QColor(0, 40, 40));
    face.setColorAt(1, Qt::black);
    p.fillRect(area, face);
    p.setPen(QColor(0, 128, 128));
    for (int y = area.height() / 4; y < area.height(); y += area.height() / 4) p.drawLine(0, y, area.width(), y);
    const int fit = std::max(1, area.width() / kBarWidth);
    const std::size_t shown = std::min<std::size_t>(points_.size(), static_cast<std::size_t>(fit));
    // Starting at 1 avoids a division by zero when the bars shown are all 0.
    int highest = 1;
    for (std::size_t k = points_.size() - shown; k < points_.size(); ++k) highest = std::max(highest, points_[k].value);
    int x = area.width() - kBarWidth;
    // Walks from the newest point backwards: 60 points at width 200 fit 50 bars, indexes 59 down
    // to 10.
    for (std::size_t k = points_.size(); k-- > points_.size() - shown;) {
        const int h = static_cast<int>(static_cast<double>(points_[k].value) / highest * (area.height() - 4));
        p.fillRect(QRect(x, area.height() - h, kBarWidth - 1, h), points_[k].colour);
        x -= kBarWidth;
    }
}

}  // namespace fennick
