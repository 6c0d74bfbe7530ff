#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"

// The plain side of the alarm rule list and its three-page wizard: the
// tree of a rule's events, the wizard's moves between pages, page 2's
// selection table and the text filters of the pages' number boxes.

namespace cmsmain {

inline constexpr int kIntervalMin = 5;
inline constexpr int kIntervalMax = 86400;
inline constexpr int kDurationMin = 5;
inline constexpr int kDurationMax = 86400;
inline constexpr int kDefaultZoomDuration = 15;

// --- the rule's events as a tree ---

struct RuleTreeAction {
    int32_t actionType = 0;
    std::vector<int32_t> actionArgs;  // in event order
    bool operator==(const RuleTreeAction&) const = default;
};
struct RuleTreeSource {
    int32_t sourceType = 0;
    int32_t sourceArg = 0;
    std::vector<RuleTreeAction> actions;
    bool operator==(const RuleTreeSource&) const = default;
};
// Runs of consecutive events with the same source, each split into runs of
// the same action type.
std::vector<RuleTreeSource> RuleEventTree(const CMS_ALARM_RULE& rule);

// --- the wizard ---

enum WizardResult : int { kWizardNext = 1, kWizardCancel = 2, kWizardBack = 4 };

struct WizardMove {
    int page = 0;  // the page to show next; 0 ends the wizard
    bool store = false;           // the rule goes into the list
    bool restoreHead = false;     // the kept copy's head fields come back
    bool restoreWhole = false;    // the kept copy comes back, events too
    bool bad = false;             // a result no page gives
};
// Where the wizard goes after `page` (1..3) closed with `result`; `type` is
// the rule's TYPE as page 1 left it.
WizardMove NextWizardMove(int page, int result, int32_t type);

// Puts the kept copy's head fields (number, name, status, screen, type,
// interval) back into the rule; its events stay.
void RestoreRuleHead(CMS_ALARM_RULE& rule, const CMS_ALARM_RULE& kept);

// A new rule of the Add button for a list of `count` rules.
CMS_ALARM_RULE NewAlarmRule(std::size_t count);

// --- page 2's selection table ---

// 64 x 64 x 64 flags by DVR slot, grid column - 1 and grid row - 1.
class RuleSelection {
public:
    static constexpr int kSize = 64;
    RuleSelection() : flags_(kSize * kSize * kSize, 0) {}

    bool Get(int slot, int column, int row) const;
    void Set(int slot, int column, int row, bool on);
    void ClearSlot(int slot);

    // The rule's events marked in the table: for each event whose DVR is one
    // of the first `listed` dvrs, [slot][c][SOURCE_ARG] with c = 0 for type
    // 0 and ACTION_ARG for type 1. Indexes outside the table mark nothing.
    void Load(const CMS_ALARM_RULE& rule, const DVR_LIST& dvrs, int listed);
    // The rule's events made again from the table: dvrs, then rows, then
    // columns in order, numbered from 1, all with `duration`.
    void Rebuild(CMS_ALARM_RULE& rule, const DVR_LIST& dvrs, int32_t duration) const;

private:
    static bool InRange(int slot, int column, int row);
    std::vector<uint8_t> flags_;
};

// Page 2's duration box: the first event's duration when above 14, else 15.
int32_t InitialZoomDuration(const CMS_ALARM_RULE& rule);
// The dvrs page 2 lists: 0, 1, ... up to the first without a name.
int ListedRuleDvrs(const DVR_LIST& dvrs);

// --- number boxes ---

struct FilteredNumber {
    std::string text;  // what the box shows afterwards
    int value = 0;
    bool changed = false;  // the text had to be rewritten
};
// Digits only, read as a number; empty gives `min`, above `max` gives `max`.
FilteredNumber FilterNumberBox(const std::string& typed, int min, int max);
// The phone fields keep digits and plus signs only.
std::string FilterPhoneNumber(const std::string& typed);

}  // namespace cmsmain
