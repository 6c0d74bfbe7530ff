#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dorvex/media/DataPacket.h"

namespace platform {
class Yuv420Converter;
}

// Turns decoded YUV 4:2:0 frames into a 24-bit top-down BGR bitmap and draws
// the time stamp, the camera name and the picture status onto it. A single
// field of an interlaced frame (640, 704 or 720 wide, 240 or 288 high) is
// shown at frame height. The bitmap is a plain buffer (stride width x 3);
// GetDC and GetBitmapHandle hand out a QImage over it for drawing and
// copying. Used by one thread at a time, normally a worker.
class CVideoFrameSink {
public:
    enum Corner { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3 };

    // One text drawn onto the last frame, with its measured box.
    struct DrawnText {
        QString text;
        QRect box;
        bool large = false;
    };

    CVideoFrameSink();
    virtual ~CVideoFrameSink();
    CVideoFrameSink(const CVideoFrameSink&) = delete;
    CVideoFrameSink& operator=(const CVideoFrameSink&) = delete;

    bool SetDimension(int width, int height);
    // Converts and draws one picture of the current source size; false for a
    // null packet, another media type, no data or data smaller than the
    // source planes.
    bool SetFrame(const DATA_PACKET* packet);
    // The same picture drawn straight into a caller's Format_RGB32 pixels of
    // bitmap_width() x bitmap_height(), rows `stride` bytes apart,
    // `capacity` bytes writable from `pixels` (a destination laid out as
    // platform::PaddedPictureBytes says takes the conversion in place):
    // the pixels SetFrame's bitmap gives as RGB32, in one pass, where
    // SetFrame and a copy into RGB32 take three. The sink's own bitmap is
    // left as it was; drawn_texts() tells this picture's texts.
    bool SetFrameInto(const DATA_PACKET* packet, uint8_t* pixels, int stride, std::size_t capacity);
    // A null or empty name switches all on-screen text off.
    bool SetCameraName(const char* utf8Name, int corner);
    bool SetTimeStamp(int corner, int daylight, bool showMilliseconds);

    QImage* GetDC() { return &image_; }
    QImage* GetBitmapHandle() { return &image_; }
    uint8_t* GetBitmapData() { return bitmap_.data(); }
    int source_width() const { return sourceWidth_; }
    int source_height() const { return sourceHeight_; }
    int bitmap_width() const { return bitmapWidth_; }
    int bitmap_height() const { return bitmapHeight_; }
    // What DrawOSD drew onto the last frame, in drawing order (shadows left
    // out).
    const std::vector<DrawnText>& drawn_texts() const { return drawn_; }

    // The time-stamp text of a packet before ", DST" ("%y-%m-%d %H:%M:%S",
    // with ".%03d" milliseconds when asked for).
    static std::string TimeStampText(const DATA_PACKET& packet, bool showMilliseconds);

protected:
    bool AllocateBitmap();
    void DeallocateBitmap();
    void DrawOSD(const DATA_PACKET* packet);

private:
    // Whether the packet holds a whole picture of the source size.
    bool Fits(const DATA_PACKET* packet) const;
    void Convert(const DATA_PACKET* packet, uint8_t* dst, int stride, bool rgb32, std::size_t capacity);
    void DrawOSDOn(QImage& target, const DATA_PACKET* packet);

    int sourceWidth_ = 32;
    int sourceHeight_ = 32;
    int bitmapWidth_ = 32;
    int bitmapHeight_ = 32;
    std::vector<uint8_t> bitmap_;
    QImage image_;
    QFont largeFont_;
    QFont smallFont_;
    bool hasName_ = false;
    QString name_;
    int nameCorner_ = 0;
    int timeCorner_ = kBottomLeft;
    int daylight_ = 0;
    bool showMilliseconds_ = false;
    std::unique_ptr<platform::Yuv420Converter> converter_;
    std::vector<DrawnText> drawn_;
};
