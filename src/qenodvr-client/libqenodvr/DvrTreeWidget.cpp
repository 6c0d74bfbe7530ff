/*
 * A read-only tree that reports presses, releases and drag starts to optional callbacks around
 * Qt's own handling. A press selects the node before its callback runs, so the handler already
 * finds it current; a release is reported after the tree has dealt with it.
 */
#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"
#include "tovik/view/CameraMime.h"

namespace qenodvr {

DvrTreeWidget::DvrTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QMimeData* DvrTreeWidget::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // With null data Qt starts no drag, which is what keeps DVR nodes in place.
    if (items.size() != 1 || !IsCameraNode(items.front())) return nullptr;
    const QTreeWidgetItem* node = items.front();
    return tovik::view::MakeCameraMimeData({NodeDvr(node), NodeCamera(node)});
}

void DvrTreeWidget::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (node) {
        // Any button selects, the right one too.
        setCurrentItem(node);
        // Runs before the base class sees the press; a press on empty space makes no call.
        if (OnMouseDown) OnMouseDown(node);
    }
    QTreeWidget::mousePressEvent(event);
}

void DvrTreeWidget::startDrag(Qt::DropActions actions) {
    // Comes before the base class asks mimeData, so it can run even when no drag follows.
    if (OnStartDrag) OnStartDrag();
    QTreeWidget::startDrag(actions);
}

void DvrTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (OnMouseUp) OnMouseUp(event->button(), event->globalPosition().toPoint());
}

void DvrTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    // The form opens its menu on the right button's release.
    event->accept();
}

}  // namespace qenodvr
