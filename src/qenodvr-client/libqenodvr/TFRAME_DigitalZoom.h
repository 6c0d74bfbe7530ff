#pragma once

#include <QFrame>
#include <QImage>

#include <functional>
#include <vector>

#include "qenodvr-client/libqenodvr/ZoomGeometry.h"

class QMouseEvent;

// The overview of one camera's whole picture with the rectangle that marks
// the part a window shows enlarged. The owner draws each new picture of the
// zoomed camera into it, sets the rate, reads the rectangle's centre (percent
// of the picture) and passes both to its video view; the frame knows nothing
// of cameras.
//
// The owner follows a drag of the rectangle through OnShape1MouseMove, which
// is preset to move the rectangle (Shape1MouseMove); an owner that replaces it
// calls Shape1MouseMove itself while m_Dragging is set and then applies the
// rate again. GUI thread only.
class TFRAME_DigitalZoom : public QFrame {
    Q_OBJECT

public:
    explicit TFRAME_DigitalZoom(QWidget* owner = nullptr);
    ~TFRAME_DigitalZoom() override;

    QWidget* Image1 = nullptr;
    QWidget* Shape1 = nullptr;

    // True from a press on the rectangle to its release; read by the
    // playback window.
    bool m_Dragging = false;

    // Mouse moves over the rectangle, positions relative to it.
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> OnShape1MouseMove;

    bool SetZoomRate(int rate);
    void MoveZoomRect(int left, int top);
    void SetZoomCenter(float x, float y);
    // Either output may be left out.
    void GetZoomCenter(float* x, float* y) const;
    // Draws a picture: shrunk with dropped lines and columns over the whole
    // overview when it is wider or taller, else unscaled at the top left
    // over what was drawn before.
    void DrawImage(const QImage& picture);
    void FrameResize();

    void Shape1MouseDown(int x, int y);
    void Shape1MouseUp();
    void Shape1MouseMove(int x, int y);

    const qenodvr::ZoomGeometry& Geometry() const { return geometry_; }
    const QImage& Picture() const { return picture_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PictureControl;
    class ZoomShape;

    void PlaceShape();
    void ShrinkNearest(const QImage& picture);

    qenodvr::ZoomGeometry geometry_;
    QImage picture_;
    // The source column of each overview column, for pictures this wide.
    std::vector<int> columns_;
    int columnsFor_ = -1;
};
