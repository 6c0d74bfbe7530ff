// fennick as the operator uses it: the real program on an X server of the
// test's own, the profile chosen and opened with its password through the
// pointer and the keys, checked by what it shows.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "RecordedFileBody.h"
#include "RecordingStore.h"
#include "backup/data/DateTimeTexts.h"
#include "platform/Autostart.h"
#include "platform/ComDate.h"

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ServerXml.h"
#include "libcms/eventdb/EventDatabase.h"
#include "roads/support/Road.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

using roads::Control;
using roads::Find;

// One simulated DVR of four cameras in the profile "Site" (no password),
// backed up into a folder of the test's own; the root event database the
// main program leaves.
class FennickRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        profile.Add("Gate", dvr);
        ASSERT_TRUE(profile.Write());
        const fs::path serverXml = profile.Folder() / "server.xml";
        auto config = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml(serverXml.string(), config.get()), cms::ServerLoad::Read);
        backup = fs::path(velmora::test::MakeTempDir("backup"));
        config->BACKUP_SCHEDULE[0].BACKUP_ENABLE = "1";
        config->BACKUP_SCHEDULE[0].DIR = backup.string();
        config->BACKUP_SCHEDULE[0].BACKUP_CAM = "01100";
        ASSERT_TRUE(SaveDataToXml(serverXml.string(), config.get()));
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(profile.Folder().parent_path());
        ASSERT_TRUE(opened == cms::OpenOutcome::kCreated || opened == cms::OpenOutcome::kOpened);
    }

    roads::Display x;
    roads::Simulator dvr;
    roads::Profile profile;
    fs::path backup;
};

TEST_F(FennickRoad, AProfileChosenFromTheListOpensTheMainWindowWithItsDvrAndDrive) {
    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    const std::optional<Control> site =
        fennick.Wait(Find("LISTVIEW_Profile").AnyItem().Text("Site").In("FORM_Profile"));
    ASSERT_TRUE(site) << fennick.Describe();
    fennick.Picture("fennick-profile");
    fennick.ClickAt(site->Centre());
    ASSERT_TRUE(fennick.ClickFor(Find("SpeedButton6").In("FORM_Profile"), Find("EDIT_Password"))) << fennick.Describe();

    // The profile has no password: OK on an empty prompt opens it.
    fennick.Key("Return");

    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main")))
        << fennick.Describe();
    EXPECT_TRUE(fs::exists(backup / "Gate" / "filesta.bdb"));
    EXPECT_FALSE(fennick.Get(Find("FORM_Profile").In("FORM_Profile"))) << "the profile window is hidden";

    ASSERT_TRUE(fennick.ClickFor(Find("").Part("").Text("Storage Information").In("FORM_Main"),
                                 Find("STRINGGRID_HDInfo")));
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_HDInfo").Item("0,5"), [](const QString& t) { return t == "OK"; }))
        << fennick.Describe("FORM_Main");
    const std::optional<Control> total = fennick.Get(Find("STRINGGRID_HDInfo").Item("0,1"));
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->text.endsWith(" MB")) << total->text.toStdString();
    fennick.Picture("fennick-storage");

    // Quit: the question, Yes, and the program ends.
    fennick.Key("alt+f");
    ASSERT_TRUE(fennick.Wait(Find("MENUITEM_File1"))) << fennick.Describe();
    fennick.Key("x");
    ASSERT_TRUE(roads::WaitFor([&] {
        if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
        return !fennick.Running();
    })) << "the program ends after the quit";
    EXPECT_EQ(fennick.WaitExit(), 0);
}

