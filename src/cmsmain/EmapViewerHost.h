#pragma once

#include <filesystem>

#include <QRect>

#include "platform/Clock.h"

class CDvrDevice;

namespace cmsmain {

// What the e-map viewer reads of the main window that docks it.
class EmapViewerHost {
public:
    virtual ~EmapViewerHost() = default;
    virtual std::filesystem::path EmapProfileFolder() const = 0;
    // The device of DVR slot `dvr`; null when the main window has none.
    virtual CDvrDevice* EmapDevice(int dvr) const = 0;
    // The main window's motion switch (MOTION_ALARM) of a camera.
    virtual bool EmapMotionSwitch(int dvr, int camera) const = 0;
    // The part of the main window the viewer's panel covers when it is not
    // stretched over the whole window.
    virtual QRect EmapVideoArea() const = 0;
    // The viewer is closing: the video grid takes the whole video area again.
    virtual void EmapViewerClosed() = 0;
    // The clock of the viewer's blink timer.
    virtual platform::Clock& EmapClock() const = 0;
};

}  // namespace cmsmain
