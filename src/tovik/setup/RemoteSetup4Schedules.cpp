// The recording schedule rules and security switches of generation 4: one
// rule at a time as a ScheduleRuleData record, the switches as DvrSecurity.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "tovik/setup/Records4.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// The API versions that add the analytic sources, carry the pre-record
// frame rate and move the value lists into the camera.
constexpr int kAnalyticsVersion = 640;
constexpr int kObjectSourcesVersion = 700;
constexpr int kPreRateVersion = 642;
constexpr int kScheduleListsInCameraVersion = 740;

constexpr int kMaxListEntries = 128;
constexpr std::size_t kScheduleMaxListText = 1023;

const char* const kDays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

bool PreRateCarried(int version) { return version == kPreRateVersion || version >= kScheduleListsInCameraVersion; }

TiXmlElement* Schedule(TiXmlDocument* doc, long camera) {
    if (camera < 0 || camera > INT_MAX) return nullptr;
    return XmlFindSubElementAt(kCameraPath, doc, static_cast<int>(camera), "schedule");
}

// The camera's rules: its first "rule" and every element after it.
TiXmlElement* FirstRule(TiXmlElement* schedule) { return schedule ? schedule->FirstChildElement("rule") : nullptr; }

TiXmlElement* RuleAt(TiXmlElement* schedule, long position) {
    if (position < 0) return nullptr;
    TiXmlElement* rule = FirstRule(schedule);
    for (long i = 0; rule && i < position; ++i) rule = rule->NextSiblingElement();
    return rule;
}

const char* Attr(TiXmlElement* rule, const char* path, const char* name) {
    TiXmlElement* e = XmlFindElementFrom(path, rule);
    return e ? e->Attribute(name) : nullptr;
}

int Number(TiXmlElement* rule, const char* path, const char* name) { return ReadDecimal(Attr(rule, path, name)); }

int Switch(TiXmlElement* rule, const char* path, const char* name) {
    const char* value = Attr(rule, path, name);
    return value && std::strcmp(value, "enable") == 0 ? 1 : 0;
}

