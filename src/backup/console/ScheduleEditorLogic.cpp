/*
 * Turns camera settings, list entries and picker values into texts and back, without touching a
 * widget. CameraEntry and CameraOfEntry are a pair, as are MomentText and ReadMoment, and
 * IntervalText and ReadInterval, so a change of format on one side needs the same change on the
 * other. Unreadable text comes back as -1 or nullopt.
 */
#include "backup/console/ScheduleEditorLogic.h"

#include <cstdio>

#include "backup/data/DateTimeTexts.h"
#include "libcms/config/ConfigText.h"
#include "platform/ComDate.h"

namespace fennick::schedule {

SyncTimes SyncTimesText(std::string_view getList, std::string_view prefix, std::string_view zero) {
    const int count = cms::LeadingDecimal(getList);
    // An empty list, zero or a negative count hides Resynclist. A count of 1000 is shown as it is,
    // 1001 as "1000+".
    if (getList.empty() || count <= 0) return {std::string(zero), false};
    return {std::string(prefix) + (count > 1000 ? std::string("1000+") : std::to_string(count)), true};
}

std::string CameraEntry(int camera, std::string_view alias) {
    char number[16];
    std::snprintf(number, sizeof number, "[%02d] ", camera + 1);
    return number + std::string(alias);
}

int CameraOfEntry(std::string_view entry) {
    const std::size_t close = entry.find(']');
    // The first "]" closes the number, so an alias may contain brackets: camera 2 named "A]" is
    // "[03] A]" and reads back as 2.
    if (close == std::string_view::npos || entry.empty() || entry.front() != '[') return -1;
    const auto number = cms::ParseDecimal(entry.substr(1, close - 1));
    return number ? *number - 1 : -1;
}

Camera_Backup_Setting DefaultSetting(const QDateTime& now) {
    Camera_Backup_Setting s;
    s.TASK_TYPE = 0;
    s.TIME_RANGE = 0;
    const std::string today = now.date().toString("yyyy/MM/dd ").toStdString();
    // Two blanks part date and time here, one from each format; MomentText writes one.
    s.START_DATE_TIME = today + now.time().toString(" HH:mm:ss").toStdString();
    s.FROM_DATE_TIME = s.START_DATE_TIME;
    s.TO_DATE_TIME = today + "23:59:59";
    s.INTERVAL = "0 00:10:00";
    return s;
}

bool IsSettingComplete(const Camera_Backup_Setting& setting) {
    if (setting.TASK_TYPE == 1) return !setting.INTERVAL.empty();
    if (setting.TASK_TYPE == 0) {
        // Any range other than 1 needs no period ends.
        return setting.TIME_RANGE != 1 || (!setting.FROM_DATE_TIME.empty() && !setting.TO_DATE_TIME.empty());
    }
    return false;
}

std::string MomentText(const QDate& date, const QTime& time) {
    return date.toString("yyyy/MM/dd ").toStdString() + time.toString("HH:mm:ss").toStdString();
}

QTime PeriodStart(const QTime& shown) { return QTime(shown.hour(), shown.minute(), 0); }

QTime PeriodEnd(const QTime& shown) { return QTime(shown.hour(), shown.minute(), 59); }

std::optional<QDateTime> ReadMoment(std::string_view text) {
    const auto date = backup::ParseDateTime(text);
    if (!date) return std::nullopt;
    const auto p = platform::DateToParts(*date);
    if (!p) return std::nullopt;
    return QDateTime(QDate(p->year, p->month, p->day), QTime(p->hour, p->minute, p->second));
}

IntervalParts ReadInterval(std::string_view text) {
    IntervalParts parts;
    const std::size_t blank = text.find(' ');
    const std::string_view days = blank == std::string_view::npos ? text : text.substr(0, blank);
    if (!days.empty()) parts.days = std::string(days);
    // Without a blank the whole text counts as days and the time stays unset.
    if (blank == std::string_view::npos) return parts;
    const QTime time = QTime::fromString(QString::fromUtf8(text.substr(blank + 1)).trimmed(), "HH:mm:ss");
    if (time.isValid()) parts.time = time;
    return parts;
}

std::string IntervalText(std::string_view days, const QTime& time) {
    return std::string(days) + time.toString(" HH:mm:ss").toStdString();
}

QTime IntervalFloor(std::string_view days, const QTime& time) {
    const auto number = cms::ParseDecimal(days);
    // "0" with 00:00:30 becomes 00:01:00, while "1" with 00:00:00 stays. A day text that is no
    // number leaves the time unchanged.
    if (number && *number == 0 && time < QTime(0, 1, 0)) return QTime(0, 1, 0);
    return time;
}

bool HasPrunedRange(const Camera_Backup_Setting& setting) {
    // Stricter than IsSettingComplete: a full-time Once setting is complete but has no range to
    // prune.
    return setting.TASK_TYPE == 0 && setting.TIME_RANGE == 1 && !setting.FROM_DATE_TIME.empty() &&
           !setting.TO_DATE_TIME.empty();
}

}  // namespace fennick::schedule
