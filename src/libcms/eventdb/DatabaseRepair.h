#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "libcms/eventdb/EventSchema.h"

namespace cms::eventdb {

// Points at which a repair has made progress, for observers that check the
// files between the steps.
enum class RepairStage {
    kCopyMade,      // the repaired copy is complete and on disk
    kOriginalKept,  // the damaged file (and its write-ahead log) has a second name
    kCopyInPlace,   // the copy has replaced the damaged file
};

struct RepairResult {
    bool ok = false;
    bool salvaged = false;  // rows were copied one by one; unreadable ones are lost
    std::string error;
    std::filesystem::path keptAs;  // where the damaged file is kept, once ok
};

// Where the next repair keeps the damaged file: "<file>.bad", or
// "<file>.N.bad" (N from 2) when earlier repairs kept theirs.
std::filesystem::path KeptCopyPath(const std::filesystem::path& database);

// The tables and indexes a salvaged copy is rebuilt with.
struct DatabaseSchema {
    std::span<const TableDef> tables;
    std::span<const char* const> indexes;
};

// Replaces a damaged database file by a repaired copy: a whole copy through
// the engine when it can read every page, else the rows it can still read
// into a new file with the schema's tables (the event tables unless told). The copy is renamed over the file;
// the damaged file is never deleted before that and stays as KeptCopyPath()
// with its write-ahead log; no kept copy is ever removed. The caller holds
// the exclusive file lock and has no connection open on the file.
RepairResult RepairDatabaseFile(const std::filesystem::path& database,
                                const std::function<void(RepairStage)>& onStage = {});
RepairResult RepairDatabaseFile(const std::filesystem::path& database, const DatabaseSchema& schema,
                                const std::function<void(RepairStage)>& onStage = {});

}  // namespace cms::eventdb
