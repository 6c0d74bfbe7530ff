// The recording schedule rules and security switches of generation 3 (API
// 1.41 and later): one rule at a time as a ScheduleRuleData record, the
// switches as DvrSecurity.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::schedules3 {

namespace {

constexpr int kRulesVersion = 141;
constexpr int kTreeListsVersion = 142;
constexpr int kMaxListEntries = 128;
constexpr std::size_t kMaxListText = 1023;

const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

constexpr const char* kWeek = "timetable\\week";
constexpr const char* kStart = "timetable\\start";
constexpr const char* kEnd = "timetable\\end";
constexpr const char* kRecord = "record";
constexpr const char* kFully = "record\\fully";
constexpr const char* kSource = "record\\event\\source";
constexpr const char* kOccur = "record\\event\\action\\occur";
constexpr const char* kNotOccur = "record\\event\\action\\not_occur";

// The parts of a rule every member reads or writes; a rule without one of
// them is left alone rather than half read or half written.
constexpr const char* kRuleParts[] = {kWeek, kStart, kEnd, kRecord, kFully, kSource, kOccur, kNotOccur};

// What the firmware before the lists offers for pre- and post-recording.
constexpr int32_t kBuiltInPreRec[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int32_t kBuiltInPostRec[] = {0, 1, 2, 3, 4, 5, 8, 10, 15, 20};

TiXmlElement* Schedule(const Tree3& tree, long camera) {
    if (camera < 0 || camera > INT_MAX) return nullptr;
    return XmlFindSubElementAt(kCameraPath, tree.device, static_cast<int>(camera), "schedule");
}

TiXmlElement* FirstRule(TiXmlElement* schedule) { return schedule ? schedule->FirstChildElement("rule") : nullptr; }

TiXmlElement* RuleAt(TiXmlElement* schedule, long position) {
    if (position < 0) return nullptr;
    TiXmlElement* rule = FirstRule(schedule);
    for (long i = 0; rule && i < position; ++i) rule = rule->NextSiblingElement();
    return rule;
}

bool Whole(TiXmlElement* rule) {
    for (const char* part : kRuleParts) {
        if (!XmlFindElementFrom(part, rule)) return false;
    }
    return true;
}

const char* Attr(TiXmlElement* rule, const char* path, const char* name) {
    TiXmlElement* e = XmlFindElementFrom(path, rule);
    return e ? e->Attribute(name) : nullptr;
}

bool Is(const char* value, const char* word) { return value && std::strcmp(value, word) == 0; }

int Number(TiXmlElement* rule, const char* path, const char* name) { return ReadDecimal(Attr(rule, path, name)); }

int Switch(TiXmlElement* rule, const char* path, const char* name) { return Is(Attr(rule, path, name), "enable"); }

// A frame rate: "max" is 0.
int Rate(TiXmlElement* rule, const char* path, const char* name) {
    const char* value = Attr(rule, path, name);
    return Is(value, "max") ? 0 : ReadDecimal(value);
}

void Set(TiXmlElement* rule, const char* path, const char* name, const std::string& value) {
    if (TiXmlElement* e = XmlFindElementFrom(path, rule)) e->SetAttribute(name, value.c_str());
}

std::string RateText(int rate) { return rate == 0 ? "max" : std::to_string(rate); }
std::string SwitchText(int on) { return on == 1 ? "enable" : "disable"; }

void ReadTime(TiXmlElement* rule, const char* path, _TOVIKSYSTEMTIME& t) {
    t.wYear = static_cast<uint16_t>(Number(rule, path, "year"));
    t.wMonth = static_cast<uint16_t>(Number(rule, path, "month"));
    t.wDay = static_cast<uint16_t>(Number(rule, path, "day"));
    t.wHour = static_cast<uint16_t>(Number(rule, path, "hour"));
    t.wMinute = static_cast<uint16_t>(Number(rule, path, "minute"));
    t.wSecond = 0;
    t.wMilliseconds = 0;
}

void WriteTime(TiXmlElement* rule, const char* path, const _TOVIKSYSTEMTIME& t) {
    Set(rule, path, "year", std::to_string(t.wYear));
    Set(rule, path, "month", std::to_string(t.wMonth));
    Set(rule, path, "day", std::to_string(t.wDay));
    Set(rule, path, "hour", std::to_string(t.wHour));
    Set(rule, path, "minute", std::to_string(t.wMinute));
}

// A list of decimal values: at most 1023 characters and 128 entries, empty
// items skipped.
void ReadList(const char* text, int32_t* list, int32_t* count) {
    *count = 0;
    if (!text) return;
    const std::string cut = CutUtf8Text(text, kMaxListText);
    std::size_t start = 0;
    while (start < cut.size() && *count < kMaxListEntries) {
        std::size_t comma = cut.find(',', start);
        if (comma == std::string::npos) comma = cut.size();
        if (comma > start) list[(*count)++] = ReadDecimal(std::string_view(cut).substr(start, comma - start));
        start = comma + 1;
    }
}

template <std::size_t N>
void BuiltIn(const int32_t (&values)[N], int32_t* list, int32_t* count) {
    std::copy(values, values + N, list);
    *count = static_cast<int32_t>(N);
}

std::string ListText(const int32_t* list, int32_t count) {
    std::string text;
    for (int i = 0; i < std::clamp(count, 0, kMaxListEntries); ++i) {
        if (i) text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}

// A new rule with the whole shape the device gives one, no attributes.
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

}  // namespace

HRESULT GetScheduleRuleCount(const Tree3& tree, long CamIndex, long* Count) {
    if (!Count) return E_POINTER;
    if (tree.version < kRulesVersion) return E_FAIL;
    *Count = 0;
    for (TiXmlElement* rule = FirstRule(Schedule(tree, CamIndex)); rule; rule = rule->NextSiblingElement()) ++*Count;
    return S_OK;
}

HRESULT GetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    if (!data) return E_POINTER;
    ScheduleRuleData& d = *data;
    // The camera's signal is told at every version, whatever the rule.
    std::string format;
    cams3::GetCam(tree, CamIndex, "format", &format);
    switch (ReadDecimal(format.c_str())) {
    case 0: d.VideoFormat = CAM_PAL; break;
    case 1: d.VideoFormat = CAM_NTSC; break;
    case 2: d.VideoFormat = CAM_SECAM; break;
    default: d.VideoFormat = CAM_UNKNOWN; break;
    }
    if (tree.version < kRulesVersion) return E_FAIL;
    TiXmlElement* schedule = Schedule(tree, CamIndex);
    TiXmlElement* rule = RuleAt(schedule, RuleIndex);
    if (!rule || !Whole(rule)) return E_FAIL;

    d.RuleNo = ReadDecimal(rule->Attribute("no"));
    if (const char* type = rule->Attribute("type")) {
        if (Is(type, "week")) d.ScheduleType = SCHEDULE_TYPE_WEEK;
        else if (Is(type, "routine")) d.ScheduleType = SCHEDULE_TYPE_ROUTINE;
        else if (Is(type, "range")) d.ScheduleType = SCHEDULE_TYPE_RANGE;
    }
    for (int day = 0; day < 7; ++day) d.Days[day] = Switch(rule, kWeek, kDays[day]);
    ReadTime(rule, kStart, d.StartTime);
    ReadTime(rule, kEnd, d.EndTime);
    d.RecordType = Is(Attr(rule, kRecord, "mode"), "fully") ? SCHEDULE_FULL_RECORD : SCHEDULE_EVENT_RECORD;
    d.FullRecordRate = Rate(rule, kFully, "frate");
    d.Motion = Switch(rule, kSource, "motion");
    d.Di = Switch(rule, kSource, "di");
    d.EventOccurRate = Rate(rule, kOccur, "frate");
    d.EventNotOccurRate = Rate(rule, kNotOccur, "frate");
    d.EventNotOccurMode = Is(Attr(rule, kNotOccur, "mode"), "frame_rate") ? SCHEDULE_FRATE_NO_REC : SCHEDULE_PRE_POST_REC;
    d.PreRec = Number(rule, kNotOccur, "prerec");
    d.PostRec = Number(rule, kNotOccur, "postrec");

    d.PreRecNum = d.PostRecNum = 0;
    if (tree.version < kTreeListsVersion) {
        BuiltIn(kBuiltInPreRec, d.PreRecList, &d.PreRecNum);
        BuiltIn(kBuiltInPostRec, d.PostRecList, &d.PostRecNum);
    } else {
        // The camera's offers ride on its first rule.
        TiXmlElement* first = FirstRule(schedule);
        ReadList(Attr(first, kNotOccur, "prerec_list"), d.PreRecList, &d.PreRecNum);
        ReadList(Attr(first, kNotOccur, "postrec_list"), d.PostRecList, &d.PostRecNum);
    }
    return S_OK;
}

HRESULT SetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& d) {
    if (tree.version < kRulesVersion) return E_FAIL;
    TiXmlElement* schedule = Schedule(tree, CamIndex);
    if (!schedule) return E_FAIL;
    TiXmlElement* rule = RuleAt(schedule, RuleIndex);
    if (rule && !Whole(rule)) return E_FAIL;
    if (!rule) rule = AppendRule(schedule);

    rule->SetAttribute("no", d.RuleNo);
    const char* const kTypes[] = {"week", "routine", "range"};
    if (d.ScheduleType >= 0 && d.ScheduleType < 3) rule->SetAttribute("type", kTypes[d.ScheduleType]);
    for (int day = 0; day < 7; ++day) Set(rule, kWeek, kDays[day], SwitchText(d.Days[day]));
    WriteTime(rule, kStart, d.StartTime);
    WriteTime(rule, kEnd, d.EndTime);
    Set(rule, kRecord, "mode", d.RecordType != SCHEDULE_FULL_RECORD ? "event" : "fully");
    Set(rule, kFully, "frate", RateText(d.FullRecordRate));
    Set(rule, kSource, "motion", SwitchText(d.Motion));
    Set(rule, kSource, "di", SwitchText(d.Di));
    Set(rule, kOccur, "frate", RateText(d.EventOccurRate));
    Set(rule, kNotOccur, "frate", RateText(d.EventNotOccurRate));
    Set(rule, kNotOccur, "mode", d.EventNotOccurMode != SCHEDULE_FRATE_NO_REC ? "pre_post_rec" : "frame_rate");
    Set(rule, kNotOccur, "prerec", std::to_string(d.PreRec));
    Set(rule, kNotOccur, "postrec", std::to_string(d.PostRec));
    Set(rule, kNotOccur, "prerec_list", ListText(d.PreRecList, d.PreRecNum));
    Set(rule, kNotOccur, "postrec_list", ListText(d.PostRecList, d.PostRecNum));
    return S_OK;
}

