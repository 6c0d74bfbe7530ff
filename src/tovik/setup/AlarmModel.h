#pragma once

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tinyxml.h>

#include "platform/HResult.h"
#include "tovik/setup/AlarmWords.h"
#include "tovik/typelib/SetupTypes.h"

// The generation-4 alarm model: the object's _ALARM record with the DVR's
// sender settings ("configuration") and its rules with their events
// ("rule_set_list"), read from the "alarm" elements under
// "supervision\dvrinfo" of a loaded configuration and written back into
// them before a Save. RemoteSetup4 makes a new model for every successful
// Load (a failed one keeps the old) and hands out the records by address.
//
// Every record, list, descriptor array and mask the model makes stays in the
// model's store until the model goes (the next successful Load or the
// object's end): the alarm editor keeps addresses across its modify flow
// (the old rule's events shared with its clone, a replaced rule still in
// its hands), so a record leaving a list is never freed on the spot. Handles
// are the addresses of the model's lists, and every member looks a handle,
// rule or event up among what the model made before using it: the records
// are the client's to write, so nothing in them is trusted as an address,
// count or index.
//
// Texts are UTF-8 and cut on a character boundary. Words of the DVR's lists
// that the tables lack show as themselves and are written back as
// themselves.
//
// Threads: the object's; no locks.
namespace tovik::setup {

class AlarmModel {
public:
    // A model without senders or rules.
    static std::unique_ptr<AlarmModel> Empty();
    // The model of a loaded document of the given API version: Empty, then
    // LoadNodes.
    static std::unique_ptr<AlarmModel> Load(TiXmlDocument& document, int apiVersion);

    // Reads every "alarm" under "supervision\dvrinfo" into the model: the
    // rules of all of them join one list, the last "configuration" gives the
    // senders. A document without any leaves the model empty.
    void LoadNodes(TiXmlDocument& document, int apiVersion);

    AlarmModel(const AlarmModel&) = delete;
    AlarmModel& operator=(const AlarmModel&) = delete;
    ~AlarmModel();

    // The root record, whose address AlarmConfig hands out.
    _ALARM* Record() { return &record_; }

    // Rewrites the document's alarm elements from the model; the model is
    // unchanged, so two Saves write the same. A document without an "alarm"
    // element gets nothing.
    void Rebuild(TiXmlDocument& document, int apiVersion) const;

    // The alarm members. An unknown handle, rule or event, or an index
    // outside its list: E_INVALIDARG and nothing changed; a null output:
    // E_POINTER. AllocRule reads the DVR's own lists from `document`.
    HRESULT Size(long handle, long* size) const;
    HRESULT RuleAt(long handle, long index, ALARM_RULE** rule) const;
    HRESULT AllocRule(long handle, TiXmlDocument& document, int apiVersion, ALARM_RULE** rule);
    HRESULT AddRule(long handle, ALARM_RULE* rule);
    HRESULT DeleteRule(long handle, long index);
    HRESULT CloneRule(ALARM_RULE* source, ALARM_RULE* dest);
    HRESULT EventAt(long handle, long index, ALARM_EVENT** event) const;
    HRESULT AllocEvent(long handle, ALARM_EVENT** event);
    HRESULT AddEvent(long handle, ALARM_EVENT* event);
    HRESULT DeleteEvent(long handle, long index);
    HRESULT ClearEvents(long handle);

    // A descriptor array has room for this many texts, whatever its list
    // (16, or 20 for the sources).
    static constexpr int kSlots = 20;

private:
    struct RuleList {
        std::vector<ALARM_RULE*> items;
    };
    struct EventList {
        std::vector<ALARM_EVENT*> items;
    };

    AlarmModel();

    // ---- The store ----
    ALARM_RULE* NewRule();
    ALARM_EVENT* NewEvent(std::size_t maskSize);
    EventList* NewEventList();
    const char** NewSlots();
    RuleList* FindRuleList(long handle) const;
    EventList* FindEventList(long handle) const;
    bool Owns(const ALARM_RULE* rule) const { return rules_.count(rule) != 0; }
    bool Owns(const ALARM_EVENT* event) const { return events_.count(event) != 0; }
    bool OwnsSlots(const char* const* texts) const { return slotArrays_.count(texts) != 0; }

    // Fills a descriptor list from a list text (cut to 1023 bytes, split at
    // commas, empty items dropped, at most `capacity` texts); the words, one
    // per slot. A null text leaves the list as it was.
    std::vector<std::string> ParseList(const char* text, std::span<const alarm::Word> table, int capacity,
                                       const char**& texts, int32_t& count);
    // The text a slot shows for a word.
    const char* SlotText(const std::string& word, std::span<const alarm::Word> table);

    // ---- Reading (AlarmTree.cpp, AlarmSenders.cpp) ----
    void ReadSenders(TiXmlElement* configuration);
    void ReadInputs(TiXmlElement* section);
    void ReadOutputs(TiXmlElement* section);
    ALARM_RULE* ReadRule(TiXmlElement* element, TiXmlDocument& document, int apiVersion);
    void ReadTrigger(RULE_TRIGGER& trigger, TiXmlElement* element);
    void ReadActions(ACTION_CONFIG& actions, TiXmlElement* element);
    void ReadEvents(ALARM_RULE& rule, TiXmlElement* list, EventList& events, TiXmlDocument& document, int apiVersion);
    // The word a rule's source position stands for: below 7.00 the fixed
    // list of the version names the sources, from 7.00 the rule's own list.
    std::string SourceWord(const ALARM_RULE& rule, int position, int apiVersion) const;
    // A descriptor list's words joined by commas; empty for an array the
    // model did not make.
    std::string JoinWords(const char* const* texts, int count, std::span<const alarm::Word> table) const;
    // The word of one slot, or null when the slot is not there.
    const char* SlotWord(const char* const* texts, int count, int position, std::span<const alarm::Word> table) const;

    // ---- Writing ----
    void WriteSenders(TiXmlElement* configuration) const;
    void WriteRule(const ALARM_RULE& rule, TiXmlElement* element, int apiVersion) const;
    void WriteEvents(const ALARM_RULE& rule, TiXmlElement* list, int apiVersion) const;
    // The text of an event's motion mask, bounded by its buffer.
    std::string MaskText(const ALARM_EVENT& event) const;

    _ALARM record_{};
    RuleList ruleList_;
    std::vector<std::unique_ptr<ALARM_RULE>> ruleStore_;
    std::vector<std::unique_ptr<ALARM_EVENT>> eventStore_;
    std::vector<std::unique_ptr<EventList>> listStore_;
    std::vector<std::unique_ptr<const char*[]>> slotStore_;
    std::vector<std::unique_ptr<char[]>> maskStore_;
    std::vector<std::unique_ptr<DI_SET[]>> inputStore_;
    std::vector<std::unique_ptr<DO_SET[]>> outputStore_;
    std::deque<std::string> wordStore_;  // words the tables lack, shown as themselves
    std::unordered_set<const ALARM_RULE*> rules_;
    std::unordered_set<const ALARM_EVENT*> events_;
    std::unordered_map<long, EventList*> eventLists_;
    std::unordered_map<const char*, std::size_t> maskSizes_;
    std::unordered_set<const char* const*> slotArrays_;
    std::unordered_map<const void*, int> setRooms_;  // input and output arrays and their room
};

}  // namespace tovik::setup
