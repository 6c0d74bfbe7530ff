// velmora as the operator uses it: the real program on an X server of the
// test's own, opened by auto-login on simulated DVRs, driven only through the
// pointer and the keys, and checked by what it shows.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>

#include <functional>
#include <thread>

#include <pugixml.hpp>

#include "libcms/emap/CEmapGraph.h"
#include "libcms/emap/EmapFile.h"
#include "roads/support/Road.h"
#include "support/TempHome.h"

namespace {

using roads::Control;
using roads::Find;

// velmora opened on one simulated DVR of four cameras whose recordings end
// today; camera motion pops up the alarm window.
class VelmoraRoad : public ::testing::Test {
protected:
    explicit VelmoraRoad(const roads::DvrSetup& setup = {}) : dvr(setup) {}

    void SetUp() override {
        if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        profile.Add("Yard", dvr, true);
        profile.Set("EnableAlarmPopup", "Y");
        profile.Set("EnableAlarmMotion", "Y");
        ASSERT_TRUE(profile.Write());
        velmora = std::make_unique<roads::Program>(x, VELMORA_BIN);
        ASSERT_TRUE(velmora->Started());
        // The profile manager counts down, then the main window shows the
        // video grid once the DVR is in the tree.
        ASSERT_TRUE(velmora->Wait(Find("VCL_Monitor").In("FORM_Main"))) << "the main window opens by auto-login";
        // The window shows at its first size and fills the screen only once
        // it has built its devices and tree: a place read before then is
        // somewhere else by the time it is clicked.
        const QRect screen(QPoint(0, 0), x.Size());
        ASSERT_TRUE(velmora->Wait(Find("FORM_Main"), [&](const Control& c) { return c.rect == screen; }))
            << "the main window fills the screen" << velmora->Describe("FORM_Main");
        ASSERT_TRUE(velmora->Wait(Find("TREEVIEW_Server").AnyItem(),
                                  [](const Control& c) { return c.text.contains("Yard"); }))
            << "the DVR is in the tree";
    }

    // The tree's item of camera `n` (1-based) of the DVR, opened if need be.
    std::optional<Control> TreeCamera(int n) {
        return velmora->OpenTreeItem(Find("TREEVIEW_Server").AnyItem().In("FORM_Main"), "Yard",
                                     QString("Camera %1").arg(n));
    }

    // Pictures move in `area`: two grabs a second apart differ.
    bool PicturesMove(const QRect& area) {
        const QImage before = x.Grab(area);
        return roads::WaitPictureChange(x, area, before, std::chrono::seconds(20));
    }

    // "Setup", "DVR(S) Setup", and once the DVR is checked, its "Setup".
    void OpenRemoteSetup() {
        ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Setup").In("FORM_Main")));
        ASSERT_TRUE(velmora->Click(Find("BITBTN_DvrSetup").In("FORM_SetupMenu")));
        ASSERT_TRUE(velmora->Wait(Find("BUTTON_RemoteSetup").In("FORM_Setup"), [](const Control& c) { return c.enabled; }))
            << "the DVR checked, its setup may be opened" << velmora->Describe("FORM_Setup");
        ASSERT_TRUE(velmora->Click(Find("BUTTON_RemoteSetup").In("FORM_Setup")));
    }

    // "Back", each question answered with its default button, until the
    // remote setup form is gone.
    void LeaveRemoteSetup(const QString& form) {
        ASSERT_TRUE(velmora->Click(Find("BUTTON_Exit").In(form)));
        ASSERT_TRUE(roads::WaitFor([&] {
            if (velmora->Get(Find("").In("QMessageBox")).has_value()) velmora->Key("Return");
            return !velmora->Get(Find("BUTTON_Save").In(form)).has_value();
        })) << velmora->Describe();
    }

    // Quits through the command bar's button and the question's Yes.
    void Quit() {
        ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Close").In("FORM_Main")));
        ASSERT_TRUE(roads::WaitFor([&] {
            if (velmora->Get(Find("").In("QMessageBox")).has_value()) velmora->Key("Return");
            return !velmora->Running();
        })) << "the program ends after the quit";
        EXPECT_EQ(velmora->WaitExit(), 0);
    }

    roads::Display x;
    roads::Simulator dvr;
    roads::Profile profile;
    std::unique_ptr<roads::Program> velmora;
};

TEST_F(VelmoraRoad, ACameraDraggedIntoTheGridPlaysAndASplitAndAViewAreChosen) {
    const std::optional<Control> camera = TreeCamera(2);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_7").In("FORM_Main"))) << "16 windows";
    const std::optional<Control> grid = velmora->Get(Find("VCL_Monitor"));
    ASSERT_TRUE(grid);
    const QRect first(grid->rect.topLeft(), grid->rect.size() / 4);
    velmora->Drag(camera->Centre(), first.center());
    EXPECT_TRUE(PicturesMove(first)) << "the camera dropped into the first window plays";

    // 1 window: the same camera fills the grid.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_1").In("FORM_Main")));
    EXPECT_TRUE(PicturesMove(QRect(grid->rect.center() - QPoint(100, 100), QSize(200, 200))));

    // Save the layout as a view under a name of the operator's.
    ASSERT_TRUE(velmora->Click(Find("Button_Save").In("FORM_Main")));
    ASSERT_TRUE(velmora->Click(Find("EDIT_Name").In("FORM_QuickTag")));
    velmora->Type("Gate view");
    ASSERT_TRUE(velmora->Click(Find("Button1").In("FORM_QuickTag")));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_QuickSelect"), [](const QString& t) { return t == "Gate view"; }));
    Quit();
}

TEST_F(VelmoraRoad, PlaybackPlaysAChosenDayAndHourPausesSpeedsSplitsDownloadsAndQuits) {
    const QString window = "hxrplaybackcm";
    const Find time = Find("LABEL_Time").In(window);
    ASSERT_TRUE(velmora->ClickFor(Find("IMAGEBTN_Playback").In("FORM_Main"), Find("FCalendar1").In(window)))
        << "the playback window opens" << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("FORM_Main"), [](const Control& c) { return c.checked == "min"; }))
        << "the main window makes way for it";

    // The day before today in the calendar (the DVR recorded the last 7
    // days), then 12:00 in the hour list.
    const QDate day = QDate::currentDate().addDays(-1);
    if (day.month() != QDate::currentDate().month()) {
        ASSERT_TRUE(velmora->Click(Find("SpeedButton1").In(window)));
    }
    ASSERT_TRUE(velmora->Click(Find("DrawGrid1").Part(QString("day%1").arg(day.day()))));
    ASSERT_TRUE(velmora->Click(Find("TREEVIEW_Show").AnyItem().Text("12:00"))) << "the day's hours are listed";
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Play").In(window)));
    ASSERT_TRUE(velmora->WaitText(time, [](const QString& t) { return t.startsWith("12:0"); }))
        << "it plays from the hour chosen" << velmora->Describe(window);
    const std::optional<Control> view = velmora->Get(Find("CMultiChannelPlaybackView1"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(PicturesMove(view->rect)) << "the pictures move";

    // Pause holds the play time.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Pause").In(window)));
    QString held;
    ASSERT_TRUE(roads::WaitFor([&] {
        const QString before = velmora->Get(time)->text;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held = velmora->Get(time)->text;
        return held == before;
    })) << "the play time stands still";

    // Play again, faster: a step at a time up to 4x.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Play").In(window)));
    for (const char* speed : {"1.5x", "2.0x", "4.0x"}) {
        ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Fast").In(window)));
        ASSERT_TRUE(velmora->WaitText(Find("LABEL_PlaySpeed"), [&](const QString& t) { return t == speed; }));
    }
    EXPECT_TRUE(velmora->WaitText(time, [&](const QString& t) { return t != held; }))
        << "playing again moves the time on";

    // Split 4: the view shows four positions, and still plays; then 8x.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Split").In(window)));
    EXPECT_TRUE(velmora->Wait(Find("LABEL_ch4").In(window))) << "a strip for each position";
    EXPECT_TRUE(PicturesMove(view->rect));
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Fast").In(window)));
    ASSERT_TRUE(velmora->WaitText(Find("LABEL_PlaySpeed"), [](const QString& t) { return t == "8.0x"; }));
    velmora->Picture("playback-8x-after-split");

    // Save: the download dialog lists the DVR's files of the day; one is
    // checked and downloaded into a folder typed into the chooser.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Save").In(window)));
    ASSERT_TRUE(velmora->WaitText(Find("LABEL_Waiting").In("FORM_Download"),
                                  [](const QString& t) { return t == "Get Query List Finished"; }))
        << "the files are listed";
    const std::optional<Control> file = velmora->Wait(Find("LISTVIEW_Channel").Item("0,0"));
    ASSERT_TRUE(file);
    velmora->ClickAt(QPoint(file->rect.left() + 8, file->rect.center().y()));
    ASSERT_TRUE(velmora->Wait(Find("LISTVIEW_Channel").Item("0,0"), [](const Control& c) { return c.checked == "1"; }))
        << "the file is checked";
    const QString name = velmora->Get(Find("LISTVIEW_Channel").Item("0,1"))->text;
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Save").In("FORM_Download")));
    ASSERT_TRUE(velmora->Wait(Find("fileNameEdit").In("FolderDialog"), [](const Control& c) { return c.current; }))
        << "the folder chooser asks";
    const QString folder = QString::fromStdString(velmora::test::MakeTempDir("download"));
    velmora->Type(folder);
    velmora->Key("Return");
    ASSERT_TRUE(velmora->Wait(Find("qt_msgbox_label").In("QMessageBox"),
                              [](const Control& c) { return c.text.contains("Download Finished!"); }))
        << "the download ends";
    velmora->Picture("download-finished-box");
    velmora->Key("Return");
    EXPECT_TRUE(velmora->WaitGone(Find("FORM_Download"))) << "the dialog closes after its batch";
    const QDir downloaded(folder + "/127.0.0.1");
    const QStringList days = downloaded.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(days.size(), 1) << downloaded.path().toStdString();
    EXPECT_EQ(days[0], day.toString("[Camera 1]yy-MM-dd"));
    EXPECT_EQ(QDir(downloaded.filePath(days[0])).entryList(QDir::Files), QStringList{name});

    // Quit: the window goes; the main window waits minimised for the
    // operator, as it was left.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Close").In(window)));
    EXPECT_TRUE(velmora->WaitGone(Find(window)));
    EXPECT_TRUE(velmora->Running());
}

TEST_F(VelmoraRoad, MotionOnACameraBringsUpTheAlarmPopupWhoseAlarmIsAcknowledged) {
    dvr.server().Live().SetStatusWord(1, 0x30);
    const Find motion = Find("DBGrid1").AnyItem().Text("DVR#1: Motion Event Detected on Camera:[2]Camera 2");
    ASSERT_TRUE(velmora->Wait(motion)) << "the popup comes up with the alarm";
    const std::optional<Control> total = velmora->Wait(Find("LABEL_Total").In("FORM_AlarmPopup"),
                                                       [](const Control& c) { return c.text.startsWith("(1/"); });
    ASSERT_TRUE(total) << velmora->Describe("FORM_AlarmPopup");
    // Delete acknowledges the alarm chosen (the newest, on top): it leaves
    // the list.
    ASSERT_TRUE(velmora->Wait(motion, [](const Control& c) { return c.current; })) << "the alarm is chosen";
    velmora->Picture("alarm-popup");
    ASSERT_TRUE(velmora->Click(Find("Button2").In("FORM_AlarmPopup")));
    EXPECT_TRUE(velmora->WaitGone(motion)) << velmora->Describe("FORM_AlarmPopup");
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Total").In("FORM_AlarmPopup"),
                                  [&](const QString& t) { return t != total->text; }));
    ASSERT_TRUE(velmora->Click(Find("Button1").In("FORM_AlarmPopup")));
    EXPECT_TRUE(velmora->WaitGone(Find("DBGrid1").In("FORM_AlarmPopup"))) << "Close closes it";

    // The main window's "DVR Events" list logged it, with the whole date and
    // time in its DATETIME column.
    const std::optional<Control> logged = velmora->Wait(
        Find("STRINGGRID_MonitorEvent").AnyItem().In("FORM_Main"),
        [](const Control& c) { return c.cls.endsWith(",7") && c.text.contains("Motion Event Detected"); });
    ASSERT_TRUE(logged) << velmora->Describe("FORM_Main");
    const QString row = logged->cls.section(',', 0, 0);
    const std::optional<Control> when = velmora->Get(Find("STRINGGRID_MonitorEvent").Item(row + ",2").In("FORM_Main"));
    ASSERT_TRUE(when) << velmora->Describe("FORM_Main");
    EXPECT_TRUE(QDateTime::fromString(when->text, "yyyy-MM-dd HH:mm:ss").isValid()) << when->text.toStdString();
    EXPECT_TRUE(when->TextFits()) << when->text.toStdString() << " takes " << when->textWidth << " pixels of "
                                  << when->rect.width();
}

