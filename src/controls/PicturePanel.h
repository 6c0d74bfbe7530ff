#pragma once

#include <QImage>
#include <QWidget>

#include "controls/ControlEvents.h"

class QPainter;

namespace controls {

// What the picture button and the picture panel share: a borderless panel
// without caption that raises its mouse, click and resize events to the form,
// and draws from pictures converted once into 32-bit caches.
//
// Events are plain members; the controls preset some of them with their own
// reactions, and a form that assigns its own handler replaces that reaction.
// A click is a left press and release both on the control; it is raised just
// before the release's OnMouseUp. GUI thread only.
class PicturePanel : public QWidget {
    Q_OBJECT

public:
    int Tag = 0;

    NotifyEvent OnClick;
    MouseEvent OnMouseDown;
    MouseEvent OnMouseUp;
    MouseMoveEvent OnMouseMove;
    NotifyEvent OnResize;
    NotifyEvent OnMouseLeave;

    // A picture's 32-bit cache: the picture drawn 1:1 over black, so that
    // transparent parts look the same on every form. Null for a null picture.
    static QImage BuildCache(const QImage& picture);

protected:
    explicit PicturePanel(QWidget* parent);

    // Paints the whole control: the cache scaled onto the client area with
    // stretch, else 1:1 at the top left with the rest in the control's
    // background colour; only the background when there is no cache.
    void PaintCache(QPainter& painter, const QImage* cache, bool stretch) const;

    // Raises OnMouseMove with the given key flags.
    void RaiseMouseMove(const QMouseEvent& event, ShiftState shift);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool clickPending_ = false;
};

}  // namespace controls
