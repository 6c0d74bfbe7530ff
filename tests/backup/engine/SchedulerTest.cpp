// The scheduler's passes on a manual clock: which DVRs start, which are
// stopped again, what the main window is told.
#include <QCoreApplication>

#include "EngineTestSupport.h"
#include "backup/engine/CTaskThreadCenter.h"
#include "libcms/config/ServerXml.h"

using namespace engine_test;
using namespace backup;

namespace {

// Tests call Configure before touching `center`, which SetUp leaves null. What the center reports
// is collected in `got`, and because list runs are held at their product read, a started task
// stays running until something stops it.
class Scheduler : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartDvr(Recorder());
        // Every list run waits for its product read until the test ends it.
        dvrsim::Fault hold;
        hold.pathPrefix = "/qaxil/info/productinfo.php";
        hold.hold = true;
        dvr->AddFault(hold);
        config = std::make_unique<CMS_CONFIG>();
    }
    void TearDown() override {
        // The center goes first, while the simulator and `got` still exist. `got` is declared
        // after `center` and would otherwise be destroyed before it, leaving the callback a dead
        // vector for any message sent during shutdown.
        center.reset();
        EngineFixture::TearDown();
    }
    // `count` DVRs on the simulator, enabled, checked, due since yesterday.
    void Configure(int count, int maxTasks) {
        config->HEADER.VERSION = "Velmora-2.30";
        config->DVR_COUNT = count;
        for (int d = 0; d < count; ++d) {
            DVR_CONFIG& c = config->DVR[static_cast<std::size_t>(d)];
            c.IP = "127.0.0.1";
            c.PORT = dvr->Port();
            c.USER_NAME = "admin";
            c.SetPassword("admin");
            c.UUID = "uuid-" + std::to_string(d);
            c.NAME = "DVR" + std::to_string(d);
            REMOTE_BACKUP_SCHEDULE& r = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
            r.BACKUP_ENABLE = "1";
            r.connectState = "OK";
            r.BACKUP_CAM = "1" + std::string(63, '0');
            r.DIR = Dir().string();
            Camera_Backup_Setting setting;
            setting.START_DATE_TIME = "2024/3/8 12:00:00";
            setting.INTERVAL = "1 00:00:00";
            r.CAMERA_SETTINGS = {setting};
        }
        center = std::make_unique<CTaskThreadCenter>(
            [this](UINT m, WPARAM w, LPARAM l) { got.push_back({m, w, l}); }, (root / "server.xml").string(), 0,
            maxTasks, *data, [](const std::string&, const std::string&) { return false; }, context->clock,
            context->settings);
        std::string error;
        ASSERT_TRUE(center->LoadSchedule(config.get(), &error)) << error;
    }
    // Delivers queued events without moving the manual clock, so no timer on it runs out in
    // between. Use RunUntil where time has to pass.
    void Settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    // The code travels in wParam and the DVR in lParam; a negative dvrIndex counts the code
    // whatever the DVR.
    int Count(int code, int dvrIndex = -1) const {
        return static_cast<int>(std::count_if(got.begin(), got.end(), [&](const Got& g) {
            return g.message == kMsgStatus && static_cast<int>(g.wParam) == code &&
                   (dvrIndex < 0 || g.lParam == dvrIndex);
        }));
    }
    std::vector<int> Running() const {
        std::vector<int> running;
        for (int d = 0; d < 64; ++d)
            if (center->task(d)) running.push_back(d);
        return running;
    }
    std::vector<int> Order(int count) const {
        return std::vector<int>(center->order().begin(), center->order().begin() + count);
    }

    std::unique_ptr<CMS_CONFIG> config;
    std::unique_ptr<CTaskThreadCenter> center;
    std::vector<Got> got;
};

