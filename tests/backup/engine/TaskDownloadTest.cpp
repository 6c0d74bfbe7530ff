// One DVR's task against the simulator: its list run fills the database,
// its downloads fetch the files, and every failure leaves its state, its
// code and no partial file.
#include <QCoreApplication>

#include "EngineTestSupport.h"
#include "backup/data/BackupStatements.h"
#include "backup/engine/TTask.h"
#include "support/LateRelease.h"

using namespace engine_test;
using namespace backup;

namespace {

// Stands a hidden window in for the main window and stores each message the engine sends it in
// got, in order of arrival. The tests wait with RunUntil on what got holds, then look at the
// database, the folders and the simulator's request list. Anything that starts a second run has to
// clear got first, or the old end message satisfies the wait.
class TaskRun : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        owner = std::make_unique<platform::HiddenWindow>(
            [this](platform::Message& m) {
                got.push_back({m.message, m.wParam, m.lParam});
                return LRESULT(0);
            },
            timers);
    }
    void TearDown() override {
        // The task was given the window and *context, so it goes before the base class takes its
        // own parts down.
        task.reset();
        EngineFixture::TearDown();
    }
    // One digit of cams stands for one camera: "11" backs up two, "1" the first alone. The slot is
    // a member because the task gets its address and reads and writes it while it runs.
    void MakeTask(const std::string& cams = "11") {
        slot = Slot(cams);
        task = std::make_unique<TTask>(0, &slot, owner.get(), *context);
        task->Start();
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        // Other messages are skipped; the code of a status message travels in wParam.
        for (const Got& g : got)
            if (g.message == kMsgStatus) codes.push_back(static_cast<int>(g.wParam));
        return codes;
    }
    bool Has(UINT message) const {
        return std::any_of(got.begin(), got.end(), [&](const Got& g) { return g.message == message; });
    }
    // A waiting row of camera 0 for a file of the simulator.
    std::int64_t Waiting(const std::string& name, DATE start, std::int64_t size, std::int64_t seconds = 60,
                         const std::string& date = "2024-03-09") {
        // This is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        // The new row is then found as the highest fInd of the camera's table.
        EXPECT_EQ(data->ExecuteSQL(0, sql::InsertListedFile(0, {date, start, name, size, seconds})), S_OK);
        return Number("SELECT MAX(fInd) FROM cam000");
    }
    // The DVR lists no date, so only the rows a test makes wait.
    void NoDates() {
        // Needs a simulator already started, as the fault is added to dvr. The fault has no times
        // limit, so it answers every try for the dates.
        dvrsim::Fault fault;
        fault.pathPrefix = "/qaxil/device/storage";
        fault.status = 404;
        dvr->AddFault(fault);
    }
    bool Raised(int code) const {
        // Codes() builds a new vector at each call, so one copy is kept for both iterators.
        const std::vector<int> codes = Codes();
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    int State(std::int64_t fInd) { return static_cast<int>(Number("SELECT fFileState FROM cam000 WHERE fInd=" + std::to_string(fInd))); }
    std::filesystem::path DayFolder(const std::string& day) const { return DvrFolder() / "[001] alias" / day; }

    // Members are destroyed in reverse order, so slot and owner, declared ahead of task, outlive
    // it even without TearDown.
    SCHEDULELIST slot;
    std::unique_ptr<platform::HiddenWindow> owner;
    std::unique_ptr<TTask> task;
    std::vector<Got> got;
};

// A DATE counts days from 30 December 1899, and 25569 is 1 January 1970 on that scale. A start one
// day after 1970 began, 86400000 ms, gives 25569 + 86400 / 86400 = 25570.0.
DATE Start(const dvrsim::RecordingFile& f) { return 25569.0 + static_cast<double>(f.StartMs() / 1000) / 86400.0; }

