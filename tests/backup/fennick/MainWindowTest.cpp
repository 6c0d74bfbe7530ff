// fennick's main window on the offscreen platform: backup-mode start-up,
// view mode, closing, the drive list and the disk alarm, on a manual clock
// with the disks' figures and the sound in the test's hands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <map>

#include "FennickTestSupport.h"
#include "backup/console/TFORM_Bandwidth.h"
#include "backup/console/TFORM_GC.h"
#include "backup/console/TFORM_Main.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace fennick_test;
using fennick::DiskFigures;
using fennick::TFORM_Main;

namespace {

constexpr std::int64_t kMB = 1048576;

// The disks' figures, the sound device and the list of played alarms are members that the window
// reaches through the service lambdas, so a test can change or read them while the window is open.
// `window` is declared after the objects it points to and so is destroyed before them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backupDir = fs::path(velmora::test::MakeTempDir("backup"));
        otherDir = fs::path(velmora::test::MakeTempDir("other"));
        data.MakeCmsLog();
    }

    // Writes the profile "Site" with what `edit` sets and reads it back as
    // the profile window would.
    void Profile(const std::function<void(CMS_CONFIG&)>& edit) {
        data.AddProfile("Site", "", "", edit);
        config = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml((data.root / "Site" / "server.xml").string(), config.get()), cms::ServerLoad::Read);
    }

    TFORM_Main& Open(int programMode = 1, const std::string& startFile = {}) {
        fennick::MainServices services;
        services.data = &module;
        services.clock = &clock;
        services.autostart = &autostart;
        services.programPath = "/opt/velmora/bin/fennick";
        // A folder gets the figures of the entry its path starts with, so a DVR's own folder
        // inside a backup folder counts for that disk. The map is read on each call, so a changed
        // figure shows at the next query; a folder without an entry has no figures.
        services.disk = [this](const fs::path& folder) -> std::optional<DiskFigures> {
            for (const auto& [dir, figures] : disks) {
                if (folder.string().rfind(dir, 0) == 0) return figures;
            }
            return std::nullopt;
        };
        services.hasSoundDevice = [this] { return soundDevice; };
        services.playAlarm = [this](const std::string& file) { played.push_back(file); };
        services.scheduler = [this](backup::CTaskThreadCenter::OwnerHandler owner, const std::string& path,
                                    double bandwidth, int maxTasks) {
            schedulerPath = path;
            return std::make_unique<backup::CTaskThreadCenter>(
                std::move(owner), path, bandwidth, maxTasks, module,
                [](const std::string&, const std::string&) { return false; },
                backup::EngineClock(clock, backup::EngineClock::Following(clock, 39000.0)));
        };
        window = std::make_unique<TFORM_Main>(nullptr, false, data.root, programMode == 1 ? "Site" : "", programMode,
                                              startFile, config.get(), services);
        QObject::connect(window.get(), &TFORM_Main::Closed, [this] { closed = true; });
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    // One tick of the disk timer.
    void Tick() {
        // 2000 ms is the timer's period on the manual clock; the event rounds then deliver what
        // fell due. It may also be called from inside a dialog's script, where the timer runs
        // under the open box.
        clock.Advance(std::chrono::milliseconds(2000));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    std::string Cell(int row, int column) const {
        QTableWidgetItem* item = window->STRINGGRID_HDInfo->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }
    // Only the free space changes, so AddDisk must have come first: for an unknown folder the map
    // would make an entry without drive name or size.
    void SetFree(const fs::path& dir, std::int64_t freeMB) { disks[dir.string()].freeBytes = freeMB * kMB; }
    void AddDisk(const fs::path& dir, const std::string& drive, std::int64_t freeMB) {
        // For a new folder the second figure comes from the map's size before the insert, as an
        // assignment evaluates its right side first: 1 for the first disk, 2 for the next. The
        // total is fixed at 100000 MB.
        disks[dir.string()] = DiskFigures{drive, disks.size() + 1, 100000 * kMB, freeMB * kMB};
    }

    DataRoot data;
    fs::path backupDir;
    fs::path otherDir;
    platform::ManualClock clock;
    platform::Autostart autostart{"Fennick", data.root.parent_path() / "autostart"};
    backup::TFORM_ADODataSetCenter module;
    Boxes boxes;
    std::map<std::string, DiskFigures> disks;
    bool soundDevice = true;
    std::vector<std::string> played;
    std::string schedulerPath;
    std::unique_ptr<CMS_CONFIG> config;
    std::unique_ptr<TFORM_Main> window;
    bool closed = false;
};

TEST_F(MainWindowTest, BackupModeOpensTheDatabasesBuildsTheTreeAndStartsTheScheduler) {
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 2, backupDir.string());
        // A DVR without a backup folder is not enabled. It still has its node in the tree and its
        // task entry, but no database is opened for it.
        AddDvr(c, 1, "Yard", 1, "");
    });
    data.SetAutoLogin("Site");
    TFORM_Main& w = Open();

    EXPECT_TRUE(fs::exists(backupDir / "Gate" / "filesta.bdb"));
    EXPECT_EQ(w.dvrOpen()[0], 1);
    EXPECT_EQ(w.dvrOpen()[1], 0);
    ASSERT_EQ(w.TREEVIEW_Main->topLevelItemCount(), 2);
    EXPECT_EQ(w.TREEVIEW_Main->topLevelItem(0)->text(0), "[01] Gate");
    EXPECT_EQ(w.TREEVIEW_Main->topLevelItem(1)->text(0), "[02] Yard");
    ASSERT_EQ(w.TREEVIEW_Main->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(w.TREEVIEW_Main->topLevelItem(0)->child(1)->text(0), "[002] Camera 2");
    ASSERT_EQ(w.taskInfo().size(), 2u);
    EXPECT_EQ(w.taskInfo()[1].dvrNumber, 2);
    EXPECT_EQ(w.taskInfo()[1].dvrName, "[02] Yard");

    ASSERT_NE(w.taskCenter(), nullptr);
    EXPECT_EQ(w.taskCenter()->maxTask, 4) << "an empty BACKUP_MAX_TASK";
    EXPECT_EQ(w.taskCenter()->globalBandwidth, 0) << "an empty BACKUP_BW";
    EXPECT_EQ(fs::path(schedulerPath), data.root / "Site" / "server.xml");
    EXPECT_TRUE(w.TimerEnabled(fennick::kTimerHDInfo));
    EXPECT_EQ(w.windowTitle(), "Fennick");
    EXPECT_EQ(autostart.ReadExec(), "\"/opt/velmora/bin/fennick\"") << "the auto-login profile's Run entry";
    EXPECT_TRUE(fs::exists(data.root / "Site" / "FKLog.mdb")) << "the profile's own program log";
    EXPECT_TRUE(boxes.boxes.empty()) << ::testing::PrintToString(boxes.boxes);
}

