#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "backup/data/BackupDatabaseFile.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/BackupTypes.h"
#include "backup/data/DbValue.h"
#include "backup/data/ViewModels.h"
#include "libcms/eventdb/EventTypes.h"

class QObject;

namespace cms {
class EventDatabase;
}

namespace backup {

// The rows of one date that a DVR's file-list thread opened with
// OpenQueryForList; the thread owns it, so no cursor is shared with the
// main thread. LocateForList searches it.
class ListResult {
public:
    bool IsOpen() const { return open_; }
    const DbRowSet& rows() const { return rows_; }

private:
    friend class TFORM_ADODataSetCenter;
    bool open_ = false;
    DbRowSet rows_;
    // "fDate|fFileSizeH|fDateTime" of every row, made on the first search.
    mutable bool indexed_ = false;
    mutable std::unordered_set<std::string> keys_;
    mutable bool boxShown_ = false;  // a result never opened says so once
};

// The file list's duplicate key: a file is known when a row of its date has
// the same size and start.
struct ListedFileKey {
    std::string date;  // "yyyy-mm-dd"
    std::int64_t size = 0;
    DATE start = 0;
};

// fennick's data module: every backup database passes through it. Each
// DVR slot (0..63) has its own filesta.bdb connection, main row set and DVR
// lock; FKLog.mdb, cmslog.mdb and the views shared by all DVRs are guarded
// by the module lock. Both kinds of lock are re-entrant; no operation holds
// a DVR lock and the module lock at once (an operation asked for while this
// thread holds the other kind fails with E_UNEXPECTED instead of risking a
// deadlock).
//
// Threads: the owner's thread (the main thread, which constructs the module)
// opens the databases and runs the console's, scheduler's and tasks'
// statements; a DVR's file-list thread runs ExecuteSQL, OpenQueryForList,
// GetFirstRecordForList, LocateForList and DvrTransaction on its own slot.
// The view operations and the two table models are the main thread's.
//
// Failures are result codes (0, 100 for an opened DVR database, E_FAIL).
// Only a file the engine reports damaged is repaired; a failed statement of
// any other kind (a violated key, a busy file) leaves the file as it is.
// Boxes go to the box function the owner gives, after every lock of the
// module is released; a box raised on another thread is queued to the
// owner's thread and the worker goes on with its failure.
class TFORM_ADODataSetCenter {
    // Every public call: boxes raised inside wait for the outermost call of
    // the thread to end.
    class Call;

public:
    using BoxFunction = std::function<void(const std::string& text, const std::string& caption)>;

    struct Options {
        BackupDatabaseFile::Options db;
        // Local time of the log rows.
        std::function<std::time_t()> clock;
        // The language of the module's texts.
        int language = 1;
    };

    TFORM_ADODataSetCenter();
    explicit TFORM_ADODataSetCenter(Options options);
    ~TFORM_ADODataSetCenter();
    TFORM_ADODataSetCenter(const TFORM_ADODataSetCenter&) = delete;
    TFORM_ADODataSetCenter& operator=(const TFORM_ADODataSetCenter&) = delete;

    void SetBoxFunction(BoxFunction box);
    void SetLanguage(int language);
    int language() const;
    // The module's text IDS_n in its language.
    std::string Text(std::string_view id) const;

    // --- DVR databases (filesta.bdb) ---------------------------------------

    // Opens the slot's file in place of the one it has: creates the DVR's
    // folder (not a missing folder above it), the file and its tables when
    // the file is missing; compacts a file that will not open and, when it
    // still will not, sets it aside (filesta.bdbbackup, then
    // filesta.bdbbackup.2, ...) and returns E_FAIL, so that the next call
    // makes a new one. 100 when open.
    HRESULT OpenDvrDatabase(int dvr, const std::filesystem::path& filePath);
    // 0 once OpenDvrDatabase was called for the slot, else E_FAIL.
    HRESULT IsDvrDatabaseOpen(int dvr) const;
    // The folder of the slot's file; empty before an open got that far.
    std::filesystem::path GetDatabaseDir(int dvr) const;
    // Closes the slot's file (its write-ahead log moved into it first).
    void CloseDvrDatabase(int dvr);

