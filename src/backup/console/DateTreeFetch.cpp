/*
 * Asks a DVR for its recorded dates on a worker thread while the calling thread keeps running its
 * events. Fetch and the worker each hold the same Running record, whose mutex guards the
 * RemoteInfo pointer, the abort flag and the answer. The worker publishes the pointer before its
 * first request and withdraws it before releasing the object, so Abort reaches only a live one.
 * Fetch joins the thread before it takes the answer.
 */
#include "backup/console/DateTreeFetch.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/ComBase.h"
#include "platform/EventLoopWait.h"
#include "tovik/remote/RemoteInfo.h"

namespace fennick {

struct DateTreeFetch::Running {
    std::mutex mutex;
    RemoteInfo* info = nullptr;  // the thread's, while it lives
    bool aborted = false;
    std::atomic<bool> done{false};
    std::vector<CameraDates> cameras;

    // The flag stops a worker that has not published its object yet; the call ends requests
    // already under way.
    void Abort() {
        std::lock_guard<std::mutex> lock(mutex);
        aborted = true;
        if (info) info->AbortRequests();
    }
};

namespace {

std::vector<CameraDates> ReadDates(RemoteInfo& info, const DvrAddress& dvr) {
    std::vector<CameraDates> cameras;
    info.ConnectTo(dvr.host, dvr.port, dvr.user, dvr.password);
    info.GetInfo(RMINFO_GET_STORAGE_DATE);
    for (long camera = 0; camera < 64; ++camera) {
        CameraDates c;
        c.camera = int(camera);
        // A failing call leaves the name empty or the count 0.
        info.GetCameraName(camera, &c.name);
        long count = 0;
        info.GetAvailableDateCount(camera, &count);
        if (count <= 0) continue;
        for (long i = 0; i < count; ++i) {
            long year = 0, month = 0, day = 0;
            info.GetAvailableDate(camera, i, &year, &month, &day);
            // The parts start at 0, so a date the call did not fill in is dropped.
            if (year == 0 || month == 0 || day == 0) continue;
            char text[32];
            std::snprintf(text, sizeof text, "%ld-%02ld-%02ld", year, month, day);
            c.dates.emplace_back(text);
        }
        cameras.push_back(std::move(c));
    }
    return cameras;
}

}  // namespace

DateTreeFetch::DateTreeFetch() = default;

// A Fetch still waiting further up the stack sees the cleared flag and leaves the members alone;
// it also joins the thread.
DateTreeFetch::~DateTreeFetch() {
    *alive_ = false;
    Abort();
}

void DateTreeFetch::Abort() {
    // Nothing resets this, so later Fetch calls return empty at once.
    aborted_ = true;
    if (running_) running_->Abort();
}

std::vector<CameraDates> DateTreeFetch::Fetch(const DvrAddress& dvr) {
    // An event run during the wait may call Fetch again; that nested call is refused.
    if (aborted_ || running_) return {};
    auto running = std::make_shared<Running>();
    running_ = running;
    std::thread thread([running, dvr] {
        platform::ComPtr<RemoteInfo> info = platform::MakeComObject<RemoteInfo>();
        bool aborted = false;
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->info = info.get();
            aborted = running->aborted;
        }
        std::vector<CameraDates> cameras;
        if (!aborted) cameras = ReadDates(*info, dvr);
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->info = nullptr;
            running->cameras = std::move(cameras);
        }
        info.reset();
        running->done = true;
    });
    // The events run here may delete this object (its window closing); the
    // wait and the answer then touch only what the wait holds itself.
    const std::shared_ptr<bool> alive = alive_;
    platform::WaitRunningEvents([&] { return running->done.load(); });
    thread.join();
    // Must come before running_ is touched, as the object may be gone.
    if (!*alive) return {};
    running_.reset();
    std::lock_guard<std::mutex> lock(running->mutex);
    if (running->aborted) return {};
    return std::move(running->cameras);
}

}  // namespace fennick
