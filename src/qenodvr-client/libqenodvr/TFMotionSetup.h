#pragma once

#include <QFrame>
#include <QImage>

#include <string>

#include "qenodvr-client/libqenodvr/MotionArea.h"

// A camera's motion-detection area painted with the mouse over a still
// picture of the camera: each marked cell of the 40 x 30 grid shows as a red
// X; in restricted use (the allowed area set) only cells inside the allowed
// area can be marked, and the allowed cells not marked show yellow. The
// remote setup screens feed it the snapshot frame's pictures, load the
// device's mask text into it and read it back; it sends nothing itself.
// GUI thread only.
class TFMotionSetup : public QFrame {
    Q_OBJECT

public:
    explicit TFMotionSetup(QWidget* owner = nullptr);
    ~TFMotionSetup() override;

    QWidget* IMAGE_PreviewWindow = nullptr;

    // The top-left 320 x 240 pixels of the picture become the background
    // (black where the picture is smaller).
    void SetPreviewImage(const QImage& picture);
    void SetAll(bool on);
    void SetDrawMode(bool mark);
    std::string GetMaskText() const;
    void SetMaskText(const std::string& text);
    void SetAllowedMaskText(const std::string& text);
    void Redraw();

    void IMAGE_PreviewWindowMouseDown(Qt::MouseButton button, int x, int y);
    void IMAGE_PreviewWindowMouseMove(int x, int y);
    void IMAGE_PreviewWindowMouseUp();

    const qenodvr::motion::AreaEditor& Editor() const { return editor_; }
    // The background with the marks, as last drawn.
    const QImage& Canvas() const { return canvas_; }

private:
    class Preview;

    qenodvr::motion::AreaEditor editor_;
    QImage background_;
    QImage canvas_;
};
