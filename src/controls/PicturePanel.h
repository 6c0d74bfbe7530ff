#pragma once

#include <QImage>
#include <QWidget>

#include "controls/ControlEvents.h"

class QPainter;

namespace controls {

// What the picture button and the picture panel share: a borderless panel
// without caption that raises its mouse, click and resize events to the form,
// draws from pictures converted once into 32-bit caches, and can size itself
// to its main picture (AutoSize) or scale its picture to its size (Stretch);
// AutoSize wins.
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

    bool AutoSize() const { return autoSize_; }
    bool Stretch() const { return stretch_; }
    // Sizes the control to its main picture when switched on; a set Stretch
    // is switched off.
    void SetAutoSize(bool value);
    void SetStretch(bool value);

    // Paints the current look at once; with AutoSize it first takes the main
    // picture's size (an empty picture changes no size here).
    void Draw();

    // A picture's 32-bit cache: the picture drawn 1:1 over black, so that
    // transparent parts look the same on every form. Null for a null picture.
    static QImage BuildCache(const QImage& picture);

protected:
    // What switching AutoSize on does while the main picture is empty.
    enum class EmptyAutoSize { KeepSize, SizeToNothing };

    PicturePanel(QWidget* parent, EmptyAutoSize emptyAutoSize);

    // The picture AutoSize follows.
    virtual const QImage& MainPicture() const = 0;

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
    const EmptyAutoSize emptyAutoSize_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool clickPending_ = false;
};

}  // namespace controls
