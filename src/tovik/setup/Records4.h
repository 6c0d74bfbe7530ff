#pragma once

#include <string>

#include <tinyxml.h>

#include "platform/HResult.h"
#include "tovik/setup/Cameras4.h"
#include "tovik/typelib/SetupTypes.h"

// The record members of the generation-4 object beside the cameras, as
// plain functions over a loaded tree (Tree4, Cameras4.h), so they are tested
// and fuzzed without an object or a device: users, system, network and
// device information, schedule rules and security. RemoteSetup4 answers its
// members with these.
namespace tovik::setup {

// ---- Users (RemoteSetup4Users.cpp) ----
//
// The users are "supervision\userinfo\user_list\user", in document order.
// Names and passwords are UTF-8 both in the tree and in the records.

HRESULT GetUserCount4(const Tree4& tree, long* pCount);
// Fills the whole record (missing parts read 0). Status 2 and E_POINTER for
// a null record; status 3 and E_FAIL when "admin" or "admin_default" is
// missing (also for an index without a user); else status 0.
HRESULT GetUser4(const Tree4& tree, long No, USER_INFO_DATA* pVal, ReturnStatus* pStatus);
// Writes the record into the user of its name, made with CamCount (held to
// 0..64) cameras when there is none. Always S_OK; status 4 when the user
// could not be made, else 0.
HRESULT SetUser4(const Tree4& tree, const USER_INFO_DATA& pVal, ReturnStatus* pStatus);
HRESULT DeleteUser4(const Tree4& tree, const std::string& Name);
HRESULT ClearUsers4(const Tree4& tree);

// ---- System, network and device information (RemoteSetup4System.cpp) ----

// The audio input counts Load read.
struct AudioCounts {
    long onboard;
    long card;
};

HRESULT GetDeviceInfo4(const Tree4& tree, const AudioCounts& audio, const std::string& type, long No,
                       const std::string& attr, std::string* pVal);
HRESULT SetDeviceInfo4(const Tree4& tree, const std::string& type, long No, const std::string& attr,
                       const std::string& value);
HRESULT GetNetworkService4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT SetNetworkService4(const Tree4& tree, const std::string& type, const std::string& attr,
                           const std::string& value);
HRESULT GetTimeInfo4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT GetNetworkInterface4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal);
HRESULT GetSystemID4(const Tree4& tree, std::string* pSystemID);

// ---- Schedule rules and security (RemoteSetup4Schedules.cpp) ----
//
// A camera's rules are its "schedule\rule" element and every element after
// it; Get and Set address them by position, Delete by their "no".

HRESULT GetScheduleRuleCount4(const Tree4& tree, long CamIndex, long* Count);
HRESULT GetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data);
HRESULT SetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& data);
HRESULT DeleteScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex);
HRESULT GetSecurity4(const Tree4& tree, DvrSecurity* value);

}  // namespace tovik::setup
