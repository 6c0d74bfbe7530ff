/*
 * Builds the SQL text and bound values of the statements run on a DVR's database, and reads queued
 * file rows back. Each function that takes a camera checks it before a table name or key is made
 * from it, and returns a default statement, whose valid() is false, when the check fails. A file's
 * row and the figures that count it are changed by separate statements: InsertListedFile goes with
 * the AddListed pair, SetFileState with the Move pair. The figures can also be made anew from the
 * file rows, with ClearDateStatistics, RebuildDateStatistics and RebuildCameraTotal in that order.
 */
#include "backup/data/BackupStatements.h"

#include "backup/data/BackupSchema.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/StatementAccess.h"

namespace backup::sql {

namespace {

using detail::StatementAccess;

// The members of a statement are private, so this and Query go through the befriended
// StatementAccess. Values are listed in placeholder order, the first for ?1 or the first plain ?.
DbCommand Command(std::string sql, std::vector<DbValue> values = {}) {
    return StatementAccess::Make<DbCommand>(std::move(sql), std::move(values));
}

DbQuery Query(std::string sql, std::vector<DbValue> values = {}) {
    return StatementAccess::Make<DbQuery>(std::move(sql), std::move(values));
}

DbValue Text(std::string_view s) { return DbValue(std::string(s)); }

// The figures a state moves in the statistics tables; nullptr for a state
// without them.
const char* StateColumn(FileState state) {
    switch (state) {
        case FileState::kWaiting: return "wait";
        case FileState::kComplete: return "download";
        case FileState::kNotFound: return "notfound";
        case FileState::kCancelled: return "cancel";
        case FileState::kFailed: return "crcerror";
        case FileState::kRecycled: return "recycle";
        // A move into or out of this state is refused by the Move functions, so a file being
        // downloaded stays in the figures it had before.
        case FileState::kDownloading: return nullptr;
    }
    // Reached by a value outside the enumerators, for example one cast from a number; the Move
    // functions refuse it as well.
    return nullptr;
}

// From waiting to complete this gives " SET wait=wait-1, waitsize=waitsize-?1,
// download=download+1, downloadsize=downloadsize+?1". The size is bound once and used twice. Both
// states need a column, since a std::string must not be built from nullptr; callers check that
// first.
std::string MoveFigures(FileState from, FileState to) {
    const std::string f = StateColumn(from), t = StateColumn(to);
    return " SET " + f + "=" + f + "-1, " + f + "size=" + f + "size-?1, " + t + "=" + t + "+1, " + t +
           "size=" + t + "size+?1";
}

// ReadQueuedFile reads these by position and RecycleCandidates sorts by positions 2 and 1, so a
// change of order has to be made in all three places.
constexpr const char* kQueuedColumns = "fCam, fDateTime, fFileName, fInd, fFileSizeH, fFileSec, fDate";

}  // namespace

DbQuery BasicInfoValue(std::string_view item) {
    return Query("SELECT fValue FROM BasicInfo WHERE fItem=?", {Text(item)});
}

DbCommand SetBasicInfo(std::string_view item, std::string_view value) {
    // The placeholders take the value first and the item second, the reverse of the parameters. An
    // item without a row is not added.
    return Command("UPDATE BasicInfo SET fValue=? WHERE fItem=?", {Text(value), Text(item)});
}

// The rows carry no camera number: the position tells the camera only while no row is missing, as
// in a new database, which gets one for each camera.
DbQuery CameraAliases() { return Query("SELECT fName FROM CamAliasName ORDER BY fCam ASC"); }

DbCommand SetCameraAlias(int camera, std::string_view alias) {
    if (!IsCamera(camera)) return {};
    // Changes nothing when the camera has no row; InsertCameraAlias makes one.
    return Command("UPDATE CamAliasName SET fName=? WHERE fCam=?", {Text(alias), camera});
}

DbQuery FileCount(int camera) {
    if (!IsCamera(camera)) return {};
    // COUNT of a column skips rows where it is NULL; InsertListedFile never writes a file without
    // a start time.
    return Query("SELECT COUNT(fDateTime) FROM " + schema::CameraTable(camera));
}

DbQuery LastFileTime(int camera) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT MAX(fDateTime) FROM " + schema::CameraTable(camera));
}

