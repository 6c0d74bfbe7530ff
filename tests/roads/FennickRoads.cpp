// fennick as the operator uses it: the real program on an X server of the
// test's own, the profile chosen and opened with its password through the
// pointer and the keys, checked by what it shows.
#include <gtest/gtest.h>

#include <QDateTime>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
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
    roads::Simulator once({.channels = 1, .calendarEnd = "2024-03-09", .calendarDays = 1});
    roads::Simulator periodic({.channels = 1, .calendarEnd = "2024-03-09", .calendarDays = 1});
    roads::Simulator refused({.channels = 1, .calendarEnd = "2024-03-09", .calendarDays = 1});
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
    if (total) {
        EXPECT_NEAR(total->text.toDouble(), bytes / 1e6, 0.02);
    }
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
    roads::Simulator dvr({.channels = 1, .calendarEnd = "2024-03-09", .calendarDays = 1, .firmware = "4213.00"});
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

namespace {

// Sets a date or time picker the way the operator does without its arrows:
// a click in the field, the first section selected from its start and the
// whole value typed as digits (each full section moves on to the next).
// True when the picker then shows `shown`.
bool SetScheduleMoment(roads::Program& fennick, const QString& picker, int firstSection, const QString& digits,
                       const QString& shown) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<Control> field = fennick.Get(Find(picker).In("FORM_Modify"));
        if (!field || !field->enabled) return false;
        fennick.ClickAt(QPoint(field->rect.left() + 12, field->rect.center().y()));
        fennick.Key("Home");
        fennick.Key(QStringList(firstSection, "shift+Right").join(' '));
        fennick.Type(digits);
        if (fennick.WaitText(Find(picker).In("FORM_Modify"), [&](const QString& t) { return t == shown; },
                             std::chrono::seconds(5))) {
            return true;
        }
    }
    return false;
}

