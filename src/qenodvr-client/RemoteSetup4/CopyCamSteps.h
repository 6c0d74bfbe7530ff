#pragma once

// The writes of "Copy Camera Setting" over a setup object of either
// generation: both answer GetCam/SetCam and the schedule rule operations
// with the same words. The forms choose the attributes of their groups.

#include <memory>
#include <string>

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

}  // namespace remotesetup4
