/*
 * Gives the backup program access to its databases: one per DVR slot, the program log and the CMS
 * log, together with the view models filled from them. A public method usually opens a Call,
 * checks its arguments, takes the DVR's lock or the module lock through a guard, and runs its
 * statement. The two kinds of lock are never held together by one thread; methods that need both
 * take them one after the other and carry copies across. Message boxes raised on the way wait
 * until the outermost Call ends, when the guards inside it have let go.
 */
#include "backup/data/TFORM_ADODataSetCenter.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <sys/stat.h>

#include "backup/data/BackupDataLog.h"
#include "backup/data/BackupSchema.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/StatementAccess.h"
#include "backup/data/UtilityFunctions.h"
#include "libcms/eventdb/DatabaseFileLock.h"
#include "libcms/eventdb/EventDatabase.h"
#include "platform/TextFormat.h"

namespace fs = std::filesystem;

namespace backup {

using detail::StatementAccess;

namespace {

// A message held back until its thread's outermost call ends. `owner` is a plain pointer, so the
// module must outlive the call that queued the box.
struct PendingBox {
    TFORM_ADODataSetCenter* owner;
    std::string text;
    std::string caption;
};

// Per thread: how deep in the module's calls it is, the boxes waiting for
// the outermost call to end, and which kind of lock it holds.
thread_local int tCallDepth = 0;
// Shared by all module objects used on the thread, which is why each box carries its owner.
thread_local std::vector<PendingBox> tPendingBoxes;
// These count guards, not mutexes: a recursive lock taken twice counts twice, and the other kind
// of lock stays refused until both are gone.
thread_local int tDvrLocks = 0;
thread_local int tModuleLocks = 0;

// Copies the first `fieldCount` columns; Null stays Null or reads as 0.
void CopyRow(const DbRow& row, int fieldCount, bool nullAsZero, DbRow* values) {
    // `values` ends up with exactly `fieldCount` entries. Columns the row does not have stay Null,
    // even with `nullAsZero`, and a count of 0 or less gives an empty row.
    if (!values) return;
    const std::size_t n = fieldCount > 0 ? static_cast<std::size_t>(fieldCount) : 0;
    values->assign(n, DbValue());
    for (std::size_t i = 0; i < n && i < row.size(); ++i) {
        (*values)[i] = nullAsZero && row[i].IsNull() ? DbValue(std::int64_t{0}) : row[i];
    }
}

// The separator keeps the fields apart; without it the pairs "1", "23" and "12", "3" would join to
// the same key.
std::string ListKey(const std::string& date, const std::string& size, const std::string& start) {
    std::string key;
    key.reserve(date.size() + size.size() + start.size() + 2);
    key += date;
    key += '\x1f';
    key += size;
    key += '\x1f';
    key += start;
    return key;
}

}  // namespace

// Marks that the thread is inside the module. It has to be declared before any guard: locals are
// destroyed in reverse order, so the guards unlock first and the boxes are shown with those locks
// free. When methods call each other, the inner Call just counts down and leaves the boxes to the
// outer one.
class TFORM_ADODataSetCenter::Call {
public:
    Call() { ++tCallDepth; }
    ~Call() {
        if (--tCallDepth > 0 || tPendingBoxes.empty()) return;
        std::vector<PendingBox> boxes;
        // The list is emptied before the first box is shown, because a box function may call the
        // module again and queue boxes of its own while this loop runs.
        boxes.swap(tPendingBoxes);
        for (const PendingBox& b : boxes) b.owner->DeliverBox(b.text, b.caption);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
};

// A DVR lock, refused to a thread that holds the module lock.
class TFORM_ADODataSetCenter::DvrGuard {
public:
    // `dvr` must already have passed IsDvrSlot, as it indexes the lock array unchecked.
    DvrGuard(const TFORM_ADODataSetCenter& center, int dvr) {
        // Refusing rather than waiting rules out a deadlock between two threads that take the two
        // kinds of lock in opposite order. The guard then holds nothing, so the caller must ask
        // refused() before touching the slot.
        if (tModuleLocks > 0) {
            qCCritical(lcBackupDb) << "a DVR lock was asked for under the module lock; refused";
            return;
        }
        // The mutex is recursive, so a thread inside a DvrTransaction can still call the methods
        // that take the same DVR's lock.
        lock_ = std::unique_lock<std::recursive_mutex>(center.dvrLocks_[static_cast<std::size_t>(dvr)]);
        ++tDvrLocks;
    }
    ~DvrGuard() {
        // A refused guard never raised the count and must not lower it. The mutex itself is
        // released afterwards, when `lock_` is destroyed.
        if (lock_.owns_lock()) --tDvrLocks;
    }
    bool refused() const { return !lock_.owns_lock(); }

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

// The module lock, refused to a thread that holds a DVR lock.
class TFORM_ADODataSetCenter::ModuleGuard {
public:
    explicit ModuleGuard(const TFORM_ADODataSetCenter& center) {
        // The mirror image of DvrGuard's test; both are needed, as either order of asking could
        // otherwise end in a deadlock.
        if (tDvrLocks > 0) {
            qCCritical(lcBackupDb) << "the module lock was asked for under a DVR lock; refused";
            return;
        }
        lock_ = std::unique_lock<std::recursive_mutex>(center.moduleLock_);
        ++tModuleLocks;
    }
    ~ModuleGuard() {
        if (lock_.owns_lock()) --tModuleLocks;
    }
    bool refused() const { return !lock_.owns_lock(); }

private:
    std::unique_lock<std::recursive_mutex> lock_;
};

TFORM_ADODataSetCenter::TFORM_ADODataSetCenter() : TFORM_ADODataSetCenter(Options{}) {}

// `ownerContext_` belongs to the thread that constructs the module, and DeliverBox shows boxes on
// that thread. Construct it where an event loop runs, or boxes queued by workers stay undelivered.
TFORM_ADODataSetCenter::TFORM_ADODataSetCenter(Options options)
    : options_(std::move(options)), ownerContext_(std::make_unique<QObject>()) {
    RegisterDataModuleTexts();
    if (!options_.clock) options_.clock = [] { return std::time(nullptr); };
    language_ = options_.language;
}

TFORM_ADODataSetCenter::~TFORM_ADODataSetCenter() {
    for (int dvr = 0; dvr < kDvrSlots; ++dvr) {
        // Taking the lock lets a statement still running on this DVR finish before its database
        // closes. It does not help calls that start later: threads using the module must have
        // ended by the time its members are destroyed.
        std::lock_guard<std::recursive_mutex> lock(dvrLocks_[static_cast<std::size_t>(dvr)]);
        if (slot(dvr).db) slot(dvr).db->Close();
    }
    std::lock_guard<std::recursive_mutex> lock(moduleLock_);
    if (log_) log_->Close();
    cmsLog_.reset();
}

void TFORM_ADODataSetCenter::SetBoxFunction(BoxFunction box) {
    std::lock_guard<std::mutex> lock(boxMutex_);
    box_ = std::move(box);
}

void TFORM_ADODataSetCenter::SetLanguage(int language) { language_ = language; }

int TFORM_ADODataSetCenter::language() const { return language_; }

std::string TFORM_ADODataSetCenter::Text(std::string_view id) const {
    return platform::LookupText(kDataModuleTexts, id, language_);
}

// Callers may hold a lock here, so within a Call the box is only put on the thread's list; ~Call
// delivers it.
void TFORM_ADODataSetCenter::QueueBox(std::string text, std::string caption) {
    qCInfo(lcBackupDb) << "box:" << text.c_str();
    if (tCallDepth == 0) {
        DeliverBox(text, caption);
        return;
    }
    tPendingBoxes.push_back({this, std::move(text), std::move(caption)});
}

void TFORM_ADODataSetCenter::DeliverBox(const std::string& text, const std::string& caption) {
    if (QThread::currentThread() != ownerContext_->thread()) {
        // A worker never waits for a box: the owner's thread shows it when
        // it next runs its loop; a module gone by then takes it along.
        QMetaObject::invokeMethod(
            ownerContext_.get(), [this, text, caption] { DeliverBox(text, caption); }, Qt::QueuedConnection);
        return;
    }
    BoxFunction box;
    {
        // The function is copied under the mutex and run outside it, so a box function may itself
        // call SetBoxFunction without locking `boxMutex_` twice.
        std::lock_guard<std::mutex> lock(boxMutex_);
        box = box_;
    }
    if (box) box(text, caption);
}

// --- DVR databases -----------------------------------------------------------

fs::path TFORM_ADODataSetCenter::SetAsidePath(const fs::path& file) const {
    // A leftover "-wal" file also makes a name taken: SQLite would treat it as the log of whatever
    // database is put beside it.
    auto taken = [](const fs::path& p) {
        std::error_code ec;
        return fs::exists(p, ec) || fs::exists(p.string() + "-wal", ec);
    };
    // For filesta.bdb the names tried are filesta.bdbbackup, then filesta.bdbbackup.2,
    // filesta.bdbbackup.3 and so on.
    fs::path aside = file.string() + "backup";
    for (int n = 2; taken(aside); ++n) aside = file.string() + "backup." + std::to_string(n);
    return aside;
}

HRESULT TFORM_ADODataSetCenter::SetAside(Slot& s) {
    // An older set-aside file is kept: each gets a name of its own.
    cms::DatabaseFileLock lock(s.path, options_.db.fileLockTimeout, options_.db.sleep);
    std::string error;
    // Without the exclusive file lock the file stays where it is, since another user of the
    // database may be working on it.
    if (!lock.LockExclusive(&error)) {
        qCWarning(lcBackupDb) << "cannot set" << s.path.c_str() << "aside:" << error.c_str();
        return E_FAIL;
    }
    const fs::path aside = SetAsidePath(s.path);
    if (::rename(s.path.c_str(), aside.c_str()) != 0) {
        qCWarning(lcBackupDb) << "cannot set" << s.path.c_str() << "aside:" << std::strerror(errno);
        return E_FAIL;
    }
    std::error_code ec;
    // The write-ahead log moves with its database, as it can hold changes not yet in the main file
    // and must not be applied to a new file at the old path. The "-shm" file is just an index that
    // SQLite rebuilds, so it is deleted.
    const fs::path wal = s.path.string() + "-wal";
    if (fs::exists(wal, ec)) fs::rename(wal, aside.string() + "-wal", ec);
    fs::remove(s.path.string() + "-shm", ec);
    qCWarning(lcBackupDb) << "the damaged" << s.path.c_str() << "is set aside as" << aside.c_str();
    // Failure is reported even though the move worked: this opening has no usable database. The
    // path is now free for a later OpenDvrDatabase.
    return E_FAIL;
}

HRESULT TFORM_ADODataSetCenter::OpenDvrDatabase(int dvr, const fs::path& filePath) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    Slot& s = slot(dvr);
    // A slot's database object is created once and reused for later openings, which lets a
    // DvrTransaction compare generations on the same object and notice a reopening.
    if (s.db) {
        s.db->Close();
    } else {
        s.db = std::make_unique<BackupDatabaseFile>(schema::DvrDatabase(), options_.db);
    }
    // Rows of the previous database are dropped first, so GetNextRecord cannot go on reading them
    // whatever this opening leads to.
    s.main = {};
    s.mainOpen = false;
    s.position = 0;
    s.path = filePath;

