#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The word tables of the generation-4 alarm model: the records hold display
// texts ("Camera Motion -> Call Monitor"), the tree holds words
// ("camera_motion_to_call_monitor"). Each table translates both ways by
// exact comparison of whole texts; the texts are constants the library owns
// and the descriptor lists hand out.
namespace tovik::setup::alarm {

struct Word {
    const char* text;  // as the records show it
    const char* word;  // as the tree holds it
};

// How a rule's events are laid out in its "rule_list".
enum class EventForm { Generic, MotionPtz, MotionCall, DiPtz, DiCall };

extern const std::span<const Word> kRuleTypes;  // 16
extern const std::span<const Word> kSources;    // 17
extern const std::span<const Word> kActions;    // 16, in RULE_ACTION_TYPE order
extern const std::span<const Word> kSystemEvents;
extern const std::span<const Word> kStatus;        // "Disable", "Enable"
extern const std::span<const Word> kTriggerModes;  // "Level", "Edge"
extern const std::span<const Word> kProperties;    // "r", "w", "h"
extern const std::span<const Word> kInputStates;   // "Disable", "NC", "NO"
extern const std::span<const Word> kDialModes;     // "Tone", "Pulse"
extern const std::span<const Word> kDurations;     // seconds, the text is the word
extern const std::span<const Word> kBaudRates;     // the text is the word

// The constant text of a word; null when the table lacks it.
const char* TextOfWord(std::string_view word, std::span<const Word> table);
// The word of a text; null when the table lacks it.
const char* WordOfText(std::string_view text, std::span<const Word> table);
// The position of a word in the table; -1 when it lacks it.
int PositionOfWord(std::string_view word, std::span<const Word> table);

// The event form of a rule type's display text; the generic form for a
// text the table lacks.
EventForm FormOfType(std::string_view text);

// The lists a new rule gets on a DVR of the API version, as list texts;
// null where the DVR's own document gives the list.
const char* FixedTypeList(int apiVersion);
const char* FixedTypeProperties(int apiVersion);
const char* FixedSourceList(int apiVersion);
const char* FixedActionList(int apiVersion);
const char* FixedSystemEventList(int apiVersion);

// The source word of position i of a rule below API 7.00, where the fixed
// list of the version names the sources; null past its end. From 7.00 the
// rule's own list names them.
const char* FixedSourceWord(int apiVersion, int i);

// Slots of a descriptor list (the sources' lists have more), and the
// longest list text read.
inline constexpr int kListSlots = 16;
inline constexpr int kSourceSlots = 20;
inline constexpr std::size_t kMaxListText = 1023;

// The fixed lists the sender section is written with.
inline constexpr const char* kInputStateList = "disable,nc,no";
inline constexpr const char* kStatusList = "disable,enable";
inline constexpr const char* kDurationList = "5,10,30,60,120,300,600,1800,3600";
inline constexpr const char* kDialModeList = "tone,pulse";
inline constexpr const char* kTriggerModeList = "level,edge";

}  // namespace tovik::setup::alarm
