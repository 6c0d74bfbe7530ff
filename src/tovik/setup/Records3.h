#pragma once

#include <string>

#include <tinyxml.h>

#include "platform/HResult.h"
#include "tovik/typelib/SetupTypes.h"

// The record members of the generation 2 and 3 object (RemoteSetup) as plain
// functions over the loaded documents, so they are tested and fuzzed without
// an object or a device. RemoteSetup answers its members with these; its
// header has the member list.
//
// The documents are outside input: every count, index and list is bounded
// here, and a value the tree lacks is answered as each family says, never
// written back empty.
namespace tovik::setup {

// What one Load left: the documents of the layout, the version and what
// the product information and the audio counts said.
struct Tree3 {
    TiXmlDocument* device;  // whole configuration, or the "dvr" part
    TiXmlDocument* user;    // "user" part (three-part layout only)
    TiXmlDocument* alarm;   // "alarm" part (three-part layout only)
    int version;            // API version "a.b" as a x 100 + b
    bool whole;             // one document (from 1.30) or three
    const char* product;    // product code of the product information; may be null
    long onboardAudio;
    long cardAudio;
};

// ---- Cameras (RemoteSetupCameras.cpp) ----
namespace cams3 {

HRESULT GetCameras(const Tree3& tree, const std::string& attr, std::string* pVal);
HRESULT GetCam(const Tree3& tree, long No, const std::string& attr, std::string* pVal);
HRESULT SetCam(const Tree3& tree, long No, const std::string& attr, const std::string& value);

// The camera class of model text `model` as a DVR of `version` gives it:
// at 1.40 the model text itself ("" for none), from 1.41 "Analog",
// "IP Cam", "Null Camera" or "No Define".
std::string CameraClass(int version, const char* model);

// The attribute names GetCam and SetCam know, for those that try them all.
extern const char* const kAttributes[];
extern const std::size_t kAttributeCount;

}  // namespace cams3

// ---- Users (RemoteSetupUsers.cpp) ----
//
// "supervision\userinfo\user" of the device document, or "supervision\user"
// of the user document in the three-part layout. Per-camera rights cross as
// 16 characters "0"/"1" and are kept packed in "perm" and "local_perm".
namespace users3 {

HRESULT AddUser(const Tree3& tree, const std::string& Name, const std::string& Passwd, long type, long DialIn,
                long Playback, long Expire, long Day, const std::string& RemoteMonitor,
                const std::string& RemotePlayback, const std::string& RemotePTZ, long RemoteControl,
                const std::string& DVRLocalMonitor, const std::string& DVRLocalPlayback,
                const std::string& DVRLocalExport);
HRESULT GetUserCount(const Tree3& tree, long* pCount);
HRESULT GetUserByIndex(const Tree3& tree, long No, const std::string& attr, std::string* pVal);
// pStatus may be null.
HRESULT GetUserByName(const Tree3& tree, const std::string& Name, const std::string& attr, std::string* pVal,
                      ReturnStatus* pStatus);
HRESULT SetUser(const Tree3& tree, const std::string& Name, const std::string& attr, const std::string& value);
HRESULT DeleteUser(const Tree3& tree, const std::string& Name);
HRESULT ClearUsers(const Tree3& tree);

// The 32-character stored form of three 16-character rights ("0"/"1"
// each): pair i holds camera i's bits. Remote rights ("perm") go into the
// first digit of a pair as 0x80/0x40/0x20 of a byte, local ones
// ("local_perm") into the second as 1/2/4. False for a right that is not
// 16 characters of "0" and "1".
bool PackRemote(const std::string& monitor, const std::string& playback, const std::string& ptz, std::string* packed);
bool PackLocal(const std::string& monitor, const std::string& playback, const std::string& exportRight,
               std::string* packed);

}  // namespace users3

// ---- Alarm senders and notices (RemoteSetupAlarms.cpp) ----
namespace alarms3 {

HRESULT GetAlarm(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT SetAlarm(const Tree3& tree, const std::string& type, const std::string& attr, const std::string& value);
HRESULT AddAlarmNotice(const Tree3& tree, long* pIndex);
HRESULT GetAlarmNoticeCount(const Tree3& tree, long* pCount);
HRESULT GetAlarmNotice(const Tree3& tree, long Index, const std::string& attr, std::string* pVal);
HRESULT SetAlarmNotice(const Tree3& tree, long Index, const std::string& attr, const std::string& value);
HRESULT DeleteAlarmNotice(const Tree3& tree, long Index);
HRESULT ClearAlarmNotice(const Tree3& tree);

}  // namespace alarms3

// ---- Schedule rules and security, from 1.41 (RemoteSetupSchedules.cpp) ----
//
// A camera's rules are its "schedule\rule" and every element after it; Get
// and Set address them by position, Delete by their "no".
namespace schedules3 {

HRESULT GetScheduleRuleCount(const Tree3& tree, long CamIndex, long* Count);
HRESULT GetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data);
HRESULT SetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& data);
HRESULT DeleteScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex);
HRESULT GetSecurity(const Tree3& tree, DvrSecurity* value);

}  // namespace schedules3

// ---- Inputs and outputs, devices, network and time (RemoteSetupDevices.cpp) ----
namespace devices3 {

HRESULT GetDIDO(const Tree3& tree, long* pDI, long* pDO);
HRESULT SetDIDO(const Tree3& tree, long Di, long Do);
HRESULT GetDI(const Tree3& tree, long No, const std::string& attr, std::string* pVal);
HRESULT SetDI(const Tree3& tree, long No, const std::string& attr, const std::string& value);
HRESULT GetDO(const Tree3& tree, long No, const std::string& attr, std::string* pVal);
HRESULT SetDO(const Tree3& tree, long No, const std::string& attr, const std::string& value);
HRESULT GetDeviceInfo(const Tree3& tree, const std::string& type, long No, const std::string& attr,
                      std::string* pVal);
HRESULT SetDeviceInfo(const Tree3& tree, const std::string& type, long No, const std::string& attr,
                      const std::string& value);
HRESULT GetNetworkService(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT SetNetworkService(const Tree3& tree, const std::string& type, const std::string& attr,
                          const std::string& value);
HRESULT GetTimeInfo(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT GetNetworkInterface(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal);

}  // namespace devices3

}  // namespace tovik::setup
