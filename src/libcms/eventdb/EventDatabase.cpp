/*
 * Keeps events, popup acknowledgements and backup settings in one SQLite file that several threads
 * and programs may use. Public calls that work on the data hold a Call, which takes the recursive
 * mutex, and pass their SQL as a function to Run, which retries it and, on a damaged file,
 * repairs, reopens and runs it once more. OpenEventDatabase has to succeed first; without a
 * connection Run just returns false. Errors gather in pending_ and reach the handler after the
 * outermost Call has unlocked. The file lock is shared while a connection is open and exclusive
 * during a repair.
 */
#include "libcms/eventdb/EventDatabase.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "libcms/eventdb/DatabaseFileLock.h"
#include "libcms/eventdb/DatabaseRepair.h"
#include "libcms/eventdb/EventDbLog.h"
#include "libcms/eventdb/EventSchema.h"

// The repair code logs to this same category.
Q_LOGGING_CATEGORY(lcEventDb, "velmora.eventdb")

namespace fs = std::filesystem;

namespace cms {

namespace {

// A failed write is tried again at once, eleven attempts in all; the busy
// time-out already waits for a writer of another process inside each one.
constexpr int kWriteAttempts = 11;

// BackupConfig and BackupLog hold short texts (profile names and a word),
// at most 255 characters.
constexpr std::size_t kMaxShortText = 255;

// Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are 10.
// "é" is C3 A9: C3 is counted, A9 is not, so it is one character. A text of 255 characters passes
// and one of 256 does not.
bool IsShortText(const std::string& text) {
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters <= kMaxShortText;
}

// A value bound to a search: a number, or a text when `isText`.
struct Bound {
    bool isText = false;
    std::int64_t number = 0;
    std::string text;
};

Bound Number(std::int64_t n) { return Bound{false, n, {}}; }
Bound Text(std::string t) { return Bound{true, 0, std::move(t)}; }

// Finalizes the statement on every way out, including an exception while binding or stepping.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The statement gets its owner before the result is checked. The exception carries the engine's
// code, which Run needs to tell a damaged file from other failures.
StatementPtr Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK) throw SQLite::Exception(db, rc);
    return stmt;
}

