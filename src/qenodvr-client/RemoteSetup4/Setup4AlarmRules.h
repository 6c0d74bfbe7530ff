#pragma once

// The plain rules of the alarm page and its rule wizard: what each rule
// type shows and which step edits its events, the texts of the detail tree,
// the types a DVR offers and when a new motion mask cuts a rule's area.
// No widgets; the records are tovik's alarm model's.

#include <string>
#include <vector>

#include "tovik/typelib/SetupTypes.h"

namespace remotesetup4 {

// The step of the wizard that edits a rule's events after its settings.
enum class AlarmStep { kNone, kAdvanced, kZoomIn, kMatrix, kDiToPtz };

// What the detail tree shows after an event's source.
enum class AlarmEventArg {
    kNumberButSystemErrors,  // the number; nothing for "System Error" and "System Warning"
    kNumberOrSystemEvent,    // the number; "Warn"/"Error" for "System All"
    kNumber,
    kSystemEvent,
};

struct AlarmTypeRow {
    const char* description;  // the model's type description, compared exactly
    const char* listTextId;   // the list's "Type" text; null: an empty cell
    AlarmEventArg eventArg;
    bool triggerNumbers;  // the trigger node lists the targets' numbers
    AlarmStep step;
};

// The row of a type description; null for one outside the table.
const AlarmTypeRow* FindAlarmType(const std::string& description);

// A descriptor list's entry, or an empty text outside it.
std::string AlarmDesc(const char* const* desc, int count, int index);

// The rule's type description (TypeDesc at TypeIndex).
std::string AlarmRuleType(const ALARM_RULE& rule);

// The position of the first entry of the rule's SourceDesc equal to `name`,
// -1 when there is none.
int AlarmSourceIndex(const ALARM_RULE& rule, const std::string& name);

// One node of the detail tree: an event (source and number) with the
// trigger nodes under it.
struct AlarmTreeNode {
    std::string text;
    std::vector<std::string> triggers;
};
// The detail tree of `events`, the rule's events in list order: adjacent
// events of one source and number make one event node, adjacent events of
// one action in it one trigger node. `eventPrefix`/`triggerPrefix` are the
// translated "Event:" and "Trigger:".
std::vector<AlarmTreeNode> AlarmTree(const ALARM_RULE& rule, const std::vector<const ALARM_EVENT*>& events,
                                     const std::string& eventPrefix, const std::string& triggerPrefix);

// A type the rule settings offer: its position in the rule's TypeDesc and
// the text id of its entry.
struct AlarmOfferedType {
    int position;
    const char* textId;
};
// The types offered for `rule` on a DVR with `diCount` inputs and `doCount`
// outputs, in the order of the rule's type list: types marked "h", types
// outside the table and "Advanced" never; the DI and DO types only with
// both.
std::vector<AlarmOfferedType> AlarmOfferedTypes(const ALARM_RULE& rule, int diCount, int doCount);

// The interval limits a type sets when chosen: {min, default}; {0, 0} for a
// type that leaves them.
struct AlarmIntervalDefaults {
    int min = 0;
    int value = 0;
};
AlarmIntervalDefaults AlarmTypeInterval(const std::string& description);

// Whether an event's motion area (`eventMask`, the 300-character mask text)
// loses a whole group of four cells under `newMask`: at some position the
// event uses a cell ("0" none; a short text counts as used) where the new
// mask has "0".
bool AlarmMaskConflicts(const char* eventMask, const std::string& newMask);

// The zoom-in step's camera entries' caption: "[n] Camera n".
std::string AlarmCameraCaption(int index);

// Brings a rule name into the 128-byte field: at most 127 bytes, cut before
// a character that would not fit whole.
std::string AlarmRuleName(const std::string& utf8);

}  // namespace remotesetup4
