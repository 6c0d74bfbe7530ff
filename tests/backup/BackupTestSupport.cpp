/*
 * Gives the backup tests fixed surroundings and direct access to the SQLite files behind the data
 * module. TestOptions pins the time zone, the clock and the waits, while Raw opens a separate
 * connection for the query helpers, FillCamera and DamageMiddlePage. The last two work on a file
 * whose tables already exist, so a test creates the file through the module, closes it, fills it
 * and then damages it.
 */
#include "BackupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include "platform/ComDate.h"

namespace fs = std::filesystem;

namespace backup_test {

void UseUtc() {
    setenv("TZ", "UTC", 1);
    // localtime_r need not reread TZ by itself, so the change is taken up here.
    tzset();
}

backup::TFORM_ADODataSetCenter::Options TestOptions() {
    UseUtc();
    backup::TFORM_ADODataSetCenter::Options o;
    o.clock = [] { return kNow; };
    o.db.sleep = [](std::chrono::milliseconds) {};
    return o;
}

SQLite::Database Raw(const fs::path& file) {
    // Without OPEN_CREATE a missing file throws instead of appearing as an empty database. A lock
    // held by another connection is waited for up to 5000 ms.
    return SQLite::Database(file.string(), SQLite::OPEN_READWRITE, 5000);
}

std::vector<std::string> Tables(SQLite::Database& db) {
    std::vector<std::string> names;
    SQLite::Statement q(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    return names;
}

std::vector<std::pair<std::string, std::string>> Columns(SQLite::Database& db, const std::string& table) {
    std::vector<std::pair<std::string, std::string>> columns;
    SQLite::Statement q(db, "SELECT name, type FROM pragma_table_info(?)");
    q.bind(1, table);
    while (q.executeStep()) columns.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
    return columns;
}

std::int64_t Count(SQLite::Database& db, const std::string& table) {
    return db.execAndGet("SELECT count(*) FROM " + table).getInt64();
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    // An empty file only sets failbit on out, and the result is an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

DATE At(int year, int month, int day, int hour, int minute, int second) {
    return platform::PartsToDate({year, month, day, hour, minute, second, 0}).value();
}

void FillCamera(const fs::path& file, int camera, const std::string& date, int rows) {
    SQLite::Database db = Raw(file);
    SQLite::Transaction tx(db);
    char table[16];
    std::snprintf(table, sizeof table, "cam%03d", camera);
    // The counter x starts at 1 and stops at ?1, so rows = 0 still inserts one row. Row 3000
    // starts 3000 seconds after midnight, at 00:50:00, and its name is 10 characters plus 120 hex
    // digits.
    SQLite::Statement fill(
        db, std::string("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?1) INSERT INTO ") +
                table +
                " (fCam, fDate, fDateTime, fFileName, fFileSizeH, fFileSizeL20, fFileSec, fFileState,"
                " checkstatus) SELECT ?2, ?3, replace(?3, '-', '/') || strftime(' %H:%M:%S', x, 'unixepoch'),"
                " printf('file%05d_', x) || hex(randomblob(60)), 1000 + x, 1000 + x, 60, 0, 4 FROM n");
    fill.bind(1, rows);
    fill.bind(2, camera);
    fill.bind(3, date);
    fill.exec();
    tx.commit();
}

std::int64_t DamageMiddlePage(const fs::path& file, const std::string& table) {
    int page = 0;
    int pageSize = 0;
    std::int64_t rowsOnPage = 0;
    {
        // The inner block closes this connection before the file is rewritten below.
        SQLite::Database raw = Raw(file);
        SQLite::Statement leaves(raw, "SELECT pageno, ncell FROM dbstat WHERE name=? AND pagetype='leaf' ORDER BY pageno");
        leaves.bind(1, table);
        std::vector<std::pair<int, int>> pages;
        while (leaves.executeStep()) pages.emplace_back(leaves.getColumn(0).getInt(), leaves.getColumn(1).getInt());
        EXPECT_GT(pages.size(), 10u);
        page = pages[pages.size() / 2].first;
        rowsOnPage = pages[pages.size() / 2].second;
        pageSize = raw.execAndGet("PRAGMA page_size").getInt();
        // Moves logged pages into the main file and empties the log; otherwise a logged copy of
        // the page could hide the damage.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::string bytes = ReadBytes(file);
    // SQLite numbers pages from 1, so page 10 of 4096 bytes starts at offset 36864.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(page - 1) * pageSize, pageSize, '\x55');
    WriteBytes(file, bytes);
    return rowsOnPage;
}

}  // namespace backup_test
