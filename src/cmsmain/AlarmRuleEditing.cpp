/*
 * Holds the logic of editing an alarm rule without any window code: the moves between the wizard's
 * three pages, the flags for each DVR slot, column and row, and the filters for typed text. Load
 * turns a rule's events into flags, and Rebuild replaces the event list with one made from the
 * flags. Both expect rule type 0 or 1, and NextWizardMove lets no other type past page 1.
 */
#include "cmsmain/AlarmRuleEditing.h"

#include <algorithm>
#include <cassert>

#include "qenodvr-client/libqenodvr/AlarmRules.h"

namespace cmsmain {

// Only neighbouring events are grouped, so the tree follows the list's order: events with sources
// 1, 1, 2, 1 of one type give three nodes, the last again for source 1.
std::vector<RuleTreeSource> RuleEventTree(const CMS_ALARM_RULE& rule) {
    std::vector<RuleTreeSource> tree;
    for (const CMS_ALARM_EVENT& e : rule.EVENT_LIST) {
        if (tree.empty() || tree.back().sourceType != e.SOURCE_TYPE || tree.back().sourceArg != e.SOURCE_ARG) {
            tree.push_back({e.SOURCE_TYPE, e.SOURCE_ARG, {}});
        }
        std::vector<RuleTreeAction>& actions = tree.back().actions;
        if (actions.empty() || actions.back().actionType != e.ACTION_TYPE) actions.push_back({e.ACTION_TYPE, {}});
        actions.back().actionArgs.push_back(e.ACTION_ARG);
    }
    return tree;
}

WizardMove NextWizardMove(int page, int result, int32_t type) {
    WizardMove m;
    // Page and result form one key, so page 2 with kWizardBack is 20 + kWizardBack. The result
    // constants must stay below 10, or the keys of one page would run into those of the next.
    switch (page * 10 + result) {
        case 10 + kWizardNext:
            m.page = (type == 0 || type == 1) ? 2 : 1;
            break;
        case 10 + kWizardCancel:
            break;
        case 20 + kWizardNext:
            m.page = 3;
            break;
        case 20 + kWizardBack:
            m.page = 1;
            break;
        case 20 + kWizardCancel:
            m.restoreHead = true;
            break;
        case 30 + kWizardNext:
            m.store = true;
            break;
        case 30 + kWizardBack:
            m.page = 2;
            break;
        case 30 + kWizardCancel:
            m.restoreWhole = true;
            break;
        default:
            m.bad = true;
            break;
    }
    return m;
}

// Takes back only the info and the interval; the event list stays as it is.
void RestoreRuleHead(CMS_ALARM_RULE& rule, const CMS_ALARM_RULE& kept) {
    rule.RULE_INFO = kept.RULE_INFO;
    rule.INTERVAL = kept.INTERVAL;
}

CMS_ALARM_RULE NewAlarmRule(std::size_t count) {
    CMS_ALARM_RULE rule;
    // The number is one above the count, so 4 rules give 5; the cap is applied before adding,
    // which keeps the result within int32_t for a huge count.
    rule.RULE_INFO.NO = int32_t(std::min<std::size_t>(count, INT32_MAX - 1) + 1);
    rule.INTERVAL = kIntervalMin;
    return rule;
}

bool RuleSelection::InRange(int slot, int column, int row) {
    return slot >= 0 && slot < kSize && column >= 0 && column < kSize && row >= 0 && row < kSize;
}

bool RuleSelection::Get(int slot, int column, int row) const {
    return InRange(slot, column, row) && flags_[(slot * kSize + column) * kSize + row] != 0;
}

void RuleSelection::Set(int slot, int column, int row, bool on) {
    if (InRange(slot, column, row)) flags_[(slot * kSize + column) * kSize + row] = on ? 1 : 0;
}

void RuleSelection::ClearSlot(int slot) {
    if (slot < 0 || slot >= kSize) return;
    std::fill_n(flags_.begin() + slot * kSize * kSize, kSize * kSize, uint8_t(0));
}

// Adds to the flags already set and clears none. For type 0 the flags go into column 0, for type 1
// the column is the action's argument. An event whose DVR is not found sets no flag, so Rebuild
// cannot write it back.
void RuleSelection::Load(const CMS_ALARM_RULE& rule, const DVR_LIST& dvrs, int listed) {
    const int32_t type = rule.RULE_INFO.TYPE;
    assert(type == 0 || type == 1);
    for (const CMS_ALARM_EVENT& e : rule.EVENT_LIST) {
        const int slot = qenodvr::FindRuleDvr(dvrs, listed, e.DVR_UUID);
        if (slot < 0) continue;
        Set(slot, type == 1 ? e.ACTION_ARG : 0, e.SOURCE_ARG, true);
    }
}

void RuleSelection::Rebuild(CMS_ALARM_RULE& rule, const DVR_LIST& dvrs, int32_t duration) const {
    const int32_t type = rule.RULE_INFO.TYPE;
    assert(type == 0 || type == 1);
    // Cleared before the type is checked, so where assertions are off another type leaves the rule
    // without events.
    rule.EVENT_LIST.clear();
    if (type != 0 && type != 1) return;
    const int32_t d = std::clamp(duration, int32_t(kDurationMin), int32_t(kDurationMax));
    int32_t no = 1;
    for (int slot = 0; slot < kSize; ++slot) {
        // Rows run outside columns so that the events of one source lie together within a slot, as
        // RuleEventTree needs. For type 1, row 2 with columns 0 and 3 gives two neighbouring
        // events with source 2 and actions 0 and 3. A set flag's slot must lie within dvrs.
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                if (!Get(slot, c, r)) continue;
                CMS_ALARM_EVENT e;
                e.NO = no++;
                e.SOURCE_TYPE = type;
                e.SOURCE_ARG = r;
                e.ACTION_TYPE = 1;
                e.ACTION_ARG = type == 0 ? r : c;
                e.DURATION = d;
                e.DVR_UUID = qenodvr::RuleUuidOf(dvrs[slot].UUID);
                rule.EVENT_LIST.push_back(std::move(e));
            }
        }
    }
}