// A new schedule made the operator's way on a fresh profile of two DVRs:
// Backup Schedule Setup, Modify on the first DVR, two cameras copied once
// over a custom window of the DVR's day into a folder chosen in the
// chooser, at most 200 KB/s; OK. server.xml keeps it, the window's files
// arrive in their dated folders no faster than the cap, and the files
// check finds every copy healthy.
TEST(FennickTools, AScheduleMadeInModifyIsKeptDownloadedUnderItsCapAndCheckedHealthy) {
    if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    roads::Display x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    // Firmware whose recordings the backup engine lists through the time map.
    const roads::DvrSetup recorded{.calendarEnd = "2024-03-09", .calendarDays = 1, .firmware = "4213.00"};
    roads::Simulator gate(recorded);
    roads::Simulator yard(recorded);
    roads::Profile profile;
    profile.Add("Gate", gate);
    profile.Add("Yard", yard);
    ASSERT_TRUE(profile.Write());
    const fs::path serverXml = profile.Folder() / "server.xml";
    {
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(profile.Folder().parent_path());
        ASSERT_TRUE(opened == cms::OpenOutcome::kCreated || opened == cms::OpenOutcome::kOpened);
        ASSERT_TRUE(root.SetBackupConfig("AutoLogin", profile.name()));
    }
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));
    const fs::path target = fs::path(velmora::test::MakeTempDir("target"));

    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    ASSERT_TRUE(fennick.Wait(Find("MAINMENU").In("FORM_Main"))) << fennick.Describe();

    // The list names both DVRs; Modify opens the first one's schedule and
    // reads its recorded days.
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Backup Schedule Setup"))) << fennick.Describe();
    const std::optional<Control> row = fennick.Wait(Find("STRINGGRID_DVRList").AnyItem().In("FORM_DVRList"),
                                                    [](const Control& c) { return c.text.contains("Gate"); });
    ASSERT_TRUE(row) << fennick.Describe("FORM_DVRList");
    EXPECT_TRUE(fennick.Wait(Find("STRINGGRID_DVRList").AnyItem().In("FORM_DVRList"),
                             [](const Control& c) { return c.text.contains("Yard"); }))
        << fennick.Describe("FORM_DVRList");
    fennick.Picture("fennick-schedule-list");
    fennick.ClickAt(row->Centre());
    ASSERT_TRUE(fennick.ClickFor(Find("BUTTON_Modify").In("FORM_DVRList"), Find("FORM_Modify")))
        << fennick.Describe("FORM_DVRList");
    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_FileDate").AnyItem().In("FORM_Modify"))) << fennick.Describe("FORM_Modify");
    ASSERT_TRUE(fennick.Wait(Find("CHECKBOX_Cam1").In("FORM_Modify"), [](const Control& c) { return c.enabled; }))
        << "the dialog takes input once the DVR has answered" << fennick.Describe("FORM_Modify");
    EXPECT_TRUE(fennick.Get(Find("EDIT_TaskName").In("FORM_Modify").Text("Gate")));

    // Cameras 1 and 2 (the box's left, its alias lies over the rest).
    for (const char* camera : {"CHECKBOX_Cam1", "CHECKBOX_Cam2"}) {
        const std::optional<Control> box = fennick.Get(Find(camera).In("FORM_Modify"));
        ASSERT_TRUE(box);
        fennick.ClickAt(QPoint(box->rect.left() + 7, box->rect.center().y()));
        ASSERT_TRUE(fennick.Wait(Find(camera).In("FORM_Modify"), [](const Control& c) { return c.checked == "1"; }))
            << fennick.Describe("FORM_Modify");
    }
    ASSERT_TRUE(fennick.WaitText(Find("COMBOBOX_SelectedCam").In("FORM_Modify"),
                                 [](const QString& t) { return t == "[01] Camera 1"; }))
        << fennick.Describe("FORM_Modify");

    // Each camera: Once (a new camera's kind), over 12:00 to 12:15 of the
    // DVR's day.
    auto customWindow = [&] {
        EXPECT_TRUE(fennick.Get(Find("COMBOBOX_TaskType").In("FORM_Modify").Text("Once")));
        EXPECT_TRUE(fennick.Click(Find("RADIOBUTTON_BackupCustom").In("FORM_Modify")));
        EXPECT_TRUE(fennick.Wait(Find("DATETIMEPICKER_FromDate").In("FORM_Modify"),
                                 [](const Control& c) { return c.enabled; }))
            << fennick.Describe("FORM_Modify");
        EXPECT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_FromDate", 4, "20240309", "2024/03/09"))
            << fennick.Describe("FORM_Modify");
        EXPECT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_FromTime", 2, "120000", "12:00:00"))
            << fennick.Describe("FORM_Modify");
        EXPECT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_ToDate", 4, "20240309", "2024/03/09"))
            << fennick.Describe("FORM_Modify");
        EXPECT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_ToTime", 2, "121500", "12:15:00"))
            << fennick.Describe("FORM_Modify");
    };
    customWindow();
    ASSERT_FALSE(HasFailure());
    // The second camera from the list: its own setting shows.
    ASSERT_TRUE(fennick.Click(Find("COMBOBOX_SelectedCam").In("FORM_Modify")));
    const std::optional<Control> second = fennick.Wait(Find("").AnyItem().Text("[02] Camera 2"));
    ASSERT_TRUE(second) << fennick.Describe();
    fennick.ClickAt(second->Centre());
    ASSERT_TRUE(fennick.WaitText(Find("COMBOBOX_SelectedCam").In("FORM_Modify"),
                                 [](const QString& t) { return t == "[02] Camera 2"; }))
        << fennick.Describe("FORM_Modify");
    ASSERT_TRUE(fennick.Wait(Find("RADIOBUTTON_BackupFullTime").In("FORM_Modify"),
                             [](const Control& c) { return c.checked == "1"; }))
        << "camera 2 shows its own full-time setting" << fennick.Describe("FORM_Modify");
    customWindow();
    ASSERT_FALSE(HasFailure());
    // The DVR's one start, a little ahead: the backup waits for it.
    const QDateTime startAt = QDateTime::currentDateTime().addSecs(30);
    ASSERT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_StartDate", 4, startAt.toString("yyyyMMdd"),
                                  startAt.toString("yyyy/MM/dd")))
        << fennick.Describe("FORM_Modify");
    ASSERT_TRUE(SetScheduleMoment(fennick, "DATETIMEPICKER_StartTime", 2, startAt.toString("HHmmss"),
                                  startAt.toString("HH:mm:ss")))
        << fennick.Describe("FORM_Modify");

    // The folder: the advice about the system disk, then the chooser.
    ASSERT_TRUE(fennick.Click(Find("BUTTON_Browse").In("FORM_Modify")));
    ASSERT_TRUE(fennick.Wait(Find("qt_msgbox_label").In("QMessageBox"))) << fennick.Describe();
    fennick.Key("Return");
    ASSERT_TRUE(fennick.Wait(Find("fileNameEdit").In("FolderDialog"), [](const Control& c) { return c.current; }))
        << "the folder chooser asks" << fennick.Describe();
    fennick.Type(QString::fromStdString(target.string()));
    fennick.Key("Return");
    ASSERT_TRUE(fennick.WaitText(Find("EDIT_Dir").In("FORM_Modify"),
                                 [&](const QString& t) { return t == QString::fromStdString(target.string()); }))
        << fennick.Describe();

    // 200 KB/s over the shown 0.
    ASSERT_TRUE(fennick.Click(Find("EDIT_Bandwidth").In("FORM_Modify")));
    fennick.Key("ctrl+a");
    fennick.Type("200");
    ASSERT_TRUE(fennick.WaitText(Find("EDIT_Bandwidth").In("FORM_Modify"), [](const QString& t) { return t == "200"; }))
        << fennick.Describe("FORM_Modify");
    fennick.Picture("fennick-modify");

    ASSERT_TRUE(fennick.Click(Find("Button2").In("FORM_Modify")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_Modify"))) << "OK takes the schedule" << fennick.Describe();
    ASSERT_TRUE(fennick.Wait(Find("STRINGGRID_DVRList").AnyItem().In("FORM_DVRList"),
                             [](const Control& c) { return c.text.contains("Gate"); }));
    fennick.Picture("fennick-schedule-list-kept");
    ASSERT_TRUE(fennick.Click(Find("BUTTON_Exit").In("FORM_DVRList")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_DVRList"))) << fennick.Describe();

    // server.xml holds the schedule as set.
    {
        auto kept = std::make_unique<CMS_CONFIG>();
        ASSERT_EQ(LoadDataFromXml(serverXml.string(), kept.get()), cms::ServerLoad::Read);
        const REMOTE_BACKUP_SCHEDULE& s = kept->BACKUP_SCHEDULE[0];
        EXPECT_EQ(s.BACKUP_ENABLE, "1");
        EXPECT_EQ(s.DIR, target.string());
        EXPECT_EQ(s.BACKUP_CAM.substr(0, 4), "1100");
        EXPECT_EQ(s.BAND_WIDTH, 200);
        ASSERT_GE(s.CAMERA_SETTINGS.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(s.CAMERA_SETTINGS[c].TASK_TYPE, 0);
            EXPECT_EQ(s.CAMERA_SETTINGS[c].TIME_RANGE, 1);
            // The whole minutes shown, whatever second the dialog opened at.
            EXPECT_EQ(s.CAMERA_SETTINGS[c].FROM_DATE_TIME, "2024/03/09 12:00:00");
            EXPECT_EQ(s.CAMERA_SETTINGS[c].TO_DATE_TIME, "2024/03/09 12:15:59");
        }
        EXPECT_EQ(s.CAMERA_SETTINGS[0].START_DATE_TIME, startAt.toString("yyyy/MM/dd HH:mm:ss").toStdString());
        EXPECT_EQ(s.CAMERA_SETTINGS[1].START_DATE_TIME, s.CAMERA_SETTINGS[0].START_DATE_TIME) << "one start per DVR";
        EXPECT_NE(kept->BACKUP_SCHEDULE[1].BACKUP_ENABLE, "1") << "the other DVR is left as it was";
    }

    // Nothing is listed before the start.
    while (QDateTime::currentDateTime() < startAt.addSecs(-2)) {
        for (const dvrsim::JournalEntry& e : gate.server().Requests())
            ASSERT_NE(e.path, "/qaxil/crp/listfile") << "a list before the start";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // The window's files of both cameras, whole, each in its camera's
    // dated folder.
    std::vector<std::pair<fs::path, std::string>> wanted;
    gate.server().Update([&](dvrsim::DeviceState& state) {
        for (int camera = 0; camera < 2; ++camera) {
            for (const dvrsim::RecordingFile& f : dvrsim::RecordingStore(state).Files(camera)) {
                // Every file of the window in part, as the DVR lists them.
                if (f.EndMs() <= dvrsim::RecordingStore::WallMs(2024, 3, 9, 12, 0, 0) ||
                    f.StartMs() > dvrsim::RecordingStore::WallMs(2024, 3, 9, 12, 15, 0)) {
                    continue;
                }
                const std::string folder = camera == 0 ? "[001] Camera 1" : "[002] Camera 2";
                wanted.emplace_back(target / "Gate" / folder / "2024-03-09" / f.Name(),
                                    dvrsim::RecordedFileBody(dvrsim::RecordedFileBody::PlanFor(state, f)).All());
            }
        }
    });
    ASSERT_GE(wanted.size(), 2u);
    const QString healthy = QString::number(wanted.size());
    ASSERT_TRUE(roads::WaitFor(
        [&] {
            return std::all_of(wanted.begin(), wanted.end(), [](const auto& w) {
                std::error_code ec;
                return fs::file_size(w.first, ec) == w.second.size() && !ec;
            });
        },
        std::chrono::seconds(150)))
        << "the window is downloaded" << fennick.Describe("FORM_Main");
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_TaskList").Item("0,2"),
                                 [](const QString& t) { return t == "Finished"; }, std::chrono::seconds(60)))
        << fennick.Describe("FORM_Main");
    std::vector<std::pair<fs::file_time_type, std::int64_t>> done;
    for (const auto& [path, body] : wanted) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(got == body);
        done.emplace_back(fs::last_write_time(path), static_cast<std::int64_t>(body.size()));
    }
    std::size_t copies = 0;
    for (const auto& e : fs::recursive_directory_iterator(target)) {
        if (e.is_regular_file() && e.path().parent_path().filename() == "2024-03-09") ++copies;
    }
    EXPECT_EQ(copies, wanted.size()) << "nothing outside the window";
    EXPECT_FALSE(fs::exists(target / "Yard")) << "the unscheduled DVR is not backed up";
    // The rate: the files after the first over the time since, allowing
    // for the one under way when the first ended.
    std::sort(done.begin(), done.end());
    std::int64_t after = 0, largest = 0;
    for (std::size_t k = 1; k < done.size(); ++k) {
        after += done[k].second;
        largest = std::max(largest, done[k].second);
    }
    const double seconds = std::chrono::duration<double>(done.back().first - done.front().first).count();
    ASSERT_GT(seconds, 3.0);
    EXPECT_LE(static_cast<double>(after - largest) / seconds, 200000 * 1.05) << after << " bytes in " << seconds << " s";

    // The files check: every copy healthy, nothing to choose.
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Files Check"))) << fennick.Describe();
    ASSERT_TRUE(fennick.WaitText(Find("STRINGGRID_statistic").Item("0,3").In("FORM_FilesHealth"),
                                 [&](const QString& t) { return t == healthy; }))
        << "every copy healthy" << fennick.Describe("FORM_FilesHealth");
    EXPECT_TRUE(fennick.Get(Find("STRINGGRID_statistic").Item("0,1").Text("Gate").In("FORM_FilesHealth")));
    EXPECT_TRUE(fennick.Get(Find("STRINGGRID_statistic").Item("0,2").Text(healthy).In("FORM_FilesHealth")));
    for (const char* column : {"0,4", "0,5", "0,6"}) {
        EXPECT_TRUE(fennick.Get(Find("STRINGGRID_statistic").Item(column).Text("0").In("FORM_FilesHealth")))
            << column << fennick.Describe("FORM_FilesHealth");
    }
    EXPECT_TRUE(fennick.Wait(Find("BUTTON_Adjust").In("FORM_FilesHealth"), [](const Control& c) { return !c.enabled; }))
        << "nothing to modify" << fennick.Describe("FORM_FilesHealth");
    EXPECT_FALSE(fennick.Get(Find("FORM_Reschedule")));
    fennick.Picture("fennick-files-healthy");
    ASSERT_TRUE(fennick.Click(Find("Button1").In("FORM_FilesHealth")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_FilesHealth"))) << fennick.Describe();

    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Exit"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] {
        if (fennick.Get(Find("").In("QMessageBox")).has_value()) fennick.Key("Return");
        return !fennick.Running();
    })) << "the program ends after the quit";
}

}  // namespace

