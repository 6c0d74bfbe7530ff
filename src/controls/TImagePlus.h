#pragma once

#include <QImage>

#include "controls/PicturePanel.h"

// A panel that shows one picture, 1:1 at the top left or stretched over the
// control; used for skin pieces and for strips whose pixels a form writes
// itself. It has no hover or pressed look and never raises OnMouseLeave.
//
// An empty picture draws nothing and changes no size, AutoSize or not: the
// control shows its background colour. GUI thread only.
class TImagePlus : public controls::PicturePanel {
    Q_OBJECT

public:
    explicit TImagePlus(QWidget* owner = nullptr);
    ~TImagePlus() override;

    const QImage& Picture() const { return picture_; }

    // Picture's setter.
    void SetNormalImage(const QImage& picture);

    // The picture's pixels as drawn: Format_RGB32, one 0x00RRGGBB value per
    // pixel (the top byte is ignored), the top row first, the picture's size;
    // null while the picture is empty. A form writes into it and then calls
    // Draw. Assigning a picture starts again from that picture's pixels.
    QImage& Pixels();

    void FResize(QObject* sender);
    void FMouseLeave(QObject* sender);

protected:
    const QImage& MainPicture() const override { return picture_; }
    void paintEvent(QPaintEvent* event) override;

private:
    void OnChangeBtn();

    QImage picture_;
    QImage cache_;
};
