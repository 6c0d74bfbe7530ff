// The recording schedule rules and security switches of generation 4.
#include "tovik/setup/RemoteSetup4.h"

HRESULT RemoteSetup4::GetScheduleRuleCount(long, long*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetScheduleRule(long, long, ScheduleRuleData*) { return E_NOTIMPL; }
HRESULT RemoteSetup4::SetScheduleRule(long, long, const ScheduleRuleData&) { return E_NOTIMPL; }
HRESULT RemoteSetup4::DeleteScheduleRule(long, long) { return E_NOTIMPL; }
HRESULT RemoteSetup4::GetSecurity(DvrSecurity*) { return E_NOTIMPL; }