TEST_F(MainWindowTest, TheRunEntryIsOnlyForTheAutoLoginProfile) {
    for (const char* named : {"Other", ""}) {
        SCOPED_TRACE(named);
        // An entry is there beforehand, so its absence afterwards shows that the start removed it,
        // not just that none was written.
        ASSERT_TRUE(autostart.Write("/opt/fennick"));
        Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 1, backupDir.string()); });
        if (*named) data.SetAutoLogin(named);
        Open();
        EXPECT_FALSE(autostart.Present());
        // The window still points at `config`, which the next round's Profile replaces, so the
        // window must go first.
        window.reset();
    }
}

TEST_F(MainWindowTest, ClosingAsksAndYesStopsTheTimersTheSchedulerAndTheRunEntry) {
    Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 1, backupDir.string()); });
    data.SetAutoLogin("Site");
    TFORM_Main& w = Open();
    ASSERT_TRUE(autostart.Present());

    // The answer must be queued before close(), which returns only after the question has been
    // answered. `boxes.boxes` collects the texts of the boxes shown, so the whole list can be
    // compared.
    boxes.scripts.push_back(Press(QMessageBox::No));
    w.close();
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Quit: Are you sure ?"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(w.taskCenter(), nullptr);

    boxes.scripts.push_back(Press(QMessageBox::Yes));
    w.close();
    // Closing does not destroy the window, as `window` still owns it, so its scheduler and timers
    // can be inspected afterwards.
    EXPECT_TRUE(closed);
    EXPECT_EQ(w.taskCenter(), nullptr);
    for (UINT_PTR timer : {fennick::kTimerHDInfo, fennick::kTimer1, fennick::kTimer2}) {
        EXPECT_FALSE(w.TimerEnabled(timer)) << timer;
    }
    EXPECT_FALSE(autostart.Present()) << "gone after close";
}

