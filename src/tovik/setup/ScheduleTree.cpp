/*
 * Moves schedule rules between a camera's TinyXML tree and ScheduleRuleData, and reads the DVR's
 * security switches from such a document. Callers get from Schedule to a rule through RuleAt,
 * FirstRule or AppendRule, then hand that rule to ReadCommon or WriteTimetable. Both go through
 * small path helpers that look the element up afresh for each attribute, so nothing is kept
 * between calls. The element pointers handed out belong to the tree and last only as long as their
 * nodes.
 */
#include "tovik/setup/ScheduleTree.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tovik/util/DecimalText.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::schedtree {

namespace {

constexpr int kScheduleTreeMaxEntries = 128;
constexpr std::size_t kScheduleTreeMaxText = 1023;

const char* const kScheduleTreeDays[] = {"sunday",   "monday", "tuesday", "wednesday",
                                         "thursday", "friday", "saturday"};

// Attr gives null for a missing element or attribute, which strcmp must not receive; a missing
// value thus matches no word.
bool ScheduleTreeIs(const char* value, const char* word) { return value && std::strcmp(value, word) == 0; }

// A frame rate: "max" is 0.
int ScheduleTreeRate(TiXmlElement* rule, const char* path, const char* name) {
    const char* value = Attr(rule, path, name);
    return ScheduleTreeIs(value, "max") ? 0 : ReadDecimal(value);
}

void ScheduleTreeReadTime(TiXmlElement* rule, const char* path, _TOVIKSYSTEMTIME& t) {
    t.wYear = static_cast<uint16_t>(Number(rule, path, "year"));
    t.wMonth = static_cast<uint16_t>(Number(rule, path, "month"));
    t.wDay = static_cast<uint16_t>(Number(rule, path, "day"));
    t.wHour = static_cast<uint16_t>(Number(rule, path, "hour"));
    t.wMinute = static_cast<uint16_t>(Number(rule, path, "minute"));
    // The tree holds times to the minute, so these are zeroed rather than left with the caller's
    // old values.
    t.wSecond = 0;
    t.wMilliseconds = 0;
}

void ScheduleTreeWriteTime(TiXmlElement* rule, const char* path, const _TOVIKSYSTEMTIME& t) {
    Set(rule, path, "year", std::to_string(t.wYear));
    Set(rule, path, "month", std::to_string(t.wMonth));
    Set(rule, path, "day", std::to_string(t.wDay));
    Set(rule, path, "hour", std::to_string(t.wHour));
    Set(rule, path, "minute", std::to_string(t.wMinute));
}

}  // namespace

TiXmlElement* Schedule(TiXmlDocument* doc, long camera) {
    // Checked before the cast: where long has 64 bits, 4294967296 would narrow to 0 and pick
    // camera 0.
    if (camera < 0 || camera > INT_MAX) return nullptr;
    return XmlFindSubElementAt(kCameraPath, doc, static_cast<int>(camera), "schedule");
}

TiXmlElement* FirstRule(TiXmlElement* schedule) { return schedule ? schedule->FirstChildElement("rule") : nullptr; }

TiXmlElement* RuleAt(TiXmlElement* schedule, long position) {
    if (position < 0) return nullptr;
    TiXmlElement* rule = FirstRule(schedule);
    // Siblings count whatever their name, as in RuleCount, so the positions that resolve are 0 to
    // RuleCount - 1; change both walks together. Past the end the loop stops on null.
    for (long i = 0; rule && i < position; ++i) rule = rule->NextSiblingElement();
    return rule;
}

long RuleCount(TiXmlElement* schedule) {
    long count = 0;
    for (TiXmlElement* rule = FirstRule(schedule); rule; rule = rule->NextSiblingElement()) ++count;
    return count;
}

