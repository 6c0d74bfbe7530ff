// The user accounts of generation 4 as typed records.
#include "tovik/setup/RemoteSetup4.h"

HRESULT RemoteSetup4::GetUserCount(long*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetUser(long, USER_INFO_DATA*, ReturnStatus*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::SetUser(const USER_INFO_DATA&, ReturnStatus*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::DeleteUser(const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup4::ClearUsers() { return E_NOTIMPL; }