    // A command on the slot's file: 0, or E_FAIL (no connection, a failed
    // statement), E_INVALIDARG for an invalid command.
    HRESULT ExecuteSQL(int dvr, const DbCommand& command);
    // Runs a query into the slot's main row set and stands on its first
    // row: 0 with rows, E_FAIL without rows or on failure (rowCount 0). A
    // slot never opened gives 0 with rowCount 0.
    HRESULT OpenQuery(int dvr, const DbQuery& query, int* rowCount);
    // Runs a query into the main row set and copies the first `fieldCount`
    // columns of its first row (a Null stays Null): 0, or E_FAIL without
    // rows. A slot never opened gives 0 and copies nothing.
    HRESULT GetFirstRecord(int dvr, const DbQuery& query, DbRow* values, int fieldCount);
    // Copies the current row of the main row set (a Null as the integer 0)
    // and moves on: 0, or E_FAIL when it holds no row or is past its end.
    HRESULT GetNextRecord(int dvr, DbRow* values, int fieldCount);
    // The camera aliases, camera 0 first; the number of rows.
    int ReadCamAliasList(int dvr, std::vector<std::string>* list);

    // The file-list thread's queries, on a row set the caller owns.
    HRESULT OpenQueryForList(int dvr, const DbQuery& query, ListResult* result, int* rowCount);
    HRESULT GetFirstRecordForList(int dvr, const DbQuery& query, DbRow* values, int fieldCount);
    // 0 when a row of `result` has the key, 1 when none has (also when it
    // holds no row); E_FAIL with box IDS_1 when `result` was never opened:
    // the caller then inserts nothing.
    HRESULT LocateForList(const ListResult& result, const ListedFileKey& key);

    // Runs the slot's statements of one thread as one transaction and keeps
    // the slot's other users out meanwhile; rolled back unless committed.
    // The thread takes no module-lock operation while it holds one.
    class DvrTransaction {
    public:
        DvrTransaction(TFORM_ADODataSetCenter& center, int dvr);
        ~DvrTransaction();
        DvrTransaction(const DvrTransaction&) = delete;
        DvrTransaction& operator=(const DvrTransaction&) = delete;
        // Whether a transaction was begun; when none could be (the file is
        // busy or not open) the statements run one by one.
        bool active() const { return active_; }
        // 0, or E_FAIL when the commit failed or the file was reopened or
        // repaired meanwhile (the changes made before that are lost). 0
        // without an active transaction: each statement was committed on
        // its own.
        HRESULT Commit();

    private:
        std::unique_ptr<Call> call_;  // first made, last gone: boxes wait for the lock's release
        TFORM_ADODataSetCenter& center_;
        int dvr_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool active_ = false;
        std::uint64_t generation_ = 0;
    };

    // --- FKLog.mdb ---------------------------------------------------------

    // Opens the folder's FKLog.mdb in place of the open one, creating it with
    // its tables when missing; a damaged file is repaired (kept as
    // FKLog.mdb.bad). 0 or E_FAIL.
    HRESULT OpenLogDatabase(const std::filesystem::path& folder);
    std::filesystem::path LogDatabasePath() const;
    // Kind 5 writes a lobby row, 6 a backupevent row (0); another kind
    // writes nothing (E_INVALIDARG). A failed insert shows the box
    // "ADOCOMMAND_LogMain Exception" (E_FAIL).
    HRESULT WriteEventLog(int kind, int param2, int param3, int param4, int start, int server, int camera,
                          int value1, int value2, const std::string& value3, const std::string& value4,
                          const std::string& ps);
    HRESULT InsertBackupEvent(int param2, int param3, int param4, int start, int server, int camera,
                              int value1, int value2, const std::string& value3, const std::string& value4,
                              const std::string& ps);
    HRESULT InsertLobby(int param2, int param3, int param4, int start, int server, int camera, int value1,
                        int value2, const std::string& value3, const std::string& value4, const std::string& ps);