    std::error_code ec;
    if (!fs::exists(filePath, ec)) {
        // The DVR's own folder is made, never a backup folder above it: a
        // disk that is not mounted must not fill the system disk instead.
        const fs::path folder = filePath.parent_path();
        const bool folderThere = !folder.empty() && fs::is_directory(folder, ec);
        // mkdir makes one level and needs the parent to exist. EEXIST counts as made, because
        // another thread or process may have created the folder since the test above.
        const bool made = !folderThere && !folder.empty() && fs::is_directory(folder.parent_path(), ec) &&
                          (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
        if (!folderThere && !made) {
            // Slots count from 0 and the message from 1, so slot 0 is shown as DVR 1.
            QueueBox(platform::FormatText(Text("IDS_0"), {std::to_string(dvr + 1)}), Text("IDS_50"));
            return E_FAIL;
        }
    }

    HRESULT result = kDvrDatabaseOpen;
    std::string error;
    BackupDatabaseFile::OpenResult opened = s.db->Open(filePath, true, &error);
    // A damaged file gets one repair and one more opening. The second Open decides, not the
    // repair's own result: still damaged means the file is set aside, any other failure leaves it
    // in place.
    if (opened == BackupDatabaseFile::OpenResult::kDamaged) {
        DatabaseCompact(
            filePath, [this](const std::string& text) { QueueBox(text, ""); }, options_.db.fileLockTimeout);
        opened = s.db->Open(filePath, false, &error);
        if (opened == BackupDatabaseFile::OpenResult::kDamaged) {
            result = SetAside(s);
        } else if (opened == BackupDatabaseFile::OpenResult::kFailed) {
            result = E_FAIL;
        }
    } else if (opened == BackupDatabaseFile::OpenResult::kFailed) {
        result = E_FAIL;
    }
    // Set even when the opening failed, so from now on queries on this slot go to the database and
    // no longer take the early return for a slot never opened. The folder failure above returns
    // before this point.
    s.hasDataSets = true;
    return result;
}

HRESULT TFORM_ADODataSetCenter::IsDvrDatabaseOpen(int dvr) const {
    if (!IsDvrSlot(dvr)) return E_FAIL;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    // Answers from the existence of the slot's database object, which begins with the first
    // OpenDvrDatabase; CloseDvrDatabase does not change the answer.
    return slot(dvr).db ? S_OK : E_FAIL;
}

fs::path TFORM_ADODataSetCenter::GetDatabaseDir(int dvr) const {
    if (!IsDvrSlot(dvr)) return {};
    DvrGuard guard(*this, dvr);
    if (guard.refused() || !slot(dvr).hasDataSets) return {};
    return slot(dvr).path.parent_path();
}

void TFORM_ADODataSetCenter::CloseDvrDatabase(int dvr) {
    Call call;
    if (!IsDvrSlot(dvr)) return;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return;
    // `hasDataSets` and the path are left as they are, so GetDatabaseDir still answers after
    // closing.
    Slot& s = slot(dvr);
    if (s.db) s.db->Close();
    s.main = {};
    s.mainOpen = false;
}

HRESULT TFORM_ADODataSetCenter::ExecuteSQL(int dvr, const DbCommand& command) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    // Checked before locking, so an invalid command never waits for a busy DVR.
    if (!command.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    Slot& s = slot(dvr);
    if (!s.db || !s.hasDataSets) return E_FAIL;
    std::string error;
    if (!s.db->Execute(StatementAccess::Text(command), StatementAccess::Values(command), &error)) {
        qCWarning(lcBackupDb) << "statement on DVR" << dvr << "failed:" << error.c_str();
        return E_FAIL;
    }
    return S_OK;
}

// Takes no lock and checks no index: the caller must hold the DVR's lock and have tested `dvr`.
// Failures are logged here, so callers just pass on the result.
HRESULT TFORM_ADODataSetCenter::RunQuery(int dvr, const DbQuery& query, DbRowSet* rows) {
    Slot& s = slot(dvr);
    std::string error;
    if (!s.db || !s.db->Query(StatementAccess::Text(query), StatementAccess::Values(query), rows, &error)) {
        qCWarning(lcBackupDb) << "query on DVR" << dvr << "failed:" << error.c_str();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::OpenQuery(int dvr, const DbQuery& query, int* rowCount) {
    Call call;
    if (rowCount) *rowCount = 0;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    Slot& s = slot(dvr);
    // A slot never opened answers S_OK with a row count of 0. Callers that need rows must look at
    // the count, not at the result alone.
    if (!s.hasDataSets) return S_OK;
    // The old rows go before the query runs, so after a failure there is nothing left to step
    // through.
    s.main = {};
    s.mainOpen = false;
    s.position = 0;
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, query, &rows))) return E_FAIL;
    s.main = std::move(rows);
    s.mainOpen = true;
    // No rows counts as failure to the caller, although the set stays open; GetNextRecord then
    // fails on its position test.
    if (s.main.rows.empty()) return E_FAIL;
    if (rowCount) *rowCount = static_cast<int>(s.main.rows.size());
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::GetFirstRecord(int dvr, const DbQuery& query, DbRow* values, int fieldCount) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    Slot& s = slot(dvr);
    if (!s.hasDataSets) return S_OK;
    s.main = {};
    s.mainOpen = false;
    s.position = 0;
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, query, &rows))) return E_FAIL;
    s.main = std::move(rows);
    s.mainOpen = true;
    if (s.main.rows.empty()) return E_FAIL;
    // The position stays at 0, so the next GetNextRecord returns this same first row again. Null
    // stays Null here, whereas GetNextRecord turns it into 0.
    CopyRow(s.main.rows.front(), fieldCount, false, values);
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::GetNextRecord(int dvr, DbRow* values, int fieldCount) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    Slot& s = slot(dvr);
    if (!s.hasDataSets) return S_OK;
    if (!s.mainOpen || s.position >= s.main.rows.size()) return E_FAIL;
    // The position moves even when `values` is null, so a caller can skip a row that way.
    CopyRow(s.main.rows[s.position++], fieldCount, true, values);
    return S_OK;
}

