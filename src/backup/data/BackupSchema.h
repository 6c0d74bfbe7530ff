#pragma once

#include <string>
#include <vector>

#include "libcms/eventdb/DatabaseRepair.h"

// The tables of the backup databases. filesta.bdb (one per DVR) and
// FKLog.mdb are SQLite files under their old names; Jet's COUNTER is an
// autoincrement key, its DATETIME a zero-padded "yyyy/mm/dd hh:nn:ss" text
// (numeric affinity keeps such texts as they are), MEMO a TEXT.
namespace backup::schema {

struct Layout {
    // Run in this order in one transaction when a file has no tables yet.
    std::vector<std::string> creation;
    // Indexes beyond the keys, for the engine's queries; made with the
    // tables and again on every open (IF NOT EXISTS).
    std::vector<std::string> indexes;
    // The tables a damaged file's readable rows are salvaged into.
    cms::eventdb::DatabaseSchema repair;
};

const Layout& DvrDatabase();
const Layout& LogDatabase();

// "cam%03d", "CAMSTATIC_%03d"; the camera must lie in 0..63.
std::string CameraTable(int camera);
std::string DateStatisticsTable(int camera);

// The alias of a camera whose configured alias was not written yet.
inline constexpr const char* kUnsetAlias = "?###~!@#$%?";

// BasicInfo's items, in the order a new file holds them.
inline constexpr const char* kBasicInfoItems[] = {
    "uuid",     "DvrName",     "channelNum", "backupOrder",  "startDateTime",
    "BackupTimeRange", "fromDateTime", "toDateTime", "interval", "dir",
    "bandwidth", "backupcam",  "EnableBackup", "taskType"};

}  // namespace backup::schema