HRESULT DeleteNumbered(TiXmlElement* schedule, long index) {
    for (TiXmlElement* rule = FirstRule(schedule); rule; rule = rule->NextSiblingElement()) {
        // "no" counts from 1 and `index` from 0: index 2 removes the rule with no="3", wherever it
        // stands.
        if (static_cast<long>(ReadDecimal(rule->Attribute("no"))) - 1 == index) {
            // RemoveChild frees the node, so the walk cannot go on from `rule`. Of two rules with
            // the same number only the first goes.
            schedule->RemoveChild(rule);
            return S_OK;
        }
    }
    return E_FAIL;
}

// `schedule` must not be null. LinkEndChild passes ownership of each node to its parent, so
// nothing is freed here. The empty elements are needed because Set writes only where an element
// exists: without "week", WriteTimetable would silently drop the days.
TiXmlElement* AppendRule(TiXmlElement* schedule) {
    auto* rule = new TiXmlElement("rule");
    auto* timetable = new TiXmlElement("timetable");
    for (const char* part : {"week", "start", "end"}) timetable->LinkEndChild(new TiXmlElement(part));
    rule->LinkEndChild(timetable);
    auto* record = new TiXmlElement("record");
    record->LinkEndChild(new TiXmlElement("fully"));
    auto* event = new TiXmlElement("event");
    event->LinkEndChild(new TiXmlElement("source"));
    auto* action = new TiXmlElement("action");
    action->LinkEndChild(new TiXmlElement("occur"));
    action->LinkEndChild(new TiXmlElement("not_occur"));
    event->LinkEndChild(action);
    record->LinkEndChild(event);
    rule->LinkEndChild(record);
    return schedule->LinkEndChild(rule)->ToElement();
}

const char* Attr(TiXmlElement* rule, const char* path, const char* name) {
    TiXmlElement* e = XmlFindElementFrom(path, rule);
    return e ? e->Attribute(name) : nullptr;
}

int Number(TiXmlElement* rule, const char* path, const char* name) { return ReadDecimal(Attr(rule, path, name)); }

int Switch(TiXmlElement* rule, const char* path, const char* name) {
    return ScheduleTreeIs(Attr(rule, path, name), "enable") ? 1 : 0;
}

void Set(TiXmlElement* rule, const char* path, const char* name, const std::string& value) {
    if (TiXmlElement* e = XmlFindElementFrom(path, rule)) e->SetAttribute(name, value.c_str());
}

// Any value but 1 is written as "disable", so the 1 and 0 that Switch returns survive a round
// trip.
std::string SwitchText(int on) { return on == 1 ? "enable" : "disable"; }

std::string RateText(int rate) { return rate == 0 ? "max" : std::to_string(rate); }

// `list` must have room for kScheduleTreeMaxEntries values, as no size is passed in.
void ReadList(const char* text, int32_t* list, int32_t* count) {
    *count = 0;
    if (!text) return;
    const std::string cut = CutUtf8Text(text, kScheduleTreeMaxText);
    std::size_t start = 0;
    while (start < cut.size() && *count < kScheduleTreeMaxEntries) {
        std::size_t comma = cut.find(',', start);
        if (comma == std::string::npos) comma = cut.size();
        // For "5,,10" the item at 0 gives 5, the one at 2 has comma == start and is skipped, and
        // the last runs to the end of the text and gives 10, so count is 2.
        if (comma > start) list[(*count)++] = ReadDecimal(std::string_view(cut).substr(start, comma - start));
        start = comma + 1;
    }
}

