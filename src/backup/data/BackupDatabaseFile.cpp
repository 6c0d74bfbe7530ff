/*
 * Keeps one SQLite connection to a backup database file, together with the file lock that tells
 * other programs it is in use. Open takes the shared lock, makes the file or its tables if needed,
 * and switches to WAL. Execute and Query both go through Run, which takes a cached statement from
 * Prepared and turns exceptions into false plus an error text. When an error code shows damage,
 * Run calls Repair, which drops the connection, repairs the file under an exclusive lock and opens
 * it again. Cached statements belong to the connection, so they are cleared before it is
 * destroyed.
 */
#include "backup/data/BackupDatabaseFile.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "backup/data/BackupDataLog.h"
#include "libcms/eventdb/DatabaseFileLock.h"
#include "libcms/eventdb/EventSchema.h"

Q_LOGGING_CATEGORY(lcBackupDb, "fennick.db")

namespace fs = std::filesystem;

namespace backup {

namespace {

// Prepared statements kept per connection; the engine's statements name at
// most a few hundred tables.
constexpr std::size_t kMaxPrepared = 1024;

// SQLite numbers its parameters from 1, so values[0] goes to parameter 1. Surplus values make the
// bind throw; parameters left without a value read as NULL, because ResetOnExit clears the
// bindings of the previous use.
void Bind(SQLite::Statement& st, const std::vector<DbValue>& values) {
    int i = 1;
    for (const DbValue& v : values) {
        if (v.IsNull()) {
            st.bind(i);
        } else if (v.IsInteger()) {
            st.bind(i, static_cast<int64_t>(v.Int()));
        } else if (v.IsReal()) {
            st.bind(i, v.Real());
        } else {
            st.bind(i, *v.TextPtr());
        }
        ++i;
    }
}

// The type is that of the value in this row, not the column's declared type, so one column can
// give different kinds from row to row. A blob becomes text with its byte count, which keeps
// embedded zero bytes; NULL becomes an empty DbValue.
DbValue ColumnValue(SQLite::Statement& st, int i) {
    SQLite::Column c = st.getColumn(i);
    switch (c.getType()) {
        case SQLITE_INTEGER: return DbValue(static_cast<std::int64_t>(c.getInt64()));
        case SQLITE_FLOAT: return DbValue(c.getDouble());
        case SQLITE_TEXT: return DbValue(c.getString());
        case SQLITE_BLOB:
            return DbValue(std::string(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes())));
        default: return DbValue();
    }
}

// Leaves a cached statement ready for its next use, whatever happened.
struct ResetOnExit {
    SQLite::Statement& st;
    ~ResetOnExit() {
        // tryReset reports an error by its return value instead of throwing, which matters while
        // an exception is already unwinding. Without the reset, a half-read query would keep its
        // read transaction open.
        st.tryReset();
        st.clearBindings();
    }
};

}  // namespace

BackupDatabaseFile::BackupDatabaseFile(const schema::Layout& layout, Options options)
    : layout_(layout), options_(std::move(options)) {
    if (!options_.sleep) {
        options_.sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    }
}

BackupDatabaseFile::~BackupDatabaseFile() { Close(); }

bool BackupDatabaseFile::DriveHasSize(const fs::path& folder) {
    struct statvfs st{};
    return ::statvfs(folder.c_str(), &st) == 0 && st.f_blocks > 0;
}

// The order matters: statements are finalised before their connection, and the file lock goes
// last, so that no repair can start while the connection is still open. Calling it again is
// harmless, and generation_ moves only if a connection was open.
void BackupDatabaseFile::Close() {
    prepared_.clear();
    if (db_) {
        // The file alone then holds every row, whoever else still has it open.
        try {
            db_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const std::exception& e) {
            qCWarning(lcBackupDb) << "checkpoint of" << path_.c_str() << "failed:" << e.what();
        }
        db_.reset();
        ++generation_;
    }
    fileLock_.reset();
}

