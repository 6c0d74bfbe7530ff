#pragma once

// The windows the main window's commands open that other parts of velmora
// provide: the local setup menu and the remote playback window. The main
// window reaches them through these hooks (MainWindowServices); without one
// the command goes through its own steps and opens nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"

class QWidget;

namespace cmsmain {

// One run of the local setup menu, shown modally over a working copy of the
// profile's DVR list. The menu edits `set` in place (screens, views, alarm
// server, alarm rules) and the DVRs in `dvrs`, sets `changed` when it
// changed the DVR list, and leaves the edited screen list in `monitors`.
struct SetupMenuCall {
    QWidget* owner = nullptr;
    std::filesystem::path viewFile;  // the profile's Velmora.xml
    CMS_CONFIG_SET* set = nullptr;
    DVR_LIST* dvrs = nullptr;
    bool* changed = nullptr;
    int* dvrCount = nullptr;
    bool multiScreen = false;  // the menu's multi-screen button is enabled
    int language = 1;
    std::vector<USER_MONITOR_DATA> monitors;
};

// The remote playback window as the main window fills and drives it.
class PlaybackWindow {
public:
    virtual ~PlaybackWindow() = default;
    virtual QWidget* Widget() = 0;
    // One DVR; `number` must be the count of DVRs added so far.
    virtual bool AddServer(int number, const std::string& name, const std::string& host, int port,
                           const std::string& user, const std::string& password) = 0;
    // The camera names of a DVR, one per camera.
    virtual void Camname(int number, const std::vector<std::string>& names) = 0;
    // The DVR, camera and start time shown first; all zero: none.
    virtual void DefaultServer(int number, int camera, int year2000, int month, int day, int hour, int minute,
                               int second) = 0;
    // The window's quit: its queries and playback end, and it closes.
    virtual void CloseClick() = 0;
};

}  // namespace cmsmain