TEST_F(MainWindowTest, AProfileWithoutDvrsClosesWithoutTheQuestion) {
    Profile([](CMS_CONFIG&) {});
    Open();
    // The window closes by itself after the box, so the flag has to be waited for. The exact list
    // below then shows that "Are you sure ?" was not asked.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return closed; }));
    EXPECT_EQ(boxes.boxes,
              (std::vector<std::string>{"Fennick: No DVR.\n Setup DVR server first\n\n Press OK to close window."}));
    EXPECT_EQ(window->taskCenter(), nullptr);
}

TEST_F(MainWindowTest, AnUnusableBackupFolderStopsThatDvrAndTheOthersGoOn) {
    Profile([&](CMS_CONFIG& c) {
        // Neither level of this path exists, so a start that created missing folders would leave
        // "unmounted" behind for the check below to find.
        AddDvr(c, 0, "Gate", 1, (backupDir / "unmounted" / "disk").string());
        AddDvr(c, 1, "Yard", 1, backupDir.string());
        // With an empty name the DVR's folder would be the backup folder itself, and filesta.bdb
        // would lie directly in it, beside "Yard".
        AddDvr(c, 2, "", 1, backupDir.string());
    });
    TFORM_Main& w = Open();
    EXPECT_EQ(boxes.boxes,
              (std::vector<std::string>{
                  "Fennick: Because database could not be created or repaired.\n Program will stop server Gate backup.",
                  "Fennick: Because database could not be created or repaired.\n Program will stop server  backup."}));
    EXPECT_FALSE(fs::exists(backupDir / "unmounted")) << "a missing backup folder is never made";
    EXPECT_FALSE(fs::exists(backupDir / "filesta.bdb")) << "an empty name names no folder";
    EXPECT_EQ(w.dvrOpen()[1], 1);
    // Read again into a fresh object, so the check is on server.xml and not on the window's copy.
    // Both failed DVRs have lost their enable flag in the file too, while the one between them
    // keeps "1".
    auto stored = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml((data.root / "Site" / "server.xml").string(), stored.get()), cms::ServerLoad::Read);
    EXPECT_EQ(stored->BACKUP_SCHEDULE[0].BACKUP_ENABLE, "");
    EXPECT_EQ(stored->BACKUP_SCHEDULE[1].BACKUP_ENABLE, "1");
    EXPECT_EQ(stored->BACKUP_SCHEDULE[2].BACKUP_ENABLE, "");
}

TEST_F(MainWindowTest, ViewModeRunsNoSchedulerNoDiskTimerAndNoRunEntry) {
    Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 1, backupDir.string()); });
    data.SetAutoLogin("");
    // Written beforehand, so the test can tell an entry left alone from one that was never there,
    // both after the start and after closing.
    ASSERT_TRUE(autostart.Write("/opt/fennick"));
    TFORM_Main& w = Open(0, (backupDir / "Gate" / "filesta.bdb").string());
    EXPECT_EQ(w.taskCenter(), nullptr);
    EXPECT_FALSE(w.TimerEnabled(fennick::kTimerHDInfo));
    EXPECT_EQ(w.windowTitle(), "Backup Information Tool");
    EXPECT_FALSE(w.PANEL_TaskInfo->isVisible());
    EXPECT_TRUE(autostart.Present()) << "view mode leaves the Run entry alone";
    boxes.scripts.push_back(Press(QMessageBox::Yes));
    w.close();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(autostart.Present());
}

