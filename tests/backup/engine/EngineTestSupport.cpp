/*
 * Sets up the engine's surroundings in a temporary folder and queries what a run left behind, in
 * the database and in the simulator. SetUp opens DVR 0's database and builds the context; a test
 * that needs a device then calls StartDvr and takes a Slot, in that order, because the slot copies
 * the simulator's port. RunUntil drives both the Qt events and the manual clock, and Rows and
 * Number read the database.
 */
#include "EngineTestSupport.h"

#include <QCoreApplication>

#include <thread>

#include "backup/data/BackupStatements.h"

namespace engine_test {

DATE Noon() { return *platform::PartsToDate({2024, 3, 9, 12, 0, 0, 0}); }

dvrsim::DeviceState Recorder(std::int64_t fileBytes) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.43";
    s.firmware = "4213.00";
    s.channels = 2;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 3;
    s.recording.fileBytes = fileBytes;
    return s;
}

// The name must parse as a recording, since the result of FromName is dereferenced unchecked.
std::string BodyOf(dvrsim::DvrServer& dvr, const std::string& fileName) {
    dvrsim::RecordedFileBody::Plan plan;
    dvr.Update([&](dvrsim::DeviceState& s) { plan = dvrsim::RecordedFileBody::PlanFor(s, *dvrsim::RecordingFile::FromName(fileName)); });
    return dvrsim::RecordedFileBody(plan).All();
}

std::vector<dvrsim::RecordingFile> FilesOf(dvrsim::DvrServer& dvr, int camera, int year, int month, int day) {
    std::vector<dvrsim::RecordingFile> files;
    dvr.Update([&](dvrsim::DeviceState& s) {
        for (const dvrsim::RecordingFile& f : dvrsim::RecordingStore(s).Files(camera))
            if (f.year == year && f.month == month && f.day == day) files.push_back(f);
    });
    return files;
}

std::vector<dvrsim::JournalEntry> Sent(const dvrsim::DvrServer& dvr, const std::string& prefix) {
    std::vector<dvrsim::JournalEntry> out;
    for (dvrsim::JournalEntry& e : dvr.Requests(prefix)) {
        if (!e.Header("Authorization").empty()) out.push_back(std::move(e));
    }
    return out;
}

void EngineFixture::SetUp() {
    backup_test::UseUtc();
    ASSERT_TRUE(temp.isValid());
    root = temp.path().toStdString();
    std::filesystem::create_directories(Dir());
    data = std::make_unique<backup::TFORM_ADODataSetCenter>(backup_test::TestOptions());
    data->SetBoxFunction(boxes.Function());
    ASSERT_EQ(data->OpenDvrDatabase(0, Database()), backup::kDvrDatabaseOpen);
    ASSERT_EQ(data->ExecuteSQL(0, backup::sql::SetBasicInfo("DvrName", "DVR1")), S_OK);
    ASSERT_EQ(data->ExecuteSQL(0, backup::sql::SetCameraAlias(0, "alias")), S_OK);
    backup::EngineSettings settings;
    settings.dateListTimeoutMs = 3000;
    settings.fileListTimeoutMs = 3000;
    settings.productTimeoutSeconds = 3;
    settings.download.receiveTimeout = std::chrono::milliseconds(3000);
    // `context` is built on `data` and `timers` and declared after them, so it is destroyed first.
    context = std::make_unique<backup::EngineContext>(backup::EngineContext{
        *data, backup::EngineClock(timers, backup::EngineClock::Following(timers, Noon())), std::move(settings)});
}

void EngineFixture::TearDown() {
    if (dvr) dvr->Release();
}

// A failed ASSERT leaves only this function; the calling test goes on.
void EngineFixture::StartDvr(const dvrsim::DeviceState& state) {
    dvr = std::make_unique<dvrsim::DvrServer>(state);
    ASSERT_TRUE(dvr->Start());
}

backup::SCHEDULELIST EngineFixture::Slot(const std::string& cams) const {
    backup::SCHEDULELIST s;
    s.IP = "127.0.0.1";
    s.PORT = dvr ? dvr->Port() : 1;
    s.USER_NAME = "admin";
    s.USER_PASSWD = "admin";
    // Pads to 64 cameras, so "11" selects 0 and 1. More than 64 characters would wrap the unsigned
    // difference.
    s.BACKUP_CAM = cams + std::string(64 - cams.size(), '0');
    s.DIR = Dir().string();
    s.dvrName = "DVR1";
    s.camAlias[0] = "alias";
    s.camAlias[1] = "second";
    s.enabled = 1;
    s.connectOk = 1;
    return s;
}

bool EngineFixture::RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // `done` is asked before the limit, so a condition already true returns at once with the clock
    // unmoved. Each round sleeps at least 1 ms and moves the timers 100 ms, so 3000 ms on that
    // clock take 30 rounds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        timers.Advance(std::chrono::milliseconds(100));
    }
    return true;
}

std::int64_t EngineFixture::Number(const std::string& sql) {
    // A connection of its own to the same file, so it counts what the data module has committed,
    // not what is still in an open transaction.
    SQLite::Database db = backup_test::Raw(Database());
    return db.execAndGet(sql).getInt64();
}

std::int64_t EngineFixture::Rows(int camera, const std::string& where) {
    char table[16];
    std::snprintf(table, sizeof table, "cam%03d", camera);
    return Number("SELECT COUNT(*) FROM " + std::string(table) + " WHERE " + where);
}

}  // namespace engine_test
