#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/TextFormat.h"

// The main window's LogEvent as one decision: for one event, the lines it
// adds to the event list or the connection log, the rows it writes into the
// event database, the notices it queues for the alarm server and whether the
// alarm popup is due. Plain logic; the window formats the lines in its
// language and carries the rest out.
namespace qenodvr {

// The event kinds of LogEvent (the `param1` of the row written).
inline constexpr int kLogDevice = 1;   // dvrevent
inline constexpr int kLogNone = 2;     // recorded nowhere
inline constexpr int kLogStation = 3;  // cmsevent

// The type numbers of the event list's type column.
inline constexpr int kRowMotion = 1;
inline constexpr int kRowInput = 2;
inline constexpr int kRowOutput = 3;
inline constexpr int kRowSignal = 5;
inline constexpr int kRowCamera = 9;
inline constexpr int kRowSignalBack = 11;
inline constexpr int kRowClear = 12;
inline constexpr int kRowSet = 13;
inline constexpr int kRowDetection = 15;

// The text identifier of an event-list type column (types 0..15); null for
// type 0 and outside the range.
const char* RowTypeTextId(int type);

struct LogEventCall {
    int kind = 0;
    int code = 0;
    int subKind = 0;
    int detail = 0;
    int on = 0;
    int dvr = -1;
    int camera = -1;
    int value = 0;
    int shown = 0;
    // The three texts, stored as ps, Value4 and value3 in this order.
    std::string text1;
    std::string text2;
    std::string text3;
    std::int64_t dvrClock = 0;  // the DVR's clock in seconds, 0 when unknown
};

struct LogEventContext {
    const DVR_CONFIG* slot = nullptr;  // the DVR's slot; null when the index names none
    std::string profileName;
    CMS_GSM_DATA alarmServer;
    bool popupsEnabled = false;  // EnableAlarmPopup
    int rangeOption = 0;
};

// One line of a list: the text by identifier with its arguments.
struct LogLine {
    bool connectLog = false;  // else the event list
    int dvr = -1;             // event list: the DVR and camera the row names
    int camera = -1;
    int type = 0;  // event list: the type column
    std::string textId;
    std::vector<platform::TextArg> args;
};

// One call of the event database's WriteLog.
struct LogDbRow {
    int eventClass = 0;
    int code = 0;
    int param3 = 0;
    int param4 = 0;
    int start = 0;
    int server = 0;
    int camera = 0;
    int value1 = 0;
    int value2 = 0;
    std::string value3;
    std::string Value4;
    std::string ps;
    std::int64_t dvrtime = 0;
    int alarmpopup = 0;

    bool operator==(const LogDbRow&) const = default;
};

// One alarm-server notice (SMS_MSG).
struct LogNotice {
    std::string text;
    int kind = 0;
    int dvr = 0;
    int channel = 0;

    bool operator==(const LogNotice&) const = default;
};

// The kinds of alarm-server notices.
inline constexpr int kNoticeSystemWarning = 0;
inline constexpr int kNoticeSystemError = 1;
inline constexpr int kNoticeMotion = 2;
inline constexpr int kNoticeNoSignal = 3;
inline constexpr int kNoticeInput = 4;

struct LogEventDecision {
    bool clearEventList = false;  // before the lines
    bool clearConnectLog = false;
    std::vector<LogLine> lines;
    std::vector<LogDbRow> rows;
    std::vector<LogNotice> notices;
    int popupFlag = 0;
    // The popup comes up unless the window's own state holds it back.
    bool popupDue = false;
};

LogEventDecision DecideLogEvent(const LogEventCall& call, const LogEventContext& context);

// A notice text: "CMS:" profile ", DVR:" DVR name ", " what happened.
std::string NoticeText(const std::string& profile, const std::string& dvrName, const std::string& what);

}  // namespace qenodvr
