#pragma once

// The main window reads its tree through the device layer's nodes.
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"

namespace cmsmain {
using qenodvr::IsCameraNode;
using qenodvr::kCameraRole;
using qenodvr::kDvrRole;
using qenodvr::kImageRole;
using qenodvr::kSelectedImageRole;
using qenodvr::kTreeImageCameraHidden;
using qenodvr::kTreeImageCameraHiddenSelected;
using qenodvr::kTreeImageCameraRefused;
using qenodvr::kTreeImageCameraShown;
using qenodvr::kTreeImageCountMismatch;
using qenodvr::kTreeImageStopped;
using qenodvr::NodeCamera;
using qenodvr::NodeDvr;
using qenodvr::NodeImage;
using qenodvr::NodeSelectedImage;
using qenodvr::SetNodeImages;
using qenodvr::TreeIcon;
}  // namespace cmsmain
