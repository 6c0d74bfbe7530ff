#include "libcms/eventdb/EventSchema.h"

#include <sqlite3.h>

namespace cms::eventdb {

namespace {

// The three event tables share their columns; lobby lacks the defaults of
// server and camera. Long and short texts are both TEXT so that a text such
// as "007" is kept as written. Date-time columns are declared DATETIME, as
// the log's layout has them; the engine gives that name numeric affinity,
// which keeps the writers' texts ("2024/03/10 08:05:00", never a bare
// number) as they are, so files made with TEXT columns read the same.
#define VELMORA_EVENT_COLUMNS(server_camera)                                   \
    "(id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"                          \
    " param1 INTEGER, param2 INTEGER, param3 INTEGER NOT NULL DEFAULT 0,"     \
    " param4 INTEGER, \"start\" INTEGER," server_camera                        \
    " value1 INTEGER, value2 INTEGER, value3 TEXT, Value4 TEXT, ps TEXT,"     \
    " dvrtime DATETIME, cmstime DATETIME, alarmpopup INTEGER, poped INTEGER)"

constexpr TableDef kTables[] = {
    {"dvrevent",
     "CREATE TABLE IF NOT EXISTS dvrevent " VELMORA_EVENT_COLUMNS(
         " server INTEGER NOT NULL DEFAULT -1, camera INTEGER NOT NULL DEFAULT -1,"),
     kEventColumns},
    {"cmsevent",
     "CREATE TABLE IF NOT EXISTS cmsevent " VELMORA_EVENT_COLUMNS(
         " server INTEGER NOT NULL DEFAULT -1, camera INTEGER NOT NULL DEFAULT -1,"),
     kEventColumns},
    {"dvrhealth",
     "CREATE TABLE IF NOT EXISTS dvrhealth (serverno INTEGER, servername TEXT, serverip TEXT,"
     " serverport INTEGER, serveruid TEXT, hdinfo TEXT, caminfo TEXT, rebootinfo TEXT,"
     " cameras INTEGER, productname TEXT, firmware TEXT,"
     " updatecount INTEGER NOT NULL DEFAULT 0, rawdata TEXT, updatetime DATETIME, ps TEXT)",
     "serverno,servername,serverip,serverport,serveruid,hdinfo,caminfo,rebootinfo,cameras,"
     "productname,firmware,updatecount,rawdata,updatetime,ps"},
    {"lobby",
     "CREATE TABLE IF NOT EXISTS lobby " VELMORA_EVENT_COLUMNS(" server INTEGER, camera INTEGER,"),
     kEventColumns},
    {"BackupLog",
     "CREATE TABLE IF NOT EXISTS BackupLog (fInd INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
     " fDateTime DATETIME, fMsg TEXT)",
     "fInd,fDateTime,fMsg"},
    {"BackupConfig",
     "CREATE TABLE IF NOT EXISTS BackupConfig (fItem TEXT PRIMARY KEY NOT NULL, fValue TEXT)",
     "fItem,fValue"},
};

#undef VELMORA_EVENT_COLUMNS

// The popup query names these conditions literally so the engine can use the
// partial indexes; they hold only the rows still waiting in the popup.
constexpr const char* kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS dvrevent_popup ON dvrevent(cmstime) WHERE alarmpopup=1 AND poped=0",
    "CREATE INDEX IF NOT EXISTS cmsevent_popup ON cmsevent(cmstime) WHERE poped=0",
    "CREATE INDEX IF NOT EXISTS dvrevent_cmstime ON dvrevent(cmstime)",
    "CREATE INDEX IF NOT EXISTS cmsevent_cmstime ON cmsevent(cmstime)",
};

}  // namespace

std::span<const TableDef> Tables() { return kTables; }

std::span<const char* const> Indexes() { return kIndexes; }

const char* TableName(EventTable table) {
    switch (table) {
        case EventTable::kDvrEvent: return "dvrevent";
        case EventTable::kCmsEvent: return "cmsevent";
        case EventTable::kLobby: return "lobby";
    }
    return "dvrevent";
}

bool IsDamagedFileCode(int sqliteCode) {
    int primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace cms::eventdb
