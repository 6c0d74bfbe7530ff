/*
 * Mouse events on the inner preview widget are handed to the outer frame, which passes them to the
 * area editor and then shows the result. The editor holds the marks, background_ holds the bare
 * picture, and canvas_ is built from both by Redraw; a paint event only copies canvas_ to the
 * screen. A change to the marks or the picture therefore stays invisible until Redraw has run.
 */
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"

#include <QMouseEvent>
#include <QPainter>

namespace motion = qenodvr::motion;

class TFMotionSetup::Preview final : public QWidget {
public:
    explicit Preview(TFMotionSetup* frame) : QWidget(frame), frame_(frame) {
        setObjectName("IMAGE_PreviewWindow");
        // The canvas has the size of the widget and covers all of it, so Qt need not erase the
        // widget before each paint.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, frame_->canvas_); }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        frame_->IMAGE_PreviewWindowMouseDown(e->button(), p.x(), p.y());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        frame_->IMAGE_PreviewWindowMouseMove(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { frame_->IMAGE_PreviewWindowMouseUp(); }

private:
    TFMotionSetup* frame_;
};

TFMotionSetup::TFMotionSetup(QWidget* owner)
    : QFrame(owner),
      background_(motion::kWidth, motion::kHeight, QImage::Format_RGB32),
      canvas_(motion::kWidth, motion::kHeight, QImage::Format_RGB32) {
    setObjectName("TFMotionSetup");
    setFixedSize(motion::kWidth, motion::kHeight);
    background_.fill(Qt::black);
    IMAGE_PreviewWindow = new Preview(this);
    IMAGE_PreviewWindow->setGeometry(0, 0, motion::kWidth, motion::kHeight);
    Redraw();
}

TFMotionSetup::~TFMotionSetup() = default;

void TFMotionSetup::SetPreviewImage(const QImage& picture) {
    // Black first, so a smaller picture leaves no remains of the one before and a null picture
    // clears the background.
    background_.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter p(&background_);
        p.drawImage(QPoint(0, 0), picture, QRect(0, 0, motion::kWidth, motion::kHeight));
    }
    Redraw();
}

void TFMotionSetup::SetAll(bool on) {
    editor_.SetAll(on);
    Redraw();
}

void TFMotionSetup::SetDrawMode(bool mark) { editor_.SetDrawMode(mark); }

std::string TFMotionSetup::GetMaskText() const { return editor_.Mask(); }

void TFMotionSetup::SetMaskText(const std::string& text) {
    editor_.SetMask(text);
    Redraw();
}

void TFMotionSetup::SetAllowedMaskText(const std::string& text) {
    editor_.SetAllowed(text);
    Redraw();
}

void TFMotionSetup::Redraw() {
    // Starts from the bare picture each time; drawing over the old canvas would leave the crosses
    // of unmarked cells standing.
    canvas_ = background_.copy();
    QPainter p(&canvas_);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int c = 0; c < motion::kColumns; ++c) {
        for (int r = 0; r < motion::kRows; ++r) {
            const motion::Mark mark = editor_.MarkOf(c, r);
            if (mark == motion::Mark::kNone) continue;
            p.setPen(QPen(mark == motion::Mark::kRed ? Qt::red : Qt::yellow, 1));
            const int x = c * motion::kCellSize;
            const int y = r * motion::kCellSize;
            // With 320 / 40 = 8 pixels to a cell, column 2, row 1 gets its diagonals between (16,
            // 8) and (24, 16). In the last column they end at x = 320, one pixel outside the
            // image, where the painter clips them.
            p.drawLine(x, y, x + motion::kCellSize, y + motion::kCellSize);
            p.drawLine(x, y + motion::kCellSize, x + motion::kCellSize, y);
        }
    }
    p.end();
    IMAGE_PreviewWindow->update();
}

void TFMotionSetup::IMAGE_PreviewWindowMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    editor_.Press(true, x, y);
    Redraw();
}

void TFMotionSetup::IMAGE_PreviewWindowMouseMove(int x, int y) {
    // The image is rebuilt only when the editor returns true, which spares a full redraw for the
    // other mouse moves.
    if (editor_.Move(x, y)) Redraw();
}

void TFMotionSetup::IMAGE_PreviewWindowMouseUp() {
    if (editor_.Release()) Redraw();
}
