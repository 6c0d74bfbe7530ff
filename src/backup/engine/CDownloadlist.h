#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backup/data/SCHEDULELIST.h"
#include "backup/engine/EngineContext.h"
#include "backup/engine/ListReplies.h"
#include "backup/engine/ListRules.h"
#include "platform/Message.h"
#include "platform/http/HttpGetWithTimeout.h"

class RemoteInfo;

namespace backup {

// One DVR's file-list run: reads the DVR's firmware number, its date list
// and, date by date, its file lists, and merges the files it does not know
// yet into the DVR's database as waiting rows, each date in one transaction
// with its statistics. Reports go to the task's window: 1034 for a date
// that was new, 1035 after new files (both posted once the date is
// committed), 1039 when the run is over, in every case.
//
// Threads: constructed, stopped, waited for and destroyed on the main
// thread; the run (the product read included, on a RemoteInfo it makes
// for itself) on a thread of its own. The schedule slot is copied at
// construction, so the run never reads what the main thread may change.
// A stop ends every exchange at once, the product read too, and stays in
// force.
class CDownloadlist {
public:
    CDownloadlist(bool createSuspended, int dvr, const SCHEDULELIST* schedule, platform::WindowHandle owner,
                  const EngineContext& context);
    ~CDownloadlist();
    CDownloadlist(const CDownloadlist&) = delete;
    CDownloadlist& operator=(const CDownloadlist&) = delete;

    void Resume();
    // From any thread: the run ends at its next check and every exchange
    // under way ends now.
    void SetStop();
    // Ends the exchange under way (the run goes on with its next step).
    void CloseRequest();
    // Waits until the run has ended; at once when it never started.
    void WaitFor();
    bool stopFlag() const { return stop_.load(); }
    // Known once the run has read the product information; 0 until then.
    int firmware() const { return firmware_.load(); }

    // 12.109: one exchange: 0 done, 1 no connection, 2 failed, timed out,
    // stopped or too long. `status` keeps the caller's value when no reply
    // came.
    int HttpGet(const std::string& path, std::string& headers, std::string& body, int& status, long timeoutMs);
    // Refills the date lists; every list is empty when the request failed.
    void GetDateList();
    const lists::DateLists& dateLists() const { return dates_; }
    // The file list of one camera and date: the body of a readable list,
    // after at most three tries; nullopt when none came.
    std::optional<std::string> GetFileList(int camera, const std::string& ymd, const lists::ListWindow& window);

    // The firmware number of a status event and the version text then read:
    // its first three characters as a decimal number, else 0.
    static int FirmwareOf(long status, const std::string& version);
    // The list failures' texts go no further than the debugger's log.
    static void ReportError(const std::string& text, int code);

private:
    void Execute();
    void ReadFirmware();
    void SyncFileList();
    void MergeDate(int camera, const std::string& date, const lists::ListCamera& rules);

    const int dvr_;
    const SCHEDULELIST schedule_;
    const platform::WindowHandle owner_;
    const EngineContext& context_;
    std::atomic<bool> stop_{false};
    std::atomic<int> firmware_{0};
    platform::RequestAbort abort_;
    // The product read's object while it runs, for a stop from outside.
    std::mutex infoMutex_;
    RemoteInfo* info_ = nullptr;
    lists::DateLists dates_;
    std::thread thread_;
    bool started_ = false;
};

}  // namespace backup
