/*
 * Turns alarm rules into the texts and choices that the alarm screens show. A rule's type
 * description is the key throughout: it is compared as exact text with two constant tables and a
 * list of interval defaults, so a description spelled differently falls back to plain numbers, is
 * not offered and gets no interval. Descriptor lists are read through AlarmDesc, which turns a bad
 * position into an empty text. Nothing here keeps state between calls.
 */
#include "qenodvr-client/RemoteSetup4/Setup4AlarmRules.h"

#include <array>
#include <cstring>

namespace remotesetup4 {

namespace {

using Arg = AlarmEventArg;

// The row order carries no meaning, since rows are found by description. The array size is fixed
// at 16 and must grow with a new row.
constexpr std::array<AlarmTypeRow, 16> kAlarmTypeRows = {{
    {"Anything -> E-Mail", "IDS_3", Arg::kNumberButSystemErrors, false, AlarmStep::kAdvanced},
    {"Anything -> FTP", "IDS_4", Arg::kNumberButSystemErrors, false, AlarmStep::kAdvanced},
    {"Anything -> SMS", "IDS_5", Arg::kNumberButSystemErrors, false, AlarmStep::kAdvanced},
    {"Anything -> DO", "IDS_6", Arg::kNumberOrSystemEvent, true, AlarmStep::kAdvanced},
    {"Camera Motion -> Camera Zoom In", "IDS_7", Arg::kNumberOrSystemEvent, true, AlarmStep::kZoomIn},
    {"Camera Motion -> Camera PTZ", "IDS_8", Arg::kNumberOrSystemEvent, true, AlarmStep::kAdvanced},
    {"Camera Motion -> Call Monitor", nullptr, Arg::kNumber, false, AlarmStep::kNone},
    {"DI -> DO", "IDS_9", Arg::kNumberOrSystemEvent, true, AlarmStep::kMatrix},
    {"DI -> Camera Recording", "IDS_13", Arg::kNumberOrSystemEvent, true, AlarmStep::kMatrix},
    {"DI -> Camera Zoom In", "IDS_14", Arg::kNumberOrSystemEvent, true, AlarmStep::kMatrix},
    {"DI -> Camera PTZ", "IDS_17", Arg::kNumberOrSystemEvent, true, AlarmStep::kDiToPtz},
    {"DI -> Call Monitor", nullptr, Arg::kNumber, false, AlarmStep::kNone},
    {"Camera Motion -> DO", "IDS_15", Arg::kNumberOrSystemEvent, true, AlarmStep::kMatrix},
    {"Camera V-Loss -> DO", "IDS_16", Arg::kNumberOrSystemEvent, true, AlarmStep::kMatrix},
    {"System Event -> DO", nullptr, Arg::kSystemEvent, true, AlarmStep::kMatrix},
    {"Advanced", nullptr, Arg::kNumber, false, AlarmStep::kNone},
}};

// A type as the rule settings offer it. These text ids belong to a different set from those in
// kAlarmTypeRows: "Anything -> E-Mail" is IDS_2 here and IDS_3 there, so the two must not be
// exchanged.
struct AlarmOfferRow {
    const char* description;
    const char* textId;
    bool needsDiAndDo;
};

// The flag asks for inputs and outputs together, even for a type that names only one of them, such
// as "Camera Motion -> DO".
constexpr std::array<AlarmOfferRow, 15> kAlarmOfferRows = {{
    {"Anything -> E-Mail", "IDS_2", false},
    {"Anything -> FTP", "IDS_3", false},
    {"Anything -> SMS", "IDS_4", false},
    {"Anything -> DO", "IDS_18", true},
    {"Camera Motion -> Camera Zoom In", "IDS_5", false},
    {"Camera Motion -> Call Monitor", "IDS_6", false},
    {"DI -> DO", "IDS_7", true},
    {"DI -> Camera Recording", "IDS_8", true},
    {"DI -> Camera Zoom In", "IDS_9", true},
    {"DI -> Camera PTZ", "IDS_10", true},
    {"DI -> Call Monitor", "IDS_11", true},
    {"Camera Motion -> DO", "IDS_12", true},
    {"Camera V-Loss -> DO", "IDS_13", true},
    {"System Event -> DO", "IDS_14", true},
    {"Camera Motion -> Camera PTZ", "IDS_19", false},
}};

// Builds the text after an event's source. Stored numbers count from 0 and are shown from 1, so
// SourceArg 3 reads "4"; widening before the addition keeps the largest int from overflowing.
std::string AlarmEventArgument(const AlarmTypeRow* type, const ALARM_RULE& rule, const ALARM_EVENT& event) {
    const std::string source = AlarmDesc(rule.AlarmEventSet.SourceDesc, rule.AlarmEventSet.SourceDescCount,
                                         event.SourceIndex);
    const std::string number = std::to_string(static_cast<long long>(event.SourceArg) + 1);
    // Only 0 and 1 name a system event; any other value gives an empty text.
    const std::string systemEvent =
        event.SourceArg == 0 || event.SourceArg == 1
            ? AlarmDesc(rule.AlarmEventSet.EventDesc, rule.AlarmEventSet.EventDescCount, event.SourceArg)
            : std::string();
    // A type outside the table shows the plain number.
    const Arg arg = type ? type->eventArg : Arg::kNumber;
    switch (arg) {
    case Arg::kNumberButSystemErrors:
        return source == "System Error" || source == "System Warning" ? std::string() : number;
    case Arg::kNumberOrSystemEvent: return source == "System All" ? systemEvent : number;
    case Arg::kSystemEvent: return systemEvent;
    case Arg::kNumber: break;
    }
    return number;
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed.
const AlarmTypeRow* FindAlarmType(const std::string& description) {
    for (const AlarmTypeRow& row : kAlarmTypeRows)
        if (description == row.description) return &row;
    return nullptr;
}

// A null list, a position outside it and a null entry all give an empty text, so callers cannot
// tell these from an entry that is itself empty.
std::string AlarmDesc(const char* const* desc, int count, int index) {
    if (!desc || index < 0 || index >= count || !desc[index]) return {};
    return desc[index];
}

std::string AlarmRuleType(const ALARM_RULE& rule) {
    return AlarmDesc(rule.RuleInfo.TypeDesc, rule.RuleInfo.TypeDescCount, rule.RuleInfo.TypeIndex);
}

// An empty `name` also matches a null entry, because AlarmDesc reads that as empty.
int AlarmSourceIndex(const ALARM_RULE& rule, const std::string& name) {
    for (int i = 0; i < rule.AlarmEventSet.SourceDescCount; ++i)
        if (AlarmDesc(rule.AlarmEventSet.SourceDesc, rule.AlarmEventSet.SourceDescCount, i) == name) return i;
    return -1;
}

// Groups in two passes over neighbours, without sorting: equal events separated by another one
// make two nodes. For example, three events of one source with SourceArg 2 and action/target pairs
// 1/0, 1/1 and 2/4 give one node ending in ": 3", with one trigger ending in ": 1,2" and one
// ending in ": 5" where the type shows target numbers.
std::vector<AlarmTreeNode> AlarmTree(const ALARM_RULE& rule, const std::vector<const ALARM_EVENT*>& events,
                                     const std::string& eventPrefix, const std::string& triggerPrefix) {
    const AlarmTypeRow* type = FindAlarmType(AlarmRuleType(rule));
    const bool numbers = type && type->triggerNumbers;
    std::vector<AlarmTreeNode> tree;
    std::size_t i = 0;
    while (i < events.size()) {
        const ALARM_EVENT& head = *events[i];
        AlarmTreeNode node;
        node.text = eventPrefix +
                    AlarmDesc(rule.AlarmEventSet.SourceDesc, rule.AlarmEventSet.SourceDescCount, head.SourceIndex) +
                    ": " + AlarmEventArgument(type, rule, head);
        // The head matches itself, so `end` always passes `i` and the outer loop moves on. The
        // same holds for `u` and `t` below.
        std::size_t end = i;
        while (end < events.size() && events[end]->SourceIndex == head.SourceIndex &&
               events[end]->SourceArg == head.SourceArg)
            ++end;
        for (std::size_t t = i; t < end;) {
            const int action = events[t]->ActionIndex;
            std::string text = triggerPrefix + AlarmDesc(rule.AlarmEventSet.ActionDesc,
                                                         rule.AlarmEventSet.ActionDescCount, action);
            std::string targets;
            std::size_t u = t;
            for (; u < end && events[u]->ActionIndex == action; ++u) {
                if (!targets.empty()) targets += ",";
                targets += std::to_string(static_cast<long long>(events[u]->ActionArg) + 1);
            }
            // Without triggerNumbers the targets are still walked, which merges them into one
            // trigger, but only the action's name is shown.
            if (numbers) text += ": " + targets;
            node.triggers.push_back(text);
            t = u;
        }
        tree.push_back(std::move(node));
        i = end;
    }
    return tree;
}

std::vector<AlarmOfferedType> AlarmOfferedTypes(const ALARM_RULE& rule, int diCount, int doCount) {
    std::vector<AlarmOfferedType> offered;
    const RULE_INFO& info = rule.RuleInfo;
    for (int j = 0; j < info.TypeDescCount; ++j) {
        // A property list shorter than the type list yields an empty property, which leaves the
        // type on offer.
        const std::string property = AlarmDesc(info.TypeListProperty, info.TypeListPropertyCount, j);
        if (property == "h") continue;
        const std::string description = AlarmDesc(info.TypeDesc, info.TypeDescCount, j);
        for (const AlarmOfferRow& row : kAlarmOfferRows) {
            if (description != row.description) continue;
            // With 4 inputs and no outputs, "DI -> DO" is dropped while "Anything -> FTP" stays.
            // `j` is stored rather than the offer's own position, because skipped types would
            // shift the latter.
            if (!row.needsDiAndDo || (diCount >= 1 && doCount >= 1)) offered.push_back({j, row.textId});
            break;
        }
    }
    return offered;
}

// The types left at {0, 0} include both "Call Monitor" types, "Camera Motion -> Camera PTZ" and
// "Advanced".
AlarmIntervalDefaults AlarmTypeInterval(const std::string& d) {
    if (d == "Anything -> E-Mail" || d == "Anything -> FTP" || d == "Anything -> SMS" ||
        d == "Camera Motion -> Camera Zoom In")
        return {30, 60};
    if (d == "Anything -> DO" || d == "DI -> DO" || d == "DI -> Camera Recording" || d == "DI -> Camera Zoom In" ||
        d == "DI -> Camera PTZ" || d == "Camera Motion -> DO" || d == "Camera V-Loss -> DO" ||
        d == "System Event -> DO")
        return {5, 5};
    return {};
}

// With the event mask "0110" and the new mask "1011", position 1 is used but cut, so the result is
// true. A null event mask counts as using all 300 positions, while positions past the end of
// `newMask` cut nothing.
bool AlarmMaskConflicts(const char* eventMask, const std::string& newMask) {
    const std::size_t have = eventMask ? std::strlen(eventMask) : 0;
    for (std::size_t p = 0; p < 300; ++p) {
        // The length test comes first so that a short or null mask is not read past its end.
        const bool used = p >= have || eventMask[p] != '0';
        const bool cut = p < newMask.size() && newMask[p] == '0';
        if (used && cut) return true;
    }
    return false;
}

// `index` counts from 0: 4 gives "[5] Camera 5".
std::string AlarmCameraCaption(int index) {
    const std::string n = std::to_string(index + 1);
    return "[" + n + "] Camera " + n;
}

// The limit of 127 bytes leaves room for the closing zero. If a three-byte character starts at
// byte 126, byte 127 is a continuation byte, so the cut moves back to 126 and the whole character
// is dropped.
std::string AlarmRuleName(const std::string& utf8) {
    if (utf8.size() <= 127) return utf8;
    std::size_t cut = 127;
    // Step back over continuation bytes to the start of the cut character.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    return utf8.substr(0, cut);
}

}  // namespace remotesetup4
