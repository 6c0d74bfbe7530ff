#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/data/SCHEDULELIST.h"
#include "backup/engine/EngineContext.h"
#include "backup/engine/EngineMessages.h"
#include "backup/engine/ScheduleRules.h"
#include "backup/engine/TTask.h"
#include "libcms/config/CmsConfig.h"
#include "platform/HiddenWindow.h"

namespace backup {

// fennick's scheduler: once a second it decides which DVRs of the profile
// get a running backup task, keeps their number at or below the maximum,
// splits the bandwidth among them, stops and suspends tasks on request,
// guards the target drives (recycling the oldest downloaded days, or
// suspending the drive's DVRs and asking), and relays every status report
// to the main window.
//
// Threads: everything runs on the main thread; the tasks' workers reach it
// only through the windows. The main window gets 1028, 1030 and 1034 through
// the handler it gives, always from the event loop, never from inside a
// call it made. A stop waits for the list threads it stops, which the stop
// ends at once, so no stop waits on a DVR.
class CTaskThreadCenter {
public:
    using OwnerHandler = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;
    // The disk box: Retry (true) or Cancel, modal on the main thread.
    using Question = std::function<bool(const std::string& text, const std::string& caption)>;
    // Files a recycling pass has deleted so far, after each day.
    using RecycleProgress = std::function<void(int filesDeleted)>;

    struct FIELD_LIST {
        int fCam = 0;
        DATE fDateTime = 0;
        std::string fFileName;
        std::int64_t fInd = 0;
        std::int64_t fFileSizeH = 0;
        std::int64_t fFileSec = 0;
        std::string fDate;
    };
    // One candidate of a recycling pass: a record, never a quoted text line.
    struct RecycleCandidate {
        int dvr = 0;
        FIELD_LIST file;
        std::string path;  // the local copy; empty when no path can be made
        std::string day;   // "yyyy-mm-dd" of the folder: start plus half the length
    };

    CTaskThreadCenter(OwnerHandler owner, std::string configPath, double bandwidthKBs, int maxTasks,
                      TFORM_ADODataSetCenter& data, Question ask, EngineClock clock = {},
                      EngineSettings settings = {});
    ~CTaskThreadCenter();
    CTaskThreadCenter(const CTaskThreadCenter&) = delete;
    CTaskThreadCenter& operator=(const CTaskThreadCenter&) = delete;

    // Refills the slots of the first DVR-count DVRs. False, with `error`
    // naming the DVR and camera, when a date-time or interval text is
    // none; the slots after it keep their values.
    bool LoadSchedule(CMS_CONFIG* config, std::string* error = nullptr);
    void Start();
    int Stop();
    void SetSuspend(int dvr, int value);
    int IsSuspend(int dvr) const;
    bool SetMaxTask(int count);
    void SetBandwidth(double kbs);
    void SetGC(int enable, int startSizeMB, int checkNow);
    void StopTask(int dvr);
    void StopAllTasks();
    void SetRecycleProgress(RecycleProgress progress) { progress_ = std::move(progress); }

    // The pass, the order and the split.
    void CheckSchedule();
    bool IsStartDue(int dvr) const;
    bool IsIntervalDue(int dvr) const;
    void MoveToQueueEnd(int position);
    void MoveToQueueFront(int dvr);
    void AllocateBandwidth();

    // The disk guard.
    int CheckDiskSpace();
    HRESULT CheckRecycleLimit(int dvr, int marginMB);
    // The mount point of the drive the disk messages number `number` (from
    // 1); empty for a number never given.
    std::string DriveName(int number) const;
    void BuildRecycleList(int dvr, std::vector<RecycleCandidate>& list);

    // The message handlers.
    void OnTaskEnded(int dvr);
    void OnTaskStatus(int code, LPARAM value, const StatusFile* file = nullptr);
    // While the owner's handler runs for a download status code: the file
    // the task named with it; null otherwise.
    const StatusFile* CurrentStatusFile() const { return statusFile_; }

    TTask* task(int dvr) const { return IsDvrSlot(dvr) ? tasks_[static_cast<std::size_t>(dvr)].get() : nullptr; }
    SCHEDULELIST* slot(int dvr) { return slots_.Slot(dvr); }
    platform::HiddenWindow& window() { return window_; }
    const rules::Order& order() const { return order_; }
    int diskFull(int dvr) const { return IsDvrSlot(dvr) ? diskFull_[static_cast<std::size_t>(dvr)] : 0; }
    bool recycling() const { return recycling_ != 0; }
    int running = 0;
    int maxTask = 0;
    double globalBandwidth = 0;
    int gcEnable = 0;
    int gcStartSize = 0;

private:
    LRESULT OnMessage(platform::Message& msg);
    void ToOwner(UINT message, WPARAM wParam, LPARAM lParam, const StatusFile* file = nullptr);
    const REMOTE_BACKUP_SCHEDULE* Schedule(int dvr) const;
    bool Enabled(int dvr) const;
    std::optional<Volume> VolumeOf(int dvr) const;
    int DriveNumber(const Volume& volume);
    void StartRecycling();
    void RecycleStep();
    void EndRecycling();
    bool AskAboutDrive(int dvr, const Volume& volume);

    EngineContext context_;
    OwnerHandler owner_;
    Question ask_;
    RecycleProgress progress_;
    std::string configPath_;
    CMS_CONFIG* config_ = nullptr;
    int dvrCount_ = 0;
    std::array<std::unique_ptr<TTask>, kDvrSlots> tasks_;
    ScheduleTable slots_;
    std::array<int, kDvrSlots> diskFull_{};
    rules::Order order_{};
    int recycling_ = 0;
    // The pass under way: its DVR, the files deleted, those already taken.
    int recycleDvr_ = 0;
    int recycled_ = 0;
    std::set<std::pair<int, std::pair<int, std::int64_t>>> recycledFiles_;
    // Volumes in the order first met: a drive's number is its place + 1.
    std::vector<std::uint64_t> volumes_;
    std::vector<std::string> volumeNames_;
    // Volumes whose box is open.
    std::set<std::uint64_t> asking_;
    const StatusFile* statusFile_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::HiddenWindow window_;
};

}  // namespace backup