TEST_F(MainWindowTest, OneRowPerFileSystemAndAnEmptyRowWithoutEnabledDvrs) {
    AddDisk(backupDir, "/srv/a", 50000);
    // Another folder with another number but the same drive name, so the two must share one alarm
    // entry and one row in the list.
    AddDisk(otherDir, "/srv/a", 50000);
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        AddDvr(c, 1, "Yard", 1, otherDir.string());
    });
    TFORM_Main& w = Open();
    Tick();
    ASSERT_EQ(w.driveAlarm().size(), 1u);
    EXPECT_EQ(w.STRINGGRID_HDInfo->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "/srv/a");
    // Half of the 100000 MB is free, so used and free both read 50000 MB and the share is 50.00 %
    // either way.
    EXPECT_EQ(Cell(0, 1), "100000 MB");
    EXPECT_EQ(Cell(0, 2), "50000 MB");
    EXPECT_EQ(Cell(0, 3), "50000 MB");
    EXPECT_EQ(Cell(0, 4), "50.00 %");
    EXPECT_EQ(Cell(0, 5), "OK");
    window.reset();

    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, "");
        AddDvr(c, 1, "Yard", 1, "");
    });
    Open();
    Tick();
    EXPECT_EQ(window->driveAlarm().size(), 0u);
    EXPECT_EQ(window->STRINGGRID_HDInfo->rowCount(), 1) << "one empty data row under the header";
}

TEST_F(MainWindowTest, TheDiskAlarmSoundsEveryTickButOpensOneBox) {
    // 1999 is just under the limit of 2000 MB that holds when the profile sets no alarm size; the
    // second drive starts well above it.
    AddDisk(backupDir, "/srv/a", 1999);
    AddDisk(otherDir, "/srv/b", 50000);
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        AddDvr(c, 1, "Yard", 1, otherDir.string());
        c.BACKUP_GLOBAL.ALARM_AUDIO_ENABLE = "1";
        c.BACKUP_GLOBAL.ALARM_AUDIO_FILE = "/sounds/alarm.wav";
    });
    TFORM_Main& w = Open();
    const std::string alarm = "Alarm warning. Disk size < 2000 MB";
    std::vector<std::string> seenInside;
    // The script runs inside the Tick further down, while the alarm box is open, so the ticks it
    // makes itself are nested in that one. The sound count grows 1, 2, 4: one drive, the same
    // drive again, then both.
    boxes.scripts.push_back(Act(
        [&](QDialog& box) {
            seenInside.push_back(box.findChild<QLabel*>("LABEL_Message")->text().toStdString());
            EXPECT_EQ(w.diskAlarmBox(), &box);
            EXPECT_EQ(played.size(), 1u);
            // The timer goes on under the box: the sound again, no second
            // box, and a second drive falling gets its state and sound.
            Tick();
            EXPECT_EQ(played.size(), 2u);
            SetFree(otherDir, 10);
            Tick();
            EXPECT_EQ(played.size(), 4u) << "both drives sound";
            EXPECT_EQ(Cell(1, 5), alarm);
            EXPECT_EQ(w.driveAlarm().entries()[1].state, "2");
        },
        QDialog::Accepted));
    Tick();
    EXPECT_EQ(seenInside, (std::vector<std::string>{alarm}));
    EXPECT_EQ(boxes.dialogs, (std::vector<std::string>{"FORM_AlarmMessage"})) << "one box";
    EXPECT_EQ(w.diskAlarmBox(), nullptr);
    EXPECT_EQ(played.front(), "/sounds/alarm.wav");
    EXPECT_EQ(Cell(0, 5), alarm);

    // Exactly 2000 is no longer below the limit, so the alarm ends at the limit itself.
    SetFree(backupDir, 2000);
    played.clear();
    Tick();
    EXPECT_EQ(Cell(0, 5), "OK") << "space is back";
    EXPECT_EQ(played.size(), 1u) << "only the other drive still sounds";
    // The second drive is still low, but its alarm was already raised under the first box, so no
    // further box opens for it.
    EXPECT_EQ(boxes.dialogs.size(), 1u);
}

