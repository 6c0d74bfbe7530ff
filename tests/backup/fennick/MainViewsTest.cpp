// fennick's main window on the offscreen platform: the status codes in its
// logs, the task list's commands, the file view, view mode's files, the
// auto-login setting and the DVRs' checks against simulated DVRs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>

#include <chrono>
#include <fstream>

#include "DvrServer.h"
#include "FennickTestSupport.h"
#include "backup/console/TFORM_AutoLogin.h"
#include "backup/console/TFORM_Main.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/engine/EngineMessages.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "platform/Clock.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace fennick_test;
using fennick::TFORM_Main;

namespace {

// A test normally calls Profile to write the settings, Open to build the window on injected
// services, then posts codes or triggers actions and reads the widgets. Time comes from a manual
// clock, boxes and dialogs are answered through `boxes`, and files to open are only recorded.
class MainViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backupDir = fs::path(velmora::test::MakeTempDir("backup"));
        data.MakeCmsLog();
    }

    // Loads the settings back from server.xml, so the window gets values that have been through
    // the file. It replaces `config`, to which an open window holds a raw pointer, so it has to
    // run before Open.
    void Profile(const std::function<void(CMS_CONFIG&)>& edit) {
        data.AddProfile("Site", "", "", edit);
        config = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml((data.root / "Site" / "server.xml").string(), config.get()), cms::ServerLoad::Read);
    }

    // `config` must be set first, as its pointer is handed to the window. Mode 1 opens the profile
    // "Site"; any other mode gets an empty profile name. The returned reference lasts as long as
    // `window` holds this object.
    TFORM_Main& Open(int programMode = 1, const std::string& startFile = {}) {
        fennick::MainServices services;
        services.data = &module;
        services.clock = &clock;
        services.autostart = &autostart;
        services.programPath = "/opt/velmora/bin/fennick";
        services.disk = [](const fs::path&) { return std::optional<fennick::DiskFigures>(); };
        services.hasSoundDevice = [] { return false; };
        services.playAlarm = [](const std::string&) {};
        services.openWithDesktop = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        // Hands out the queued choices in order, one per call. With the queue empty it returns
        // nothing, which stands for a cancelled file dialog.
        services.chooseFile = [this](QWidget*) -> std::optional<std::string> {
            if (choices.empty()) return std::nullopt;
            std::optional<std::string> next = choices.front();
            choices.erase(choices.begin());
            return next;
        };
        services.scheduler = [this](backup::CTaskThreadCenter::OwnerHandler owner, const std::string& path,
                                    double bandwidth, int maxTasks) {
            return std::make_unique<backup::CTaskThreadCenter>(
                std::move(owner), path, bandwidth, maxTasks, module,
                [](const std::string&, const std::string&) { return false; },
                backup::EngineClock(clock, backup::EngineClock::Following(clock, 39000.0)));
        };
        window = std::make_unique<TFORM_Main>(nullptr, false, data.root, programMode == 1 ? "Site" : "", programMode,
                                              startFile, config.get(), services);
        window->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        return *window;
    }

    // PostToSelf only queues the message; the event rounds deliver it, so the logs can be read
    // once this returns. The meaning of `value` depends on the code: for 6430 a zero-based DVR
    // index, for 6221 a number of files.
    void Post(int code, int value) {
        window->PostToSelf(backup::kMsgStatus, static_cast<WPARAM>(code), value);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    static std::string Cell(QTableWidget* grid, int row, int column) {
        QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }
    std::string LastLine(QTableWidget* grid, int column) const {
        return grid->rowCount() ? Cell(grid, grid->rowCount() - 1, column) : std::string();
    }

    // Adds listed files of camera 0 on `date` to DVR 0's open database.
    void AddFiles(const std::string& date, const std::vector<std::pair<std::string, int>>& files, bool newDate) {
        // `date` is cut at positions 0, 5 and 8, so it must be written like 2024-03-09, which
        // becomes "2024/03/09 00:00:00".
        const DATE day = *backup::ParseDbTime(date.substr(0, 4) + "/" + date.substr(5, 2) + "/" + date.substr(8, 2) +
                                              " 00:00:00");
        // `minute` counts from midnight and a DATE counts days, so 60 adds 60 / 1440 = 1/24 of a
        // day, which is 01:00.
        for (const auto& [name, minute] : files) {
            backup::sql::ListedFile f{date, day + minute / 1440.0, name, 1000000, 60};
            ASSERT_EQ(module.ExecuteSQL(0, backup::sql::InsertListedFile(0, f)), 0);
        }
        // The day's statistics are a row of their own: the first files of a date insert it, later
        // ones add to it. The caller must say which case holds, since nothing here looks it up.
        if (newDate) {
            ASSERT_EQ(module.ExecuteSQL(0, backup::sql::InsertDateStatistics(0, date, std::int64_t(files.size()),
                                                                             double(files.size()))), 0);
        } else {
            ASSERT_EQ(module.ExecuteSQL(0, backup::sql::AddListedToDate(0, date, std::int64_t(files.size()),
                                                                        double(files.size()))), 0);
        }
    }

    DataRoot data;
    fs::path backupDir;
    platform::ManualClock clock;
    platform::Autostart autostart{"Fennick", data.root.parent_path() / "autostart"};
    backup::TFORM_ADODataSetCenter module;
    Boxes boxes;
    std::vector<std::string> opened;
    std::vector<std::string> choices;
    std::unique_ptr<CMS_CONFIG> config;
    // Declared last so that it is destroyed first: the window holds pointers to `config`,
    // `module`, `clock` and `autostart`, which must outlive it.
    std::unique_ptr<TFORM_Main> window;
};

