#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The records that cross the event database's interface. Callers never see
// SQL: they name a table, fill a search, or get rows back.

namespace cms {

// The event-row classes written into `param1`.
inline constexpr int kEventClassDvr = 1;    // dvrevent
inline constexpr int kEventClassCms = 3;    // cmsevent
inline constexpr int kEventClassLobby = 4;  // lobby

enum class EventTable { kDvrEvent, kCmsEvent, kLobby };

// A local time as the event tables store it: "yyyy/mm/dd hh:nn:ss", zero
// padded so that text order is time order.
struct CmsTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    std::string Text() const;
    // Local-time breakdown of a clock reading.
    static CmsTime FromLocal(std::time_t t);
    // Reads the stored form back; nullopt for anything else.
    static std::optional<CmsTime> Parse(std::string_view text);

    friend bool operator==(const CmsTime&, const CmsTime&) = default;
};

// The DVR clock reading as `dvrtime` holds it: the universal-time breakdown
// without leading zeros ("2008/3/5 7:4:9"); nullopt for a reading that cannot
// be broken down (negative, or past the year 9999).
std::optional<std::string> FormatDvrTime(std::int64_t secondsSince1970);

// One row of dvrevent, cmsevent or lobby. NULL integers read as 0, NULL texts
// as empty.
struct EventRow {
    EventTable table = EventTable::kDvrEvent;  // where the row lives
    std::int64_t id = 0;
    int param1 = 0;
    int param2 = 0;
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
    std::string dvrtime;
    std::string cmstime;
    int alarmpopup = 0;
    int poped = 0;
};

// The main window's log search: rows of dvrevent (and, with
// `includeCmsEvents`, of cmsevent too) whose cmstime lies between `from` and
// `to` (both included) and that match every condition that is set; newest
// first.
struct EventSearch {
    CmsTime from;
    CmsTime to;
    bool includeCmsEvents = false;
    std::optional<int> param1;
    std::optional<int> param2;
    std::optional<int> param3;
    std::optional<int> value1;
    std::optional<int> server;
    std::optional<int> camera;
    bool onlyMonitored = false;  // value2 = 1
};

// How a table is kept small: when it holds more than `above` rows, its
// `remove` oldest rows go.
struct TrimRule {
    std::int64_t above = 0;
    std::int64_t remove = 0;
};

inline constexpr TrimRule kLobbyTrim{100000, 30000};
inline constexpr TrimRule kDvrEventTrim{200000, 2000};
inline constexpr TrimRule kCmsEventTrim{100000, 2000};

struct TrimOutcome {
    bool counted = false;    // false when the count failed; nothing was trimmed
    std::int64_t rows = 0;   // rows counted before trimming
    bool trimmed = false;    // the oldest rows were deleted
};

// Why an open ended the way it did; the holder's window shows the messages of
// the failures and ends the program.
enum class OpenOutcome {
    kOpened,        // an existing file
    kCreated,       // a missing file was created with its tables
    kRepaired,      // a damaged file was replaced by a repaired copy
    kMissing,       // kExistingOnly and there is no file; nothing was opened
    kRepairFailed,  // "Databases fix error"
    kOpenFailed,    // "Database Error .. need reconstruct."
};

enum class OpenMode {
    kCreateIfMissing,  // velmora
    kExistingOnly,     // fennick never creates the file
};

enum class LookupStatus { kFound, kNoRow, kFailed };

// A failure the holder's window reports to the operator.
struct EventDbError {
    enum class Kind {
        kCommandFailed,  // a write failed all its attempts
        kRepairFailed,   // a damaged file could not be repaired
        kReplaced,       // a damaged file was replaced by a repaired copy; `message` is the kept copy's path
    };
    Kind kind = Kind::kCommandFailed;
    std::string message;    // the engine's error text
    std::string operation;  // what was being done, for the message box
};

}  // namespace cms
