#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libcms/eventdb/EventTypes.h"

namespace SQLite {
class Database;
}

namespace cms {

class DatabaseFileLock;

// The event database cmslog.mdb of one folder (SQLite content under the old
// name): the connection behind the event form `TFORM_Event`, and the root
// folder's BackupConfig and BackupLog for fennick, which opens the same file
// with its own instance.
//
// Every call may come from any thread; one re-entrant lock serialises them.
// Failures never throw: writes answer false, reads answer empty, and what the
// operator must see goes to the error handler. Another process may write the
// same file at the same time (WAL, busy time-out). A damaged file is repaired
// by copying it under an exclusive lock; an ordinary failure or a busy
// database never starts a repair. Every repair keeps the damaged file under
// a name of its own (".bad", ".2.bad", ...), reports EventDbError kReplaced
// and writes a cmsevent row naming the kept copy into the new file.
class EventDatabase {
public:
    static constexpr const char* kFileName = "cmslog.mdb";

    struct Options {
        // Local time of writing (cmstime, BackupLog's fDateTime).
        std::function<std::time_t()> clock;
        // How long one statement waits for another connection's write.
        std::chrono::milliseconds busyTimeout{2000};
        // How long a repair waits for the other users of the file to let go,
        // and an open for a running repair to end.
        std::chrono::milliseconds fileLockTimeout{10000};
        std::function<void(std::chrono::milliseconds)> sleep;
    };

    EventDatabase();
    explicit EventDatabase(Options options);
    ~EventDatabase();
    EventDatabase(const EventDatabase&) = delete;
    EventDatabase& operator=(const EventDatabase&) = delete;

    // Opens the folder's cmslog.mdb in place of the open one: creates it with
    // its tables when missing (kCreateIfMissing), repairs it when the engine
    // reports a damaged file or no database at all. A failed open is told by
    // the outcome alone, not through the error handler.
    OpenOutcome OpenEventDatabase(const std::filesystem::path& folder,
                                  OpenMode mode = OpenMode::kCreateIfMissing);
    // Closes the connection after moving every row of the write-ahead log
    // into the file itself; also done by the next open and the destructor.
    void Close();
    bool IsOpen() const;
    // The folder's file once an open was asked for, empty before.
    std::filesystem::path DatabasePath() const;

    // Writes one row: class 1 into dvrevent, 3 into cmsevent, 4 into lobby;
    // any other class, or no open database, writes nothing (false). `dvrtime`
    // is the DVR's clock in seconds since 1970; cmstime is the local time.
    bool WriteLog(int eventClass, int param2, int param3, int param4, int start, int server,
                  int camera, int value1, int value2, const std::string& value3,
                  const std::string& Value4, const std::string& ps, std::int64_t dvrtime,
                  int alarmpopup, int poped);
    bool InsertDvrEvent(int param2, int param3, int param4, int start, int server, int camera,
                        int value1, int value2, const std::string& value3,
                        const std::string& Value4, const std::string& ps, std::int64_t dvrtime,
                        int alarmpopup, int poped);
    bool InsertCmsEvent(int param2, int param3, int param4, int start, int server, int camera,
                        int value1, int value2, const std::string& value3,
                        const std::string& Value4, const std::string& ps, std::int64_t dvrtime,
                        int alarmpopup, int poped);
    bool InsertLobbyEvent(int param2, int param3, int param4, int start, int server, int camera,
                          int value1, int value2, const std::string& value3,
                          const std::string& Value4, const std::string& ps,
                          std::int64_t dvrtime, int alarmpopup, int poped);

    // Row count of a table; nullopt when it cannot be counted.
    std::optional<std::int64_t> CountRows(EventTable table);
    // Deletes the `count` rows with the smallest ids.
    bool TrimOldest(EventTable table, std::int64_t count);
    // Counts, and trims when the table holds more rows than the rule allows.
    TrimOutcome TrimIfAbove(EventTable table, TrimRule rule);

    // The alarm popup's selection: 0 every unacknowledged popup row of the
    // DVRs, 1 only those of cameras shown live; both with every
    // unacknowledged row of cmsevent. Other values keep the current one;
    // until the first call the ten newest DVR popup rows are taken.
    void SetRangeOption(int option);
    // The popup rows, newest first; empty when the query fails.
    std::vector<EventRow> PopupRows();
    // `limit` of them from `offset` on, for a list that fetches as it
    // scrolls; and how many there are (0 when the count fails).
    std::vector<EventRow> PopupRows(std::int64_t offset, std::int64_t limit);
    std::int64_t PopupCount();
    // Acknowledges one popup row (dvrevent or cmsevent).
    bool MarkPopped(EventTable table, std::int64_t id);
    // Acknowledges every row of dvrevent and cmsevent.
    bool MarkAllPopped();

    // Every lobby row in the order written.
    std::vector<EventRow> LobbyRows();
    // The log search, newest first; empty when nothing matches or it fails.
    std::vector<EventRow> SearchEvents(const EventSearch& search);

    // BackupConfig items (fennick's "AutoLogin").
    LookupStatus GetBackupConfig(const std::string& item, std::string* value);
    bool SetBackupConfig(const std::string& item, const std::string& value);
    bool DeleteBackupConfig(const std::string& item);
    // One BackupLog row stamped with the local time.
    bool AppendBackupLog(const std::string& message);

    // Receives the failures to show; called after the failing call has let go
    // of the database, so it may open a message box or call back in.
    void SetErrorHandler(std::function<void(const EventDbError&)> handler);

private:
    class Call;
    enum class PopupQuery { kNewestTen, kAllDvr, kLiveOnly };

    void SwitchToWal();
    bool OpenConnection(bool* created, int* damageCode, std::string* error);
    bool RepairLocked(std::string* error);
    // After a repair and the reopening: tells the error handler and writes a
    // row into the new log naming the kept copy.
    void NoteReplaced();
    // Runs one step on the open connection, up to `attempts` times; a damaged
    // file is repaired and the step run once more on the repaired copy.
    bool Run(const std::string& operation, const std::function<void(SQLite::Database&)>& run,
             int attempts, bool reportFailure);
    bool InsertEvent(EventTable table, int param2, int param3, int param4, int start, int server,
                     int camera, int value1, int value2, const std::string& value3,
                     const std::string& Value4, const std::string& ps, std::int64_t dvrtime,
                     int alarmpopup, int poped);
    std::string PopupCondition(EventTable table) const;
    void Report(EventDbError error);
    void CloseLocked();

    Options options_;
    mutable std::recursive_mutex mutex_;
    int depth_ = 0;
    std::vector<EventDbError> pending_;
    std::function<void(const EventDbError&)> onError_;

    std::filesystem::path path_;
    OpenMode mode_ = OpenMode::kCreateIfMissing;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<DatabaseFileLock> fileLock_;
    std::filesystem::path keptAs_;  // the last repair's kept copy, until noted
    PopupQuery popup_ = PopupQuery::kNewestTen;
};

}  // namespace cms
