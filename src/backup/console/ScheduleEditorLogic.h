#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QDateTime>

#include "libcms/config/CmsConfig.h"

// The schedule editor's rules that need no widgets: the sync counter's
// label, the camera list's entries, the default and completeness of a
// camera's setting and the texts its pickers read and write.
namespace fennick::schedule {

// Texts of the sync counter: the label and whether Resynclist shows.
struct SyncTimes {
    std::string label;
    bool resyncVisible = false;
};
// `prefix` is the form's "Sync times: ", `zero` its "Sync times: 0".
SyncTimes SyncTimesText(std::string_view getList, std::string_view prefix, std::string_view zero);

// "[%02d] %s" of camera index `camera`.
std::string CameraEntry(int camera, std::string_view alias);
// The camera index of an entry: the number between its leading "[" and
// the first "]", minus 1; -1 for a text without "]" or without a number.
int CameraOfEntry(std::string_view entry);

// A camera's setting when it has none: Once, full time, starting now.
Camera_Backup_Setting DefaultSetting(const QDateTime& now);
// Periodical needs an interval; Once a full-time range or both period
// ends; any other task type is incomplete.
bool IsSettingComplete(const Camera_Backup_Setting& setting);

// "yyyy/mm/dd hh:nn:ss" of a picker pair.
std::string MomentText(const QDate& date, const QTime& time);

// The period's pickers show hours and minutes only, so a period is made of
// whole minutes as shown: it starts at the first second of its From minute
// and ends with the last second of its To minute. Seconds the operator
// cannot see would otherwise leave out the recordings of the first minute
// shown.
QTime PeriodStart(const QTime& shown);
QTime PeriodEnd(const QTime& shown);
// A stored date-time (blanks between date and time do not matter);
// nullopt when it reads as none.
std::optional<QDateTime> ReadMoment(std::string_view text);

// An interval "d hh:nn:ss" as the two pickers show it: the day text
// ("0" when empty) and the time (nullopt when it reads as none).
struct IntervalParts {
    std::string days = "0";
    std::optional<QTime> time;
};
IntervalParts ReadInterval(std::string_view text);
// The day field's text followed by " hh:nn:ss".
std::string IntervalText(std::string_view days, const QTime& time);

// The interval rule: with 0 days, less than a minute becomes one minute.
QTime IntervalFloor(std::string_view days, const QTime& time);

// Whether a camera's period is pruned by the next reconciliation: Once with
// a custom range whose two ends are set.
bool HasPrunedRange(const Camera_Backup_Setting& setting);

}  // namespace fennick::schedule
