/*
 * Replaces a damaged SQLite file by a readable copy built beside it. RepairDatabaseFile first asks
 * the engine for a whole copy; if that fails, Salvage creates the schema in an empty file and
 * SalvageTable moves over the rows that can still be read. The finished copy is flushed, the
 * damaged file and its log get a second name, and a rename puts the copy in place. The order
 * matters: until that last rename the original path still leads to the original data, so an
 * earlier failure costs no rows. Nothing is remembered between calls.
 */
#include "libcms/eventdb/DatabaseRepair.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "libcms/eventdb/EventDbLog.h"
#include "libcms/eventdb/EventSchema.h"

namespace fs = std::filesystem;

namespace cms::eventdb {

namespace {

// Appends to the full name and does not replace an extension: "a.db" with "-wal" gives "a.db-wal",
// the name the engine itself uses for the log.
fs::path WithSuffix(const fs::path& p, const char* suffix) { return fs::path(p.string() + suffix); }

// Reads errno, so call it directly after the system call that failed.
std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The engine fills an existing empty file, so the copy gets the owner-only
// mode from the start.
bool CreateEmptyPrivateFile(const fs::path& p, std::string* error) {
    std::error_code ec;
    // A leftover from an interrupted repair would make the exclusive create below fail. The
    // removal's own error is ignored because the create then reports the problem.
    fs::remove(p, ec);
    // O_EXCL and O_NOFOLLOW refuse a name that already exists, a symbolic link included. The umask
    // can take bits away from 0600, so the mode is set again on the open descriptor.
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *error = ErrnoText("cannot create " + p.string());
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

// Flushes a file's contents or, for a directory, its entries, which is what makes a rename in it
// survive a power cut. False means the path could not be opened or flushed.
bool SyncPath(const fs::path& p, bool directory) {
    int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A source connection that leaves the damaged file as it found it: no
// checkpoint when it closes, so the write-ahead log stays with the original.
std::unique_ptr<SQLite::Database> OpenSource(const fs::path& database) {
    auto db = std::make_unique<SQLite::Database>(database.string(), SQLite::OPEN_READWRITE);
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

// VACUUM INTO accepts a target that is missing or empty, so the file made by
// CreateEmptyPrivateFile fits. A failure part way may leave content in the copy; the caller has to
// empty it before using it again.
bool CopyWhole(const fs::path& database, const fs::path& copy, std::string* error) {
    try {
        auto src = OpenSource(database);
        SQLite::Statement vacuum(*src, "VACUUM INTO ?");
        vacuum.bind(1, copy.string());
        vacuum.exec();
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

// Copies by the type each value is stored with, not by the declared column type, so an unexpected
// text in a number column survives as text. Because the rowid takes column 0, column i of the
// source is also parameter i of the insert.
void CopyRow(SQLite::Statement& from, SQLite::Statement& into, int columns) {
    into.reset();
    into.clearBindings();
    // Column 0 of `from` is the rowid that positions the scan.
    for (int i = 1; i <= columns; ++i) {
        SQLite::Column c = from.getColumn(i);
        switch (c.getType()) {
            case SQLITE_INTEGER: into.bind(i, c.getInt64()); break;
            case SQLITE_FLOAT: into.bind(i, c.getDouble()); break;
            case SQLITE_TEXT: into.bind(i, c.getString()); break;
            case SQLITE_BLOB: into.bind(i, c.getBlob(), c.getBytes()); break;
            // What remains is NULL, which is bound explicitly.
            default: into.bind(i); break;
        }
    }
    into.exec();
}

// Counts commas plus one: "a,b,c" gives 3. It expects a non-empty list of plain names; a comma
// inside an expression would be counted too.
int CountColumns(const char* columns) {
    int n = 1;
    for (const char* p = columns; *p; ++p) n += *p == ',';
    return n;
}

// Reads a table from both ends: forwards until the first unreadable page,
// then backwards down to where the forward scan stopped, so a damaged page in
// the middle costs only its own rows.
std::int64_t SalvageTable(SQLite::Database& src, SQLite::Database& out, const TableDef& table) {
    const int columns = CountColumns(table.columns);
    std::string placeholders;
    for (int i = 0; i < columns; ++i) placeholders += i ? ",?" : "?";
    // OR IGNORE lets a row that breaks a uniqueness or NOT NULL rule be dropped without ending the
    // scan. The total returned therefore counts rows handed to the insert.
    SQLite::Statement insert(out, std::string("INSERT OR IGNORE INTO ") + table.name + "(" +
                                      table.columns + ") VALUES(" + placeholders + ")");
    const std::string select =
        std::string("SELECT rowid,") + table.columns + " FROM " + table.name;
    std::int64_t copied = 0;
    // If the forward scan fails before its first row, this start value lets the backward scan
    // cover the table.
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    try {
        SQLite::Statement forward(src, select + " ORDER BY rowid");
        while (forward.executeStep()) {
            // Noted before the row is copied, so a row whose copy fails is not met again by the
            // backward scan.
            last = forward.getColumn(0).getInt64();
            CopyRow(forward, insert, columns);
            ++copied;
        }
        // The forward scan reached the end, so there is nothing left to read backwards.
        return copied;
    } catch (const std::exception& e) {
        qCWarning(lcEventDb) << "salvage of" << table.name << "stopped forwards:" << e.what();
    }
    // With rowids 1 to 100 and unreadable rows 41 to 60, the forward scan copies 40 rows and stops
    // with last = 40; the backward scan copies 100 down to 61, and 80 is returned. A failure here
    // ends this table only, and the next one is still tried.
    try {
        SQLite::Statement backward(src, select + " WHERE rowid > ? ORDER BY rowid DESC");
        backward.bind(1, last);
        while (backward.executeStep()) {
            CopyRow(backward, insert, columns);
            ++copied;
        }
    } catch (const std::exception& e) {
        qCWarning(lcEventDb) << "salvage of" << table.name << "stopped backwards:" << e.what();
    }
    return copied;
}

bool Salvage(const fs::path& database, const fs::path& copy, const DatabaseSchema& schema,
             std::string* error) {
    try {
        SQLite::Database out(copy.string(), SQLite::OPEN_READWRITE);
        // Tables, indexes and rows go in as one transaction; an exception before the commit rolls
        // all of it back.
        SQLite::Transaction tx(out);
        for (const TableDef& t : schema.tables) out.exec(t.create);
        for (const char* index : schema.indexes) out.exec(index);
        // If the damaged file cannot be opened, src stays null and the result is a valid database
        // with empty tables, which still counts as success.
        std::unique_ptr<SQLite::Database> src;
        try {
            src = OpenSource(database);
        } catch (const std::exception& e) {
            qCWarning(lcEventDb) << "damaged database cannot be read at all:" << e.what();
        }
        if (src) {
            for (const TableDef& t : schema.tables) {
                std::int64_t n = SalvageTable(*src, out, t);
                qCInfo(lcEventDb) << "salvaged" << n << "rows of" << t.name;
            }
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

}  // namespace

fs::path KeptCopyPath(const fs::path& database) {
    // The same numbering as profiles.xml's kept copies: ".bad", then
    // ".2.bad", ".3.bad"; a name counts as taken while the file or either of
    // its engine companions exists.
    auto taken = [](const fs::path& p) {
        std::error_code ec;
        return fs::exists(p, ec) || fs::exists(WithSuffix(p, "-wal"), ec) || fs::exists(WithSuffix(p, "-shm"), ec);
    };
    fs::path kept = WithSuffix(database, ".bad");
    // With "a.db.bad" and "a.db.2.bad" taken, the result is "a.db.3.bad".
    for (int n = 2; taken(kept); ++n) kept = WithSuffix(database, ("." + std::to_string(n) + ".bad").c_str());
    return kept;
}

RepairResult RepairDatabaseFile(const fs::path& database,
                                const std::function<void(RepairStage)>& onStage) {
    return RepairDatabaseFile(database, DatabaseSchema{Tables(), Indexes()}, onStage);
}

RepairResult RepairDatabaseFile(const fs::path& database, const DatabaseSchema& schema,
                                const std::function<void(RepairStage)>& onStage) {
    auto stage = [&](RepairStage s) {
        if (onStage) onStage(s);
    };
    RepairResult result;
    // The copy lies beside the database, hence on the same file system, which rename needs.
    const fs::path copy = WithSuffix(database, ".repair");
    const fs::path wal = WithSuffix(database, "-wal");
    const fs::path bad = KeptCopyPath(database);
    // Named after the kept file, so that the engine finds the log when someone opens that file.
    const fs::path badWal = WithSuffix(bad, "-wal");
    // A bare file name has no parent path, but the flush at the end needs a directory to open.
    const fs::path dir = database.has_parent_path() ? database.parent_path() : fs::path(".");
    std::error_code ec;

    if (!CreateEmptyPrivateFile(copy, &result.error)) return result;
    std::string wholeError;
    if (!CopyWhole(database, copy, &wholeError)) {
        qCWarning(lcEventDb) << "whole copy failed, salvaging rows:" << wholeError.c_str();
        result.salvaged = true;
        // Starts again from an empty file, since the failed whole copy may have written part of
        // itself.
        if (!CreateEmptyPrivateFile(copy, &result.error) ||
            !Salvage(database, copy, schema, &result.error)) {
            fs::remove(copy, ec);
            return result;
        }
    }
    // The contents must be on disk before the rename, or a power cut could leave the database name
    // on an incomplete file.
    if (!SyncPath(copy, false)) {
        result.error = ErrnoText("cannot flush " + copy.string());
        fs::remove(copy, ec);
        return result;
    }
    stage(RepairStage::kCopyMade);

    // The damaged file keeps a second name together with its log, which
    // still belongs to it; copies kept by earlier repairs stay as they are.
    if (::link(database.c_str(), bad.c_str()) != 0) {
        // Used where a hard link cannot be made. Without an overwrite option the copy fails on an
        // existing name, so an earlier kept file is not replaced.
        fs::copy_file(database, bad, fs::copy_options::none, ec);
        if (ec) {
            result.error = "cannot keep the damaged file: " + ec.message();
            fs::remove(copy, ec);
            return result;
        }
    }
    bool walMoved = false;
    // The log has to go before the copy takes the name; otherwise the engine could apply the old
    // log to the new file.
    if (fs::exists(wal, ec)) {
        if (::rename(wal.c_str(), badWal.c_str()) != 0) {
            result.error = ErrnoText("cannot move " + wal.string());
            fs::remove(copy, ec);
            return result;
        }
        walMoved = true;
    }
    stage(RepairStage::kOriginalKept);

    // The rename replaces the name in one step, so another program finds either the damaged file
    // or the repaired one. If it fails, the log returns to the damaged file it belongs to.
    if (::rename(copy.c_str(), database.c_str()) != 0) {
        result.error = ErrnoText("cannot replace " + database.string());
        if (walMoved) ::rename(badWal.c_str(), wal.c_str());
        fs::remove(copy, ec);
        return result;
    }
    // Makes the new names durable; a failure here does not undo or fail the repair.
    SyncPath(dir, true);
    // The shared-memory index described the damaged file's log.
    fs::remove(WithSuffix(database, "-shm"), ec);
    stage(RepairStage::kCopyInPlace);
    // Set only here, so each early return above reports failure.
    result.ok = true;
    result.keptAs = bad;
    return result;
}

}  // namespace cms::eventdb