int TFORM_ADODataSetCenter::ReadCamAliasList(int dvr, std::vector<std::string>* list) {
    Call call;
    if (list) list->clear();
    if (!IsDvrSlot(dvr) || !list) return 0;
    DvrGuard guard(*this, dvr);
    if (guard.refused() || !slot(dvr).hasDataSets) return 0;
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, sql::CameraAliases(), &rows))) return 0;
    // A row without columns still adds an empty alias, which keeps list positions equal to row
    // positions.
    for (const DbRow& row : rows.rows) list->push_back(row.empty() ? std::string() : row[0].Text());
    return static_cast<int>(list->size());
}

HRESULT TFORM_ADODataSetCenter::OpenQueryForList(int dvr, const DbQuery& query, ListResult* result, int* rowCount) {
    Call call;
    if (rowCount) *rowCount = 0;
    if (!result) return E_POINTER;
    *result = ListResult{};
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    if (!slot(dvr).hasDataSets) return S_OK;
    // The rows go into the caller's own result and not into the slot's `main`, so walking a list
    // leaves an OpenQuery in progress at its position.
    if (FAILED(RunQuery(dvr, query, &result->rows_))) return E_FAIL;
    // Set before the test for rows: an empty but open result lets LocateForList answer that
    // nothing matches, although this method returns E_FAIL for it.
    result->open_ = true;
    if (result->rows_.rows.empty()) return E_FAIL;
    if (rowCount) *rowCount = static_cast<int>(result->rows_.rows.size());
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::GetFirstRecordForList(int dvr, const DbQuery& query, DbRow* values,
                                                      int fieldCount) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    if (!slot(dvr).hasDataSets) return S_OK;
    // Uses a local row set for the same reason as OpenQueryForList: the slot's current rows and
    // position stay untouched.
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, query, &rows)) || rows.rows.empty()) return E_FAIL;
    CopyRow(rows.rows.front(), fieldCount, false, values);
    return S_OK;
}

