#pragma once

// The window of a single-camera control: it hands its paint events to the
// control's object, which draws the whole area; once detached (the object
// is going) it paints grey.

#include <QPainter>
#include <QWidget>

#include <functional>

namespace tovik::view {

class PaintedWidget final : public QWidget {
public:
    explicit PaintedWidget(std::function<void(QPainter&, const QRect&)> paint) : paint_(std::move(paint)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }
    void Detach() { paint_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint_) {
            paint_(p, rect());
        } else {
            p.fillRect(rect(), Qt::gray);
        }
    }

private:
    std::function<void(QPainter&, const QRect&)> paint_;
};

}  // namespace tovik::view