DbQuery FilesOfDate(int camera, std::string_view date) {
    if (!IsCamera(camera)) return {};
    // The columns come in the order of the CREATE TABLE text in BackupSchema.cpp, so a column
    // inserted there shifts the positions a reader relies on.
    return Query("SELECT * FROM " + schema::CameraTable(camera) + " WHERE fDate=?", {Text(date)});
}

DbCommand InsertListedFile(int camera, const ListedFile& file) {
    if (!IsCamera(camera)) return {};
    const std::string start = DbTimeText(file.start);
    // A start that gives no text makes the statement invalid, so no row without a usable time gets
    // into the table.
    if (start.empty()) return {};
    // The size goes into both size columns; fUnixTime and fFileLocation stay NULL and SQLite
    // assigns fInd. Nothing in the table prevents a second row for the same file, so duplicates
    // have to be found beforehand, for instance with FilesOfDate.
    return Command("INSERT INTO " + schema::CameraTable(camera) +
                       " (fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20, fFileSec,"
                       " fFileState, checkstatus) VALUES (?,?,?,?,?,?,?,0,4)",
                   {camera, Text(file.date), Text(start), Text(file.name), file.size, file.size,
                    file.seconds});
}

DbQuery DateStatistics(int camera, std::string_view date) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT * FROM " + schema::DateStatisticsTable(camera) + " WHERE videodate=?",
                 {Text(date)});
}

// Fails when the date already has a row, since videodate is the key; AddListedToDate is for that
// case.
DbCommand InsertDateStatistics(int camera, std::string_view date, std::int64_t files, double sizeMB) {
    if (!IsCamera(camera)) return {};
    const std::string t = schema::DateStatisticsTable(camera);
    // indexno numbers the rows like Jet's counter did.
    return Command("INSERT INTO " + t +
                       " (indexno, videodate, totalfiles, totalsize, wait, waitsize, download,"
                       " downloadsize, notfound, notfoundsize, cancel, cancelsize, crcerror,"
                       " crcerrorsize, recycle, recyclesize) VALUES ((SELECT IFNULL(MAX(indexno), 0) + 1"
                       " FROM " + t + "), ?1, ?2, ?3, ?2, ?3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                   {Text(date), files, sizeMB});
}

// Needs the date's row to exist. Adding 3 files of 12.5 MB together raises totalfiles and wait by
// 3, totalsize and waitsize by 12.5.
DbCommand AddListedToDate(int camera, std::string_view date, std::int64_t files, double sizeMB) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE " + schema::DateStatisticsTable(camera) +
                       " SET totalfiles=totalfiles+?1, totalsize=totalsize+?2, wait=wait+?1,"
                       " waitsize=waitsize+?2 WHERE videodate=?3",
                   {files, sizeMB, Text(date)});
}

// The camera-wide counterpart of AddListedToDate; totalstatic matches the sum of the daily rows
// only when both are run with the same figures.
DbCommand AddListedToCamera(int camera, std::int64_t files, double sizeMB) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE totalstatic SET totalfiles=totalfiles+?1, totalsize=totalsize+?2,"
                   " wait=wait+?1, waitsize=waitsize+?2 WHERE devno=?3",
                   {files, sizeMB, camera});
}

DbQuery CameraStatistics(int camera) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT * FROM totalstatic WHERE devno=?", {camera});
}

DbQuery WaitingFiles(int camera, const FileWindow& window, bool newestFirst) {
    if (!IsCamera(camera)) return {};
    std::string sql = std::string("SELECT ") + kQueuedColumns + " FROM " + schema::CameraTable(camera) +
                      " WHERE fFileState=?";
    // Values are pushed in the order their placeholders are appended: for kBetween the state, then
    // from, then to.
    std::vector<DbValue> values{static_cast<int>(FileState::kWaiting)};
    switch (window.kind) {
        case FileWindow::Kind::kAll: break;
        case FileWindow::Kind::kUpTo:
            sql += " AND fDateTime<=?";
            values.push_back(Text(DbTimeText(window.to)));
            break;
        case FileWindow::Kind::kBetween:
            sql += " AND fDateTime>=? AND fDateTime<=?";
            values.push_back(Text(DbTimeText(window.from)));
            values.push_back(Text(DbTimeText(window.to)));
            break;
    }
    // fInd settles the order among equal starts. As the table's rowid it also ends each entry of
    // the state index, so SQLite can read either direction straight from the index and stop after
    // 50 rows.
    sql += newestFirst ? " ORDER BY fDateTime DESC, fInd DESC LIMIT 50" : " ORDER BY fDateTime, fInd LIMIT 50";
    return Query(std::move(sql), std::move(values));
}