// Parameters count from 1, and the values must stand in the order of the question marks in the
// SQL. SQLITE_TRANSIENT makes the engine copy each text, so the strings need not outlive the call.
void BindAll(sqlite3* db, sqlite3_stmt* stmt, const std::vector<Bound>& values) {
    int i = 1;
    for (const Bound& v : values) {
        int rc = v.isText ? sqlite3_bind_text(stmt, i, v.text.data(),
                                              static_cast<int>(v.text.size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_int64(stmt, i, v.number);
        if (rc != SQLITE_OK) throw SQLite::Exception(db, rc);
        ++i;
    }
}

// NULL becomes an empty text, so a row read back does not tell the two apart. The length is asked
// for after the text, because fetching the text may convert the value; using it keeps embedded
// zero bytes.
std::string TextColumn(sqlite3_stmt* stmt, int i) {
    const unsigned char* text = sqlite3_column_text(stmt, i);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

// The reverse of TableTag; change both together. An unknown tag counts as a DVR event.
EventTable TableFromTag(int tag) {
    switch (tag) {
        case 1: return EventTable::kCmsEvent;
        case 2: return EventTable::kLobby;
        default: return EventTable::kDvrEvent;
    }
}

// Rows of a statement whose columns are a table tag followed by
// kEventColumns. Read through the engine's own calls: the popup and the
// searches may return a whole table.
std::vector<EventRow> ReadEventRows(sqlite3* db, const std::string& sql,
                                    const std::vector<Bound>& values) {
    // The rows are returned only if the scan reaches its end. An error half way throws and drops
    // what was read, so a caller does not mistake a part for the whole.
    StatementPtr stmt = Prepare(db, sql);
    BindAll(db, stmt.get(), values);
    std::vector<EventRow> rows;
    for (;;) {
        int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw SQLite::Exception(db, rc);
        sqlite3_stmt* s = stmt.get();
        EventRow& r = rows.emplace_back();
        // Column 0 is the tag and 1 to 17 follow the order of kEventColumns, so a change to that
        // list must be repeated here. A NULL in a number column reads as 0.
        r.table = TableFromTag(sqlite3_column_int(s, 0));
        r.id = sqlite3_column_int64(s, 1);
        r.param1 = sqlite3_column_int(s, 2);
        r.param2 = sqlite3_column_int(s, 3);
        r.param3 = sqlite3_column_int(s, 4);
        r.param4 = sqlite3_column_int(s, 5);
        r.start = sqlite3_column_int(s, 6);
        r.server = sqlite3_column_int(s, 7);
        r.camera = sqlite3_column_int(s, 8);
        r.value1 = sqlite3_column_int(s, 9);
        r.value2 = sqlite3_column_int(s, 10);
        r.value3 = TextColumn(s, 11);
        r.Value4 = TextColumn(s, 12);
        r.ps = TextColumn(s, 13);
        r.dvrtime = TextColumn(s, 14);
        r.cmstime = TextColumn(s, 15);
        r.alarmpopup = sqlite3_column_int(s, 16);
        r.poped = sqlite3_column_int(s, 17);
    }
    return rows;
}

// The numbers end up in the SQL as column tbl, where they also settle the sort order between rows
// that are otherwise equal: DVR before CMS.
int TableTag(EventTable table) {
    switch (table) {
        case EventTable::kDvrEvent: return 0;
        case EventTable::kCmsEvent: return 1;
        case EventTable::kLobby: return 2;
    }
    return 0;
}

// Gives each table the same columns in the same order, which UNION ALL and ReadEventRows both
// depend on.
std::string SelectRows(EventTable table) {
    return "SELECT " + std::to_string(TableTag(table)) + " AS tbl," + eventdb::kEventColumns +
           " FROM " + eventdb::TableName(table);
}

// The condition of a log search; every value is bound.
std::string SearchCondition(const EventSearch& s, std::vector<Bound>* values) {
    // Both ends of the time range are included. The comparison is between texts, so the bounds are
    // written by the same Text() that produced the stored cmstime.
    std::string where = " WHERE cmstime BETWEEN ? AND ?";
    values->push_back(Text(s.from.Text()));
    values->push_back(Text(s.to.Text()));
    // Appends the condition and its value together, which keeps the question marks and the list in
    // step. With only param1 and camera set, the list holds four values: from, to, param1, camera.
    // A criterion that is not set adds nothing.
    auto add = [&](const char* column, const std::optional<int>& v) {
        if (!v) return;
        where += std::string(" AND ") + column + "=?";
        values->push_back(Number(*v));
    };
    add("param1", s.param1);
    add("param2", s.param2);
    add("param3", s.param3);
    add("value1", s.value1);
    add("server", s.server);
    add("camera", s.camera);
    if (s.onlyMonitored) where += " AND value2=1";
    return where;
}

bool CreatePrivateFileIfMissing(const fs::path& p, bool* created, std::string* error) {
    // The exclusive create settles a race between two programs starting together: one makes the
    // file and sets *created, the other gets EEXIST.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        *created = true;
        return true;
    }
    // An existing file is a success too; its mode is left alone and *created is not touched.
    if (errno == EEXIST) return true;
    *error = "cannot create " + p.string() + ": " + std::strerror(errno);
    return false;
}

}  // namespace

// Serialises a public call and hands the failures it collected to the error
// handler once the outermost call has let go of the lock, so the handler may
// show a modal box or call back in.
class EventDatabase::Call {
public:
    // The lock is taken before the depth is raised, so depth_ changes only under the mutex. The
    // mutex is recursive, and depth_ counts the nested calls of the thread that holds it.
    explicit Call(EventDatabase& db) : db_(db), lock_(db.mutex_) { ++db_.depth_; }
    ~Call() {
        std::vector<EventDbError> errors;
        std::function<void(const EventDbError&)> handler;
        // Only the outermost call takes the errors. When WriteLog leads to InsertEvent, the depth
        // goes from 2 to 1 as the inner call ends, and an error waits until WriteLog ends too. The
        // swap empties the list, so a call made by the handler starts with its own.
        if (--db_.depth_ == 0) {
            errors.swap(db_.pending_);
            // A copy, so the handler may replace itself through SetErrorHandler while it is
            // running.
            handler = db_.onError_;
        }
        lock_.unlock();
        for (const EventDbError& e : errors) {
            // Without a handler the errors are dropped here; Report has already logged the
            // failures.
            if (!handler) break;
            // An exception leaving a destructor would end the program, so it is logged and the
            // next error is still delivered.
            try {
                handler(e);
            } catch (const std::exception& ex) {
                qCWarning(lcEventDb) << "error handler failed:" << ex.what();
            }
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    EventDatabase& db_;
    std::unique_lock<std::recursive_mutex> lock_;
};

EventDatabase::EventDatabase() : EventDatabase(Options{}) {}

EventDatabase::EventDatabase(Options options) : options_(std::move(options)) {
    // Missing functions are filled in here, so the rest of the class calls clock and sleep without
    // checking them.
    if (!options_.clock) options_.clock = [] { return std::time(nullptr); };
    if (!options_.sleep) {
        options_.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    }
}

EventDatabase::~EventDatabase() {
    // A plain lock instead of a Call, so destruction does not call the error handler.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    CloseLocked();
}

void EventDatabase::SetErrorHandler(std::function<void(const EventDbError&)> handler) {
    Call call(*this);
    onError_ = std::move(handler);
}

// Only queues the error; the surrounding Call delivers it. A replacement is not logged as a
// failure, as RepairLocked has already logged it.
void EventDatabase::Report(EventDbError error) {
    if (error.kind != EventDbError::Kind::kReplaced) {
        qCWarning(lcEventDb) << error.operation.c_str() << "failed:" << error.message.c_str();
    }
    pending_.push_back(std::move(error));
}

void EventDatabase::CloseLocked() {
    // The caller holds the mutex. With nothing open the checkpoint is skipped, so closing twice is
    // harmless. A failed checkpoint is logged and does not stop the close.
    if (db_) {
        // Everything the write-ahead log holds goes into the file itself, so
        // the file alone (a copy, a backup) has every row, whoever else
        // still has it open. Another program reading at this moment only
        // keeps the rest in the log for a later checkpoint.
        try {
            db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const std::exception& e) {
            qCWarning(lcEventDb) << "checkpoint of" << path_.c_str() << "failed:" << e.what();
        }
    }
    // The connection goes before the file lock, so that it is not open at a moment when another
    // program may be granted the exclusive lock.
    db_.reset();
    fileLock_.reset();
}

void EventDatabase::Close() {
    Call call(*this);
    CloseLocked();
}

bool EventDatabase::IsOpen() const {
    // Takes the mutex directly because a Call needs a non-const object.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ != nullptr;
}

fs::path EventDatabase::DatabasePath() const {
    // The path stays known after a close or a failed open; it is empty before the first open.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return path_;
}

OpenOutcome EventDatabase::OpenEventDatabase(const fs::path& folder, OpenMode mode) {
    Call call(*this);
    // Opening again first closes what was open, even when it is the same folder.
    CloseLocked();
    path_ = folder / kFileName;
    mode_ = mode;
    std::error_code ec;
    // path_ is already set at this point, so DatabasePath names the file that was looked for.
    if (mode == OpenMode::kExistingOnly && !fs::exists(path_, ec)) return OpenOutcome::kMissing;

    bool created = false;
    int code = 0;
    std::string error;
    if (OpenConnection(&created, &code, &error)) {
        return created ? OpenOutcome::kCreated : OpenOutcome::kOpened;
    }
    qCWarning(lcEventDb) << "cannot open" << path_.c_str() << ":" << error.c_str();
    // Only a code that means damage leads to a repair. A busy file, a refused lock or missing
    // permission must not cause a sound file to be replaced.
    if (!eventdb::IsDamagedFileCode(code)) {
        CloseLocked();
        return OpenOutcome::kOpenFailed;
    }
    // One repair per open. If the repaired file fails as well, the result is kOpenFailed, whatever
    // the code.
    if (!RepairLocked(&error)) {
        qCWarning(lcEventDb) << "repair of" << path_.c_str() << "failed:" << error.c_str();
        CloseLocked();
        return OpenOutcome::kRepairFailed;
    }
    if (OpenConnection(&created, &code, &error)) {
        // Possible only now, since the notice is also written as a row and needs the new
        // connection.
        NoteReplaced();
        return OpenOutcome::kRepaired;
    }
    qCWarning(lcEventDb) << "repaired" << path_.c_str() << "still fails:" << error.c_str();
    CloseLocked();
    return OpenOutcome::kOpenFailed;
}

bool EventDatabase::OpenConnection(bool* created, int* damageCode, std::string* error) {
    *created = false;
    *damageCode = 0;
    // The lock object may still exist from RepairLocked, which unlocks it but keeps it.
    if (!fileLock_) {
        fileLock_ = std::make_unique<DatabaseFileLock>(path_, options_.fileLockTimeout,
                                                       options_.sleep);
    }
    // The shared lock comes before anything touches the file, so a repair in another program
    // cannot swap the file during the open. If it is refused, the damage code stays 0 and no
    // repair follows.
    if (!fileLock_->LockShared(error)) return false;
    // Done under the lock and before the engine opens the file, so a new database has its
    // owner-only mode from the start.
    if (mode_ == OpenMode::kCreateIfMissing && !CreatePrivateFileIfMissing(path_, created, error)) {
        return false;
    }
    try {
        // The flags do not include creation, so with kExistingOnly a file that vanished after the
        // check gives an error and not a new database.
        db_ = std::make_unique<SQLite::Database>(path_.string(), SQLite::OPEN_READWRITE,
                                                 static_cast<int>(options_.busyTimeout.count()));
        SwitchToWal();
        // In WAL mode a commit without a sync loses at most the last rows on a
        // power cut, never the file's consistency.
        db_->exec("PRAGMA synchronous=NORMAL");
        // A table or index that cannot be made is left out, unless the file
        // itself is damaged.
        auto create = [&](const char* sql) {
            // The damage code is passed on to the outer handler, which reports it through
            // damageCode; other errors cost just the one table or index.
            try {
                db_->exec(sql);
            } catch (const SQLite::Exception& e) {
                if (eventdb::IsDamagedFileCode(e.getErrorCode())) throw;
                qCWarning(lcEventDb) << "skipped:" << sql << e.what();
            }
        };
        // Tables come first, since an index can only be made on a table that exists.
        for (const eventdb::TableDef& t : eventdb::Tables()) create(t.create);
        for (const char* index : eventdb::Indexes()) create(index);
        return true;
    } catch (const SQLite::Exception& e) {
        *damageCode = e.getErrorCode();
        *error = e.what();
    } catch (const std::exception& e) {
        *error = e.what();
    }
    // Drops a connection that opened but could not be set up, so a non-null db_ means the open
    // went through. The file lock stays for the caller to reuse or release.
    db_.reset();
    return false;
}

void EventDatabase::SwitchToWal() {
    // SQLite refuses to switch a new file at once, without waiting out the
    // busy time-out, while another program is writing to it, as when two
    // programs open a new file together: the later one would fail to start.
    constexpr std::chrono::milliseconds kStep{10};
    std::chrono::milliseconds waited{0};
    // Only the pauses are counted, not the time spent in the attempts. With a busy time-out of 25
    // ms the switch is tried after 0, 10, 20 and 30 ms of pauses, and the fourth failure is
    // thrown. A time-out of 0 allows a single attempt.
    for (;;) {
        try {
            db_->exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SQLite::Exception& e) {
            // The low byte is the primary code, so extended forms count too: SQLITE_BUSY_SNAPSHOT
            // is 517, and 517 & 0xff is 5, SQLITE_BUSY.
            const int primary = e.getErrorCode() & 0xff;
            if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || waited >= options_.busyTimeout) throw;
        }
        options_.sleep(kStep);
        waited += kStep;
    }
}

bool EventDatabase::RepairLocked(std::string* error) {
    // RepairDatabaseFile needs the file without a connection of ours, so this one is closed before
    // the exclusive lock is requested.
    db_.reset();
    if (!fileLock_) {
        fileLock_ = std::make_unique<DatabaseFileLock>(path_, options_.fileLockTimeout,
                                                       options_.sleep);
    }
    // On failure the lock is given up altogether, so this program does not stand in the way of
    // another one's repair.
    if (!fileLock_->LockExclusive(error)) {
        fileLock_->Unlock();
        return false;
    }
    eventdb::RepairResult result = eventdb::RepairDatabaseFile(path_);
    // Released whether or not the repair worked; OpenConnection asks for the shared lock again.
    fileLock_->Unlock();
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    qCWarning(lcEventDb) << "repaired" << path_.c_str()
                         << (result.salvaged ? "(readable rows salvaged)" : "")
                         << "; the damaged file is kept as" << result.keptAs.c_str();
    // Kept until NoteReplaced can report it over the reopened connection.
    keptAs_ = result.keptAs;
    return true;
}

void EventDatabase::NoteReplaced() {
    // Needs an open connection. An empty path means there is no replacement left to report.
    if (keptAs_.empty()) return;
    const std::string text = "The event log " + path_.filename().string() +
                             " was damaged and has been replaced by a repaired copy; the damaged file is kept as " +
                             keptAs_.filename().string() + ".";
    Report({EventDbError::Kind::kReplaced, keptAs_.string(), "repair of " + path_.string()});
    // The new log says so itself, for whoever reads it later. Written once,
    // without the retries and repairs of Run: a repaired copy that cannot
    // take it has worse to tell.
    try {
        // poped is 1, so the row is found by a log search but does not appear in the popup, which
        // asks for poped=0.
        SQLite::Statement insert(*db_,
                                 "INSERT INTO cmsevent(param1,param2,param3,param4,\"start\",server,camera,"
                                 "value1,value2,value3,Value4,ps,dvrtime,cmstime,alarmpopup,poped)"
                                 " VALUES(?,0,0,0,0,-1,-1,0,0,'',?,'',NULL,?,0,1)");
        insert.bind(1, kEventClassCms);
        insert.bind(2, text);
        insert.bind(3, CmsTime::FromLocal(options_.clock()).Text());
        insert.exec();
    } catch (const std::exception& e) {
        qCWarning(lcEventDb) << "the repair could not be noted in the log:" << e.what();
    }
    // Cleared even if the row could not be written, so one repair is announced once.
    keptAs_.clear();
}

// The function may run several times, and after a repair on a different connection. It must
// therefore prepare its statements itself, set its results afresh and leave nothing half done when
// it throws. Reads here pass one attempt and do not report failure; writes pass kWriteAttempts and
// do.
bool EventDatabase::Run(const std::string& operation,
                        const std::function<void(SQLite::Database&)>& run, int attempts,
                        bool reportFailure) {
    // A closed database is no error to report: the caller just gets false.
    if (!db_) return false;
    std::string lastError;
    int lastCode = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        try {
            run(*db_);
            return true;
        } catch (const SQLite::Exception& e) {
            lastError = e.what();
            lastCode = e.getErrorCode();
            // Trying a damaged file again cannot help.
            if (eventdb::IsDamagedFileCode(lastCode)) break;
        } catch (const std::exception& e) {
            lastError = e.what();
            // An exception from outside the engine has no code; 0 keeps it from being taken for
            // damage.
            lastCode = 0;
        }
    }
    // Failed reads go to the log only, while failed writes also reach the error handler.
    auto fail = [&](const std::string& message) {
        if (reportFailure) {
            Report({EventDbError::Kind::kCommandFailed, message, operation});
        } else {
            qCWarning(lcEventDb) << operation.c_str() << "failed:" << message.c_str();
        }
    };
    if (!eventdb::IsDamagedFileCode(lastCode)) {
        fail(lastError);
        return false;
    }
    qCWarning(lcEventDb) << operation.c_str() << "found a damaged file:" << lastError.c_str();
    std::string error;
    bool created = false;
    int code = 0;
    // The reopen is tried only after a successful repair, so error holds the reason of whichever
    // step failed.
    if (!RepairLocked(&error) || !OpenConnection(&created, &code, &error)) {
        // Nothing more is written until the next open; the operator is told.
        CloseLocked();
        // Two errors are queued in this order: the command with the damage that stopped it, then
        // the failed repair. The second is reported even for a read that asked for no reports.
        fail(lastError);
        Report({EventDbError::Kind::kRepairFailed, error, operation});
        return false;
    }
    NoteReplaced();
    // The repaired file takes the statement that found the damage, so the
    // row or change is not lost.
    try {
        // A single attempt. If the new file turns out damaged too, that is reported as a plain
        // failure, so repairs cannot follow each other in a loop.
        run(*db_);
        return true;
    } catch (const std::exception& e) {
        fail(e.what());
        return false;
    }
}

bool EventDatabase::WriteLog(int eventClass, int param2, int param3, int param4, int start,
                             int server, int camera, int value1, int value2,
                             const std::string& value3, const std::string& Value4,
                             const std::string& ps, std::int64_t dvrtime, int alarmpopup,
                             int poped) {
    Call call(*this);
    // The class picks the table, and InsertEvent derives the stored param1 from the table again.
    // An unknown class returns false without a report.
    switch (eventClass) {
        case kEventClassDvr:
            return InsertDvrEvent(param2, param3, param4, start, server, camera, value1, value2,
                                  value3, Value4, ps, dvrtime, alarmpopup, poped);
        case kEventClassCms:
            return InsertCmsEvent(param2, param3, param4, start, server, camera, value1, value2,
                                  value3, Value4, ps, dvrtime, alarmpopup, poped);
        case kEventClassLobby:
            return InsertLobbyEvent(param2, param3, param4, start, server, camera, value1, value2,
                                    value3, Value4, ps, dvrtime, alarmpopup, poped);
        default:
            return false;
    }
}

bool EventDatabase::InsertDvrEvent(int param2, int param3, int param4, int start, int server,
                                   int camera, int value1, int value2, const std::string& value3,
                                   const std::string& Value4, const std::string& ps,
                                   std::int64_t dvrtime, int alarmpopup, int poped) {
    return InsertEvent(EventTable::kDvrEvent, param2, param3, param4, start, server, camera,
                       value1, value2, value3, Value4, ps, dvrtime, alarmpopup, poped);
}

bool EventDatabase::InsertCmsEvent(int param2, int param3, int param4, int start, int server,
                                   int camera, int value1, int value2, const std::string& value3,
                                   const std::string& Value4, const std::string& ps,
                                   std::int64_t dvrtime, int alarmpopup, int poped) {
    return InsertEvent(EventTable::kCmsEvent, param2, param3, param4, start, server, camera,
                       value1, value2, value3, Value4, ps, dvrtime, alarmpopup, poped);
}

bool EventDatabase::InsertLobbyEvent(int param2, int param3, int param4, int start, int server,
                                     int camera, int value1, int value2,
                                     const std::string& value3, const std::string& Value4,
                                     const std::string& ps, std::int64_t dvrtime, int alarmpopup,
                                     int poped) {
    return InsertEvent(EventTable::kLobby, param2, param3, param4, start, server, camera, value1,
                       value2, value3, Value4, ps, dvrtime, alarmpopup, poped);
}

bool EventDatabase::InsertEvent(EventTable table, int param2, int param3, int param4, int start,
                                int server, int camera, int value1, int value2,
                                const std::string& value3, const std::string& Value4,
                                const std::string& ps, std::int64_t dvrtime, int alarmpopup,
                                int poped) {
    Call call(*this);
    if (!db_) return false;
    // param1 is not taken from the caller, so it agrees with the table the row goes to.
    int eventClass = table == EventTable::kDvrEvent   ? kEventClassDvr
                     : table == EventTable::kCmsEvent ? kEventClassCms
                                                      : kEventClassLobby;
    // Without a text for the device time the column is stored as NULL.
    std::optional<std::string> dvrText = FormatDvrTime(dvrtime);
    // Taken once before Run, so a row that needed retries or a repair keeps the time of the call.
    std::string cmstime = CmsTime::FromLocal(options_.clock()).Text();
    std::string sql = std::string("INSERT INTO ") + eventdb::TableName(table) +
                      "(param1,param2,param3,param4,\"start\",server,camera,value1,value2,"
                      "value3,Value4,ps,dvrtime,cmstime,alarmpopup,poped)"
                      " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    return Run(
        std::string("INSERT INTO ") + eventdb::TableName(table),
        [&](SQLite::Database& db) {
            // Prepared anew in each attempt, because after a repair db is another connection.
            SQLite::Statement insert(db, sql);
            int i = 1;
            // The binding order must match the column list: nine numbers, three texts, two times
            // and two flags make the 16 parameters.
            for (int v : {eventClass, param2, param3, param4, start, server, camera, value1,
                          value2}) {
                insert.bind(i++, v);
            }
            insert.bind(i++, value3);
            insert.bind(i++, Value4);
            insert.bind(i++, ps);
            if (dvrText) {
                insert.bind(i++, *dvrText);
            } else {
                insert.bind(i++);
            }
            insert.bind(i++, cmstime);
            insert.bind(i++, alarmpopup);
            insert.bind(i++, poped);
            insert.exec();
        },
        kWriteAttempts, true);
}

