#pragma once

// The configuration object of setup generation 4 (ProgID
// "Tovik.RemoteSetup4"): loads a DVR's whole configuration tree
// ("supervision", one document) with one request, lets the client read and
// change it in memory, and posts it back whole.
//
// This file holds the transfer: ConnectTo, Load (with the version read:
// the root's "version", from the product information when that reads
// "1.00"), Save, ImportDvrConfigure, LastTransferStatus and AlarmConfig.
// The record members work on the document without talking to the device,
// one family per source file: cameras and recording
// (RemoteSetup4Cameras.cpp), users (RemoteSetup4Users.cpp), system, network
// and device information (RemoteSetup4System.cpp), schedule rules and
// security (RemoteSetup4Schedules.cpp) and the alarm members
// (RemoteSetup4Alarms.cpp) over the alarm model (AlarmModel.h), which Load
// and Save reach through AlarmModel::Load and AlarmModel::Rebuild only.
//
// Threads: as RemoteSetup (RemoteSetup.h): every member on the creator's
// thread; Load, Save and ImportDvrConfigure run each exchange on a worker
// while the caller's events keep running and fire their event on the
// caller's thread before they return; one started from those events returns
// E_FAIL.

#include <memory>
#include <string>

#include "platform/ConnectionPoint.h"
#include "tovik/module/TovikObject.h"
#include "tovik/setup/AlarmModel.h"
#include "tovik/setup/Cameras4.h"
#include "tovik/setup/SetupSession.h"
#include "tovik/typelib/SetupTypes.h"

class RemoteSetup4 final
    : public tovik::TovikObject<RemoteSetup4, IRemoteSetup4, platform::ConnectionPointContainerImpl> {
public:
    RemoteSetup4();
    ~RemoteSetup4() override;

    // The transfer (RemoteSetup4.cpp)
    HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT Load() override;
    HRESULT Save() override;
    HRESULT ImportDvrConfigure(const std::string& zipContext) override;
    HRESULT get_LastTransferStatus(long* pStatusCode) override;
    HRESULT get_AlarmConfig(long* Config) override;

    // Cameras and recording (RemoteSetup4Cameras.cpp)
    HRESULT GetCameras(const std::string& attr, std::string* pVal) override;
    HRESULT GetCam(long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetCam(long No, const std::string& attr, const std::string& value) override;
    HRESULT GetCamRecordConfig(long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) override;

    // System, network and device information (RemoteSetup4System.cpp)
    HRESULT GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                          const std::string& value) override;
    HRESULT GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) override;
    HRESULT GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT GetSystemID(std::string* pSystemID) override;

    // Users (RemoteSetup4Users.cpp)
    HRESULT GetUserCount(long* pCount) override;
    HRESULT GetUser(long No, USER_INFO_DATA* pVal, ReturnStatus* pStatus) override;
    HRESULT SetUser(const USER_INFO_DATA& pVal, ReturnStatus* pStatus) override;
    HRESULT DeleteUser(const std::string& Name) override;
    HRESULT ClearUsers() override;

    // The alarm rules and events (RemoteSetup4Alarms.cpp)
    HRESULT DeleteAlarmNotice(long AlarmHandle, long Index) override;
    HRESULT AddAlarmNotice(long AlarmHandle, ALARM_RULE* AlarmRule) override;
    HRESULT AllocAlarmNotice(long AlarmHandle, ALARM_RULE** AlarmRule) override;
    HRESULT GetRuleByIndex(long AlarmHandle, long Index, ALARM_RULE** AlarmRule) override;
    HRESULT GetRuleSetSize(long AlarmHandle, long* pSize) override;
    HRESULT CloneAlarmRule(ALARM_RULE* Src, ALARM_RULE* dest) override;
    HRESULT DeleteAlarmEventNotice(long AlarmEventHandle, long Index) override;
    HRESULT AddAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT* AlarmEvent) override;
    HRESULT AllocAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT** AlarmEvent) override;
    HRESULT GetEventByIndex(long AlarmEventHandle, long Index, ALARM_EVENT** AlarmEventRule) override;
    HRESULT GetEventSetSize(long AlarmEventHandle, long* pSize) override;
    HRESULT ClearEventNotice(long AlarmEventHandle) override;

    // Schedule rules and security (RemoteSetup4Schedules.cpp)
    HRESULT GetScheduleRuleCount(long CamIndex, long* Count) override;
    HRESULT GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) override;
    HRESULT SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) override;
    HRESULT DeleteScheduleRule(long CamIndex, long RuleIndex) override;
    HRESULT GetSecurity(DvrSecurity* value) override;

    // From any thread: ends the exchange under way and refuses every later
    // one at once, for the object's owner that is letting it go.
    void AbortTransfers() { session_.Link().Abort(); }

    // What the last Load found, for the record members and tests.
    int InterfaceVersion() const { return version_; }
    long OnboardAudioCount() const { return onboardAudio_; }
    long CardAudioCount() const { return cardAudio_; }
    // The configuration and the product information; never null.
    TiXmlDocument* ConfigDocument() const { return config_.get(); }
    TiXmlDocument* ProductDocument() const { return product_.get(); }
    tovik::setup::AlarmModel* Alarms() const { return alarms_.get(); }

private:
    HRESULT RunLoad(std::optional<long>& event);
    // The interface version of a taken configuration; false with the event
    // to fire when it cannot be read.
    bool ReadVersion(std::optional<long>& event);
    HRESULT RunPost(const char* path, std::optional<long>& event);
    // The alarm model's part of Load and Save: a new empty model in place of
    // the old one (which goes with every record it handed out), filled from
    // the document's alarm elements; and those elements written back.
    void ResetAlarmModel();
    void LoadAlarmNodes();
    void RebuildAlarmNodes();
    tovik::setup::Tree4 Tree() const { return {config_.get(), version_}; }
    void FireLoad(long status);
    void FireSave(long status);

    tovik::setup::SetupSession session_;
    tovik::setup::SetupDocument config_;
    tovik::setup::SetupDocument product_;
    int version_ = 0;
    long onboardAudio_ = 0;
    long cardAudio_ = 0;
    std::unique_ptr<tovik::setup::AlarmModel> alarms_;
    platform::ConnectionPoint* events_;
};
