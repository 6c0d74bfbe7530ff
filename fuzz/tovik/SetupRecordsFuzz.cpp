// A generation-4 configuration tree through the record members: every user
// read and written back, the system members, each camera's schedule rules
// and the security switches, then the alarm model read, edited the way the
// alarm editor does and written back. The first byte picks the API version
// the tree is read as (low 3 bits) and whether the users are cleared (bit
// 3); the rest is the document. Records are read the way a client would, so
// the sanitizers see every address the model hands out; what is written
// must read back as the same rules.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "tovik/setup/AlarmModel.h"
#include "tovik/setup/Records4.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using namespace tovik::setup;

constexpr int kVersions[] = {600, 610, 620, 630, 640, 642, 700, 743};
constexpr long kMaxWalked = 70;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Reads every text of a descriptor list the way the forms list them.
std::size_t Touch(const char* const* texts, int count) {
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) total += std::strlen(texts[i]);
    return total;
}

void Users(const Tree4& tree, bool clear) {
    long users = 0;
    GetUserCount4(tree, &users);
    auto record = std::make_unique<USER_INFO_DATA>();
    ReturnStatus status;
    for (long i = -1; i <= users && i < kMaxWalked; ++i) {
        std::memset(record.get(), 0x7F, sizeof *record);
        GetUser4(tree, i, record.get(), &status);
        Check(record->CamCount >= 0 && record->CamCount <= 64);
        Check(strnlen(record->Name, sizeof record->Name) < sizeof record->Name);
        if (i >= 0 && i < users) SetUser4(tree, *record, &status);
    }
    // A record with no terminator anywhere and a count past the array.
    std::memset(record.get(), 'A', sizeof *record);
    record->CamCount = 1 << 30;
    SetUser4(tree, *record, &status);
    DeleteUser4(tree, "admin");
    if (clear) ClearUsers4(tree);
}

void System(const Tree4& tree) {
    const AudioCounts audio{2, 2};
    std::string value;
    for (const char* type : {"audio", "tvout", "watchdog", "storage"}) {
        for (long no = -1; no <= 5; ++no) {
            for (const char* attr : {"audio_type", "audio_no", "playback_volume", "format", "timeout", "recycle_days"}) {
                GetDeviceInfo4(tree, audio, type, no, attr, &value);
                SetDeviceInfo4(tree, type, no, attr, no % 2 ? "3" : "disable");
            }
        }
    }
    GetNetworkService4(tree, "qaxil", "port", &value);
    SetNetworkService4(tree, "samba", "group", "G");
    GetSystemID4(tree, &value);
}

void Schedules(const Tree4& tree) {
    const int cameras = XmlCountElements(kCameraPath, tree.doc);
    auto data = std::make_unique<ScheduleRuleData>();
    for (long camera = 0; camera < cameras && camera < 8; ++camera) {
        long rules = 0;
        GetScheduleRuleCount4(tree, camera, &rules);
        for (long rule = 0; rule <= rules && rule < 8; ++rule) {
            std::memset(data.get(), 0x7F, sizeof *data);
            if (GetScheduleRule4(tree, camera, rule, data.get()) == S_OK) {
                Check(data->PreRecNum >= 0 && data->PreRecNum <= 128);
                Check(data->PostRecNum >= 0 && data->PostRecNum <= 128);
            }
            SetScheduleRule4(tree, camera, rule, *data);
        }
        DeleteScheduleRule4(tree, camera, 0);
    }
    DvrSecurity security;
    GetSecurity4(tree, &security);
}

