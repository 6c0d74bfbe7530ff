// The alarm members of generation 4 over the alarm model (AlarmModel.h):
// rules and their events, handed out by address. Before a Load built a
// model every handle is unknown.
#include "tovik/setup/RemoteSetup4.h"

// All these members share one guard: without a model the handle cannot be known, so the answer is
// E_INVALIDARG and nothing is touched. Otherwise the model's own result is passed on.
HRESULT RemoteSetup4::DeleteAlarmNotice(long AlarmHandle, long Index) {
    return alarms_ ? alarms_->DeleteRule(AlarmHandle, Index) : E_INVALIDARG;
}

HRESULT RemoteSetup4::AddAlarmNotice(long AlarmHandle, ALARM_RULE* AlarmRule) {
    return alarms_ ? alarms_->AddRule(AlarmHandle, AlarmRule) : E_INVALIDARG;
}

HRESULT RemoteSetup4::AllocAlarmNotice(long AlarmHandle, ALARM_RULE** AlarmRule) {
    // The out pointer is checked before the model, so a null pointer gives E_POINTER even when no
    // Load has been made.
    if (!AlarmRule) return E_POINTER;
    // Unlike AllocEvent, AllocRule is also given the loaded document and its version, so both must
    // belong to the same Load as the model.
    return alarms_ ? alarms_->AllocRule(AlarmHandle, *config_.doc, version_, AlarmRule) : E_INVALIDARG;
}

HRESULT RemoteSetup4::GetRuleByIndex(long AlarmHandle, long Index, ALARM_RULE** AlarmRule) {
    if (!AlarmRule) return E_POINTER;
    return alarms_ ? alarms_->RuleAt(AlarmHandle, Index, AlarmRule) : E_INVALIDARG;
}

HRESULT RemoteSetup4::GetRuleSetSize(long AlarmHandle, long* pSize) {
    if (!pSize) return E_POINTER;
    return alarms_ ? alarms_->Size(AlarmHandle, pSize) : E_INVALIDARG;
}

HRESULT RemoteSetup4::CloneAlarmRule(ALARM_RULE* Src, ALARM_RULE* dest) {
    // No handle is passed here, yet a model is still required, because the copying is the model's
    // work.
    return alarms_ ? alarms_->CloneRule(Src, dest) : E_INVALIDARG;
}

HRESULT RemoteSetup4::DeleteAlarmEventNotice(long AlarmEventHandle, long Index) {
    return alarms_ ? alarms_->DeleteEvent(AlarmEventHandle, Index) : E_INVALIDARG;
}

HRESULT RemoteSetup4::AddAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT* AlarmEvent) {
    return alarms_ ? alarms_->AddEvent(AlarmEventHandle, AlarmEvent) : E_INVALIDARG;
}

HRESULT RemoteSetup4::AllocAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT** AlarmEvent) {
    if (!AlarmEvent) return E_POINTER;
    return alarms_ ? alarms_->AllocEvent(AlarmEventHandle, AlarmEvent) : E_INVALIDARG;
}

HRESULT RemoteSetup4::GetEventByIndex(long AlarmEventHandle, long Index, ALARM_EVENT** AlarmEventRule) {
    if (!AlarmEventRule) return E_POINTER;
    return alarms_ ? alarms_->EventAt(AlarmEventHandle, Index, AlarmEventRule) : E_INVALIDARG;
}

HRESULT RemoteSetup4::GetEventSetSize(long AlarmEventHandle, long* pSize) {
    // Rule and event handles are both measured by AlarmModel::Size, so one implementation, with
    // its null check, serves both.
    return GetRuleSetSize(AlarmEventHandle, pSize);
}

HRESULT RemoteSetup4::ClearEventNotice(long AlarmEventHandle) {
    // The handle names the set whose events are cleared; the model decides whether it is one of
    // its own.
    return alarms_ ? alarms_->ClearEvents(AlarmEventHandle) : E_INVALIDARG;
}