// A frame rate: "max" is 0.
int Rate(TiXmlElement* rule, const char* path, const char* name) {
    const char* value = Attr(rule, path, name);
    return value && std::strcmp(value, "max") == 0 ? 0 : ReadDecimal(value);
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

// A list of decimal values offered for a field: at most 1023 characters and
// 128 entries, empty items skipped.
void ReadList(const char* text, int32_t* list, int32_t* count) {
    *count = 0;
    if (!text) return;
    const std::string cut = CutUtf8Text(text, kScheduleMaxListText);
    std::size_t start = 0;
    while (start < cut.size() && *count < kMaxListEntries) {
        std::size_t comma = cut.find(',', start);
        if (comma == std::string::npos) comma = cut.size();
        if (comma > start) list[(*count)++] = ReadDecimal(std::string_view(cut).substr(start, comma - start));
        start = comma + 1;
    }
}

std::string ListText(const int32_t* list, int32_t count) {
    std::string text;
    for (int i = 0; i < std::clamp(count, 0, kMaxListEntries); ++i) {
        if (i) text += ',';
        text += std::to_string(list[i]);
    }
    return text;
}

constexpr const char* kSource = "record\\event\\source";
constexpr const char* kOccur = "record\\event\\action\\occur";
constexpr const char* kNotOccur = "record\\event\\action\\not_occur";

// A new rule with the whole shape the device gives one.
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

namespace tovik::setup {

HRESULT GetScheduleRuleCount4(const Tree4& tree, long CamIndex, long* Count) {
    if (!Count) return E_POINTER;
    *Count = 0;
    for (TiXmlElement* rule = FirstRule(Schedule(tree.doc, CamIndex)); rule; rule = rule->NextSiblingElement())
        ++*Count;
    return S_OK;
}

HRESULT GetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    if (!data) return E_POINTER;
    ScheduleRuleData& d = *data;
    std::string format;
    GetCam4(tree, CamIndex, "format", &format);
    if (format.empty() || format == "0") d.VideoFormat = CAM_PAL;
    else if (format == "1") d.VideoFormat = CAM_NTSC;
    else if (format == "2") d.VideoFormat = CAM_SECAM;
    else d.VideoFormat = CAM_UNKNOWN;

    TiXmlElement* schedule = Schedule(tree.doc, CamIndex);
    TiXmlElement* rule = RuleAt(schedule, RuleIndex);
    if (!rule) return E_FAIL;
    const int version = tree.version;
    d.RuleNo = ReadDecimal(rule->Attribute("no"));
    if (const char* type = rule->Attribute("type")) {
        if (std::strcmp(type, "week") == 0) d.ScheduleType = SCHEDULE_TYPE_WEEK;
        else if (std::strcmp(type, "routine") == 0) d.ScheduleType = SCHEDULE_TYPE_ROUTINE;
        else if (std::strcmp(type, "range") == 0) d.ScheduleType = SCHEDULE_TYPE_RANGE;
    }
    for (int day = 0; day < 7; ++day) d.Days[day] = Switch(rule, "timetable\\week", kDays[day]);
    ReadTime(rule, "timetable\\start", d.StartTime);
    ReadTime(rule, "timetable\\end", d.EndTime);
    const char* mode = Attr(rule, "record", "mode");
    d.RecordType = mode && std::strcmp(mode, "fully") == 0 ? SCHEDULE_FULL_RECORD : SCHEDULE_EVENT_RECORD;
    d.FullRecordRate = Rate(rule, "record\\fully", "frate");
    d.Motion = Switch(rule, kSource, "motion");
    if (version >= kAnalyticsVersion) {
        d.Masking = Switch(rule, kSource, "masking");
        d.SceneChange = Switch(rule, kSource, "scene_change");
        d.LineCrossing = Switch(rule, kSource, "line_crossing");
    }
    if (version >= kObjectSourcesVersion) {
        d.MissingObject = Switch(rule, kSource, "missing_object");
        d.UnattendedObject = Switch(rule, kSource, "unattended_object");
        d.FlowCounting = Switch(rule, kSource, "flow_counting");
    }
    d.Di = Switch(rule, kSource, "di");
    d.EventOccurRate = Rate(rule, kOccur, "frate");
    d.EventNotOccurRate = Rate(rule, kNotOccur, "frate");
    const char* quiet = Attr(rule, kNotOccur, "mode");
    const std::string_view quietMode = quiet ? quiet : "";
    d.EventNotOccurMode = quietMode == "frame_rate" ? SCHEDULE_FRATE_NO_REC
                          : quietMode == "none"     ? SCHEDULE_NONE
                          : quietMode == "all"      ? SCHEDULE_ALL
                                                    : SCHEDULE_PRE_POST_REC;
    d.PreRec = Number(rule, kNotOccur, "prerec");
    d.PostRec = Number(rule, kNotOccur, "postrec");
    if (PreRateCarried(version)) d.PreFrameRate = Number(rule, kNotOccur, "preframerate");

    // The values the DVR offers: in its first rule, or in the camera from
    // 7.40.
    d.PreRecNum = d.PreFrameRateNum = d.PostRecNum = 0;
    if (version >= kScheduleListsInCameraVersion) {
        const int cam = static_cast<int>(CamIndex);
        ReadList(CameraGetAttribute(tree.doc, cam, "pre_rec_sec", "list"), d.PreRecList, &d.PreRecNum);
        ReadList(CameraGetAttribute(tree.doc, cam, "pre_rec_fps", "list"), d.PreFrameRateList, &d.PreFrameRateNum);
        ReadList(CameraGetAttribute(tree.doc, cam, "post_rec_sec", "list"), d.PostRecList, &d.PostRecNum);
    } else {
        TiXmlElement* first = FirstRule(schedule);
        ReadList(Attr(first, kNotOccur, "prerec_list"), d.PreRecList, &d.PreRecNum);
        if (version == kPreRateVersion)
            ReadList(Attr(first, kNotOccur, "preframerate_list"), d.PreFrameRateList, &d.PreFrameRateNum);
        ReadList(Attr(first, kNotOccur, "postrec_list"), d.PostRecList, &d.PostRecNum);
    }
    return S_OK;
}

HRESULT SetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& d) {
    TiXmlElement* schedule = Schedule(tree.doc, CamIndex);
    if (!schedule) return E_FAIL;
    TiXmlElement* rule = RuleAt(schedule, RuleIndex);
    if (!rule) rule = AppendRule(schedule);
    const int version = tree.version;

    rule->SetAttribute("no", d.RuleNo);
    const char* const kTypes[] = {"week", "routine", "range"};
    if (d.ScheduleType >= 0 && d.ScheduleType < 3) rule->SetAttribute("type", kTypes[d.ScheduleType]);
    for (int day = 0; day < 7; ++day) Set(rule, "timetable\\week", kDays[day], SwitchText(d.Days[day]));
    WriteTime(rule, "timetable\\start", d.StartTime);
    WriteTime(rule, "timetable\\end", d.EndTime);
    Set(rule, "record", "mode", d.RecordType == SCHEDULE_FULL_RECORD ? "fully" : "event");
    Set(rule, "record\\fully", "frate", RateText(d.FullRecordRate));
    Set(rule, kSource, "motion", SwitchText(d.Motion));
    if (version >= kAnalyticsVersion) {
        Set(rule, kSource, "masking", SwitchText(d.Masking));
        Set(rule, kSource, "scene_change", SwitchText(d.SceneChange));
        Set(rule, kSource, "line_crossing", SwitchText(d.LineCrossing));
    }
    if (version >= kObjectSourcesVersion) {
        Set(rule, kSource, "missing_object", SwitchText(d.MissingObject));
        Set(rule, kSource, "unattended_object", SwitchText(d.UnattendedObject));
        Set(rule, kSource, "flow_counting", SwitchText(d.FlowCounting));
    }
    Set(rule, kSource, "di", SwitchText(d.Di));
    Set(rule, kOccur, "frate", RateText(d.EventOccurRate));
    const char* quiet = d.EventNotOccurMode == SCHEDULE_FRATE_NO_REC ? "frame_rate"
                        : d.EventNotOccurMode == SCHEDULE_NONE       ? "none"
                        : d.EventNotOccurMode == SCHEDULE_ALL        ? "all"
                                                                     : "pre_post_rec";
    Set(rule, kNotOccur, "mode", quiet);
    Set(rule, kNotOccur, "frate", RateText(d.EventNotOccurRate));
    Set(rule, kNotOccur, "prerec", std::to_string(d.PreRec));
    if (PreRateCarried(version)) Set(rule, kNotOccur, "preframerate", std::to_string(d.PreFrameRate));
    Set(rule, kNotOccur, "postrec", std::to_string(d.PostRec));
    // From 7.40 the lists are the camera's, which the DVR keeps itself.
    if (version < kScheduleListsInCameraVersion) {
        Set(rule, kNotOccur, "prerec_list", ListText(d.PreRecList, d.PreRecNum));
        Set(rule, kNotOccur, "preframerate_list", ListText(d.PreFrameRateList, d.PreFrameRateNum));
        Set(rule, kNotOccur, "postrec_list", ListText(d.PostRecList, d.PostRecNum));
    }
    return S_OK;
}