// Reads every rule and event as the editor lists them, then modifies the
// first rule, adds one and deletes one.
void Alarms(AlarmModel& model, TiXmlDocument& doc, int version) {
    const long rules = model.Record()->RuleSetData;
    long size = 0;
    model.Size(rules, &size);
    for (long i = 0; i < size && i < kMaxWalked; ++i) {
        ALARM_RULE* rule = nullptr;
        Check(model.RuleAt(rules, i, &rule) == S_OK);
        const RULE_INFO& info = rule->RuleInfo;
        Touch(info.StatDesc, info.StatDescCount);
        Touch(info.TypeDesc, info.TypeDescCount);
        Touch(info.TypeListProperty, info.TypeListPropertyCount);
        Touch(rule->Trigger.TriggerDesc, rule->Trigger.TriggerDescCount);
        const ALARM_EVENT_SET& set = rule->AlarmEventSet;
        Check(set.SourceDescCount <= 20 && set.ActionDescCount <= 16 && set.EventDescCount <= 16);
        Touch(set.SourceDesc, set.SourceDescCount);
        Touch(set.ActionDesc, set.ActionDescCount);
        Touch(set.EventDesc, set.EventDescCount);
        long events = 0;
        Check(model.Size(set.AlarmEventData, &events) == S_OK);
        for (long e = 0; e < events && e < kMaxWalked; ++e) {
            ALARM_EVENT* event = nullptr;
            Check(model.EventAt(set.AlarmEventData, e, &event) == S_OK);
            if (event->MotionToPtz.MASK) Check(std::strlen(event->MotionToPtz.MASK) < (1u << 24));
        }
    }
    const _ALARM& a = *model.Record();
    Touch(a.DiData.StatDesc, a.DiData.StatDescCount);
    Touch(a.DoData.DurationDesc, a.DoData.DurationDescCount);
    Touch(a.Sms.BaudRateDesc, a.Sms.BaudRateDescCount);

    ALARM_RULE* fresh = nullptr;
    Check(model.AllocRule(rules, doc, version, &fresh) == S_OK);
    ALARM_RULE* first = nullptr;
    if (model.RuleAt(rules, 0, &first) == S_OK) {
        Check(model.CloneRule(first, fresh) == S_OK);
        model.ClearEvents(fresh->AlarmEventSet.AlarmEventData);
    }
    ALARM_EVENT* event = nullptr;
    Check(model.AllocEvent(fresh->AlarmEventSet.AlarmEventData, &event) == S_OK);
    std::strcpy(event->MotionToPtz.MASK, "FF00");
    event->ActionIndex = ACTION_TYPE_CALL_QUAD1_MONITOR;
    event->SourceArg = 1;
    event->CallMonitor.duration = 5;
    model.AddEvent(fresh->AlarmEventSet.AlarmEventData, event);
    model.AddRule(rules, fresh);
    model.DeleteRule(rules, size > 1 ? 1 : 0);
    if (first) Touch(first->RuleInfo.TypeDesc, first->RuleInfo.TypeDescCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected input = fuzz::Select(data, size);
    const std::string body(input.body);
    const int version = kVersions[input.selector & 7];
    TiXmlDocument doc;
    if (!XmlParse(&doc, body.c_str())) return 0;
    const Tree4 tree{&doc, version};

    Users(tree, (input.selector & 8) != 0);
    System(tree);
    Schedules(tree);
    auto model = AlarmModel::Load(doc, version);
    Alarms(*model, doc, version);
    model->Rebuild(doc, version);

    // What was written reads back as every rule in every "alarm" element.
    TiXmlElement* dvrinfo = XmlFindElement("supervision\\dvrinfo", &doc);
    long alarms = 0;
    for (TiXmlElement* e = dvrinfo ? dvrinfo->FirstChildElement("alarm") : nullptr; e; e = e->NextSiblingElement("alarm"))
        ++alarms;
    std::string printed;
    XmlPrintDocument(doc, printed);
    TiXmlDocument again;
    if (!XmlParse(&again, printed.c_str())) return 0;  // past the parser's bounds once printed
    auto reread = AlarmModel::Load(again, version);
    long rules = 0;
    long read = 0;
    model->Size(model->Record()->RuleSetData, &rules);
    reread->Size(reread->Record()->RuleSetData, &read);
    Check(read == rules * alarms);
    return 0;
}
