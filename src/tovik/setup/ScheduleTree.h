#pragma once

#include <cstdint>
#include <string>

#include <tinyxml.h>

#include "platform/HResult.h"
#include "tovik/typelib/SetupTypes.h"

// A camera's recording schedule rules as both generations' trees hold them
// (from API 1.41 of generation 3): "schedule\rule" below the camera element
// and every element after it, addressed by position, deleted by their "no".
// The parts of a rule both generations read and write alike are here; each
// generation adds its own event sources, modes and value lists. The tree is
// outside input: lists are bounded, a missing part reads as nothing and is
// not written.
namespace tovik::setup::schedtree {

// Camera `camera`'s schedule element; null when it has none.
TiXmlElement* Schedule(TiXmlDocument* doc, long camera);
TiXmlElement* RuleAt(TiXmlElement* schedule, long position);
TiXmlElement* FirstRule(TiXmlElement* schedule);
long RuleCount(TiXmlElement* schedule);
// Deletes the rule numbered `index` + 1; E_FAIL when none is.
HRESULT DeleteNumbered(TiXmlElement* schedule, long index);
// A new rule with the whole shape the device gives one, no attributes.
TiXmlElement* AppendRule(TiXmlElement* schedule);

// The attribute `name` of the element at `path` below the rule; null when
// either is missing.
const char* Attr(TiXmlElement* rule, const char* path, const char* name);
int Number(TiXmlElement* rule, const char* path, const char* name);
// "enable" is 1, anything else 0.
int Switch(TiXmlElement* rule, const char* path, const char* name);
// Writes where the element is; a rule without it is left alone.
void Set(TiXmlElement* rule, const char* path, const char* name, const std::string& value);
std::string SwitchText(int on);
// A frame rate as the tree writes it: "max" for 0.
std::string RateText(int rate);

// A list of decimal values offered for a field: at most 1023 characters
// and 128 entries, empty items skipped.
void ReadList(const char* text, int32_t* list, int32_t* count);
std::string ListText(const int32_t* list, int32_t count);

inline constexpr const char* kSource = "record\\event\\source";
inline constexpr const char* kOccur = "record\\event\\action\\occur";
inline constexpr const char* kNotOccur = "record\\event\\action\\not_occur";

// What every generation reads of a rule: its number, type, days, times,
// record mode, the full and event rates, Motion and DI, and the pre- and
// post-record seconds.
void ReadCommon(TiXmlElement* rule, ScheduleRuleData& d);
// Writes its number, type, days, times, record mode, full rate and Motion.
void WriteTimetable(TiXmlElement* rule, const ScheduleRuleData& d);

// The DVR's security switches into `value` (0 where missing); the remote
// reboot switch only where `reboot`. False when one is missing.
bool ReadSecurity(TiXmlDocument* doc, DvrSecurity& value, bool reboot);

}  // namespace tovik::setup::schedtree