TEST_F(VelmoraRoad, LogSearchListsTheEventsAndPlaysBackTheOneChosen) {
    // Motion on the first camera, the one the search page offers first.
    dvr.server().Live().SetStatusWord(0, 0x30);
    ASSERT_TRUE(velmora->Wait(Find("DBGrid1").AnyItem().In("FORM_AlarmPopup")));
    ASSERT_TRUE(velmora->Click(Find("Button1").In("FORM_AlarmPopup")));
    ASSERT_TRUE(velmora->WaitGone(Find("FORM_AlarmPopup")));

    // The log pages' tab bar scrolls its last tabs into sight.
    const Find tab = Find("").Part("").Text("Log Search").In("FORM_Main");
    for (int i = 0; i < 8 && !velmora->Get(tab); ++i) ASSERT_TRUE(velmora->Click(Find("ScrollRightButton").In("FORM_Main")));
    ASSERT_TRUE(velmora->ClickFor(tab, Find("BUTTON_LogSearch").In("FORM_Main"))) << velmora->Describe("FORM_Main");
    ASSERT_TRUE(velmora->Click(Find("BUTTON_LogSearch").In("FORM_Main")));
    const Find motion = Find("DBGrid1").AnyItem().In("FORM_QueryLog").Text("DVR#1: Motion Event Detected on Camera:[1]Camera 1");
    const std::optional<Control> row = velmora->Wait(motion);
    ASSERT_TRUE(row) << "the query lists the motion" << velmora->Describe();
    velmora->ClickAt(row->Centre());
    ASSERT_TRUE(velmora->Wait(motion, [](const Control& c) { return c.current; })) << "the row is chosen";
    ASSERT_TRUE(velmora->Click(Find("Button3").In("FORM_QueryLog")));
    ASSERT_TRUE(velmora->WaitText(Find("LABEL_Time").In("hxrplaybackcm"), [](const QString& t) { return !t.isEmpty(); }))
        << "the playback window opens and plays";
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Close").In("hxrplaybackcm")));
    EXPECT_TRUE(velmora->WaitGone(Find("hxrplaybackcm"))) << "and takes its Quit";
}


TEST_F(VelmoraRoad, TheSetupMenuAddsADvrThatTheMainWindowThenShows) {
    roads::Simulator gate;
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Setup").In("FORM_Main")));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_DvrSetup").In("FORM_SetupMenu")));
    ASSERT_TRUE(velmora->Click(Find("BUTTON_Add").In("FORM_Setup")));
    // The add dialog takes the DVR field by field, its name first.
    ASSERT_TRUE(velmora->Wait(Find("EDIT_Name").In("FORM_AddServer"), [](const Control& c) { return c.current; }));
    velmora->Type("Gate");
    velmora->Key("Tab");
    velmora->Type("127.0.0.1");
    velmora->Key("Tab ctrl+a");
    velmora->Type(QString::number(gate.Port()));
    velmora->Key("Tab");
    velmora->Type("admin");
    velmora->Key("Tab");
    velmora->Type("admin");
    velmora->Key("Tab");
    velmora->Type("admin");
    ASSERT_TRUE(velmora->Click(Find("BUTTON_OK").In("FORM_AddServer")));
    ASSERT_TRUE(velmora->WaitGone(Find("FORM_AddServer"))) << "it logs in to the DVR and closes"
                                                           << velmora->Describe("FORM_AddServer");
    ASSERT_TRUE(velmora->Wait(Find("TREEVIEW_Server").AnyItem().In("FORM_Setup"),
                              [](const Control& c) { return c.text.contains("Gate"); }))
        << "the setup lists the new DVR" << velmora->Describe("FORM_Setup");
    ASSERT_TRUE(velmora->Click(Find("BUTTON_OK").In("FORM_Setup")));
    ASSERT_TRUE(velmora->WaitGone(Find("FORM_Setup")));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Close").In("FORM_SetupMenu")));
    EXPECT_TRUE(velmora->Wait(Find("TREEVIEW_Server").AnyItem().In("FORM_Main"),
                              [](const Control& c) { return c.text.contains("Gate"); }))
        << "the main window's tree shows it" << velmora->Describe("FORM_Main");
}

TEST_F(VelmoraRoad, TheDvrSetupOpensTheRemoteSetupWhoseSystemAndNetworkPagesShowTheDvr) {
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    // The connecting box, then the form with the DVR's cameras listed.
    ASSERT_TRUE(velmora->Wait(Find("COMBOBOX_Camno").In("DVRRemoteSetup4"),
                              [](const Control& c) { return c.text == "1"; }))
        << velmora->Describe("DVRRemoteSetup4");
    velmora->Picture("remote-setup4-record");
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In("DVRRemoteSetup4"), [](const Control& c) { return c.enabled; }));
    const Find tabs = Find("qt_tabwidget_tabbar").In("DVRRemoteSetup4");
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab3"), Find("LABEL_Date").In("DVRRemoteSetup4")));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Date").In("DVRRemoteSetup4"), [](const QString& t) { return t == "2026/12/17"; }));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_Watchdog").In("DVRRemoteSetup4"), [](const QString& t) { return t == "30"; }));
    EXPECT_TRUE(velmora->Wait(Find("LABEL_SystemID").In("DVRRemoteSetup4")));
    velmora->Picture("remote-setup4-system");
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab4"), Find("LABEL_IP").In("DVRRemoteSetup4")));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_IP").In("DVRRemoteSetup4"), [](const QString& t) { return t == "127.0.0.1"; }));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_RemoteMonitor").In("DVRRemoteSetup4"),
                                  [](const QString& t) { return t == "Disable" || t == "Enable"; }));
    velmora->Picture("remote-setup4-network");
    // "Back", and Yes to the question: the DVR setup is there again.
    ASSERT_TRUE(velmora->Click(Find("BUTTON_Exit").In("DVRRemoteSetup4")));
    ASSERT_TRUE(roads::WaitFor([&] {
        if (velmora->Get(Find("").In("QMessageBox")).has_value()) velmora->Key("Return");
        return !velmora->Get(Find("BUTTON_Save").In("DVRRemoteSetup4")).has_value();
    })) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("BUTTON_RemoteSetup").In("FORM_Setup")));
}

