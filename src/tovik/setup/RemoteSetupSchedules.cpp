// The recording schedule rules and security switches of generation 3 (API
// 1.41 and later).
#include "tovik/setup/RemoteSetup.h"

HRESULT RemoteSetup::GetScheduleRuleCount(long, long*) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetScheduleRule(long, long, ScheduleRuleData*) { return E_NOTIMPL; }
HRESULT RemoteSetup::SetScheduleRule(long, long, const ScheduleRuleData&) { return E_NOTIMPL; }
HRESULT RemoteSetup::DeleteScheduleRule(long, long) { return E_NOTIMPL; }
HRESULT RemoteSetup::GetSecurity(DvrSecurity*) { return E_NOTIMPL; }
