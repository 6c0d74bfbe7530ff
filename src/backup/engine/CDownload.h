#pragma once

#include <memory>
#include <string>

#include "backup/engine/EngineContext.h"
#include "backup/engine/EngineMessages.h"
#include "platform/ComBase.h"
#include "platform/HiddenWindow.h"

class DownloadRecord;

namespace backup {

class DownloadEvents;

// One recorded file fetched into its local path for a task. The transfer
// runs on the DownloadRecord's own thread, which writes a hidden file beside
// the target and renames it over the target only when the body is whole, so
// a failure or stop never leaves a partial file and never costs an earlier
// copy. The result goes to the task's window as 1123 (slot, result).
//
// Threads: made, resumed, throttled, stopped and deleted on the main thread,
// whose events keep the slot's progress; nothing here waits on the DVR.
class CDownload {
public:
    struct Request {
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
        int camera = 0;
        int year = 0;   // four digits
        int month = 0;
        int day = 0;
        std::string fileName;  // on the DVR
        std::string localPath;
        // false when the folders of the local path could not be made: the
        // download ends with result 6 without asking the DVR.
        bool folderReady = true;
    };

    CDownload(bool createSuspended, platform::HiddenWindow* owner, Request request, DOWNLOADERINFO* info,
              const EngineContext& context);
    ~CDownload();
    CDownload(const CDownload&) = delete;
    CDownload& operator=(const CDownload&) = delete;

    void Resume();
    void SetBandwidth(int bytesPerSecond);
    // Ends the transfer at once; the result that follows is 1.
    void Abort();
    bool Finished() const { return finished_; }
    int stopFlag = 0;

private:
    friend class DownloadEvents;
    void OnStatus(int status);
    void OnBytes(long long bytes);
    void Finish(int result);

    platform::HiddenWindow* owner_;
    Request request_;
    DOWNLOADERINFO* info_;
    const EngineContext& context_;
    const int slot_;
    platform::ComPtr<DownloadRecord> record_;
    platform::ComPtr<DownloadEvents> events_;
    bool resumed_ = false;
    bool finished_ = false;
    platform::Clock::TimePoint started_{};
    platform::Clock::TimePoint mark_{};
    std::int64_t pendingBytes_ = 0;
};

}  // namespace backup