int32_t InitialZoomDuration(const CMS_ALARM_RULE& rule) {
    // The first event speaks for the whole rule, as Rebuild gives each event the same duration. A
    // first duration of 14 or less gives the default, as does an empty list.
    if (!rule.EVENT_LIST.empty() && rule.EVENT_LIST.front().DURATION > 14) {
        return std::min(rule.EVENT_LIST.front().DURATION, int32_t(kDurationMax));
    }
    return kDefaultZoomDuration;
}

// Counting ends at the first empty name: "A", "B", "", "C" gives 2.
int ListedRuleDvrs(const DVR_LIST& dvrs) {
    int n = 0;
    while (n < int(dvrs.size()) && !dvrs[n].NAME.empty()) ++n;
    return n;
}

FilteredNumber FilterNumberBox(const std::string& typed, int min, int max) {
    std::string digits;
    for (char ch : typed) {
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    FilteredNumber f;
    if (digits.empty()) {
        f.value = min;
    } else {
        long long v = 0;
        for (char ch : digits) {
            v = v * 10 + (ch - '0');
            // Stopping once max is passed keeps a long run of digits from overflowing. With max
            // 200, "0a250" is read as 0, 2, 25, 250 and becomes "200"; "007" becomes "7" and
            // counts as changed.
            if (v > max) break;
        }
        f.value = int(std::min<long long>(v, max));
    }
    f.text = std::to_string(f.value);
    f.changed = f.text != typed;
    return f;
}

// A plus sign is kept wherever it stands: "+49 (0)30" becomes "+49030".
std::string FilterPhoneNumber(const std::string& typed) {
    std::string kept;
    for (char ch : typed) {
        if ((ch >= '0' && ch <= '9') || ch == '+') kept += ch;
    }
    return kept;
}

}  // namespace cmsmain
