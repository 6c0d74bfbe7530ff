#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backup/data/BackupSchema.h"
#include "backup/data/DbValue.h"
#include "libcms/eventdb/DatabaseRepair.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace cms {
class DatabaseFileLock;
}

namespace backup {

// One connection to a backup database file (filesta.bdb or FKLog.mdb) with
// the event database's rules: WAL and a busy time-out so that another
// program may use the file at the same time, mode 0600, a shared lock on
// "<file>.lock" while open (a repair takes it exclusively), and every close
// moves the write-ahead log into the file first. A file without tables gets
// the layout's tables in one transaction.
//
// Not thread-safe: its owner serialises the calls (the data module's DVR
// lock or module lock).
class BackupDatabaseFile {
public:
    struct Options {
        std::chrono::milliseconds busyTimeout{2000};
        std::chrono::milliseconds fileLockTimeout{10000};
        std::function<void(std::chrono::milliseconds)> sleep;
        // Whether the drive of a folder is there (statvfs gives it a size).
        // A damaged file on a drive that has gone away is left alone.
        std::function<bool(const std::filesystem::path& folder)> driveHasSize;
        // Told at each step of a repair.
        std::function<void(cms::eventdb::RepairStage)> onRepairStage;
    };

    enum class OpenResult {
        kOpened,
        kCreated,  // the file, or its tables, were made now
        kDamaged,  // the engine says the file is damaged or no database
        kFailed,   // anything else (in use, no permission, ...): the file is left as it is
        kRepaired, // OpenRepairing: a damaged file was replaced by a repaired copy
    };

    BackupDatabaseFile(const schema::Layout& layout, Options options);
    ~BackupDatabaseFile();
    BackupDatabaseFile(const BackupDatabaseFile&) = delete;
    BackupDatabaseFile& operator=(const BackupDatabaseFile&) = delete;

    // Closes the open file, then opens `path`; `createIfMissing` makes a
    // missing file (its folder must exist).
    OpenResult Open(const std::filesystem::path& path, bool createIfMissing, std::string* error);
    // Open, creating a missing file; a damaged file is repaired first (its
    // readable rows copied into a new file, the damaged one kept as
    // keptCopy()).
    OpenResult OpenRepairing(const std::filesystem::path& path, std::string* error);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // The file last asked for, also after a failed open.
    const std::filesystem::path& path() const { return path_; }
    // Changes with every open and close, so that a transaction can tell that
    // its connection went away underneath it.
    std::uint64_t generation() const { return generation_; }

    // Runs a statement; false with the engine's text when it fails. A failure
    // that shows the file damaged repairs it (Repair) before returning.
    bool Execute(const std::string& sql, const std::vector<DbValue>& values, std::string* error);
    bool Query(const std::string& sql, const std::vector<DbValue>& values, DbRowSet* out,
               std::string* error);

    bool Begin(std::string* error);
    bool Commit(std::string* error);
    void Rollback();

    // What the last failed statement led to.
    enum class RepairOutcome { kNone, kRepaired, kDriveGone, kFailed };
    RepairOutcome lastRepair() const { return lastRepair_; }
    // The damaged file's kept copy after a repair.
    const std::filesystem::path& keptCopy() const { return keptCopy_; }

    // The default drive test: statvfs of the folder succeeds with a size.
    static bool DriveHasSize(const std::filesystem::path& folder);

private:
    SQLite::Statement& Prepared(const std::string& sql);
    template <typename Fn>
    bool Run(const std::string& sql, const Fn& fn, std::string* error);
    void SwitchToWal();
    void CreateTables();
    void Repair();

    const schema::Layout& layout_;
    Options options_;
    std::filesystem::path path_;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<cms::DatabaseFileLock> fileLock_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> prepared_;
    std::uint64_t generation_ = 0;
    RepairOutcome lastRepair_ = RepairOutcome::kNone;
    std::filesystem::path keptCopy_;
};

}  // namespace backup