std::optional<std::int64_t> EventDatabase::CountRows(EventTable table) {
    Call call(*this);
    std::int64_t count = 0;
    // nullopt means the count failed, which differs from 0 for an empty table. After a repair the
    // number is that of the repaired file.
    bool ok = Run(
        std::string("count ") + eventdb::TableName(table),
        [&](SQLite::Database& db) {
            count = db.execAndGet(std::string("SELECT count(*) FROM ") +
                                  eventdb::TableName(table))
                        .getInt64();
        },
        1, false);
    if (!ok) return std::nullopt;
    return count;
}

bool EventDatabase::TrimOldest(EventTable table, std::int64_t count) {
    Call call(*this);
    // This check protects the table: the engine reads a negative LIMIT as no limit, and the
    // statement below would delete every row. With nothing to remove, the result only tells
    // whether the database is open.
    if (count <= 0) return db_ != nullptr;
    const char* name = eventdb::TableName(table);
    return Run(
        std::string("trim ") + name,
        [&](SQLite::Database& db) {
            // Lowest ids go first. With ids 5, 6 and 9 and a count of 2, rows 5 and 6 are deleted;
            // a count above the number of rows empties the table.
            SQLite::Statement trim(db, std::string("DELETE FROM ") + name + " WHERE id IN (SELECT id FROM " +
                                           name + " ORDER BY id LIMIT ?)");
            trim.bind(1, count);
            trim.exec();
        },
        kWriteAttempts, true);
}

