#pragma once

// Draws a decoded playback frame into the picture the stream hands out:
// the even field rebuilt into a whole frame when the camera asks for it,
// then dorvex's frame sink converts it straight into the Format_RGB32
// picture and draws the time stamp, camera name and status over it. Each
// decoding lane has its own, so the cameras are drawn side by side off the
// container's thread; one thread at a time uses it.

#include <QImage>

#include <cstddef>
#include <memory>

#include "dorvex/codec/cm_camera_frame.h"

class CVideoFrameSink;

namespace tovik {

// Pixels of pictures nobody holds any more, kept for the next pictures of
// the painters that share it; at most `keep` buffers wait in it.
struct FramePainterPool;
std::shared_ptr<FramePainterPool> MakeFramePainterPool(std::size_t keep);
// Changes how many buffers may wait in the pool; those past it go now.
void KeepInFramePainterPool(FramePainterPool& pool, std::size_t keep);

class FramePainter {
public:
    // Null: a pool of the painter's own.
    explicit FramePainter(std::shared_ptr<FramePainterPool> pool = {});
    ~FramePainter();
    FramePainter(const FramePainter&) = delete;
    FramePainter& operator=(const FramePainter&) = delete;

    // The finished picture, null when the frame gives none. The frame's
    // YUV picture is freed: the finished one stands for it from here on.
    // The picture's pixels go back to the pool once nobody holds the
    // picture any more, whatever thread lets it go.
    QImage Paint(cm_camera_frame_t& frame, bool evenFieldOnly);

private:
    // Made at the first frame: it needs the application's fonts.
    std::unique_ptr<CVideoFrameSink> sink_;
    std::shared_ptr<FramePainterPool> pool_;
};

}  // namespace tovik
