#pragma once

// One live picture as the views take it: the decoded pixels and the fields
// of the stream's picture record that the drawing needs. The pixels are an
// implicitly shared QImage that owns its memory: a view keeps a reference
// (or, zoomed, a stretched copy) until the next picture, so the caller may
// drop or reuse its own reference as soon as the call returns.

#include <QImage>

#include <cstdint>

namespace tovik::view {

struct ViewImage {
    int32_t Camera = 0;
    int32_t FeatureFlags = 0;   // IMAGE_FEATURE_FLAGS
    int32_t EventFlags = 0;     // CAMERA_EVENT_FLAGS
    int32_t RecordStatus = 0;   // CAMERA_RECORD_STATUS
    int32_t Width = 0;
    int32_t Height = 0;
    double TimeStamp = 0.0;     // seconds since 1970
    QImage Image;
};

// Largest picture side a view accepts; anything larger is not a camera
// picture and would only cost memory.
constexpr int kMaxPictureSide = 4096;

// True when the record describes pixels that can be copied safely: a
// positive size within bounds that the image really has.
bool IsUsablePicture(const ViewImage& image);

}  // namespace tovik::view
