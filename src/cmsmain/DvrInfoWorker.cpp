/*
 * Asks a DVR for its login status, version, rights, camera names and DI/DO pairs, each question
 * through a RemoteInfo of its own. Ask hands the work to call_, whose Abort reaches a running
 * request through the hook set there, and Run fills the reply step by step, returning early with
 * whatever was read so far.
 */
#include "cmsmain/DvrInfoWorker.h"

#include <algorithm>

#include "platform/ComBase.h"
#include "tovik/remote/RemoteInfo.h"

namespace cmsmain {

DvrInfoWorker::DvrInfoWorker() = default;

DvrInfoWorker::~DvrInfoWorker() { Abort(); }

void DvrInfoWorker::Abort() { call_.Abort(); }

bool DvrInfoWorker::Aborted() const { return call_.Aborted(); }

int DvrInfoWorker::Asking() const { return call_.Running(); }

std::optional<DvrInfoReply> DvrInfoWorker::Ask(Question question, const DvrLogin& login) {
    DvrInfoReply reply;
    const bool answered = call_.Run([&](qenodvr::DeviceCall::Abortable& abort) {
        platform::ComPtr<RemoteInfo> info = platform::MakeComObject<RemoteInfo>();
        RemoteInfo* raw = info.get();
        abort.Set([raw] { raw->AbortRequests(); });
        // Tested after the hook is set, so an abort that came before the hook existed still keeps
        // the requests from starting.
        if (!abort.Aborted()) reply = Run(*info, question, login);
        // The hook holds a raw pointer, so it has to go before info releases the object at the end
        // of this scope.
        abort.Clear();
    });
    if (!answered) return std::nullopt;
    return reply;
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
        // Pair indexes start at 0, so the last of 8 pairs is 7. With no pair hasPair stays false,
        // which TakeCameraData turns into counts of 0.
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
    // Needs the version read above as an input.
    r.streamModeKnown = SUCCEEDED(info.GetStreamModeInitControl(&r.streamMode, r.version, &r.showSavingMode));
    if (!dvrsetup::VersionSupported(r.version)) return r;
    // The pairs are in the product information, which reading the names
    // clears when it fails.
    readLastPair();
    info.GetInfo(RMINFO_GET_STORAGE_CAMNAME);
    info.get_LastUpdateStatus(&r.namesStatus);
    if (r.namesStatus != RMINFO_UPDATE_CAMNAME_OK) return r;
    info.get_DvrChannel(&r.cameras.channels);
    // Bounds the reading loop only; the reply keeps the DVR's own channel count, which
    // TakeCameraData clamps again.
    const long cameras = std::clamp<long>(r.cameras.channels, 0, cms::kMaxChannels);
    for (long i = 0; i < cameras; ++i) {
        std::string name;
        info.GetCameraName(i, &name);
        r.cameras.names.push_back(std::move(name));
    }
    return r;
}

}  // namespace cmsmain
