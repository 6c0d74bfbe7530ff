#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Statement.h>

#include "EventDbTestSupport.h"
#include "libcms/eventdb/EventDatabase.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using cms::EventDatabase;
using namespace eventdb_test;

namespace {

constexpr int kRowsEach = 400;

// Writes its rows through an instance of its own, as velmora's profile
// manager and fennick do on the root database.
bool WriteRows(const fs::path& folder, const std::string& writer, int eventClass) {
    FakeClock clock;
    EventDatabase db(TestOptions(clock));
    if (db.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly) != cms::OpenOutcome::kOpened) {
        return false;
    }
    for (int i = 0; i < kRowsEach; ++i) {
        bool ok = i % 50 == 0 ? db.AppendBackupLog(writer + " " + std::to_string(i))
                              : db.WriteLog(eventClass, 1, 0, 0, 0, 0, 0, 0, 0,
                                            writer + " " + std::to_string(i), "", "", 0, 0, 0);
        if (!ok) return false;
    }
    return true;
}

TEST(ConcurrentWrite, TwoProcessesWritingTheSameDatabaseLoseNothing) {
    UseUtc();
    fs::path folder = velmora::test::MakeTempDir("db");
    {
        FakeClock clock;
        EventDatabase db(TestOptions(clock));
        ASSERT_EQ(db.OpenEventDatabase(folder), cms::OpenOutcome::kCreated);
    }
    // No connection is open across the fork.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(WriteRows(folder, "child", 4) ? 0 : 1);
    bool parentOk = WriteRows(folder, "parent", 4);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(parentOk);

    SQLite::Database raw = Raw(folder / "cmslog.mdb");
    std::set<std::string> texts;
    SQLite::Statement lobby(raw, "SELECT value3 FROM lobby UNION ALL SELECT fMsg FROM BackupLog");
    while (lobby.executeStep()) texts.insert(lobby.getColumn(0).getString());
    EXPECT_EQ(texts.size(), 2u * kRowsEach);
    for (const char* writer : {"child", "parent"}) {
        for (int i = 0; i < kRowsEach; ++i) {
            EXPECT_TRUE(texts.count(std::string(writer) + " " + std::to_string(i)))
                << writer << " " << i;
        }
    }
    EXPECT_EQ(raw.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

// Another program still setting up the new file when velmora opens it (both
// started together): the open waits for it instead of failing.
TEST(ConcurrentWrite, OpenWaitsForAnotherProgramSettingUpTheFile) {
    struct Case {
        const char* name;
        bool otherUsesWal;
    };
    for (const Case& c : {Case{"switching the file's journal", false}, Case{"creating its tables", true}}) {
        SCOPED_TRACE(c.name);
        fs::path folder = velmora::test::MakeTempDir("setup");
        SQLite::Database other((folder / EventDatabase::kFileName).string(),
                               SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Its commit waits for velmora's readers, as any program's would;
        // without it the commit fails when the open is reading just then.
        other.setBusyTimeout(30000);
        if (c.otherUsesWal) other.exec("PRAGMA journal_mode=WAL");
        other.exec("BEGIN IMMEDIATE");
        other.exec("CREATE TABLE other_program (a INTEGER)");
        std::thread finish([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            other.exec("COMMIT");
        });
        EventDatabase db;  // real sleeps and time-outs
        const cms::OpenOutcome outcome = db.OpenEventDatabase(folder);
        finish.join();
        EXPECT_EQ(outcome, cms::OpenOutcome::kOpened);
        EXPECT_TRUE(db.WriteLog(cms::kEventClassLobby, 1, 0, 0, 0, 0, 0, 0, 0, "start", "", "", 0, 0, 0));
        EXPECT_EQ(db.LobbyRows().size(), 1u);
    }
}

}  // namespace
