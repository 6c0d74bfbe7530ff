#pragma once

#include <QTreeWidget>

#include <functional>

// The DVR tree of a live window (the main window, a monitor window):
// read-only, a right click selects, and a camera node drags as a camera of
// its DVR (tovik/view/CameraMime.h); nothing can be dropped on it. The form's
// handlers are called around the drag and on every press and release; it
// opens no context menu of its own.
namespace qenodvr {

class DvrTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit DvrTreeWidget(QWidget* parent = nullptr);

    // A press on a node (any button), before the tree reacts to it.
    std::function<void(QTreeWidgetItem* node)> OnMouseDown;
    // A drag is about to start with the selected node.
    std::function<void()> OnStartDrag;
    // A button released over the tree, at `global`.
    std::function<void(Qt::MouseButton button, const QPoint& global)> OnMouseUp;

    // The drag's data for the nodes: a camera node's DVR and camera, nothing
    // for a DVR node (which does not drag).
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace qenodvr
