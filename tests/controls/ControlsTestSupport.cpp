/*
 * Gives control tests flat pictures to display, pixels read back from a fresh rendering of a
 * widget, and mouse events delivered without a real pointer.
 */
#include "ControlsTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

namespace controls::test {

QImage Solid(QSize size, QColor color, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (right.isValid()) {
        QPainter p(&image);
        // The right part takes the odd column: at width 5 it starts at x = 2 and is 3 wide,
        // leaving 2 columns of `color`.
        p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    }
    return image;
}

QColor Shown(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

void SetBackground(QWidget& widget, QColor color) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, color);
    widget.setPalette(pal);
}

void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    const QPointF local(pos);
    QMouseEvent event(type, local, widget.mapToGlobal(local), button, buttons, modifiers);
    // sendEvent() delivers synchronously, so the event can live on the stack.
    QApplication::sendEvent(&widget, &event);
}

Host::Host() {
    resize(200, 150);
    SetBackground(*this, Qt::black);
}

void Host::ShowAndWait() {
    show();
    (void)QTest::qWaitForWindowExposed(this);
}

}  // namespace controls::test