TEST_F(MainWindowTest, WithTheAlarmOffARaisedDriveShowsOkAndWithoutSoundDeviceOnlyTheBox) {
    AddDisk(backupDir, "/srv/a", 10);
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        c.BACKUP_GLOBAL.ALARM_AUDIO_ENABLE = "0";
    });
    TFORM_Main& w = Open();
    // Set by hand to the state a raised alarm leaves, as the timer raises none while the alarm is
    // switched off.
    w.driveAlarm().entries()[0].state = "2";
    Tick();
    EXPECT_EQ(Cell(0, 5), "OK");
    EXPECT_TRUE(boxes.dialogs.empty());
    EXPECT_EQ(w.driveAlarm().entries()[0].state, "2") << "the timer alone never clears it";
    window.reset();

    soundDevice = false;
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        c.BACKUP_GLOBAL.ALARM_AUDIO_ENABLE = "1";
        // This size takes the place of 2000 both as the limit and in the message. 10 MB free is
        // under it, so the box opens, though nothing is played.
        c.BACKUP_GLOBAL.ALARM_AUDIO_ALARM_SIZE = "500";
    });
    Open();
    boxes.scripts.push_back(Press(QDialog::Accepted));
    Tick();
    EXPECT_EQ(Cell(0, 5), "Alarm warning. Disk size < 500 MB");
    EXPECT_EQ(boxes.dialogs.size(), 1u);
    EXPECT_TRUE(played.empty());
}

TEST_F(MainWindowTest, TheOptionCommandsLogTheirEntryAndHandOnWhatOkSet) {
    Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 1, backupDir.string()); });
    TFORM_Main& w = Open();
    std::vector<int> logged;
    // Codes are grouped by hundreds: 6310 / 100 is 63 and is kept, while 6221 / 100 is 62 and is
    // left out.
    QObject::connect(&w, &TFORM_Main::MessageHandled, [&](UINT message, WPARAM code, LPARAM) {
        // The scheduler's own reports (its disk check at start) pass here too.
        if (message == WM_USER + 6 && code / 100 == 63) logged.push_back(static_cast<int>(code));
    });

    // Cancel changes nothing, but its entry line is logged.
    boxes.scripts.push_back(Press(QDialog::Rejected));
    w.BandwidthSetup1->trigger();
    boxes.scripts.push_back(Press(QDialog::Rejected));
    w.GCSetup1->trigger();
    boxes.scripts.push_back(Press(QDialog::Rejected));
    w.AlarmSetup1->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(logged, (std::vector<int>{6310, 6320, 6330}));
    EXPECT_EQ(w.taskCenter()->maxTask, 4);

    // OK with new figures reaches the scheduler and server.xml.
    boxes.scripts.push_back([](QDialog& d) {
        // The cast to a reference throws if another dialog opens, so the script cannot type into
        // the wrong one. selectAll makes the keys replace the old figure instead of adding to it.
        auto& dialog = dynamic_cast<fennick::TFORM_Bandwidth&>(d);
        dialog.EDIT_MaxTask->selectAll();
        QTest::keyClicks(dialog.EDIT_MaxTask, "2");
        dialog.EDIT_BandWidth->selectAll();
        QTest::keyClicks(dialog.EDIT_BandWidth, "300");
        QTest::mouseClick(dialog.BUTTON_OK, Qt::LeftButton);
        return dialog.result();
    });
    w.BandwidthSetup1->trigger();
    EXPECT_EQ(w.taskCenter()->maxTask, 2);
    // The dialog's 300 reaches the scheduler times 1000, while server.xml keeps the 300 as typed.
    EXPECT_EQ(w.taskCenter()->globalBandwidth, 300000);

    boxes.scripts.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<fennick::TFORM_GC&>(d);
        // A click toggles, so it is made only when the box is unticked. It is aimed at (6, 6) to
        // hit the indicator, as the middle of a wide checkbox can lie beyond its text, where a
        // click does nothing.
        if (!dialog.CHECKBOX_GC->isChecked()) QTest::mouseClick(dialog.CHECKBOX_GC, Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(dialog.BUTTON_OK, Qt::LeftButton);
        return dialog.result();
    });
    w.GCSetup1->trigger();
    EXPECT_EQ(w.taskCenter()->gcEnable, 1);
    EXPECT_EQ(w.taskCenter()->gcStartSize, w.gcStartSize());

    auto stored = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml((data.root / "Site" / "server.xml").string(), stored.get()), cms::ServerLoad::Read);
    EXPECT_EQ(stored->BACKUP_GLOBAL.BACKUP_MAX_TASK, "2");
    EXPECT_EQ(stored->BACKUP_GLOBAL.BACKUP_BW, "300");
    EXPECT_EQ(stored->BACKUP_GLOBAL.GC_ENABLE, "1");
}

}  // namespace
