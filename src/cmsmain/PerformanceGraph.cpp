/*
 * Keeps the latest readings in a queue and draws them as bars of a Qt chart. AddDataPoint only
 * stores a reading and its colour; nothing on screen changes until Update rebuilds the scale, the
 * bar values and the brush. The queue never outgrows the number of bars that fit the current
 * width, so both adding and resizing drop points from the old end.
 */
#include "cmsmain/PerformanceGraph.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QLinearGradient>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The teal of the graphs' background.
const QColor kTeal(0, 128, 128);

}  // namespace

PerformanceGraph::PerformanceGraph(QWidget* owner) : QWidget(owner) {
    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setBackgroundBrush(kTeal.darker(300));
    chart_->setMargins(QMargins(0, 0, 0, 0));
    chart_->setBackgroundRoundness(0);
    series_ = new QBarSeries;
    series_->setBarWidth(1.0);
    bars_ = new QBarSet(QString());
    bars_->setColor(kTeal);
    bars_->setBorderColor(Qt::transparent);
    series_->append(bars_);
    chart_->addSeries(series_);
    axis_ = new QValueAxis;
    axis_->setRange(0, scale_);
    axis_->setLabelsVisible(false);
    axis_->setGridLineColor(kTeal);
    chart_->addAxis(axis_, Qt::AlignLeft);
    series_->attachAxis(axis_);
    // One category a bar, unlabelled.
    steps_ = new QBarCategoryAxis;
    steps_->setVisible(false);
    chart_->addAxis(steps_, Qt::AlignBottom);
    series_->attachAxis(steps_);
    // The view takes ownership of the chart, which already owns the series and axes added to it,
    // so the destructor has nothing to free by hand.
    view_ = new QChartView(chart_, this);
    view_->setRenderHint(QPainter::Antialiasing, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

PerformanceGraph::~PerformanceGraph() = default;

// Both the step and the result are held at 1 or more, so a zero StepSize cannot divide by zero and
// a graph without width still keeps one point. A width of 300 with a step of 3 gives 100 bars.
std::size_t PerformanceGraph::Capacity() const {
    return static_cast<std::size_t>(std::max(1, width() / std::max(1, StepSize)));
}

// A negative reading is stored as 0. The colour is not kept per point: the last one given paints
// the whole graph.
void PerformanceGraph::AddDataPoint(int value, const QColor& colour) {
    points_.push_back(std::max(0, value));
    colour_ = colour;
    while (points_.size() > Capacity()) points_.pop_front();
}

void PerformanceGraph::Update() {
    const int largest = points_.empty() ? 0 : *std::max_element(points_.begin(), points_.end());
    // Leaves a tenth of headroom above the largest bar: 250 gives a scale of 275, while 80 would
    // give 88 and stays at 100.
    scale_ = std::max(100, largest + largest / 10);
    axis_->setRange(0, scale_);
    QList<qreal> values;
    values.reserve(static_cast<qsizetype>(Capacity()));
    // Zeros fill the left side until the queue is full, which keeps the newest point at the right
    // edge.
    for (std::size_t i = points_.size(); i < Capacity(); ++i) values.append(0);
    for (int v : points_) values.append(v);
    // The bar count changes only with the capacity, so the categories are not rebuilt on every
    // redraw.
    if (steps_->count() != values.size()) {
        QStringList categories;
        for (qsizetype i = 0; i < values.size(); ++i) categories.append(QString::number(i));
        steps_->setCategories(categories);
    }
    bars_->remove(0, bars_->count());
    bars_->append(values);
    // Bars fade toward the bottom.
    QLinearGradient fade(0, 0, 0, 1);
    // Stop positions 0 and 1 are relative to the shape painted, not pixels.
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, colour_);
    fade.setColorAt(1, colour_.darker(100 + std::max(0, Gradient)));
    bars_->setBrush(fade);
    view_->update();
}

void PerformanceGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    while (points_.size() > Capacity()) points_.pop_front();
}