TEST_F(MainViewsTest, StatusCodesFillTheLogsWithinTheirLimits) {
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        AddDvr(c, 1, "Yard", 1, backupDir.string());
        AddDvr(c, 2, "Dock", 1, backupDir.string());
    });
    TFORM_Main& w = Open();
    // Opening the window may log lines of its own, so the expected numbers are counted from here.
    // After 101 more lines the last is before + 101, and the 100 rows kept start at before + 2.
    const int before = w.systemLogCount();
    for (int i = 0; i < 101; ++i) w.PostToSelf(backup::kMsgStatus, 6430, 1);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QTableWidget* log = w.STRINGGRID_SystemLog;
    ASSERT_EQ(log->rowCount(), 100) << "the 101st line drops the first";
    EXPECT_EQ(Cell(log, 0, 0), std::to_string(before + 2));
    EXPECT_EQ(Cell(log, 99, 0), std::to_string(before + 101));
    EXPECT_EQ(Cell(log, 99, 2), "DVR [02] Yard backup suspend");

    for (int i = 0; i < 2001; ++i) w.AddConnectLog("m" + std::to_string(i), 0, 3);
    QTableWidget* connections = w.STRINGGRID_ConnectLog;
    ASSERT_EQ(connections->rowCount(), 2000);
    EXPECT_EQ(Cell(connections, 0, 0), "2");
    EXPECT_EQ(Cell(connections, 1999, 0), "2001");
    EXPECT_EQ(Cell(connections, 1999, 2), "[01] Gate");
    EXPECT_EQ(Cell(connections, 1999, 3), "4");

    Post(6221, 500);
    EXPECT_EQ(LastLine(log, 2), "GC Delete 500 Files");
    Post(6320, 0);
    EXPECT_EQ(LastLine(log, 2), "Enter recycle setup");

    // Out of range, a suspended DVR's start, a download code without a task.
    const int lines = w.systemLogCount();
    const int connects = w.connectLogCount();
    Post(6430, 3);
    Post(6430, -1);
    w.taskCenter()->SetSuspend(0, 1);
    Post(6410, 0);
    Post(6420, 0);
    Post(6110, 1);
    Post(6140, 2);
    EXPECT_EQ(w.systemLogCount(), lines);
    EXPECT_EQ(w.connectLogCount(), connects);
    Post(6430, 0);
    EXPECT_EQ(LastLine(log, 2), "DVR [01] Gate backup suspend") << "the suspend itself is logged";

    // The program log took the same codes.
    const std::vector<std::string> events = [&] {
        std::vector<std::string> e;
        SQLite::Database db((data.root / "Site" / "FKLog.mdb").string(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT param1, param2, param3, param4, value2 FROM backupevent ORDER BY id");
        while (q.executeStep()) {
            std::string code;
            for (int i = 0; i < 4; ++i) code += std::to_string(q.getColumn(i).getInt());
            e.push_back(code + " " + std::to_string(q.getColumn(4).getInt()));
        }
        return e;
    }();
    EXPECT_NE(std::find(events.begin(), events.end(), "6221 500"), events.end());
}

TEST_F(MainViewsTest, ResumeAllReArmsEveryConnectedDvrWithoutATask) {
    Profile([&](CMS_CONFIG& c) {
        AddDvr(c, 0, "Gate", 1, backupDir.string());
        AddDvr(c, 1, "Yard", 1, backupDir.string());
        // Neither enabled, for want of a backup folder, nor marked connected below, so it must not
        // get a resume line.
        AddDvr(c, 2, "Off", 1, "");
    });
    TFORM_Main& w = Open();
    // No DVR answers here: mark two of them connected as a check would.
    config->BACKUP_SCHEDULE[0].connectState = "OK";
    config->BACKUP_SCHEDULE[1].connectState = "OK";
    // The window reads the same CMS_CONFIG object, so the states set above count for it at once.
    // Suspending only index 1 gives the command one suspended and one running DVR.
    w.taskCenter()->SetSuspend(1, 1);
    const int lines = w.systemLogCount();
    w.MENUITEM_ResumeAll->trigger();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(w.systemLogCount(), lines + 2) << "suspended or not, each is resumed and reported";
    EXPECT_EQ(LastLine(w.STRINGGRID_SystemLog, 2), "DVR [02] Yard backup resume");
    EXPECT_EQ(w.taskCenter()->IsSuspend(1), 0);

    // The task list's menu on DVR 3 (not enabled): both items off.
    w.STRINGGRID_TaskList->setRowCount(3);
    w.STRINGGRID_TaskList->setCurrentCell(2, 0);
    w.POPUPMENU_TaskStatePopup();
    EXPECT_FALSE(w.POPUPMENU_TaskState->actions()[0]->isEnabled());
    EXPECT_FALSE(w.POPUPMENU_TaskState->actions()[1]->isEnabled());
    w.STRINGGRID_TaskList->setCurrentCell(0, 0);
    w.POPUPMENU_TaskStatePopup();
    EXPECT_FALSE(w.POPUPMENU_TaskState->actions()[0]->isEnabled());
    EXPECT_TRUE(w.POPUPMENU_TaskState->actions()[1]->isEnabled()) << "connected, no task";
}

TEST_F(MainViewsTest, TheDvrPageSumsItsCamerasAndTheDatePageKeepsTheSelectedFile) {
    Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 2, backupDir.string()); });
    TFORM_Main& w = Open();
    AddFiles("2024-03-09", {{"b.drv", 60}, {"c.drv", 120}, {"d.drv", 180}}, true);
    // AddFiles fills only the file list and the day's figures; the DVR page sums the cameras'
    // figures, which need an update of their own.
    ASSERT_EQ(module.ExecuteSQL(0, backup::sql::AddListedToCamera(0, 3, 3.0)), 0);
    w.RefreshDateNodes(0);
    QTreeWidgetItem* dvr = w.TREEVIEW_Main->topLevelItem(0);
    ASSERT_EQ(dvr->child(0)->childCount(), 1) << "a new day became a node";

    w.TREEVIEW_Main->setCurrentItem(dvr);
    EXPECT_EQ(w.PAGECONTROL_BackupInfo->currentIndex(), 0);
    // Two cameras fill rows 0 and 1, so the total is row 2. Three files are listed and none is
    // downloaded, hence 0.00 %, "0 / 3" and a second slice that takes the full 100.
    EXPECT_EQ(Cell(w.STRINGGRID_Camerainfo, 0, 2), "3");
    EXPECT_EQ(Cell(w.STRINGGRID_Camerainfo, 2, 0), "Total");
    EXPECT_EQ(Cell(w.STRINGGRID_Camerainfo, 2, 14), "0.00 %");
    EXPECT_EQ(w.LABEL_BackupFiles->text(), "0 / 3");
    ASSERT_EQ(w.pieSeries()->count(), 2);
    EXPECT_EQ(w.pieSeries()->slices()[1]->value(), 100);

    QTreeWidgetItem* day = dvr->child(0)->child(0);
    w.TREEVIEW_Main->setCurrentItem(day);
    EXPECT_EQ(w.PAGECONTROL_BackupInfo->currentIndex(), 2);
    EXPECT_EQ(w.selectedDate(), "2024-03-09");
    EXPECT_EQ(Cell(w.STRINGGRID_datestatic, 0, 1), "3");
    QAbstractItemModel* files = w.DBGrid1->model();
    ASSERT_EQ(files->rowCount(), 3);
    w.DBGrid1->setCurrentIndex(files->index(1, 0));  // c.drv

    // An earlier file listed meanwhile: the same file stays selected.
    AddFiles("2024-03-09", {{"a.drv", 0}}, false);
    // a.drv at 00:00 goes to the top and moves c.drv from row 1 to row 2. A view that kept the row
    // number would now stand on b.drv.
    w.RefreshSelectionView();
    ASSERT_EQ(files->rowCount(), 4);
    const int name = backup::TreeviewModel::ColumnOf("Filename");
    EXPECT_EQ(files->index(w.DBGrid1->currentIndex().row(), name).data().toString(), "c.drv");

    // The wheel turned towards the operator moves one row down.
    QWheelEvent towards(QPointF(5, 5), w.DBGrid1->viewport()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the new row can be read at once. One
    // wheel notch is 120 units, and -120 moves from c.drv to d.drv.
    QCoreApplication::sendEvent(w.DBGrid1->viewport(), &towards);
    EXPECT_EQ(files->index(w.DBGrid1->currentIndex().row(), name).data().toString(), "d.drv");
    // 240 is two notches in one event, yet the selection moves by a single row: from d.drv to
    // c.drv, not on to b.drv.
    QWheelEvent away(QPointF(5, 5), w.DBGrid1->viewport()->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 240),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.DBGrid1->viewport(), &away);
    EXPECT_EQ(files->index(w.DBGrid1->currentIndex().row(), name).data().toString(), "c.drv") << "one row, not two";

    // A file not downloaded opens nothing.
    w.OpenFile1Click();
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainViewsTest, ViewModeTakesTheCaptionFromTheFileAndRefusesOtherFiles) {
    // A database of a DVR named "Lobby", under a name of its own.
    {
        backup::TFORM_ADODataSetCenter maker;
        ASSERT_EQ(maker.OpenDvrDatabase(0, backupDir / "Lobby" / "filesta.bdb"), 100);
        ASSERT_EQ(maker.ExecuteSQL(0, backup::sql::SetBasicInfo("DvrName", "Lobby")), 0);
        maker.CloseDvrDatabase(0);
    }
    // Neither the copy's file name nor its folder contains "Lobby", so the caption can only come
    // from the DvrName stored in the database.
    fs::copy_file(backupDir / "Lobby" / "filesta.bdb", backupDir / "fennick x.bdb");
    std::ofstream(backupDir / "other.bdb") << "x";
    config = std::make_unique<CMS_CONFIG>();
    TFORM_Main& w = Open(0, (backupDir / "fennick x.bdb").string());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(w.TREEVIEW_Main->topLevelItemCount(), 1);
    EXPECT_EQ(w.TREEVIEW_Main->topLevelItem(0)->text(0), "[01] Lobby") << "the command line's file of any name";

    // Only one choice is queued: once the wrong file has been refused, the next request for a file
    // finds the queue empty and counts as Cancel.
    choices = {(backupDir / "other.bdb").string()};
    w.SelectFileList();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Fennick: wrong file type");
    EXPECT_EQ(w.TREEVIEW_Main->topLevelItem(0)->text(0), "[01] Lobby") << "nothing opened or changed";
    EXPECT_FALSE(w.PAGECONTROL_BackupInfo->isEnabled()) << "Cancel after the box leaves the pages disabled";
}