TEST_F(TaskRun, ListsTwoCamerasOfThreeDaysAndFetchesEveryFileIntoItsDayFolder) {
    StartDvr(Recorder());
    MakeTask();
    ASSERT_TRUE(RunUntil([&] { return Has(kMsgTaskEnded); }));

    std::int64_t files = 0;
    for (int camera = 0; camera < 2; ++camera) {
        for (int day = 7; day <= 9; ++day) {
            // The simulator's own list is the reference. It must not be empty, because front() and
            // back() are taken from it below.
            const auto listed = FilesOf(*dvr, camera, 2024, 3, day);
            ASSERT_FALSE(listed.empty());
            files += static_cast<std::int64_t>(listed.size());
            char date[16];
            std::snprintf(date, sizeof date, "2024-03-%02d", day);
            // State 2 is a downloaded file, so this count equals the listing when no file of the
            // day is left waiting or failed.
            EXPECT_EQ(Rows(camera, "fDate='" + std::string(date) + "' AND fFileState=2"),
                      static_cast<std::int64_t>(listed.size()));
            const char* folder = camera == 0 ? "[001] alias" : "[002] second";
            // Bodies are compared for the first and last file of a day; the row count above covers
            // those between.
            for (const auto& f : {listed.front(), listed.back()}) {
                SCOPED_TRACE(f.Name());
                EXPECT_EQ(backup_test::ReadBytes(DvrFolder() / folder / date / f.Name()), BodyOf(*dvr, f.Name()));
            }
        }
        // Every waiting file moved to downloaded in the figures.
        EXPECT_EQ(Number("SELECT SUM(wait) FROM CAMSTATIC_00" + std::to_string(camera)), 0);
        // CAMSTATIC holds a row for each date, hence the sum, while totalstatic has one figure for
        // each camera.
        EXPECT_EQ(Number("SELECT SUM(download) FROM CAMSTATIC_00" + std::to_string(camera)), Rows(camera));
        EXPECT_EQ(Number("SELECT download FROM totalstatic WHERE devno=" + std::to_string(camera)), Rows(camera));
    }
    // Catches rows outside the three days, which the counts by date above would miss.
    EXPECT_EQ(Rows(0) + Rows(1), files);

    const std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), kStatusListStarted);
    // One start and one end for each file: a file fetched twice would raise the first count above
    // the number of files.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kStatusDownloadStarted), files);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kStatusDownloaded), files);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kStatusListFinished), 1);
    EXPECT_EQ(slot.GetList, 1);
    EXPECT_EQ(Sent(*dvr, "/qaxil/device/storage").size(), 1u);
    EXPECT_EQ(Sent(*dvr, "/lib/php/fun_date.php").size(), 0u);

    // A second run finds every file known.
    got.clear();
    // The first task still points to slot, so it is destroyed before the slot is changed and
    // handed to the second one.
    task.reset();
    slot.GetList = 1;
    task = std::make_unique<TTask>(0, &slot, owner.get(), *context);
    task->Start();
    ASSERT_TRUE(RunUntil([&] { return Has(kMsgTaskEnded); }));
    EXPECT_EQ(Rows(0) + Rows(1), files);
    // The whole sequence is compared: the list runs again although GetList is 1, and no download
    // code comes between its start and its end.
    EXPECT_EQ(Codes(), (std::vector<int>{kStatusListStarted, kStatusListFinished}));
    EXPECT_FALSE(Has(kMsgNewDate));
}

