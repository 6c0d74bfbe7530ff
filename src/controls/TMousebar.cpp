/*
 * Lets QSlider handle each mouse event first, then hands the form's handler the shift state and
 * the pointer position rounded to whole pixels.
 */
#include "controls/TMousebar.h"

#include <QMouseEvent>
#include <QPointer>

TMousebar::TMousebar(QWidget* owner) : QSlider(Qt::Horizontal, owner) {
    setRange(0, 10);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setMouseTracking(true);
}

TMousebar::~TMousebar() = default;

namespace {

void Raise(const controls::MouseEvent& handler, QObject* sender, const QMouseEvent& event) {
    controls::MouseButton button;
    // A button that ToMouseButton does not translate raises nothing, and `button` is read only
    // once the call has succeeded.
    if (!handler || !controls::ToMouseButton(event.button(), &button)) return;
    const QPoint pos = event.position().toPoint();
    handler(sender, button, controls::ShiftStateOf(event), pos.x(), pos.y());
}

}  // namespace

void TMousebar::mousePressEvent(QMouseEvent* event) {
    // The base handling emits slider signals whose slots may delete this bar; the guard then reads
    // null and no member is touched.
    QPointer<TMousebar> self(this);
    QSlider::mousePressEvent(event);
    if (!self) return;
    // A copy keeps the callable alive while it runs, even if it reassigns OnMouseDown.
    const controls::MouseEvent handler = OnMouseDown;
    Raise(handler, this, *event);
}

void TMousebar::mouseMoveEvent(QMouseEvent* event) {
    QPointer<TMousebar> self(this);
    QSlider::mouseMoveEvent(event);
    if (!self) return;
    const controls::MouseMoveEvent handler = OnMouseMove;
    if (!handler) return;
    const QPoint pos = event->position().toPoint();
    handler(this, controls::ShiftStateOf(*event), pos.x(), pos.y());
}

void TMousebar::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<TMousebar> self(this);
    QSlider::mouseReleaseEvent(event);
    if (!self) return;
    const controls::MouseEvent handler = OnMouseUp;
    Raise(handler, this, *event);
}
