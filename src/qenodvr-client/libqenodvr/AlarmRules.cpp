/*
 * Decides which cameras to call up when DVR states match the configured rules, and works on data
 * handed to it. Pass filters the rules by state, interval and screen, resolves each event's UUID
 * to a slot, then tests the status words for motion or input. The tick of the last match, kept per
 * rule position, is the only state carried between passes. PurgeRuleEvents uses the same slot
 * lookup, so what it drops is what Pass could not resolve.
 */
#include "qenodvr-client/libqenodvr/AlarmRules.h"

#include <algorithm>

#include "libcms/config/ConfigText.h"
#include "tovik/typelib/StreamTypes.h"

namespace qenodvr {

std::string RuleUuidOf(std::string_view slotUuid) { return cms::CutUtf8(slotUuid, cms::kDvrUuidMax); }

bool RuleUuidMatches(std::string_view slotUuid, std::string_view eventUuid) {
    // Without this test an empty slot UUID would equal an empty event UUID.
    if (slotUuid.empty() || eventUuid.empty()) return false;
    return RuleUuidOf(slotUuid) == RuleUuidOf(eventUuid);
}

int FindRuleDvr(const DVR_LIST& dvrs, int count, std::string_view eventUuid) {
    const int n = std::clamp(count, 0, int(dvrs.size()));
    for (int d = 0; d < n; ++d) {
        // With duplicate UUIDs the lowest slot wins.
        if (RuleUuidMatches(dvrs[d].UUID, eventUuid)) return d;
    }
    return -1;
}

bool MotionEventMatches(const DEVICE_STATUS& current, int camera, bool motionSwitch) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return false;
    return (current.ChannelStatus[camera] & kMotionBit) != 0 && motionSwitch;
}

bool InputEventMatches(uint32_t currentDido, uint32_t previousDido, int input) {
    if (input < 0 || input >= kRuleInputs) return false;
    // Inputs sit in the upper half: 0x00040000 becomes 4, which is input 2.
    const uint32_t cur = currentDido >> 16;
    const uint32_t prev = previousDido >> 16;
    if (currentDido == previousDido) return (cur >> input) & 1u;
    // Between a status notice and its handling the words differ: only a
    // change of the input itself, either way, counts; outputs alone do not.
    return cur != prev && (((cur ^ prev) >> input) & 1u);
}

std::vector<RuleCallUp> AlarmRuleEvaluator::Pass(const RulePassInputs& in) {
    std::vector<RuleCallUp> out;
    if (!in.rules || !in.dvrs) return out;
    const std::vector<CMS_ALARM_RULE>& rules = *in.rules;
    if (lastFire_.size() < rules.size()) lastFire_.resize(rules.size(), 0);
    for (std::size_t k = 0; k < rules.size(); ++k) {
        const CMS_ALARM_RULE& rule = rules[k];
        if (rule.RULE_INFO.STAT != 1) continue;
        // Widened, so no interval can overflow; a negative one waits nothing.
        const uint64_t wait = uint64_t(std::max<int32_t>(rule.INTERVAL, 0)) * 1000u;
        // The unsigned difference survives the tick's wrap: from 4294967000 to 4000 is 4296 ms,
        // still within a 5 s interval. The comparison also holds back a rule with interval 0
        // within the same tick.
        if (uint64_t(uint32_t(in.now - lastFire_[k])) <= wait) continue;
        if (rule.RULE_INFO.MONITOR != in.screenName) continue;
        for (const CMS_ALARM_EVENT& event : rule.EVENT_LIST) {
            const int dvr = FindRuleDvr(*in.dvrs, in.dvrCount, event.DVR_UUID);
            if (dvr < 0) continue;
            if (event.ACTION_ARG < 0 || event.ACTION_ARG >= TOVIK_MAX_CHANNEL) continue;
            const DEVICE_STATUS* cur = in.current ? in.current(dvr) : nullptr;
            if (!cur) continue;
            bool match = false;
            if (rule.RULE_INFO.TYPE == kRuleTypeMotion) {
                const int camera = event.SOURCE_ARG;
                const bool on = camera >= 0 && camera < TOVIK_MAX_CHANNEL && in.motionSwitch &&
                                in.motionSwitch(dvr, camera);
                match = MotionEventMatches(*cur, camera, on);
            } else if (rule.RULE_INFO.TYPE == kRuleTypeInput) {
                const DEVICE_STATUS* prev = in.previous ? in.previous(dvr) : nullptr;
                // With no previous status the current word stands in for it, so the input's level
                // decides, not a change.
                match = InputEventMatches(cur->Dido, prev ? prev->Dido : cur->Dido, event.SOURCE_ARG);
            }
            if (!match) continue;
            out.push_back({dvr, event.ACTION_ARG, event.DURATION});
            // The interval was tested before this loop, so later events of the same rule can still
            // match in this pass.
            lastFire_[k] = in.now;
        }
    }
    return out;
}

void PurgeRuleEvents(std::vector<CMS_ALARM_RULE>& rules, const DVR_LIST& dvrs, int count) {
    for (CMS_ALARM_RULE& rule : rules) {
        std::erase_if(rule.EVENT_LIST,
                      [&](const CMS_ALARM_EVENT& e) { return FindRuleDvr(dvrs, count, e.DVR_UUID) < 0; });
    }
}

}  // namespace qenodvr