namespace {

// A file system of its own for the backup folder, so the disk alarm has a
// drive that is short of space whatever the machine's disks hold.
class OptionsRoadDrive {
public:
    OptionsRoadDrive() : folder_(velmora::test::MakeTempDir("drive")) {
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1000m") == 0;
    }
    ~OptionsRoadDrive() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    bool mounted_ = false;
};

// The value of a spin box whose arrows the operator clicks: its up arrow,
// until the box shows `want`.
bool ClickUpTo(roads::Program& fennick, const Find& box, const QString& want) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<Control> spin = fennick.Get(box);
        if (!spin || !spin->enabled) return false;
        if (spin->text == want) return true;
        fennick.ClickAt(QPoint(spin->rect.right() - 5, spin->rect.top() + spin->rect.height() / 4));
        if (fennick.WaitText(box, [&](const QString& t) { return t == want; }, std::chrono::seconds(5))) return true;
    }
    return false;
}

std::unique_ptr<CMS_CONFIG> OptionsRoadConfig(const fs::path& serverXml) {
    auto config = std::make_unique<CMS_CONFIG>();
    if (LoadDataFromXml(serverXml.string(), config.get()) != cms::ServerLoad::Read) return nullptr;
    return config;
}

// The Options menu's four dialogs opened from the running fennick, each
// showing what is stored and keeping what the operator sets; the disk
// alarm's box once the alarm is on and the drive holds less than it asks;
// the closing panel as the program ends.
TEST(FennickTools, TheOptionsDialogsShowAndKeepTheirSettingsAndTheDiskAlarmWarns) {
    if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    OptionsRoadDrive drive;
    if (!drive.mounted()) GTEST_SKIP() << "no file system of its own can be mounted here (root is needed)";
    roads::Display x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    roads::Simulator dvr({.calendarEnd = "2024-03-09", .calendarDays = 1, .firmware = "4213.00"});
    roads::Profile profile;
    profile.Add("Gate", dvr);
    ASSERT_TRUE(profile.Write());
    const fs::path serverXml = profile.Folder() / "server.xml";
    {
        auto config = OptionsRoadConfig(serverXml);
        ASSERT_TRUE(config);
        // One short window of one camera: a drive with the alarm's space.
        REMOTE_BACKUP_SCHEDULE& s = config->BACKUP_SCHEDULE[0];
        s.BACKUP_ENABLE = "1";
        s.DIR = drive.folder().string();
        s.BACKUP_CAM = "1";
        Camera_Backup_Setting camera;
        camera.START_DATE_TIME = backup::DateTimeText(platform::DateFromTimePoint(std::chrono::system_clock::now()));
        camera.TASK_TYPE = 0;
        camera.TIME_RANGE = 1;
        camera.FROM_DATE_TIME = "2024/3/9 12:00:00";
        camera.TO_DATE_TIME = "2024/3/9 12:05:00";
        camera.INTERVAL = "1 00:00:00";
        s.CAMERA_SETTINGS = {camera};
        config->BACKUP_GLOBAL.GC_ENABLE = "0";
        config->BACKUP_GLOBAL.GC_START_SIZE = "300";
        ASSERT_TRUE(SaveDataToXml(serverXml.string(), config.get()));
    }
    const fs::path rootFolder = profile.Folder().parent_path();
    {
        cms::EventDatabase root;
        const cms::OpenOutcome opened = root.OpenEventDatabase(rootFolder);
        ASSERT_TRUE(opened == cms::OpenOutcome::kCreated || opened == cms::OpenOutcome::kOpened);
        ASSERT_TRUE(root.SetBackupConfig("AutoLogin", profile.name()));
    }
    ASSERT_TRUE(platform::Autostart("Fennick").Write(FENNICK_BIN));

    roads::Program fennick(x, FENNICK_BIN);
    ASSERT_TRUE(fennick.Started());
    ASSERT_TRUE(fennick.Wait(Find("TREEVIEW_Main").AnyItem().Text("[01] Gate").In("FORM_Main"))) << fennick.Describe();
    auto option = [&](const QString& entry, const QString& dialog) {
        EXPECT_TRUE(fennick.Click(Find("").Part("").Text("Options").In("FORM_Main"))) << fennick.Describe();
        EXPECT_TRUE(fennick.Click(Find("MENUITEM_Options1").Part("").Text(entry))) << fennick.Describe();
        return fennick.Wait(Find(dialog)).has_value();
    };
    // A check box is clicked on its box: beside its text it takes no click.
    auto tick = [&](const Find& box) {
        const std::optional<Control> shown = fennick.Get(box);
        EXPECT_TRUE(shown) << fennick.Describe();
        if (shown) fennick.ClickAt(QPoint(shown->rect.left() + 7, shown->rect.center().y()));
        return shown.has_value();
    };
    auto retype = [&](const Find& field, const QString& text) {
        EXPECT_TRUE(fennick.Click(field));
        fennick.Key("ctrl+a");
        fennick.Type(text);
    };

    // Bandwidth Limit: the defaults of an empty record; 17 downloads at
    // once are refused, 2 and a bandwidth typed with a stray letter kept.
    ASSERT_TRUE(option("Bandwidth Limit", "FORM_Bandwidth")) << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("EDIT_MaxTask").In("FORM_Bandwidth").Text("4"))) << fennick.Describe("FORM_Bandwidth");
    EXPECT_TRUE(fennick.Get(Find("EDIT_BandWidth").In("FORM_Bandwidth").Text("0")));
    retype(Find("EDIT_MaxTask").In("FORM_Bandwidth"), "17");
    ASSERT_TRUE(fennick.Click(Find("BUTTON_OK").In("FORM_Bandwidth")));
    ASSERT_TRUE(fennick.Wait(Find("qt_msgbox_label").In("QMessageBox"), [](const Control& c) {
        return c.text == "Max number of download must greater than 1 and less than 16.";
    })) << fennick.Describe();
    fennick.Picture("fennick-bandwidth-refused");
    fennick.Key("Return");
    ASSERT_TRUE(fennick.WaitGone(Find("").In("QMessageBox")));
    // (Without a window manager nothing gives the dialog the keyboard
    // back when the box goes: the operator clicks into it.)
    retype(Find("EDIT_MaxTask").In("FORM_Bandwidth"), "2");
    ASSERT_TRUE(fennick.WaitText(Find("EDIT_MaxTask").In("FORM_Bandwidth"), [](const QString& t) { return t == "2"; }))
        << fennick.Describe("FORM_Bandwidth");
    retype(Find("EDIT_BandWidth").In("FORM_Bandwidth"), "1a50");
    ASSERT_TRUE(fennick.WaitText(Find("EDIT_BandWidth").In("FORM_Bandwidth"), [](const QString& t) { return t == "150"; }))
        << fennick.Describe("FORM_Bandwidth");
    fennick.Picture("fennick-bandwidth");
    ASSERT_TRUE(fennick.Click(Find("BUTTON_OK").In("FORM_Bandwidth")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_Bandwidth"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] {
        auto kept = OptionsRoadConfig(serverXml);
        return kept && kept->BACKUP_GLOBAL.BACKUP_MAX_TASK == "2" && kept->BACKUP_GLOBAL.BACKUP_BW == "150";
    })) << "server.xml keeps the limits";
    ASSERT_TRUE(option("Bandwidth Limit", "FORM_Bandwidth")) << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("EDIT_MaxTask").In("FORM_Bandwidth").Text("2"))) << fennick.Describe("FORM_Bandwidth");
    EXPECT_TRUE(fennick.Get(Find("EDIT_BandWidth").In("FORM_Bandwidth").Text("150")));
    ASSERT_TRUE(fennick.Click(Find("BUTTON_Cancel").In("FORM_Bandwidth")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_Bandwidth"))) << fennick.Describe();

    // Recycling: the stored 300 shows though the arrows start at 500; the
    // switch frees the arrows, one click up gives 600.
    ASSERT_TRUE(option("Recycling", "FORM_GC")) << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("LABEL_Remain").In("FORM_GC").Text("300"))) << fennick.Describe("FORM_GC");
    const std::optional<Control> arrows = fennick.Get(Find("UPDOWN_HDRemainMB").In("FORM_GC"));
    ASSERT_TRUE(arrows);
    EXPECT_FALSE(arrows->enabled) << "recycling is off";
    ASSERT_TRUE(tick(Find("CHECKBOX_GC").In("FORM_GC")));
    ASSERT_TRUE(fennick.Wait(Find("UPDOWN_HDRemainMB").In("FORM_GC"), [](const Control& c) { return c.enabled; }))
        << fennick.Describe("FORM_GC");
    EXPECT_TRUE(fennick.Get(Find("UPDOWN_HDRemainMB").In("FORM_GC").Text("500")));
    ASSERT_TRUE(ClickUpTo(fennick, Find("UPDOWN_HDRemainMB").In("FORM_GC"), "600")) << fennick.Describe("FORM_GC");
    ASSERT_TRUE(fennick.WaitText(Find("LABEL_Remain").In("FORM_GC"), [](const QString& t) { return t == "600"; }));
    fennick.Picture("fennick-recycling");
    ASSERT_TRUE(fennick.Click(Find("BUTTON_OK").In("FORM_GC")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_GC"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] {
        auto kept = OptionsRoadConfig(serverXml);
        return kept && kept->BACKUP_GLOBAL.GC_ENABLE == "1" && kept->BACKUP_GLOBAL.GC_START_SIZE == "600";
    })) << "server.xml keeps the recycling";

    // Alarm: an empty size shows 2000; one click up, the alarm on. The
    // drive holds less than 2100 MB free: the alarm's box warns, and the
    // storage page names the alarm.
    ASSERT_TRUE(option("Alarm", "FORM_AlarmSetup")) << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("EDIT_AlarmHDMB").In("FORM_AlarmSetup").Text("2000"))) << fennick.Describe("FORM_AlarmSetup");
    EXPECT_TRUE(fennick.Get(Find("CHECKBOX_HDAlarm").In("FORM_AlarmSetup").Text("")));
    EXPECT_EQ(fennick.Get(Find("CHECKBOX_HDAlarm").In("FORM_AlarmSetup"))->checked, "0");
    ASSERT_TRUE(ClickUpTo(fennick, Find("UPDOWN_AlarmHDMB").In("FORM_AlarmSetup"), "2100"))
        << fennick.Describe("FORM_AlarmSetup");
    ASSERT_TRUE(fennick.WaitText(Find("EDIT_AlarmHDMB").In("FORM_AlarmSetup"), [](const QString& t) { return t == "2100"; }));
    ASSERT_TRUE(tick(Find("CHECKBOX_HDAlarm").In("FORM_AlarmSetup")));
    ASSERT_TRUE(fennick.Wait(Find("CHECKBOX_HDAlarm").In("FORM_AlarmSetup"), [](const Control& c) { return c.checked == "1"; }));
    fennick.Picture("fennick-alarm-setup");
    ASSERT_TRUE(fennick.Click(Find("Button2").In("FORM_AlarmSetup")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_AlarmSetup"))) << fennick.Describe();
    ASSERT_TRUE(roads::WaitFor([&] {
        auto kept = OptionsRoadConfig(serverXml);
        return kept && kept->BACKUP_GLOBAL.ALARM_AUDIO_ENABLE == "1" && kept->BACKUP_GLOBAL.ALARM_AUDIO_ALARM_SIZE == "2100";
    })) << "server.xml keeps the alarm";
    const QString warning = "Alarm warning. Disk size < 2100 MB";
    ASSERT_TRUE(fennick.Wait(Find("LABEL_Message").In("FORM_AlarmMessage").Text(warning))) << fennick.Describe();
    EXPECT_TRUE(fennick.Get(Find("FORM_AlarmMessage").In("FORM_AlarmMessage").Text("Fennick Warning")))
        << fennick.Describe("FORM_AlarmMessage");
    fennick.Picture("fennick-alarm-message");
    ASSERT_TRUE(fennick.Click(Find("BitBtn1").In("FORM_AlarmMessage")));
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_AlarmMessage"))) << fennick.Describe();
    ASSERT_TRUE(fennick.ClickFor(Find("").Part("").Text("Storage Information").In("FORM_Main"),
                                 Find("STRINGGRID_HDInfo")));
    EXPECT_TRUE(fennick.WaitText(Find("STRINGGRID_HDInfo").Item("0,5"), [&](const QString& t) { return t == warning; }))
        << fennick.Describe("FORM_Main");
    EXPECT_FALSE(fennick.Get(Find("FORM_AlarmMessage"))) << "one box for one alarm";

    // Auto Login: the profile opened by itself, so the box is ticked; off,
    // and the start entry and the item go; on again, and both are back.
    auto autoLogin = [&](const char* shown, bool keep) {
        EXPECT_TRUE(option("Auto Login", "FORM_AutoLogin")) << fennick.Describe();
        EXPECT_TRUE(fennick.Wait(Find("CHECKBOX_AutoLogin").In("FORM_AutoLogin"),
                                 [&](const Control& c) { return c.checked == shown; }))
            << fennick.Describe("FORM_AutoLogin");
        EXPECT_TRUE(tick(Find("CHECKBOX_AutoLogin").In("FORM_AutoLogin")));
        EXPECT_TRUE(fennick.Wait(Find("CHECKBOX_AutoLogin").In("FORM_AutoLogin"),
                                 [&](const Control& c) { return c.checked != shown; }));
        fennick.Picture("fennick-auto-login");
        EXPECT_TRUE(fennick.Click(Find(keep ? "Button2" : "Button1").In("FORM_AutoLogin")));
        EXPECT_TRUE(fennick.WaitGone(Find("FORM_AutoLogin"))) << fennick.Describe();
    };
    auto autoLoginItem = [&]() -> std::optional<std::string> {
        cms::EventDatabase root;
        root.OpenEventDatabase(rootFolder);
        std::string value;
        if (root.GetBackupConfig("AutoLogin", &value) != cms::LookupStatus::kFound) return std::nullopt;
        return value;
    };
    autoLogin("1", true);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(roads::WaitFor([&] { return !platform::Autostart("Fennick").Present() && !autoLoginItem(); }))
        << "off: no start entry, no item";
    autoLogin("0", false);  // Cancel keeps it off
    ASSERT_FALSE(HasFailure());
    EXPECT_FALSE(platform::Autostart("Fennick").Present());
    autoLogin("0", true);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(roads::WaitFor([&] { return platform::Autostart("Fennick").Present() && autoLoginItem() == profile.name(); }))
        << "on: the start entry and the item are back";

    // The log viewer lists what the operator just did.
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Log Viewer"))) << fennick.Describe();
    ASSERT_TRUE(fennick.Wait(Find("BUTTON_Query").In("FORM_HistoryLog"))) << fennick.Describe();
    ASSERT_TRUE(fennick.ClickFor(Find("BUTTON_Query").In("FORM_HistoryLog"), Find("DBGrid1").AnyItem().In("FORM_HistoryLog")))
        << "today's events so far are listed" << fennick.Describe("FORM_HistoryLog");
    EXPECT_TRUE(fennick.WaitText(Find("LABEL_Total").In("FORM_HistoryLog"),
                                 [](const QString& t) { return t.startsWith("Total count: (1/"); }))
        << fennick.Describe("FORM_HistoryLog");
    // The navigator's last row: the auto-login setup just left.
    ASSERT_TRUE(fennick.ClickFor(Find("Last").In("FORM_HistoryLog"),
                                 Find("DBGrid1").AnyItem().Text("Enter auto-login setup").In("FORM_HistoryLog")))
        << fennick.Describe("FORM_HistoryLog");
    fennick.Picture("fennick-log-viewer");
    fennick.Key("Escape");
    ASSERT_TRUE(fennick.WaitGone(Find("FORM_HistoryLog"))) << fennick.Describe();

    // Quit, asked once.
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("File").In("FORM_Main")));
    ASSERT_TRUE(fennick.Click(Find("").Part("").Text("Exit"))) << fennick.Describe();
    ASSERT_TRUE(fennick.Wait(Find("qt_msgbox_label").In("QMessageBox").Text("Are you sure ?"))) << fennick.Describe();
    fennick.Key("Return");
    EXPECT_EQ(fennick.WaitExit(), 0);
}

}  // namespace