// Returns 0 when a row matches, 1 when none does and E_FAIL when the result was never opened.
// SUCCEEDED is true for both 0 and 1, so callers must compare the value. The first search fills an
// index inside `result` despite the const and without a lock, so two threads must not search one
// result at the same time.
HRESULT TFORM_ADODataSetCenter::LocateForList(const ListResult& result, const ListedFileKey& key) {
    Call call;
    if (!result.open_) {
        // Telling "a row matches" here would leave the date's new files
        // unlisted for good; the caller inserts nothing and goes on.
        if (!result.boxShown_) {
            result.boxShown_ = true;
            QueueBox(Text("IDS_1"), Text("IDS_50"));
        }
        return E_FAIL;
    }
    const std::vector<DbRow>& rows = result.rows_.rows;
    if (rows.empty()) return 1;
    // Building a set of keys once spares a walk through all rows for each listed file. Should one
    // of the three columns be absent, the set stays empty and each search answers 1.
    if (!result.indexed_) {
        const int date = result.rows_.Column("fDate");
        const int size = result.rows_.Column("fFileSizeH");
        const int start = result.rows_.Column("fDateTime");
        if (date >= 0 && size >= 0 && start >= 0) {
            result.keys_.reserve(rows.size());
            for (const DbRow& row : rows) {
                if (row.size() <= static_cast<std::size_t>(std::max({date, size, start}))) continue;
                result.keys_.insert(ListKey(row[static_cast<std::size_t>(date)].Text(),
                                            row[static_cast<std::size_t>(size)].Text(),
                                            row[static_cast<std::size_t>(start)].Text()));
            }
        }
        result.indexed_ = true;
    }
    // The key has to be spelled as the stored columns read: the size in plain decimal, so 1024
    // becomes "1024", and the start in the databases' zero-padded form. The date is compared as
    // the caller gives it.
    return result.keys_.count(ListKey(key.date, std::to_string(key.size), DbTimeText(key.start))) ? 0 : 1;
}

