/*
 * Builds the SQL that creates the DVR and log databases, their extra indexes, and the table list
 * into which a damaged file's rows are salvaged. DvrDatabase and LogDatabase each construct one
 * static Built on first use; its constructor lets a Make function fill the layout and the table
 * list, then derives the index pointers and the repair schema from them. Creation and repair take
 * their CREATE texts from the same functions and constants, so both give a table the same
 * definition. The column lists name the columns of those texts and have to change along with them.
 */
#include "backup/data/BackupSchema.h"

#include <cstdio>
#include <deque>

#include "backup/data/BackupTypes.h"

namespace backup::schema {

namespace {

constexpr const char* kCameraColumns =
    "fInd,fCam,fDate,fDateTime,fFileName,fFileSizeH,fFileSizeL20,fUnixTime,fFileSec,fFileState,"
    "checkstatus,fFileLocation";
constexpr const char* kStatisticsColumns =
    "indexno,videodate,dvrtime,totalfiles,totalsize,download,downloadsize,wait,waitsize,notfound,"
    "notfoundsize,cancel,cancelsize,crcerror,crcerrorsize,recycle,recyclesize,enabled";
// Also the column list of the INSERT in MakeDvrDatabase, whose run of zeros has to match the
// number of columns here.
constexpr const char* kTotalColumns =
    "devno,totalfiles,totalsize,download,downloadsize,wait,waitsize,notfound,notfoundsize,cancel,"
    "cancelsize,crcerror,crcerrorsize,recycle,recyclesize,totalfiles_o,totalsize_o,download_o,"
    "downloadsize_o,wait_o,waitsize_o,notfound_o,notfoundsize_o,cancel_o,cancelsize_o,crcerror_o,"
    "crcerrorsize_o,recycle_o,recyclesize_o,enabled";
constexpr const char* kAliasColumns =
    "fCam,fName,fTaskType,fInterval,fBackupTimeRange,fStartTime,fFromDateTime,fToDateTime";
constexpr const char* kEventColumns =
    "id,param1,param2,param3,param4,\"start\",server,camera,value1,value2,value3,Value4,ps,dvrtime,"
    "cmstime,alarmpopup,poped";
constexpr const char* kMainColumns = "fInd,fLogType,fDateTime,fName,fIP,fCamNo,fMsgType,fMessage";

// Pads to at least three digits: camera 7 gives "cam007" or "CAMSTATIC_007". Even the longest int
// fits in the buffer with either prefix.
std::string Numbered(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// AUTOINCREMENT keeps SQLite from handing out the fInd of a deleted file again, so an old fInd
// cannot come to mean another file.
std::string CameraTableCreate(int camera) {
    return "CREATE TABLE " + CameraTable(camera) +
           " (fInd INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, fCam INTEGER, fDate VARCHAR(255),"
           " fDateTime DATETIME, fFileName TEXT, fFileSizeH INTEGER, fFileSizeL20 INTEGER,"
           " fUnixTime INTEGER, fFileSec INTEGER, fFileState INTEGER, checkstatus INTEGER,"
           " fFileLocation TEXT)";
}

// videodate is the key, so a date has at most one row and a second insert for it fails. An insert
// that leaves out enabled gets 0.
std::string StatisticsCreate(int camera) {
    return "CREATE TABLE " + DateStatisticsTable(camera) +
           " (indexno INTEGER, videodate VARCHAR(255) PRIMARY KEY NOT NULL, dvrtime DATETIME,"
           " totalfiles INTEGER, totalsize FLOAT, download INTEGER, downloadsize FLOAT,"
           " wait INTEGER, waitsize FLOAT, notfound INTEGER, notfoundsize FLOAT,"
           " cancel INTEGER, cancelsize FLOAT, crcerror INTEGER, crcerrorsize FLOAT,"
           " recycle INTEGER, recyclesize FLOAT, enabled INTEGER NOT NULL DEFAULT 0)";
}

constexpr const char* kTotalCreate =
    "CREATE TABLE totalstatic (devno INTEGER PRIMARY KEY NOT NULL,"
    " totalfiles INTEGER, totalsize FLOAT, download INTEGER, downloadsize FLOAT,"
    " wait INTEGER, waitsize FLOAT, notfound INTEGER, notfoundsize FLOAT,"
    " cancel INTEGER, cancelsize FLOAT, crcerror INTEGER, crcerrorsize FLOAT,"
    " recycle INTEGER, recyclesize FLOAT,"
    " totalfiles_o INTEGER, totalsize_o FLOAT, download_o INTEGER, downloadsize_o FLOAT,"
    " wait_o INTEGER, waitsize_o FLOAT, notfound_o INTEGER, notfoundsize_o FLOAT,"
    " cancel_o INTEGER, cancelsize_o FLOAT, crcerror_o INTEGER, crcerrorsize_o FLOAT,"
    " recycle_o INTEGER, recyclesize_o FLOAT, enabled INTEGER NOT NULL DEFAULT 0)";

constexpr const char* kAliasCreate =
    "CREATE TABLE CamAliasName (fCam INTEGER PRIMARY KEY NOT NULL, fName TEXT, fTaskType TEXT,"
    " fInterval TEXT, fBackupTimeRange TEXT, fStartTime TEXT, fFromDateTime TEXT, fToDateTime TEXT)";

constexpr const char* kBasicInfoCreate =
    "CREATE TABLE BasicInfo (fItem TEXT PRIMARY KEY NOT NULL, fValue TEXT)";

// lobby and backupevent; filesta.bdb's copy of backupevent defaults the
// DVR and camera to -1.
std::string EventCreate(const char* table, bool dvrDefaults) {
    // With the default, an insert that leaves out server or camera stores -1; without it, such an
    // insert stores NULL.
    const char* where = dvrDefaults ? "INTEGER NOT NULL DEFAULT -1" : "INTEGER";
    return std::string("CREATE TABLE ") + table +
           " (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, param1 INTEGER, param2 INTEGER,"
           " param3 INTEGER NOT NULL DEFAULT 0, param4 INTEGER, \"start\" INTEGER, server " +
           where + ", camera " + where +
           ", value1 INTEGER, value2 INTEGER, value3 TEXT, Value4 TEXT, ps TEXT,"
           " dvrtime DATETIME, cmstime DATETIME, alarmpopup INTEGER, poped INTEGER)";
}

constexpr const char* kMainCreate =
    "CREATE TABLE main (fInd INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, fLogType INTEGER,"
    " fDateTime DATETIME, fName VARCHAR(255), fIP VARCHAR(255), fCamNo INTEGER,"
    " fMsgType INTEGER, fMessage VARCHAR(255))";

// Keeps the texts the repair's table list points into; built in place and
// never moved.
struct Built {
    // All members exist before the body runs, so make can already use Keep and Table.
    explicit Built(void (*make)(Built&)) {
        make(*this);
        // Runs after make has added the last index: a later push_back could reallocate
        // layout.indexes and leave these pointers dangling.
        for (const std::string& i : layout.indexes) indexes.push_back(i.c_str());
        // Set last, when both lists are complete.
        layout.repair = {tables, indexes};
    }
    // A copy's index pointers would still point into the source's strings. Deleting the copy
    // operations also suppresses the implicit moves.
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;

    Layout layout;
    std::deque<std::string> texts;
    std::vector<cms::eventdb::TableDef> tables;
    std::vector<const char*> indexes;

    // A deque's emplace_back leaves existing elements where they are, so pointers returned earlier
    // stay valid. A vector would move its strings when it grows, and short texts stored inside the
    // string object would move with them.
    const char* Keep(std::string s) { return texts.emplace_back(std::move(s)).c_str(); }
    // Unlike name and create, columns does not go through Keep; the callers pass string constants.
    void Table(std::string name, std::string create, const char* columns) {
        tables.push_back({Keep(std::move(name)), Keep(std::move(create)), columns});
    }
};

// The order of creation matters: the rows of BasicInfo, totalstatic and CamAliasName are inserted
// only after their tables are made. These rows have to exist from the start because later
// statements such as SetBasicInfo and AddListedToCamera are plain UPDATEs, which change nothing
// when the row is absent.
void MakeDvrDatabase(Built& b) {
    auto& c = b.layout.creation;
    for (int cam = 0; cam < kCameras; ++cam) c.push_back(CameraTableCreate(cam));
    c.push_back(EventCreate("backupevent", true));
    c.push_back(kAliasCreate);
    c.push_back(kBasicInfoCreate);
    // The items go into the text unescaped, so none of them may contain a single quote.
    for (const char* item : kBasicInfoItems) {
        c.push_back(std::string("INSERT INTO BasicInfo (fItem, fValue) VALUES ('") + item + "', '')");
    }
    c.push_back(kTotalCreate);
    for (int cam = 0; cam < kCameras; ++cam) {
        std::string zeros;
        // 14 figures and their 14 "_o" counterparts make 28 zeros; devno before them and enabled
        // after them complete the 30 columns.
        for (int i = 0; i < 28; ++i) zeros += ",0";
        c.push_back("INSERT INTO totalstatic (" + std::string(kTotalColumns) + ") VALUES (" +
                    std::to_string(cam) + zeros + ",0)");
        // One alias and six empty schedule texts follow the camera number, eight values for the
        // eight columns of kAliasColumns.
        c.push_back("INSERT INTO CamAliasName (" + std::string(kAliasColumns) + ") VALUES (" +
                    std::to_string(cam) + ",'" + kUnsetAlias + "','','','','','','')");
    }
    for (int cam = 0; cam < kCameras; ++cam) c.push_back(StatisticsCreate(cam));

    for (int cam = 0; cam < kCameras; ++cam) {
        // fFileState has to come first in the state index: with the state fixed by equality, the
        // matching entries already lie in fDateTime order.
        const std::string t = CameraTable(cam);
        // The engine's waiting and downloaded files in time order, and a
        // date's files for the file list's duplicate check and the file view.
        b.layout.indexes.push_back("CREATE INDEX IF NOT EXISTS " + t + "_state ON " + t +
                                   " (fFileState, fDateTime)");
        b.layout.indexes.push_back("CREATE INDEX IF NOT EXISTS " + t + "_date ON " + t + " (fDate)");
    }

    for (int cam = 0; cam < kCameras; ++cam) b.Table(CameraTable(cam), CameraTableCreate(cam), kCameraColumns);
    b.Table("backupevent", EventCreate("backupevent", true), kEventColumns);
    b.Table("CamAliasName", kAliasCreate, kAliasColumns);
    b.Table("BasicInfo", kBasicInfoCreate, "fItem,fValue");
    b.Table("totalstatic", kTotalCreate, kTotalColumns);
    for (int cam = 0; cam < kCameras; ++cam) {
        b.Table(DateStatisticsTable(cam), StatisticsCreate(cam), kStatisticsColumns);
    }
}

// Both event tables are made without the -1 defaults here, and no rows are inserted.
void MakeLogDatabase(Built& b) {
    b.layout.creation = {kMainCreate, EventCreate("lobby", false), EventCreate("backupevent", false)};
    // The history viewer selects and sorts by cmstime.
    b.layout.indexes = {"CREATE INDEX IF NOT EXISTS lobby_cmstime ON lobby (cmstime)",
                        "CREATE INDEX IF NOT EXISTS backupevent_cmstime ON backupevent (cmstime)"};
    b.Table("main", kMainCreate, kMainColumns);
    b.Table("lobby", EventCreate("lobby", false), kEventColumns);
    b.Table("backupevent", EventCreate("backupevent", false), kEventColumns);
}

}  // namespace

// The range is not checked here; the statement builders test the camera before they ask for a
// name.
std::string CameraTable(int camera) { return Numbered("cam%03d", camera); }
std::string DateStatisticsTable(int camera) { return Numbered("CAMSTATIC_%03d", camera); }

// The static is initialised once, even with concurrent first calls, and lives until the program
// ends, so the reference and the pointers inside the layout can be kept.
const Layout& DvrDatabase() {
    static const Built built(MakeDvrDatabase);
    return built.layout;
}

const Layout& LogDatabase() {
    static const Built built(MakeLogDatabase);
    return built.layout;
}

}  // namespace backup::schema
