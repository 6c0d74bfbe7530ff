#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "backup/data/TFORM_ADODataSetCenter.h"

namespace backup_test {

// Local time is UTC in every test process.
void UseUtc();

// 2008-03-05 07:04:09 UTC.
inline constexpr std::time_t kNow = 1204700649;

// The boxes a module showed, and on which thread.
struct Boxes {
    struct Box {
        std::string text;
        std::string caption;
        std::thread::id thread;
    };
    std::vector<Box> shown;
    backup::TFORM_ADODataSetCenter::BoxFunction Function() {
        return [this](const std::string& text, const std::string& caption) {
            shown.push_back({text, caption, std::this_thread::get_id()});
        };
    }
};

// A fixed clock and waits that never sleep.
backup::TFORM_ADODataSetCenter::Options TestOptions();

// A connection of its own on a database file, for fixtures and checks.
SQLite::Database Raw(const std::filesystem::path& file);
// Table names (without SQLite's own) in name order.
std::vector<std::string> Tables(SQLite::Database& db);
// Column names and declared types, in table order.
std::vector<std::pair<std::string, std::string>> Columns(SQLite::Database& db, const std::string& table);
std::int64_t Count(SQLite::Database& db, const std::string& table);

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Names of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

DATE At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Fills a camera table with `rows` listed files of one date, in one
// transaction, through a connection of its own; names are long so that
// the table spans many pages.
void FillCamera(const std::filesystem::path& file, int camera, const std::string& date, int rows);

// Overwrites one leaf page in the middle of a table's pages with garbage;
// the number of rows that page held.
std::int64_t DamageMiddlePage(const std::filesystem::path& file, const std::string& table);

}  // namespace backup_test
