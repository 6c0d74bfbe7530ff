#pragma once

#include <array>
#include <string>

#include "backup/data/BackupTypes.h"

namespace backup {

// One DVR's schedule slot: what the backup engine knows of the DVR while
// its task runs. The scheduler fills it from the profile's configuration
// and the DVR's database and lends it by pointer to the DVR's task and
// file-list thread. Every number, date-time and span is 0 and every text
// empty until it is filled, so a slot never loaded is never due.
struct SCHEDULELIST {
    int BACKUP_ORDER = 0;  // 0 oldest first, any other newest first
    int dvrIndex = 0;
    std::array<DATE, kCameras> START_DATE_TIME{};  // when the first run may begin
    std::array<DATE, kCameras> FROM_DATE_TIME{};   // custom time range
    std::array<DATE, kCameras> TO_DATE_TIME{};
    std::array<DATE, kCameras> INTERVAL{};         // days; fractions are the time
    std::array<DATE, kCameras> lastRun{};          // start of the camera's last download
    int GetList = 0;                               // completed file-list runs
    std::string IP;
    int PORT = 0;
    std::string USER_NAME;
    std::string USER_PASSWD;
    std::string BACKUP_CAM;  // one '1' or '0' per camera
    std::string DIR;         // the backup's target folder
    std::array<std::string, kCameras> camAlias;
    std::string dvrName;
    int bandwidth = 0;  // bytes per second, 0 none
    int enabled = 0;
    int runCount = 0;   // runs since the last load; 0: not run yet
    int resumePending = 0;
    int connectOk = 0;
    std::array<int, kCameras> TASK_TYPE{};   // 0 "Once", 1 "Periodical"
    std::array<int, kCameras> TIME_RANGE{};  // 0 "Full Time", 1 "Custom"
    int suspended = 0;
};

// The scheduler's 64 slots, one per DVR index. The table neither moves nor
// copies, so a slot's address stays valid as long as the table lives.
class ScheduleTable {
public:
    ScheduleTable() = default;
    ScheduleTable(const ScheduleTable&) = delete;
    ScheduleTable& operator=(const ScheduleTable&) = delete;

    // nullptr for an index outside 0..63.
    SCHEDULELIST* Slot(int dvr) { return IsDvrSlot(dvr) ? &slots_[static_cast<std::size_t>(dvr)] : nullptr; }
    const SCHEDULELIST* Slot(int dvr) const {
        return IsDvrSlot(dvr) ? &slots_[static_cast<std::size_t>(dvr)] : nullptr;
    }

private:
    std::array<SCHEDULELIST, kDvrSlots> slots_{};
};

}  // namespace backup