BackupDatabaseFile::OpenResult BackupDatabaseFile::Open(const fs::path& path, bool createIfMissing,
                                                        std::string* error) {
    Close();
    path_ = path;
    // Counts even when the open fails later. Replacing an open connection therefore adds two, one
    // in Close and one here.
    ++generation_;
    lastRepair_ = RepairOutcome::kNone;
    fileLock_ = std::make_unique<cms::DatabaseFileLock>(path_, options_.fileLockTimeout, options_.sleep);
    if (!fileLock_->LockShared(error)) {
        fileLock_.reset();
        return OpenResult::kFailed;
    }
    bool created = false;
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
        if (!createIfMissing) {
            *error = "there is no " + path_.string();
            fileLock_.reset();
            return OpenResult::kFailed;
        }
        // O_EXCL makes exactly one program the creator. EEXIST means another one made the file
        // since the exists check, so the open goes on with that file.
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) {
            *error = "cannot create " + path_.string() + ": " + std::strerror(errno);
            fileLock_.reset();
            return OpenResult::kFailed;
        }
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    int code = 0;
    try {
        // Without OPEN_CREATE, SQLite does not make a missing file itself; the step above has
        // already created it with mode 0600.
        db_ = std::make_unique<SQLite::Database>(path_.string(), SQLite::OPEN_READWRITE,
                                                 static_cast<int>(options_.busyTimeout.count()));
        SwitchToWal();
        // In WAL mode a commit without a sync loses at most the last rows on
        // a power cut, never the file's consistency.
        db_->exec("PRAGMA synchronous=NORMAL");
        const int tables = db_->execAndGet("SELECT count(*) FROM sqlite_master WHERE type='table'").getInt();
        if (tables == 0) {
            // A new file, or one whose making was cut short before its tables
            // were committed: nothing in it can be lost.
            CreateTables();
            created = true;
        } else {
            // A file that already has tables gets the layout's index statements on each open. One
            // that fails is logged and skipped, since the data stays usable without it, but a
            // damage code is thrown on to the outer handler, which reports kDamaged.
            for (const std::string& index : layout_.indexes) {
                try {
                    db_->exec(index);
                } catch (const SQLite::Exception& e) {
                    if (cms::eventdb::IsDamagedFileCode(e.getErrorCode())) throw;
                    qCWarning(lcBackupDb) << "skipped:" << index.c_str() << e.what();
                }
            }
        }
        return created ? OpenResult::kCreated : OpenResult::kOpened;
    } catch (const SQLite::Exception& e) {
        code = e.getErrorCode();
        *error = e.what();
    } catch (const std::exception& e) {
        *error = e.what();
    }
    // A failed open leaves neither connection nor lock behind. OpenRepairing depends on this,
    // because it must take the exclusive lock next.
    prepared_.clear();
    db_.reset();
    fileLock_.reset();
    qCWarning(lcBackupDb) << "cannot open" << path_.c_str() << ":" << error->c_str();
    return cms::eventdb::IsDamagedFileCode(code) ? OpenResult::kDamaged : OpenResult::kFailed;
}

BackupDatabaseFile::OpenResult BackupDatabaseFile::OpenRepairing(const fs::path& path, std::string* error) {
    OpenResult result = Open(path, true, error);
    if (result != OpenResult::kDamaged) return result;
    // Open has released its own lock by now, so the repair needs one of its own. It is unlocked
    // before the second Open, which asks for a shared lock on the same file.
    cms::DatabaseFileLock lock(path, options_.fileLockTimeout, options_.sleep);
    if (!lock.LockExclusive(error)) return OpenResult::kFailed;
    cms::eventdb::RepairResult repaired =
        cms::eventdb::RepairDatabaseFile(path, layout_.repair, options_.onRepairStage);
    lock.Unlock();
    if (!repaired.ok) {
        *error = repaired.error;
        qCWarning(lcBackupDb) << "repair of" << path.c_str() << "failed:" << error->c_str();
        return OpenResult::kFailed;
    }
    qCWarning(lcBackupDb) << "repaired" << path.c_str() << "; the damaged file is kept as"
                          << repaired.keptAs.c_str();
    // The repair must have left a file, so a missing one now counts as a failure instead of being
    // replaced by an empty database.
    result = Open(path, false, error);
    keptCopy_ = repaired.keptAs;
    // kCreated counts as repaired too: it means the repaired copy held no tables and Open has just
    // made them.
    return result == OpenResult::kOpened || result == OpenResult::kCreated ? OpenResult::kRepaired : result;
}

