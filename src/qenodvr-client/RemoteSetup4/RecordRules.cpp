/*
 * Turns camera settings held as text, numbers and rule structs into what the record page and
 * schedule dialogs show, and turns choices back into stored values. The functions keep no state
 * between calls; they return a result or fill the struct they are handed. On the audio side,
 * BuildAudioList and AudioChoice must agree on item numbering, since a list index is itself the
 * stored value. On the schedule side, InitRule fills a new rule from the built-in or camera lists,
 * CheckWeek and CheckRange test an edited one against the others, and RowTexts renders it as table
 * cells. A rate of 0 means the maximum throughout.
 */
#include "qenodvr-client/RemoteSetup4/RecordRules.h"

#include <QTime>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace remotesetup4::record {

// A corner outside 0 to 3 shows nothing for that text. A lone text takes the label nearest the
// picture's edge in its corner.
std::array<QString, kPreviewLabels> PreviewTexts(int timeCorner, int nameCorner, const QString& time,
                                                 const QString& name) {
    // Label positions: LT1 0, RT1 1, LT2 2, RT2 3, LB1 4, RB1 5, LB2 6, RB2 7.
    static constexpr int kOutermost[4] = {0, 1, 6, 7};
    static constexpr int kInner[4] = {2, 3, 4, 5};
    std::array<QString, kPreviewLabels> labels;
    const bool timeShown = timeCorner >= 0 && timeCorner < 4;
    const bool nameShown = nameCorner >= 0 && nameCorner < 4;
    // Both texts in one corner would land on the same label, so the time keeps the outer row and
    // the name moves to the inner one. With both corners 2, the time goes to label 6 (LB2) and the
    // name to label 4 (LB1) above it.
    if (timeShown && nameShown && timeCorner == nameCorner) {
        labels[std::size_t(kOutermost[timeCorner])] = time;
        labels[std::size_t(kInner[nameCorner])] = name;
        return labels;
    }
    if (timeShown) labels[std::size_t(kOutermost[timeCorner])] = time;
    if (nameShown) labels[std::size_t(kOutermost[nameCorner])] = name;
    return labels;
}

// `camera` counts from 0 but is shown from 1: camera 0 named Door gives "[1] Door".
QString PreviewName(int camera, const QString& name) {
    const QString shown = name.size() > 14 ? name.left(15) + "..." : name;
    return "[" + QString::number(camera + 1) + "] " + shown;
}

namespace {

// A count read the way the page reads it: a text that is not a number
// counts as 0.
int AudioCount(const std::string& text) {
    const std::optional<int> n = StrictNumber(text);
    // Negative counts also become 0, and the cap of 64 bounds how many items a DVR's answer can
    // add to the list.
    return n && *n > 0 ? std::min(*n, 64) : 0;
}

}  // namespace

// `camera` counts from 1, while `audioNo` is indexed from 0, one entry per camera. Type "2" is a
// plain off/on choice, type "1" a list of inputs, an empty type hides the list, and another type
// returns it without items.
AudioList BuildAudioList(const std::string& audioType, const std::string& onboardCount, const std::string& cardCount,
                         const std::vector<std::string>& audioNo, int camera, const AudioWords& words) {
    AudioList list;
    const std::string own = camera >= 1 && camera <= int(audioNo.size()) ? audioNo[std::size_t(camera - 1)] : "";
    if (audioType.empty()) {
        list.hidden = true;
        return list;
    }
    if (audioType == "2") {
        list.items = {words.disable, words.enable};
        // Anything but "disable" counts as enabled, including the empty text used for a camera
        // outside `audioNo`.
        list.selected = own == "disable" ? 0 : 1;
        return list;
    }
    if (audioType != "1") return list;
    list.items << words.disable;
    const int onboard = AudioCount(onboardCount), card = AudioCount(cardCount);
    // Onboard inputs are numbered from 0, or carry no number when there is just one; card inputs
    // start at 1. With 2 onboard and 1 card the items are disable, onboard 0, onboard 1, card 1,
    // so "audio_no" 3 means card 1. Reordering the items would change what a stored number means.
    for (int i = 0; i < onboard; ++i) list.items << (onboard == 1 ? words.onBoard : words.onBoard + QString::number(i));
    for (int i = 1; i <= card; ++i) list.items << words.card + QString::number(i);
    for (std::size_t k = 0; k < audioNo.size(); ++k) {
        if (audioNo[k] == "disable") continue;
        // An input the list does not hold names no item.
        const std::optional<int> at = StrictNumber(audioNo[k]);
        // Marks each input with the cameras using it; two cameras on one input append two marks to
        // the same item.
        if (at && *at >= 0 && *at < list.items.size()) list.items[*at] += "(Cam" + QString::number(k + 1) + ")";
    }
    if (own == "disable") {
        list.selected = 0;
    } else {
        const std::optional<int> at = StrictNumber(own);
        // A number the list cannot hold leaves nothing selected (-1) rather than pointing at a
        // wrong input.
        list.selected = at && *at >= 0 && *at < list.items.size() ? *at : -1;
    }
    return list;
}

