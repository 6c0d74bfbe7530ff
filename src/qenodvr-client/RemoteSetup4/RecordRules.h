#pragma once

// The plain rules behind the record page, its schedule list and the
// schedule wizard: where the on-screen display preview puts its texts, the
// audio list, the camera groups that share a resolution, the rate and
// seconds lists, a rule's row texts and the checks a rule passes before it
// is stored. No widgets; the generation-3 twins of these screens use them
// with their own switches.

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tovik/typelib/SetupTypes.h"

namespace remotesetup4::record {

// ---- the on-screen display preview ----

// The corners of the OSD lists: 0 top left, 1 top right, 2 bottom left,
// 3 bottom right; any other value (a list without a selection) shows the
// text nowhere.
// The preview's eight labels, in this order: LT1, RT1, LT2, RT2, LB1, RB1,
// LB2, RB2 (top row first, left before right).
inline constexpr int kPreviewLabels = 8;
std::array<QString, kPreviewLabels> PreviewTexts(int timeCorner, int nameCorner, const QString& time,
                                                 const QString& name);
// "[n] name", a name of more than 14 characters cut to 15 and "...".
QString PreviewName(int camera, const QString& name);

// ---- audio ----

struct AudioList {
    QStringList items;
    int selected = -1;
    // The DVR has no audio: the list and its label are hidden.
    bool hidden = false;
};
// The list for camera number `camera` (from 1). `audioNo` holds each
// camera's "audio_no", camera 1 first. `texts` are the form's words for
// "Disable", "Enable", "On Board " and "Card Audio ".
struct AudioWords {
    QString disable = "Disable";
    QString enable = "Enable";
    QString onBoard = "On Board ";
    QString card = "Card Audio ";
};
AudioList BuildAudioList(const std::string& audioType, const std::string& onboardCount, const std::string& cardCount,
                         const std::vector<std::string>& audioNo, int camera, const AudioWords& words = {});
// What a choice of list position `index` writes as "audio_no"; nullopt:
// nothing (a type that takes no choice).
std::optional<std::string> AudioChoice(const std::string& audioType, int index);

// ---- resolution groups ----

// The four cameras (from 0) that share a resolution with `camera` on a
// model that records them as one group.
std::array<int, 4> ResolutionGroup(int camera);
// Their numbers as the message names them: "5,6,7,8".
QString ResolutionGroupText(int camera);

// A strict decimal number (an optional sign and digits, nothing else, within
// 32 bits); nullopt for anything else.
std::optional<int> StrictNumber(const std::string& text);

// The list position of a sensitivity "10" .. "100" (its tens minus one);
// nullopt when the value is no number or names no item of `count`.
std::optional<int> SensitivityItem(const std::string& text, int count = 10);

}  // namespace remotesetup4::record

namespace remotesetup4::schedule {

// The longest lists a rule holds, and the DVR's frame rates taken.
inline constexpr int kMaxListValues = 128;
inline constexpr int kMaxRates = 40;

// The pieces of a list of numbers joined by ",", at most `limit`; a piece
// that is no number reads as its leading number (0 when none).
std::vector<int> SplitNumbers(const std::string& text, int limit = kMaxListValues);

// The seconds a new rule offers when the DVR gives none.
std::vector<int> BuiltInPreRec(int apiVersion);
std::vector<int> BuiltInPostRec(int apiVersion);

// The frame rates of the rate boxes, 0 standing for "max": below API 6.20
// the fixed walk ending at the camera's top rate, from 6.20 the DVR's
// "fps_list".
std::vector<int> FixedRates(int maxFrameRate);
std::vector<int> DvrRates(const std::string& fpsList);
// A rate as its box shows it: "max" for 0.
QString RateText(int rate, const QString& max = "max");
// The rate of a box's text: 0 for `max`, nullopt for a text that is no
// number.
std::optional<int> RateOfText(const QString& text, const QString& max = "max");

// Copies `count` values into one of a rule's lists, cut at kMaxListValues.
void SetList(int32_t* list, int32_t* num, const std::vector<int>& values);
std::vector<int> GetList(const int32_t* list, int32_t num);

// The top frame rate of a signal format text; nullopt for one the DVR
// should not have ("UNKNOWN_CAM").
std::optional<int> TopRateOfFormat(const QString& format);

// ---- the rule list's row texts ----

// The words of the list (its translation's IDS_3 .. IDS_27).
struct RowWords {
    QString week = "week", routine = "routine", range = "range";
    QString fully = "fully", event = "event";
    QString max = "max", maxOccurs = "max (event occurs)", occurs = " (event occurs)";
    QString maxNotOccurs = "max (event does not occur)", notOccurs = "(event does not occur)";
    QString preRecord = "3 (pre-record, ", seconds = " seconds)", postRecord = " post-record, ";
    std::array<QString, 7> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
};
// The cells of one row: rule number, type (left out for an unknown type),
// week, start, end, mode, frame rate. Dates in `dateFormat`.
QStringList RowTexts(const ScheduleRuleData& rule, const RowWords& words, const QString& dateFormat);

// ---- the wizard ----

// A new rule at `ruleNo` with the defaults of the API version; the rates
// and lists come from the camera's values (below).
struct CameraDefaults {
    int occurRate = 0;
    int notOccurRate = 0;
    // The DVR's seconds and pre-record rate lists; none: the built-in ones.
    std::optional<std::vector<int>> preRec, preFrameRates, postRec;
};
void InitRule(ScheduleRuleData& rule, int ruleNo, int apiVersion, const CameraDefaults& camera, const QDate& today);

// Which event sources a version offers, and whether the no-event controls
// are on with `events` checked (Motion, DI, Masking, Scene Change, Line
// Crossing, Missing Object, Unattended Object, Flow Counting).
bool EventsChosen(int apiVersion, const std::array<bool, 8>& events);

// The outcome of a page's checks: none, or the identifier of its message.
enum class Check { kOk, kNoDay, kStartAfterEnd, kStartEqualsEnd, kOverlap, kRangeError };
const char* CheckTextId(Check check);

// Minutes of the day of a rule time, an end of 24:00 counting as 23:59.
int MinuteOfDay(int hour, int minute);

// A week rule's checks: `days` Sunday first; times as typed; the array's
// other week rules (the one at `index` excluded) by their stored times.
// `allFourOverlapTerms`: generation 4 compares with all four of its
// conditions, generation 3 with the first two.
Check CheckWeek(const std::vector<ScheduleRuleData>& rules, int index, const std::array<bool, 7>& days, int startHour,
                int startMinute, int endHour, int endMinute, bool allFourOverlapTerms = true);
// A routine or range rule's checks against the other routine and range
// rules. An invalid stored date of another rule counts as no overlap.
Check CheckRange(const std::vector<ScheduleRuleData>& rules, int index, const QDate& startDate, int startHour,
                 int startMinute, const QDate& endDate, int endHour, int endMinute);

// A rule time's date; an invalid one (a DVR's day 0) is nullopt.
std::optional<QDate> DateOf(const _TOVIKSYSTEMTIME& t);
void SetTime(_TOVIKSYSTEMTIME& t, const QDate& date, int hour, int minute);

// The no-event box after the event box moved: the source's items up to and
// including its selection, and the lower of the previous and the source's
// position selected; nullopt (the box stays) when the source has no
// selection.
struct LimitedRates {
    QStringList items;
    int selected = -1;
};
std::optional<LimitedRates> CopyRateItems(const QStringList& sourceItems, int sourceSelected, int previous);

}  // namespace remotesetup4::schedule