TrimOutcome EventDatabase::TrimIfAbove(EventTable table, TrimRule rule) {
    Call call(*this);
    TrimOutcome outcome;
    // Counting and trimming happen under this one Call, so no other thread of the program can
    // insert between them.
    std::optional<std::int64_t> rows = CountRows(table);
    if (!rows) return outcome;
    outcome.counted = true;
    outcome.rows = *rows;
    // The limit itself is still allowed. With above = 100 and remove = 30, 100 rows stay as they
    // are and 101 become 71; outcome.rows keeps the 101 counted before the trim.
    if (*rows > rule.above) outcome.trimmed = TrimOldest(table, rule.remove);
    return outcome;
}

void EventDatabase::SetRangeOption(int option) {
    Call call(*this);
    // Options other than 0 and 1 leave the current range unchanged.
    if (option == 0) popup_ = PopupQuery::kAllDvr;
    if (option == 1) popup_ = PopupQuery::kLiveOnly;
}

std::string EventDatabase::PopupCondition(EventTable table) const {
    // Literal conditions, so the engine uses the partial popup indexes.
    if (table == EventTable::kCmsEvent) return " WHERE poped=0";
    // The range setting narrows DVR events only; the CMS events not yet acknowledged are shown
    // under each setting.
    return popup_ == PopupQuery::kLiveOnly ? " WHERE alarmpopup=1 AND poped=0 AND value2=1"
                                           : " WHERE alarmpopup=1 AND poped=0";
}

