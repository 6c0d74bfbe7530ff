// System, network and device information of generation 4.
#include "tovik/setup/RemoteSetup4.h"

HRESULT RemoteSetup4::GetDeviceInfo(const std::string&, long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::SetDeviceInfo(const std::string&, long, const std::string&, const std::string&) {
    return E_NOTIMPL;
}
HRESULT RemoteSetup4::GetNetworkService(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::SetNetworkService(const std::string&, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetTimeInfo(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetNetworkInterface(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetSystemID(std::string*) { return E_NOTIMPL; }