std::string ListText(const int32_t* list, int32_t count) {
    std::string text;
    // The clamp makes a negative count give an empty text and keeps a too large one from reading
    // past 128 entries.
    for (int i = 0; i < std::clamp(count, 0, kScheduleTreeMaxEntries); ++i) {
        if (i) text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}

void ReadCommon(TiXmlElement* rule, ScheduleRuleData& d) {
    d.RuleNo = ReadDecimal(rule->Attribute("no"));
    // With a missing or unknown type, ScheduleType keeps what the caller put there, so set it
    // beforehand.
    if (const char* type = rule->Attribute("type")) {
        if (ScheduleTreeIs(type, "week")) d.ScheduleType = SCHEDULE_TYPE_WEEK;
        else if (ScheduleTreeIs(type, "routine")) d.ScheduleType = SCHEDULE_TYPE_ROUTINE;
        else if (ScheduleTreeIs(type, "range")) d.ScheduleType = SCHEDULE_TYPE_RANGE;
    }
    for (int day = 0; day < 7; ++day) d.Days[day] = Switch(rule, "timetable\\week", kScheduleTreeDays[day]);
    ScheduleTreeReadTime(rule, "timetable\\start", d.StartTime);
    ScheduleTreeReadTime(rule, "timetable\\end", d.EndTime);
    // Anything but "fully", a missing mode included, reads as event recording.
    d.RecordType =
        ScheduleTreeIs(Attr(rule, "record", "mode"), "fully") ? SCHEDULE_FULL_RECORD : SCHEDULE_EVENT_RECORD;
    d.FullRecordRate = ScheduleTreeRate(rule, "record\\fully", "frate");
    d.Motion = Switch(rule, kSource, "motion");
    d.Di = Switch(rule, kSource, "di");
    d.EventOccurRate = ScheduleTreeRate(rule, kOccur, "frate");
    d.EventNotOccurRate = ScheduleTreeRate(rule, kNotOccur, "frate");
    d.PreRec = Number(rule, kNotOccur, "prerec");
    d.PostRec = Number(rule, kNotOccur, "postrec");
}

void WriteTimetable(TiXmlElement* rule, const ScheduleRuleData& d) {
    rule->SetAttribute("no", d.RuleNo);
    const char* const kTypes[] = {"week", "routine", "range"};
    // kTypes is indexed by the enum value, so its order must follow the SCHEDULE_TYPE_ constants.
    // A value outside 0 to 2 leaves the rule's present type as it is.
    if (d.ScheduleType >= 0 && d.ScheduleType < 3) rule->SetAttribute("type", kTypes[d.ScheduleType]);
    for (int day = 0; day < 7; ++day) Set(rule, "timetable\\week", kScheduleTreeDays[day], SwitchText(d.Days[day]));
    ScheduleTreeWriteTime(rule, "timetable\\start", d.StartTime);
    ScheduleTreeWriteTime(rule, "timetable\\end", d.EndTime);
    Set(rule, "record", "mode", d.RecordType == SCHEDULE_FULL_RECORD ? "fully" : "event");
    Set(rule, "record\\fully", "frate", RateText(d.FullRecordRate));
    Set(rule, kSource, "motion", SwitchText(d.Motion));
}

bool ReadSecurity(TiXmlDocument* doc, DvrSecurity& value, bool reboot) {
    bool missing = false;
    // Zeroes the field first, then notes a missing attribute without stopping, so the remaining
    // switches are still read when the result is false. `on` is the word that counts as set, since
    // the first switch uses "1" and the others "enable".
    auto read = [&](const char* path, const char* name, const char* on, int32_t& field) {
        field = 0;
        const char* text = XmlGetAttribute(path, doc, name);
        if (!text) missing = true;
        else field = std::strcmp(text, on) == 0 ? 1 : 0;
    };
    read("supervision\\dvrinfo\\security", "enable", "1", value.SecurityEnable);
    read("supervision\\dvrinfo\\security\\playback", "passwd", "enable", value.PlaybackPasswd);
    // Without `reboot`, RemoteReboot is left untouched, not zeroed, and its absence does not
    // affect the result.
    if (reboot) read("supervision\\dvrinfo\\security\\reboot", "remote", "enable", value.RemoteReboot);
    read("supervision\\dvrinfo\\security\\camera", "color_adjust", "enable", value.HideColorAdjust);
    read("supervision\\dvrinfo\\security\\monitor", "passwd", "enable", value.MonitorPasswd);
    return !missing;
}

}  // namespace tovik::setup::schedtree
