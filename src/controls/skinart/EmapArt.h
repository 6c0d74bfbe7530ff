#pragma once

#include <vector>

#include "controls/skinart/SkinArt.h"

namespace controls::skinart {

// The area "emap": the icons placed on maps (cameras 1 to 12, inputs,
// outputs, the door, with their "_invalid" forms), the map tree's images,
// quillet's device-tree images and its profile list's two pictures.
void AddEmapPictures(std::vector<Picture>& out);

}  // namespace controls::skinart
