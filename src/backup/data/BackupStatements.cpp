#include "backup/data/BackupStatements.h"

#include "backup/data/BackupSchema.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/StatementAccess.h"

namespace backup::sql {

namespace {

using detail::StatementAccess;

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
        case FileState::kDownloading: return nullptr;
    }
    return nullptr;
}

std::string MoveFigures(FileState from, FileState to) {
    const std::string f = StateColumn(from), t = StateColumn(to);
    return " SET " + f + "=" + f + "-1, " + f + "size=" + f + "size-?1, " + t + "=" + t + "+1, " + t +
           "size=" + t + "size+?1";
}

constexpr const char* kQueuedColumns = "fCam, fDateTime, fFileName, fInd, fFileSizeH, fFileSec, fDate";

}  // namespace

DbQuery BasicInfoValue(std::string_view item) {
    return Query("SELECT fValue FROM BasicInfo WHERE fItem=?", {Text(item)});
}

DbCommand SetBasicInfo(std::string_view item, std::string_view value) {
    return Command("UPDATE BasicInfo SET fValue=? WHERE fItem=?", {Text(value), Text(item)});
}

DbQuery CameraAliases() { return Query("SELECT fName FROM CamAliasName ORDER BY fCam ASC"); }

DbCommand SetCameraAlias(int camera, std::string_view alias) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE CamAliasName SET fName=? WHERE fCam=?", {Text(alias), camera});
}

DbQuery FileCount(int camera) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT COUNT(fDateTime) FROM " + schema::CameraTable(camera));
}

DbQuery LastFileTime(int camera) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT MAX(fDateTime) FROM " + schema::CameraTable(camera));
}

DbQuery FilesOfDate(int camera, std::string_view date) {
    if (!IsCamera(camera)) return {};
    return Query("SELECT * FROM " + schema::CameraTable(camera) + " WHERE fDate=?", {Text(date)});
}

DbCommand InsertListedFile(int camera, const ListedFile& file) {
    if (!IsCamera(camera)) return {};
    const std::string start = DbTimeText(file.start);
    if (start.empty()) return {};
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

DbCommand AddListedToDate(int camera, std::string_view date, std::int64_t files, double sizeMB) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE " + schema::DateStatisticsTable(camera) +
                       " SET totalfiles=totalfiles+?1, totalsize=totalsize+?2, wait=wait+?1,"
                       " waitsize=waitsize+?2 WHERE videodate=?3",
                   {files, sizeMB, Text(date)});
}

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
    sql += newestFirst ? " ORDER BY fDateTime DESC, fInd DESC LIMIT 50" : " ORDER BY fDateTime, fInd LIMIT 50";
    return Query(std::move(sql), std::move(values));
}

DbCommand SetFileState(int camera, std::int64_t fInd, FileState state) {
    if (!IsCamera(camera)) return {};
    return Command("UPDATE " + schema::CameraTable(camera) + " SET fFileState=? WHERE fInd=?",
                   {static_cast<int>(state), fInd});
}

DbCommand MoveDateStatistics(int camera, std::string_view date, FileState from, FileState to,
                             double sizeMB) {
    if (!IsCamera(camera) || !StateColumn(from) || !StateColumn(to) || from == to) return {};
    return Command("UPDATE " + schema::DateStatisticsTable(camera) + MoveFigures(from, to) +
                       " WHERE videodate=?2",
                   {sizeMB, Text(date)});
}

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
        sql += std::string("SELECT ") + kQueuedColumns + " FROM " + schema::CameraTable(cam) +
               " WHERE fFileState=?1";
    }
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
    return Query("SELECT videodate FROM " + schema::DateStatisticsTable(camera) + " ORDER BY videodate");
}

std::optional<QueuedFile> ReadQueuedFile(const DbRow& row) {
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

}  // namespace backup::sql