// The reverse of BuildAudioList: the index is written as the input number, with item 0 as
// "disable". No selection or another type gives no value, which tells the caller to write nothing.
std::optional<std::string> AudioChoice(const std::string& audioType, int index) {
    if (index < 0) return std::nullopt;
    if (audioType == "2") return std::string(index == 0 ? "disable" : "enable");
    if (audioType == "1") return index == 0 ? std::string("disable") : std::to_string(index);
    return std::nullopt;
}

// Cameras count from 0 here and the integer division finds the group's first: camera 5 gives 4, 5,
// 6, 7, which ResolutionGroupText shows as "5,6,7,8".
std::array<int, 4> ResolutionGroup(int camera) {
    const int g = (camera / 4) * 4;
    return {g, g + 1, g + 2, g + 3};
}

QString ResolutionGroupText(int camera) {
    QStringList numbers;
    for (int c : ResolutionGroup(camera)) numbers << QString::number(c + 1);
    return numbers.join(",");
}

// Accepts one optional sign followed by digits and nothing else, so "12a", " 12" and "+" give no
// number, where strtoll alone would accept a leading part or return 0.
std::optional<int> StrictNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    }
    // strtoll sets errno only on failure, so a value left by an earlier call would otherwise be
    // taken for an overflow.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return int(value);
}

// Items stand for steps of ten starting at 10: "50" and "57" both give item 4, "9" gives none, and
// with `count` 10 so does "110".
std::optional<int> SensitivityItem(const std::string& text, int count) {
    const std::optional<int> value = StrictNumber(text);
    if (!value) return std::nullopt;
    const int item = *value / 10 - 1;
    if (*value < 0 || item < 0 || item >= count) return std::nullopt;
    return item;
}

}  // namespace remotesetup4::record

