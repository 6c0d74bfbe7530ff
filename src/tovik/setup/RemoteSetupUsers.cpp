// The user accounts of generations 2 and 3.
#include "tovik/setup/RemoteSetup.h"

HRESULT RemoteSetup::AddUser(const std::string&, const std::string&, long, long, long, long, long, const std::string&,
                             const std::string&, const std::string&, long, const std::string&, const std::string&,
                             const std::string&) {
    return E_NOTIMPL;
}
HRESULT RemoteSetup::GetUserCount(long*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetUser(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetUserByIndex(long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetUser(const std::string&, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::DeleteUser(const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::ClearUsers() { return E_NOTIMPL; }
HRESULT RemoteSetup::GetUserByName(const std::string&, const std::string&, std::string*, ReturnStatus*) {
    return E_NOTIMPL;
}
