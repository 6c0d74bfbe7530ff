#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/data/BackupTypes.h"
#include "backup/data/DbValue.h"

// The statements the backup databases run. Callers never write SQL: they
// take a command or query from the functions of backup::sql and hand it to
// the data module (TFORM_ADODataSetCenter::ExecuteSQL, OpenQuery, ...).
// Every value is bound as a parameter; a table name is made only from a
// camera number in 0..63, and a function given a camera outside that range
// (or a state without statistics) returns an invalid statement, which the
// module refuses with E_INVALIDARG without touching the database.
//
// Adding a statement: a function here and in BackupStatements.cpp that
// builds the text with Camera()/Statistics() table names and binds every
// value; its comment names the columns a query returns, in order.
namespace backup {

namespace detail {
struct StatementAccess;
}

// A statement that returns no rows.
class DbCommand {
public:
    DbCommand() = default;
    bool valid() const { return !sql_.empty(); }

private:
    friend struct detail::StatementAccess;
    std::string sql_;
    std::vector<DbValue> values_;
};

// A statement that returns rows.
class DbQuery {
public:
    DbQuery() = default;
    bool valid() const { return !sql_.empty(); }

private:
    friend struct detail::StatementAccess;
    std::string sql_;
    std::vector<DbValue> values_;
};

namespace sql {

// --- BasicInfo and CamAliasName -------------------------------------------

// fValue of one BasicInfo item ("DvrName", "channelNum", ...).
DbQuery BasicInfoValue(std::string_view item);
// Sets an existing BasicInfo item.
DbCommand SetBasicInfo(std::string_view item, std::string_view value);
// fName of every camera, camera 0 first.
DbQuery CameraAliases();
DbCommand SetCameraAlias(int camera, std::string_view alias);

// --- the file list's merge ------------------------------------------------

// One column: how many files the camera's table holds.
DbQuery FileCount(int camera);
// One column: the latest fDateTime of the camera's table (Null when empty).
DbQuery LastFileTime(int camera);
// Every column of the camera's files of one date "yyyy-mm-dd", in table
// order: fInd, fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20,
// fUnixTime, fFileSec, fFileState, checkstatus, fFileLocation.
DbQuery FilesOfDate(int camera, std::string_view date);

// A file as the DVR listed it.
struct ListedFile {
    std::string date;  // the requested date "yyyy-mm-dd"
    DATE start = 0;    // start of the recording
    std::string name;
    std::int64_t size = 0;     // bytes
    std::int64_t seconds = 0;  // length
};
// Inserts the file waiting (state 0), checkstatus 4.
DbCommand InsertListedFile(int camera, const ListedFile& file);

// Every column of the date's statistics row: indexno, videodate, dvrtime,
// totalfiles, totalsize, download, downloadsize, wait, waitsize, notfound,
// notfoundsize, cancel, cancelsize, crcerror, crcerrorsize, recycle,
// recyclesize, enabled.
DbQuery DateStatistics(int camera, std::string_view date);
// A new date's row: `files` listed and waiting, sizes in MB (1,000,000
// bytes), every other figure 0.
DbCommand InsertDateStatistics(int camera, std::string_view date, std::int64_t files, double sizeMB);
// Newly listed files added to totalfiles/totalsize and wait/waitsize of the
// date's row, or of the camera's row of totalstatic.
DbCommand AddListedToDate(int camera, std::string_view date, std::int64_t files, double sizeMB);
DbCommand AddListedToCamera(int camera, std::int64_t files, double sizeMB);
// Every column of the camera's totalstatic row: devno, totalfiles,
// totalsize, download, downloadsize, wait, waitsize, notfound,
// notfoundsize, cancel, cancelsize, crcerror, crcerrorsize, recycle,
// recyclesize, then the same with "_o" (always 0), enabled.
DbQuery CameraStatistics(int camera);

// --- the task's queue and the results of downloads --------------------------

// Which waiting files of a camera a fill takes.
struct FileWindow {
    enum class Kind { kAll, kUpTo, kBetween };
    Kind kind = Kind::kAll;
    DATE from = 0;  // kBetween: first start taken
    DATE to = 0;    // kUpTo and kBetween: last start taken
};
// At most 50 waiting files of the camera within the window, the earliest
// (or, `newestFirst`, the latest) by start time. Columns: fCam, fDateTime,
// fFileName, fInd, fFileSizeH, fFileSec, fDate (ReadQueuedFile).
DbQuery WaitingFiles(int camera, const FileWindow& window, bool newestFirst);

DbCommand SetFileState(int camera, std::int64_t fInd, FileState state);

// Moves one file of `sizeMB` from the figures of state `from` to those of
// state `to`: count and size of `from` down, of `to` up, in the date's
// statistics row or the camera's totalstatic row. States 0 and 2 to 6 have
// figures; 1 (downloading) has none.
DbCommand MoveDateStatistics(int camera, std::string_view date, FileState from, FileState to,
                             double sizeMB);
DbCommand MoveCameraStatistics(int camera, FileState from, FileState to, double sizeMB);

// --- recycling --------------------------------------------------------------

// The 100 earliest downloaded files (state 2) of the 32 cameras from
// `firstCamera` (0 or 32) on, in start order (camera order among equal
// starts). Columns as WaitingFiles.
DbQuery RecycleCandidates(int firstCamera);

// --- the file view ----------------------------------------------------------

// The camera's files of one date in start order, every column as
// FilesOfDate.
DbQuery FileViewRows(int camera, std::string_view date);

// The dates of a camera's statistics, oldest first. One column: videodate.
DbQuery VideoDates(int camera);

// --- the console: schedule editor, reconciliation, health check ---------------

// One column: how many files of the camera started before `from` or after
// `to` (the period is closed).
DbQuery CountFilesOutside(int camera, DATE from, DATE to);
// The camera's row of CamAliasName: fCam, fName.
DbQuery CameraAliasRow(int camera);
DbCommand InsertCameraAlias(int camera, std::string_view alias);
// The schedule texts a camera's CamAliasName row mirrors.
enum class ScheduleColumn { kStartTime, kBackupTimeRange, kFromDateTime, kToDateTime, kInterval, kTaskType };
DbCommand SetCameraSchedule(int camera, ScheduleColumn column, std::string_view value);
// Downloads a run left in state 1 wait again.
DbCommand RequeueDownloading(int camera);
// The files a pruned range drops: fCam, fDateTime, fFileName, fInd,
// fFileSizeH, fFileSec; those outside the closed period, or all of them.
DbQuery FilesOutside(int camera, DATE from, DATE to);
DbQuery AllFiles(int camera);
DbCommand DeleteFilesOutside(int camera, DATE from, DATE to);
DbCommand DeleteAllFiles(int camera);
// The camera's daily statistics made again from its files in one pass:
// every row dropped, then one per fDate with the counts and sizes (MB) of
// every state, numbered in date order, `enabled` on each.
DbCommand ClearDateStatistics(int camera);
DbCommand RebuildDateStatistics(int camera, bool enabled);
// The camera's totalstatic row set to the sums of its daily rows (0 when it
// has none).
DbCommand RebuildCameraTotal(int camera, bool enabled);
// Every file of the camera for the health check: fCam, fDate, fFileName,
// fInd, fFileSizeH, fFileState, fDateTime, fFileSec.
DbQuery HealthRows(int camera);
DbCommand DeleteFileRow(int camera, std::int64_t fInd);
DbCommand DeleteFilesInState(int camera, FileState state);

// --- the main window's views ---------------------------------------------------

// totalstatic's rows by devno: devno, devno, totalfiles, totalsize, wait,
// waitsize, download, downloadsize, notfound, notfoundsize, crcerror,
// crcerrorsize, recycle, recyclesize, enabled.
DbQuery CameraTotalRows();
// One date's statistics row of a camera: indexno, videodate, then the
// figures as CameraTotalRows, enabled.
DbQuery DateFigures(int camera, std::string_view date);
// One row of a DVR's sums: the number of totalstatic rows, the sums of
// totalfiles, totalsize, wait and waitsize (0 for none).
DbQuery DvrTotals();

// A row of WaitingFiles or RecycleCandidates.
struct QueuedFile {
    int fCam = 0;
    DATE fDateTime = 0;
    std::string fFileName;
    std::int64_t fInd = 0;
    std::int64_t fFileSizeH = 0;
    std::int64_t fFileSec = 0;
    std::string fDate;  // the listed date "yyyy-mm-dd": the file's statistics row
};
// nullopt when the row is too short or its start is no date-time.
std::optional<QueuedFile> ReadQueuedFile(const DbRow& row);

}  // namespace sql
}  // namespace backup
