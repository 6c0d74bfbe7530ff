/*
 * Sorts a camera model text into one of four classes by whole-text comparison, so "HX31" is analog
 * but "HX31 " is not defined.
 */
#include "tovik/setup/CameraClass.h"

namespace tovik::setup {

std::string_view CameraClass(const char* model) {
    // Must come first, because building a string_view from a null pointer is undefined.
    if (!model) return kClassNoDefine;
    const std::string_view m(model);
    for (std::string_view analog : {"HX31", "HX36", "HX38", "HX55", "HX59", "HX54"}) {
        if (m == analog) return kClassAnalog;
    }
    for (std::string_view ip : {"AXIS 2XX series", "DVR", "Harvane KP/MT/ZN series DVR", "Panasonic NP/NS/NF series",
                                "A-MTK series", "ACTI series", "VIVOTEK series"}) {
        if (m == ip) return kClassIpCam;
    }
    return m == kClassNullCamera ? kClassNullCamera : kClassNoDefine;
}

}  // namespace tovik::setup