// The limit is applied after starting: four started messages for a limit of 2, then DVRs 2 and 3,
// last in the order, are stopped again.
TEST_F(Scheduler, APassStartsEveryDueDvrAndStopsThoseBeyondTheLimit) {
    Configure(4, 2);
    center->CheckSchedule();
    Settle();
    EXPECT_EQ(Count(kStatusTaskStarted), 4);
    EXPECT_EQ(Order(4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Running(), (std::vector<int>{0, 1}));
    for (int d : {2, 3}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(Count(kStatusListThreadEnded, d), 1);
        EXPECT_EQ(Count(kStatusTaskEnded, d), 2);
        EXPECT_EQ(center->slot(d)->runCount, 0);
    }
    // The running ones stand first now, so the others wait.
    got.clear();
    center->CheckSchedule();
    Settle();
    EXPECT_EQ(Count(kStatusTaskStarted), 0);
    EXPECT_EQ(Running(), (std::vector<int>{0, 1}));
}

TEST_F(Scheduler, UncheckedSuspendedAndStoppedDvrsWaitUntilAllowed) {
    Configure(2, 4);
    config->BACKUP_SCHEDULE[1].connectState = "FAIL";
    // Loaded again so that the changed connect state reaches the slots the passes work on.
    ASSERT_TRUE(center->LoadSchedule(config.get()));
    center->CheckSchedule();
    Settle();
    EXPECT_EQ(Running(), std::vector<int>{0}) << "DVR 1 failed its check";

    // Takes effect at once: the task is gone before another event is processed, and the pass below
    // starts none while the suspension lasts.
    center->SetSuspend(0, 1);
    EXPECT_TRUE(Running().empty());
    EXPECT_EQ(center->IsSuspend(0), 1);
    center->CheckSchedule();
    EXPECT_TRUE(Running().empty());
    center->SetSuspend(0, 0);
    // A member of the center, not the helper Running(): it is 1 here before the next pass has been
    // asked for, and 0 after Stop.
    EXPECT_EQ(center->running, 1);
    center->CheckSchedule();
    EXPECT_EQ(Running(), std::vector<int>{0}) << "resumed, it starts by its start time again";

    center->Stop();
    EXPECT_TRUE(Running().empty());
    EXPECT_EQ(center->slot(0)->runCount, 0);
    EXPECT_EQ(center->running, 0);
    center->Start();
    // The test calls no CheckSchedule here: after Start the center has to make its pass by itself,
    // so the manual clock must move.
    EXPECT_TRUE(RunUntil([&] { return !Running().empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(Running(), std::vector<int>{0});
}

TEST_F(Scheduler, AFinishedListRunIsCountedInServerXml) {
    Configure(2, 4);
    // Changed after loading and still counted on from, so the center works on this very config and
    // needs it alive, not on a copy taken by LoadSchedule.
    config->BACKUP_SCHEDULE[1].GetList = "41";
    center->OnTaskStatus(kStatusListFinished, 0);
    center->OnTaskStatus(kStatusListFinished, 1);
    Settle();
    auto saved = std::make_unique<CMS_CONFIG>();
    // Read back from the file, not from `config`, to show that the count was also written.
    ASSERT_EQ(LoadDataFromXml((root / "server.xml").string(), saved.get()), cms::ServerLoad::Read);
    EXPECT_EQ(saved->BACKUP_SCHEDULE[0].GetList, "1");
    EXPECT_EQ(saved->BACKUP_SCHEDULE[1].GetList, "42");
    EXPECT_EQ(Count(kStatusListFinished), 2) << "the code is passed on";
}

TEST_F(Scheduler, ABadScheduleTextNamesItsDvrAndCamera) {
    Configure(2, 4);
    config->BACKUP_SCHEDULE[1].CAMERA_SETTINGS[0].FROM_DATE_TIME = "tomorrow";
    std::string error;
    EXPECT_FALSE(center->LoadSchedule(config.get(), &error));
    // Both numbers count from 0, so this is the second DVR and its first camera setting.
    EXPECT_NE(error.find("DVR 1, camera 0"), std::string::npos) << error;
}

TEST(SchedulerLimits, TheConstructorCapsTheTaskLimitAndSetMaxTaskDoesNot) {
    backup::TFORM_ADODataSetCenter data;
    // Asks for 100 and gets 64, while the same 100 given to SetMaxTask stays as it is.
    CTaskThreadCenter center({}, {}, 0, 100, data, {});
    EXPECT_EQ(center.maxTask, 64);
    center.SetMaxTask(100);
    EXPECT_EQ(center.maxTask, 100);
}

}  // namespace