// Changes the file's row only; the counts and sizes follow through MoveDateStatistics and
// MoveCameraStatistics.
DbCommand SetFileState(int camera, std::int64_t fInd, FileState state) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE " + schema::CameraTable(camera) + " SET fFileState=? WHERE fInd=?",
                   {static_cast<int>(state), fInd});
}

DbCommand MoveDateStatistics(int camera, std::string_view date, FileState from, FileState to,
                             double sizeMB) {
    // The column checks have to come before MoveFigures. Equal states are refused because the SET
    // list would name the same columns twice; SQLite applies only the last assignment, so the
    // figures would grow instead of staying the same.
    if (!IsCamera(camera) || !StateColumn(from) || !StateColumn(to) || from == to) return {};
    return Command("UPDATE " + schema::DateStatisticsTable(camera) + MoveFigures(from, to) +
                       " WHERE videodate=?2",
                   {sizeMB, Text(date)});
}

// Takes the same checks and figures as MoveDateStatistics, applied to the camera's overall row.
DbCommand MoveCameraStatistics(int camera, FileState from, FileState to, double sizeMB) {
    if (!IsCamera(camera) || !StateColumn(from) || !StateColumn(to) || from == to) return {};
    return Command("UPDATE totalstatic" + MoveFigures(from, to) + " WHERE devno=?2", {sizeMB, camera});
}

DbQuery RecycleCandidates(int firstCamera) {
    if (firstCamera != 0 && firstCamera != 32) return {};
    // Each part comes sorted from its table's state index, so the engine
    // merges them instead of sorting every downloaded file.
    std::string sql;
    for (int cam = firstCamera; cam < firstCamera + 32; ++cam) {
        if (!sql.empty()) sql += " UNION ALL ";
        // The numbered ?1 is shared by all 32 parts, so the state is bound only once.
        sql += std::string("SELECT ") + kQueuedColumns + " FROM " + schema::CameraTable(cam) +
               " WHERE fFileState=?1";
    }
    // Applies to the whole union, by result position: fDateTime, then fCam.
    sql += " ORDER BY 2, 1 LIMIT 100";
    return Query(std::move(sql), {static_cast<int>(FileState::kComplete)});
}

DbQuery FileViewRows(int camera, std::string_view date) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT * FROM " + schema::CameraTable(camera) + " WHERE fDate=? ORDER BY fDateTime, fInd",
                 {Text(date)});
}

DbQuery VideoDates(int camera) {
    if (!IsCamera(camera)) return {};
    // Dates written as "yyyy-mm-dd" sort as text in calendar order.
    return Query("SELECT videodate FROM " + schema::DateStatisticsTable(camera) + " ORDER BY videodate");
}

std::optional<QueuedFile> ReadQueuedFile(const DbRow& row) {
    // Six columns are enough because fDate, the seventh, is optional; without it the field stays
    // empty.
    if (row.size() < 6) return std::nullopt;
    std::optional<DATE> start = row[1].Time();
    if (!start) return std::nullopt;
    QueuedFile f;
    f.fCam = static_cast<int>(row[0].Int());
    f.fDateTime = *start;
    f.fFileName = row[2].Text();
    f.fInd = row[3].Int();
    f.fFileSizeH = row[4].Int();
    f.fFileSec = row[5].Int();
    if (row.size() > 6) f.fDate = row[6].Text();
    return f;
}

namespace {

// fDateTime is stored zero padded, so text order is time order.
std::string OutsideClause() { return " WHERE fDateTime < ?1 OR fDateTime > ?2"; }

// The first six of kQueuedColumns in the same order, so ReadQueuedFile can take these rows too.
constexpr const char* kPrunedColumns = "fCam, fDateTime, fFileName, fInd, fFileSizeH, fFileSec";

// A column name cannot be bound as a parameter, so it is picked from fixed texts; an unknown value
// gives nullptr and SetCameraSchedule refuses it.
const char* ScheduleColumnName(ScheduleColumn column) {
    switch (column) {
        case ScheduleColumn::kStartTime: return "fStartTime";
        case ScheduleColumn::kBackupTimeRange: return "fBackupTimeRange";
        case ScheduleColumn::kFromDateTime: return "fFromDateTime";
        case ScheduleColumn::kToDateTime: return "fToDateTime";
        case ScheduleColumn::kInterval: return "fInterval";
        case ScheduleColumn::kTaskType: return "fTaskType";
    }
    return nullptr;
}

// Count and size in MB of one state among a group's rows.
std::string StateFigures(int state, const char* column) {
    // A comparison yields 1 or 0 in SQLite, so SUM counts the matches. TOTAL gives 0.0 where SUM
    // could give NULL. Two files of 1,500,000 and 500,000 bytes in state 2 give download 2 and
    // downloadsize 2.0.
    const std::string s = std::to_string(state);
    return std::string("SUM(fFileState=") + s + ") AS " + column + ", TOTAL(CASE WHEN fFileState=" + s +
           " THEN fFileSizeH ELSE 0 END)/1000000.0 AS " + column + "size";
}

}  // namespace