// Holds the DVR's lock from here to the destructor, so other threads' statements on this DVR wait,
// while the same thread's ExecuteSQL calls run inside the transaction. The Call held by the object
// keeps boxes back for just as long. Use and destroy it on the thread that made it, as the counts
// are per thread.
TFORM_ADODataSetCenter::DvrTransaction::DvrTransaction(TFORM_ADODataSetCenter& center, int dvr)
    : call_(std::make_unique<Call>()), center_(center), dvr_(dvr) {
    if (!IsDvrSlot(dvr) || tModuleLocks > 0) {
        if (tModuleLocks > 0) qCCritical(lcBackupDb) << "a DVR transaction was asked for under the module lock";
        return;
    }
    lock_ = std::unique_lock<std::recursive_mutex>(center.dvrLocks_[static_cast<std::size_t>(dvr)]);
    ++tDvrLocks;
    Slot& s = center.slot(dvr);
    // Without an open database the lock is kept but no transaction begins, and Commit will have
    // nothing to do.
    if (!s.db || !s.hasDataSets || !s.db->IsOpen()) return;
    std::string error;
    if (s.db->Begin(&error)) {
        active_ = true;
        // Remembers which opening the transaction began on; Commit and the destructor compare it
        // before they touch the database.
        generation_ = s.db->generation();
    } else {
        qCWarning(lcBackupDb) << "no transaction on DVR" << dvr << ":" << error.c_str();
    }
}

TFORM_ADODataSetCenter::DvrTransaction::~DvrTransaction() {
    if (active_) {
        Slot& s = center_.slot(dvr_);
        // After a reopening the transaction is gone with its connection, and a rollback would hit
        // the new one instead.
        if (s.db && s.db->generation() == generation_) s.db->Rollback();
    }
    if (lock_.owns_lock()) {
        --tDvrLocks;
        // Unlocked by hand because `call_` is destroyed after this body and may then show boxes,
        // which must not happen under the lock.
        lock_.unlock();
    }
}

HRESULT TFORM_ADODataSetCenter::DvrTransaction::Commit() {
    if (!lock_.owns_lock()) return E_FAIL;
    // S_OK also when no transaction had begun, and for a second Commit; E_FAIL above is for an
    // object that never got the lock.
    if (!active_) return S_OK;
    active_ = false;
    Slot& s = center_.slot(dvr_);
    if (!s.db || s.db->generation() != generation_) {
        qCWarning(lcBackupDb) << "DVR" << dvr_ << "was reopened during a transaction; its changes are lost";
        return E_FAIL;
    }
    std::string error;
    if (!s.db->Commit(&error)) {
        qCWarning(lcBackupDb) << "commit on DVR" << dvr_ << "failed:" << error.c_str();
        return E_FAIL;
    }
    return S_OK;
}

// --- FKLog.mdb ---------------------------------------------------------------

HRESULT TFORM_ADODataSetCenter::OpenLogDatabase(const fs::path& folder) {
    Call call;
    ModuleGuard guard(*this);
    if (guard.refused()) return E_UNEXPECTED;
    // The object is kept after a failed opening, so OpenLogDatabase can be called again, with
    // another folder if need be.
    if (!log_) log_ = std::make_unique<BackupDatabaseFile>(schema::LogDatabase(), options_.db);
    std::string error;
    BackupDatabaseFile::OpenResult opened = log_->OpenRepairing(folder / kLogDatabaseName, &error);
    if (opened == BackupDatabaseFile::OpenResult::kFailed || opened == BackupDatabaseFile::OpenResult::kDamaged) {
        qCWarning(lcBackupDb) << "no program log in" << folder.c_str() << ":" << error.c_str();
        return E_FAIL;
    }
    return S_OK;
}

