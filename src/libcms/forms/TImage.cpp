/*
 * Paints one image and passes mouse and drag events to handlers that the owner assigns. SetPicture
 * stores the image and schedules a repaint; changing AutoSize or Stretch alone schedules none. The
 * three drag events ask OnDragOver through TakesDrop, and OnDragDrop runs only after a yes at the
 * drop point.
 */
#include "libcms/forms/TImage.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setAcceptDrops(true);
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    // A null picture does not resize the control, so after Clear it keeps its last size and paints
    // nothing.
    if (AutoSize && !picture_.isNull()) resize(picture_.size());
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (Stretch) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), picture_);
    } else {
        p.drawImage(QPoint(0, 0), picture_);
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    controls::MouseButton button;
    const QPoint at = event->position().toPoint();
    // A handler may replace the control's handlers while it runs.
    const controls::MouseEvent handler = OnMouseDown;
    if (handler && controls::ToMouseButton(event->button(), &button)) {
        handler(this, button, controls::ShiftStateOf(*event), at.x(), at.y());
    }
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    controls::MouseButton button;
    const QPoint at = event->position().toPoint();
    const controls::MouseEvent handler = OnMouseUp;
    if (handler && controls::ToMouseButton(event->button(), &button)) {
        handler(this, button, controls::ShiftStateOf(*event), at.x(), at.y());
    }
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const controls::MouseMoveEvent handler = OnMouseMove;
    if (handler) handler(this, controls::ShiftStateOf(*event), at.x(), at.y());
}

bool TImage::TakesDrop(const QMimeData* data, QPoint at) {
    return data && OnDragOver && OnDragOver(this, *data, at.x(), at.y());
}

void TImage::dragEnterEvent(QDragEnterEvent* event) {
    if (TakesDrop(event->mimeData(), event->position().toPoint())) {
        event->acceptProposedAction();
    } else {
        // Qt sends move events only to a widget that accepted the enter event, so a refusal here
        // lasts until the drag enters again.
        event->ignore();
    }
}

void TImage::dragMoveEvent(QDragMoveEvent* event) {
    if (TakesDrop(event->mimeData(), event->position().toPoint())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TImage::dropEvent(QDropEvent* event) {
    const QPoint at = event->position().toPoint();
    // Asked again because the answer may depend on the position or have changed since the last
    // move.
    if (!TakesDrop(event->mimeData(), at)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (OnDragDrop) OnDragDrop(this, *event->mimeData(), at.x(), at.y());
}