// A limit of -1 means no limit, so this returns the full popup list.
std::vector<EventRow> EventDatabase::PopupRows() { return PopupRows(0, -1); }

std::vector<EventRow> EventDatabase::PopupRows(std::int64_t offset, std::int64_t limit) {
    Call call(*this);
    std::string dvr = SelectRows(EventTable::kDvrEvent) + PopupCondition(EventTable::kDvrEvent);
    // The engine does not accept ORDER BY and LIMIT in front of UNION ALL, so the ten newest are
    // picked in a subquery. The ten apply to DVR events alone: 25 waiting DVR and 3 CMS events
    // give 13 rows.
    if (popup_ == PopupQuery::kNewestTen) {
        dvr = "SELECT * FROM (" + dvr + " ORDER BY cmstime DESC, id DESC LIMIT 10)";
    }
    // The table tag settles ties between the two tables, so that windows
    // fetched one after the other neither skip nor repeat a row.
    const std::string sql = dvr + " UNION ALL " + SelectRows(EventTable::kCmsEvent) +
                            PopupCondition(EventTable::kCmsEvent) +
                            " ORDER BY cmstime DESC, id DESC, tbl LIMIT ? OFFSET ?";
    std::vector<EventRow> rows;
    Run(
        "popup query",
        [&](SQLite::Database& db) {
            // A negative limit means everything and a negative offset counts as 0. Offset 20 with
            // limit 10 gives the 21st to the 30th row.
            rows = ReadEventRows(db.getHandle(), sql,
                                 {Number(limit < 0 ? -1 : limit), Number(std::max<std::int64_t>(offset, 0))});
        },
        1, false);
    // Empty after a failure as well, so the caller cannot tell that from having nothing to show.
    return rows;
}

