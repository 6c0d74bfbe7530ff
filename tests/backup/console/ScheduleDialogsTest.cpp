/*
 * Drives the schedule list and the schedule editor as an operator would, then checks the
 * configuration they write. A Profile holds a whole setup: configuration, database centre,
 * remembered answers and a temporary folder; the dialogs get pointers into it and change it in
 * place. Modal windows are answered by scripts, which have to be queued before the click that
 * opens the window, because that click doesn't return until the window closes. The editor first
 * asks its DVR for recorded dates, so scripts for it wait until that has ended. Most tests point
 * it at a closed port, and one runs a simulated DVR.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include "BackupTestSupport.h"
#include "ConsoleTestSupport.h"
#include "DvrServer.h"
#include "backup/console/ScheduleEditorLogic.h"
#include "backup/console/TFORM_DVRList.h"
#include "backup/console/TFORM_Modify.h"
#include "backup/data/BackupStatements.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace {

using console_test::Act;
using console_test::Boxes;
using console_test::ClickBox;
using console_test::ClickCell;
using console_test::Press;
using console_test::RunDialog;

// A port nothing listens on: connecting is refused at once.
int ClosedPort() {
    // Starting a server is what yields a port number that was really free; stopping it leaves the
    // port with no listener. Tests that don't need dates use it so that the editor's request fails
    // quickly.
    dvrsim::DvrServer gone{dvrsim::DeviceState{}};
    gone.Start();
    const int port = gone.Port();
    gone.Stop();
    return port;
}

// Dialogs keep pointers to the members, so a Profile has to be declared before them and outlive
// them.
struct Profile {
    Profile() {
        backup_test::UseUtc();
        root = temp.path().toStdString();
        data = std::make_unique<backup::TFORM_ADODataSetCenter>(backup_test::TestOptions());
        data->SetBoxFunction(dataBoxes.Function());
    }
    // DVR `slot` with `cameras` cameras at 127.0.0.1:`port`, backed up into
    // <root>/backup.
    DVR_CONFIG& AddDvr(int slot, const std::string& name, int cameras, int port) {
        // Only the named slot is filled. A test can leave a gap between slots, which the list
        // takes as its end.
        DVR_CONFIG& d = config->DVR[std::size_t(slot)];
        d.NAME = name;
        d.IP = "127.0.0.1";
        d.PORT = port;
        d.USER_NAME = "admin";
        d.USER_PASSWD = "admin";
        d.CAM_COUNT = cameras;
        d.UUID = "uuid-" + name;
        // Aliases count from 1 while indexes count from 0: index 2 is called "Cam3".
        for (int c = 0; c < cameras; ++c) d.ALIAS_NAME[std::size_t(c)] = "Cam" + std::to_string(c + 1);
        // BACKUP_ENABLE, BACKUP_CAM and the camera settings stay empty, so a test sets those it
        // needs, and an empty BACKUP_ENABLE afterwards shows that nothing was saved.
        REMOTE_BACKUP_SCHEDULE& s = Schedule(slot);
        s.DIR = (root / "backup").string();
        std::filesystem::create_directories(s.DIR);
        return d;
    }
    REMOTE_BACKUP_SCHEDULE& Schedule(int slot) { return config->BACKUP_SCHEDULE[std::size_t(slot)]; }
    fennick::ScheduleServices Services() { return {data.get(), &answers}; }
    // The editor gets the addresses of the configuration, so what it saves can be read from config
    // without copying anything back.
    std::unique_ptr<fennick::TFORM_Modify> Editor(int slot) {
        return std::make_unique<fennick::TFORM_Modify>(nullptr, 1, slot, &config->BACKUP_GLOBAL,
                                                       &config->BACKUP_SCHEDULE, &config->DVR, Services());
    }

    // Declared first and so destroyed last, after the data centre has gone and no longer holds
    // databases in the folder.
    QTemporaryDir temp;
    std::filesystem::path root;
    std::unique_ptr<CMS_CONFIG> config = std::make_unique<CMS_CONFIG>();
    backup_test::Boxes dataBoxes;
    std::unique_ptr<backup::TFORM_ADODataSetCenter> data;
    fennick::KeepRangeAnswers answers;
};

// Waits inside the editor's loop until its date tree has been read.
Boxes::Script WhenReady(std::function<void(fennick::TFORM_Modify&)> act) {
    return [act](QDialog& dialog) {
        auto& editor = dynamic_cast<fennick::TFORM_Modify&>(dialog);
        // kKeepOpen leaves the dialog running, and the script is asked again later. Acting earlier
        // would meet an editor still fetching its dates.
        if (editor.FetchingDates()) return console_test::kKeepOpen;
        act(editor);
        // Closes an editor that the act left open. When the act has pressed OK, the result is that
        // of OK, as the test of the empty selection shows.
        return int(QDialog::Rejected);
    };
}

// The editor's script goes to the front because the editor opens first. Scripts that a test has
// queued, or that act adds while running, are then left for the windows opened from inside the
// editor.
int RunEditor(Boxes& boxes, fennick::TFORM_Modify& editor, std::function<void(fennick::TFORM_Modify&)> act) {
    boxes.scripts.push_front(WhenReady(std::move(act)));
    return cmsmain::CurrentDialogs().Exec(editor);
}

// Gives an empty text for a cell without an item, so a column that was never filled reads the same
// as a blank one.
QString Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// --- the schedule list ------------------------------------------------------

TEST(ScheduleList, ListsTheDvrsUpToTheFirstEmptyAddressWithCleanedNames) {
    // Slot 2 has no address, so the list ends there: two rows, though slot 3 holds a DVR.
    // Characters that a file name can't carry become underscores and outer blanks go, so "A/B:C"
    // turns into "A_B_C" and " Gate*1 " into "Gate_1".
    Profile p;
    const int port = ClosedPort();
    p.AddDvr(0, "A/B:C", 2, port);
    p.AddDvr(1, "Second", 2, port);
    p.AddDvr(3, "Fourth", 2, port);
    p.Schedule(1).BACKUP_ENABLE = "1";
    p.config->DVR[0].ALIAS_NAME[1] = " Gate*1 ";
    // The list sets this to 1 when a schedule was changed. It has to stay 0 after an answer of No.
    unsigned char changed = 0;
    Boxes boxes;
    fennick::TFORM_DVRList list(nullptr, &changed, &p.config->BACKUP_GLOBAL, &p.config->BACKUP_SCHEDULE,
                                &p.config->DVR, p.Services());
    RunDialog(boxes, list, [&](QDialog&) {
        QTableWidget* grid = list.STRINGGRID_DVRList;
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), "DVR IP");
        EXPECT_EQ(Cell(grid, 0, 0), "1");
        EXPECT_EQ(Cell(grid, 0, 1), "A_B_C");
        EXPECT_EQ(Cell(grid, 1, 1), "Second");
        EXPECT_EQ(Cell(grid, 1, 2), "127.0.0.1");
        EXPECT_EQ(Cell(grid, 0, 3), "");
        EXPECT_EQ(Cell(grid, 1, 3), "Yes");
        // The first DVR has no active task, so there is nothing to remove; the second has one.
        ClickCell(grid, 0, 1);
        EXPECT_FALSE(list.BUTTON_Remove->isEnabled());
        ClickCell(grid, 1, 1);
        ASSERT_TRUE(list.BUTTON_Remove->isEnabled());

        // Queued right before its click, so that the first question gets No and the second Yes.
        boxes.scripts.push_back(Press(QMessageBox::No));
        QTest::mouseClick(list.BUTTON_Remove, Qt::LeftButton);
        EXPECT_EQ(Cell(grid, 1, 3), "Yes");
        EXPECT_EQ(changed, 0);
        boxes.scripts.push_back(Press(QMessageBox::Yes));
        QTest::mouseClick(list.BUTTON_Remove, Qt::LeftButton);
        EXPECT_EQ(Cell(grid, 1, 3), "");
        EXPECT_FALSE(list.BUTTON_Remove->isEnabled());
        QTest::mouseClick(list.BUTTON_Exit, Qt::LeftButton);
    });
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Confirm: Are you sure to remove the task?",
                                                     "Confirm: Are you sure to remove the task?"}));
    EXPECT_EQ(changed, 1);
    // The corrected names are written back into the configuration, not just shown in the grid.
    EXPECT_EQ(p.config->DVR[0].NAME, "A_B_C");
    EXPECT_EQ(p.config->DVR[0].ALIAS_NAME[1], "Gate_1");
    EXPECT_EQ(p.Schedule(1).BACKUP_ENABLE, "0");
    // The rest of the schedule stays for Modify to show again.
    EXPECT_EQ(p.Schedule(1).DIR, (p.root / "backup").string());
}

// Two halves share one flag: first an empty list, where Modify gives a message and no editor, then
// an editor opened and cancelled. Neither may set the flag or enable a schedule.
TEST(ScheduleList, WithoutDvrsSaysSoAndAnEditorCancelledLeavesTheFlag) {
    Profile p;
    unsigned char changed = 0;
    {
        Boxes boxes;
        fennick::TFORM_DVRList list(nullptr, &changed, &p.config->BACKUP_GLOBAL, &p.config->BACKUP_SCHEDULE,
                                    &p.config->DVR, p.Services());
        RunDialog(boxes, list, [&](QDialog&) {
            EXPECT_EQ(list.STRINGGRID_DVRList->rowCount(), 0);
            EXPECT_FALSE(list.BUTTON_Remove->isEnabled());
            QTest::mouseClick(list.BUTTON_Modify, Qt::LeftButton);
        });
        EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Fennick: No DVR "});
    }
    // Added once the first list is gone; the second list is built afterwards and so finds the DVR.
    p.AddDvr(0, "Only", 2, ClosedPort());
    Boxes boxes;
    fennick::TFORM_DVRList list(nullptr, &changed, &p.config->BACKUP_GLOBAL, &p.config->BACKUP_SCHEDULE,
                                &p.config->DVR, p.Services());
    std::string opened;
    RunDialog(boxes, list, [&](QDialog&) {
        // Modify opens the editor in a loop of its own, nested in that of the list, so its script
        // is queued before the click.
        boxes.scripts.push_back(WhenReady([&](fennick::TFORM_Modify& editor) {
            opened = editor.EDIT_TaskName->text().toStdString();
            QTest::mouseClick(editor.Button3, Qt::LeftButton);
        }));
        ClickCell(list.STRINGGRID_DVRList, 0, 1);
        QTest::mouseClick(list.BUTTON_Modify, Qt::LeftButton);
    });
    EXPECT_EQ(opened, "Only");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(p.Schedule(0).BACKUP_ENABLE, "");
}

// --- the schedule editor ----------------------------------------------------

TEST(ScheduleEditorRules, ReadAndWriteTheStoredTexts) {
    using namespace fennick::schedule;
    struct Sync {
        const char* getList;
        const char* label;
        bool visible;
    };
    // Counts below zero read as 0, and 1000 is the last one shown as it is: 1500 becomes "1000+".
    // Resync is offered as soon as the count is above zero.
    for (const Sync& c : {Sync{"", "Sync times: 0", false}, Sync{"0", "Sync times: 0", false},
                          Sync{"-3", "Sync times: 0", false}, Sync{"7", "Sync times: 7", true},
                          Sync{"1000", "Sync times: 1000", true}, Sync{"1500", "Sync times: 1000+", true}}) {
        SCOPED_TRACE(c.getList);
        const SyncTimes t = SyncTimesText(c.getList, "Sync times: ", "Sync times: 0");
        EXPECT_EQ(t.label, c.label);
        EXPECT_EQ(t.resyncVisible, c.visible);
    }
    // The number in brackets is the index plus one, with two digits: index 2 gives "[03]", and
    // reading it back gives 2. An entry without a number in brackets, such as "Init", gives -1.
    EXPECT_EQ(CameraEntry(2, "Gate"), "[03] Gate");
    EXPECT_EQ(CameraOfEntry("[03] Gate"), 2);
    EXPECT_EQ(CameraOfEntry("Init"), -1);
    EXPECT_EQ(CameraOfEntry("[x] Gate"), -1);

    // The days are missing before the blank; they count as 0 and the time is still read.
    const IntervalParts blankDays = ReadInterval(" 01:00:00");
    EXPECT_EQ(blankDays.days, "0");
    EXPECT_EQ(blankDays.time, QTime(1, 0, 0));
    EXPECT_EQ(ReadInterval("2 00:30:00").days, "2");
    EXPECT_EQ(IntervalText("0", QTime(0, 10, 0)), "0 00:10:00");
    // One blank or two between date and time give the same moment. DefaultSetting writes two, so
    // both forms have to be readable.
    EXPECT_EQ(ReadMoment("2024/01/02  03:04:05"), ReadMoment("2024/01/02 03:04:05"));
    EXPECT_EQ(ReadMoment("2024/01/02 03:04:05")->time(), QTime(3, 4, 5));
    // Thirty seconds is raised to a minute only when there are no days; with one day the interval
    // is long enough and the time stands.
    EXPECT_EQ(IntervalFloor("0", QTime(0, 0, 30)), QTime(0, 1, 0));
    EXPECT_EQ(IntervalFloor("1", QTime(0, 0, 30)), QTime(0, 0, 30));
    // A period is the whole minutes its pickers show.
    EXPECT_EQ(PeriodStart(QTime(12, 0, 54)), QTime(12, 0, 0));
    // The end takes in its whole minute: 12:15:00 becomes 12:15:59. An end already at second 59
    // stays, so 23:59:59 doesn't run over into the next day.
    EXPECT_EQ(PeriodEnd(QTime(12, 15, 0)), QTime(12, 15, 59));
    EXPECT_EQ(PeriodEnd(QTime(23, 59, 59)), QTime(23, 59, 59));

    const Camera_Backup_Setting d = DefaultSetting(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The start is the moment passed in, and the end is the last second of the same day.
    EXPECT_EQ(d.START_DATE_TIME, "2024/05/06  07:08:09");
    EXPECT_EQ(d.TO_DATE_TIME, "2024/05/06 23:59:59");
    EXPECT_EQ(d.INTERVAL, "0 00:10:00");
    EXPECT_TRUE(IsSettingComplete(d));
    // Each copy lacks one text that its kind needs: a time range of 1 needs its From moment, and
    // task type 1 its interval.
    Camera_Backup_Setting custom = d;
    custom.TIME_RANGE = 1;
    custom.FROM_DATE_TIME.clear();
    EXPECT_FALSE(IsSettingComplete(custom));
    Camera_Backup_Setting periodical = d;
    periodical.TASK_TYPE = 1;
    periodical.INTERVAL.clear();
    EXPECT_FALSE(IsSettingComplete(periodical));
    periodical.TASK_TYPE = 2;
    EXPECT_FALSE(IsSettingComplete(periodical));
}

// The grid has 64 boxes but the DVR four cameras, so selecting all has to stop at four. Saving
// with nothing selected is allowed: it turns the backup off and leaves the rest of the schedule.
TEST(ScheduleEditor, OffersTheDvrsCamerasOnlyAndSavesAnEmptySelectionAsOff) {
    Profile p;
    p.AddDvr(0, "Four", 4, ClosedPort());
    p.Schedule(0).GetList = "1500";
    p.Schedule(0).BACKUP_ENABLE = "1";
    // Each character stands for one camera, so "0100" selects the second, which the editor then
    // shows first.
    p.Schedule(0).BACKUP_CAM = "0100";
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    EXPECT_EQ(e.LABEL_Synctimes->text(), "Sync times: 1000+");
    EXPECT_FALSE(e.BUTTON_Resynclist->isHidden());
    const int result = RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        EXPECT_EQ(e.TREEVIEW_FileDate->topLevelItemCount(), 0);  // the DVR does not answer
        for (int i = 0; i < 64; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(e.CHECKBOX_Cam[std::size_t(i)]->isEnabled(), i < 4);
            EXPECT_EQ(e.EDIT_Cam[std::size_t(i)]->text().isEmpty(), i >= 4);
        }
        EXPECT_EQ(e.EDIT_Cam[2]->text(), "[03] Cam3");
        EXPECT_EQ(e.ShownCamera(), "[02] Cam2");
        EXPECT_FALSE(e.BUTTON_Apply->isEnabled());

        QTest::mouseClick(e.Button1, Qt::LeftButton);
        EXPECT_EQ(e.COMBOBOX_SelectedCam->count(), 4);
        EXPECT_FALSE(e.CHECKBOX_Cam[4]->isChecked());
        EXPECT_EQ(e.ShownCamera(), "[02] Cam2");  // the shown camera stays

        QTest::mouseClick(e.Button6, Qt::LeftButton);
        EXPECT_EQ(e.COMBOBOX_SelectedCam->count(), 0);
        // With no camera selected there is no setting to edit, so every control that works on one
        // is off.
        for (QWidget* w : std::initializer_list<QWidget*>{e.COMBOBOX_SelectedCam, e.BUTTON_CopyTo, e.BUTTON_Browse,
                                                          e.BUTTON_Resynclist, e.COMBOBOX_TaskType,
                                                          e.DATETIMEPICKER_StartDate, e.RADIOBUTTON_BackupCustom}) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
        QTest::mouseClick(e.BUTTON_Resynclist, Qt::LeftButton);  // disabled: nothing
        QTest::mouseClick(e.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(p.Schedule(0).BACKUP_ENABLE, "0");
    // The mask is saved with all 64 places, though it was read with just four.
    EXPECT_EQ(p.Schedule(0).BACKUP_CAM, std::string(64, '0'));
    // Unchanged, as the click on the disabled Resync button did nothing.
    EXPECT_EQ(p.Schedule(0).GetList, "1500");
    // Every camera of the DVR gets a setting on saving, selected or not.
    EXPECT_EQ(p.Schedule(0).CAMERA_SETTINGS.size(), 4u);
}

// The start is shared: whatever the pickers show when a camera is left goes to all of them. The
// stored texts come in uneven forms and are saved in one form.
TEST(ScheduleEditor, GivesEveryCameraTheStartOfTheCameraLeftAndReadsStoredTextsLikeTheirNeatForms) {
    Profile p;
    p.AddDvr(0, "Three", 3, ClosedPort());
    auto& s = p.Schedule(0);
    s.BACKUP_CAM = "111";
    // The first start has two blanks and the second interval lacks its days. Both must be read
    // like the regular form, and the cameras' starts differ, so the sharing can be seen.
    s.CAMERA_SETTINGS = {
        {0, 0, "2024/03/01  08:00:00", "2024/03/01 00:00:00", "2024/03/02 00:00:00", "0 00:10:00"},
        {1, 0, "2024/03/05 09:30:00", "", "", " 01:00:00"},
        // The third has no setting at all: it takes the default.
    };
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        EXPECT_EQ(e.ShownCamera(), "[01] Cam1");
        EXPECT_EQ(e.DATETIMEPICKER_StartDate->date(), QDate(2024, 3, 1));
        EXPECT_EQ(e.DATETIMEPICKER_StartTime->time(), QTime(8, 0, 0));
        e.DATETIMEPICKER_StartTime->setFocus();
        e.DATETIMEPICKER_StartTime->setTime(QTime(10, 15, 0));
        EXPECT_TRUE(e.BUTTON_Apply->isEnabled());
        // Leaving camera 1 takes its pickers over. Camera 2 had its own start, 09:30 on 5 March,
        // and shows 10:15 from now on.
        e.COMBOBOX_SelectedCam->setCurrentIndex(1);
        EXPECT_EQ(e.ShownCamera(), "[02] Cam2");
        // Task type 1 works by interval, so the interval panel replaces the one for the backup
        // time.
        EXPECT_EQ(e.COMBOBOX_TaskType->currentIndex(), 1);
        EXPECT_TRUE(e.PANNEL_Interval->isVisibleTo(&e));
        EXPECT_FALSE(e.PANNEL_BackupTime->isVisibleTo(&e));
        EXPECT_EQ(e.EDIT_IntervalDay->text(), "0");
        EXPECT_EQ(e.DATETIMEPICKER_IntervalTime->time(), QTime(1, 0, 0));
        EXPECT_EQ(e.DATETIMEPICKER_StartTime->time(), QTime(10, 15, 0));
        // With 0 days the interval is a minute at least.
        e.DATETIMEPICKER_IntervalTime->setTime(QTime(0, 0, 30));
        EXPECT_EQ(e.DATETIMEPICKER_IntervalTime->time(), QTime(0, 1, 0));
        QTest::mouseClick(e.Button2, Qt::LeftButton);
    });
    ASSERT_EQ(s.CAMERA_SETTINGS.size(), 3u);
    // Date and time both come from camera 1, written with a single blank, even for the third
    // camera, which had no setting before.
    for (const auto& c : s.CAMERA_SETTINGS) EXPECT_EQ(c.START_DATE_TIME, "2024/03/01 10:15:00");
    EXPECT_EQ(s.CAMERA_SETTINGS[1].INTERVAL, "0 00:01:00");
    EXPECT_EQ(s.CAMERA_SETTINGS[2].TASK_TYPE, 0);
    EXPECT_EQ(s.CAMERA_SETTINGS[2].INTERVAL, "0 00:10:00");
    EXPECT_EQ(s.BACKUP_ENABLE, "1");
    EXPECT_EQ(s.BACKUP_CAM.substr(0, 4), "1110");
    EXPECT_TRUE(boxes.boxes.empty());
}

// From and To are the same moment, so the period holds nothing. Every way of leaving the setting
// has to refuse it with the same two messages, keep the editor open and leave the schedule as it
// was.
TEST(ScheduleEditor, AnEmptyOncePeriodStopsOkApplyCopyToAndSwitching) {
    Profile p;
    p.AddDvr(0, "Two", 2, ClosedPort());
    auto& s = p.Schedule(0);
    s.BACKUP_CAM = "11";
    const Camera_Backup_Setting even{0, 1, "2024/03/01 08:00:00", "2024/03/01 08:00:00", "2024/03/01 08:00:00",
                                     "0 00:10:00"};
    s.CAMERA_SETTINGS = {even, even};
    // A full copy, so the comparison at the end covers every field of the schedule.
    const auto before = s;
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    const std::vector<std::string> refused{
        "Fennick: DVR backup time is invalid. \"Start time\"is later than \"End time\".",
        "Fennick: Please check time !"};
    bool open = false;
    RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        for (QPushButton* b : {e.Button2, e.BUTTON_Apply, e.BUTTON_CopyTo}) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Apply is off until something changes, and a click on a disabled button does nothing,
            // so the button is turned on by hand to reach its check.
            b->setEnabled(true);
            boxes.boxes.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(boxes.boxes, refused);
            // After the refusal the focus goes to the first picker of the period that has to be
            // corrected.
            EXPECT_EQ(e.focusWidget(), e.DATETIMEPICKER_FromDate);
        }
        boxes.boxes.clear();
        e.COMBOBOX_SelectedCam->setCurrentIndex(1);
        EXPECT_EQ(boxes.boxes, refused);
        EXPECT_EQ(e.ShownCamera(), "[01] Cam1");
        // The combo box had already moved to camera 2, so the refusal has to set it back, or it
        // would name another camera than the one shown.
        EXPECT_EQ(e.COMBOBOX_SelectedCam->currentIndex(), 0);
        // Read inside the loop, because the script closes the editor when it ends.
        open = e.isVisible();
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(s, before);
}

// Cameras 2 and 3 both lack an interval, but the mask "101" leaves camera 2 out. OK therefore
// passes over it and stops at camera 3.
TEST(ScheduleEditor, OkShowsTheFirstSelectedCameraWhoseSettingIsIncomplete) {
    Profile p;
    p.AddDvr(0, "Three", 3, ClosedPort());
    auto& s = p.Schedule(0);
    s.BACKUP_CAM = "101";
    // Complete in spite of its blanks: task type 0 with time range 0 needs neither a period nor an
    // interval.
    const Camera_Backup_Setting fine{0, 0, "2024/03/01 08:00:00", "", "", ""};
    const Camera_Backup_Setting noInterval{1, 0, "2024/03/01 08:00:00", "", "", ""};
    s.CAMERA_SETTINGS = {fine, noInterval, noInterval};
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        // Camera 3's setting is read from the record, not from the pickers.
        QTest::mouseClick(e.Button2, Qt::LeftButton);
        EXPECT_EQ(e.COMBOBOX_SelectedCam->currentText(), "[03] Cam3");
        EXPECT_EQ(e.ShownCamera(), "[03] Cam3");
        EXPECT_EQ(e.focusWidget(), e.COMBOBOX_SelectedCam);
    });
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Fennick: Please check time !"});
    // Still empty as in a new Profile, so the refused OK saved nothing.
    EXPECT_EQ(s.BACKUP_ENABLE, "");
}

// A read-only folder to choose: a read-only file system where one can be
// mounted, else a folder this user cannot write.
struct ReadOnlyFolder {
    explicit ReadOnlyFolder(const std::filesystem::path& at) : path(at) {
        std::filesystem::create_directories(path);
        // A mount needs privileges, so it is simply tried. When it works, writing fails even for
        // root.
        if (::mount("tmpfs", path.c_str(), "tmpfs", MS_RDONLY, "size=1m") == 0) {
            mounted = true;
        } else if (::geteuid() != 0) {
            // Read and execute let the user list and enter the folder but not write into it.
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        } else {
            // Root may write whatever the permission bits say, so without the mount there is no
            // read-only folder to offer, and the test leaves that part out.
            usable = false;
        }
    }
    ~ReadOnlyFolder() {
        // Detaching works even while something still uses the folder. It has to happen before the
        // Profile removes its temporary folder, so this object is declared after the Profile.
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    std::filesystem::path path;
    bool mounted = false;
    bool usable = true;
};

Boxes::Script ChooseFolder(const std::filesystem::path& folder) {
    return [folder](QDialog& dialog) {
        auto* d = dynamic_cast<QFileDialog*>(&dialog);
        // Ends the script with an error when some other window comes up, rather than accepting a
        // question unread.
        if (!d) throw std::runtime_error("not a file dialog");
        d->setDirectory(QString::fromStdString(folder.string()));
        return int(QDialog::Accepted);
    };
}

// The database holds a file from before the period, which would normally raise the question about
// files out of range. Moving to another folder must not ask it, and no answer may be recorded.
TEST(ScheduleEditor, RefusesAReadOnlyFolderAndMovesTheDatabaseWithoutTheRangeQuestion) {
    Profile p;
    p.AddDvr(0, "Mover", 1, ClosedPort());
    auto& s = p.Schedule(0);
    s.BACKUP_ENABLE = "1";
    s.BACKUP_CAM = "1";
    s.CAMERA_SETTINGS = {{0, 1, "2024/01/01 00:00:00", "2024/01/01 00:00:00", "2024/01/31 23:59:59", "0 00:10:00"}};
    const auto oldFile = std::filesystem::path(s.DIR) / "Mover" / "filesta.bdb";
    ASSERT_EQ(p.data->OpenDvrDatabase(0, oldFile), backup::kDvrDatabaseOpen);
    // 31 December 2023 lies before the custom period, which runs through January 2024.
    backup::sql::ListedFile outside{"2023-12-31", backup_test::At(2023, 12, 31, 10), "old.vq5", 1000, 60};
    ASSERT_EQ(p.data->ExecuteSQL(0, backup::sql::InsertListedFile(0, outside)), S_OK);

    ReadOnlyFolder readOnly(p.root / "readonly");
    const auto target = p.root / "elsewhere";
    std::filesystem::create_directories(target);
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    const QString oldDir = QString::fromStdString(s.DIR);
    RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        // Chosen first, so that the refusal can be seen to leave the old folder in place before a
        // writable one is picked.
        if (readOnly.usable) {
            boxes.scripts.push_back(ChooseFolder(readOnly.path));
            QTest::mouseClick(e.BUTTON_Browse, Qt::LeftButton);
            EXPECT_EQ(e.EDIT_Dir->text(), oldDir);
        }
        boxes.scripts.push_back(ChooseFolder(target));
        QTest::mouseClick(e.BUTTON_Browse, Qt::LeftButton);
        EXPECT_EQ(e.EDIT_Dir->text().toStdString(), target.string());
        QTest::mouseClick(e.Button2, Qt::LeftButton);
    });
    const std::string warning =
        "Fennick: It isn't recommended that fennick files are stored in system HDD to avoid insufficiency HDD "
        "space easily resulting in CMS malfunction.";
    std::vector<std::string> expected{warning};
    // Each Browse gives the warning about the system disk, and for the refused folder it comes
    // before the message that the device is read-only. Without such a folder there is only one
    // Browse and one warning.
    if (readOnly.usable) expected = {warning, "Fennick: This device is read-only.", warning};
    EXPECT_EQ(boxes.boxes, expected);
    EXPECT_TRUE(std::filesystem::exists(target / "Mover" / "filesta.bdb"));
    // The open database has moved along: the data centre now works in the new folder, under the
    // DVR's name.
    EXPECT_EQ(p.data->GetDatabaseDir(0), target / "Mover");
    EXPECT_EQ(s.DIR, target.string());
    EXPECT_EQ(p.config->BACKUP_GLOBAL.KEEP_DATE_RANGE, "");
    EXPECT_TRUE(p.answers.empty());
}

// Saving asks first whether to keep rows that fall out of range and, after a No, whether their
// files should go as well. Yes gives "1", No and No gives "0", No and Yes gives "-1". The answer
// is kept in the configuration and under the DVR's own slot.
TEST(ScheduleEditor, AsksAboutFilesThatTheNextReconciliationWouldDrop) {
    struct Case {
        const char* name;
        int taskType;
        const char* cams;
        std::vector<int> answers;  // QMessageBox buttons, in order
        std::size_t questions;
        // Empty means that no question was asked, so no answer may be recorded for the DVR either.
        const char* keep;
    };
    const Case cases[] = {
        {"kept", 0, "1", {QMessageBox::Yes}, 1, "1"},
        {"rows dropped", 0, "1", {QMessageBox::No, QMessageBox::No}, 2, "0"},
        {"rows and files dropped", 0, "1", {QMessageBox::No, QMessageBox::Yes}, 2, "-1"},
        {"a camera not selected loses all", 0, "0", {QMessageBox::Yes}, 1, "1"},
        {"periodical is never pruned", 1, "1", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile p;
        p.AddDvr(0, "Ranged", 1, ClosedPort());
        p.AddDvr(1, "Other", 1, ClosedPort());
        // Set beforehand for slot 1 and compared at the end, so an answer for slot 0 that spread
        // to other DVRs would show.
        p.answers[1] = "-1";  // another DVR's answer is its own
        auto& s = p.Schedule(0);
        s.BACKUP_ENABLE = "1";
        s.BACKUP_CAM = c.cams;
        s.CAMERA_SETTINGS = {{c.taskType, 1, "2024/01/01 00:00:00", "2024/01/01 00:00:00", "2024/01/31 23:59:59",
                              "0 00:10:00"}};
        ASSERT_EQ(p.data->OpenDvrDatabase(0, std::filesystem::path(s.DIR) / "Ranged" / "filesta.bdb"),
                  backup::kDvrDatabaseOpen);
        // Inside the period: only a camera not selected loses it.
        const backup::sql::ListedFile inside{"2024-01-10", backup_test::At(2024, 1, 10, 10), "in.vq5", 1000, 60};
        ASSERT_EQ(p.data->ExecuteSQL(0, backup::sql::InsertListedFile(0, inside)), S_OK);
        if (std::string(c.cams) == "1") {
            // One second past midnight on 1 February, just after the period's end at 23:59:59 on
            // 31 January. The periodical case has this row too, yet is asked nothing. Without a
            // selected camera it isn't needed, as the row inside the period is enough to raise the
            // question.
            const backup::sql::ListedFile after{"2024-02-01", backup_test::At(2024, 2, 1, 0, 0, 1), "out.vq5", 1000, 60};
            ASSERT_EQ(p.data->ExecuteSQL(0, backup::sql::InsertListedFile(0, after)), S_OK);
        }
        Boxes boxes;
        auto editor = p.Editor(0);
        RunEditor(boxes, *editor, [&](fennick::TFORM_Modify& e) {
            // With no camera selected the editor shows "Init" in place of a camera.
            EXPECT_EQ(e.ShownCamera(), std::string(c.cams) == "1" ? "[01] Cam1" : "Init");
            for (int a : c.answers) boxes.scripts.push_back(Press(a));
            QTest::mouseClick(e.Button2, Qt::LeftButton);
        });
        EXPECT_EQ(boxes.boxes.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(boxes.boxes[0],
                      "Warning!! range change: Do you want to keep out of range backup data in database ? ");
        }
        EXPECT_EQ(p.config->BACKUP_GLOBAL.KEEP_DATE_RANGE, c.keep);
        if (*c.keep) {
            EXPECT_EQ(p.answers.at(0), c.keep);
        } else {
            EXPECT_EQ(p.answers.count(0), 0u);
        }
        EXPECT_EQ(p.answers.at(1), "-1");
    }
}

// Camera 1 is shown and only camera 3 is ticked, so camera 2 must come out exactly as it went in.
// All starts are equal from the outset, so the sharing of the start can't blur the comparison.
TEST(ScheduleEditor, CopiesTheShownCamerasSettingToTheCamerasTicked) {
    Profile p;
    p.AddDvr(0, "Copy", 3, ClosedPort());
    auto& s = p.Schedule(0);
    s.BACKUP_CAM = "111";
    const Camera_Backup_Setting first{1, 0, "2024/03/01 08:00:00", "", "", "2 00:30:00"};
    const Camera_Backup_Setting other{0, 0, "2024/03/01 08:00:00", "2024/03/01 00:00:00", "2024/03/02 00:00:00",
                                      "0 00:10:00"};
    s.CAMERA_SETTINGS = {first, other, other};
    Boxes boxes;
    auto editor = p.Editor(0);
    auto& e = *editor;
    std::vector<bool> enabled;
    RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
        boxes.scripts.push_back([&](QDialog& d) {
            auto& copy = dynamic_cast<TFORM_CopyCam&>(d);
            // Collected here and compared later: the camera copied from can't be chosen as its own
            // target, so the first box is off.
            for (int i = 0; i < 3; ++i) enabled.push_back(copy.TFRAME_SelectDevice1->Box(i)->isEnabled());
            ClickBox(copy.TFRAME_SelectDevice1->Box(2));
            QTest::mouseClick(copy.BITBTN_Ok, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(e.BUTTON_CopyTo, Qt::LeftButton);
        // Apply stays off after the copy; the OK that follows saves the copied setting.
        EXPECT_FALSE(e.BUTTON_Apply->isEnabled());
        QTest::mouseClick(e.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(s.CAMERA_SETTINGS.size(), 3u);
    EXPECT_EQ(s.CAMERA_SETTINGS[1], other);
    EXPECT_EQ(s.CAMERA_SETTINGS[2].TASK_TYPE, 1);
    EXPECT_EQ(s.CAMERA_SETTINGS[2].INTERVAL, "2 00:30:00");
}

// The same recordings are served under two API versions that answer in different ways, and the
// editor has to show the same kind of tree for both.
TEST(ScheduleEditor, ShowsTheDatesTheDvrListsInBothApiFamilies) {
    for (const char* api : {"1.31", "7.43"}) {
        SCOPED_TRACE(api);
        dvrsim::DeviceState state;
        state.apiVersion = api;
        state.channels = 2;
        state.calendar = {"2024-03-15", 2};
        dvrsim::DvrServer dvr(state);
        ASSERT_TRUE(dvr.Start());
        Profile p;
        p.AddDvr(0, "Dated", 2, dvr.Port());
        Boxes boxes;
        auto editor = p.Editor(0);
        auto& e = *editor;
        std::vector<std::string> tree;
        RunEditor(boxes, e, [&](fennick::TFORM_Modify&) {
            // Turns each camera into one line, its name followed by its dates, so that a failure
            // shows a whole camera at once.
            for (int i = 0; i < e.TREEVIEW_FileDate->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* node = e.TREEVIEW_FileDate->topLevelItem(i);
                std::string line = node->text(0).toStdString() + ":";
                for (int d = 0; d < node->childCount(); ++d) line += " " + node->child(d)->text(0).toStdString();
                tree.push_back(line);
            }
            EXPECT_TRUE(e.Button2->isEnabled());
        });
        dvr.Release();
        const dvrsim::DeviceState s = dvr.State();
        ASSERT_EQ(tree.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            std::vector<std::string> dates;
            for (const auto& d : s.recordings[c]) {
                // The simulator also holds days without a recording, and these must not appear in
                // the tree.
                if (!d.HasRecording()) continue;
                char text[16];
                // Month and day have two digits: 5 March 2024 becomes "2024-03-05", the form in
                // which the tree shows a date.
                std::snprintf(text, sizeof text, "%d-%02d-%02d", d.year, d.month, d.day);
                dates.push_back(text);
            }
            // The older page lists the newest date first; the tree keeps
            // the DVR's order.
            if (std::string(api) == "1.31") std::reverse(dates.begin(), dates.end());
            std::string line = s.cameras[c].name + ":";
            for (const auto& d : dates) line += " " + d;
            EXPECT_EQ(tree[c], line);
        }
    }
}

}  // namespace