TEST_F(TaskRun, FirmwareBelow420AsksForTheOlderDateList) {
    // 4190.00 and 4200.00 lie on the two sides of the boundary: the first still gets fun_date.php,
    // the second the storage page. 3.10.00, written in another form, counts as older too.
    struct Case {
        const char* api;
        const char* firmware;
        const char* page;
    } cases[] = {{"1.31", "4190.00", "/lib/php/fun_date.php"},
                 {"7.43", "4200.00", "/qaxil/device/storage"},
                 {"1.31", "3.10.00", "/lib/php/fun_date.php"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        dvrsim::DeviceState state = Recorder();
        state.apiVersion = c.api;
        state.firmware = c.firmware;
        state.calendar.days = 1;
        StartDvr(state);
        SCHEDULELIST s = Slot("1");
        s.TASK_TYPE[0] = 0;
        s.TIME_RANGE[0] = 1;  // one hour of the day only
        // The range runs from 10:00:00 to 10:59:59 on the 9th. With one calendar day and one
        // camera this leaves a single file list request, which the count below relies on.
        s.FROM_DATE_TIME[0] = *platform::PartsToDate({2024, 3, 9, 10, 0, 0, 0});
        s.TO_DATE_TIME[0] = *platform::PartsToDate({2024, 3, 9, 10, 59, 59, 0});
        got.clear();
        // The list is run without a TTask around it, so nothing is downloaded. It begins work on
        // construction, which is why got is cleared before this line.
        CDownloadlist list(false, 0, &s, owner->handle(), *context);
        ASSERT_TRUE(RunUntil([&] { return Has(kMsgListDone); }));
        EXPECT_EQ(Sent(*dvr, c.page).size(), 1u);
        EXPECT_EQ(Sent(*dvr, "/qaxil/crp/listfile").size(), 1u) << "the dates were read";
    }
}

TEST_F(TaskRun, AnAuthorisationFailureAsksForAFileListOnceANotFoundThreeTimes) {
    for (int status : {401, 404}) {
        SCOPED_TRACE(status);
        dvrsim::DeviceState state = Recorder();
        state.calendar.days = 1;
        StartDvr(state);
        dvrsim::Fault fault;
        // The prefix leaves the date request alone, so the dates arrive and only the file lists
        // fail.
        fault.pathPrefix = "/qaxil/crp/listfile";
        fault.status = status;
        dvr->AddFault(fault);
        SCHEDULELIST s = Slot("1");
        got.clear();
        CDownloadlist list(false, 0, &s, owner->handle(), *context);
        ASSERT_TRUE(RunUntil([&] { return Has(kMsgListDone); }));
        // A 401 is not tried again, while a 404 is asked for three times before the list gives up
        // on it.
        EXPECT_EQ(Sent(*dvr, "/qaxil/crp/listfile").size(), status == 401 ? 1u : 3u);
        EXPECT_EQ(Rows(0), 0);
        EXPECT_TRUE(Has(kMsgNewDate)) << "a new date is told even without files";
        EXPECT_FALSE(Has(kMsgNewFiles));
    }
}

TEST_F(TaskRun, EachDownloadFailureLeavesItsStateAndCode) {
    StartDvr(Recorder(5000));
    NoDates();
    const auto files = FilesOf(*dvr, 0, 2024, 3, 9);
    const std::string name = files.front().Name();
    const DATE start = Start(files.front());
    // The cases run in this order on one simulator, and a later arrange undoes what an earlier one
    // set, so they cannot be moved freely.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string file;
        int code;
        int state;
    } cases[] = {
        {"a file the day does not hold", [] {}, "c00_20240309_23_58-60", kStatusNotFound, 3},
        {"a body cut short", [&] { dvr->Update([](dvrsim::DeviceState& s) { s.recording.fileCutAfter = 1000; }); },
         name, kStatusDownloadFailed, 0},
        {"a body that stalls past the time-out",
         [&] {
             // The cut is switched off with -1 first; otherwise the body would end at 1000 bytes
             // instead of stalling there.
             dvr->Update([](dvrsim::DeviceState& s) {
                 s.recording.fileCutAfter = -1;
                 s.recording.fileStallAfter = 1000;
             });
         },
         name, kStatusDownloadFailed, 0},
        {"the account refused",
         [&] {
             // Lets go of the body still held from the stalled case before the stall is switched
             // off.
             dvr->Release();
             dvr->Update([](dvrsim::DeviceState& s) { s.recording.fileStallAfter = -1; });
             dvrsim::Fault f;
             f.pathPrefix = "/lib/php/fun_getfile.php";
             f.status = 401;
             // One refusal only, so that the last case gets the real body of the same file.
             f.times = 1;
             dvr->AddFault(f);
         },
         name, kStatusNotAuthorized, 0},
        {"a listed size the file does not have", [] {}, name, kStatusFileError, 5},
    };
    // The stalled case has to sit out this time-out, so half a second bounds its wait.
    context->settings.download.receiveTimeout = std::chrono::milliseconds(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // The last case records 4999 bytes for a body of 5000, so the file arrives whole and still
        // fails the size check.
        const std::int64_t size = c.state == 5 ? 4999 : 5000;
        const std::int64_t row = Waiting(c.file, start, size);
        got.clear();
        MakeTask("1");
        ASSERT_TRUE(RunUntil([&] { return Raised(c.code); }));
        // State 0 leaves the file waiting and open to another try, so the task is stopped and
        // destroyed before the row and folder are read.
        task->Stop();
        task.reset();
        EXPECT_EQ(State(row), c.state);
        EXPECT_EQ(backup_test::FilesIn(DayFolder("2024-03-09")), std::vector<std::string>{})
            << "no partial or wrong file is left";
        ASSERT_EQ(data->ExecuteSQL(0, sql::SetFileState(0, row, FileState::kComplete)), S_OK);  // out of the way
    }
}

TEST_F(TaskRun, AMissingBackupFolderFailsTheFileAndAsksForTheDiskCheck) {
    StartDvr(Recorder());
    NoDates();
    const auto files = FilesOf(*dvr, 0, 2024, 3, 9);
    const std::int64_t row = Waiting(files.front().Name(), Start(files.front()), 3000);
    // MakeTask would overwrite slot with a fresh one and lose the changed DIR, so the task is
    // built by hand here.
    slot = Slot("1");
    slot.DIR = (root / "unmounted").string();
    task = std::make_unique<TTask>(0, &slot, owner.get(), *context);
    task->Start();
    ASSERT_TRUE(RunUntil([&] { return Has(kMsgLocalFileFailed); }));
    // The file stays waiting and can be fetched later. The same kStatusFileError comes with state
    // 5 when the size is wrong.
    EXPECT_EQ(State(row), 0);
    EXPECT_TRUE(Raised(kStatusFileError));
    EXPECT_FALSE(std::filesystem::exists(root / "unmounted")) << "nothing is made where the disk should be";
}

