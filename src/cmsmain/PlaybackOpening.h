#pragma once

#include <optional>

#include "cmsmain/MainWindowHooks.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/eventdb/EventTypes.h"

// Where the playback window starts when the alarm popup or the log window
// opens it for an event row, and how every opener fills it from the
// profile's DVR slots.
namespace cmsmain {

// A DVR slot, a camera and the moment to play from; no moment: the window
// starts at its first DVR, camera 0, today at 00:00:00.
struct PlaybackStart {
    int slot = 0;
    int camera = 0;
    std::optional<cms::CmsTime> time;

    bool operator==(const PlaybackStart&) const = default;
};

// The alarm popup's choice for a row: its DVR at the row's time, camera 0
// for rows that are not camera events; a row without a DVR (server below 0)
// plays slot 0 now with the row's camera. A camera of -1 is no moment.
PlaybackStart PopupPlaybackStart(const cms::EventRow& row, const cms::CmsTime& now);
// The log window's choice: the row's DVR and camera at the row's time, any
// class; a row without a DVR plays slot 0, camera 0. A row camera of -1 is
// no moment.
PlaybackStart QueryLogPlaybackStart(const cms::EventRow& row);

// Adds every named slot of `dvrs` to the window in slot order, numbered as
// they are added (the window takes no gaps), each with the names of its
// cameras (the alias when aliases are on and it is set); then starts the
// window at `start`: the number `start.slot` got, its camera and moment.
// A slot outside 0..63 or without a name, or no moment, starts the window
// with every argument 0.
void FillPlaybackWindow(PlaybackWindow& window, const DVR_LIST& dvrs, const PlaybackStart& start);

}  // namespace cmsmain