    // --- cmslog.mdb, the main program's event database ---------------------

    // Opens the folder's cmslog.mdb, which must exist: it is never created
    // (kMissing) and keeps the event database's own rules.
    cms::OpenOutcome OpenCmsLogDatabase(const std::filesystem::path& folder);
    void CloseCmsLogDatabase();
    cms::LookupStatus GetBackupConfig(const std::string& item, std::string* value);
    bool SetBackupConfig(const std::string& item, const std::string& value);
    bool DeleteBackupConfig(const std::string& item);
    bool AppendBackupLog(const std::string& message);

    // --- views -------------------------------------------------------------

    // Points the file view at the slot (when open) and reloads its aliases
    // when it moves to another DVR.
    void SetTreeviewDvr(int dvr);
    // Leaves the file view without a DVR and without rows.
    void DetachTreeview();
    int TreeviewDvr() const;
    // Fills the file view with the camera's files of one date on its DVR:
    // 0, or E_FAIL (no DVR, a failed query).
    HRESULT OpenTreeview(int camera, const std::string& date);
    int GetCamAliasList(int dvr, std::vector<std::string>* list);
    // The dates of the camera's statistics, oldest first; camera -1 gives 0.
    int GetVideoDateList(int dvr, int camera, std::vector<std::string>* list);
    HRESULT GetViewValues(int dvr, const DbQuery& query, int fieldCount, DbRow* values);
    HRESULT OpenViewQuery(int dvr, const DbQuery& query, int* rowCount);
    HRESULT GetNextViewRecord(int dvr, DbRow* values, int fieldCount);
    // The history viewer's rows: the table's rows whose cmstime lies
    // strictly between the two moments, oldest first. 0 or E_FAIL.
    HRESULT OpenLogviewer(LogTable table, DATE from, DATE to);

    TreeviewModel* DATASOURCE_Treeview() { return &treeviewModel_; }
    LogviewerModel* DATASOURCE_Logviewr() { return &logviewerModel_; }

private:
    class DvrGuard;
    class ModuleGuard;
    struct Slot {
        std::unique_ptr<BackupDatabaseFile> db;  // the "connection", from the first open on
        bool hasDataSets = false;                // an open reached the data sets
        std::filesystem::path path;
        DbRowSet main;
        std::size_t position = 0;
        bool mainOpen = false;
    };

    Slot& slot(int dvr) { return slots_[static_cast<std::size_t>(dvr)]; }
    const Slot& slot(int dvr) const { return slots_[static_cast<std::size_t>(dvr)]; }
    void QueueBox(std::string text, std::string caption);
    void DeliverBox(const std::string& text, const std::string& caption);
    HRESULT RunQuery(int dvr, const DbQuery& query, DbRowSet* rows);
    HRESULT InsertLog(LogTable table, int param2, int param3, int param4, int start, int server, int camera,
                      int value1, int value2, const std::string& value3, const std::string& value4,
                      const std::string& ps);
    HRESULT SetAside(Slot& s);
    std::filesystem::path SetAsidePath(const std::filesystem::path& file) const;

    Options options_;
    mutable std::recursive_mutex moduleLock_;
    mutable std::array<std::recursive_mutex, kDvrSlots> dvrLocks_;
    std::array<Slot, kDvrSlots> slots_;

    std::unique_ptr<BackupDatabaseFile> log_;
    std::unique_ptr<cms::EventDatabase> cmsLog_;

    // The views (main thread, module lock).
    int treeviewDvr_ = -1;
    std::vector<std::string> aliasNames_;
    DbRowSet viewRows_;
    std::size_t viewPosition_ = 0;
    bool viewOpen_ = false;
    TreeviewModel treeviewModel_;
    LogviewerModel logviewerModel_;

    mutable std::mutex boxMutex_;
    BoxFunction box_;
    std::atomic<int> language_{1};
    std::unique_ptr<QObject> ownerContext_;  // queued boxes run in its thread
};

}  // namespace backup
