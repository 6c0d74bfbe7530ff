#pragma once

#include "controls/ControlEvents.h"

#include <QWidget>

#include <functional>

class QTimer;

namespace controls {

// The arrows of an up-down: a position between Min and Max that the
// operator moves only with the two arrows (up raises it). Each step first
// asks `OnChanging`, which may refuse it, then moves by Increment, wrapping
// to the other end when Wrap is set and stopping at the end otherwise.
// Pressing an arrow raises `OnMouseDown`, steps once, steps again while it is
// held, and releasing raises `OnMouseUp`; so a handler bound to all three
// sees the old position on the press and the request and the new one on the
// release. Setting the position in code raises nothing.
// GUI thread only.
class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent = nullptr);

    // The change request before a step; clearing allow keeps the position.
    using ChangingEvent = std::function<void(QObject* sender, bool& allow)>;
    ChangingEvent OnChanging;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    // After the position moved.
    NotifyEvent OnClick;

    bool Wrap = false;
    int Increment = 1;

    int Min() const { return min_; }
    int Max() const { return max_; }
    // A range given upside down is turned round; the position is kept within.
    void SetRange(int min, int max);

    int Position() const { return position_; }
    // Brought within the range; raises no event.
    void SetPosition(int position);

    // One step as an arrow gives it: the request, then the move.
    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }

    // Where the arrows are drawn, in the widget's own coordinates.
    QRect UpArrowRect() const;
    QRect DownArrowRect() const;

    // The label handler the up-downs of a form share: writes the sender's
    // position in decimal into the label of the same window named "LABEL_"
    // followed by the second "_"-separated part of the sender's name
    // ("UPDOWN_Duration" into "LABEL_Duration"). Any other sender, or no such
    // label, changes nothing.
    static void ShowPositionInLabel(QObject* sender);
    // Binds ShowPositionInLabel to the request, the press and the release.
    void MirrorPositionInLabel();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Step(int direction);
    void RaiseMouse(const MouseEvent& handler, QMouseEvent* event);

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int held_ = 0;  // +1 up arrow held, -1 down arrow held, 0 none
    QTimer* repeat_ = nullptr;
};

}  // namespace controls