std::int64_t EventDatabase::PopupCount() {
    Call call(*this);
    // Uses the conditions of PopupRows and has to change with them, or windows and total would
    // disagree.
    std::string dvr = "SELECT count(*) FROM dvrevent" + PopupCondition(EventTable::kDvrEvent);
    // min with two arguments caps the count: 25 waiting DVR events count as 10, 4 as 4. The CMS
    // count is added uncapped.
    if (popup_ == PopupQuery::kNewestTen) dvr = "SELECT min(10, (" + dvr + "))";
    const std::string sql = "SELECT (" + dvr + ") + (SELECT count(*) FROM cmsevent" +
                            PopupCondition(EventTable::kCmsEvent) + ")";
    std::int64_t count = 0;
    Run(
        "popup count", [&](SQLite::Database& db) { count = db.execAndGet(sql).getInt64(); }, 1,
        false);
    return count;
}

bool EventDatabase::MarkPopped(EventTable table, std::int64_t id) {
    Call call(*this);
    // The popup queries do not read the lobby table, so there is nothing to acknowledge there; the
    // request is refused without a report.
    if (table == EventTable::kLobby) return false;
    const char* name = eventdb::TableName(table);
    // An id that does not exist changes no row and still returns true.
    return Run(
        std::string("acknowledge in ") + name,
        [&](SQLite::Database& db) {
            SQLite::Statement mark(db, std::string("UPDATE ") + name + " SET poped=1 WHERE id=?");
            mark.bind(1, id);
            mark.exec();
        },
        kWriteAttempts, true);
}