// The main window as the operator works with it: the DVR checked and
// backing up, its page with the statistics and pie, the camera's days with
// the area chart, a day's files, the logs, the Action and File menus; then
// the DVR's database alone in view mode.
TEST_F(FennickRoad, TheMainWindowShowsTheDvrsWorkAndViewModeShowsItsDatabase) {
    {
        roads::Program fennick(x, FENNICK_BIN);
        ASSERT_TRUE(fennick.Started());
        const std::optional<Control> site =
            fennick.Wait(Find("LISTVIEW_Profile").AnyItem().Text("Site").In("FORM_Profile"));
        ASSERT_TRUE(site) << fennick.Describe();
        fennick.ClickAt(site->Centre());
        ASSERT_TRUE(fennick.ClickFor(Find("SpeedButton6").In("FORM_Profile"), Find("EDIT_Password")))
            << fennick.Describe();
        fennick.Key("Return");
        ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main")))
            << fennick.Describe();

        // The check passed and the backup runs: the task list names its state.
        ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,1"),
                                     [](const QString& t) { return t == "[01] Gate"; }))
            << fennick.Describe("FORM_Main");
        ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,2"), [](const QString& t) {
            return t == "Transfering" || t == "Wait" || t == "Finished";
        })) << fennick.Describe("FORM_Main");
        fennick.Picture("fennick-tasks");

        // The System Log page through the View menu.
        // (The page's tab bears the same text: the entry is the menu's.)
        ASSERT_TRUE(fennick.ClickFor(Find("").Part("").Text("View").In("FORM_Main"),
                                     Find("MENUITEM_View1").Part("").Text("System Log")))
            << fennick.Describe();
        ASSERT_TRUE(fennick.Click(Find("MENUITEM_View1").Part("").Text("System Log"))) << fennick.Describe();
        ASSERT_TRUE(fennick.Wait(Find("STRINGGRID_SystemLog").AnyItem().Text("DVR [01] Gate connect okay")))
            << fennick.Describe("FORM_Main");

        // The DVR's page: its settings, statistics and pie.
        ASSERT_TRUE(fennick.ClickFor(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate"),
                                     Find("STRINGGRID_Parameter").AnyItem().Text("Target directory")))
            << fennick.Describe("FORM_Main");
        EXPECT_TRUE(fennick.Get(Find("STRINGGRID_Parameter").AnyItem().Text(QString::fromStdString(backup.string()))));
        EXPECT_TRUE(fennick.Get(Find("CHART_IP1")));
        ASSERT_TRUE(fennick.Wait(Find("STRINGGRID_Camerainfo").AnyItem().Text("Total")));
        fennick.Picture("fennick-dvr");

        // A camera's days with the area chart: the DVR's node opened with
        // the arrow key, the first camera below it.
        fennick.Key("Right");
        fennick.Key("Down");
        ASSERT_TRUE(fennick.Wait(Find("CHART_Daysize"))) << fennick.Describe("FORM_Main");
        EXPECT_TRUE(fennick.Get(Find("TREEVIEW_Main").AnyItem().Text("[002] Camera 2")));
        fennick.Picture("fennick-camera");

        // The File menu's log viewer opens over the window and closes again.
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Log Viewer"))) << fennick.Describe();
        ASSERT_TRUE(fennick.Wait(Find("FORM_HistoryLog"))) << fennick.Describe();
        fennick.Key("Escape");
        ASSERT_TRUE(fennick.WaitGone(Find("FORM_HistoryLog"))) << fennick.Describe();

        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
        ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Exit"))) << fennick.Describe();
        ASSERT_TRUE(roads::WaitFor([&] {
            if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
            return !fennick.Running();
        })) << "the program ends after the quit";
    }

    // View mode on the DVR's database: its node, cameras and statistics, and
    // no backup commands.
    roads::Program viewer(x, FENNICK_BIN, {QString::fromStdString((backup / "Gate" / "filesta.bdb").string())});
    ASSERT_TRUE(viewer.Started());
    const std::optional<Control> node = viewer.Wait(Find("TREEVIEW_Main").AnyItem().In("FORM_Main"),
                                                    [](const Control& c) { return c.text.startsWith("[01]"); });
    ASSERT_TRUE(node) << viewer.Describe();
    EXPECT_FALSE(viewer.Get(Find("").Part("").Text("Action").In("FORM_Main")));
    ASSERT_TRUE(viewer.Wait(Find("STRINGGRID_Camerainfo").AnyItem().Text("Total"))) << viewer.Describe("FORM_Main");
    viewer.Picture("fennick-view");
}

