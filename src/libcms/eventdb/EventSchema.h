#pragma once

#include <span>

#include "libcms/eventdb/EventTypes.h"

// The tables of cmslog.mdb and the engine's notion of a damaged file. Kept
// apart so that the repair can rebuild a file from the same definitions.

namespace cms::eventdb {

struct TableDef {
    const char* name;
    const char* create;   // CREATE TABLE IF NOT EXISTS ...
    const char* columns;  // every column, in table order, for copying rows
};

// In creation order: dvrevent, cmsevent, dvrhealth, lobby, BackupLog,
// BackupConfig.
std::span<const TableDef> Tables();

// The popup query's partial indexes and the time-search indexes.
std::span<const char* const> Indexes();

const char* TableName(EventTable table);

// The columns read back into an EventRow, in EventRow order.
inline constexpr const char* kEventColumns =
    "id,param1,param2,param3,param4,\"start\",server,camera,value1,value2,value3,Value4,ps,"
    "dvrtime,cmstime,alarmpopup,poped";

// True for the engine's result codes that mean the file itself is damaged or
// is no database; only these lead to a repair.
bool IsDamagedFileCode(int sqliteCode);

}  // namespace cms::eventdb
