#pragma once

#include "dorvex/codec/iop_yuv420.h"
#include "platform/imaging/ImageResizer.h"

#include <cstdint>
#include <vector>

namespace dorvex::iop {

// The resize routine with its scaler contexts kept between pictures, one
// per plane, so a filter scaling a stream of pictures sets libswscale up
// once. Used by one thread at a time.
class PictureResizer {
public:
    // See iop_resize.
    bool Resize(int kind, const iop_yuv420_t* src, iop_yuv420_t* dst);

private:
    platform::ImageResizer planes_[3];
    std::vector<uint8_t> reduced_;  // the 320 x 240 working picture of a 720 x 240 field
};

}  // namespace dorvex::iop
