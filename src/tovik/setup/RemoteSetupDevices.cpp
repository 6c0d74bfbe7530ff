// Devices, inputs and outputs, network services and interfaces, and time of
// generations 2 and 3.
#include "tovik/setup/RemoteSetup.h"

HRESULT RemoteSetup::GetDIDO(long*, long*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetDIDO(long, long) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetDI(long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetDI(long, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetDO(long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetDO(long, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetDeviceInfo(const std::string&, long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetDeviceInfo(const std::string&, long, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetNetworkService(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetNetworkService(const std::string&, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetTimeInfo(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetNetworkInterface(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
