/*
 * Draws a small overview of a camera picture with a rectangle on it that the user can drag.
 * geometry_ holds the rectangle and picture_ the pixels, and the picture control paints both
 * together. The rectangle's mouse area is a separate widget that paints nothing and passes
 * presses, moves and releases to the frame. Methods that move or resize the rectangle end in
 * PlaceShape, which keeps the mouse area and the drawn rectangle on the same spot.
 */
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

namespace {

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 240;
constexpr int kPenWidth = 4;

}  // namespace

// The overview picture; it paints the rectangle too, so that the
// rectangle's fill and outline mask the picture under them.
class TFRAME_DigitalZoom::PictureControl final : public QWidget {
public:
    explicit PictureControl(TFRAME_DigitalZoom* frame) : QWidget(frame), frame_(frame) {
        setObjectName("Image1");
        // Qt does not clear the background first, so picture_ has to cover the whole control;
        // FrameResize keeps the two the same size.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, frame_->picture_);
        const qenodvr::ZoomGeometry& g = frame_->geometry_;
        const QRect box(g.Left(), g.Top(), g.Width(), g.Height());
        // Mask mode: fill and pen are and-ed with the picture.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        p.fillRect(box, QToolTip::palette().color(QPalette::ToolTipBase));
        QPen pen(Qt::red, kPenWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the path is pulled in by 2 pixels to keep the outline
        // inside the box: a box 65 wide at 16 gives a path from 18 to 79, painted on pixels 16 to
        // 80.
        p.drawRect(box.adjusted(kPenWidth / 2, kPenWidth / 2, -kPenWidth / 2, -kPenWidth / 2));
    }

private:
    TFRAME_DigitalZoom* frame_;
};

// The rectangle's mouse area; the picture control draws it.
class TFRAME_DigitalZoom::ZoomShape final : public QWidget {
public:
    explicit ZoomShape(TFRAME_DigitalZoom* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
        setObjectName("Shape1");
        // With no background and an empty paintEvent, the picture control's drawing stays visible
        // through this widget.
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // Moves arrive without a pressed button too; Shape1MouseMove ignores them while m_Dragging
        // is false.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        frame_->Shape1MouseDown(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { frame_->Shape1MouseUp(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        if (frame_->OnShape1MouseMove) frame_->OnShape1MouseMove(this, e->modifiers(), p.x(), p.y());
    }

private:
    TFRAME_DigitalZoom* frame_;
};

TFRAME_DigitalZoom::TFRAME_DigitalZoom(QWidget* owner)
    : QFrame(owner),
      geometry_(kFrameWidth, kFrameHeight, 16, 16, 65, 65),
      picture_(kFrameWidth, kFrameHeight, QImage::Format_RGB32) {
    setObjectName("TFRAME_DigitalZoom");
    picture_.fill(Qt::black);
    resize(kFrameWidth, kFrameHeight);
    Image1 = new PictureControl(this);
    Image1->setGeometry(0, 0, kFrameWidth, kFrameHeight);
    Shape1 = new ZoomShape(this, Image1);
    OnShape1MouseMove = [this](QObject*, Qt::KeyboardModifiers, int x, int y) { Shape1MouseMove(x, y); };
    PlaceShape();
}

TFRAME_DigitalZoom::~TFRAME_DigitalZoom() = default;

void TFRAME_DigitalZoom::PlaceShape() {
    Shape1->setGeometry(geometry_.Left(), geometry_.Top(), geometry_.Width(), geometry_.Height());
    Image1->update();
}

bool TFRAME_DigitalZoom::SetZoomRate(int rate) {
    if (!geometry_.SetRate(rate)) return false;
    PlaceShape();
    return true;
}

void TFRAME_DigitalZoom::MoveZoomRect(int left, int top) {
    geometry_.MoveRect(left, top);
    PlaceShape();
}

void TFRAME_DigitalZoom::SetZoomCenter(float x, float y) {
    geometry_.SetCenter(x, y);
    PlaceShape();
}

void TFRAME_DigitalZoom::GetZoomCenter(float* x, float* y) const { geometry_.GetCenter(x, y); }

void TFRAME_DigitalZoom::DrawImage(const QImage& picture) {
    if (picture.isNull()) return;
    // One larger side is enough: a 640 x 200 picture is fitted to the whole 320 x 240 overview,
    // with every second column dropped and some rows repeated.
    const bool larger = picture.width() > picture_.width() || picture.height() > picture_.height();
    // ShrinkNearest reads pixels as 32-bit QRgb values, so other formats are left to QPainter,
    // which converts them.
    const bool rgb32 = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    if (larger && rgb32) {
        ShrinkNearest(picture);
    } else {
        QPainter p(&picture_);
        if (larger) {
            // Dropped lines and columns, no blending.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(picture_.rect(), picture);
        } else {
            p.drawImage(0, 0, picture);
        }
    }
    Image1->update();
}

// Every picture of the zoomed camera comes through here on the GUI thread:
// each overview pixel takes the one source pixel it falls on, and the source
// column of each overview column is worked out once per picture width.
void TFRAME_DigitalZoom::ShrinkNearest(const QImage& picture) {
    const int width = picture_.width();
    const int height = picture_.height();
    if (columnsFor_ != picture.width() || static_cast<int>(columns_.size()) != width) {
        columns_.resize(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            // For a picture 704 wide on 320 columns, column 319 takes 319 * 704 / 320 = 701; the
            // result stays below the picture's width.
            columns_[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * picture.width() / width);
        }
        columnsFor_ = picture.width();
    }
    for (int y = 0; y < height; ++y) {
        const int row = static_cast<int>(static_cast<long long>(y) * picture.height() / height);
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        auto* to = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        // Format_RGB32 expects 0xFF in the alpha byte, and an ARGB32 source may hold something
        // else.
        for (int x = 0; x < width; ++x) to[x] = from[columns_[static_cast<std::size_t>(x)]] | 0xFF000000u;
    }
}

// Keeps the old picture at the top left with black in any added area until the next DrawImage. An
// empty size keeps the old buffer, since a null image cannot be painted on.
void TFRAME_DigitalZoom::FrameResize() {
    const QSize size = Image1->size();
    if (size != picture_.size() && !size.isEmpty()) {
        QImage resized(size, QImage::Format_RGB32);
        resized.fill(Qt::black);
        QPainter(&resized).drawImage(0, 0, picture_);
        picture_ = std::move(resized);
    }
    geometry_.Resize(size.width(), size.height());
    PlaceShape();
}

void TFRAME_DigitalZoom::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // A resize may come before the control exists. The control is resized first because
    // FrameResize takes its size from it.
    if (Image1) {
        Image1->setGeometry(contentsRect());
        FrameResize();
    }
}

void TFRAME_DigitalZoom::Shape1MouseDown(int x, int y) {
    geometry_.Press(x, y);
    m_Dragging = true;
}

void TFRAME_DigitalZoom::Shape1MouseUp() {
    geometry_.Release();
    m_Dragging = false;
}

void TFRAME_DigitalZoom::Shape1MouseMove(int x, int y) {
    if (!m_Dragging) return;
    // The geometry keeps a drag state of its own; when only m_Dragging is set, this position
    // counts as the press and the drag goes on from here.
    if (!geometry_.Dragging()) geometry_.Press(x, y);
    if (geometry_.Move(x, y)) PlaceShape();
}