void BackupDatabaseFile::SwitchToWal() {
    // SQLite refuses to switch a new file at once, without waiting out the
    // busy time-out, while another program is writing to it.
    constexpr std::chrono::milliseconds kStep{10};
    std::chrono::milliseconds waited{0};
    for (;;) {
        try {
            db_->exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const SQLite::Exception& e) {
            // The low byte is the primary code, so extended variants are recognised as well: 517 &
            // 0xff is 5, SQLITE_BUSY.
            const int primary = e.getErrorCode() & 0xff;
            // Only the time slept is counted. With the default 2000 ms and steps of 10 ms there
            // are up to 201 tries, and the last one throws.
            if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || waited >= options_.busyTimeout) throw;
        }
        options_.sleep(kStep);
        waited += kStep;
    }
}

// If a statement throws, the transaction's destructor rolls everything back. The file then still
// has no tables, and the next Open makes them afresh.
void BackupDatabaseFile::CreateTables() {
    SQLite::Transaction tx(*db_);
    for (const std::string& sql : layout_.creation) db_->exec(sql);
    for (const std::string& sql : layout_.indexes) db_->exec(sql);
    tx.commit();
}

// The key is the exact SQL text. The returned reference lasts only until prepared_ is cleared, by
// a full cache, a close or a repair, so callers must not keep it.
SQLite::Statement& BackupDatabaseFile::Prepared(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return *it->second;
    if (prepared_.size() >= kMaxPrepared) prepared_.clear();
    auto st = std::make_unique<SQLite::Statement>(*db_, sql);
    return *prepared_.emplace(sql, std::move(st)).first->second;
}

// Runs fn on the cached statement for sql. A statement that met a damaged file is not run again
// after the repair: the result is still false with the engine's text, and lastRepair() tells the
// caller whether trying again makes sense.
template <typename Fn>
bool BackupDatabaseFile::Run(const std::string& sql, const Fn& fn, std::string* error) {
    lastRepair_ = RepairOutcome::kNone;
    if (!db_) {
        *error = "the database " + path_.string() + " is not open";
        return false;
    }
    int code = 0;
    try {
        SQLite::Statement& st = Prepared(sql);
        // Leaving the try block runs this reset before the handlers, and so before Repair destroys
        // the cached statements; otherwise it would touch a statement that is gone.
        ResetOnExit reset{st};
        fn(st);
        return true;
    } catch (const SQLite::Exception& e) {
        code = e.getErrorCode();
        *error = e.what();
    } catch (const std::exception& e) {
        *error = e.what();
    }
    if (cms::eventdb::IsDamagedFileCode(code)) {
        qCWarning(lcBackupDb) << "statement on" << path_.c_str() << "found a damaged file:" << error->c_str();
        Repair();
    }
    return false;
}

bool BackupDatabaseFile::Execute(const std::string& sql, const std::vector<DbValue>& values,
                                 std::string* error) {
    return Run(
        sql,
        [&](SQLite::Statement& st) {
            Bind(st, values);
            // exec() throws if the statement returns a row, so anything that yields rows belongs
            // in Query.
            st.exec();
        },
        error);
}

// Rows are gathered in a local set and moved to *out only on success, so an error halfway through
// leaves the caller's set as it was. Column names are filled in even when there are no rows.
bool BackupDatabaseFile::Query(const std::string& sql, const std::vector<DbValue>& values, DbRowSet* out,
                               std::string* error) {
    DbRowSet rows;
    bool ok = Run(
        sql,
        [&](SQLite::Statement& st) {
            Bind(st, values);
            const int columns = st.getColumnCount();
            rows.columns.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) rows.columns.emplace_back(st.getColumnName(i));
            while (st.executeStep()) {
                DbRow& row = rows.rows.emplace_back();
                row.reserve(static_cast<std::size_t>(columns));
                for (int i = 0; i < columns; ++i) row.push_back(ColumnValue(st, i));
            }
        },
        error);
    if (ok) *out = std::move(rows);
    return ok;
}