TEST_F(MainViewsTest, AutoLoginTickAndUntick) {
    Profile([&](CMS_CONFIG& c) { AddDvr(c, 0, "Gate", 1, backupDir.string()); });
    TFORM_Main& w = Open();
    // Tick comes first because untick has to remove what that round left. Each round must change
    // three things together: the stored auto-login item, the autostart entry and the window's own
    // flag.
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick);
        boxes.scripts.push_back(Act([tick](QDialog& d) {
            d.findChild<QCheckBox*>("CHECKBOX_AutoLogin")->setChecked(tick);
        }, QDialog::Accepted));
        w.AutoLogin1->trigger();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(data.HasAutoLoginItem(), tick);
        EXPECT_EQ(autostart.Present(), tick);
        EXPECT_EQ(w.IsAutoLoginEnabled(), tick);
    }
    EXPECT_EQ(LastLine(w.STRINGGRID_SystemLog, 2), "Enter auto-login setup");
}

// --- the checks against simulated DVRs ---------------------------------------------------------

class CheckTest : public MainViewsTest {
protected:
    // Starts a simulated DVR that by default passes the check, with version 7.43 and the 4
    // channels that Point configures. `edit` changes the state before the server is built. EXPECT
    // is used because ASSERT cannot stand in a function that returns a value.
    dvrsim::DvrServer& Dvr(const std::function<void(dvrsim::DeviceState&)>& edit = {}) {
        dvrsim::DeviceState state;
        state.channels = 4;
        state.apiVersion = "7.43";
        if (edit) edit(state);
        servers.push_back(std::make_unique<dvrsim::DvrServer>(state));
        EXPECT_TRUE(servers.back()->Start());
        return *servers.back();
    }
    void Point(CMS_CONFIG& c, int slot, int port, const std::string& password = "admin") {
        AddDvr(c, slot, "D" + std::to_string(slot + 1), 4, backupDir.string());
        c.DVR[static_cast<std::size_t>(slot)].PORT = port;
        c.DVR[static_cast<std::size_t>(slot)].USER_PASSWD = password;
    }

