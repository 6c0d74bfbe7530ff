#pragma once

// The configuration object of setup generations 2 and 3 (ProgID
// "Tovik.RemoteSetup"): loads a DVR's configuration tree ("supervision"),
// lets the client read and change it in memory and saves it back.
//
// Layouts. A device of API version 1.30 or later serves one document (part
// "all") with the sections under "supervision\dvrinfo", "\userinfo" and
// "\alarminfo"; an older one three documents ("dvr", "user", "alarm") with
// the sections under their roots. Load chooses by the version of the
// product information; a whole-configuration reply without the result
// header switches the object to the three-part layout until the next Load.
//
// This file holds the transfer: ConnectTo, Load, Save, LastTransferStatus.
// The record members work on the documents without talking to the device,
// one family per source file: cameras (RemoteSetupCameras.cpp), users
// (RemoteSetupUsers.cpp), alarm senders and notices (RemoteSetupAlarms.cpp),
// schedule rules and security (RemoteSetupSchedules.cpp), devices, inputs,
// outputs, network and time (RemoteSetupDevices.cpp).
//
// Threads: the object lives on its creator's thread and every member is
// called there. Load and Save run each exchange on a worker while the
// caller's events keep running, and fire OnLoadConfig or OnSaveConfig on the
// caller's thread before they return. A Load or Save asked for from those
// events returns E_FAIL; the documents change on the caller's thread only.

#include <string>

#include "platform/ConnectionPoint.h"
#include "tovik/module/TovikObject.h"
#include "tovik/setup/Records3.h"
#include "tovik/setup/SetupSession.h"
#include "tovik/typelib/SetupTypes.h"

class RemoteSetup final
    : public tovik::TovikObject<RemoteSetup, IRemoteSetup, platform::ConnectionPointContainerImpl> {
public:
    RemoteSetup();
    ~RemoteSetup() override;

    // IRemoteSetup: the transfer (RemoteSetup.cpp)
    HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT Load() override;
    HRESULT Save() override;
    HRESULT get_LastTransferStatus(long* pStatusCode) override;

    // Cameras (RemoteSetupCameras.cpp)
    HRESULT GetCameras(const std::string& attr, std::string* pVal) override;
    HRESULT GetCam(long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetCam(long No, const std::string& attr, const std::string& value) override;

    // Devices, inputs and outputs, network and time (RemoteSetupDevices.cpp)
    HRESULT GetDIDO(long* pDI, long* pDO) override;
    HRESULT SetDIDO(long Di, long Do) override;
    HRESULT GetDI(long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetDI(long No, const std::string& attr, const std::string& value) override;
    HRESULT GetDO(long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetDO(long No, const std::string& attr, const std::string& value) override;
    HRESULT GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                          const std::string& value) override;
    HRESULT GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) override;
    HRESULT GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) override;

    // Users (RemoteSetupUsers.cpp)
    HRESULT AddUser(const std::string& Name, const std::string& Passwd, long type, long DialIn, long Playback,
                    long Expire, long Day, const std::string& RemoteMonitor, const std::string& RemotePlayback,
                    const std::string& RemotePTZ, long RemoteControl, const std::string& DVRLocalMonitor,
                    const std::string& DVRLocalPlayback, const std::string& DVRLocalExport) override;
    HRESULT GetUserCount(long* pCount) override;
    HRESULT GetUser(const std::string& Name, const std::string& attr, std::string* pVal) override;
    HRESULT GetUserByIndex(long No, const std::string& attr, std::string* pVal) override;
    HRESULT SetUser(const std::string& Name, const std::string& attr, const std::string& value) override;
    HRESULT DeleteUser(const std::string& Name) override;
    HRESULT ClearUsers() override;
    HRESULT GetUserByName(const std::string& Name, const std::string& attr, std::string* pVal,
                          ReturnStatus* pStatus) override;

    // Alarm senders and notices (RemoteSetupAlarms.cpp)
    HRESULT GetAlarm(const std::string& type, const std::string& attr, std::string* pVal) override;
    HRESULT SetAlarm(const std::string& type, const std::string& attr, const std::string& value) override;
    HRESULT AddAlarmNotice(long* pIndex) override;
    HRESULT GetAlarmNoticeCount(long* pCount) override;
    HRESULT GetAlarmNotice(long Index, const std::string& attr, std::string* pVal) override;
    HRESULT SetAlarmNotice(long Index, const std::string& attr, const std::string& value) override;
    HRESULT DeleteAlarmNotice(long Index) override;
    HRESULT ClearAlarmNotice() override;

    // Schedule rules and security (RemoteSetupSchedules.cpp)
    HRESULT GetScheduleRuleCount(long CamIndex, long* Count) override;
    HRESULT GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) override;
    HRESULT SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) override;
    HRESULT DeleteScheduleRule(long CamIndex, long RuleIndex) override;
    HRESULT GetSecurity(DvrSecurity* value) override;

    // From any thread: ends the exchange under way and refuses every later
    // one at once, for the object's owner that is letting it go.
    void AbortTransfers() { session_.Link().Abort(); }

    // What the last Load found, for the record members and for tests.
    int InterfaceVersion() const { return version_; }
    bool WholeDocument() const { return whole_; }
    long OnboardAudioCount() const { return onboardAudio_; }
    long CardAudioCount() const { return cardAudio_; }
    // The product text of the product information ("kp", "kp+", ...); null
    // when it has none.
    const char* Product() const;

    // The documents (for the record members and tests): whole configuration
    // or the device part, the user part, the alarm part, the product
    // information. Never null.
    TiXmlDocument* DeviceDocument() const { return device_.get(); }
    TiXmlDocument* UserDocument() const { return user_.get(); }
    TiXmlDocument* AlarmDocument() const { return alarm_.get(); }
    TiXmlDocument* ProductDocument() const { return product_.get(); }

private:
    // The documents and what Load read, for the record members.
    tovik::setup::Tree3 Tree() const {
        return {device_.get(), user_.get(), alarm_.get(), version_, whole_, Product(), onboardAudio_, cardAudio_};
    }
    HRESULT RunLoad(std::optional<long>& event);
    HRESULT RunSave(std::optional<long>& event);
    // False with the event to fire (if any) when the product information
    // cannot be had.
    bool ReadProductInfo(std::optional<long>& event);
    // The audio counts by version; `judge` is the judge of the configuration
    // request before it, which the versions 1.31 to 1.40 ask the product
    // information again under.
    void ReadAudioCounts(tovik::setup::LoadTarget judge);
    // One GET of a configuration part into `target`; true when taken.
    bool LoadPart(const char* path, tovik::setup::LoadTarget judge, tovik::setup::SetupDocument& target);
    void FireLoad(long status);
    void FireSave(long status);

    tovik::setup::SetupSession session_;
    tovik::setup::SetupDocument device_;
    tovik::setup::SetupDocument user_;
    tovik::setup::SetupDocument alarm_;
    tovik::setup::SetupDocument product_;
    bool whole_ = false;
    int version_ = 0;
    long onboardAudio_ = 0;
    long cardAudio_ = 0;
    platform::ConnectionPoint* events_;
};
