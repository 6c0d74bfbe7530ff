/*
 * Prepares and checks event database files from outside cms::EventDatabase: it pins the process to
 * UTC, ties database options to a hand-moved clock, and reads or writes the same file through
 * plain SQLite connections or as raw bytes.
 */
#include "EventDbTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace eventdb_test {

void UseUtc() {
    setenv("TZ", "UTC", 1);
    tzset();
}

cms::EventDatabase::Options TestOptions(FakeClock& clock) {
    cms::EventDatabase::Options o;
    o.clock = clock.Function();
    o.sleep = [](std::chrono::milliseconds) {};
    return o;
}

SQLite::Database Raw(const std::filesystem::path& file) {
    // Without SQLite::OPEN_CREATE a missing file throws instead of quietly becoming an empty
    // database; a locked one is retried for up to 5000 ms.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, 5000);
    return db;
}

std::vector<std::string> ColumnNames(SQLite::Database& db, const std::string& table) {
    std::vector<std::string> names;
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    info.bind(1, table);
    while (info.executeStep()) names.push_back(info.getColumn(0).getString());
    return names;
}

void FillTable(const std::filesystem::path& file, const std::string& table, std::int64_t rows) {
    SQLite::Database db = Raw(file);
    SQLite::Transaction tx(db);
    // Identifiers cannot be bound, so the table name is spliced into the text. The recursion adds
    // x+1 while x is below the bound count: 3 gives value3 of 1, 2 and 3.
    SQLite::Statement fill(
        db, "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<?) "
            "INSERT INTO " + table +
                "(param1,param2,param3,param4,\"start\",server,camera,value1,value2,value3,"
                "Value4,ps,dvrtime,cmstime,alarmpopup,poped) "
                "SELECT 1,1,0,0,1,0,0,0,1,x,'','','2008/3/5 7:4:9','2008/03/05 07:04:09',0,0 "
                "FROM n");
    fill.bind(1, rows);
    fill.exec();
    tx.commit();
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace eventdb_test
