#include "qenodvr-client/libqenodvr/DeviceQueries.h"

#include "platform/ComRuntime.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace qenodvr {

std::optional<unsigned long> QueryApiVersion(const DeviceAddress& dvr) {
    platform::ComPtr<IRemoteInfo> info;
    if (FAILED(platform::CoCreateInstance(CLSID_RemoteInfo, nullptr, IID_IRemoteInfo, info.put_void()))) {
        return std::nullopt;
    }
    info->put_RequestTimeout(kDeviceQuerySeconds);
    info->ConnectTo(dvr.host, dvr.port, dvr.user, dvr.password);
    long status = 0;
    unsigned long version = 0;
    info->get_LastUpdateStatus(&status);
    if (status != RMINFO_UPDATE_PRODUCT_OK || FAILED(info->get_QaxilVersion(&version))) return std::nullopt;
    return version;
}

}  // namespace qenodvr