// Shares its condition with FilesOutside and DeleteFilesOutside, so for the same period and
// unchanged rows the three agree on the files. A file starting exactly at from or to is inside.
DbQuery CountFilesOutside(int camera, DATE from, DATE to) {
    const std::string f = DbTimeText(from), t = DbTimeText(to);
    if (!IsCamera(camera) || f.empty() || t.empty()) return {};
    return Query("SELECT COUNT(*) FROM " + schema::CameraTable(camera) + OutsideClause(), {Text(f), Text(t)});
}

DbQuery CameraAliasRow(int camera) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT fCam, fName FROM CamAliasName WHERE fCam=?", {camera});
}

// fCam is the key, so this fails for a camera that already has a row; CameraAliasRow tells which
// case applies. The schedule columns stay NULL.
DbCommand InsertCameraAlias(int camera, std::string_view alias) {
    if (!IsCamera(camera)) return {};
    return Command("INSERT INTO CamAliasName (fCam, fName) VALUES (?, ?)", {camera, Text(alias)});
}

DbCommand SetCameraSchedule(int camera, ScheduleColumn column, std::string_view value) {
    const char* name = ScheduleColumnName(column);
    if (!IsCamera(camera) || !name) return {};
    return Command(std::string("UPDATE CamAliasName SET ") + name + "=? WHERE fCam=?", {Text(value), camera});
}

// No figures need moving, as state 1 has none. A rebuild counts files in state 1 under totalfiles
// only, so running this first puts them under wait.
DbCommand RequeueDownloading(int camera) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE " + schema::CameraTable(camera) + " SET fFileState=0 WHERE fFileState=1");
}

DbQuery FilesOutside(int camera, DATE from, DATE to) {
    const std::string f = DbTimeText(from), t = DbTimeText(to);
    if (!IsCamera(camera) || f.empty() || t.empty()) return {};
    return Query(std::string("SELECT ") + kPrunedColumns + " FROM " + schema::CameraTable(camera) +
                     OutsideClause(),
                 {Text(f), Text(t)});
}

DbQuery AllFiles(int camera) {
    if (!IsCamera(camera)) return {};
    return Query(std::string("SELECT ") + kPrunedColumns + " FROM " + schema::CameraTable(camera));
}

DbCommand DeleteFilesOutside(int camera, DATE from, DATE to) {
    const std::string f = DbTimeText(from), t = DbTimeText(to);
    // The empty checks matter most here: every stored time text is greater than an empty one, so
    // an empty end would delete all the files.
    if (!IsCamera(camera) || f.empty() || t.empty()) return {};
    return Command("DELETE FROM " + schema::CameraTable(camera) + OutsideClause(), {Text(f), Text(t)});
}

// Numbering goes on from the old fInd values afterwards, and the statistics rows are left as they
// are.
DbCommand DeleteAllFiles(int camera) {
    if (!IsCamera(camera)) return {};
    return Command("DELETE FROM " + schema::CameraTable(camera));
}

DbCommand ClearDateStatistics(int camera) {
    if (!IsCamera(camera)) return {};
    return Command("DELETE FROM " + schema::DateStatisticsTable(camera));
}

