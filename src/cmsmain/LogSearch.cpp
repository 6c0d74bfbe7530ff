/*
 * Holds the rules of the log search tab apart from its widgets. An event type is an index into one
 * table, which supplies both its label and the codes to search for, and the same index decides
 * which controls apply. BuildLogSearch combines these codes with the form's state into a database
 * query, dropping settings that don't apply to the type. The picker and trimming functions stand
 * alone and keep no state between calls.
 */
#include "cmsmain/LogSearch.h"

namespace cmsmain {

namespace {

// One item of the type list with the codes its search asks for. BuildLogSearch copies the fields
// as they are, so an empty one stays unset in the search, as all three do for "All".
struct LogType {
    const char* text;
    std::optional<int> param1;
    std::optional<int> param2;
    std::optional<int> value1;
};

// Items 0..8 are camera events, 9 and 10 inputs and outputs.
const LogType kLogTypes[kLogTypeCount] = {
    {"Camera Motion Event Log", 1, 1, {}},
    {"Camera No Signal Event Log", 1, 5, {}},
    {"Camera Masking Event Log", 1, {}, 4096},
    {"Camera Scene Change Event Log", 1, {}, 8192},
    {"Camera Line Crossing Event  Log", 1, {}, 16384},
    {"Camera Missing Object Event  Log", 1, {}, 32768},
    {"Camera Unattended Object Event  Log", 1, {}, 65536},
    {"Camera Flow Counting Event  Log", 1, {}, 131072},
    {"Capture Fail Event Log", 1, 6, {}},
    {"DI Event Log", 1, 2, {}},
    {"DO Event Log", 1, 3, {}},
    {"DVR Event Log", 1, {}, {}},
    {"CMS Event Log", 3, {}, {}},
    {"All", {}, {}, {}},
};

// Relies on the camera events filling the table from 0 up to the first input item; a new camera
// type has to go before that item, and the constants after it must move along.
bool IsCameraType(int type) { return type >= 0 && type < kLogTypeInputs; }

}  // namespace

const char* LogTypeText(int type) { return type >= 0 && type < kLogTypeCount ? kLogTypes[type].text : nullptr; }

LogTypeControls ControlsForLogType(int type) {
    if (IsCameraType(type)) return {true, true, "IDS_45"};
    if (type == kLogTypeInputs) return {true, false, "IDS_39"};
    if (type == kLogTypeOutputs) return {true, false, "IDS_40"};
    if (type == kLogTypeDvr || type == kLogTypeAll) return {false, true, nullptr};
    return {false, false, nullptr};
}

DeviceListUpdate DeviceListForServer(int type, bool serverSelected, bool allServers) {
    DeviceListUpdate u;
    // Only the selection is reset here; the enabling and the list's contents stay as they are.
    if (!serverSelected) {
        u.selectFirst = true;
        return u;
    }
    u.touchEnabling = true;
    u.enabled = !allServers;
    switch (type) {
        case kLogTypeInputs: u.fillKind = 1; break;
        case kLogTypeOutputs: u.fillKind = 2; break;
        case kLogTypeDvr:
            // Overrides the value derived from allServers: the list is filled and its first item
            // selected, but it can't be used for this type.
            u.enabled = false;
            u.fillKind = 0;
            break;
        case kLogTypeStation:
        case kLogTypeAll:
            // Returns early, so the list is disabled while its contents and selection stay.
            u.enabled = false;
            return u;
        default: u.fillKind = 0; break;
    }
    u.selectFirst = true;
    return u;
}

std::optional<cms::EventSearch> BuildLogSearch(const LogSearchForm& form) {
    // The type indexes the table next, so it must be in range; -1 for no selection ends here.
    if (form.type < 0 || form.type >= kLogTypeCount) return std::nullopt;
    const LogType& t = kLogTypes[form.type];
    cms::EventSearch s;
    s.from = form.from;
    s.to = form.to;
    s.includeCmsEvents = form.type == kLogTypeStation || form.type == kLogTypeAll;
    s.param1 = t.param1;
    s.param2 = t.param2;
    s.value1 = t.value1;
    const bool monitoredApplies = IsCameraType(form.type) || form.type == kLogTypeDvr || form.type == kLogTypeAll;
    // The box can be checked while disabled, so its state counts only for types that offer it; a
    // DI search ignores it.
    s.onlyMonitored = monitoredApplies && form.onlyMonitored;
    if (form.serverDvr >= 0) s.server = form.serverDvr;
    if (form.deviceItem >= 0 && !form.deviceIsAll && form.deviceEnabled) {
        // With only monitored cameras requested, a chosen camera does not narrow the search.
        if (IsCameraType(form.type) && !form.onlyMonitored) s.camera = form.deviceItem;
        // Inputs and outputs are stored by their bit.
        if ((form.type == kLogTypeInputs || form.type == kLogTypeOutputs) && form.deviceItem < 31) {
            // Item 4 becomes 16, the same bit layout PortMessage reads from param3. Item 31 would
            // reach the sign bit of an int, hence the limit above.
            s.param3 = 1 << form.deviceItem;
        }
    }
    return s;
}

// The picker just changed gives way and the other stays: moving From to the 12th with To on the
// 10th sets From back to the 10th. Times are compared only on equal dates, since 23:00 to 01:00
// the next day is in order.
bool SnapLogSearchPickers(PickerChanged changed, LogSearchPickers& p) {
    switch (changed) {
        case PickerChanged::kFromDate:
            if (p.fromDate <= p.toDate) return false;
            p.fromDate = p.toDate;
            return true;
        case PickerChanged::kToDate:
            if (p.toDate >= p.fromDate) return false;
            p.toDate = p.fromDate;
            return true;
        case PickerChanged::kFromTime:
            if (p.fromDate != p.toDate || p.fromTime <= p.toTime) return false;
            p.fromTime = p.toTime;
            return true;
        case PickerChanged::kToTime:
            if (p.fromDate != p.toDate || p.toTime >= p.fromTime) return false;
            p.toTime = p.fromTime;
            return true;
    }
    return false;
}

cms::CmsTime ToCmsTime(const QDate& date, const QTime& time) {
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

// Each table is checked against its own limit, so the result holds none, one or two entries, with
// dvrevent first.
std::vector<TrimmedTable> TrimEventTables(cms::EventDatabase& database) {
    std::vector<TrimmedTable> trimmed;
    const cms::TrimOutcome dvr = database.TrimIfAbove(cms::EventTable::kDvrEvent, cms::kDvrEventTrim);
    if (dvr.trimmed) trimmed.push_back({1, dvr.rows});
    const cms::TrimOutcome cms = database.TrimIfAbove(cms::EventTable::kCmsEvent, cms::kCmsEventTrim);
    if (cms.trimmed) trimmed.push_back({2, cms.rows});
    return trimmed;
}

}  // namespace cmsmain
