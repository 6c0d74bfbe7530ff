#include "tovik/playback/FramePainter.h"

#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/sink/CVideoFrameSink.h"
#include "tovik/playback/CameraFrame.h"

namespace tovik {

FramePainter::FramePainter() = default;
FramePainter::~FramePainter() = default;

QImage FramePainter::Paint(cm_camera_frame_t& frame, bool evenFieldOnly) {
    if (evenFieldOnly && frame.image) {
        if (filter_list_t* list = filter_list_create()) {
            filter_list_add(list, filter_deinterlace_create(0));
            frame.image = filter_list_run(list, frame.image);
            filter_list_destroy(list);
        }
    }
    if (!frame.image) return {};
    DATA_PACKET packet;
    packet.media_type = DATA_PACKET::kPicture;
    packet.data = frame.image->data;
    packet.size = static_cast<std::uint32_t>(frame.image->size);
    packet.seconds = static_cast<int>(frame.time_ms / 1000);
    packet.no_signal = (frame.status & FRAME_STATUS_NO_SIGNAL) != 0;
    packet.mask_detected = (frame.status & FRAME_STATUS_MASKING) != 0;
    packet.scene_change = (frame.status & FRAME_STATUS_SCENE_CHANGE) != 0;
    if (!sink_) sink_ = std::make_unique<CVideoFrameSink>();
    sink_->SetDimension(frame.image->width, frame.image->height);
    sink_->SetCameraName(frame.camera_name, frame.name_corner);
    sink_->SetTimeStamp(frame.timestamp_corner, 0, false);
    const bool drawn = sink_->SetFrame(&packet);
    packet.data = nullptr;  // the frame owns the picture
    // Queued until it is handed out, the frame keeps only what pacing and
    // the hand-out read.
    iop_yuv420_destroy(frame.image);
    frame.image = nullptr;
    if (!drawn) return {};

    const int width = sink_->bitmap_width(), height = sink_->bitmap_height();
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    const std::uint8_t* source = sink_->GetBitmapData();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = source + std::size_t(y) * std::size_t(width) * 3;
        auto* out = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3) out[x] = 0xFF000000u | (in[2] << 16) | (in[1] << 8) | in[0];
    }
    return picture;
}

}  // namespace tovik
