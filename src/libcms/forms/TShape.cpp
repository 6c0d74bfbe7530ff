/*
 * Paints a frame by merging inverted colours into the pixels beneath it, and forwards mouse and
 * context-menu events to handlers that the owner assigns. The brush covers the whole rectangle
 * first and the pen strips are merged over its result, so border pixels carry the effect of both
 * colours.
 */
#include "libcms/forms/TShape.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) {
    // The frame combines with what lies under it, so it paints no background.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void TShape::SetPenColor(const QColor& color) {
    // Assigning the public field directly would not schedule the repaint.
    PenColor = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The result is destination OR NOT source: yellow (255, 255, 0) inverts to (0, 0, 255), so the
    // brush sets blue to 255 and leaves red and green as they were.
    p.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
    p.fillRect(rect(), BrushColor);
    if (PenWidth > 0) {
        // In a 40 x 20 frame with PenWidth 3 the limit is 20 / 2 + 1 = 11, so w is 3: the top
        // strip takes rows 0 to 2, the bottom one rows 17 to 19, and the sides the 14 rows
        // between.
        const int w = std::min(PenWidth, std::min(width(), height()) / 2 + 1);
        const QRect r = rect();
        p.fillRect(QRect(r.left(), r.top(), r.width(), w), PenColor);
        p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), PenColor);
        p.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), PenColor);
        p.fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), PenColor);
    }
}

void TShape::mousePressEvent(QMouseEvent* event) {
    controls::MouseButton button;
    if (OnMouseDown && controls::ToMouseButton(event->button(), &button)) {
        OnMouseDown(this, button, controls::ShiftStateOf(*event), event->position().toPoint().x(),
                    event->position().toPoint().y());
    }
}

void TShape::mouseReleaseEvent(QMouseEvent* event) {
    controls::MouseButton button;
    if (OnMouseUp && controls::ToMouseButton(event->button(), &button)) {
        OnMouseUp(this, button, controls::ShiftStateOf(*event), event->position().toPoint().x(),
                  event->position().toPoint().y());
    }
}

void TShape::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        OnMouseMove(this, controls::ShiftStateOf(*event), event->position().toPoint().x(),
                    event->position().toPoint().y());
    }
}

void TShape::contextMenuEvent(QContextMenuEvent* event) {
    if (OnContextPopup) OnContextPopup(this, event->pos());
}