HRESULT DeleteScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex) {
    TiXmlElement* schedule = Schedule(tree.doc, CamIndex);
    for (TiXmlElement* rule = FirstRule(schedule); rule; rule = rule->NextSiblingElement()) {
        if (static_cast<long>(ReadDecimal(rule->Attribute("no"))) - 1 == RuleIndex) {
            schedule->RemoveChild(rule);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT GetSecurity4(const Tree4& tree, DvrSecurity* value) {
    if (!value) return E_POINTER;
    *value = DvrSecurity{};
    int missing = 0;
    auto read = [&](const char* path, const char* name, const char* on, int32_t& field) {
        const char* text = XmlGetAttribute(path, tree.doc, name);
        if (!text) ++missing;
        else field = std::strcmp(text, on) == 0 ? 1 : 0;
    };
    read("supervision\\dvrinfo\\security", "enable", "1", value->SecurityEnable);
    read("supervision\\dvrinfo\\security\\playback", "passwd", "enable", value->PlaybackPasswd);
    read("supervision\\dvrinfo\\security\\reboot", "remote", "enable", value->RemoteReboot);
    read("supervision\\dvrinfo\\security\\camera", "color_adjust", "enable", value->HideColorAdjust);
    read("supervision\\dvrinfo\\security\\monitor", "passwd", "enable", value->MonitorPasswd);
    return missing ? E_FAIL : S_OK;
}

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetScheduleRuleCount(long CamIndex, long* Count) {
    return tovik::setup::GetScheduleRuleCount4(Tree(), CamIndex, Count);
}

HRESULT RemoteSetup4::GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    return tovik::setup::GetScheduleRule4(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup4::SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) {
    return tovik::setup::SetScheduleRule4(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup4::DeleteScheduleRule(long CamIndex, long RuleIndex) {
    return tovik::setup::DeleteScheduleRule4(Tree(), CamIndex, RuleIndex);
}

HRESULT RemoteSetup4::GetSecurity(DvrSecurity* value) { return tovik::setup::GetSecurity4(Tree(), value); }
