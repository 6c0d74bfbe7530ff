#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>

#include "backup/data/SCHEDULELIST.h"
#include "backup/engine/CDownload.h"
#include "backup/engine/CDownloadlist.h"
#include "backup/engine/EngineContext.h"
#include "backup/engine/EngineMessages.h"
#include "platform/HiddenWindow.h"

namespace backup {

// One DVR's backup run. At its creation it starts the DVR's file-list run;
// on its timer it takes the earliest (or latest) waiting files, downloads
// them one at a time into the camera's day folder below the DVR's folder,
// sets each row's state from the result, moves the statistics and reports
// every step to the scheduler. When no waiting file is left and no list
// run goes on, it tells the scheduler it is done (1029).
//
// Threads: everything here runs on the main thread; its list run and its
// download run on threads of their own and reach it through its window.
class TTask {
public:
    static constexpr int kSlots = 10;  // only the first is ever used

    // One queued file, as its row was read.
    struct LISTSTORAGE {
        int fCam = 0;
        std::int64_t fFileSizeH = 0;
        std::int64_t fFileSec = 0;
        std::int64_t fInd = 0;
        std::string fFileName;
        DATE fDateTime = 0;
        std::string fDate;  // the listed date: the row of its statistics
    };

    // `owner` is the scheduler's window; `schedule` the DVR's slot, which
    // outlives the task.
    TTask(int dvr, SCHEDULELIST* schedule, platform::HiddenWindow* owner, const EngineContext& context);
    ~TTask();
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    void Start();
    void SetBandwidth(int bytesPerSecond);
    void AllocateBandwidth();
    int RestartList();
    void Stop();

    platform::HiddenWindow& window() { return window_; }
    CDownloadlist* listThread() const { return listThread_.get(); }
    const std::deque<LISTSTORAGE>& queue() const { return queue_; }
    bool downloading() const { return downloads_[0] != nullptr; }
    int bandwidth() const { return bandwidth_; }
    // The download slots' progress, which the console shows.
    std::array<DOWNLOADERINFO, kSlots> downloaderInfo{};
    int stopFlag = 0;

    // The handlers, also for tests that drive the task by hand.
    void NextDownload();
    void OnDownloadResult(int slot, int result);
    void OnListDone();
    void OnNewDate(WPARAM wParam, LPARAM lParam);
    void OnNewFiles();
    void FillQueue();

private:
    LRESULT OnMessage(platform::Message& msg);
    void StartList();
    void EndDownload(int slot);

    const int dvrIndex_;
    SCHEDULELIST* const schedule_;
    platform::HiddenWindow* const owner_;
    const EngineContext& context_;
    std::deque<LISTSTORAGE> queue_;
    std::unique_ptr<CDownloadlist> listThread_;
    std::array<std::unique_ptr<CDownload>, kSlots> downloads_;
    std::array<std::string, kSlots> rowDates_;  // each slot's file's listed date
    int bandwidth_ = 0;
    platform::HiddenWindow window_;
};

}  // namespace backup