TEST_F(VelmoraRoad, TheRecordSetupShowsTheCameraAndOpensItsDetectionAndScheduleDialogs) {
    const QString form = "DVRRemoteSetup4";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    // The first camera's settings, with its name and the DVR's time in the
    // preview of the picture's corners.
    const std::optional<Control> name =
        velmora->Wait(Find("EDIT_Cameraname").In(form), [](const Control& c) { return !c.text.isEmpty(); });
    ASSERT_TRUE(name) << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_LT1").In(form), [](const QString& t) { return t == "2026/12/17 12:00:00"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_LB2").In(form), [&](const QString& t) { return t == "[1] " + name->text; }));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_TimePos").In(form), [](const QString& t) { return t == "Top Left"; }));
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));

    // Detection: the motion area over the camera's picture; Cancel.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_Detect").In(form), Find("FMOTIONSETUP_Preview").In("FORM_K7RSUI4Motion")))
        << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("RADIOBUTTON_SetArea").In("FORM_K7RSUI4Motion"),
                              [](const Control& c) { return c.checked == "1"; }));
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In("FORM_K7RSUI4Motion")));
    EXPECT_TRUE(velmora->WaitGone(Find("FORM_K7RSUI4Motion")));

    // Schedule: the camera's rules; Add opens the wizard, Cancel leaves both.
    const QString list = "FORM_K7RSUI4Schedule";
    ASSERT_TRUE(velmora->ClickFor(Find("Schedule").In(form), Find("LISTVIEW_Schedule").In(list))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Schedule").Item("0,0").In(list), [](const Control& c) { return c.text == "001"; }))
        << velmora->Describe(list);
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Schedule").Item("1,1").In(list), [](const Control& c) { return c.text == "routine"; }));
    const QString wizard = "FORM_K7RSUI4ScheduleDialog";
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_Add").In(list), Find("COMBOBOX_Week").In(wizard))) << velmora->Describe();
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_ScheduleType_Next").In(wizard), Find("CHECKBOX_Day1").In(wizard)));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Week_Cancel").In(wizard)));
    EXPECT_TRUE(velmora->WaitGone(Find(wizard)));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Schedule_Cancel").In(list)));
    EXPECT_TRUE(velmora->WaitGone(Find(list)));

    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

TEST_F(VelmoraRoad, TheRemoteSetupsUserAndAlarmPagesShowTheDvrsAccountsAndRulesAndOpenTheirDialogs) {
    const QString form = "DVRRemoteSetup4";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << velmora->Describe(form);
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);

    // "User": the DVR's accounts in its order, the first one shown; another
    // chosen shows its own.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab1"), Find("LISTVIEW_User").Item("1,1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_User").Item("0,1").In(form), [](const QString& t) { return t == "admin"; }));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Username").In(form), [](const QString& t) { return t == "admin"; }));
    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_User").Item("1,1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Username").In(form), [](const QString& t) { return t == "operator"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Password").In(form), [](const QString& t) { return t == "1234"; }, std::chrono::seconds(5)))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->Wait(Find("CHECKBOX_5_1").In(form), [](const Control& c) { return c.enabled; }))
        << "the operator's local playback may be changed";
    // "Add" opens the add dialog; Cancel adds nothing.
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_AddNewUser").In(form), Find("EDIT_Username").In("K7RSUI4User")));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Title").In("K7RSUI4User"), [](const QString& t) { return t == "Add User"; }));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Cancel").In("K7RSUI4User")));
    ASSERT_TRUE(velmora->WaitGone(Find("EDIT_Username").In("K7RSUI4User")));
    EXPECT_FALSE(velmora->Get(Find("LISTVIEW_User").Item("2,1").In(form)).has_value());

    // "Alarm": the DVR's rules and the first one's events.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab2"), Find("LISTVIEW_AlarmRuleList").Item("0,1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("0,1").In(form),
                                  [](const QString& t) { return t == "Front door"; }));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("0,3").In(form),
                                  [](const QString& t) { return t == "All Events -> E-Mail"; }));
    EXPECT_TRUE(velmora->WaitText(Find("TREEVIEW_AlarmDetailTree").Item("0,0").In(form),
                                  [](const QString& t) { return t == "Event:Camera Motion: 2"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("TREEVIEW_AlarmDetailTree").Item("0.0,0").In(form),
                                  [](const QString& t) { return t == "Trigger:Email"; }));
    // "Modify" opens the rule's settings; "Next" its events; their "Back"
    // the settings again; Cancel leaves the rule.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmModify").In(form), Find("EDIT_Name").In("K7RSUI4AlarmRule")));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Name").In("K7RSUI4AlarmRule"), [](const QString& t) { return t == "Front door"; }));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Next").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->Wait(Find("BITBTN_Back").In("K7RSUI4AlarmEventAdvance"))) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Back").In("K7RSUI4AlarmEventAdvance")));
    ASSERT_TRUE(velmora->Wait(Find("BITBTN_Cencel").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Cencel").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->WaitGone(Find("EDIT_Name").In("K7RSUI4AlarmRule")));
    // "Configure" opens the alarm configuration.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmConfig").In(form), Find("BitBtn2").In("K7RSUI4AlarmConfig")));
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In("K7RSUI4AlarmConfig")));
    ASSERT_TRUE(velmora->WaitGone(Find("BitBtn2").In("K7RSUI4AlarmConfig")));

    // "Add" a "DI -> DO" rule: DI 2 to DO 1 marked in its matrix.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmAdd").In(form), Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->Click(Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    // The list drops down in a window of its own.
    const Find entry = Find("").AnyItem().Text("DI -> DO").In("QComboBoxPrivateContainer");
    ASSERT_TRUE(velmora->Wait(entry)) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(entry));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_Type").In("K7RSUI4AlarmRule"), [](const QString& t) { return t == "DI -> DO"; }));
    EXPECT_TRUE(velmora->WaitText(Find("CSPINEDIT_Interval").In("K7RSUI4AlarmRule"), [](const QString& t) { return t == "5"; }));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Next").In("K7RSUI4AlarmRule")));
    const Find cell = Find("STRINGGRID_Normal").Item("2,1").In("K7RSUI4AlarmEventNormal");
    ASSERT_TRUE(velmora->Wait(cell)) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(cell));
    ASSERT_TRUE(velmora->WaitText(cell, [](const QString& t) { return t == "Y"; }));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Ok").In("K7RSUI4AlarmEventNormal")));
    ASSERT_TRUE(velmora->WaitGone(Find("STRINGGRID_Normal").In("K7RSUI4AlarmEventNormal")));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("5,3").In(form),
                                  [](const QString& t) { return t == "DI -> DO"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("5,0").In(form), [](const QString& t) { return t == "6"; }));

    // "Back", and Yes to the question: nothing was sent.
    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
    EXPECT_TRUE(dvr.server().Requests("/qaxil/config/set-config.php").empty());
}

TEST_F(VelmoraRoad, TheAlarmPagesConfigureAndRuleWizardOpenTheAlarmDialogsWhoseChoicesTheRulesShow) {
    // Camera 3 is no PTZ camera: motion there may move the others.
    dvr.server().Update([](dvrsim::DeviceState& s) { s.cameras[2].ptz.present = false; });
    const QString form = "DVRRemoteSetup4";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << velmora->Describe(form);
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab2"), Find("LISTVIEW_AlarmRuleList").Item("0,1").In(form)));

    // "Configure": the DVR's DO 2 is off, so its hold time is hidden; on,
    // it shows the DVR's 60 seconds.
    const QString config = "K7RSUI4AlarmConfig";
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmConfig").In(form), Find("BitBtn2").In(config)));
    ASSERT_TRUE(velmora->ClickFor(Find("qt_tabwidget_tabbar").Part("tab1").In(config),
                                  Find("COMBOBOX_DoStatus2").In(config)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DoStatus2").In(config), [](const QString& t) { return t == "Disable"; }));
    EXPECT_FALSE(velmora->Get(Find("COMBOBOX_DoDuration2").In(config)).has_value());
    ASSERT_TRUE(velmora->Click(Find("COMBOBOX_DoStatus2").In(config)));
    const Find enable = Find("").AnyItem().Text("Enable").In("QComboBoxPrivateContainer");
    ASSERT_TRUE(velmora->Wait(enable)) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(enable));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DoDuration2").In(config), [](const QString& t) { return t == "60"; }))
        << velmora->Describe(config);
    velmora->Picture("alarm-config-do");
    ASSERT_TRUE(velmora->Click(Find("BitBtn1").In(config)));
    ASSERT_TRUE(velmora->WaitGone(Find("BitBtn1").In(config)));

    // "Add" a "Camera Motion -> Camera PTZ" rule: camera 1 is a PTZ camera
    // and covered; camera 3 shows its picture under the grid. Cancel.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmAdd").In(form), Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->Click(Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    const Find motionType = Find("").AnyItem().Text("Camera Motion -> Camera PTZ").In("QComboBoxPrivateContainer");
    ASSERT_TRUE(velmora->Wait(motionType)) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(motionType));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Next").In("K7RSUI4AlarmRule")));
    const QString step = "K7RSUI4AlarmEventAdvance";
    EXPECT_TRUE(velmora->Wait(Find("PANEL_Visible").In(step))) << "camera 1 is covered" << velmora->Describe(step);
    velmora->Picture("alarm-advance-motion-ptz-camera");
    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_Device").Item("2,0").In(step)));
    EXPECT_TRUE(velmora->WaitGone(Find("PANEL_Visible").In(step)));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_SetAll").In(step)));
    // The grid's background is camera 3's live picture.
    // (A second picture asked means the first was shown.)
    EXPECT_TRUE(roads::WaitFor([&] {
        int answered = 0;
        for (const auto& r : dvr.server().Requests("/qaxil/misc/channel-snapshot"))
            answered += r.query == "channel=2" && r.status == 200;
        return answered >= 2;
    }));
    velmora->Picture("alarm-advance-motion");
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Cancel").In(step)));
    ASSERT_TRUE(velmora->WaitGone(Find("BITBTN_Cancel").In(step)));

    // "Add" a "DI -> Camera PTZ" rule: DI 1 moves camera 2 to its first
    // preset.
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmAdd").In(form), Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    ASSERT_TRUE(velmora->Click(Find("COMBOBOX_Type").In("K7RSUI4AlarmRule")));
    const Find type = Find("").AnyItem().Text("DI -> Camera PTZ").In("QComboBoxPrivateContainer");
    ASSERT_TRUE(velmora->Wait(type)) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(type));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Next").In("K7RSUI4AlarmRule")));
    const QString grid = "K7RSUI4AlarmEventDiToPtz";
    ASSERT_TRUE(velmora->Wait(Find("LISTVIEW_DiToPtz").Item("0,0").In(grid))) << velmora->Describe();
    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_DiToPtz").Item("0,0").In(grid)));
    const QString presets = "K7RSUI4AlarmEventDiToPtzConfig";
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_Setup").In(grid), Find("Camera_2").In(presets)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Title").In(presets),
                                  [](const QString& t) { return t == "DI 1 -> Camera PTZ preset point"; }));
    const std::optional<Control> camera2 =
        velmora->Wait(Find("Camera_2").In(presets), [](const Control& c) { return c.enabled; });
    ASSERT_TRUE(camera2) << "the DVR told camera 2 is a PTZ camera" << velmora->Describe(presets);
    // On its mark: the box is wider than its caption.
    velmora->ClickAt(QPoint(camera2->rect.left() + 7, camera2->rect.center().y()));
    ASSERT_TRUE(velmora->Wait(Find("PresetPoint_2").In(presets), [](const Control& c) { return c.enabled; }));
    velmora->Picture("alarm-di-to-ptz-presets");
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Ok").In(presets)));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_DiToPtz").Item("0,2").In(grid), [](const QString& t) { return t == "1"; }))
        << velmora->Describe(grid);
    velmora->Picture("alarm-di-to-ptz-grid");
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Ok").In(grid)));
    ASSERT_TRUE(velmora->WaitGone(Find("LISTVIEW_DiToPtz").In(grid)));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("5,3").In(form),
                                  [](const QString& t) { return t == "DI -> Camera PTZ"; }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_AlarmRuleList").Item("5,1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("TREEVIEW_AlarmDetailTree").Item("0,0").In(form),
                                  [](const QString& t) { return t == "Event:DI: 1"; }))
        << velmora->Describe(form);

    // "Save To DVR": the reload shows the rule and DO 2 on.
    ASSERT_TRUE(velmora->Click(Find("BUTTON_Save").In(form)));
    ASSERT_TRUE(roads::WaitFor([&] { return !dvr.server().Requests("/qaxil/config/set-config.php").empty(); }));
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_AlarmRuleList").Item("5,3").In(form),
                                  [](const QString& t) { return t == "DI -> Camera PTZ"; }));
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_AlarmConfig").In(form), Find("BitBtn2").In(config)));
    ASSERT_TRUE(velmora->ClickFor(Find("qt_tabwidget_tabbar").Part("tab1").In(config),
                                  Find("COMBOBOX_DoDuration2").In(config)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DoStatus2").In(config), [](const QString& t) { return t == "Enable"; }));
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In(config)));
    ASSERT_TRUE(velmora->WaitGone(Find("BitBtn2").In(config)));
}