namespace remotesetup4::schedule {

// Reads at most `limit` values and drops the rest. An empty piece counts as 0, so "1,,3" gives 1,
// 0, 3 and "5," gives 5, 0.
std::vector<int> SplitNumbers(const std::string& text, int limit) {
    std::vector<int> values;
    if (text.empty()) return values;
    std::size_t from = 0;
    while (int(values.size()) < limit) {
        const std::size_t cut = text.find(',', from);
        const std::string piece = text.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        // Where long is wider than int, the clamp keeps a huge number from wrapping in the cast.
        values.push_back(int(std::clamp(std::strtol(piece.c_str(), nullptr, 10), long(INT_MIN), long(INT_MAX))));
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return values;
}

std::vector<int> BuiltInPreRec(int apiVersion) {
    std::vector<int> values;
    for (int s = 0; s <= 10; ++s) values.push_back(s);
    if (apiVersion >= 620) values.insert(values.end(), {15, 20});
    return values;
}

std::vector<int> BuiltInPostRec(int apiVersion) {
    std::vector<int> values = {0, 1, 2, 3, 4, 5, 8, 10, 15, 20};
    if (apiVersion >= 620) values.insert(values.end(), {40, 60, 120, 180, 240, 300, 360, 420, 480, 540, 600});
    return values;
}

// The maximum itself is entered as 0 and ends the list: 25 gives 1 to 8, 10, 12, 15, 20, 0. A
// maximum missing from the table never matches, so the whole table comes back without a 0.
std::vector<int> FixedRates(int maxFrameRate) {
    std::vector<int> rates;
    for (int rate : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 25, 30}) {
        if (rate == maxFrameRate) {
            rates.push_back(0);
            break;
        }
        rates.push_back(rate);
    }
    return rates;
}

std::vector<int> DvrRates(const std::string& fpsList) { return SplitNumbers(fpsList, kMaxRates); }

QString RateText(int rate, const QString& max) { return rate == 0 ? max : QString::number(rate); }

// Reverses RateText. The maximum's word is compared first because it stands for 0 and need not be
// a number.
std::optional<int> RateOfText(const QString& text, const QString& max) {
    if (text == max) return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// `list` must have room for kMaxListValues entries. Longer input is cut, and entries past the new
// count keep their old contents.
void SetList(int32_t* list, int32_t* num, const std::vector<int>& values) {
    const int n = std::min(int(values.size()), kMaxListValues);
    for (int i = 0; i < n; ++i) list[i] = values[std::size_t(i)];
    *num = n;
}

std::vector<int> GetList(const int32_t* list, int32_t num) {
    // The count comes from the struct, so it is clamped before it is used as a pointer offset.
    const int n = std::clamp(num, 0, kMaxListValues);
    return std::vector<int>(list, list + n);
}

std::optional<int> TopRateOfFormat(const QString& format) {
    if (format == "NTSC") return 30;
    if (format == "PAL" || format == "SECAM") return 25;
    return std::nullopt;
}

// A zeroed time has no valid date and gives none, which lets CheckRange pass over such rules.
std::optional<QDate> DateOf(const _TOVIKSYSTEMTIME& t) {
    const QDate date(t.wYear, t.wMonth, t.wDay);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

void SetTime(_TOVIKSYSTEMTIME& t, const QDate& date, int hour, int minute) {
    t.wYear = uint16_t(date.year());
    t.wMonth = uint16_t(date.month());
    t.wDay = uint16_t(date.day());
    t.wHour = uint16_t(hour);
    t.wMinute = uint16_t(minute);
    t.wSecond = 0;
    t.wMilliseconds = 0;
}

// The cells follow the table's columns: number, type, days, start, end, record type, rate.
QStringList RowTexts(const ScheduleRuleData& rule, const RowWords& words, const QString& dateFormat) {
    QStringList cells;
    cells << QString::asprintf("%03d", rule.RuleNo);
    switch (rule.ScheduleType) {
    case SCHEDULE_TYPE_WEEK: cells << words.week; break;
    case SCHEDULE_TYPE_ROUTINE: cells << words.routine; break;
    case SCHEDULE_TYPE_RANGE: cells << words.range; break;
    default: break;
    }
    QStringList days;
    for (int d = 0; d < 7; ++d) {
        if (rule.Days[d] == 1) days << words.days[std::size_t(d)];
    }
    cells << (days.isEmpty() ? QString(" ") : days.join(","));
    // Week rules repeat by weekday, so only their clock time is shown; the other types put the
    // date in front.
    auto time = [&](const _TOVIKSYSTEMTIME& t) {
        if (rule.ScheduleType == SCHEDULE_TYPE_WEEK) return QString("%1:%2").arg(t.wHour).arg(t.wMinute);
        const QDate date(t.wYear, t.wMonth, t.wDay);
        return date.toString(dateFormat) + "-" + QString::asprintf("%02d:%02d", t.wHour, t.wMinute);
    };
    cells << time(rule.StartTime) << time(rule.EndTime);
    cells << (rule.RecordType == SCHEDULE_FULL_RECORD ? words.fully : words.event);
    // The rate cell has three forms: one rate for full recording, a pair of rates with and without
    // an event, or pre-record, event rate and post-record. PreRec 5, rate 0 and PostRec 3 read as
    // 5 seconds, the maximum's word, then 3 seconds.
    QString rate;
    if (rule.RecordType == SCHEDULE_FULL_RECORD) {
        rate = rule.FullRecordRate == 0 ? words.max : QString::number(rule.FullRecordRate);
    } else if (rule.EventNotOccurMode == SCHEDULE_FRATE_NO_REC) {
        const QString occur =
            rule.EventOccurRate == 0 ? words.maxOccurs : QString::number(rule.EventOccurRate) + words.occurs;
        const QString quiet = rule.EventNotOccurRate == 0 ? words.maxNotOccurs
                                                          : QString::number(rule.EventNotOccurRate) + words.notOccurs;
        rate = occur + "/" + quiet;
    } else {
        rate = words.preRecord + QString::number(rule.PreRec) + words.seconds + "/" +
               (rule.EventOccurRate == 0 ? words.max : QString::number(rule.EventOccurRate)) + words.postRecord +
               QString::number(rule.PostRec) + words.seconds;
    }
    cells << rate;
    return cells;
}

void InitRule(ScheduleRuleData& rule, int ruleNo, int apiVersion, const CameraDefaults& camera, const QDate& today) {
    // Clearing first leaves the event flags an older API lacks at 0, since the lines below set
    // them only from 640 and 700 on.
    rule = ScheduleRuleData{};
    rule.RuleNo = ruleNo;
    rule.ScheduleType = SCHEDULE_TYPE_WEEK;
    SetTime(rule.StartTime, today, 0, 0);
    // Hour 24 is stored as it is to mean the end of the day; MinuteOfDay turns it into 23:59 for
    // the checks.
    SetTime(rule.EndTime, today, 24, 0);
    rule.RecordType = SCHEDULE_EVENT_RECORD;
    rule.Motion = 1;
    rule.Di = 1;
    if (apiVersion >= 640) rule.Masking = rule.SceneChange = rule.LineCrossing = 1;
    if (apiVersion >= 700) rule.MissingObject = rule.UnattendedObject = rule.FlowCounting = 1;
    rule.EventOccurRate = rule.FullRecordRate = camera.occurRate;
    rule.EventNotOccurRate = camera.notOccurRate;
    rule.EventNotOccurMode = SCHEDULE_PRE_POST_REC;
    rule.PreRec = 0;
    rule.PostRec = 3;
    rule.PreFrameRate = 3;
    // A list the camera supplies replaces the built-in one even if it is empty. Pre-record frame
    // rates have no built-in list, so without the camera's their count is 0.
    SetList(rule.PreRecList, &rule.PreRecNum, camera.preRec ? *camera.preRec : BuiltInPreRec(apiVersion));
    SetList(rule.PostRecList, &rule.PostRecNum, camera.postRec ? *camera.postRec : BuiltInPostRec(apiVersion));
    SetList(rule.PreFrameRateList, &rule.PreFrameRateNum, camera.preFrameRates ? *camera.preFrameRates : std::vector<int>{});
}

// Only the first 2, 5 or 8 flags count, matching the events InitRule switches on for the same API
// level. A flag set beyond those is ignored.
bool EventsChosen(int apiVersion, const std::array<bool, 8>& events) {
    const int offered = apiVersion >= 700 ? 8 : apiVersion >= 640 ? 5 : 2;
    return std::any_of(events.begin(), events.begin() + offered, [](bool on) { return on; });
}

const char* CheckTextId(Check check) {
    switch (check) {
    case Check::kNoDay: return "IDS_1";
    case Check::kStartAfterEnd: return "IDS_3";
    case Check::kStartEqualsEnd: return "IDS_4";
    case Check::kOverlap: return "IDS_5";
    case Check::kRangeError: return "IDS_6";
    case Check::kOk: break;
    }
    return "";
}

// Keeps the end of the day within the same day: 24:00 becomes 1439, the same minute as 23:59, so a
// rule from 23:59 to 24:00 counts as having equal ends.
int MinuteOfDay(int hour, int minute) { return hour >= 24 ? 23 * 60 + 59 : hour * 60 + minute; }

namespace {

// Tells whether two time spans do not overlap. Touching ends are allowed: 480 to 600 and 600 to
// 720 are apart. The callers have already refused a start at or after the end. `allFour` adds the
// same comparisons with the two spans swapped.
template <typename T>
bool ScheduleApart(T s, T e, T os, T oe, bool allFour) {
    if ((s < os && e <= os) || (s >= oe && e > oe)) return true;
    return allFour && ((os < s && oe <= s) || (os >= e && oe > e));
}

// Minutes since an epoch of a date and a rule time (24:00 as 23:59).
long long ScheduleMoment(const QDate& date, int hour, int minute) {
    return date.toJulianDay() * 24 * 60 + MinuteOfDay(hour, minute);
}

}  // namespace

// `index` is the edited rule's own place in `rules`, skipped so that it does not collide with its
// stored self. The first failed check decides the answer, so a missing day is reported before a
// wrong time.
Check CheckWeek(const std::vector<ScheduleRuleData>& rules, int index, const std::array<bool, 7>& days, int startHour,
                int startMinute, int endHour, int endMinute, bool allFourOverlapTerms) {
    if (std::none_of(days.begin(), days.end(), [](bool on) { return on; })) return Check::kNoDay;
    const int s = MinuteOfDay(startHour, startMinute), e = MinuteOfDay(endHour, endMinute);
    // Times are compared within one day, so a span over midnight such as 22:00 to 06:00 is refused
    // here.
    if (s > e) return Check::kStartAfterEnd;
    if (s == e) return Check::kStartEqualsEnd;
    for (int r = 0; r < int(rules.size()); ++r) {
        const ScheduleRuleData& other = rules[std::size_t(r)];
        if (r == index || other.ScheduleType != SCHEDULE_TYPE_WEEK) continue;
        const int os = MinuteOfDay(other.StartTime.wHour, other.StartTime.wMinute);
        const int oe = MinuteOfDay(other.EndTime.wHour, other.EndTime.wMinute);
        for (int d = 0; d < 7; ++d) {
            // Overlapping hours matter only on a weekday both rules have ticked.
            if (days[std::size_t(d)] && other.Days[d] == 1 && !ScheduleApart(s, e, os, oe, allFourOverlapTerms)) {
                return Check::kOverlap;
            }
        }
    }
    return Check::kOk;
}

// Routine and range rules are checked against each other, but not against week rules. The date is
// part of each moment, so a span may cross midnight or run for days; equal ends and a reversed
// span give the same error.
Check CheckRange(const std::vector<ScheduleRuleData>& rules, int index, const QDate& startDate, int startHour,
                 int startMinute, const QDate& endDate, int endHour, int endMinute) {
    const long long s = ScheduleMoment(startDate, startHour, startMinute);
    const long long e = ScheduleMoment(endDate, endHour, endMinute);
    if (s >= e) return Check::kRangeError;
    for (int r = 0; r < int(rules.size()); ++r) {
        const ScheduleRuleData& other = rules[std::size_t(r)];
        if (r == index || (other.ScheduleType != SCHEDULE_TYPE_ROUTINE && other.ScheduleType != SCHEDULE_TYPE_RANGE)) {
            continue;
        }
        const std::optional<QDate> from = DateOf(other.StartTime), to = DateOf(other.EndTime);
        if (!from || !to) continue;
        const long long os = ScheduleMoment(*from, other.StartTime.wHour, other.StartTime.wMinute);
        const long long oe = ScheduleMoment(*to, other.EndTime.wHour, other.EndTime.wMinute);
        if (!ScheduleApart(s, e, os, oe, false)) return Check::kOverlap;
    }
    return Check::kOk;
}

// Limits a second rate list to the items up to the source's selection and keeps the earlier choice
// if it still fits. With source item 2 selected and `previous` 3, three items remain and item 2 is
// selected; a `previous` of -1 stays unselected.
std::optional<LimitedRates> CopyRateItems(const QStringList& sourceItems, int sourceSelected, int previous) {
    if (sourceSelected < 0 || sourceSelected >= sourceItems.size()) return std::nullopt;
    LimitedRates limited;
    limited.items = sourceItems.mid(0, sourceSelected + 1);
    limited.selected = std::min(previous, sourceSelected);
    return limited;
}

}  // namespace remotesetup4::schedule