HRESULT DeleteScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex) {
    if (tree.version < kRulesVersion) return E_FAIL;
    TiXmlElement* schedule = Schedule(tree, CamIndex);
    for (TiXmlElement* rule = FirstRule(schedule); rule; rule = rule->NextSiblingElement()) {
        if (static_cast<long>(ReadDecimal(rule->Attribute("no"))) - 1 == RuleIndex) {
            schedule->RemoveChild(rule);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT GetSecurity(const Tree3& tree, DvrSecurity* value) {
    if (!value) return E_POINTER;
    if (tree.version < kRulesVersion) return S_OK;
    bool missing = false;
    // The reboot switch is not this generation's to tell.
    auto read = [&](const char* path, const char* name, const char* on, int32_t& field) {
        field = 0;
        const char* text = XmlGetAttribute(path, tree.device, name);
        if (!text) missing = true;
        else field = std::strcmp(text, on) == 0 ? 1 : 0;
    };
    read("supervision\\dvrinfo\\security", "enable", "1", value->SecurityEnable);
    read("supervision\\dvrinfo\\security\\playback", "passwd", "enable", value->PlaybackPasswd);
    read("supervision\\dvrinfo\\security\\camera", "color_adjust", "enable", value->HideColorAdjust);
    read("supervision\\dvrinfo\\security\\monitor", "passwd", "enable", value->MonitorPasswd);
    return missing ? E_FAIL : S_OK;
}

}  // namespace tovik::setup::schedules3

namespace schedules3 = tovik::setup::schedules3;

HRESULT RemoteSetup::GetScheduleRuleCount(long CamIndex, long* Count) {
    return schedules3::GetScheduleRuleCount(Tree(), CamIndex, Count);
}

HRESULT RemoteSetup::GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    return schedules3::GetScheduleRule(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup::SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) {
    return schedules3::SetScheduleRule(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup::DeleteScheduleRule(long CamIndex, long RuleIndex) {
    return schedules3::DeleteScheduleRule(Tree(), CamIndex, RuleIndex);
}

HRESULT RemoteSetup::GetSecurity(DvrSecurity* value) { return schedules3::GetSecurity(Tree(), value); }
