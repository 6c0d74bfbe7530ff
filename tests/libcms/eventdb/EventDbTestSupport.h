#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "libcms/eventdb/EventDatabase.h"

namespace eventdb_test {

// A clock the tests move by hand; local time is UTC in every test process.
struct FakeClock {
    std::time_t now = 1204700649;  // 2008-03-05 07:04:09 UTC
    std::function<std::time_t()> Function() {
        return [this] { return now; };
    }
};

void UseUtc();

// Options with the fake clock and waits that never sleep.
cms::EventDatabase::Options TestOptions(FakeClock& clock);

// A connection of its own on a database file, for fixtures and checks.
SQLite::Database Raw(const std::filesystem::path& file);

std::vector<std::string> ColumnNames(SQLite::Database& db, const std::string& table);

// Appends `rows` rows to an event table in one transaction; value3 holds the
// row's number from 1.
void FillTable(const std::filesystem::path& file, const std::string& table, std::int64_t rows);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace eventdb_test
