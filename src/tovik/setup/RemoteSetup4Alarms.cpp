// The alarm members of generation 4 over the alarm model (AlarmModel.h):
// rules and their events, handed out by address.
#include "tovik/setup/RemoteSetup4.h"

HRESULT RemoteSetup4::DeleteAlarmNotice(long, long) { return E_NOTIMPL; }
HRESULT RemoteSetup4::AddAlarmNotice(long, ALARM_RULE*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::AllocAlarmNotice(long, ALARM_RULE**) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetRuleByIndex(long, long, ALARM_RULE**) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetRuleSetSize(long, long*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::CloneAlarmRule(ALARM_RULE*, ALARM_RULE*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::DeleteAlarmEventNotice(long, long) { return E_NOTIMPL; }
HRESULT RemoteSetup4::AddAlarmEventNotice(long, ALARM_EVENT*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::AllocAlarmEventNotice(long, ALARM_EVENT**) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetEventByIndex(long, long, ALARM_EVENT**) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetEventSetSize(long, long*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::ClearEventNotice(long) { return E_NOTIMPL; }
