#pragma once

// A 32-bit offscreen bitmap with its own digital zoom: one per camera cell
// of the multi-channel playback view. CopyFrom takes each decoded frame
// (re-sizing the bitmap to it), BlitTo draws the bitmap into a target.
// GUI thread only.

#include "tovik/typelib/StreamTypes.h"

#include <QImage>

#include <cstdint>

class QPainter;

class COffscreenBitmap {
public:
    COffscreenBitmap();

    // Ignores records whose pixels do not match their stated size.
    void CopyFrom(const DEVICE_IMAGE& image);
    // 1:1 when the target has the bitmap's size, else stretched whole over
    // whole with nearest-neighbour sampling.
    void BlitTo(QPainter& target, int targetWidth, int targetHeight) const;
    void BlitTo(QImage& target) const;
    // Black again, at the size it has; the zoom settings stay.
    void Clear() { Recreate(width_, height_); }

    int width() const { return width_; }
    int height() const { return height_; }
    const QImage& bitmap() const { return bitmap_; }

    bool zoom = false;
    int32_t zoomRate = 100;
    int32_t zoomX = 50;
    int32_t zoomY = 50;

private:
    void Recreate(int w, int h);

    QImage bitmap_;
    int width_ = 320;
    int height_ = 240;
};