fs::path TFORM_ADODataSetCenter::LogDatabasePath() const {
    ModuleGuard guard(*this);
    if (guard.refused() || !log_) return {};
    return log_->path();
}

HRESULT TFORM_ADODataSetCenter::WriteEventLog(int kind, int param2, int param3, int param4, int start, int server,
                                              int camera, int value1, int value2, const std::string& value3,
                                              const std::string& value4, const std::string& ps) {
    // Kind 5 goes to the lobby table and 6 to backupevent; with any other kind nothing is written.
    switch (kind) {
        case static_cast<int>(LogTable::kLobby):
            return InsertLobby(param2, param3, param4, start, server, camera, value1, value2, value3, value4, ps);
        case static_cast<int>(LogTable::kBackupEvent):
            return InsertBackupEvent(param2, param3, param4, start, server, camera, value1, value2, value3, value4,
                                     ps);
        default: return E_INVALIDARG;
    }
}

HRESULT TFORM_ADODataSetCenter::InsertBackupEvent(int param2, int param3, int param4, int start, int server,
                                                  int camera, int value1, int value2, const std::string& value3,
                                                  const std::string& value4, const std::string& ps) {
    return InsertLog(LogTable::kBackupEvent, param2, param3, param4, start, server, camera, value1, value2, value3,
                     value4, ps);
}

HRESULT TFORM_ADODataSetCenter::InsertLobby(int param2, int param3, int param4, int start, int server, int camera,
                                            int value1, int value2, const std::string& value3,
                                            const std::string& value4, const std::string& ps) {
    return InsertLog(LogTable::kLobby, param2, param3, param4, start, server, camera, value1, value2, value3, value4,
                     ps);
}

HRESULT TFORM_ADODataSetCenter::InsertLog(LogTable table, int param2, int param3, int param4, int start, int server,
                                          int camera, int value1, int value2, const std::string& value3,
                                          const std::string& value4, const std::string& ps) {
    Call call;
    ModuleGuard guard(*this);
    if (guard.refused()) return E_UNEXPECTED;
    const bool lobby = table == LogTable::kLobby;
    // Taken once, so that dvrtime and cmstime of the row are equal. OpenLogviewer selects and
    // sorts by cmstime.
    const std::string now = cms::CmsTime::FromLocal(options_.clock()).Text();
    // A table name cannot be bound as a parameter, so it is chosen from two fixed words, while the
    // values are all bound. "start" is quoted as a column name, and param1 receives the table's
    // number.
    const std::string sql = std::string("INSERT INTO ") + (lobby ? "lobby" : "backupevent") +
                            " (param1, param2, param3, param4, \"start\", server, camera, value1, value2,"
                            " value3, Value4, ps, dvrtime, cmstime, alarmpopup, poped)"
                            " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0,0)";
    // Set beforehand because the test below skips Execute when there is no log object, and the
    // warning still needs a reason.
    std::string error = "the program log is not open";
    if (!log_ || !log_->Execute(sql,
                                {static_cast<int>(table), param2, param3, param4, start, server, camera, value1,
                                 value2, value3, value4, ps, now, now},
                                &error)) {
        qCWarning(lcBackupDb) << "log row lost:" << error.c_str();
        // Just queued here: the module lock is still held, and `call` shows the box after `guard`
        // has released it.
        QueueBox("ADOCOMMAND_LogMain Exception", Text("IDS_50"));
        return E_FAIL;
    }
    return S_OK;
}

// --- cmslog.mdb ----------------------------------------------------------------

cms::OpenOutcome TFORM_ADODataSetCenter::OpenCmsLogDatabase(const fs::path& folder) {
    Call call;
    ModuleGuard guard(*this);
    if (guard.refused()) return cms::OpenOutcome::kOpenFailed;
    // The options are copied when the object is first made; later openings reuse that object with
    // the same clock and timeouts.
    if (!cmsLog_) {
        cms::EventDatabase::Options o;
        o.clock = options_.clock;
        o.busyTimeout = options_.db.busyTimeout;
        o.fileLockTimeout = options_.db.fileLockTimeout;
        o.sleep = options_.db.sleep;
        cmsLog_ = std::make_unique<cms::EventDatabase>(std::move(o));
    }
    return cmsLog_->OpenEventDatabase(folder, cms::OpenMode::kExistingOnly);
}

void TFORM_ADODataSetCenter::CloseCmsLogDatabase() {
    Call call;
    ModuleGuard guard(*this);
    if (!guard.refused() && cmsLog_) cmsLog_->Close();
}