bool EventDatabase::MarkAllPopped() {
    Call call(*this);
    return Run(
        "acknowledge all",
        [&](SQLite::Database& db) {
            // Both tables change together or not at all; if the second update fails, the first is
            // rolled back and the retry starts afresh.
            SQLite::Transaction tx(db);
            // The IS NULL part is needed because NULL<>1 is not true in SQL. Rows already at 1 are
            // not written again. The popup range plays no part, so rows outside it are marked too.
            db.exec("UPDATE cmsevent SET poped=1 WHERE poped<>1 OR poped IS NULL");
            db.exec("UPDATE dvrevent SET poped=1 WHERE poped<>1 OR poped IS NULL");
            tx.commit();
        },
        kWriteAttempts, true);
}

std::vector<EventRow> EventDatabase::LobbyRows() {
    Call call(*this);
    std::vector<EventRow> rows;
    // Returns every lobby row in order of id, whether acknowledged or not.
    Run(
        "lobby query",
        [&](SQLite::Database& db) {
            rows = ReadEventRows(db.getHandle(), SelectRows(EventTable::kLobby) + " ORDER BY id",
                                 {});
        },
        1, false);
    return rows;
}

std::vector<EventRow> EventDatabase::SearchEvents(const EventSearch& search) {
    Call call(*this);
    std::vector<Bound> values;
    std::string sql = SelectRows(EventTable::kDvrEvent) + SearchCondition(search, &values);
    if (search.includeCmsEvents) {
        // Each half has its own question marks, so the values are appended a second time. A search
        // by time and param1 binds three values per half, six in all.
        sql += " UNION ALL " + SelectRows(EventTable::kCmsEvent) + SearchCondition(search, &values);
    }
    // Newest first; rows with equal time and id are ordered by the table tag.
    sql += " ORDER BY cmstime DESC, id DESC, tbl";
    std::vector<EventRow> rows;
    Run(
        "log search",
        [&](SQLite::Database& db) { rows = ReadEventRows(db.getHandle(), sql, values); }, 1,
        false);
    return rows;
}

