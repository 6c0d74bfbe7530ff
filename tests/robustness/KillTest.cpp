// A writer of every configuration and data file of the system, killed at
// random moments: afterwards each file opens and holds a generation the
// writer wrote whole, never going back; the event log and the backup
// databases open without repair
// and the recording loses at most its unfinished tail.
#include <gtest/gtest.h>

#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include <SQLiteCpp/Database.h>

#include "SystemFiles.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVq5Packet.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Keys.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "libcms/eventdb/EventDatabase.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace {

using Reader = std::optional<std::int64_t> (kill_test::SystemFiles::*)(std::string*) const;

struct FileCheck {
    const char* name;
    Reader read;
};

const FileCheck kFiles[] = {
    {"settings.ini", &kill_test::SystemFiles::SettingsGeneration},
    {"profiles.xml", &kill_test::SystemFiles::ProfilesGeneration},
    {"server.xml", &kill_test::SystemFiles::ServerGeneration},
    {"Velmora.xml", &kill_test::SystemFiles::ViewsGeneration},
    {"pos.cfg", &kill_test::SystemFiles::PositionsGeneration},
};

std::int64_t EventLogRows(const std::filesystem::path& folder) {
    cms::EventDatabase log;
    EXPECT_EQ(log.OpenEventDatabase(folder, cms::OpenMode::kExistingOnly), cms::OpenOutcome::kOpened)
        << "opened without repair";
    std::optional<std::int64_t> rows = log.CountRows(cms::EventTable::kCmsEvent);
    log.Close();
    SQLite::Database raw((folder / cms::EventDatabase::kFileName).string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(raw.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_TRUE(rows.has_value());
    return rows.value_or(-1);
}

// fennick's DVR database and log open as they are (no repair, nothing set
// aside) and pass the engine's check; the rows each holds.
std::pair<std::int64_t, std::int64_t> BackupRows(const kill_test::SystemFiles& files) {
    {
        backup::TFORM_ADODataSetCenter data;
        EXPECT_EQ(data.OpenDvrDatabase(0, files.BackupDatabase()), backup::kDvrDatabaseOpen);
        EXPECT_EQ(data.OpenLogDatabase(files.folder), S_OK);
    }
    std::pair<std::int64_t, std::int64_t> rows{-1, -1};
    for (const auto& [file, table] : {std::pair{files.BackupDatabase(), "cam000"},
                                      std::pair{files.folder / "FKLog.mdb", "backupevent"}}) {
        SQLite::Database raw(file.string(), SQLite::OPEN_READONLY);
        EXPECT_EQ(raw.execAndGet("PRAGMA integrity_check").getString(), "ok") << file;
        (table == std::string("cam000") ? rows.first : rows.second) =
            raw.execAndGet(std::string("SELECT count(*) FROM ") + table).getInt64();
    }
    return rows;
}

// The recording opens, every packet it counts reads whole, and every
// signature in it verifies; what follows its last header update is the
// unfinished tail the kill cost.
void ExpectRecordingWhole(const kill_test::SystemFiles& files) {
    CVQ5ReadFile reader;
    reader.SetIndexRequired(false);
    ASSERT_TRUE(reader.Open(files.Recording().c_str())) << reader.GetLastErrorText();
    EXPECT_FALSE(reader.IsFinished());
    CVq5Packet packet;
    std::uint64_t packets = 0;
    int rc;
    while ((rc = reader.ReadPacket(&packet)) == 1) {
        ASSERT_EQ(packet.size, 2000u);
        for (std::uint32_t i = 1; i < packet.size; ++i) ASSERT_EQ(packet.payload[i], packet.payload[0]);
        ++packets;
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(packets, reader.GetDataPacketCount());
    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(vq5_dscheck(files.Recording().c_str(), &report), VQ5_DSCHECK_UNFINISHED);
    EXPECT_TRUE(report.header_valid);
    for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
}

TEST(KillTest, EveryFileStaysWholeWhenItsWriterIsKilledAtAnyMoment) {
    kill_test::SystemFiles files{velmora::test::MakeTempDir("kill")};
    // The keys are made once, as an installation makes them on first use.
    ASSERT_TRUE(dorvex::Vq5InstalledSigningKeys());
    std::string error;
    ASSERT_TRUE(files.WriteGeneration(0, &error)) << error;

    const unsigned seed = std::random_device{}();
    std::printf("kill moments from seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, 250);
    std::map<std::string, std::int64_t> seen;
    std::int64_t rows = 0;
    std::pair<std::int64_t, std::int64_t> backupRows{0, 0};
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(KILL_TEST_WRITER, {QString::fromStdString(files.folder.string())});
        ASSERT_TRUE(writer.waitForStarted(30000));
        QByteArray said;
        while (!said.contains("ready") && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(1000);
            said += writer.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("ready")) << "the writer ended early";
        // The kill is the point: the moment is chosen at random.
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(30000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit) << "killed, not ended: " << writer.exitCode();

        for (const FileCheck& f : kFiles) {
            std::optional<std::int64_t> g = (files.*f.read)(&error);
            ASSERT_TRUE(g.has_value()) << f.name << ": " << error;
            EXPECT_GE(*g, seen[f.name]) << f.name << " went back";
            seen[f.name] = *g;
        }
        const std::int64_t now = EventLogRows(files.folder);
        EXPECT_GE(now, rows) << "event rows lost";
        rows = now;
        const auto backupNow = BackupRows(files);
        EXPECT_GE(backupNow.first, backupRows.first) << "listed files lost";
        EXPECT_GE(backupNow.second, backupRows.second) << "backup log rows lost";
        backupRows = backupNow;
        ExpectRecordingWhole(files);
    }
    // Nothing was ever set aside as broken, and what the killed writes left
    // half-written in the folder goes at the clean-up a start runs: their
    // locks died with the writer.
    platform::RemoveWriteLeftovers(files.folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files.folder)) {
        EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path();
        EXPECT_EQ(entry.path().string().find("bdbbackup"), std::string::npos) << entry.path();
        if (entry.path().parent_path() == files.folder) {
            EXPECT_FALSE(platform::IsWriteLeftoverName(entry.path().filename().string())) << entry.path();
        }
    }
    EXPECT_GT(backupRows.first, 0) << "the writer never listed a file";
    EXPECT_GT(seen["server.xml"], 0) << "the writer never got through a generation";
}

}  // namespace
