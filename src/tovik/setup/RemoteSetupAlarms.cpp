// The alarm senders and alarm notices of generations 2 and 3.
#include "tovik/setup/RemoteSetup.h"

HRESULT RemoteSetup::GetAlarm(const std::string&, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetAlarm(const std::string&, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::AddAlarmNotice(long*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetAlarmNoticeCount(long*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetAlarmNotice(long, const std::string&, std::string*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetAlarmNotice(long, const std::string&, const std::string&) { return E_NOTIMPL; }
HRESULT RemoteSetup::DeleteAlarmNotice(long) { return E_NOTIMPL; }
HRESULT RemoteSetup::ClearAlarmNotice() { return E_NOTIMPL; }
