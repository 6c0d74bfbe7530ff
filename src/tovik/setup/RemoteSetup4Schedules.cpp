// The recording schedule rules and security switches of generation 4: one
// rule at a time as a ScheduleRuleData record, the switches as DvrSecurity.
#include <string>
#include <string_view>

#include "tovik/setup/Records4.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/setup/ScheduleTree.h"
#include "tovik/xml/XmlTree.h"

namespace {

// The API versions that add the analytic sources, carry the pre-record
// frame rate and move the value lists into the camera.
constexpr int kAnalyticsVersion = 640;
constexpr int kObjectSourcesVersion = 700;
constexpr int kPreRateVersion = 642;
constexpr int kScheduleListsInCameraVersion = 740;

// The single version 6.42 has the rate, the versions between do not, and it is back from 7.40:
// true for 642 and 740, false for 641, 643 and 700.
bool PreRateCarried(int version) { return version == kPreRateVersion || version >= kScheduleListsInCameraVersion; }

namespace sched4 = tovik::setup::schedtree;

}  // namespace

namespace tovik::setup {

HRESULT GetScheduleRuleCount4(const Tree4& tree, long CamIndex, long* Count) {
    // A null Count is the only failure; otherwise the call returns S_OK with whatever number
    // RuleCount gives.
    if (!Count) return E_POINTER;
    *Count = sched4::RuleCount(sched4::Schedule(tree.doc, CamIndex));
    return S_OK;
}

HRESULT GetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    if (!data) return E_POINTER;
    ScheduleRuleData& d = *data;
    std::string format;
    // The result is not checked, because GetCam4 clears the text first: a format that cannot be
    // read stays empty and counts as "0", which is PAL.
    GetCam4(tree, CamIndex, "format", &format);
    if (format.empty() || format == "0") d.VideoFormat = CAM_PAL;
    else if (format == "1") d.VideoFormat = CAM_NTSC;
    else if (format == "2") d.VideoFormat = CAM_SECAM;
    else d.VideoFormat = CAM_UNKNOWN;

    TiXmlElement* schedule = sched4::Schedule(tree.doc, CamIndex);
    TiXmlElement* rule = sched4::RuleAt(schedule, RuleIndex);
    // The video format is already filled in at this point, so a caller gets it even when the rule
    // does not exist.
    if (!rule) return E_FAIL;
    const int version = tree.version;
    sched4::ReadCommon(rule, d);
    // The version steps add up: 650 reads the first three sources, 700 reads all six. Below a step
    // its fields are not touched, so they keep what the caller's record held.
    if (version >= kAnalyticsVersion) {
        d.Masking = sched4::Switch(rule, sched4::kSource, "masking");
        d.SceneChange = sched4::Switch(rule, sched4::kSource, "scene_change");
        d.LineCrossing = sched4::Switch(rule, sched4::kSource, "line_crossing");
    }
    if (version >= kObjectSourcesVersion) {
        d.MissingObject = sched4::Switch(rule, sched4::kSource, "missing_object");
        d.UnattendedObject = sched4::Switch(rule, sched4::kSource, "unattended_object");
        d.FlowCounting = sched4::Switch(rule, sched4::kSource, "flow_counting");
    }
    const char* quiet = sched4::Attr(rule, sched4::kNotOccur, "mode");
    // A string_view must not be built from a null pointer, so a missing mode becomes an empty
    // text. That matches none of the words and ends as SCHEDULE_PRE_POST_REC, as does an unknown
    // word.
    const std::string_view quietMode = quiet ? quiet : "";
    d.EventNotOccurMode = quietMode == "frame_rate" ? SCHEDULE_FRATE_NO_REC
                          : quietMode == "none"     ? SCHEDULE_NONE
                          : quietMode == "all"      ? SCHEDULE_ALL
                                                    : SCHEDULE_PRE_POST_REC;
    if (PreRateCarried(version)) d.PreFrameRate = sched4::Number(rule, sched4::kNotOccur, "preframerate");

    // The values the DVR offers: in its first rule, or in the camera from
    // 7.40.
    d.PreRecNum = d.PreFrameRateNum = d.PostRecNum = 0;
    if (version >= kScheduleListsInCameraVersion) {
        const int cam = static_cast<int>(CamIndex);
        sched4::ReadList(CameraGetAttribute(tree.doc, cam, "pre_rec_sec", "list"), d.PreRecList, &d.PreRecNum);
        sched4::ReadList(CameraGetAttribute(tree.doc, cam, "pre_rec_fps", "list"), d.PreFrameRateList,
                         &d.PreFrameRateNum);
        sched4::ReadList(CameraGetAttribute(tree.doc, cam, "post_rec_sec", "list"), d.PostRecList, &d.PostRecNum);
    } else {
        // The lists are taken from the first rule whatever RuleIndex was asked for, while the
        // values above come from the rule itself.
        TiXmlElement* first = sched4::FirstRule(schedule);
        sched4::ReadList(sched4::Attr(first, sched4::kNotOccur, "prerec_list"), d.PreRecList, &d.PreRecNum);
        if (version == kPreRateVersion)
            sched4::ReadList(sched4::Attr(first, sched4::kNotOccur, "preframerate_list"), d.PreFrameRateList,
                             &d.PreFrameRateNum);
        sched4::ReadList(sched4::Attr(first, sched4::kNotOccur, "postrec_list"), d.PostRecList, &d.PostRecNum);
    }
    return S_OK;
}