    // Held by pointer so that the references Dvr returns stay valid while the vector grows.
    std::vector<std::unique_ptr<dvrsim::DvrServer>> servers;
};

TEST_F(CheckTest, EachDvrGetsItsImageAndStateAndACameraChangeStopsOnlyThatDvr) {
    struct Case {
        const char* name;
        int image;
        const char* state;
    };
    std::vector<Case> cases;
    std::vector<int> ports;
    // Keeps `cases` and `ports` in step, the index being the DVR's slot. Each Dvr() call is
    // followed by its add before the next one, so `servers` has the same order, without the closed
    // port at the end.
    auto add = [&](const char* name, int image, const char* state, int port) {
        cases.push_back({name, image, state});
        ports.push_back(port);
    };
    add("7.43", 0, "OK", Dvr().Port());
    add("1.2", 1, "FAIL", Dvr([](auto& s) { s.apiVersion = "1.2"; }).Port());
    // A comparison as text would put "10.0" before "7.43", so this case needs the version compared
    // by number.
    add("10.0", 0, "OK", Dvr([](auto& s) { s.apiVersion = "10.0"; }).Port());
    add("8 channels for 4 cameras", 1, "FAIL", Dvr([](auto& s) { s.channels = 8; }).Port());
    // Never answers: its client gives up after its 3 s, and every other DVR
    // must have been asked before that.
    dvrsim::DvrServer& silent = Dvr();
    silent.AddFault(dvrsim::Fault{.pathPrefix = "/qaxil/info/productinfo.php", .hold = true});
    add("no answer", 7, "FAIL", silent.Port());
    dvrsim::DvrServer& refused = Dvr();
    add("wrong password", 5, "FAIL", refused.Port());
    dvrsim::DvrServer& missing = Dvr();
    missing.AddFault(dvrsim::Fault{.pathPrefix = "/qaxil/info/productinfo.php", .status = 404});
    add("404", 2, "FAIL", missing.Port());
    dvrsim::DvrServer& broken = Dvr();
    broken.AddFault(dvrsim::Fault{.pathPrefix = "/qaxil/info/productinfo.php", .status = 500});
    add("500", 6, "FAIL", broken.Port());
    dvrsim::DvrServer& slow = Dvr();
    // 4000 ms is longer than the client's 3 s, so a late answer must end like no answer at all,
    // with image 7.
    slow.AddFault(dvrsim::Fault{.pathPrefix = "/qaxil/info/productinfo.php",
                                .delayBeforeHeaders = std::chrono::milliseconds(4000)});
    add("4 s before the headers", 7, "FAIL", slow.Port());
    dvrsim::DvrServer& stalled = Dvr();
    // The answer begins and then stops after 10 bytes, so the time limit must also hold while the
    // body is being read.
    stalled.AddFault(dvrsim::Fault{.pathPrefix = "/qaxil/info/productinfo.php", .stallAfterBytes = 10});
    add("a stall after the headers", 7, "FAIL", stalled.Port());
    // A server is started and stopped just to learn a port on which nothing listens any more.
    const int closedPort = [] {
        dvrsim::DvrServer gone{dvrsim::DeviceState{}};
        gone.Start();
        const int port = gone.Port();
        gone.Stop();
        return port;
    }();
    add("a closed port", 2, "FAIL", closedPort);

    Profile([&](CMS_CONFIG& c) {
        for (std::size_t i = 0; i < ports.size(); ++i)
            Point(c, static_cast<int>(i), ports[i], std::string(cases[i].name) == "wrong password" ? "nope" : "admin");
    });
    TFORM_Main& w = Open();
    // The results are read without waiting, so the checks, even those that run into the time
    // limit, must be finished when Open returns.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(w.DvrImage(static_cast<int>(i)), cases[i].image);
        EXPECT_EQ(config->BACKUP_SCHEDULE[i].connectState, cases[i].state);
    }
    EXPECT_TRUE(w.isVisible()) << "a camera change stops that DVR, not the program";

    // The DVRs are asked at once: one after another, those after the silent
    // one would only be asked once its client had given up.
    // (The last of its requests: the one before it may have been answered
    // with the login challenge.)
    const auto gaveUp = [&] {
        const auto asked = silent.Requests("/qaxil/info/productinfo.php");
        return asked.empty() ? 0 : asked.back().answered;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return gaveUp() != 0; }, 10000)) << "the silent DVR's client never went away";
    for (std::size_t i = 0; i < servers.size(); ++i) {
        // Every request counts, including one repeated after a login challenge: a single one begun
        // after the silent DVR's end would show that the checks ran one by one.
        for (const dvrsim::JournalEntry& asked : servers[i]->Requests("/qaxil/info/productinfo.php")) {
            EXPECT_LT(asked.began, gaveUp()) << "DVR " << i + 1 << " was asked only after the silent one was given up";
        }
    }
    bool changedBox = false;
    // The box is looked up among the top-level widgets because it does not block: it is still
    // showing after Open has returned. Its object name is what justifies the cast to QMessageBox.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "BOX_CamerasChanged" && top->isVisible()) {
            changedBox = static_cast<QMessageBox*>(top)->text().contains("DVR [4] D4  Cameras Changed");
        }
    }
    EXPECT_TRUE(changedBox);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(w.STRINGGRID_SystemLog->findItems("DVR [01] D1 connect okay", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(w.STRINGGRID_SystemLog->findItems("DVR [02] D2 connect fail", Qt::MatchExactly).isEmpty());
}

}  // namespace
