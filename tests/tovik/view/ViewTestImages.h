/*
 * Builds in-memory pictures with known pixels, wraps them as device images and checks the pixels
 * of a result. PositionPicture and PositionColor share one formula, so a test can draw from the
 * first and state the expected colour with the second.
 */
#pragma once

// Small generated pictures and pixel probes shared by the view tests.

#include "tovik/typelib/StreamTypes.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace viewtest {

// A picture whose every pixel encodes its own position, so a probe can tell
// which source pixel landed where.
inline QImage PositionPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4));
    }
    return img;
}

// Must stay the same formula as in PositionPicture.
inline QRgb PositionColor(int x, int y) {
    return qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) | (((y >> 8) & 0xF) << 4));
}

inline QImage SolidPicture(int w, int h, QColor color) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

inline DEVICE_IMAGE MakeDeviceImage(const QImage& img, int eventFlags = 0, int featureFlags = 0,
                                            int recordStatus = 0, double time = 0) {
    DEVICE_IMAGE v;
    v.Image = img;
    v.Width = img.width();
    v.Height = img.height();
    v.EventFlags = eventFlags;
    v.FeatureFlags = featureFlags;
    v.RecordStatus = static_cast<CAMERA_RECORD_STATUS>(recordStatus);
    v.TimeStampSeconds = time;
    return v;
}

// The area is clipped to the picture, so one wholly outside counts 0. QRect's right and bottom are
// inclusive, hence <=.
inline int CountPixels(const QImage& img, const QRect& area, const std::function<bool(QRgb)>& match) {
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (match(img.pixel(x, y))) ++n;
        }
    }
    return n;
}

// Alpha is ignored.
inline std::function<bool(QRgb)> Is(QColor c) {
    const QRgb want = c.rgb();
    return [want](QRgb p) { return (p & 0xFFFFFF) == (want & 0xFFFFFF); };
}

// One pixel a picture must have, and why.
struct Probe {
    int x;
    int y;
    QRgb color;
    const char* what;
};

// Probes must lie inside the picture. A mismatch does not stop the remaining probes.
inline void ExpectProbes(const QImage& img, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        EXPECT_EQ(img.pixel(p.x, p.y) & 0xFFFFFF, p.color & 0xFFFFFF)
            << p.what << " at " << p.x << "," << p.y;
    }
}

}  // namespace viewtest