DbCommand RebuildDateStatistics(int camera, bool enabled) {
    if (!IsCamera(camera)) return {};
    // The old rows have to be gone first, or the insert fails on a date that already has one.
    // ROW_NUMBER runs over the finished groups, so three dates get 1, 2 and 3; a camera without
    // files gets no rows. The StateFigures calls have to follow the order of the column list.
    return Command("INSERT INTO " + schema::DateStatisticsTable(camera) +
                       " (indexno, videodate, totalfiles, totalsize, wait, waitsize, download, downloadsize,"
                       " notfound, notfoundsize, cancel, cancelsize, crcerror, crcerrorsize, recycle,"
                       " recyclesize, enabled)"
                       " SELECT ROW_NUMBER() OVER (ORDER BY fDate), fDate, COUNT(*),"
                       " TOTAL(fFileSizeH)/1000000.0, " +
                       StateFigures(0, "wait") + ", " + StateFigures(2, "download") + ", " +
                       StateFigures(3, "notfound") + ", " + StateFigures(4, "cancel") + ", " +
                       StateFigures(5, "crcerror") + ", " + StateFigures(6, "recycle") +
                       ", ?1 FROM " + schema::CameraTable(camera) + " GROUP BY fDate",
                   {enabled ? 1 : 0});
}

DbCommand RebuildCameraTotal(int camera, bool enabled) {
    if (!IsCamera(camera)) return {};
    std::string sums;
    // The sums are assigned by position, so this order has to equal that of the SET list below.
    // SUM over no rows is NULL, which IFNULL turns into 0.
    for (const char* c : {"wait", "waitsize", "download", "downloadsize", "notfound", "notfoundsize", "cancel",
                          "cancelsize", "crcerror", "crcerrorsize", "recycle", "recyclesize", "totalfiles",
                          "totalsize"}) {
        if (!sums.empty()) sums += ", ";
        sums += std::string("IFNULL(SUM(") + c + "), 0)";
    }
    // Reads the daily rows, so it belongs after RebuildDateStatistics. The "_o" columns are not
    // touched.
    return Command("UPDATE totalstatic SET (wait, waitsize, download, downloadsize, notfound, notfoundsize,"
                   " cancel, cancelsize, crcerror, crcerrorsize, recycle, recyclesize, totalfiles, totalsize)"
                   " = (SELECT " + sums + " FROM " + schema::DateStatisticsTable(camera) +
                       "), enabled=?1 WHERE devno=?2",
                   {enabled ? 1 : 0, camera});
}

DbQuery HealthRows(int camera) {
    if (!IsCamera(camera)) return {};
    // The order differs from kQueuedColumns, with fDate second, so ReadQueuedFile does not fit
    // these rows.
    return Query("SELECT fCam, fDate, fFileName, fInd, fFileSizeH, fFileState, fDateTime, fFileSec FROM " +
                 schema::CameraTable(camera));
}

// The statistics still count the file afterwards, until they are moved or rebuilt; the same holds
// for DeleteFilesInState.
DbCommand DeleteFileRow(int camera, std::int64_t fInd) {
    if (!IsCamera(camera)) return {};
    return Command("DELETE FROM " + schema::CameraTable(camera) + " WHERE fInd=?", {fInd});
}

DbCommand DeleteFilesInState(int camera, FileState state) {
    if (!IsCamera(camera)) return {};
    return Command("DELETE FROM " + schema::CameraTable(camera) + " WHERE fFileState=?", {int(state)});
}

// --- the main window's views ---------------------------------------------------

namespace {
// The cancel figures are left out. CameraTotalRows and DateFigures share this list, so their rows
// have the same shape.
constexpr const char* kViewFigureColumns =
    "totalfiles, totalsize, wait, waitsize, download, downloadsize, notfound, notfoundsize, crcerror,"
    " crcerrorsize, recycle, recyclesize, enabled";
}

DbQuery CameraTotalRows() {
    // devno is selected twice to fill the two places that indexno and videodate take in
    // DateFigures, so the figures start at the third column in both.
    return Query(std::string("SELECT devno, devno, ") + kViewFigureColumns + " FROM totalstatic ORDER BY devno");
}

DbQuery DateFigures(int camera, std::string_view date) {
    if (!IsCamera(camera)) return {};
    return Query(std::string("SELECT indexno, videodate, ") + kViewFigureColumns + " FROM " +
                     schema::DateStatisticsTable(camera) + " WHERE videodate=?",
                 {Text(date)});
}

DbQuery DvrTotals() {
    // An aggregate without GROUP BY returns one row even for an empty table, where the sums would
    // be NULL without IFNULL.
    return Query("SELECT COUNT(*), IFNULL(SUM(totalfiles), 0), IFNULL(SUM(totalsize), 0), IFNULL(SUM(wait), 0),"
                 " IFNULL(SUM(waitsize), 0) FROM totalstatic");
}

}  // namespace backup::sql
