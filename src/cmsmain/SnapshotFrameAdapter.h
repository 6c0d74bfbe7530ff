#pragma once

#include <memory>

#include "cmsmain/TFORM_Monitor.h"

namespace cmsmain {

// The single-camera window's snapshot frame: the device layer's
// TFRAME_DvrSnapshot on the system clock, started by its callers.
std::unique_ptr<SnapshotFrame> MakeSnapshotFrame(QWidget* parent);

}  // namespace cmsmain
