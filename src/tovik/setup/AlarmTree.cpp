// The alarm rules of generation 4 in the tree: one "rule_set_list" per rule
// with its trigger, its own action settings and its events in one of five
// forms, read at Load and written back at Save.
#include <algorithm>
#include <climits>
#include <cstring>

#include "tovik/setup/AlarmModel.h"
#include "tovik/setup/FixedText.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"

namespace tovik::setup {

namespace {

using namespace alarm;

// The API versions that move the lists: below 6.21 a rule carries its own
// type list, below 6.30 it is written back with it (6.01 to 6.29 with the
// properties too), up to 6.20 with the PTZ action, and below 7.00 the
// source, action and system-event lists are the rule's own.
constexpr int kDeviceTypesVersion = 621;
constexpr int kRuleTypesWrittenBelow = 630;
constexpr int kPropertiesWrittenFrom = 601;
constexpr int kPtzWrittenUpTo = 620;
constexpr int kDeviceListsVersion = 700;

// The doubled backslashes are C++ escapes; the paths themselves hold single ones between the
// element names. ReadRule uses the first two from version 621 on, ReadEvents the third from
// version 700 on.
constexpr const char* kTypePath = "supervision\\dvrinfo\\type_set_list\\type";
constexpr const char* kTypeListPath = "supervision\\dvrinfo\\type_set_list\\type_list";
constexpr const char* kRuleTypeListPath = "supervision\\dvrinfo\\type_set_list\\rule_type_list";

// The monitors a camera can be called to, as the call forms name them, and
// their actions.
constexpr const char* kMonitors[] = {"M", "Q1", "Q2", "Q3", "Q4"};
// Must equal the number of names in kMonitors, since the loops below use it to index that array
// and the per-monitor rows.
constexpr int kMonitorCount = 5;
// Monitor m stands for action kFirstCallAction + m, so the call actions must follow one another in
// the order of kMonitors. "Q2" at position 2 is the first call action plus 2.
constexpr int kFirstCallAction = ACTION_TYPE_CALL_MAIN_MONITOR;

// The DI call form keeps at most 16 inputs and cameras 0 to 63.
constexpr int kCallInputs = 16;
constexpr int kCallCameras = 64;

// For fields that are replaced whether or not the attribute is there. ReadNumber is the variant
// that leaves a field alone when the attribute is missing.
int Number(const TiXmlElement* e, const char* name) { return ReadDecimal(e->Attribute(name)); }

void ReadNumber(const TiXmlElement* e, const char* name, int32_t& field) {
    if (const char* text = e->Attribute(name)) field = ReadDecimal(text);
}

// Gives the first match when a word occurs twice, and -1 for a null or unlisted word. ReadRule
// raises that -1 to 0, the first entry.
int Position(const std::vector<std::string>& words, const char* word) {
    if (!word) return -1;
    auto it = std::find(words.begin(), words.end(), word);
    return it == words.end() ? -1 : static_cast<int>(it - words.begin());
}

// A missing or unknown "enable" leaves the field as it was, so the value set when the rule was
// made stays in force.
void ReadStatus(const TiXmlElement* e, int32_t& field) {
    const char* word = e->Attribute("enable");
    const int position = word ? PositionOfWord(word, kStatus) : -1;
    if (position >= 0) field = position;
}

TiXmlElement* AppendRuleChild(TiXmlElement* parent, const char* name) {
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// Exactly 1 counts as enabled; 0, -1 or 7 are all written as "disable", so a status out of range
// still gives a valid word.
const char* StatusWord(int32_t status) { return status == 1 ? "enable" : "disable"; }

template <std::size_t N>
void WriteRuleText(TiXmlElement* e, const char* name, const char (&field)[N]) {
    e->SetAttribute(name, TextOfField(field).c_str());
}

// An action outside the table gives an empty string and not null, so the result can go straight
// into SetAttribute.
const char* ActionWord(int32_t action) {
    return action >= 0 && static_cast<std::size_t>(action) < kActions.size() ? kActions[action].word : "";
}

// The pieces of a comma list, empty ones dropped.
std::vector<std::string> Pieces(const char* text) {
    std::vector<std::string> pieces;
    // A null text is treated as an empty one and gives no pieces. The text is cut to kMaxListText
    // before splitting, so an overlong list loses its end.
    const std::string cut = CutUtf8Text(text ? text : "", kMaxListText);
    std::size_t start = 0;
    while (start < cut.size()) {
        std::size_t comma = cut.find(',', start);
        // The last piece has no comma behind it and ends with the text; `start` then passes the
        // end and stops the loop. For "3,,12," the commas are found at 1, 2 and 5, which gives
        // "3", nothing, and "12".
        if (comma == std::string::npos) comma = cut.size();
        if (comma > start) pieces.push_back(cut.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

}  // namespace

// Turns a position in the rule's source list into the word used in the tree. ReadEvents compares
// against it and WriteEvents writes it, so both directions agree for the same version and list.
std::string AlarmModel::SourceWord(const ALARM_RULE& rule, int position, int apiVersion) const {
    const ALARM_EVENT_SET& set = rule.AlarmEventSet;
    // The stored count is capped at kSlots, so a larger count does not lead past the slot array. A
    // position outside the list gives an empty word.
    if (position < 0 || position >= std::min(set.SourceDescCount, kSlots)) return {};
    // Below version 700 the word depends on the version and the position alone; the rule's own
    // list limits the position but does not supply the word.
    if (apiVersion < kDeviceListsVersion) {
        const char* word = FixedSourceWord(apiVersion, position);
        return word ? word : "";
    }
    const char* word = SlotWord(set.SourceDesc, set.SourceDescCount, position, kSources);
    return word ? word : "";
}

// Fills a new rule from its element: first the attributes and lists, then the children. From
// version 621 on the type list and from version 700 on the event lists come from elsewhere in the
// document, which is why it is passed along.
ALARM_RULE* AlarmModel::ReadRule(TiXmlElement* element, TiXmlDocument& document, int apiVersion) {
    ALARM_RULE* rule = NewRule();
    RULE_INFO& info = rule->RuleInfo;
    info.No = Number(element, "no");
    CopyText(info.RuleName, element->Attribute("desc"));
    if (const char* list = element->Attribute("stat_list")) {
        const auto words = ParseList(list, kStatus, kListSlots, info.StatDesc, info.StatDescCount);
        // The status is a position in the list that came with the rule. A missing or unlisted word
        // falls back to 0, while a rule without any list keeps the status it was made with.
        info.StatusIndex = std::max(0, Position(words, element->Attribute("stat")));
    }
    const bool ownTypes = apiVersion < kDeviceTypesVersion;
    const char* types = ownTypes ? element->Attribute("type_list") : XmlGetAttribute(kTypePath, &document, "list");
    if (types) {
        const auto words = ParseList(types, kRuleTypes, kListSlots, info.TypeDesc, info.TypeDescCount);
        // The type is a position in the list just parsed, so the list has to be read first. An
        // unlisted type becomes 0 and the rule then counts as one of the first type.
        info.TypeIndex = std::max(0, Position(words, element->Attribute("type")));
    }
    const char* properties =
        ownTypes ? element->Attribute("type_list_property") : XmlGetAttribute(kTypeListPath, &document, "property");
    if (properties) {
        ParseList(properties, kProperties, kListSlots, info.TypeListProperty, info.TypeListPropertyCount);
    } else {
        // Without a property list each type gets the text of property "w", and the two counts are
        // kept equal: three types give three properties.
        info.TypeListProperty = NewSlots();
        for (int i = 0; i < info.TypeDescCount; ++i) info.TypeListProperty[i] = TextOfWord("w", kProperties);
        info.TypeListPropertyCount = info.TypeDescCount;
    }

    // ReadEvents appends to this list through a reference, so NewRule must have made one that
    // FindEventList knows.
    EventList* events = FindEventList(rule->AlarmEventSet.AlarmEventData);
    // The children may come in any order, and other names are passed over. The type has to be
    // settled before this loop, because ReadEvents chooses the form of the events from it.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string_view name = child->Value();
        if (name == "trigger") ReadTrigger(rule->Trigger, child);
        else if (name == "action_config") ReadActions(rule->ActionConfig, child);
        else if (name == "rule_list") ReadEvents(*rule, child, *events, document, apiVersion);
    }
    return rule;
}

void AlarmModel::ReadTrigger(RULE_TRIGGER& t, TiXmlElement* e) {
    if (const char* mode = e->Attribute("mode")) {
        const int position = PositionOfWord(mode, kTriggerModes);
        // An unknown mode keeps the old value, whereas the numbers below are replaced in any case.
        if (position >= 0) t.StatusIndex = position;
    }
    t.Interval = Number(e, "interval");
    t.IntervalMaxCount = Number(e, "max_count");
    ParseList(e->Attribute("mode_list"), kTriggerModes, kListSlots, t.TriggerDesc, t.TriggerDescCount);
    t.IntervalMin = Number(e, "interval_min");
    t.IntervalMax = Number(e, "interval_max");
    t.IntervalDefault = Number(e, "interval_default");
    t.IntervalStep = Number(e, "interval_step");
}

void AlarmModel::ReadActions(ACTION_CONFIG& a, TiXmlElement* config) {
    for (TiXmlElement* e = config->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string_view name = e->Value();
        // The action elements handled here share this attribute name, so it is fetched once; each
        // branch parses it into its own slots.
        const char* list = e->Attribute("enable_list");
        if (name == "email") {
            ReadStatus(e, a.EmailStatus);
            // A row reaches CopyText as a pointer, so its size is given by hand. WriteRule reads
            // the rows with the same 128, and both must change together with the field. A missing
            // address is passed as an empty text.
            CopyText(a.EmailMotion[0], 128, e->Attribute("mailto1") ? e->Attribute("mailto1") : "");
            CopyText(a.EmailMotion[1], 128, e->Attribute("mailto2") ? e->Attribute("mailto2") : "");
            CopyText(a.EmailMotion[2], 128, e->Attribute("mailto3") ? e->Attribute("mailto3") : "");
            ParseList(list, kStatus, kListSlots, a.EmailDesc, a.EmailDescCount);
        } else if (name == "ftp") {
            ReadStatus(e, a.FtpStatus);
            CopyText(a.FtpUploadDir, e->Attribute("upload_dir"));
            ParseList(list, kStatus, kListSlots, a.FtpDesc, a.FtpDescCount);
        } else if (name == "sms") {
            ReadStatus(e, a.SmsStatus);
            for (int i = 0; i < 3; ++i) {
                // The numbering in the tree starts at 1, so row 0 belongs to "smsto1". The built
                // name is needed for the lookup alone; the returned text belongs to the element
                // and outlives it.
                const char* to = e->Attribute(("smsto" + std::to_string(i + 1)).c_str());
                CopyText(a.SmsTo[i], 128, to ? to : "");
            }
            CopyText(a.SmsContent, e->Attribute("content"));
            ParseList(list, kStatus, kListSlots, a.SmsDesc, a.SmsDescCount);
        } else if (name == "voicedialer") {
            ReadStatus(e, a.DialStatus);
            for (int i = 0; i < 3; ++i) {
                const char* to = e->Attribute(("voicedialerto" + std::to_string(i + 1)).c_str());
                CopyText(a.DialerTo[i], 128, to ? to : "");
            }
            ParseList(list, kStatus, kListSlots, a.DialDesc, a.DialDescCount);
        } else if (name == "ptz") {
            // Read at every version, although WriteRule puts the PTZ action back for versions up
            // to 620 only.
            ReadStatus(e, a.PtzStatus);
            a.PtzCamera = Number(e, "camera");
            a.PtzPresetId = Number(e, "preset_id");
            ParseList(list, kStatus, kListSlots, a.PtzDesc, a.PtzDescCount);
        } else if (name == "beep") {
            ReadStatus(e, a.BeepStatus);
            a.BeepDuration = Number(e, "duration");
            a.BeepMin = Number(e, "duration_min");
            a.BeepMax = Number(e, "duration_max");
            a.BeepStep = Number(e, "duration_step");
            ParseList(list, kStatus, kListSlots, a.BeepDesc, a.BeepDescCount);
        } else if (name == "popupwindow") {
            ReadStatus(e, a.PopupWindowStatus);
            CopyText(a.PopupwindowContent, e->Attribute("content"));
            ParseList(list, kStatus, kListSlots, a.PopupWindowDesc, a.PopupWindowDescCount);
        }
    }
}

// Loads the lists that events refer to, then turns the child elements into events in the form that
// belongs to the rule's type. The lists must come first, since source words are resolved to
// positions in them.
void AlarmModel::ReadEvents(ALARM_RULE& rule, TiXmlElement* list, EventList& events, TiXmlDocument& document,
                            int apiVersion) {
    ALARM_EVENT_SET& set = rule.AlarmEventSet;
    const bool own = apiVersion < kDeviceListsVersion;
    // From version 700 on the lists are shared by the rules and stand in one place of the
    // document. When that element is missing, the set keeps the lists it already has.
    TiXmlElement* lists = own ? list : XmlFindElement(kRuleTypeListPath, &document);
    if (lists) {
        ParseList(lists->Attribute("source_type_list"), kSources, kSourceSlots, set.SourceDesc, set.SourceDescCount);
        ParseList(lists->Attribute("action_type_list"), kActions, kListSlots, set.ActionDesc, set.ActionDescCount);
        ParseList(lists->Attribute("sys_event_list"), kSystemEvents, kListSlots, set.EventDesc, set.EventDescCount);
    }
    const int sources = std::clamp(set.SourceDescCount, 0, kSlots);
    // This count is used to index kActions, so it may not exceed that table, however long the
    // rule's own list is.
    const int actions = std::clamp(set.ActionDescCount, 0, static_cast<int>(kActions.size()));
    auto readSource = [&](const TiXmlElement* e, ALARM_EVENT& event) {
        if (const char* word = e->Attribute("source_type")) {
            for (int i = 0; i < sources; ++i) {
                // The comparison uses the word for this version, as WriteEvents will write it. A
                // word without a match leaves SourceIndex as NewEvent set it, and the argument is
                // still read.
                if (SourceWord(rule, i, apiVersion) == word) {
                    event.SourceIndex = i;
                    break;
                }
            }
        }
        ReadNumber(e, "source_arg", event.SourceArg);
    };
    auto readAction = [&](const TiXmlElement* e, ALARM_EVENT& event) {
        if (const char* word = e->Attribute("action_type")) {
            for (int v = 0; v < actions; ++v) {
                // ActionIndex is a position in the fixed table, which ActionWord uses on the way
                // back. The list contributes its length alone: with 3 actions in it, the first
                // three table rows can match.
                if (std::strcmp(kActions[v].word, word) == 0) {
                    event.ActionIndex = v;
                    break;
                }
            }
        }
        ReadNumber(e, "action_arg", event.ActionArg);
    };
    auto readPtz = [&](const TiXmlElement* e, DI_TO_PTZ& ptz, ALARM_EVENT& event) {
        // The camera goes into the event's general action argument and not into the PTZ block; the
        // writer fetches it from there.
        ReadNumber(e, "cam", event.ActionArg);
        ReadNumber(e, "preset_point", ptz.PresetPoint);
        ReadNumber(e, "duration", ptz.duration);
        ReadNumber(e, "return_position", ptz.ReturnPosition);
        ReadNumber(e, "autopan", ptz.AutoPan);
    };
    // The position of a source's display text in the rule's list; -1 when
    // the rule offers no such source.
    auto sourcePosition = [&](const char* text) {
        // The slots are read only when the model owns them, and empty slots are skipped. The match
        // is on the display text kept in the list, not on the word from the tree.
        if (!OwnsSlots(set.SourceDesc)) return -1;
        for (int i = 0; i < sources; ++i) {
            if (set.SourceDesc[i] && std::strcmp(set.SourceDesc[i], text) == 0) return i;
        }
        return -1;
    };

    const RULE_INFO& info = rule.RuleInfo;
    // The type text is used only if its slots belong to the model and the index lies within both
    // the count and kSlots. Otherwise the events are treated as generic. WriteEvents repeats this
    // test and must stay in step, or events would be written in another form than they were read.
    const char* type = OwnsSlots(info.TypeDesc) && info.TypeIndex >= 0 &&
                               info.TypeIndex < std::min(info.TypeDescCount, kSlots)
                           ? info.TypeDesc[info.TypeIndex]
                           : nullptr;
    const EventForm form = type ? FormOfType(type) : EventForm::Generic;
    switch (form) {
    case EventForm::Generic:
        for (TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            ALARM_EVENT* event = NewEvent(0);
            ReadNumber(e, "no", event->No);
            readSource(e, *event);
            readAction(e, *event);
            events.items.push_back(event);
        }
        break;
    case EventForm::MotionPtz:
    case EventForm::DiPtz:
        for (TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* mask = form == EventForm::MotionPtz ? e->Attribute("mask") : nullptr;
            // The size includes the closing zero, so a mask of 4 characters asks for 5 bytes and
            // the copy below brings the zero along. Without a mask the event is made with size 0.
            ALARM_EVENT* event = NewEvent(mask ? std::strlen(mask) + 1 : 0);
            if (mask) std::memcpy(event->MotionToPtz.MASK, mask, std::strlen(mask) + 1);
            readSource(e, *event);
            readAction(e, *event);
            // The two forms keep their PTZ values in different members. WriteEvents picks the
            // member by the same test on the form.
            readPtz(e, form == EventForm::MotionPtz ? event->MotionToPtz.PtzInfo : event->DiToPtz, *event);
            events.items.push_back(event);
        }
        break;
    case EventForm::DiCall: {
        const int p = sourcePosition("DI");
        // A rule that does not offer this source gets no call events, since they would have no
        // valid SourceIndex.
        if (p < 0) break;
        for (TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const int input = Number(e, "di_no");
            const int duration = Number(e, "duration");
            // One element becomes one event per monitor it names, with input and duration repeated
            // in each. An element with di_no 3, M 5 and Q2 7 gives two events for input 3: the
            // first call action with camera 5, and the one two further on with camera 7.
            for (int m = 0; m < kMonitorCount; ++m) {
                const char* camera = e->Attribute(kMonitors[m]);
                if (!camera) continue;
                ALARM_EVENT* event = NewEvent(0);
                event->SourceIndex = p;
                event->SourceArg = input;
                event->ActionIndex = kFirstCallAction + m;
                event->ActionArg = ReadDecimal(camera);
                event->CallMonitor.duration = duration;
                events.items.push_back(event);
            }
        }
        break;
    }
    case EventForm::MotionCall: {
        const int p = sourcePosition("Camera Motion");
        // This form has a single element for the whole rule, with a camera list per monitor, so
        // later children are not looked at.
        TiXmlElement* e = list->FirstChildElement();
        if (p < 0 || !e) break;
        const int duration = Number(e, "duration");
        for (int m = 0; m < kMonitorCount; ++m) {
            for (const std::string& piece : Pieces(e->Attribute(kMonitors[m]))) {
                ALARM_EVENT* event = NewEvent(0);
                event->SourceIndex = p;
                // The camera whose motion triggers the event is also the camera that is shown, so
                // both arguments get the same number. An M of "1,4" gives two events, one with 1
                // in both and one with 4 in both.
                event->SourceArg = event->ActionArg = ReadDecimal(std::string_view(piece));
                event->ActionIndex = kFirstCallAction + m;
                event->CallMonitor.duration = duration;
                events.items.push_back(event);
            }
        }
        break;
    }
    }
}

std::string AlarmModel::MaskText(const ALARM_EVENT& event) const {
    const char* mask = event.MotionToPtz.MASK;
    auto it = mask ? maskSizes_.find(mask) : maskSizes_.end();
    // A mask the model did not make has no size to trust.
    if (it == maskSizes_.end()) return {};
    // The search for the closing zero stops at the recorded size, so a mask that was overwritten
    // without one is not read past its buffer.
    return std::string(mask, strnlen(mask, it->second));
}

// Writes a rule into an element that should still be empty, as children are appended and not
// replaced. The lists that go with it depend on the version, following the same limits that
// ReadRule and ReadEvents use for the type and event lists, apart from the wider range for types.
void AlarmModel::WriteRule(const ALARM_RULE& rule, TiXmlElement* e, int apiVersion) const {
    const RULE_INFO& info = rule.RuleInfo;
    e->SetAttribute("no", info.No);
    WriteRuleText(e, "desc", info.RuleName);
    e->SetAttribute("stat", StatusWord(info.StatusIndex));
    const char* type = SlotWord(info.TypeDesc, info.TypeDescCount, info.TypeIndex, kRuleTypes);
    // A type that cannot be resolved is written as an empty text, so the attribute is present
    // either way.
    e->SetAttribute("type", type ? type : "");
    e->SetAttribute("stat_list", kStatusList);
    // Version 600 gets the type list alone, 610 the list and its properties, and 630 neither.
    // Versions 621 to 629 still get both, although ReadRule takes them from the document there.
    if (apiVersion < kRuleTypesWrittenBelow) {
        e->SetAttribute("type_list", JoinWords(info.TypeDesc, info.TypeDescCount, kRuleTypes).c_str());
        if (apiVersion >= kPropertiesWrittenFrom)
            e->SetAttribute("type_list_property",
                            JoinWords(info.TypeListProperty, info.TypeListPropertyCount, kProperties).c_str());
    }

    const RULE_TRIGGER& t = rule.Trigger;
    TiXmlElement* trigger = AppendRuleChild(e, "trigger");
    // Any status other than 1 is written as "level", so an index out of range still gives a valid
    // mode.
    trigger->SetAttribute("mode", t.StatusIndex == 1 ? "edge" : "level");
    trigger->SetAttribute("interval", t.Interval);
    trigger->SetAttribute("max_count", t.IntervalMaxCount);
    trigger->SetAttribute("mode_list", kTriggerModeList);
    trigger->SetAttribute("interval_min", t.IntervalMin);
    trigger->SetAttribute("interval_max", t.IntervalMax);
    trigger->SetAttribute("interval_default", t.IntervalDefault);
    trigger->SetAttribute("interval_step", t.IntervalStep);

    const ACTION_CONFIG& a = rule.ActionConfig;
    TiXmlElement* config = AppendRuleChild(e, "action_config");
    TiXmlElement* email = AppendRuleChild(config, "email");
    email->SetAttribute("enable", StatusWord(a.EmailStatus));
    for (int i = 0; i < 3; ++i)
        email->SetAttribute(("mailto" + std::to_string(i + 1)).c_str(), TextOfField(a.EmailMotion[i], 128).c_str());
    email->SetAttribute("enable_list", kStatusList);
    TiXmlElement* ftp = AppendRuleChild(config, "ftp");
    ftp->SetAttribute("enable", StatusWord(a.FtpStatus));
    WriteRuleText(ftp, "upload_dir", a.FtpUploadDir);
    ftp->SetAttribute("enable_list", kStatusList);
    TiXmlElement* sms = AppendRuleChild(config, "sms");
    sms->SetAttribute("enable", StatusWord(a.SmsStatus));
    for (int i = 0; i < 3; ++i)
        sms->SetAttribute(("smsto" + std::to_string(i + 1)).c_str(), TextOfField(a.SmsTo[i], 128).c_str());
    WriteRuleText(sms, "content", a.SmsContent);
    sms->SetAttribute("enable_list", kStatusList);
    TiXmlElement* dialer = AppendRuleChild(config, "voicedialer");
    dialer->SetAttribute("enable", StatusWord(a.DialStatus));
    for (int i = 0; i < 3; ++i)
        dialer->SetAttribute(("voicedialerto" + std::to_string(i + 1)).c_str(), TextOfField(a.DialerTo[i], 128).c_str());
    dialer->SetAttribute("enable_list", kStatusList);
    if (apiVersion <= kPtzWrittenUpTo) {
        TiXmlElement* ptz = AppendRuleChild(config, "ptz");
        ptz->SetAttribute("enable", StatusWord(a.PtzStatus));
        ptz->SetAttribute("camera", a.PtzCamera);
        ptz->SetAttribute("preset_id", a.PtzPresetId);
        ptz->SetAttribute("enable_list", kStatusList);
    }
    TiXmlElement* beep = AppendRuleChild(config, "beep");
    beep->SetAttribute("enable", StatusWord(a.BeepStatus));
    beep->SetAttribute("duration", a.BeepDuration);
    beep->SetAttribute("enable_list", kStatusList);
    beep->SetAttribute("duration_min", a.BeepMin);
    beep->SetAttribute("duration_max", a.BeepMax);
    beep->SetAttribute("duration_step", a.BeepStep);
    TiXmlElement* popup = AppendRuleChild(config, "popupwindow");
    popup->SetAttribute("enable", StatusWord(a.PopupWindowStatus));
    WriteRuleText(popup, "content", a.PopupwindowContent);
    popup->SetAttribute("enable_list", kStatusList);

    TiXmlElement* list = AppendRuleChild(e, "rule_list");
    // From version 700 on these lists are not the rule's own, so the element holds nothing but its
    // events.
    if (apiVersion < kDeviceListsVersion) {
        const ALARM_EVENT_SET& set = rule.AlarmEventSet;
        list->SetAttribute("source_type_list", JoinWords(set.SourceDesc, set.SourceDescCount, kSources).c_str());
        list->SetAttribute("action_type_list", JoinWords(set.ActionDesc, set.ActionDescCount, kActions).c_str());
        list->SetAttribute("sys_event_list", JoinWords(set.EventDesc, set.EventDescCount, kSystemEvents).c_str());
    }
    WriteEvents(rule, list, apiVersion);
}

void AlarmModel::WriteEvents(const ALARM_RULE& rule, TiXmlElement* list, int apiVersion) const {
    const EventList* events = FindEventList(rule.AlarmEventSet.AlarmEventData);
    // An event pointer that the model does not know is not followed; the "rule_list" element then
    // stays without events.
    if (!events) return;
    const RULE_INFO& info = rule.RuleInfo;
    const char* type = OwnsSlots(info.TypeDesc) && info.TypeIndex >= 0 &&
                               info.TypeIndex < std::min(info.TypeDescCount, kSlots)
                           ? info.TypeDesc[info.TypeIndex]
                           : nullptr;
    const EventForm form = type ? FormOfType(type) : EventForm::Generic;
    // Shared by both PTZ forms: the caller writes the source and hands in the block that belongs
    // to its form, while action and camera come from the event itself.
    auto ptz = [&](TiXmlElement* e, const ALARM_EVENT& event, const DI_TO_PTZ& p) {
        e->SetAttribute("action_type", ActionWord(event.ActionIndex));
        e->SetAttribute("cam", event.ActionArg);
        e->SetAttribute("preset_point", p.PresetPoint);
        e->SetAttribute("duration", p.duration);
        e->SetAttribute("return_position", p.ReturnPosition);
        e->SetAttribute("autopan", p.AutoPan);
    };
    switch (form) {
    case EventForm::Generic:
        for (const ALARM_EVENT* event : events->items) {
            TiXmlElement* e = AppendRuleChild(list, "rule");
            e->SetAttribute("no", event->No);
            // A source position outside the list gives an empty attribute and does not drop the
            // event, so the number of events is kept.
            e->SetAttribute("source_type", SourceWord(rule, event->SourceIndex, apiVersion).c_str());
            e->SetAttribute("source_arg", event->SourceArg);
            e->SetAttribute("action_type", ActionWord(event->ActionIndex));
            e->SetAttribute("action_arg", event->ActionArg);
        }
        break;
    case EventForm::MotionPtz:
    case EventForm::DiPtz:
        for (const ALARM_EVENT* event : events->items) {
            TiXmlElement* e = AppendRuleChild(list, "rule");
            e->SetAttribute("source_type", SourceWord(rule, event->SourceIndex, apiVersion).c_str());
            e->SetAttribute("source_arg", event->SourceArg);
            if (form == EventForm::MotionPtz) {
                e->SetAttribute("mask", MaskText(*event).c_str());
                ptz(e, *event, event->MotionToPtz.PtzInfo);
            } else {
                ptz(e, *event, event->DiToPtz);
            }
        }
        break;
    case EventForm::DiCall: {
        // Grouped by input: one duration per input (the last event's) and
        // the lowest camera per monitor.
        int duration[kCallInputs] = {};
        int camera[kCallInputs][kMonitorCount];
        // Camera 0 is a valid number, so -1 has to stand for "no camera". For the duration 0 is
        // enough, because inputs with 0 or less are skipped below.
        for (auto& row : camera) std::fill(std::begin(row), std::end(row), -1);
        for (const ALARM_EVENT* event : events->items) {
            const int input = event->SourceArg;
            const int cam = event->ActionArg;
            // Both numbers are checked before `input` is used as an index. An event that fails
            // here affects neither the duration nor the cameras.
            if (input < 0 || input >= kCallInputs || cam < 0 || cam >= kCallCameras) continue;
            // Set before the monitor is checked, so an event whose action is not a monitor call
            // still decides the duration of its input.
            duration[input] = event->CallMonitor.duration;
            const int m = event->ActionIndex - kFirstCallAction;
            if (m < 0 || m >= kMonitorCount) continue;
            // Cameras 7, 4 and 9 for the same input and monitor leave 4; the form has room for one
            // camera per monitor.
            if (camera[input][m] < 0 || cam < camera[input][m]) camera[input][m] = cam;
        }
        for (int input = 0; input < kCallInputs; ++input) {
            if (duration[input] <= 0) continue;
            // An input needs a positive duration and at least one camera. Otherwise no element is
            // written for it, and its events will be absent at the next read.
            if (std::all_of(std::begin(camera[input]), std::end(camera[input]), [](int c) { return c < 0; })) continue;
            TiXmlElement* e = AppendRuleChild(list, "rule");
            e->SetAttribute("di_no", input);
            e->SetAttribute("duration", duration[input]);
            for (int m = 0; m < kMonitorCount; ++m) {
                // Monitors without a camera are left out, since ReadEvents makes an event for each
                // monitor attribute it finds.
                if (camera[input][m] >= 0) e->SetAttribute(kMonitors[m], camera[input][m]);
            }
        }
        break;
    }
    case EventForm::MotionCall: {
        // Without events no element is written at all, which ReadEvents takes as an empty rule.
        if (events->items.empty()) break;
        std::string cameras[kMonitorCount];
        int duration = 0;
        for (const ALARM_EVENT* event : events->items) {
            // The form holds one duration for all its events, so the last event decides, even one
            // whose action is not a monitor call.
            duration = event->CallMonitor.duration;
            const int m = event->ActionIndex - kFirstCallAction;
            if (m < 0 || m >= kMonitorCount) continue;
            // The numbers are joined in the order of the events, and repeated ones are kept: 1, 4
            // and 1 give "1,4,1".
            if (!cameras[m].empty()) cameras[m] += ',';
            cameras[m] += std::to_string(event->ActionArg);
        }
        TiXmlElement* e = AppendRuleChild(list, "rule");
        e->SetAttribute("duration", duration);
        // All five attributes are written here, also empty ones. Pieces returns nothing for an
        // empty list, so those monitors get no event when read again.
        for (int m = 0; m < kMonitorCount; ++m) e->SetAttribute(kMonitors[m], cameras[m].c_str());
        break;
    }
    }
}

}  // namespace tovik::setup