cms::LookupStatus TFORM_ADODataSetCenter::GetBackupConfig(const std::string& item, std::string* value) {
    Call call;
    ModuleGuard guard(*this);
    // A refused lock and a closed database give the same kFailed, so the caller cannot tell them
    // apart.
    if (guard.refused() || !cmsLog_ || !cmsLog_->IsOpen()) return cms::LookupStatus::kFailed;
    return cmsLog_->GetBackupConfig(item, value);
}

bool TFORM_ADODataSetCenter::SetBackupConfig(const std::string& item, const std::string& value) {
    Call call;
    ModuleGuard guard(*this);
    return !guard.refused() && cmsLog_ && cmsLog_->SetBackupConfig(item, value);
}

bool TFORM_ADODataSetCenter::DeleteBackupConfig(const std::string& item) {
    Call call;
    ModuleGuard guard(*this);
    return !guard.refused() && cmsLog_ && cmsLog_->DeleteBackupConfig(item);
}

bool TFORM_ADODataSetCenter::AppendBackupLog(const std::string& message) {
    Call call;
    ModuleGuard guard(*this);
    return !guard.refused() && cmsLog_ && cmsLog_->AppendBackupLog(message);
}

// --- views -----------------------------------------------------------------------
//
// The views' state is the module lock's; their queries run on the DVR's
// connection under its DVR lock, one lock after the other, so a repair that
// a view query starts never overlaps a statement of the DVR's list thread.

void TFORM_ADODataSetCenter::SetTreeviewDvr(int dvr) {
    Call call;
    if (!IsDvrSlot(dvr)) return;
    {
        ModuleGuard guard(*this);
        // Choosing the DVR already shown changes nothing: its aliases are not read again.
        // DetachTreeview first, then this method, forces a fresh reading.
        if (guard.refused() || treeviewDvr_ == dvr) return;
    }
    bool open = false;
    {
        // Checked in a block of its own, so the DVR lock is released before the module lock is
        // asked for again.
        DvrGuard guard(*this, dvr);
        open = !guard.refused() && slot(dvr).db && slot(dvr).hasDataSets;
    }
    if (!open) return;
    std::vector<std::string> aliases;
    // Must run with no module lock held: it takes the DVR lock itself, which DvrGuard would
    // refuse, and the aliases would come back empty.
    GetCamAliasList(dvr, &aliases);
    {
        ModuleGuard guard(*this);
        if (guard.refused()) return;
        // Both change under one lock, so OpenTreeview never sees one DVR paired with another's
        // aliases.
        treeviewDvr_ = dvr;
        aliasNames_ = std::move(aliases);
    }
    treeviewModel_.Clear();
}

void TFORM_ADODataSetCenter::DetachTreeview() {
    Call call;
    {
        ModuleGuard guard(*this);
        if (guard.refused()) return;
        // -1 is no valid slot, so OpenTreeview returns E_FAIL until SetTreeviewDvr chooses a DVR
        // again.
        treeviewDvr_ = -1;
        aliasNames_.clear();
    }
    treeviewModel_.Clear();
}

int TFORM_ADODataSetCenter::TreeviewDvr() const {
    ModuleGuard guard(*this);
    return guard.refused() ? -1 : treeviewDvr_;
}

HRESULT TFORM_ADODataSetCenter::OpenTreeview(int camera, const std::string& date) {
    Call call;
    int dvr = -1;
    std::vector<std::string> aliases;
    {
        ModuleGuard guard(*this);
        if (guard.refused()) return E_UNEXPECTED;
        // Copies are taken so that the module lock can be released before the DVR lock is
        // requested below.
        dvr = treeviewDvr_;
        aliases = aliasNames_;
    }
    // Emptied before the checks, so a failure from here on leaves an empty view and not the rows
    // of the previous camera or date.
    treeviewModel_.Clear();
    if (!IsDvrSlot(dvr)) return E_FAIL;
    const DbQuery query = sql::FileViewRows(camera, date);
    if (!query.valid()) return E_INVALIDARG;
    DbRowSet rows;
    fs::path folder;
    {
        DvrGuard guard(*this, dvr);
        if (guard.refused()) return E_UNEXPECTED;
        if (FAILED(RunQuery(dvr, query, &rows))) return E_FAIL;
        // Read under the same lock as the rows, so folder and rows come from the same opening.
        folder = slot(dvr).path.parent_path();
    }
    const platform::FormTexts texts(kDataModuleTexts, language_);
    // Holds pointers to locals of this method and must not be kept beyond it.
    const TreeviewContext context{folder, &aliases, &texts};
    std::vector<TreeviewModel::Row> shown;
    shown.reserve(rows.rows.size());
    for (const DbRow& row : rows.rows) {
        FileRow stored = FileRow::From(rows, row);
        // Has to come before the push_back below, which moves `stored` away.
        TreeviewCalc calc = ADODATASET_TreeviewCalcFields(stored, context);
        shown.push_back({std::move(stored), std::move(calc)});
    }
    treeviewModel_.SetRows(std::move(shown));
    return S_OK;
}

