#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>
#include <QWidget>


namespace controls::test {

// A picture of one colour, or of two: the left half `color`, the right half
// `right`.
QImage Solid(QSize size, QColor color, QColor right = QColor());

// The colour the widget shows at a point, as painted now.
QColor Shown(QWidget& widget, QPoint at = QPoint(2, 2));

// Gives the widget its own background colour.
void SetBackground(QWidget& widget, QColor color);

// Sends a mouse event straight to a widget, in its own coordinates.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A shown top-level window that hosts the controls under test, so that
// pointer moves between them produce enter and leave events.
class Host : public QWidget {
public:
    Host();
    void ShowAndWait();
};

}  // namespace controls::test
