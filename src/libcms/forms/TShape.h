#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "controls/ControlEvents.h"

// The selection frame of the e-map windows: a rectangle with a brush and a
// pen drawn in merge-not-pen mode (each pixel becomes the background's pixel
// ORed with the inverse of the colour), so it shows on any map picture and
// the picture stays visible through it. GUI thread only.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor = Qt::yellow;
    QColor PenColor = Qt::red;
    int PenWidth = 1;

    controls::MouseEvent OnMouseDown;
    controls::MouseEvent OnMouseUp;
    controls::MouseMoveEvent OnMouseMove;
    // A context-menu request at a point of the frame.
    std::function<void(QObject* sender, QPoint point)> OnContextPopup;

    void SetPenColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
