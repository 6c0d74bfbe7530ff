#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/data/BackupStatements.h"
#include "backup/data/SCHEDULELIST.h"

// The scheduler's and the task's decisions as plain functions: when a DVR is
// due, how the rotation order moves, how the bandwidth is split, which
// waiting files a fill takes.
namespace backup::rules {

// Character `camera` of the camera selection is "1".
bool CameraSelected(std::string_view backupCam, int camera);
// The task's reading: every character but "0" selects, and cameras past
// the end of the text are selected.
bool CameraQueued(std::string_view backupCam, int camera);

// A selected camera's start time has passed (strictly).
bool IsStartDue(const SCHEDULELIST& slot, std::string_view backupCam, DATE now);
// A selected camera's interval since its last download has run out.
bool IsIntervalDue(const SCHEDULELIST& slot, std::string_view backupCam, DATE now);

using Order = std::array<int, kDvrSlots>;
// Position p leaves its place and goes last of the first `count`.
void MoveToQueueEnd(Order& order, int count, int p);
// DVR d goes first, those before it one place back.
void MoveToQueueFront(Order& order, int count, int d);

// One DVR as the bandwidth split sees it.
struct BandwidthDvr {
    bool enabled = false;     // BACKUP_ENABLE "1"
    bool running = false;     // has a task
    int limitKBs = 0;         // BAND_WIDTH, 0 none
    int current = 0;          // the slot's bandwidth, bytes a second
};
// What a DVR gets: its new bandwidth, and whether its task is told.
struct BandwidthShare {
    int bandwidth = 0;
    bool tellTask = false;
};
// The split of `global` bytes a second (0: none) over the DVRs, by index.
// Without a global limit every DVR gets its own. With one, when a running
// DVR is unlimited or their limits exceed it, the unlimited ones share it
// equally and the limited ones the rest in proportion to their limits;
// otherwise every running DVR has its own limit (back).
std::vector<BandwidthShare> AllocateBandwidth(double global, const std::vector<BandwidthDvr>& dvrs);

// The waiting files a task's fill takes of a camera now.
sql::FileWindow QueueWindow(const SCHEDULELIST& slot, int camera, DATE now);

// The schedule interval text "d hh:nn:ss" as days; empty text: nullopt
// (the camera keeps its value); false in `valid` when it is no interval.
std::optional<DATE> ReadInterval(std::string_view text, bool* valid);

}  // namespace backup::rules