HRESULT SetScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex, const ScheduleRuleData& d) {
    TiXmlElement* schedule = sched4::Schedule(tree.doc, CamIndex);
    // A rule can be added to a schedule, but a missing schedule is not created here.
    if (!schedule) return E_FAIL;
    TiXmlElement* rule = sched4::RuleAt(schedule, RuleIndex);
    // An index without a rule means a new one. It is appended to the schedule, so its position
    // need not be the index the caller gave.
    if (!rule) rule = sched4::AppendRule(schedule);
    const int version = tree.version;

    sched4::WriteTimetable(rule, d);
    // The same version steps as in GetScheduleRule4, so a tree is not given sources that its
    // version does not have. Change the two together.
    if (version >= kAnalyticsVersion) {
        sched4::Set(rule, sched4::kSource, "masking", sched4::SwitchText(d.Masking));
        sched4::Set(rule, sched4::kSource, "scene_change", sched4::SwitchText(d.SceneChange));
        sched4::Set(rule, sched4::kSource, "line_crossing", sched4::SwitchText(d.LineCrossing));
    }
    if (version >= kObjectSourcesVersion) {
        sched4::Set(rule, sched4::kSource, "missing_object", sched4::SwitchText(d.MissingObject));
        sched4::Set(rule, sched4::kSource, "unattended_object", sched4::SwitchText(d.UnattendedObject));
        sched4::Set(rule, sched4::kSource, "flow_counting", sched4::SwitchText(d.FlowCounting));
    }
    sched4::Set(rule, sched4::kSource, "di", sched4::SwitchText(d.Di));
    sched4::Set(rule, sched4::kOccur, "frate", sched4::RateText(d.EventOccurRate));
    // The reverse of the mapping in GetScheduleRule4. Every other mode is written as
    // "pre_post_rec", the same case an unknown word is read as.
    const char* quiet = d.EventNotOccurMode == SCHEDULE_FRATE_NO_REC ? "frame_rate"
                        : d.EventNotOccurMode == SCHEDULE_NONE       ? "none"
                        : d.EventNotOccurMode == SCHEDULE_ALL        ? "all"
                                                                     : "pre_post_rec";
    sched4::Set(rule, sched4::kNotOccur, "mode", quiet);
    sched4::Set(rule, sched4::kNotOccur, "frate", sched4::RateText(d.EventNotOccurRate));
    sched4::Set(rule, sched4::kNotOccur, "prerec", std::to_string(d.PreRec));
    // Goes by the same test as the read, so the rate is written exactly for the versions from
    // which it is read.
    if (PreRateCarried(version)) sched4::Set(rule, sched4::kNotOccur, "preframerate", std::to_string(d.PreFrameRate));
    sched4::Set(rule, sched4::kNotOccur, "postrec", std::to_string(d.PostRec));
    // From 7.40 the lists are the camera's, which the DVR keeps itself.
    if (version < kScheduleListsInCameraVersion) {
        // The lists come from the caller's record, and each Num field tells how many entries of
        // its array to write. A record filled by GetScheduleRule4 brings matching counts; one
        // built by hand must set them.
        sched4::Set(rule, sched4::kNotOccur, "prerec_list", sched4::ListText(d.PreRecList, d.PreRecNum));
        sched4::Set(rule, sched4::kNotOccur, "preframerate_list",
                    sched4::ListText(d.PreFrameRateList, d.PreFrameRateNum));
        sched4::Set(rule, sched4::kNotOccur, "postrec_list", sched4::ListText(d.PostRecList, d.PostRecNum));
    }
    return S_OK;
}

HRESULT DeleteScheduleRule4(const Tree4& tree, long CamIndex, long RuleIndex) {
    // The index is not checked here; DeleteNumbered gets it as given, and its result is the
    // answer.
    return sched4::DeleteNumbered(sched4::Schedule(tree.doc, CamIndex), RuleIndex);
}

HRESULT GetSecurity4(const Tree4& tree, DvrSecurity* value) {
    if (!value) return E_POINTER;
    *value = DvrSecurity{};
    // The record was reset just before, so after a failure it holds no switches left over from the
    // caller.
    return sched4::ReadSecurity(tree.doc, *value, true) ? S_OK : E_FAIL;
}

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetScheduleRuleCount(long CamIndex, long* Count) {
    return tovik::setup::GetScheduleRuleCount4(Tree(), CamIndex, Count);
}

HRESULT RemoteSetup4::GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) {
    return tovik::setup::GetScheduleRule4(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup4::SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) {
    // Edits the loaded document only. Reading the rule back shows the change at once, but the
    // device gets it with the next Save.
    return tovik::setup::SetScheduleRule4(Tree(), CamIndex, RuleIndex, data);
}

HRESULT RemoteSetup4::DeleteScheduleRule(long CamIndex, long RuleIndex) {
    return tovik::setup::DeleteScheduleRule4(Tree(), CamIndex, RuleIndex);
}

HRESULT RemoteSetup4::GetSecurity(DvrSecurity* value) { return tovik::setup::GetSecurity4(Tree(), value); }