bool BackupDatabaseFile::Begin(std::string* error) {
    if (!db_) {
        *error = "the database " + path_.string() + " is not open";
        return false;
    }
    try {
        // IMMEDIATE takes the write lock now, waiting up to the busy time-out, so that contention
        // shows here and not at the first write in the middle of the transaction.
        db_->exec("BEGIN IMMEDIATE");
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

bool BackupDatabaseFile::Commit(std::string* error) {
    // Autocommit is on when no transaction is open. That can also happen after a successful Begin,
    // because SQLite rolls back by itself on some errors and a repair replaces the connection.
    if (!db_ || sqlite3_get_autocommit(db_->getHandle())) {
        *error = "no transaction is open";
        return false;
    }
    try {
        db_->exec("COMMIT");
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        // A COMMIT that fails, for example as busy, can leave the transaction open; without this
        // rollback the next Begin would fail.
        Rollback();
        return false;
    }
}

void BackupDatabaseFile::Rollback() {
    // With no open transaction this does nothing, so it may be called after any failure.
    if (!db_ || sqlite3_get_autocommit(db_->getHandle())) return;
    try {
        db_->exec("ROLLBACK");
    } catch (const std::exception& e) {
        qCWarning(lcBackupDb) << "rollback on" << path_.c_str() << "failed:" << e.what();
    }
}

void BackupDatabaseFile::Repair() {
    // A bare file name such as "FKLog.mdb" has an empty parent path, which statvfs could not look
    // up, so the current folder stands in.
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    const bool driveThere = options_.driveHasSize ? options_.driveHasSize(folder) : DriveHasSize(folder);
    if (!driveThere) {
        // Whatever the engine read from a drive that is not there says
        // nothing about the file.
        qCWarning(lcBackupDb) << "the drive of" << path_.c_str() << "is gone; the file is left alone";
        lastRepair_ = RepairOutcome::kDriveGone;
        return;
    }
    // The connection goes without the checkpoint that Close makes, so nothing more is written into
    // the damaged file on purpose. fileLock_ is kept, because the same lock object is raised to
    // exclusive below.
    prepared_.clear();
    db_.reset();
    ++generation_;
    std::string error;
    RepairOutcome outcome = RepairOutcome::kFailed;
    fs::path kept;
    // Another program that has the file open holds the shared lock, so this can fail after the
    // time-out; the outcome then stays kFailed and the file is not touched.
    if (fileLock_ && fileLock_->LockExclusive(&error)) {
        cms::eventdb::RepairResult result =
            cms::eventdb::RepairDatabaseFile(path_, layout_.repair, options_.onRepairStage);
        fileLock_->Unlock();
        if (result.ok) {
            outcome = RepairOutcome::kRepaired;
            kept = result.keptAs;
            qCWarning(lcBackupDb) << "repaired" << path_.c_str() << (result.salvaged ? "(readable rows salvaged)" : "")
                                  << "; the damaged file is kept as" << kept.c_str();
        } else {
            error = result.error;
        }
    }
    if (outcome != RepairOutcome::kRepaired) {
        qCWarning(lcBackupDb) << "repair of" << path_.c_str() << "failed:" << error.c_str();
    }
    // Back on the file either way: a repair that failed leaves the rest of
    // the damaged file readable.
    std::string reopenError;
    // If this fails too, db_ stays null and later statements report that the database is not open.
    Open(path_, false, &reopenError);
    // Set after Open, which resets lastRepair_ to kNone. After a failed repair, kept is empty, so
    // keptCopy() does not name a copy from an earlier one.
    lastRepair_ = outcome;
    keptCopy_ = kept;
}

}  // namespace backup
