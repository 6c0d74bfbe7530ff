#pragma once

// The writes of "Copy Camera Setting" over a setup object of any
// generation: all answer GetCam/SetCam and the schedule rule operations
// with the same words. A generation's CopyCamGroups say what its groups
// copy.

#include <memory>
#include <string>
#include <vector>

#include "tovik/typelib/SetupTypes.h"

namespace remotesetup4 {

// Camera `from`'s attributes written over camera `to`'s; `skipEmpty`
// leaves an attribute the source reads empty as the destination has it.
template <class Setup, class Attrs>
void CopyCamAttributes(Setup& setup, long from, long to, const Attrs& attrs, bool skipEmpty = false) {
    for (const char* attr : attrs) {
        std::string value;
        setup.GetCam(from, attr, &value);
        if (skipEmpty && value.empty()) continue;
        setup.SetCam(to, attr, value);
    }
}

// The destination's rules go whatever their numbers (deleting by number
// would leave a rule numbered beyond the count), then the source's are
// written in order. A rule without a number it can be deleted by stops the
// clearing; the writes then replace rules from the first.
template <class Setup>
void CopyCamSchedule(Setup& setup, long from, long to) {
    long left = 0;
    setup.GetScheduleRuleCount(to, &left);
    for (long guard = left; left > 0 && guard > 0; --guard) {
        auto rule = std::make_unique<ScheduleRuleData>();
        if (FAILED(setup.GetScheduleRule(to, 0, rule.get())) || FAILED(setup.DeleteScheduleRule(to, rule->RuleNo - 1))) {
            break;
        }
        setup.GetScheduleRuleCount(to, &left);
    }
    long rules = 0;
    setup.GetScheduleRuleCount(from, &rules);
    for (long k = 0; k < rules; ++k) {
        auto rule = std::make_unique<ScheduleRuleData>();
        if (FAILED(setup.GetScheduleRule(from, k, rule.get()))) continue;
        setup.SetScheduleRule(to, k, *rule);
    }
}

// The groups the operator chose.
struct CopyCamChoice {
    bool record = false;
    bool motion = false;
    bool schedule = false;
};

// What each group copies, by generation.
struct CopyCamGroups {
    std::vector<const char*> record;
    std::vector<const char*> motion;
    // A week kept in camera attributes (generation 2); none: the schedule
    // rules are copied.
    std::vector<const char*> schedule;
    // A value the source reads empty leaves the destination's as it is
    // (generation 2); else the empty value is written.
    bool skipEmpty = false;
    // With the record group, the record page's audio list: its first entry
    // frees the camera's input, its second takes one; any other (-1: none
    // shown) names no state to copy.
    int audio = -1;
};

// The chosen groups of camera `from` written over camera `to`.
template <class Setup>
void CopyCamTo(Setup& setup, long from, long to, const CopyCamGroups& groups, const CopyCamChoice& chosen) {
    if (chosen.record) {
        CopyCamAttributes(setup, from, to, groups.record, groups.skipEmpty);
        if (groups.audio == 0 || groups.audio == 1)
            setup.SetDeviceInfo("audio", to + 1, "audio_no", groups.audio == 0 ? "disable" : "enable");
    }
    if (chosen.motion) CopyCamAttributes(setup, from, to, groups.motion, groups.skipEmpty);
    if (chosen.schedule) {
        if (groups.schedule.empty()) CopyCamSchedule(setup, from, to);
        else CopyCamAttributes(setup, from, to, groups.schedule, groups.skipEmpty);
    }
}

}  // namespace remotesetup4
