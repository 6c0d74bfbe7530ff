// The alarm model's store, its members and the walk over the "alarm"
// elements; the rules' tree form is in AlarmTree.cpp, the senders' in
// AlarmSenders.cpp.
#include "tovik/setup/AlarmModel.h"

#include <cstring>

#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"

namespace tovik::setup {

namespace {

using alarm::kListSlots;
using alarm::kMaxListText;
using alarm::kSourceSlots;
// A new event's mask: 300 characters and the terminator.
constexpr std::size_t kNewMaskSize = 301;

constexpr const char* kTypeSetList = "supervision\\dvrinfo\\type_set_list";

// The handle is the list's address as a number, so long must be as wide as a pointer. Handles
// coming back are only compared or looked up, never cast back to a pointer.
template <class T>
long HandleOf(T* list) {
    return reinterpret_cast<long>(list);
}

// The sign is checked before the cast, which would turn a negative index into a huge unsigned one.
// An empty list accepts no index.
bool InList(long index, std::size_t size) { return index >= 0 && static_cast<unsigned long>(index) < size; }

}  // namespace

// The published handle is the address of a member, so the model must stay where it was built; this
// is why it is held by unique_ptr and cannot be copied.
AlarmModel::AlarmModel() { record_.RuleSetData = HandleOf(&ruleList_); }

AlarmModel::~AlarmModel() = default;

std::unique_ptr<AlarmModel> AlarmModel::Empty() { return std::unique_ptr<AlarmModel>(new AlarmModel()); }

// There is no failure result: a document without the expected elements yields an empty model, not
// null.
std::unique_ptr<AlarmModel> AlarmModel::Load(TiXmlDocument& document, int apiVersion) {
    std::unique_ptr<AlarmModel> model = Empty();
    model->LoadNodes(document, apiVersion);
    return model;
}

void AlarmModel::LoadNodes(TiXmlDocument& document, int apiVersion) {
    TiXmlElement* dvrinfo = XmlFindElement("supervision\\dvrinfo", &document);
    if (!dvrinfo) return;
    for (TiXmlElement* alarm = dvrinfo->FirstChildElement("alarm"); alarm; alarm = alarm->NextSiblingElement("alarm")) {
        for (TiXmlElement* child = alarm->FirstChildElement(); child; child = child->NextSiblingElement()) {
            // Rules are appended in document order, and that order gives the indexes RuleAt uses.
            // Children with other names are passed over.
            if (std::strcmp(child->Value(), "rule_set_list") == 0)
                ruleList_.items.push_back(ReadRule(child, document, apiVersion));
            else if (std::strcmp(child->Value(), "configuration") == 0)
                ReadSenders(child);
        }
    }
}

void AlarmModel::Rebuild(TiXmlDocument& document, int apiVersion) const {
    TiXmlElement* dvrinfo = XmlFindElement("supervision\\dvrinfo", &document);
    if (!dvrinfo) return;
    for (TiXmlElement* alarm = dvrinfo->FirstChildElement("alarm"); alarm; alarm = alarm->NextSiblingElement("alarm")) {
        // Clear deletes the child elements but leaves the attributes of the alarm element itself.
        // LinkEndChild then takes ownership of each new element, so nothing here deletes them.
        alarm->Clear();
        WriteSenders(alarm->LinkEndChild(new TiXmlElement("configuration"))->ToElement());
        for (const ALARM_RULE* rule : ruleList_.items)
            WriteRule(*rule, alarm->LinkEndChild(new TiXmlElement("rule_set_list"))->ToElement(), apiVersion);
    }
}

// ---- The store ----

ALARM_RULE* AlarmModel::NewRule() {
    // The store owns the record through a unique_ptr, so its address stays the same while the
    // vector grows. The rule gets an event list of its own at once, which lets events be added
    // before the rule joins the rule list.
    ruleStore_.push_back(std::make_unique<ALARM_RULE>());
    ALARM_RULE* rule = ruleStore_.back().get();
    rules_.insert(rule);
    EventList* events = NewEventList();
    rule->AlarmEventSet.AlarmEventData = HandleOf(events);
    return rule;
}

ALARM_EVENT* AlarmModel::NewEvent(std::size_t maskSize) {
    eventStore_.push_back(std::make_unique<ALARM_EVENT>());
    ALARM_EVENT* event = eventStore_.back().get();
    events_.insert(event);
    // With a size of 0 no buffer is made. Otherwise make_unique zero-fills it, so the mask starts
    // as an empty string. The size is kept in the model, keyed by the buffer's address, because
    // the record itself is open to the client.
    if (maskSize) {
        maskStore_.push_back(std::make_unique<char[]>(maskSize));
        event->MotionToPtz.MASK = maskStore_.back().get();
        maskSizes_[event->MotionToPtz.MASK] = maskSize;
    }
    return event;
}

AlarmModel::EventList* AlarmModel::NewEventList() {
    listStore_.push_back(std::make_unique<EventList>());
    EventList* list = listStore_.back().get();
    // Without this entry FindEventList would reject the handle, and every event member would
    // return E_INVALIDARG.
    eventLists_[HandleOf(list)] = list;
    return list;
}

const char** AlarmModel::NewSlots() {
    // The array starts with all slots null, so the slots past the filled ones can be told apart by
    // SlotWord.
    slotStore_.push_back(std::make_unique<const char*[]>(kSlots));
    const char** texts = slotStore_.back().get();
    slotArrays_.insert(texts);
    return texts;
}

// A model has just one rule list, so a comparison is enough. The const_cast lets the same lookup
// serve both the reading and the changing members.
AlarmModel::RuleList* AlarmModel::FindRuleList(long handle) const {
    return handle == HandleOf(&ruleList_) ? const_cast<RuleList*>(&ruleList_) : nullptr;
}

AlarmModel::EventList* AlarmModel::FindEventList(long handle) const {
    auto it = eventLists_.find(handle);
    return it == eventLists_.end() ? nullptr : it->second;
}

const char* AlarmModel::SlotText(const std::string& word, std::span<const alarm::Word> table) {
    if (const char* text = alarm::TextOfWord(word, table)) return text;
    // A deque is needed here: adding at its end leaves the existing strings in place, so the
    // c_str() pointers already put in slots stay valid. In a vector, growth could move short
    // strings and break them.
    return wordStore_.emplace_back(word).c_str();
}

std::vector<std::string> AlarmModel::ParseList(const char* text, std::span<const alarm::Word> table, int capacity,
                                               const char**& texts, int32_t& count) {
    std::vector<std::string> words;
    if (!text) return words;
    // A fresh array is made on each call; an earlier one stays in the store, so addresses a client
    // kept remain usable. The capacity must not exceed kSlots.
    texts = NewSlots();
    count = 0;
    const std::string cut = CutUtf8Text(text, kMaxListText);
    std::size_t start = 0;
    // For "a,,b" the first pass takes "a" and moves start to 2; there the comma is at start, so
    // the empty item is dropped; the last pass finds no comma, uses the end of the text and takes
    // "b". The count is then 2.
    while (start < cut.size() && count < capacity) {
        std::size_t comma = cut.find(',', start);
        if (comma == std::string::npos) comma = cut.size();
        if (comma > start) {
            words.push_back(cut.substr(start, comma - start));
            texts[count++] = SlotText(words.back(), table);
        }
        start = comma + 1;
    }
    return words;
}

const char* AlarmModel::SlotWord(const char* const* texts, int count, int position,
                                 std::span<const alarm::Word> table) const {
    // Ownership is checked first, so an array the model did not make is never read. The count
    // comes from a record the client can write, hence the second bound by kSlots.
    if (!OwnsSlots(texts) || position < 0 || position >= count || position >= kSlots || !texts[position])
        return nullptr;
    const char* word = alarm::WordOfText(texts[position], table);
    // A text the table does not know is returned as it stands, which is how words kept by SlotText
    // find their way back into the document.
    return word ? word : texts[position];
}

std::string AlarmModel::JoinWords(const char* const* texts, int count, std::span<const alarm::Word> table) const {
    std::string joined;
    if (!OwnsSlots(texts)) return joined;
    for (int i = 0; i < count && i < kSlots; ++i) {
        // The comma is written even when a slot has no word, so later words keep their position:
        // slots "a", null, "b" with count 3 give "a,,b". A count of 25 stops after 20 slots.
        if (i) joined += ',';
        if (const char* word = SlotWord(texts, count, i, table)) joined += word;
    }
    return joined;
}

// ---- The members ----

HRESULT AlarmModel::Size(long handle, long* size) const {
    if (!size) return E_POINTER;
    // One call serves both kinds of list; the handle alone decides which is measured.
    if (const RuleList* rules = FindRuleList(handle)) {
        *size = static_cast<long>(rules->items.size());
        return S_OK;
    }
    if (const EventList* events = FindEventList(handle)) {
        *size = static_cast<long>(events->items.size());
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT AlarmModel::RuleAt(long handle, long index, ALARM_RULE** rule) const {
    if (!rule) return E_POINTER;
    const RuleList* rules = FindRuleList(handle);
    if (!rules || !InList(index, rules->items.size())) return E_INVALIDARG;
    *rule = rules->items[static_cast<std::size_t>(index)];
    return S_OK;
}

// Makes a rule filled with choices and defaults but does not list it; AddRule does that. The
// output is written only at the end, so a refused call leaves it alone.
HRESULT AlarmModel::AllocRule(long handle, TiXmlDocument& document, int apiVersion, ALARM_RULE** out) {
    if (!out) return E_POINTER;
    const RuleList* rules = FindRuleList(handle);
    if (!rules) return E_INVALIDARG;
    ALARM_RULE* rule = NewRule();
    RULE_INFO& info = rule->RuleInfo;
    // One past the current count: with three rules the new one is number 4, which AddRule turns
    // into position 3 and appends.
    info.No = static_cast<int32_t>(rules->items.size() + 1);
    ParseList(alarm::kStatusList, alarm::kStatus, kListSlots, info.StatDesc, info.StatDescCount);
    info.StatusIndex = 1;

    using namespace alarm;
    // The version's built-in list goes first, and the document is asked only when there is none.
    // If both are missing, ParseList gets null and leaves the descriptor as it was. The source,
    // action and system event lists below follow the same pattern.
    const char* types = FixedTypeList(apiVersion);
    if (!types) types = XmlGetAttribute((std::string(kTypeSetList) + "\\type").c_str(), &document, "list");
    ParseList(types, kRuleTypes, kListSlots, info.TypeDesc, info.TypeDescCount);
    const char* properties = FixedTypeProperties(apiVersion);
    if (!properties)
        properties = XmlGetAttribute((std::string(kTypeSetList) + "\\type_list").c_str(), &document, "property");
    if (properties) {
        ParseList(properties, kProperties, kListSlots, info.TypeListProperty, info.TypeListPropertyCount);
    } else {
        // Without a property list each type gets the text for "w", so five types give five
        // entries. The types must be parsed first, since their count drives this loop, and
        // kListSlots keeps that count within the array.
        info.TypeListProperty = NewSlots();
        for (int i = 0; i < info.TypeDescCount; ++i) info.TypeListProperty[i] = TextOfWord("w", kProperties);
        info.TypeListPropertyCount = info.TypeDescCount;
    }

    RULE_TRIGGER& trigger = rule->Trigger;
    ParseList(kTriggerModeList, kTriggerModes, kListSlots, trigger.TriggerDesc, trigger.TriggerDescCount);
    trigger.Interval = 60;
    trigger.IntervalMin = 30;
    trigger.IntervalMax = 86400;
    trigger.IntervalStep = 1;

    ACTION_CONFIG& a = rule->ActionConfig;
    // Each call makes its own array although the texts are equal, so the seven actions share no
    // descriptor storage.
    ParseList(kStatusList, kStatus, kListSlots, a.EmailDesc, a.EmailDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.FtpDesc, a.FtpDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.SmsDesc, a.SmsDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.DialDesc, a.DialDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.PtzDesc, a.PtzDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.BeepDesc, a.BeepDescCount);
    ParseList(kStatusList, kStatus, kListSlots, a.PopupWindowDesc, a.PopupWindowDescCount);

    ALARM_EVENT_SET& set = rule->AlarmEventSet;
    const std::string lists = std::string(kTypeSetList) + "\\rule_type_list";
    const char* sources = FixedSourceList(apiVersion);
    if (!sources) sources = XmlGetAttribute(lists.c_str(), &document, "source_type_list");
    ParseList(sources, kSources, kSourceSlots, set.SourceDesc, set.SourceDescCount);
    const char* actions = FixedActionList(apiVersion);
    if (!actions) actions = XmlGetAttribute(lists.c_str(), &document, "action_type_list");
    ParseList(actions, kActions, kListSlots, set.ActionDesc, set.ActionDescCount);
    const char* systemEvents = FixedSystemEventList(apiVersion);
    if (!systemEvents) systemEvents = XmlGetAttribute(lists.c_str(), &document, "sys_event_list");
    ParseList(systemEvents, kSystemEvents, kListSlots, set.EventDesc, set.EventDescCount);

    *out = rule;
    return S_OK;
}

HRESULT AlarmModel::AddRule(long handle, ALARM_RULE* rule) {
    RuleList* rules = FindRuleList(handle);
    // Owns must come before the read of No, since an unknown pointer must not be followed. A
    // number below 1 would give no valid position.
    if (!rules || !Owns(rule) || rule->RuleInfo.No < 1) return E_INVALIDARG;
    // The number decides between replacing and appending: with five rules, number 3 replaces index
    // 2, while number 6 gives position 5 and is appended.
    const auto position = static_cast<std::size_t>(rule->RuleInfo.No - 1);
    // The rule it replaces stays in the store: the editor still holds it.
    if (position >= rules->items.size()) rules->items.push_back(rule);
    else rules->items[position] = rule;
    return S_OK;
}

HRESULT AlarmModel::DeleteRule(long handle, long index) {
    RuleList* rules = FindRuleList(handle);
    if (!rules || !InList(index, rules->items.size())) return E_INVALIDARG;
    const auto at = static_cast<std::size_t>(index);
    // Later rules move down one number so that No stays in step with the position AddRule derives
    // from it: deleting index 1 of rules 1, 2, 3, 4 turns 3 and 4 into 2 and 3. The removed rule
    // keeps its number and stays in the store.
    for (std::size_t i = at + 1; i < rules->items.size(); ++i) --rules->items[i]->RuleInfo.No;
    rules->items.erase(rules->items.begin() + static_cast<std::ptrdiff_t>(at));
    return S_OK;
}

HRESULT AlarmModel::CloneRule(ALARM_RULE* source, ALARM_RULE* dest) {
    if (!Owns(source) || !Owns(dest)) return E_INVALIDARG;
    // Both event lists are looked up before anything is copied, so a bad handle leaves dest
    // unchanged.
    const EventList* from = FindEventList(source->AlarmEventSet.AlarmEventData);
    EventList* to = FindEventList(dest->AlarmEventSet.AlarmEventData);
    if (!from || !to) return E_INVALIDARG;
    const RULE_INFO& si = source->RuleInfo;
    RULE_INFO& di = dest->RuleInfo;
    // With the number copied, passing the clone to AddRule replaces the source at its position
    // instead of appending. Descriptor arrays are not copied; dest keeps its own.
    di.No = si.No;
    std::memcpy(di.RuleName, si.RuleName, sizeof di.RuleName);
    di.StatusIndex = si.StatusIndex;
    di.TypeIndex = si.TypeIndex;
    dest->Trigger.StatusIndex = source->Trigger.StatusIndex;
    dest->Trigger.Interval = source->Trigger.Interval;
    const ACTION_CONFIG& s = source->ActionConfig;
    ACTION_CONFIG& d = dest->ActionConfig;
    std::memcpy(d.EmailMotion, s.EmailMotion, sizeof d.EmailMotion);
    d.EmailStatus = s.EmailStatus;
    std::memcpy(d.SmsTo, s.SmsTo, sizeof d.SmsTo);
    std::memcpy(d.SmsContent, s.SmsContent, sizeof d.SmsContent);
    d.SmsStatus = s.SmsStatus;
    std::memcpy(d.DialerTo, s.DialerTo, sizeof d.DialerTo);
    d.DialStatus = s.DialStatus;
    std::memcpy(d.FtpUploadDir, s.FtpUploadDir, sizeof d.FtpUploadDir);
    d.FtpStatus = s.FtpStatus;
    std::memcpy(d.PopupwindowContent, s.PopupwindowContent, sizeof d.PopupwindowContent);
    d.PopupWindowStatus = s.PopupWindowStatus;
    d.PtzCamera = s.PtzCamera;
    d.PtzPresetId = s.PtzPresetId;
    d.PtzStatus = s.PtzStatus;
    d.BeepDuration = s.BeepDuration;
    d.BeepStatus = s.BeepStatus;
    // Both rules refer to the same event records from here.
    if (to != from) to->items = from->items;
    // The lists stay separate although their records are shared: editing an event shows in both
    // rules, while adding or deleting one afterwards affects only the list named by the handle.
    return S_OK;
}

// Hands out the stored record itself, not a copy, so what the client writes there is what a later
// Rebuild works from.
HRESULT AlarmModel::EventAt(long handle, long index, ALARM_EVENT** event) const {
    if (!event) return E_POINTER;
    const EventList* events = FindEventList(handle);
    if (!events || !InList(index, events->items.size())) return E_INVALIDARG;
    *event = events->items[static_cast<std::size_t>(index)];
    return S_OK;
}

HRESULT AlarmModel::AllocEvent(long handle, ALARM_EVENT** out) {
    if (!out) return E_POINTER;
    const EventList* events = FindEventList(handle);
    if (!events) return E_INVALIDARG;
    ALARM_EVENT* event = NewEvent(kNewMaskSize);
    // The number follows the current list size, and the event is not listed until AddEvent. Two
    // events allocated before either is added therefore get the same number.
    event->No = static_cast<int32_t>(events->items.size() + 1);
    *out = event;
    return S_OK;
}

HRESULT AlarmModel::AddEvent(long handle, ALARM_EVENT* event) {
    EventList* events = FindEventList(handle);
    if (!events || !Owns(event)) return E_INVALIDARG;
    // Unlike AddRule this ignores No and appends, so adding the same event twice lists it twice.
    events->items.push_back(event);
    return S_OK;
}

HRESULT AlarmModel::DeleteEvent(long handle, long index) {
    EventList* events = FindEventList(handle);
    if (!events || !InList(index, events->items.size())) return E_INVALIDARG;
    // Only the pointer leaves the list. The record stays in the store, since a cloned rule may
    // still list it, and the remaining events keep their numbers.
    events->items.erase(events->items.begin() + static_cast<std::ptrdiff_t>(index));
    return S_OK;
}

HRESULT AlarmModel::ClearEvents(long handle) {
    EventList* events = FindEventList(handle);
    if (!events) return E_INVALIDARG;
    // The rule's handle stays valid for the emptied list, and another rule sharing these events
    // still has them.
    events->items.clear();
    return S_OK;
}

}  // namespace tovik::setup
