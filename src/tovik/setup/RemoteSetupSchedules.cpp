// The recording schedule rules and security switches of generation 3 (API
// 1.41 and later): one rule at a time as a ScheduleRuleData record, the
// switches as DvrSecurity.
#include <algorithm>
#include <cstring>
#include <string>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/setup/ScheduleTree.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::schedules3 {

namespace {

// Below this the rule members fail with E_FAIL. GetSecurity differs and reports S_OK with nothing
// read.
constexpr int kRulesVersion = 141;
// From here on the choices for pre- and post-recording are read from the tree; at 1.41 the two
// tables below stand in.
constexpr int kTreeListsVersion = 142;

// The parts of a rule every member reads or writes; a rule without one of
// them is left alone rather than half read or half written.
constexpr const char* kRuleParts[] = {"timetable\\week", "timetable\\start", "timetable\\end", "record",
                                      "record\\fully",   schedtree::kSource,  schedtree::kOccur, schedtree::kNotOccur};

// What the firmware before the lists offers for pre- and post-recording.
constexpr int32_t kBuiltInPreRec[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Ten choices against eleven for pre-recording, so the two counts in a record differ.
constexpr int32_t kBuiltInPostRec[] = {0, 1, 2, 3, 4, 5, 8, 10, 15, 20};

bool Whole(TiXmlElement* rule) {
    for (const char* part : kRuleParts) {
        // Only the elements are required. A missing attribute passes this test and is left to the
        // readers.
        if (!XmlFindElementFrom(part, rule)) return false;
    }
    return true;
}

template <std::size_t N>
void BuiltIn(const int32_t (&values)[N], int32_t* list, int32_t* count) {
    // N comes from the table itself, so the count follows when an entry is added. The target must
    // have room for all of them, at present 11 and 10.
    std::copy(values, values + N, list);
    *count = static_cast<int32_t>(N);
}

}  // namespace

HRESULT GetScheduleRuleCount(const Tree3& tree, long CamIndex, long* Count) {
    if (!Count) return E_POINTER;
    if (tree.version < kRulesVersion) return E_FAIL;
    *Count = schedtree::RuleCount(schedtree::Schedule(tree.device, CamIndex));
    return S_OK;
}

HRESULT GetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    if (!data) return E_POINTER;
    ScheduleRuleData& d = *data;
    // The camera's signal is told at every version, whatever the rule.
    std::string format;
    // Goes by the camera alone and comes before the checks on version and rule. A call that fails
    // later has still set VideoFormat, and only that.
    cams3::GetCam(tree, CamIndex, "format", &format);
    switch (ReadDecimal(format.c_str())) {
    case 0: d.VideoFormat = CAM_PAL; break;
    case 1: d.VideoFormat = CAM_NTSC; break;
    case 2: d.VideoFormat = CAM_SECAM; break;
    default: d.VideoFormat = CAM_UNKNOWN; break;
    }
    if (tree.version < kRulesVersion) return E_FAIL;
    TiXmlElement* schedule = schedtree::Schedule(tree.device, CamIndex);
    TiXmlElement* rule = schedtree::RuleAt(schedule, RuleIndex);
    // Nothing else in the record is touched until the rule is known to have all its parts.
    if (!rule || !Whole(rule)) return E_FAIL;

    schedtree::ReadCommon(rule, d);
    // Only "frame_rate" selects the mode without recording; a missing attribute or another word
    // means pre- and post-recording.
    const char* quiet = schedtree::Attr(rule, schedtree::kNotOccur, "mode");
    d.EventNotOccurMode =
        quiet && std::strcmp(quiet, "frame_rate") == 0 ? SCHEDULE_FRATE_NO_REC : SCHEDULE_PRE_POST_REC;

    // Both counts start at 0 before either branch fills the lists, so none is left over from an
    // earlier use of the record.
    d.PreRecNum = d.PostRecNum = 0;
    if (tree.version < kTreeListsVersion) {
        BuiltIn(kBuiltInPreRec, d.PreRecList, &d.PreRecNum);
        BuiltIn(kBuiltInPostRec, d.PostRecList, &d.PostRecNum);
    } else {
        // The camera's offers ride on its first rule.
        TiXmlElement* first = schedtree::FirstRule(schedule);
        // The lists come from the first rule even when RuleIndex names another, since they
        // describe the camera and not the single rule.
        schedtree::ReadList(schedtree::Attr(first, schedtree::kNotOccur, "prerec_list"), d.PreRecList, &d.PreRecNum);
        schedtree::ReadList(schedtree::Attr(first, schedtree::kNotOccur, "postrec_list"), d.PostRecList,
                            &d.PostRecNum);
    }
    return S_OK;
}

HRESULT SetScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& d) {
    if (tree.version < kRulesVersion) return E_FAIL;
    TiXmlElement* schedule = schedtree::Schedule(tree.device, CamIndex);
    if (!schedule) return E_FAIL;
    TiXmlElement* rule = schedtree::RuleAt(schedule, RuleIndex);
    // Only an existing rule can be refused here, and that happens before the first write. A
    // RuleIndex without a rule is no error: a new one is appended, so the index need not be the
    // next free one.
    if (rule && !Whole(rule)) return E_FAIL;
    if (!rule) rule = schedtree::AppendRule(schedule);

    using schedtree::kNotOccur;
    schedtree::WriteTimetable(rule, d);
    schedtree::Set(rule, schedtree::kSource, "di", schedtree::SwitchText(d.Di));
    schedtree::Set(rule, schedtree::kOccur, "frate", schedtree::RateText(d.EventOccurRate));
    schedtree::Set(rule, kNotOccur, "frate", schedtree::RateText(d.EventNotOccurRate));
    // Mirrors the reading side: any mode other than SCHEDULE_FRATE_NO_REC is stored as
    // "pre_post_rec", the same default GetScheduleRule falls back to.
    schedtree::Set(rule, kNotOccur, "mode",
                   d.EventNotOccurMode != SCHEDULE_FRATE_NO_REC ? "pre_post_rec" : "frame_rate");
    schedtree::Set(rule, kNotOccur, "prerec", std::to_string(d.PreRec));
    schedtree::Set(rule, kNotOccur, "postrec", std::to_string(d.PostRec));
    // The lists are written to the rule being set, whichever it is, while GetScheduleRule takes
    // them from the first rule and only from 1.42 on.
    schedtree::Set(rule, kNotOccur, "prerec_list", schedtree::ListText(d.PreRecList, d.PreRecNum));
    schedtree::Set(rule, kNotOccur, "postrec_list", schedtree::ListText(d.PostRecList, d.PostRecNum));
    return S_OK;
}

HRESULT DeleteScheduleRule(const Tree3& tree, long CamIndex, long RuleIndex) {
    if (tree.version < kRulesVersion) return E_FAIL;
    // The result of DeleteNumbered is passed on as it is, including for a camera without a
    // schedule.
    return schedtree::DeleteNumbered(schedtree::Schedule(tree.device, CamIndex), RuleIndex);
}

HRESULT GetSecurity(const Tree3& tree, DvrSecurity* value) {
    if (!value) return E_POINTER;
    // An older tree is not an error here, but `value` stays as the caller left it, so it should be
    // filled with defaults beforehand.
    if (tree.version < kRulesVersion) return S_OK;
    // The reboot switch is not this generation's to tell.
    return schedtree::ReadSecurity(tree.device, *value, false) ? S_OK : E_FAIL;
}

}  // namespace tovik::setup::schedules3

namespace schedules3 = tovik::setup::schedules3;

// As with the devices, these members only pass Tree() and their arguments on; the version and null
// checks are made in schedules3.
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
