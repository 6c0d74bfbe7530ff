#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"

struct DEVICE_STATUS;

// The event-to-zoom rules of a profile as a video grid evaluates them: which
// rule events match the DVRs' states, and when a rule may fire again. Plain
// logic; the main window and each monitor window keep one evaluator and act
// on what a pass returns. GUI thread only, like its owners.

namespace qenodvr {

inline constexpr int kRuleTypeMotion = 0;  // camera motion to camera zoom-in
inline constexpr int kRuleTypeInput = 1;   // digital input to camera zoom-in
inline constexpr uint32_t kMotionBit = 0x20;  // of a camera's channel status word
inline constexpr int kRuleInputs = 16;        // inputs of the Dido word's upper half

// A rule event names its DVR by the UUID of a slot, held in at most
// cms::kDvrUuidMax bytes: a longer slot UUID is compared cut to that width.
// An empty UUID names nothing.
std::string RuleUuidOf(std::string_view slotUuid);
bool RuleUuidMatches(std::string_view slotUuid, std::string_view eventUuid);
// The configured slot (0..count-1) an event names; -1 when none does.
int FindRuleDvr(const DVR_LIST& dvrs, int count, std::string_view eventUuid);

// A camera to call up: the action of a matched rule event.
struct RuleCallUp {
    int dvr = 0;
    int camera = 0;
    int32_t duration = 0;  // seconds
    bool operator==(const RuleCallUp&) const = default;
};

// What one pass looks at.
struct RulePassInputs {
    const std::vector<CMS_ALARM_RULE>* rules = nullptr;
    const DVR_LIST* dvrs = nullptr;
    int dvrCount = 0;
    // The window's screen name: only rules whose MONITOR equals it, byte for
    // byte, are evaluated.
    std::string screenName;
    // The current and the previous status of a DVR; null when it has none.
    std::function<const DEVICE_STATUS*(int dvr)> current;
    std::function<const DEVICE_STATUS*(int dvr)> previous;
    // The camera's motion alarm switch (the main window's MOTION_ALARM of
    // the slot, a monitor window's camera setting).
    std::function<bool(int dvr, int camera)> motionSwitch;
    uint32_t now = 0;  // millisecond tick, wrapping at 2^32
};

// Whether one event of a rule of `type` matches the DVR's status words.
// Sources outside 0..63 (cameras) or 0..15 (inputs), and unknown types,
// match nothing.
bool MotionEventMatches(const DEVICE_STATUS& current, int camera, bool motionSwitch);
bool InputEventMatches(uint32_t currentDido, uint32_t previousDido, int input);

class AlarmRuleEvaluator {
public:
    // One evaluation of every rule in order: the call-ups of the matched
    // events in order. A rule that matched at least one event gets `now` as
    // its last firing, whether or not its call-ups can be placed.
    std::vector<RuleCallUp> Pass(const RulePassInputs& in);

    // The last firing of the rule at that position; 0 before the first.
    uint32_t LastFire(std::size_t rule) const { return rule < lastFire_.size() ? lastFire_[rule] : 0; }

private:
    // One tick per rule position, grown as the rule list grows; never reset,
    // so an interval spans a leave and a new entry of the mode.
    std::vector<uint32_t> lastFire_;
};

// The rules kept with only the events whose DVR is one of the configured
// dvrs, in their order; heads and rule order unchanged.
void PurgeRuleEvents(std::vector<CMS_ALARM_RULE>& rules, const DVR_LIST& dvrs, int count);

}  // namespace qenodvr
