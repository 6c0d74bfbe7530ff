/*
 * Holds the last usable frame and draws it at the size of the target. CopyFrom applies the digital
 * zoom while it copies, so a changed zoom setting shows from the next frame on, not in the pixels
 * already held.
 */
#include "tovik/view/COffscreenBitmap.h"

#include "tovik/view/PictureCopy.h"
#include "tovik/view/ScreenLayout.h"

#include <QPainter>

COffscreenBitmap::COffscreenBitmap() { Recreate(320, 240); }

void COffscreenBitmap::Recreate(int w, int h) {
    // The cached sizes must change together with the bitmap, since CopyFrom and BlitTo choose
    // their paths by them.
    bitmap_ = tovik::view::BlankPicture(w, h);
    width_ = w;
    height_ = h;
}

void COffscreenBitmap::CopyFrom(const DEVICE_IMAGE& image) {
    if (!tovik::view::IsUsablePicture(image)) return;
    if (image.Width != width_ || image.Height != height_) Recreate(image.Width, image.Height);
    if (!zoom) {
        tovik::view::CopyPicture(image.Image, bitmap_);
    } else {
        tovik::view::StretchPicture(
            image.Image, tovik::view::OffscreenZoomSource(image.Width, image.Height, zoomRate, zoomX, zoomY),
            bitmap_);
    }
}

void COffscreenBitmap::BlitTo(QPainter& target, int targetWidth, int targetHeight) const {
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (targetWidth == width_ && targetHeight == height_) {
        target.drawImage(QPoint(0, 0), bitmap_);
    } else {
        target.drawImage(QRect(0, 0, targetWidth, targetHeight), bitmap_);
    }
    target.restore();
}

void COffscreenBitmap::BlitTo(QImage& target) const {
    // Equal size and format allow a plain copy. Another RGB32 target is stretched directly, and
    // the remaining formats go through a painter, which converts.
    if (target.size() == bitmap_.size() && target.format() == bitmap_.format()) {
        tovik::view::CopyPicture(bitmap_, target);
        return;
    }
    if (target.format() == QImage::Format_RGB32) {
        tovik::view::StretchPicture(bitmap_, {0, 0, width_, height_}, target);
        return;
    }
    QPainter p(&target);
    BlitTo(p, target.width(), target.height());
}