TEST_F(TaskRun, ARecordingPastMidnightIsFetchedUnderItsMidpointDay) {
    StartDvr(Recorder());
    NoDates();
    const auto next = FilesOf(*dvr, 0, 2024, 3, 9).front();  // the day's first file, 00:00
    // The first row starts at 23:59:00 and lasts 240 s, so its midpoint is 00:01:00 on the 9th.
    // The second starts at 23:50:00 and lasts 60 s, with its midpoint at 23:50:30 on the 8th.
    const DATE midnight = *platform::PartsToDate({2024, 3, 9, 0, 0, 0, 0});
    // Listed on the 8th, it runs four minutes into the 9th: filed under the 9th.
    const std::int64_t lands = Waiting(next.Name(), midnight - 60.0 / 86400, 3000, 240, "2024-03-08");
    // Half of it lies on the 8th: asked for on the 8th, where the DVR has no such file.
    const std::int64_t lost = Waiting(next.Name(), midnight - 600.0 / 86400, 3000, 60, "2024-03-08");
    // Waiting() adds file rows but no figures, so the date's row is made here: two files of 3000
    // bytes, 0.006 MB together.
    ASSERT_EQ(data->ExecuteSQL(0, sql::InsertDateStatistics(0, "2024-03-08", 2, 0.006)), S_OK);
    MakeTask("1");
    ASSERT_TRUE(RunUntil([&] { return State(lands) > 1 && State(lost) > 1; }));
    EXPECT_EQ(State(lands), 2);
    EXPECT_EQ(State(lost), 3);
    EXPECT_EQ(backup_test::ReadBytes(DayFolder("2024-03-09") / next.Name()), BodyOf(*dvr, next.Name()));
    // Both move on the figures of the date they were listed on, where they
    // were counted as waiting.
    EXPECT_EQ(Number("SELECT wait FROM CAMSTATIC_000 WHERE videodate='2024-03-08'"), 0);
    EXPECT_EQ(Number("SELECT download FROM CAMSTATIC_000 WHERE videodate='2024-03-08'"), 1);
    EXPECT_EQ(Number("SELECT notfound FROM CAMSTATIC_000 WHERE videodate='2024-03-08'"), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM CAMSTATIC_000 WHERE videodate='2024-03-09'"), 0);
}

TEST_F(TaskRun, AStopInADownloadReturnsWhileTheDvrHoldsTheBody) {
    StartDvr(Recorder(200000));
    dvr->Update([](dvrsim::DeviceState& s) { s.recording.fileStallAfter = 50000; });
    NoDates();
    const auto files = FilesOf(*dvr, 0, 2024, 3, 9);
    const std::int64_t row = Waiting(files.front().Name(), Start(files.front()), 200000);
    MakeTask("1");
    // Waits until part of the body has arrived, so that the stop meets a transfer under way. 50000
    // of the 200000 bytes come before the stall.
    ASSERT_TRUE(RunUntil([&] { return task->downloading() && task->downloaderInfo[0].received > 0; }));
    velmora::test::LateRelease late([&] { dvr->Release(); });
    task->Stop();
    task.reset();
    // Read after both Stop and the destructor: had either needed the DVR to go on, the release
    // would have run by now.
    EXPECT_FALSE(late.Done()) << "the stop waited for the DVR";
    EXPECT_EQ(State(row), 0);
    EXPECT_EQ(backup_test::FilesIn(DayFolder("2024-03-09")), std::vector<std::string>{});
}

TEST_F(TaskRun, AStopInAHeldListRequestOrProductReadReturnsAtOnce) {
    for (const char* path : {"/qaxil/info/productinfo.php", "/qaxil/device/storage", "/qaxil/crp/listfile"}) {
        SCOPED_TRACE(path);
        StartDvr(Recorder());
        dvrsim::Fault hold;
        hold.pathPrefix = path;
        hold.hold = true;
        dvr->AddFault(hold);
        SCHEDULELIST s = Slot("1");
        auto list = std::make_unique<CDownloadlist>(false, 0, &s, owner->handle(), *context);
        // The request must have reached the DVR and be held there, or the stop would meet a thread
        // that is not blocked on it.
        ASSERT_TRUE(RunUntil([&] { return dvr->Holding() > 0; }));
        velmora::test::LateRelease late([&] { dvr->Release(); });
        list->SetStop();
        // The destructor is part of what is measured, since it must not wait for the held answer
        // either.
        list.reset();
        EXPECT_FALSE(late.Done()) << "the stop waited for the DVR";
    }
}

}  // namespace
