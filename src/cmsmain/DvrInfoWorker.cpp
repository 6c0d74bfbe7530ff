#include "cmsmain/DvrInfoWorker.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/ComBase.h"
#include "platform/EventLoopWait.h"
#include "tovik/remote/RemoteInfo.h"

namespace cmsmain {

struct DvrInfoWorker::Running {
    std::mutex mutex;
    RemoteInfo* info = nullptr;  // the thread's, while it lives
    bool aborted = false;
    std::atomic<bool> done{false};
    DvrInfoReply reply;

    void Abort() {
        std::lock_guard<std::mutex> lock(mutex);
        aborted = true;
        if (info) info->AbortRequests();
    }
};

DvrInfoWorker::DvrInfoWorker() = default;

DvrInfoWorker::~DvrInfoWorker() { Abort(); }

void DvrInfoWorker::Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    for (const auto& r : running_) r->Abort();
}

bool DvrInfoWorker::Aborted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

int DvrInfoWorker::Asking() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(running_.size());
}

std::optional<DvrInfoReply> DvrInfoWorker::Ask(Question question, const DvrLogin& login) {
    auto running = std::make_shared<Running>();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) return std::nullopt;
        running_.push_back(running);
    }
    std::thread thread([running, question, login] {
        platform::ComPtr<RemoteInfo> info = platform::MakeComObject<RemoteInfo>();
        bool aborted = false;
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->info = info.get();
            aborted = running->aborted;
        }
        if (!aborted) running->reply = Run(*info, question, login);
        {
            std::lock_guard<std::mutex> lock(running->mutex);
            running->info = nullptr;
        }
        info.reset();
        running->done = true;
    });
    platform::WaitRunningEvents([&] { return running->done.load(); });
    thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::find(running_.begin(), running_.end(), running));
    if (aborted_) return std::nullopt;
    return running->reply;
}

DvrInfoReply DvrInfoWorker::Run(RemoteInfo& info, Question question, const DvrLogin& login) {
    DvrInfoReply r;
    info.ConnectTo(login.host, login.port, login.user, login.password);
    info.get_LastUpdateStatus(&r.status);
    const bool loggedIn = r.status == RMINFO_UPDATE_OK || r.status == RMINFO_UPDATE_PRODUCT_OK;
    auto readLastPair = [&] {
        long pairs = 0;
        info.GetDIDOPairCount(&pairs);
        unsigned long di = 0, out = 0;
        if (pairs > 0 && SUCCEEDED(info.GetDIDOPair(pairs - 1, &di, &out))) {
            r.cameras.hasPair = true;
            r.cameras.lastDi = di;
            r.cameras.lastDo = out;
        }
    };
    if (question == Question::kLogin) {
        if (r.status == RMINFO_UPDATE_PRODUCT_OK) readLastPair();
        return r;
    }
    if (!loggedIn) return r;
    info.get_QaxilVersion(&r.version);
    info.get_SetupOption(&r.setupOption);
    info.get_UserType(&r.userType);
    r.streamModeKnown = SUCCEEDED(info.GetStreamModeInitControl(&r.streamMode, r.version, &r.showSavingMode));
    if (!dvrsetup::VersionSupported(r.version)) return r;
    // The pairs are in the product information, which reading the names
    // clears when it fails.
    readLastPair();
    info.GetInfo(RMINFO_GET_STORAGE_CAMNAME);
    info.get_LastUpdateStatus(&r.namesStatus);
    if (r.namesStatus != RMINFO_UPDATE_CAMNAME_OK) return r;
    info.get_DvrChannel(&r.cameras.channels);
    const long cameras = std::clamp<long>(r.cameras.channels, 0, cms::kMaxChannels);
    for (long i = 0; i < cameras; ++i) {
        std::string name;
        info.GetCameraName(i, &name);
        r.cameras.names.push_back(std::move(name));
    }
    return r;
}

}  // namespace cmsmain