int TFORM_ADODataSetCenter::GetCamAliasList(int dvr, std::vector<std::string>* list) {
    return ReadCamAliasList(dvr, list);
}

int TFORM_ADODataSetCenter::GetVideoDateList(int dvr, int camera, std::vector<std::string>* list) {
    Call call;
    if (list) list->clear();
    if (!list || !IsDvrSlot(dvr) || !IsCamera(camera)) return 0;
    DvrGuard guard(*this, dvr);
    if (guard.refused() || !slot(dvr).hasDataSets) return 0;
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, sql::VideoDates(camera), &rows))) return 0;
    // A date without a column is kept as an empty text, so the returned count equals the number of
    // rows.
    for (const DbRow& row : rows.rows) list->push_back(row.empty() ? std::string() : row[0].Text());
    return static_cast<int>(list->size());
}

HRESULT TFORM_ADODataSetCenter::GetViewValues(int dvr, const DbQuery& query, int fieldCount, DbRow* values) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DvrGuard guard(*this, dvr);
    if (guard.refused()) return E_UNEXPECTED;
    // Unlike GetFirstRecordForList, a slot never opened is a failure here, so S_OK means that a
    // row was found.
    if (!slot(dvr).hasDataSets) return E_FAIL;
    DbRowSet rows;
    if (FAILED(RunQuery(dvr, query, &rows)) || rows.rows.empty()) return E_FAIL;
    CopyRow(rows.rows.front(), fieldCount, false, values);
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::OpenViewQuery(int dvr, const DbQuery& query, int* rowCount) {
    Call call;
    if (rowCount) *rowCount = 0;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    if (!query.valid()) return E_INVALIDARG;
    DbRowSet rows;
    {
        DvrGuard guard(*this, dvr);
        if (guard.refused()) return E_UNEXPECTED;
        // Returning here leaves the rows and position of the previous view query as they were.
        if (!slot(dvr).hasDataSets || FAILED(RunQuery(dvr, query, &rows))) return E_FAIL;
    }
    ModuleGuard guard(*this);
    if (guard.refused()) return E_UNEXPECTED;
    // There is one view result for the whole module: a query for another DVR replaces these rows
    // and starts again at the first.
    viewRows_ = std::move(rows);
    viewPosition_ = 0;
    viewOpen_ = true;
    if (viewRows_.rows.empty()) return E_FAIL;
    if (rowCount) *rowCount = static_cast<int>(viewRows_.rows.size());
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::GetNextViewRecord(int dvr, DbRow* values, int fieldCount) {
    Call call;
    if (!IsDvrSlot(dvr)) return E_FAIL;
    ModuleGuard guard(*this);
    if (guard.refused()) return E_UNEXPECTED;
    // `dvr` is checked for its range but does not select anything; the rows are those of the last
    // OpenViewQuery.
    if (!viewOpen_ || viewPosition_ >= viewRows_.rows.size()) return E_FAIL;
    CopyRow(viewRows_.rows[viewPosition_++], fieldCount, true, values);
    return S_OK;
}

HRESULT TFORM_ADODataSetCenter::OpenLogviewer(LogTable table, DATE from, DATE to) {
    Call call;
    logviewerModel_.Clear();
    const std::string fromText = DbTimeText(from), toText = DbTimeText(to);
    // A bound without a calendar date has no text, and comparing with an empty one would give a
    // wrong range without any error.
    if (fromText.empty() || toText.empty()) return E_INVALIDARG;
    DbRowSet rows;
    {
        ModuleGuard guard(*this);
        if (guard.refused()) return E_UNEXPECTED;
        // Both bounds are exclusive: a row stamped exactly `from` or `to` is left out. Text
        // comparison works because the stamps are zero padded, and id settles the order within one
        // second.
        const std::string sql = std::string("SELECT * FROM ") +
                                (table == LogTable::kLobby ? "lobby" : "backupevent") +
                                " WHERE cmstime>? AND cmstime<? ORDER BY cmstime, id";
        std::string error = "the program log is not open";
        if (!log_ || !log_->Query(sql, {fromText, toText}, &rows, &error)) {
            qCWarning(lcBackupDb) << "history query failed:" << error.c_str();
            return E_FAIL;
        }
    }
    // The lock is already released: the rows are a copy, so working out the shown texts does not
    // hold up threads writing log rows.
    const platform::FormTexts texts(kDataModuleTexts, language_);
    std::vector<LogviewerModel::Row> shown;
    shown.reserve(rows.rows.size());
    for (const DbRow& row : rows.rows) {
        LogRow stored = LogRow::From(rows, row);
        // Calculated before `stored` is moved into the list, as in OpenTreeview.
        LogviewerCalc calc = ADODATASET_LogviewerCalcFields(stored, texts);
        shown.push_back({std::move(stored), std::move(calc)});
    }
    logviewerModel_.SetRows(std::move(shown));
    return S_OK;
}

}  // namespace backup
