#include "qenodvr-client/libqenodvr/DeviceQueries.h"

#include "platform/ComBase.h"
#include "tovik/remote/RemoteInfo.h"

namespace qenodvr {

std::optional<unsigned long> QueryApiVersion(const DeviceAddress& dvr, std::stop_token stop, long requestSeconds) {
    platform::ComPtr<RemoteInfo> info = platform::MakeComObject<RemoteInfo>();
    if (!info) return std::nullopt;
    info->put_RequestTimeout(requestSeconds);
    info->UseCommandDeadline();
    // Runs at once when the stop was asked for already; the abort then
    // refuses the request before it is sent.
    std::stop_callback abort(stop, [&info] { info->AbortRequests(); });
    info->ConnectTo(dvr.host, dvr.port, dvr.user, dvr.password);
    long status = 0;
    unsigned long version = 0;
    info->get_LastUpdateStatus(&status);
    if (status != RMINFO_UPDATE_PRODUCT_OK || FAILED(info->get_QaxilVersion(&version))) return std::nullopt;
    return version;
}

}  // namespace qenodvr
