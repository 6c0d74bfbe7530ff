#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "controls/ControlEvents.h"

class QMimeData;

// A picture control of the e-map windows: shows its picture at natural size
// (or stretched over the control), transparent where the picture is, and
// raises mouse and drag events to the form. GUI thread only.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    // Shows the picture; with AutoSize the control takes its size.
    void SetPicture(const QImage& picture);
    void Clear() { SetPicture(QImage()); }

    bool AutoSize = false;
    bool Stretch = false;

    controls::MouseEvent OnMouseDown;
    controls::MouseEvent OnMouseUp;
    controls::MouseMoveEvent OnMouseMove;
    // Whether a drop of this drag's data at (x, y) would be taken; without
    // a handler the control takes no drop.
    std::function<bool(QObject* sender, const QMimeData& data, int x, int y)> OnDragOver;
    // The drop itself, at (x, y) of this control.
    std::function<void(QObject* sender, const QMimeData& data, int x, int y)> OnDragDrop;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool TakesDrop(const QMimeData* data, QPoint at);

    QImage picture_;
};
