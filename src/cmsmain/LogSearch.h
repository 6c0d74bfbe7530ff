#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QTime>

#include "libcms/eventdb/EventDatabase.h"
#include "libcms/eventdb/EventTypes.h"

// The main window's "Log Search" tab and the trimming of the event tables as
// plain logic: which controls each event type enables, what the search asks
// of the event database, how the date pickers keep From before To, and what
// one trimming pass removed.
namespace cmsmain {

inline constexpr int kLogTypeCount = 14;
inline constexpr int kLogTypeInputs = 9;
inline constexpr int kLogTypeOutputs = 10;
inline constexpr int kLogTypeDvr = 11;
inline constexpr int kLogTypeStation = 12;
inline constexpr int kLogTypeAll = 13;

// The text of "Type" item 0..13; null outside.
const char* LogTypeText(int type);

// What an event type does to the tab's controls.
struct LogTypeControls {
    bool deviceEnabled = false;   // the "Camera" label and the device list
    bool monitorEnabled = false;  // "Only monitored"
    const char* labelId = nullptr;  // the label's text id; null leaves it as it is
};
LogTypeControls ControlsForLogType(int type);

// What a change of server (or type) does to the device list.
struct DeviceListUpdate {
    bool touchEnabling = false;  // set the label and list to `enabled`
    bool enabled = false;
    int fillKind = -1;           // FillDeviceList kind; -1 leaves the list
    bool selectFirst = false;    // select its first item
};
// `serverSelected`: an item of the server list is selected; `allServers`:
// it is the last one ("[All]").
DeviceListUpdate DeviceListForServer(int type, bool serverSelected, bool allServers);

// The state of the tab's controls when "GO" is pressed.
struct LogSearchForm {
    int type = -1;               // "Type" item; -1 none
    bool onlyMonitored = false;  // "Only monitored" checked (enabled or not)
    int serverDvr = -1;          // DVR index stored with the server item; -1 for "[All]" or none
    int deviceItem = -1;         // device list item; -1 none
    bool deviceIsAll = true;     // the device item is the last one ("[All]")
    bool deviceEnabled = false;
    cms::CmsTime from;
    cms::CmsTime to;
};
// The search; nullopt when no type is selected.
std::optional<cms::EventSearch> BuildLogSearch(const LogSearchForm& form);

// The time pickers: From never after To.
struct LogSearchPickers {
    QDate fromDate;
    QTime fromTime;
    QDate toDate;
    QTime toTime;
};
enum class PickerChanged { kFromDate, kToDate, kFromTime, kToTime };
// Puts the changed picker back within the other's bound; true when it did
// (the window then sounds the error beep).
bool SnapLogSearchPickers(PickerChanged changed, LogSearchPickers& pickers);

cms::CmsTime ToCmsTime(const QDate& date, const QTime& time);

// One trimming pass over dvrevent and cmsevent; each table trimmed is one
// entry with its detail (1 dvrevent, 2 cmsevent) and the rows it held.
struct TrimmedTable {
    int detail = 0;
    std::int64_t rows = 0;
};
std::vector<TrimmedTable> TrimEventTables(cms::EventDatabase& database);

}  // namespace cmsmain
