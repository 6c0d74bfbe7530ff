#pragma once

#include <memory>

#include "cmsmain/MainWindowHooks.h"

namespace cmsmain {

// The remote playback window (Thxrplaybackcm) as the main window opens it:
// a top-level window of its own in the given language, owned by the
// returned object.
std::unique_ptr<PlaybackWindow> MakePlaybackWindow(QWidget* owner, int language);

}  // namespace cmsmain