// A backup as it runs unattended: fennick started by its start entry opens
// the auto-login profile, checks three DVRs and backs two of them up under
// a cap of 300 KB/s. DVR 1 copies a window of one day once, from 15 s after
// the start on; DVR 2 copies everything every minute; DVR 3's password is
// wrong.
TEST(FennickBackup, TwoDvrsBackUpUnderTheCapAndTheThirdIsDisconnected) {
    if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    roads::Display x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    roads::Simulator once({1, "admin", "2024-03-09", 1, ""});
    roads::Simulator periodic({1, "admin", "2024-03-09", 1, ""});
    roads::Simulator refused({1, "admin", "2024-03-09", 1, ""});
    // Firmware whose recordings the backup engine lists through the time map.
    for (roads::Simulator* dvr : {&once, &periodic, &refused})
        dvr->server().Update([](dvrsim::DeviceState& s) { s.firmware = "4213.00"; });
    roads::Profile profile;
    profile.Add("Once", once);
    profile.Add("Periodic", periodic);
    profile.Add(roads::ProfileDvr{"Refused", refused.Port(), "wrong", 1});
    ASSERT_TRUE(profile.Write());
    const fs::path backup = fs::path(velmora::test::MakeTempDir("backup"));
    const fs::path serverXml = profile.Folder() / "server.xml";
    auto config = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(serverXml.string(), config.get()), cms::ServerLoad::Read);
    const auto started = std::chrono::system_clock::now();
    const DATE startAt = platform::DateFromTimePoint(started + std::chrono::seconds(15));
    config->BACKUP_GLOBAL.BACKUP_BW = "300";
    for (int d = 0; d < 3; ++d) {
        REMOTE_BACKUP_SCHEDULE& s = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
        s.BACKUP_ENABLE = "1";
        s.DIR = backup.string();
        s.BACKUP_CAM = "1";
        Camera_Backup_Setting camera;
        camera.START_DATE_TIME = backup::DateTimeText(d == 0 ? startAt : platform::DateFromTimePoint(started));
        if (d == 0) {
            camera.TASK_TYPE = 0;  // Once, over a window of the day
            camera.TIME_RANGE = 1;
            camera.FROM_DATE_TIME = "2024/3/9 12:00:00";
            camera.TO_DATE_TIME = "2024/3/9 12:30:00";
            // A day before it would look again: the run ends, and stays ended.
            camera.INTERVAL = "1 00:00:00";
        } else {
            camera.TASK_TYPE = 1;  // Periodical
            camera.INTERVAL = "0 00:01:00";
        }
        s.CAMERA_SETTINGS = {camera};
    }
    ASSERT_TRUE(SaveDataToXml(serverXml.string(), config.get()));
    {
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(profile.Folder().parent_path());
        ASSERT_TRUE(opened == cms::OpenOutcome::kCreated || opened == cms::OpenOutcome::kOpened);
        ASSERT_TRUE(root.SetBackupConfig("AutoLogin", profile.name()));
    }
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));

    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Once").In("FORM_Main")))
        << fennick.Describe();

    // Before its start DVR 1 was only asked for its product page.
    if (std::chrono::system_clock::now() < started + std::chrono::seconds(13)) {
        for (const dvrsim::JournalEntry& e : once.server().Requests())
            EXPECT_EQ(e.path, "/qaxil/info/productinfo.php") << "no list before the start";
    }
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("1,2"),
                                 [](const QString& t) { return t == "Transfering"; }))
        << fennick.Describe("FORM_Main") << [&] {
               std::ifstream in(serverXml);
               return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
           }();
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("2,2"),
                                 [](const QString& t) { return t == "Disconnect"; }))
        << fennick.Describe("FORM_Main");
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,2"),
                                 [](const QString& t) { return t == "Finished"; }, std::chrono::seconds(150)))
        << fennick.Describe("FORM_Main");

    // DVR 1's window, byte for byte, in its camera's dated folder.
    std::vector<dvrsim::RecordingFile> window;
    once.server().Update([&](dvrsim::DeviceState& s) {
        for (const dvrsim::RecordingFile& f : dvrsim::RecordingStore(s).Files(0)) {
            const int minute = f.hour * 60 + f.firstMinute;
            if (f.year == 2024 && f.month == 3 && f.day == 9 && minute >= 12 * 60 && minute <= 12 * 60 + 30)
                window.push_back(f);
        }
    });
    ASSERT_FALSE(window.empty());
    const fs::path day = backup / "Once" / "[001] Camera 1" / "2024-03-09";
    std::int64_t bytes = 0;
    for (const dvrsim::RecordingFile& f : window) {
        SCOPED_TRACE(f.Name());
        std::string want;
        once.server().Update([&](dvrsim::DeviceState& s) {
            want = dvrsim::RecordedFileBody(dvrsim::RecordedFileBody::PlanFor(s, f)).All();
        });
        std::ifstream in(day / f.Name(), std::ios::binary);
        ASSERT_TRUE(in) << "downloaded into " << day;
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
        bytes += static_cast<std::int64_t>(got.size());
    }

    // The per-DVR total, the connection log and the program log agree.
    const std::optional<Control> total = fennick.Get(Find("STRINGGRID_Download").Item("0,1"));
    if (total) EXPECT_NEAR(total->text.toDouble(), bytes / 1e6, 0.02);
    std::vector<std::string> logged;
    {
        SQLite::Database log((profile.Folder() / "FKLog.mdb").string(), SQLite::OPEN_READONLY);
        SQLite::Statement q(log, "SELECT value3 FROM backupevent WHERE param1=6 AND param2=1 AND param3=1 AND"
                                 " param4=0 AND server=0 ORDER BY id");
        while (q.executeStep()) logged.push_back(q.getColumn(0).getString());
    }
    ASSERT_EQ(logged.size(), window.size()) << "one 6110 event per file of DVR 1";
    for (std::size_t k = 0; k < window.size(); ++k) EXPECT_EQ(logged[k], " \\2024-03-09\\" + window[k].Name());

    // The rate of both DVRs together, from the moments their whole files
    // appeared: the bytes of the files completed after the first one over
    // the time since, allowing for the file under way at that moment.
    std::vector<std::pair<fs::file_time_type, std::int64_t>> done;
    std::int64_t largest = 0;
    for (const char* dvr : {"Once", "Periodic"}) {
        for (const auto& e : fs::recursive_directory_iterator(backup / dvr)) {
            if (!e.is_regular_file() || e.path().filename().string().rfind("filesta.bdb", 0) == 0) continue;
            done.emplace_back(e.last_write_time(), static_cast<std::int64_t>(e.file_size()));
            largest = std::max<std::int64_t>(largest, static_cast<std::int64_t>(e.file_size()));
        }
    }
    std::sort(done.begin(), done.end());
    ASSERT_GE(done.size(), 3u);
    std::int64_t after = 0;
    for (std::size_t k = 1; k < done.size(); ++k) after += done[k].second;
    const double seconds = std::chrono::duration<double>(done.back().first - done.front().first).count();
    ASSERT_GT(seconds, 5.0);
    const double rate = static_cast<double>(after - largest) / seconds;
    EXPECT_LE(rate, 300000 * 1.05) << after << " bytes in " << seconds << " s";
    fennick.Picture("fennick-backup");
}

}  // namespace