// velmora on a DVR of the third setup generation, whose firmware has no
// remote DO control.
class VelmoraRoad3 : public VelmoraRoad {
protected:
    static roads::DvrSetup Generation3() {
        roads::DvrSetup setup;
        setup.apiVersion = "1.41";
        setup.product = "kp";
        setup.firmware = "4029.10";
        return setup;
    }
    VelmoraRoad3() : VelmoraRoad(Generation3()) {}
};

TEST_F(VelmoraRoad3, TheDvrSetupOpensTheGeneration3RemoteSetupWithTheDvrsCamerasDialogsAndFirmware) {
    const QString form = "DVRRemoteSetup";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("COMBOBOX_Camno").In(form), [](const Control& c) { return c.text == "1"; }))
        << "the generation-3 form lists the DVR's cameras" << velmora->Describe(form);
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    for (const char* page : {"Record Setup", "User", "DIDO", "Alarm Notice", "System", "Network"}) {
        EXPECT_TRUE(velmora->Get(Find(tabs).Part("").Text(page)).has_value()) << page << velmora->Describe(form);
    }
    // Detection: the motion area over the camera's picture; Cancel.
    const QString motion = "FORM_K7RSUI4Motion";
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_Detect").In(form), Find("FMOTIONSETUP_Preview").In(motion)))
        << velmora->Describe();
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In(motion)));
    EXPECT_TRUE(velmora->WaitGone(Find(motion)));
    // Schedule: the camera's rules; Add opens generation 3's wizard, whose
    // pages only go forward; Cancel leaves both.
    const QString list = "FORM_Schedule";
    ASSERT_TRUE(velmora->ClickFor(Find("Schedule").In(form), Find("LISTVIEW_Schedule").In(list))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Schedule").Item("0,0").In(list), [](const Control& c) { return c.text == "001"; }))
        << velmora->Describe(list);
    const QString wizard = "FORM_ScheduleDialog";
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_Add").In(list), Find("COMBOBOX_Week").In(wizard))) << velmora->Describe();
    ASSERT_TRUE(velmora->ClickFor(Find("BITBTN_ScheduleType_Next").In(wizard), Find("CHECKBOX_Day1").In(wizard)));
    EXPECT_TRUE(velmora->Wait(Find("COMBOBOX_EndHour").In(wizard), [](const Control& c) { return c.text == "24"; }));
    EXPECT_FALSE(velmora->Get(Find("BITBTN_Week_Back").In(wizard)).has_value()) << "no way back";
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Week_Cancel").In(wizard)));
    EXPECT_TRUE(velmora->WaitGone(Find(wizard)));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_Schedule_Cancel").In(list)));
    EXPECT_TRUE(velmora->WaitGone(Find(list)));
    // The users page of a firmware before 4030: PTZ by its old name, no
    // remote DO control.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab1"), Find("LABEL_PTZ").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_PTZ").In(form), [](const QString& t) { return t == "Remote PTZ Control"; }));
    EXPECT_FALSE(velmora->Get(Find("CHECKBOX_remoteevent").In(form)).has_value());
    // "Back" asks; Yes: the DVR setup is there again.
    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
    EXPECT_TRUE(velmora->Wait(Find("BUTTON_RemoteSetup").In("FORM_Setup")));
}

// The "Alarm Notice" page's save, as the operator does it on either
// generation: a notice for camera 3 mailed to one address, the mail server
// renamed, "Save To DVR". The DVR's document `part` is posted first and
// holds the notice whole ("no" and fifteen attributes) and the sender; the
// reload, whose last document is `reloadPart`, shows both.
void AlarmNoticeRoadSave(roads::Program& velmora, dvrsim::DvrServer& dvr, const QString& form, const QString& dialog,
                         const std::string& part, const std::string& reloadPart) {
    ASSERT_TRUE(velmora.ClickFor(Find("BUTTON_AddAlarm").In(form), Find("PANEL_MOTION3").In(dialog))) << velmora.Describe();
    ASSERT_TRUE(velmora.Wait(Find("PANEL_MOTION3").In(dialog), [](const Control& c) { return c.enabled; }))
        << velmora.Describe(dialog);
    ASSERT_TRUE(velmora.Click(Find("PANEL_MOTION3").In(dialog)));
    ASSERT_TRUE(velmora.Wait(Find("PANEL_MOTION3").In(dialog), [](const Control& c) { return c.checked == "1"; }))
        << velmora.Describe(dialog);
    // On its mark: the box is wider than its caption.
    const std::optional<Control> mail = velmora.Get(Find("CHECKBOX_EMAIL").In(dialog));
    ASSERT_TRUE(mail) << velmora.Describe(dialog);
    velmora.ClickAt(QPoint(mail->rect.left() + 7, mail->rect.center().y()));
    ASSERT_TRUE(velmora.Wait(Find("EDIT_mailto1").In(dialog), [](const Control& c) { return c.enabled; }))
        << "ticked, the addresses take typing" << velmora.Describe(dialog);
    ASSERT_TRUE(velmora.Click(Find("EDIT_mailto1").In(dialog)));
    velmora.Type("desk@dvr.test");
    ASSERT_TRUE(velmora.WaitText(Find("EDIT_mailto1").In(dialog), [](const QString& t) { return t == "desk@dvr.test"; }))
        << velmora.Describe(dialog);
    ASSERT_TRUE(velmora.Click(Find("BitBtn1").In(dialog)));
    ASSERT_TRUE(velmora.WaitGone(Find(dialog))) << velmora.Describe();
    const Find added = Find("LISTVIEW_Alarm").Item("2,2").In(form);
    ASSERT_TRUE(velmora.WaitText(added, [](const QString& t) { return t == "3"; })) << velmora.Describe(form);

    const Find server = Find("EDIT_emailsrvip").In(form);
    ASSERT_TRUE(velmora.Click(server));
    velmora.Key("End");
    for (int i = 0; i < 13; ++i) velmora.Key("BackSpace");
    ASSERT_TRUE(velmora.WaitText(server, [](const QString& t) { return t.isEmpty(); })) << velmora.Describe(form);
    velmora.Type("smtp.dvr.test");
    ASSERT_TRUE(velmora.WaitText(server, [](const QString& t) { return t == "smtp.dvr.test"; })) << velmora.Describe(form);

    dvr.ClearJournal();
    ASSERT_TRUE(velmora.Click(Find("BUTTON_Save").In(form)));
    // The reload has read the last document once it follows the posts.
    ASSERT_TRUE(roads::WaitFor([&] {
        bool posted = false;
        for (const auto& r : dvr.Requests("/qaxil/config/")) {
            if (r.status != 200) continue;
            if (r.method == "POST") posted = true;
            if (posted && r.method == "GET" && r.query.find("config=" + reloadPart) != std::string::npos) return true;
        }
        return false;
    })) << velmora.Describe();
    ASSERT_TRUE(velmora.Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << "the reloaded form takes edits again" << velmora.Describe();
    EXPECT_TRUE(velmora.WaitText(added, [](const QString& t) { return t == "3"; })) << velmora.Describe(form);
    EXPECT_TRUE(velmora.WaitText(Find("LISTVIEW_Alarm").Item("2,1").In(form), [](const QString& t) { return t == "3"; }));
    EXPECT_TRUE(velmora.WaitText(server, [](const QString& t) { return t == "smtp.dvr.test"; })) << velmora.Describe(form);
    EXPECT_FALSE(velmora.Get(Find("").In("QMessageBox")).has_value()) << velmora.Describe();

    std::vector<std::string> posts;
    for (const auto& r : dvr.Requests("/qaxil/config/set-config.php")) posts.push_back(r.query);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(), "config=" + part);
    const dvrsim::DeviceState state = dvr.State();
    const auto document = state.configTree.parts.find(part);
    ASSERT_NE(document, state.configTree.parts.end());
    const std::string& stored = document->second;
    EXPECT_NE(stored.find("\"smtp.dvr.test\""), std::string::npos) << stored;
    const std::size_t notice = stored.find("<alarm no=\"3\"");
    ASSERT_NE(notice, std::string::npos) << stored;
    const std::string element = stored.substr(notice, stored.find("/>", notice) - notice);
    EXPECT_NE(element.find("mailto1=\"desk@dvr.test\""), std::string::npos) << element;
    EXPECT_NE(element.find("cam=\"0010"), std::string::npos) << element;
    int attributes = 0;
    for (std::size_t at = element.find("=\""); at != std::string::npos; at = element.find("=\"", at + 1)) ++attributes;
    EXPECT_EQ(attributes, 16) << "\"no\" and fifteen: " << element;
}

