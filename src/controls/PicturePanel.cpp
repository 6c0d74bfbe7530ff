/*
 * Turns Qt's mouse and resize events into calls of the panel's handler members and keeps its size,
 * stretch flag and repainting in step. Setters go through Draw, which fits the size first and then
 * repaints; a derived class supplies MainPicture and paints with PaintCache. Handlers are copied
 * to a local before the call, so one that reassigns its own member does not destroy the function
 * being run.
 */
#include "controls/PicturePanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace controls {

PicturePanel::PicturePanel(QWidget* parent, EmptyAutoSize emptyAutoSize)
    : QWidget(parent), emptyAutoSize_(emptyAutoSize) {
    // The controls paint every pixel of their area themselves.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::SetAutoSize(bool value) {
    autoSize_ = value;
    if (!value) return;
    const QImage& picture = MainPicture();
    // A null QImage measures 0 x 0, so SizeToNothing collapses the control here.
    if (!picture.isNull() || emptyAutoSize_ == EmptyAutoSize::SizeToNothing) resize(picture.size());
    if (stretch_) {
        stretch_ = false;
        Draw();
    }
}

void PicturePanel::SetStretch(bool value) {
    if (stretch_ == value) return;
    stretch_ = value;
    Draw();
}

void PicturePanel::Draw() {
    const QImage& picture = MainPicture();
    if (autoSize_ && !picture.isNull()) {
        // On a visible panel resize() runs resizeEvent at once, and an OnResize handler may call
        // Draw again; the size comparison ends that recursion.
        if (size() != picture.size()) resize(picture.size());
        if (stretch_) {
            stretch_ = false;
            // Goes one level deep only, since stretch_ is now false.
            Draw();
            return;
        }
    }
    if (isVisible()) repaint();
}

QImage PicturePanel::BuildCache(const QImage& picture) {
    if (picture.isNull()) return {};
    QImage cache(picture.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, and RGB32 keeps no alpha, so the black must be
    // there before the picture is blended over it.
    cache.fill(Qt::black);
    QPainter painter(&cache);
    painter.drawImage(0, 0, picture);
    return cache;
}

void PicturePanel::PaintCache(QPainter& painter, const QImage* cache, bool stretch) const {
    const QRect client = rect();
    const QColor background = palette().color(backgroundRole());
    if (!cache || cache->isNull()) {
        painter.fillRect(client, background);
        return;
    }
    if (stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(client, *cache);
        return;
    }
    const QRect shown = client.intersected(cache->rect());
    painter.drawImage(shown.topLeft(), *cache, shown);
    // The widget is declared opaque, so Qt clears nothing: the uncovered part must be filled here.
    // A 60 x 100 cache on a 100 x 80 client shows 60 x 80 and leaves a 40 x 80 strip at the right.
    QRegion rest(client);
    rest -= shown;
    for (const QRect& r : rest) painter.fillRect(r, background);
}

void PicturePanel::RaiseMouseMove(const QMouseEvent& event, ShiftState shift) {
    const MouseMoveEvent handler = OnMouseMove;
    if (!handler) return;
    const QPoint pos = event.position().toPoint();
    handler(this, shift, PointerCoordinate(pos.x()), PointerCoordinate(pos.y()));
}

void PicturePanel::mousePressEvent(QMouseEvent* event) {
    MouseButton button;
    if (!ToMouseButton(event->button(), &button)) {
        event->ignore();
        return;
    }
    if (button == MouseButton::Left) clickPending_ = true;
    const MouseEvent handler = OnMouseDown;
    const QPoint pos = event->position().toPoint();
    if (handler) handler(this, button, ShiftStateOf(*event), pos.x(), pos.y());
}

void PicturePanel::mouseReleaseEvent(QMouseEvent* event) {
    MouseButton button;
    if (!ToMouseButton(event->button(), &button)) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A click handler may close the form and with it this control.
    QPointer<PicturePanel> self(this);
    if (button == MouseButton::Left && clickPending_) {
        // Cleared before the handler runs, so one press gives at most one click. A release outside
        // the control drops the click but still raises OnMouseUp.
        clickPending_ = false;
        const NotifyEvent click = OnClick;
        if (rect().contains(pos) && click) click(this);
        if (!self) return;
    }
    const MouseEvent handler = OnMouseUp;
    if (handler) handler(this, button, ShiftStateOf(*event), pos.x(), pos.y());
}

void PicturePanel::mouseMoveEvent(QMouseEvent* event) { RaiseMouseMove(*event, ShiftStateOf(*event)); }

void PicturePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const NotifyEvent handler = OnResize;
    if (handler) handler(this);
}

}  // namespace controls