namespace {

// The File menu's two dialogs as the operator uses them after a backup: the
// schedule list opens the DVR's schedule and takes it back with OK; a copy
// the operator lost is found by the files check, retried from its choice
// dialog, and downloaded again.
TEST(FennickTools, TheScheduleIsOpenedAndKeptAndALostCopyIsFoundAndFetchedAgain) {
    if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    roads::Display x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    roads::Simulator dvr({1, "admin", "2024-03-09", 1, ""});
    dvr.server().Update([](dvrsim::DeviceState& s) { s.firmware = "4213.00"; });
    roads::Profile profile;
    profile.Add("Gate", dvr);
    ASSERT_TRUE(profile.Write());
    const fs::path backup = fs::path(velmora::test::MakeTempDir("backup"));
    const fs::path serverXml = profile.Folder() / "server.xml";
    auto config = std::make_unique<CMS_CONFIG>();
    ASSERT_EQ(LoadDataFromXml(serverXml.string(), config.get()), cms::ServerLoad::Read);
    REMOTE_BACKUP_SCHEDULE& s = config->BACKUP_SCHEDULE[0];
    s.BACKUP_ENABLE = "1";
    s.DIR = backup.string();
    s.BACKUP_CAM = "1";
    Camera_Backup_Setting camera;
    camera.START_DATE_TIME = backup::DateTimeText(platform::DateFromTimePoint(std::chrono::system_clock::now()));
    camera.TASK_TYPE = 1;  // Periodical: a retried file is fetched at the next look
    camera.INTERVAL = "0 00:00:30";
    s.CAMERA_SETTINGS = {camera};
    ASSERT_TRUE(SaveDataToXml(serverXml.string(), config.get()));
    {
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(profile.Folder().parent_path());
        ASSERT_TRUE(opened == cms::OpenOutcome::kCreated || opened == cms::OpenOutcome::kOpened);
        ASSERT_TRUE(root.SetBackupConfig("AutoLogin", profile.name()));
    }
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));

    auto copies = [&] {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(backup / "Gate", ec), end; !ec && it != end; it.increment(ec)) {
            // Downloads lie in a camera's dated folder, the databases above.
            if (it.depth() == 2 && it->is_regular_file() && it->path().filename().string().front() != '.') {
                found.push_back(it->path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    };

    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] { return copies().size() >= 2; }, std::chrono::seconds(120)))
        << "the window's files are downloaded" << fennick.Describe("FORM_Main");
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,2"),
                                 [](const QString& t) { return t == "Finished" || t == "Wait"; },
                                 std::chrono::seconds(120)))
        << fennick.Describe("FORM_Main");

    // The schedule list: the DVR's row, its schedule opened and kept.
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Backup Schedule Setup"))) << fennick.Describe();
    const std::optional<Control> row =
        fennick.Wait(Find("STRINGGRID_DVRList").AnyItem().In("FORM_DVRList"),
                     [](const Control& c) { return c.text.contains("Gate"); });
    ASSERT_TRUE(row) << fennick.Describe("FORM_DVRList");
    fennick.ClickAt(row->Centre());
    ASSERT_TRUE(fennick.ClickFor(Find("BUTTON_Modify").In("FORM_DVRList"), Find("FORM_Modify")))
        << fennick.Describe("FORM_DVRList");
    EXPECT_TRUE(fennick.Get(Find("EDIT_Dir").In("FORM_Modify")));
    fennick.Picture("fennick-schedule");
    ASSERT_TRUE(fennick.Click(Find("Button2").In("FORM_Modify")));
    ASSERT_TRUE(roads::WaitFor([&] {
        if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
        return !fennick.Get(Find("FORM_Modify")).has_value();
    })) << "OK closes the schedule" << fennick.Describe();
    ASSERT_TRUE(fennick.Click(Find("BUTTON_Exit").In("FORM_DVRList")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_DVRList"))) << fennick.Describe();
    {
        auto kept = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml(serverXml.string(), kept.get()), cms::ServerLoad::Read);
        EXPECT_EQ(kept->BACKUP_SCHEDULE[0].DIR, backup.string()) << "the schedule is kept as it was";
        EXPECT_EQ(kept->BACKUP_SCHEDULE[0].BACKUP_ENABLE, "1");
    }

    // A copy gone from the disk: the check counts it lost, lists it, and
    // its retry fetches it again.
    const std::vector<fs::path> before = copies();
    ASSERT_FALSE(before.empty());
    const fs::path lost = before.front();
    const std::uintmax_t size = fs::file_size(lost);
    fs::remove(lost);
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Files Check"))) << fennick.Describe();
    ASSERT_TRUE(fennick.Wait(Find("FORM_Reschedule"))) << "a problem found offers its choice" << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("STRINGGRID_statistic").Item("0,1").Text("Gate").In("FORM_FilesHealth")))
        << fennick.Describe("FORM_FilesHealth");
    EXPECT_TRUE(fennick.Get(Find("STRINGGRID_statistic").Item("0,4").Text("1").In("FORM_FilesHealth")))
        << "one lost" << fennick.Describe("FORM_FilesHealth");
    fennick.Picture("fennick-files-check");
    // Cancel first, to read the list; Modify offers the choice again.
    ASSERT_TRUE(fennick.Click(Find("Button2").In("FORM_Reschedule")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_Reschedule"))) << fennick.Describe();
    ASSERT_TRUE(fennick.ClickFor(Find("qt_tabwidget_tabbar").Part("tab1").Text("Lost").In("FORM_FilesHealth"),
                                 Find("STRINGGRID_Lost").Item("0,4").Text(QString::fromStdString(lost.string()))))
        << "the lost copy is listed by its path" << fennick.Describe("FORM_FilesHealth");
    ASSERT_TRUE(fennick.ClickFor(Find("BUTTON_Adjust").In("FORM_FilesHealth"), Find("FORM_Reschedule")))
        << fennick.Describe("FORM_FilesHealth");
    ASSERT_TRUE(fennick.Click(Find("CHECKBOX_Lostfile").In("FORM_Reschedule")));
    ASSERT_TRUE(fennick.Click(Find("Button1").In("FORM_Reschedule")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_Reschedule"))) << fennick.Describe();
    // The check runs again: nothing lost any more, nothing to choose.
    ASSERT_TRUE(fennick.Click(Find("qt_tabwidget_tabbar").Part("tab0").In("FORM_FilesHealth")));
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_statistic").Item("0,4").In("FORM_FilesHealth"),
                                 [](const QString& t) { return t == "0"; }))
        << fennick.Describe("FORM_FilesHealth");
    ASSERT_TRUE(fennick.Click(Find("Button1").In("FORM_FilesHealth")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_FilesHealth"))) << fennick.Describe();

    // The backup goes on after the dialog and fetches the file again.
    ASSERT_TRUE(roads::WaitFor([&] { return fs::exists(lost) && fs::file_size(lost) == size; },
                               std::chrono::seconds(120)))
        << "the lost copy is downloaded again" << fennick.Describe("FORM_Main");

    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Exit"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] {
        if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
        return !fennick.Running();
    })) << "the program ends after the quit";
}

}  // namespace