// Copies the record settings of camera 1 to camera 2 through the record
// page's "Copy Camera Setting", as an operator does: the name corner chosen
// for camera 1 is camera 2's once camera 2 is shown.
void CopyRecordSettingsRoad(roads::Program& velmora, const QString& form, const QString& dialog,
                            const std::function<void()>& chooseCamera2) {
    const Find corner = Find("COMBOBOX_CamnamePos").In(form);
    const std::optional<Control> before = velmora.Wait(corner);
    ASSERT_TRUE(before) << velmora.Describe(form);
    ASSERT_TRUE(velmora.Click(corner));
    velmora.Key(before->text == "Top Left" || before->text.isEmpty() ? "Down" : "Up");
    velmora.Key("Return");
    ASSERT_TRUE(velmora.WaitText(corner, [&](const QString& t) { return !t.isEmpty() && t != before->text; }))
        << velmora.Describe(form);
    const QString chosen = velmora.Get(corner)->text;
    ASSERT_TRUE(velmora.ClickFor(Find("BUTTON_CopyCam").In(form), Find("IMAGEBTN_1").In(dialog))) << velmora.Describe();
    ASSERT_TRUE(velmora.Click(Find("IMAGEBTN_1").In(dialog)));
    chooseCamera2();
    ASSERT_TRUE(velmora.Click(Find("BitBtn1").In(dialog)));
    ASSERT_TRUE(velmora.WaitGone(Find(dialog))) << velmora.Describe();
    ASSERT_TRUE(velmora.Click(Find("COMBOBOX_Camno").In(form)));
    velmora.Key("Down");
    velmora.Key("Return");
    ASSERT_TRUE(velmora.WaitText(Find("COMBOBOX_Camno").In(form), [](const QString& t) { return t == "2"; }))
        << velmora.Describe(form);
    EXPECT_TRUE(velmora.WaitText(corner, [&](const QString& t) { return t == chosen; }))
        << "camera 2 took camera 1's name corner" << velmora.Describe(form);
}

// velmora on a DVR of analog cameras, whose settings may be copied.
class VelmoraRoadCopy : public VelmoraRoad {
protected:
    static roads::DvrSetup Analog() {
        roads::DvrSetup setup;
        setup.cameraModels = {"HX31", "HX31", "HX31", "HX31"};
        return setup;
    }
    VelmoraRoadCopy() : VelmoraRoad(Analog()) {}
};

TEST_F(VelmoraRoadCopy, TheRecordPagesCopyDialogCopiesACamerasRecordSettingsToAnother) {
    const QString form = "DVRRemoteSetup4";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("EDIT_Cameraname").In(form), [](const Control& c) { return !c.text.isEmpty(); }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));
    const QString dialog = "K7RSUI4CopyCam";
    CopyRecordSettingsRoad(*velmora, form, dialog, [&] {
        // The source is ticked and out of reach; camera 2 is ticked here.
        EXPECT_TRUE(velmora->Wait(Find("CHECKBOX_0").In(dialog), [](const Control& c) { return !c.enabled; }));
        // The box's row reaches far past its caption: a click near the
        // row's right end ticks it too.
        const Find camera2 = Find("CHECKBOX_1").In(dialog);
        const std::optional<Control> box = velmora->Wait(camera2);
        ASSERT_TRUE(box);
        velmora->ClickAt(QPoint(box->rect.right() - 6, box->rect.center().y()));
        EXPECT_TRUE(velmora->Wait(camera2, [](const Control& c) { return c.checked == "1"; })) << velmora->Describe(dialog);
    });
    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

// velmora on a generation-3 "kp" DVR of analog cameras with four DI/DO.
class VelmoraRoad3Pages : public VelmoraRoad {
protected:
    static roads::DvrSetup Generation3() {
        roads::DvrSetup setup;
        setup.apiVersion = "1.41";
        setup.product = "kp";
        setup.firmware = "4030.12";
        setup.cameraModels = {"HX31", "HX31", "HX31", "HX31"};
        setup.dido = {{0, 0}, {4, 4}};
        return setup;
    }
    VelmoraRoad3Pages() : VelmoraRoad(Generation3()) {}
};

TEST_F(VelmoraRoad3Pages, TheGeneration3PagesShowTheDvrsUsersDidoSystemAndNetworkAndCopyACamera) {
    const QString form = "DVRRemoteSetup";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("COMBOBOX_Camno").In(form), [](const Control& c) { return c.text == "1"; }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);

    // Record Setup: camera 1's record settings onto camera 2; the "kp"
    // links cameras by four, so 3 and 4 come along.
    const QString dialog = "K7RSUI3CopyCam";
    CopyRecordSettingsRoad(*velmora, form, dialog, [&] {
        ASSERT_TRUE(velmora->Click(Find("PANEL_2").In(dialog)));
        EXPECT_TRUE(velmora->Wait(Find("PANEL_4").In(dialog), [](const Control& c) { return c.checked == "1"; }))
            << velmora->Describe(dialog);
    });

    // User: the DVR's accounts by name; the first is shown.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab1"), Find("LISTVIEW_User").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_User").Item("0,1").In(form), [](const QString& t) { return t == "admin"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_User").Item("1,1").In(form), [](const QString& t) { return t == "operator"; }));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Username").In(form), [](const QString& t) { return t == "admin"; }));
    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_User").Item("1,1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_Username").In(form), [](const QString& t) { return t == "operator"; }))
        << velmora->Describe(form);

    // DIDO: the DVR's pair and its four inputs.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab2"), Find("COMBOBOX_DIDO").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DIDO").In(form), [](const QString& t) { return t == "4 DI/DO"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->Wait(Find("COMBOBOX_DIStatus4").In(form)));
    EXPECT_FALSE(velmora->Get(Find("COMBOBOX_DIStatus5").In(form)).has_value());
    EXPECT_TRUE(velmora->Wait(Find("PANEL_1_1").In(form), [](const Control& c) { return c.checked == "1"; }));

    // System: the DVR's date and TV-out.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab4"), Find("LABEL_Date").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Date").In(form), [](const QString& t) { return t == "2026/12/17"; }));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Tvout").In(form), [](const QString& t) { return t == "NTSC-M"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->Wait(Find("COMBOBOX_DialMode").In(form)));

    // Network: the addresses and the live rate.
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab5"), Find("LABEL_IP").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_IP").In(form), [](const QString& t) { return t == "127.0.0.1"; }));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_MonitorFrameRate").In(form), [](const QString& t) { return t == "Low"; }))
        << velmora->Describe(form);

    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