LookupStatus EventDatabase::GetBackupConfig(const std::string& item, std::string* value) {
    Call call(*this);
    LookupStatus status = LookupStatus::kNoRow;
    bool ok = Run(
        "read BackupConfig",
        [&](SQLite::Database& db) {
            SQLite::Statement get(db, "SELECT fValue FROM BackupConfig WHERE fItem=?");
            get.bind(1, item);
            // Set again because Run may call this a second time after a repair.
            status = LookupStatus::kNoRow;
            if (get.executeStep()) {
                status = LookupStatus::kFound;
                // value is written only when a row is found, so a default placed there beforehand
                // survives. A null pointer merely asks whether the item exists.
                if (value) *value = get.getColumn(0).getString();
            }
        },
        1, false);
    return ok ? status : LookupStatus::kFailed;
}

bool EventDatabase::SetBackupConfig(const std::string& item, const std::string& value) {
    Call call(*this);
    // Refused before Run, so neither the handler nor the log hears of it. The value may be empty,
    // the item may not.
    if (item.empty() || !IsShortText(item) || !IsShortText(value)) return false;
    return Run(
        "write BackupConfig",
        [&](SQLite::Database& db) {
            // Inserts the item or overwrites its value in a single statement. The ON CONFLICT
            // clause works only while fItem has a primary key or unique index.
            SQLite::Statement set(db,
                                  "INSERT INTO BackupConfig(fItem,fValue) VALUES(?,?)"
                                  " ON CONFLICT(fItem) DO UPDATE SET fValue=excluded.fValue");
            set.bind(1, item);
            set.bind(2, value);
            set.exec();
        },
        kWriteAttempts, true);
}

bool EventDatabase::DeleteBackupConfig(const std::string& item) {
    Call call(*this);
    // Deleting an item that does not exist also returns true.
    return Run(
        "delete from BackupConfig",
        [&](SQLite::Database& db) {
            SQLite::Statement del(db, "DELETE FROM BackupConfig WHERE fItem=?");
            del.bind(1, item);
            del.exec();
        },
        kWriteAttempts, true);
}

bool EventDatabase::AppendBackupLog(const std::string& message) {
    Call call(*this);
    // A message that is too long is refused, not shortened; an empty one is accepted.
    if (!IsShortText(message)) return false;
    // Taken before Run, so retries do not shift the logged time.
    std::string when = CmsTime::FromLocal(options_.clock()).Text();
    return Run(
        "write BackupLog",
        [&](SQLite::Database& db) {
            SQLite::Statement add(db, "INSERT INTO BackupLog(fDateTime,fMsg) VALUES(?,?)");
            add.bind(1, when);
            add.bind(2, message);
            add.exec();
        },
        kWriteAttempts, true);
}

}  // namespace cms
