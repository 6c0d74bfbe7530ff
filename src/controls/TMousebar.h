#pragma once

#include <QSlider>

#include "controls/ControlEvents.h"

// A horizontal track bar that also tells the form about the mouse: the
// playback window's position bar follows the pointer while it is dragged.
// Each mouse event is raised after the bar has handled it, so a handler reads
// the position the press, move or release has produced; moves are raised with
// or without a held button. Range 0..10, page step 2, a tick per step, as a
// form expects before it sets its own. GUI thread only.
class TMousebar : public QSlider {
    Q_OBJECT

public:
    explicit TMousebar(QWidget* owner = nullptr);
    ~TMousebar() override;

    controls::MouseEvent OnMouseDown;
    controls::MouseMoveEvent OnMouseMove;
    controls::MouseEvent OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