// The generation-3 users page's "Add": the add-user dialog takes the new
// account's name and password; OK lists it, and "Save To DVR" gives it to
// the DVR.
TEST_F(VelmoraRoad3Pages, TheUsersPageAddsAnAccountThroughTheAddUserDialogAndSavesItToTheDvr) {
    const QString form = "DVRRemoteSetup";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << velmora->Describe(form);
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab1"), Find("BUTTON_AddNewUser").In(form)));
    ASSERT_TRUE(velmora->WaitText(Find("EDIT_Username").In(form), [](const QString& t) { return t == "admin"; }))
        << velmora->Describe(form);

    // The dialog comes up over the form and takes the keys: its name box
    // has the focus.
    const QString add = "K7RSUI3User";
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_AddNewUser").In(form), Find("EDIT_Username").In(add))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("EDIT_Username").In(add), [](const Control& c) { return c.current && c.text.isEmpty(); }))
        << "the dialog is the active window" << velmora->Describe(add);
    EXPECT_TRUE(velmora->WaitText(Find(add).In(add), [](const QString& t) { return t == "Add User"; })) << velmora->Describe(add);
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Title").In(add), [](const QString& t) { return t == "Add User"; }));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_UserType").In(add), [](const QString& t) { return t == "Normal User Account"; }));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_RM").In(add), [](const QString& t) { return t == "Remote Monitor"; }));
    // A row per camera of the DVR's four, named as the DVR names them.
    EXPECT_TRUE(velmora->Wait(Find("CHECKBOX_1_4").In(add), [](const Control& c) { return c.enabled && c.checked == "1"; }))
        << "a normal account watches every camera" << velmora->Describe(add);
    EXPECT_FALSE(velmora->Get(Find("CHECKBOX_1_5").In(add)).has_value());
    EXPECT_TRUE(velmora->Wait(Find("BITBTN_OK").In(add), [](const Control& c) { return c.enabled; }));

    velmora->Type("night");
    ASSERT_TRUE(velmora->WaitText(Find("EDIT_Username").In(add), [](const QString& t) { return t == "night"; }))
        << velmora->Describe(add);
    for (const char* edit : {"EDIT_Password", "EDIT_RePassword"}) {
        ASSERT_TRUE(velmora->Click(Find(edit).In(add)));
        velmora->Type("abc");
        ASSERT_TRUE(velmora->WaitText(Find(edit).In(add), [](const QString& t) { return t == "abc"; }))
            << edit << velmora->Describe(add);
    }
    ASSERT_TRUE(velmora->Click(Find("BITBTN_OK").In(add)));
    ASSERT_TRUE(velmora->WaitGone(Find(add))) << velmora->Describe();
    // The list is by name: the new account between "admin" and "operator".
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_User").Item("1,1").In(form), [](const QString& t) { return t == "night"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("LISTVIEW_User").Item("1,2").In(form), [](const QString& t) { return t == "User"; }));

    // "Save To DVR": the document goes back with the account, then the
    // form loads again and lists it.
    dvr.server().ClearJournal();
    ASSERT_TRUE(velmora->Click(Find("BUTTON_Save").In(form)));
    ASSERT_TRUE(roads::WaitFor([&] {
        bool posted = false;
        for (const auto& r : dvr.server().Requests("/qaxil/config/")) {
            if (r.status != 200) continue;
            if (r.method == "POST") posted = true;
            if (posted && r.method == "GET" && r.query.find("config=all") != std::string::npos) return true;
        }
        return false;
    })) << velmora->Describe();
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << "the reloaded form takes edits again" << velmora->Describe();
    EXPECT_FALSE(velmora->Get(Find("").In("QMessageBox")).has_value()) << velmora->Describe();
    {
        const dvrsim::DeviceState state = dvr.server().State();
        const auto all = state.configTree.parts.find("all");
        ASSERT_NE(all, state.configTree.parts.end());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(all->second.c_str())) << all->second;
        const pugi::xml_node night = doc.select_node("//user[@name='night']").node();
        ASSERT_TRUE(night) << all->second;
        EXPECT_STREQ(night.attribute("passwd").value(), "abc");
        EXPECT_STREQ(night.attribute("admin").value(), "0");
        // Packed two characters a camera: the four cameras watched remotely.
        EXPECT_EQ(std::string(night.attribute("perm").value()), "80808080" + std::string(24, '0')) << all->second;
        EXPECT_STREQ(doc.select_node("//user[@name='operator']").node().attribute("passwd").value(), "2222")
            << "the other accounts stay as they were";
    }
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_User").AnyItem().In(form), [](const Control& c) { return c.text == "night"; }))
        << velmora->Describe(form);

    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

// The generation-3 setup's "Alarm Notice" page lists the DVR's notices;
// Add and Modify open the notice dialog with the sources of other notices
// taken; a notice added and a sender changed reach the DVR's one document.
class VelmoraRoad3At142 : public VelmoraRoad {
protected:
    static roads::DvrSetup Generation3At142() {
        roads::DvrSetup setup;
        setup.apiVersion = "1.42";
        setup.product = "kp";
        setup.firmware = "4031.20";
        return setup;
    }
    VelmoraRoad3At142() : VelmoraRoad(Generation3At142()) {}
};

TEST_F(VelmoraRoad3At142, TheAlarmNoticePageListsTheNoticesAndAddAndModifyOpenTheNoticeDialogAndSaveANotice) {
    const QString form = "DVRRemoteSetup";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << velmora->Describe(form);
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab3"), Find("LISTVIEW_Alarm").In(form))) << velmora->Describe(form);
    // The simulator's two notices: cameras 1 and 2 mailed, the system error
    // by SMS.
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Alarm").Item("0,2").In(form), [](const Control& c) { return c.text == "1,2"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Alarm").Item("1,4").In(form), [](const Control& c) { return c.text == "Y"; }));
    EXPECT_TRUE(velmora->WaitText(Find("EDIT_emailsrvip").In(form), [](const QString& t) { return t == "mail.dvr.test"; }));

    const QString dialog = "FORM_K7RSUI3Alarm";
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_AddAlarm").In(form), Find("PANEL_MOTION1").In(dialog))) << velmora->Describe();
    EXPECT_TRUE(velmora->WaitText(Find("PANEL_Title").In(dialog), [](const QString& t) { return t == "Add Alarm Notice"; }));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_No").In(dialog), [](const QString& t) { return t == "3"; }));
    EXPECT_TRUE(velmora->Wait(Find("PANEL_MOTION1").In(dialog), [](const Control& c) { return !c.enabled && c.checked == "1"; }))
        << "notice 1's camera is taken" << velmora->Describe(dialog);
    EXPECT_TRUE(velmora->Wait(Find("CHECKBOX_Syserr").In(dialog), [](const Control& c) { return !c.enabled; }));
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In(dialog)));
    ASSERT_TRUE(velmora->WaitGone(Find(dialog)));

    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_Alarm").Item("0,1").In(form)));
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_ModifyAlarm").In(form), Find("PANEL_MOTION1").In(dialog))) << velmora->Describe();
    EXPECT_TRUE(velmora->WaitText(Find("PANEL_Title").In(dialog), [](const QString& t) { return t == "Modify Alarm Notice"; }));
    EXPECT_TRUE(velmora->Wait(Find("PANEL_MOTION1").In(dialog), [](const Control& c) { return c.enabled && c.checked == "1"; }))
        << "its own camera" << velmora->Describe(dialog);
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Duration").In(dialog), [](const QString& t) { return t == "10"; }));
    velmora->Key("Escape");
    ASSERT_TRUE(velmora->WaitGone(Find(dialog)));

    AlarmNoticeRoadSave(*velmora, dvr.server(), form, dialog, "all", "all");
    if (HasFatalFailure()) return;

    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

// velmora on a DVR of the second setup generation at 1.25, which keeps its
// configuration in three parts.
class VelmoraRoad2 : public VelmoraRoad {
protected:
    static roads::DvrSetup Generation2() {
        roads::DvrSetup setup;
        setup.apiVersion = "1.25";
        setup.product = "mt-5533";
        setup.firmware = "3610.02";
        return setup;
    }
    VelmoraRoad2() : VelmoraRoad(Generation2()) {}
    explicit VelmoraRoad2(const roads::DvrSetup& setup) : VelmoraRoad(setup) {}

    // The configuration's exchanges since the journal was cleared, as
    // "GET dvr".
    std::vector<std::string> ConfigExchanges() {
        std::vector<std::string> out;
        for (const auto& r : dvr.server().Requests("/qaxil/config/")) {
            const auto at = r.query.find("config=");
            if (r.status != 200 || at == std::string::npos) continue;
            out.push_back(r.method + " " + r.query.substr(at + 7));
        }
        return out;
    }
};

// A generation-2 DVR of the road's table: where its configuration lives and
// what its DI/DO count reads.
struct Road2Dvr {
    const char* name;
    const char* api;
    const char* product;
    std::vector<std::string> load;  // the exchanges of a load
    std::vector<std::string> save;  // those of "Save To DVR" and its reload
    const char* devicePart;         // the stored part that holds the device
    const char* userPart;           // and the one that holds the accounts
    const char* count;              // the DI/DO count shown for four pairs
    const char* weekAt;             // where camera 1's week hours are stored
    const char* weekAttr;
};

const Road2Dvr kRoad2Dvrs[] = {
    {"Api125", "1.25", "mt-5533", {"GET dvr", "GET user", "GET alarm"},
     {"POST alarm", "POST user", "POST dvr", "GET dvr", "GET user", "GET alarm"}, "dvr", "user", "4DI/1DO",
     "//*[@week_hour]", "week_hour"},
    {"Api131", "1.31", "kp-5533", {"GET all"}, {"POST all", "GET all"}, "all", "all", "4 DI/DO", "//*[@week_hour]",
     "week_hour"},
    {"Api140", "1.40", "kp7733", {"GET all"}, {"POST all", "GET all"}, "all", "all", "4 DI/DO", "//cam/schedule/week",
     "hour"},
};

class VelmoraRoad2Versions : public VelmoraRoad2, public ::testing::WithParamInterface<Road2Dvr> {
protected:
    static roads::DvrSetup Of(const Road2Dvr& d) {
        roads::DvrSetup setup = Generation2();
        setup.apiVersion = d.api;
        setup.product = d.product;
        setup.dido = {{0, 0}, {4, 4}};
        return setup;
    }
    VelmoraRoad2Versions() : VelmoraRoad2(Of(GetParam())) {}

    // Attribute `attr` of the first element at `xpath` of the simulator's
    // stored part; "(none)" when there is no such element or attribute.
    std::string Stored(const char* part, const char* xpath, const char* attr) {
        pugi::xml_document doc;
        if (!doc.load_string(dvr.server().State().configTree.parts.at(part).c_str())) return "(unreadable)";
        const pugi::xml_attribute a = doc.select_node(xpath).node().attribute(attr);
        return a ? a.value() : "(none)";
    }
    // Picks the next item of the list `find` as the operator does: open it,
    // one step down, Return; true once the list shows `shown`.
    bool ChooseNext(const Find& find, const QString& shown) {
        if (!velmora->Click(find)) return false;
        velmora->Key("Down");
        velmora->Key("Return");
        return velmora->WaitText(find, [&](const QString& t) { return t == shown; });
    }
};

// Each page edited through X, "Save To DVR": the DVR's parts go back in
// order, the simulator keeps the edits and what was left alone, and the
// reloaded form shows them.
TEST_P(VelmoraRoad2Versions, TheDvrSetupOpensTheGeneration2RemoteSetupWhoseEditsOfEachPageReachTheDvr) {
    const Road2Dvr& d = GetParam();
    const QString form = "DVRRemoteSetup2";
    dvr.server().ClearJournal();
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("COMBOBOX_Camno").In(form), [](const Control& c) { return c.text == "1"; }))
        << "the generation-2 form lists the DVR's cameras" << velmora->Describe(form);
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }));
    EXPECT_EQ(ConfigExchanges(), d.load);
    EXPECT_TRUE(velmora->Wait(Find("IMAGE_ScheduleSetup").In(form))) << velmora->Describe(form);
    // The record page has a tab bar of its own: the pages go by their names.
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    const auto Page = [&](const char* name) { return Find(tabs).Part("").Text(name); };
    for (const char* page : {"Record Setup", "User", "DIDO", "Alarm Notice", "System", "Network"}) {
        EXPECT_TRUE(velmora->Get(Find(tabs).Part("").Text(page)).has_value()) << page << velmora->Describe(form);
    }
    // Record: event recording painted over Sunday and Monday at 00:00 and
    // 01:00.
    ASSERT_TRUE(velmora->Click(Find("LABEL_eventrec").In(form)));
    const auto grid = velmora->Get(Find("IMAGE_ScheduleSetup").In(form));
    ASSERT_TRUE(grid.has_value());
    velmora->Drag(grid->rect.topLeft() + QPoint(3, 3), grid->rect.topLeft() + QPoint(20, 16));
    velmora->Picture(QString("remote-setup2-record-%1").arg(d.name));
    // Users: "night" added through the add dialog, watching camera 1.
    ASSERT_TRUE(velmora->ClickFor(Page("User"), Find("BUTTON_AddNewUser").In(form))) << velmora->Describe();
    const QString add = "FORM_User";
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_AddNewUser").In(form), Find("EDIT_Username").In(add)))
        << velmora->Describe();
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Title").In(add), [](const QString& t) { return t == "Add User"; }));
    for (const auto& [edit, text] : {std::pair{"EDIT_Username", "night"}, {"EDIT_Password", "abc"},
                                     {"EDIT_RePassword", "abc"}}) {
        ASSERT_TRUE(velmora->Click(Find(edit).In(add)));
        velmora->Type(text);
        ASSERT_TRUE(velmora->WaitText(Find(edit).In(add), [](const QString& t) { return t.size() == 3 || t == "night"; }))
            << edit << velmora->Describe(add);
    }
    ASSERT_TRUE(velmora->Click(Find("CHECKBOX_1_1").In(add)));
    ASSERT_TRUE(velmora->Wait(Find("CHECKBOX_1_1").In(add), [](const Control& c) { return c.checked == "1"; }));
    ASSERT_TRUE(velmora->Click(Find("BITBTN_OK").In(add)));
    ASSERT_TRUE(velmora->WaitGone(Find(add))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_User").AnyItem().In(form), [](const Control& c) { return c.text == "night"; }))
        << velmora->Describe(form);
    // DI/DO: input 1 from NC to NO, and it records camera 2 as well.
    ASSERT_TRUE(velmora->ClickFor(Page("DIDO"), Find("COMBOBOX_DIStatus1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DIDO").In(form), [&](const QString& t) { return t == d.count; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DIStatus1").In(form), [](const QString& t) { return t == "NC"; }));
    ASSERT_TRUE(ChooseNext(Find("COMBOBOX_DIStatus1").In(form), "NO")) << velmora->Describe(form);
    ASSERT_TRUE(velmora->Click(Find("PANEL_1_2").In(form)));
    velmora->Picture(QString("remote-setup2-dido-%1").arg(d.name));
    // System: the watchdog one step longer.
    ASSERT_TRUE(velmora->ClickFor(Page("System"), Find("COMBOBOX_Watchdog").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_COM1").In(form), [](const QString& t) { return t == "COM1:  PTZ"; }));
    ASSERT_TRUE(ChooseNext(Find("COMBOBOX_Watchdog").In(form), "35")) << velmora->Describe(form);
    // Network: the DVR's remote monitor and share switch as it keeps them;
    // the share switched on and camera 1's recordings shared.
    ASSERT_TRUE(velmora->ClickFor(Page("Network"), Find("PANEL_SAMBA1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_RemoteMonitor").In(form), [](const QString& t) { return t == "JPEG"; }))
        << velmora->Describe(form);
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_SambaEnabled").In(form), [](const QString& t) { return t == "Disable"; }));
    ASSERT_TRUE(ChooseNext(Find("COMBOBOX_SambaEnabled").In(form), "Enable")) << velmora->Describe(form);
    ASSERT_TRUE(velmora->Click(Find("PANEL_SAMBA1").In(form)));

    // "Save To DVR": the parts go back, then the form loads again.
    dvr.server().ClearJournal();
    ASSERT_TRUE(velmora->Click(Find("BUTTON_Save").In(form)));
    ASSERT_TRUE(roads::WaitFor([&] { return ConfigExchanges().size() >= d.save.size(); })) << velmora->Describe();
    EXPECT_EQ(ConfigExchanges(), d.save);
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << "the reloaded form takes edits again, with no message" << velmora->Describe();
    EXPECT_FALSE(velmora->Get(Find("").In("QMessageBox")).has_value());
    const struct {
        const char* part;
        const char* xpath;
        const char* attr;
        const char* value;
    } stored[] = {
        {d.devicePart, "//watchdog", "timeout", "35"},
        {d.devicePart, "//samba", "exports", "1000000000000000"},
        {d.devicePart, "//samba", "enable", "1"},
        {d.devicePart, "//di[@no='1']", "stat", "2"},
        {d.devicePart, "//di[@no='1']", "di2rec", "1100000000000000"},
        {d.userPart, "//user[@name='night']", "passwd", "abc"},
        // What the operator left alone.
        {d.devicePart, "//qaxil", "monitor", "1"},
        {d.devicePart, "//samba", "pcname", "DVR"},
        {d.devicePart, "//di[@no='2']", "stat", "2"},
        {d.devicePart, "//do[@no='1']", "duron", "30.0"},
        {d.userPart, "//user[@name='operator']", "passwd", "2222"},
    };
    for (const auto& s : stored) EXPECT_EQ(Stored(s.part, s.xpath, s.attr), s.value) << s.xpath << " " << s.attr;
    EXPECT_EQ(Stored(d.devicePart, d.weekAt, d.weekAttr).substr(0, 2), "**") << "the painted hours";
    // The reloaded pages show the edits.
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_SambaEnabled").In(form), [](const QString& t) { return t == "Enable"; }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->ClickFor(Page("User"), Find("BUTTON_AddNewUser").In(form)));
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_User").AnyItem().In(form), [](const Control& c) { return c.text == "night"; }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->ClickFor(Page("DIDO"), Find("COMBOBOX_DIStatus1").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_DIStatus1").In(form), [](const QString& t) { return t == "NO"; }))
        << velmora->Describe(form);
    ASSERT_TRUE(velmora->ClickFor(Page("System"), Find("COMBOBOX_Watchdog").In(form)));
    EXPECT_TRUE(velmora->WaitText(Find("COMBOBOX_Watchdog").In(form), [](const QString& t) { return t == "35"; }));
    // "Back" asks; Yes: the DVR setup is there again.
    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
    EXPECT_TRUE(velmora->Wait(Find("BUTTON_RemoteSetup").In("FORM_Setup")));
}

INSTANTIATE_TEST_SUITE_P(Dvrs, VelmoraRoad2Versions, ::testing::ValuesIn(kRoad2Dvrs),
                         [](const ::testing::TestParamInfo<Road2Dvr>& info) { return std::string(info.param.name); });

// The generation-2 setup's "Alarm Notice" page: Add opens the notice dialog
// with the camera rows of a four-camera DVR and no voice dialer (firmware
// "36..."), Modify opens it with the notice's own sources; a notice added
// and a sender changed go back in the alarm document, posted first.
TEST_F(VelmoraRoad2, TheAlarmNoticePageOpensTheNoticeDialogForAddAndModifyAndSavesANotice) {
    const QString form = "DVRRemoteSetup2";
    ASSERT_NO_FATAL_FAILURE(OpenRemoteSetup());
    ASSERT_TRUE(velmora->Wait(Find("BUTTON_Save").In(form), [](const Control& c) { return c.enabled; }))
        << velmora->Describe(form);
    const Find tabs = Find("qt_tabwidget_tabbar").In(form);
    ASSERT_TRUE(velmora->ClickFor(Find(tabs).Part("tab3"), Find("LISTVIEW_Alarm").In(form))) << velmora->Describe(form);
    EXPECT_TRUE(velmora->Wait(Find("LISTVIEW_Alarm").Item("0,2").In(form), [](const Control& c) { return c.text == "1,2"; }))
        << velmora->Describe(form);

    const QString dialog = "FORM_Alarm";
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_AddAlarm").In(form), Find("PANEL_MOTION1").In(dialog))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("PANEL_MOTION1").In(dialog), [](const Control& c) { return !c.enabled && c.checked == "1"; }))
        << velmora->Describe(dialog);
    EXPECT_TRUE(velmora->Get(Find("PANEL_MOTION4").In(dialog)).has_value());
    EXPECT_FALSE(velmora->Get(Find("PANEL_MOTION5").In(dialog)).has_value()) << "one row for four cameras";
    EXPECT_FALSE(velmora->Get(Find("CHECKBOX_VoiceDialer").In(dialog)).has_value());
    ASSERT_TRUE(velmora->Click(Find("BitBtn2").In(dialog)));
    ASSERT_TRUE(velmora->WaitGone(Find(dialog)));

    ASSERT_TRUE(velmora->Click(Find("LISTVIEW_Alarm").Item("0,1").In(form)));
    ASSERT_TRUE(velmora->ClickFor(Find("BUTTON_ModifyAlarm").In(form), Find("PANEL_MOTION1").In(dialog))) << velmora->Describe();
    EXPECT_TRUE(velmora->Wait(Find("PANEL_MOTION1").In(dialog), [](const Control& c) { return c.enabled && c.checked == "1"; }))
        << velmora->Describe(dialog);
    EXPECT_TRUE(velmora->Get(Find("CHECKBOX_VoiceDialer").In(dialog)).has_value()) << "Modify keeps the voice dialer";
    velmora->Key("Escape");
    ASSERT_TRUE(velmora->WaitGone(Find(dialog)));

    AlarmNoticeRoadSave(*velmora, dvr.server(), form, dialog, "alarm", "alarm");
    if (HasFatalFailure()) return;

    ASSERT_NO_FATAL_FAILURE(LeaveRemoteSetup(form));
}

TEST_F(VelmoraRoad, TheEventQueryOfThePlaybackWindowListsTheDvrsLogAndPlaysAnEvent) {
    const QString window = "hxrplaybackcm";
    const QString query = "FORM_RemoteEventQuery";
    ASSERT_TRUE(velmora->ClickFor(Find("IMAGEBTN_Playback").In("FORM_Main"), Find("IMAGEBTN_EventQuery").In(window)))
        << "the playback window opens" << velmora->Describe();
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_EventQuery").In(window)));
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Query").In(query))) << "the event query opens";
    // The simulator logs an event a minute from midnight of the day asked.
    const Find fifth = Find("STRINGGRID_LogList").Item("4,4").In(query);
    const std::optional<Control> row =
        velmora->Wait(fifth, [](const Control& c) { return c.text == "Event 5 <of the day>"; });
    ASSERT_TRUE(row) << "the DVR's log is listed" << velmora->Describe(query);
    const QString time = velmora->Get(Find("STRINGGRID_LogList").Item("4,3"))->text;
    EXPECT_TRUE(time.endsWith(" 00:04:00")) << time.toStdString();
    velmora->Picture("event-query-grid");

    // Play: the playback window goes to the chosen event (pre-record 0 s).
    velmora->ClickAt(row->Centre());
    ASSERT_TRUE(velmora->Wait(fifth, [](const Control& c) { return c.current; })) << "the event is chosen";
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Play").In(query)));
    EXPECT_TRUE(velmora->WaitText(Find("LABEL_Time").In(window), [](const QString& t) { return t.startsWith("00:0"); }))
        << "it plays from the event" << velmora->Describe(window);

    // Exit closes the query; the playback window stays and takes its Quit.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Exit").In(query)));
    EXPECT_TRUE(velmora->WaitGone(Find(query)));
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Close").In(window)));
    EXPECT_TRUE(velmora->WaitGone(Find(window)));
}

// emap.xml of one map holding the first two cameras of the profile's DVR;
// the second one's icon at this place of the picture.
constexpr QPoint kYardCamAt(420, 240);
bool WriteEmap(const std::filesystem::path& file) {
    CEmapGraph graph("Site", "{ROOT}");
    const QByteArray picture = roads::MapPicture(QSize(640, 400));
    auto* map = new CEmapNodeMap("Ground floor", "{GROUND}", "{P1}", picture.constData(), int(picture.size()), 0);
    if (!graph.AddNode(graph.Root(), map)) {
        delete map;
        return false;
    }
    const std::string dvr = roads::Profile::DvrUuid(0);
    graph.AddNode(map, new CEmapNodeCam(0, 120, 100, dvr, "Gate cam", "{C1}", "123", 1, 0));
    graph.AddNode(map, new CEmapNodeCam(1, kYardCamAt.x(), kYardCamAt.y(), dvr, "Yard cam", "{C2}", "123", 5, 0));
    return SaveEmapFile(file, graph);
}

TEST_F(VelmoraRoad, TheEmapShowsTheMapWhoseCameraOpensAWindowOfItsPictures) {
    ASSERT_TRUE(WriteEmap(profile.Folder() / "emap.xml"));
    ASSERT_TRUE(velmora->ClickFor(Find("IMAGEBTN_Emap").In("FORM_Main"), Find("TREEVIEW_Map").In("FORM_Main")));
    ASSERT_TRUE(velmora->Click(Find("TREEVIEW_Map").AnyItem().Text("Ground floor").In("FORM_Main")))
        << "the viewer lists the map" << velmora->Describe("FORM_Main");
    // The second camera's icon stands where emap.xml puts it on the picture.
    const std::optional<Control> map = velmora->Wait(Find("IMAGE_Map").In("FORM_Main"));
    ASSERT_TRUE(map) << "the map's picture shows";
    const QPoint place = map->rect.topLeft() + kYardCamAt;
    const std::optional<Control> icon = velmora->Wait(Find("").In("FORM_Main"), [&](const Control& c) {
        return c.cls == "cmsmain::EmapIcon" && c.rect.topLeft() == place;
    });
    ASSERT_TRUE(icon) << "with its cameras" << velmora->Describe("FORM_Main");
    velmora->ClickAt(icon->Centre());

    // The camera's window waits for the first picture, then shows the
    // camera's pictures as they come.
    const std::optional<Control> picture = velmora->Wait(Find("PANEL_Border").In("FORM_Monitor"));
    ASSERT_TRUE(picture) << "the camera's window opens";
    ASSERT_TRUE(velmora->WaitGone(Find("FORM_Wait"))) << "a picture comes";
    QImage black(picture->rect.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_TRUE(roads::Differ(x.Grab(picture->rect), black)) << "the camera's, not the black of none";
    EXPECT_TRUE(PicturesMove(picture->rect)) << "and the next";
    velmora->Picture("emap-camera-window");
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Close").In("FORM_Monitor")));
    EXPECT_TRUE(velmora->WaitGone(Find("FORM_Monitor")));

    // Emap again closes the viewer: the video grid takes the area back.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_Emap").In("FORM_Main")));
    EXPECT_TRUE(velmora->WaitGone(Find("TREEVIEW_Map").In("FORM_Main")));
}

TEST_F(VelmoraRoad, TheTwoWayAudioDialogOpensFromTheDvrsMenuAndCloses) {
    const Find yard = Find("TREEVIEW_Server").AnyItem().In("FORM_Main");
    const auto named = [](const Control& c) { return c.text.contains("Yard"); };
    // The DVR's menu names it at once and adds the call's entry when the DVR
    // has told its version. A menu that did not come up, or whose question
    // found no answer, the operator closes and opens again.
    const Find call = Find("POPUPMENU_Refresh").Part("").Text("Two Way Audio");
    bool offered = false;
    for (int tries = 0; tries < 3 && !offered; ++tries) {
        const std::optional<Control> item = velmora->Wait(yard, named);
        ASSERT_TRUE(item) << velmora->Describe("FORM_Main");
        velmora->ClickAt(item->Centre(), 3);
        offered = velmora->Wait(Find("POPUPMENU_Refresh").Part(""), named, std::chrono::seconds(20)) &&
                  velmora->Wait(call, {}, std::chrono::seconds(20));
        if (!offered) velmora->Key("Escape");
    }
    ASSERT_TRUE(offered) << "the DVR's menu offers the call" << velmora->Describe();
    ASSERT_TRUE(velmora->Click(call)) << velmora->Describe("POPUPMENU_Refresh");
    const std::optional<Control> dialog = velmora->Wait(Find("FORM_VoiceCall"));
    ASSERT_TRUE(dialog) << "the call's dialog opens";
    EXPECT_EQ(dialog->text, "Yard") << "named after the DVR";
    EXPECT_TRUE(velmora->Wait(Find("BTN_Start").In("FORM_VoiceCall"), [](const Control& c) { return c.enabled; }));
    velmora->Picture("voice-call-dialog");
    ASSERT_TRUE(velmora->Click(Find("BTN_Exit").In("FORM_VoiceCall")));
    EXPECT_TRUE(velmora->WaitGone(Find("FORM_VoiceCall"))) << "Exit closes it";
    // The main window is the operator's again.
    ASSERT_TRUE(velmora->Click(Find("IMAGEBTN_7").In("FORM_Main")));
    EXPECT_TRUE(velmora->Wait(Find("IMAGEBTN_7").In("FORM_Main"), [](const Control& c) { return c.checked == "1"; }))
        << velmora->Describe("FORM_Main");
}

// A desktop of two monitors on one X screen: the monitor window opens on the
// second and takes a camera dragged from its own tree.
TEST(VelmoraTwoMonitorRoad, TheMonitorWindowOnTheSecondMonitorTakesADrag) {
    if (!roads::HaveTools(true)) GTEST_SKIP() << "Xorg, its dummy driver and xrandr are needed (scripts/install-deps.sh)";
    roads::Display x(roads::Display::Kind::kTwoMonitors);
    ASSERT_TRUE(x.ok()) << "Xorg with two monitors did not start";
    roads::Simulator dvr;
    roads::Profile profile;
    profile.Add("Yard", dvr);
    profile.MultiScreen(2);
    ASSERT_TRUE(profile.Write());
    roads::Program velmora(x, VELMORA_BIN);
    ASSERT_TRUE(velmora.Started());
    const std::optional<Control> window = velmora.Wait(Find("FORM_RemoteMonitor"));
    ASSERT_TRUE(window) << "the monitor window opens";
    EXPECT_EQ(window->rect, QRect(1280, 0, 1280, 1024)) << "on the second monitor, filling it";
    const Find tree = Find("TREEVIEW_Server").AnyItem().In("FORM_RemoteMonitor");
    const std::optional<Control> camera = velmora.OpenTreeItem(tree, "Yard", "Camera 3");
    ASSERT_TRUE(camera) << "a double click opens the DVR" << velmora.Describe("FORM_RemoteMonitor");
    const std::optional<Control> grid = velmora.Get(Find("VCL_Monitor").In("FORM_RemoteMonitor"));
    ASSERT_TRUE(grid);
    // The last window of the layout, which shows no camera yet.
    const QRect target(grid->rect.bottomRight() - QPoint(150, 150), QSize(100, 100));
    const QImage before = x.Grab(target);
    velmora.Drag(camera->Centre(), target.center());
    ASSERT_TRUE(roads::WaitPictureChange(x, target, before, std::chrono::seconds(20))) << "the camera shows there";
    const QImage playing = x.Grab(target);
    EXPECT_TRUE(roads::WaitPictureChange(x, target, playing, std::chrono::seconds(20))) << "and plays";
    velmora.Picture("monitor-window-on-the-second-monitor");
}

}  // namespace
