// The download dialog on the offscreen platform with the library's real list,
// download, stream and view objects against a simulated DVR.
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"

#include "../libqenodvr/DialogScript.h"
#include "DvrServer.h"
#include "controls/TImageBtn.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "platform/ConnectionPoint.h"
#include "support/ModalDialogs.h"
#include "support/WaitFor.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using velmora::test::WaitFor;

// Records the total label each time a file starts or ends, as the dialog
// has just set it.
class TotalsSink final : public platform::ComObject<TotalsSink, _IDownloadRecordEvents> {
public:
    // The dialog is borrowed and read on each event, so it has to outlive the events.
    explicit TotalsSink(TFORM_Download* dialog) : dialog_(dialog) {}
    HRESULT OnStatus(DL_RECORD_STATUS status) override {
        if (status == DL_RECORD_CONNECTING || status == DL_RECORD_FINISHED) {
            const std::string text = dialog_->LABEL_TotalDownloadStatus->text().toStdString();
            // Repeats are dropped: the next file starts connecting under the label that the end of
            // the last one set. Three files therefore give four entries, "(0/3)" to "(3/3)", and
            // not six.
            if (totals.empty() || totals.back() != text) totals.push_back(text);
        }
        return S_OK;
    }
    HRESULT OnRecevieBytes(long) override {
        progress.push_back(dialog_->PROGRESSBAR_FileProgress->value());
        return S_OK;
    }
    std::vector<std::string> totals;
    std::vector<int> progress;

private:
    TFORM_Download* dialog_;
};

// Runs the dialog against a simulated DVR. A test first adjusts `state`, then calls Open(), waits
// for Listed(), checks rows and queues the answers for the boxes to come, and only then presses
// Save.
class DownloadDialog : public ::testing::Test {
protected:
    // Prepares only the DVR's state. The server is made in Open(), so a test can still change the
    // state before that.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        dvrsim::DeviceState s;
        s.channels = 4;
        s.calendar.end = "2024-03-09";
        s.calendar.days = 2;
        state = s;
    }

    void Open(const std::vector<std::string>& names = {"Lobby", "Yard", "Gate", "Dock"}) {
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        // Camera 0 recorded all through 08:00 .. 08:59 on the day (the server
        // builds its calendar when made, so this comes after).
        dvr->Update([](dvrsim::DeviceState& s) {
            // Index 0 is the first camera and minutes[8] is the hour from 08:00, with one
            // character for each of its 60 minutes.
            for (dvrsim::RecordedDay& d : s.recordings[0]) {
                if (d.day == 9) d.minutes[8].assign(60, '2');
            }
        });
        ASSERT_TRUE(dvr->Start());
        // The date is in yyMMdd form and has to match the calendar's end set in SetUp(), or the
        // list would have nothing from that day.
        dialog = std::make_unique<TFORM_Download>(nullptr, "127.0.0.1", dvr->Port(), "admin", "admin", "240309",
                                                  std::vector<long>{0, 1}, names);
        dialog->show();
    }
    bool Listed() {
        return WaitFor([&] { return dialog->LABEL_Waiting->text() == "Get Query List Finished"; });
    }
    // The rows must exist, as topLevelItem() returns null past the end. Wait for Listed() first.
    void Check(std::initializer_list<int> rows) {
        for (int r : rows) dialog->LISTVIEW_Channel->topLevelItem(r)->setCheckState(0, Qt::Checked);
    }
    std::string FileAt(int row) const { return dialog->LISTVIEW_Channel->topLevelItem(row)->text(1).toStdString(); }
    // The folder chooser picks the test's folder.
    void ChooseTheFolder() {
        // Queues an answer and shows nothing yet. It has to be called before Save, because the
        // chooser is modal and runs inside that call.
        script.Then([this](QDialog& d) {
            EXPECT_EQ(d.objectName(), "FolderDialog");
            EXPECT_EQ(d.windowTitle(), "Select Directory");
            velmora::test::ChooseInFileDialog(static_cast<QFileDialog&>(d), folder.path());
            return int(QDialog::Accepted);
        });
    }
    QString DayFolder(const char* camera = "Lobby") const {
        // Files go to <chosen folder>/<host>/[<camera>]yy-MM-dd.
        return folder.filePath(QString("127.0.0.1/[%1]24-03-09").arg(camera));
    }
    QStringList FilesIn(const QString& path) const {
        // Hidden files are included so that a leftover partial file cannot go unnoticed. The names
        // come sorted, and a folder that does not exist gives an empty list.
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static std::string Read(const QString& path) {
        // A file that cannot be opened reads as "<missing>", which differs from any content the
        // tests write.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }

    // The order of the members matters: the dialog comes last and so is destroyed first, while the
    // server, the folder and the script it may still use exist.
    dialog_test::DialogScript script;
    QTemporaryDir folder;
    dvrsim::DeviceState state;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TFORM_Download> dialog;
};

TEST_F(DownloadDialog, ThreeCheckedFilesArriveLastCheckedFirstAndTheDialogCloses) {
    Open();
    ASSERT_TRUE(Listed());
    EXPECT_TRUE(dialog->IMAGEBTN_Save->isEnabled());
    ASSERT_GE(dialog->LISTVIEW_Channel->topLevelItemCount(), 3);
    EXPECT_EQ(dialog->LISTVIEW_Channel->topLevelItem(0)->text(2), "[2024-03-09]");
    // Noted while the list is filled, for comparison after the dialog has closed.
    const std::vector<std::string> files = {FileAt(0), FileAt(1), FileAt(2)};
    Check({0, 1, 2});
    auto totals = platform::MakeComObject<TotalsSink>(dialog.get());
    DWORD cookie = 0;
    // Connected before Save, or the first "(0/3)" would be missed.
    ASSERT_EQ(platform::AdviseSink(dialog->DownloadRecord1.get(), DIID__IDownloadRecordEvents, totals.get(), &cookie), S_OK);
    ChooseTheFolder();
    dialog->IMAGEBTN_SaveClick();
    EXPECT_EQ(dialog->ExitHint(), "Cancle Download");
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(totals->totals, (std::vector<std::string>{"(0/3)", "(1/3)", "(2/3)", "(3/3)"}));
    EXPECT_EQ(script.boxes, std::vector<std::string>{"Download Event: Download Finished!\n"});
    QStringList expected;
    for (const std::string& f : files) expected << QString::fromStdString(f);
    // FilesIn() returns sorted names, while the rows are in the DVR's order.
    expected.sort();
    EXPECT_EQ(FilesIn(DayFolder()), expected);
    // The last checked row went first.
    std::vector<std::string> asked;
    for (const auto& e : dvr->Requests("/lib/php/fun_getfile.php")) {
        // "filename=" is 9 characters long, so the rest of the query is the file name. Only
        // requests answered with 200 count, which leaves out the login challenges.
        if (e.status == 200) asked.push_back(e.query.substr(e.query.find("filename=") + 9));
    }
    EXPECT_EQ(asked, (std::vector<std::string>{files[2], files[1], files[0]}));
}

TEST_F(DownloadDialog, NothingCheckedAsksForAFileAndOpensNoChooser) {
    Open();
    ASSERT_TRUE(Listed());
    dialog->IMAGEBTN_SaveClick();
    EXPECT_EQ(script.boxes, std::vector<std::string>{": Please Select File to Download"});
    // The check for a selection comes before the chooser, so no dialog may have run.
    EXPECT_TRUE(script.runs.empty());
    // In time-range mode too: a file of the list must be checked.
    dialog->POPUPMENU_ChangeModeClick();
    // Mode 0 is the time-range mode, the one that shows the download type.
    EXPECT_EQ(dialog->m_Mode, 0);
    EXPECT_TRUE(dialog->COMBOBOX_DownloadType->isVisibleTo(dialog.get()));
    dialog->IMAGEBTN_SaveClick();
    EXPECT_EQ(script.boxes.size(), 2u);
    EXPECT_TRUE(script.runs.empty());
}

TEST_F(DownloadDialog, AnExistingDayFolderIsUsedOnlyAfterYes) {
    Open();
    ASSERT_TRUE(Listed());
    ASSERT_TRUE(QDir().mkpath(DayFolder()));
    // Carries the name of the file about to be fetched, so its content shows whether it was kept
    // or replaced.
    QFile old(DayFolder() + "/" + QString::fromStdString(FileAt(0)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Check({0});
    ChooseTheFolder();
    // Answers are used in the order they are queued: first the chooser, then this question.
    script.Then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "DuplicateFolderQuestion");
        EXPECT_TRUE(static_cast<QMessageBox&>(d).text().startsWith("There is a duplicate sub-direcoty"));
        return int(QMessageBox::No);
    });
    dialog->IMAGEBTN_SaveClick();
    EXPECT_TRUE(dialog->isVisible());
    // "No" must put the dialog back as it was before Save, with the list visible and nothing
    // requested, so that a second try can follow.
    EXPECT_TRUE(dialog->IMAGEBTN_Save->isEnabled());
    EXPECT_TRUE(dialog->LISTVIEW_Channel->isVisible());
    EXPECT_FALSE(dialog->Running);
    EXPECT_EQ(Read(old.fileName()), "old");
    EXPECT_TRUE(dvr->Requests("/lib/php/fun_getfile.php").empty());

    // Yes: the day folder is used and the file replaced once it has come.
    ChooseTheFolder();
    script.ThenAnswer(QMessageBox::Yes);
    dialog->IMAGEBTN_SaveClick();
    // The dialog closes itself once the whole batch is done.
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_NE(Read(old.fileName()), "old");
}

TEST_F(DownloadDialog, ExitDuringABatchStopsItAndASecondExitCloses) {
    // A large file at a limited rate, so that the transfer is still running when Exit is pressed.
    state.recording.fileBytes = 2000000;
    state.recording.fileRate = 1000000;
    Open();
    ASSERT_TRUE(Listed());
    // Row 1 is the last one checked and so the first one fetched. The old file therefore has the
    // very name that is being downloaded when Exit stops it.
    QFile old(DayFolder() + "/" + QString::fromStdString(FileAt(1)));
    ASSERT_TRUE(QDir().mkpath(DayFolder()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Check({0, 1});
    ChooseTheFolder();
    script.ThenAnswer(QMessageBox::Yes);
    dialog->IMAGEBTN_SaveClick();
    // Waits for the first bytes, so that Exit interrupts a real transfer and not just a connection
    // attempt.
    ASSERT_TRUE(WaitFor([&] { return dialog->PROGRESSBAR_FileProgress->value() > 0; }));
    EXPECT_TRUE(dialog->PANEL_DownloadStatus->isVisible());
    EXPECT_EQ(dialog->LABEL_DownloadStatus->text().toStdString(), "Downloading......")
        << "bytes arrive: no longer connecting";
    dialog->IMAGEBUTTON_ExitClick();
    EXPECT_TRUE(dialog->isVisible());
    // Exit resets the dialog at once, while the cancel report arrives later through the event loop
    // and has to be waited for.
    EXPECT_FALSE(dialog->Running);
    EXPECT_EQ(dialog->ExitHint(), "Exit");
    EXPECT_EQ(dialog->PROGRESSBAR_TotalProgress->value(), 0);
    // The stopped download reports its cancel; the panels come back.
    ASSERT_TRUE(WaitFor([&] { return !script.boxes.empty(); }));
    EXPECT_EQ(script.boxes.back(), "Download Event: Download Process Canceled!\n");
    EXPECT_TRUE(dialog->LISTVIEW_Channel->isVisible());
    EXPECT_EQ(Read(old.fileName()), "old") << "the earlier file of that name stays";
    EXPECT_EQ(FilesIn(DayFolder()), QStringList{QString::fromStdString(FileAt(1))}) << "no partial file is left";
    // With nothing running, the same button now closes the dialog.
    dialog->IMAGEBUTTON_ExitClick();
    EXPECT_FALSE(dialog->isVisible());
}

// Both the camera name and the file name come from the DVR and end up in a path. The dialog keeps
// only the last part of the file name, so "../../evil" is saved as "evil" inside the day folder.
TEST_F(DownloadDialog, NamesFromTheDvrCannotLeaveTheChosenFolder) {
    Open({"../x"});
    ASSERT_TRUE(Listed());
    dvrsim::Fault list;
    list.pathPrefix = "/qaxil/crp/listfile";
    list.replaceBody = true;
    // A list with a single entry whose name climbs two folders up.
    list.body = "FILELIST#1\n../../evil:1024:1710000000:60\n";
    dvr->AddFault(list);
    dvrsim::Fault file;
    file.pathPrefix = "/lib/php/fun_getfile.php";
    // Has the file request answered with 200 for a name that is not among the simulator's own
    // recordings.
    file.status = 200;
    dvr->AddFault(file);
    // Another camera and back asks for the list again.
    dialog->COMBOBOX_CamName->addItem("other");
    // Open() was given one name, so the added item is index 1. The faults were set after the first
    // listing, and only a new query picks them up.
    dialog->COMBOBOX_CamName->setCurrentIndex(1);
    dialog->COMBOBOX_CamNameChange();
    ASSERT_TRUE(Listed());
    ASSERT_EQ(FileAt(0), "../../evil");
    Check({0});
    ChooseTheFolder();
    dialog->IMAGEBTN_SaveClick();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    // The day folder takes the name of the camera now selected.
    const QString day = folder.filePath("127.0.0.1/[other]24-03-09");
    EXPECT_EQ(FilesIn(day), QStringList{"evil"});
    // The request names the file as the DVR does.
    const auto sent = dvr->Requests("/lib/php/fun_getfile.php");
    ASSERT_FALSE(sent.empty());
    // The slashes are percent-encoded, so the name stays a single query value.
    EXPECT_NE(sent.back().query.find("filename=..%2F..%2Fevil"), std::string::npos);
    EXPECT_FALSE(QFile::exists(folder.filePath("evil")));
    // Looks next to the chosen folder as well, where one step up would have led.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).absoluteFilePath("../evil")));
}

TEST_F(DownloadDialog, ACameraNamedWithDotsStaysInsideToo) {
    Open({"../x"});
    ASSERT_TRUE(Listed());
    Check({0});
    ChooseTheFolder();
    dialog->IMAGEBTN_SaveClick();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    // Only "x" is left of the camera name "../x", so the folder stays under the host's folder.
    EXPECT_EQ(FilesIn(folder.filePath("127.0.0.1/[x]24-03-09")).size(), 1);
}

// The dialog's white text is for its own labels on black: the boxes and the
// folder chooser opened over it keep their dark text on their light ground.
TEST_F(DownloadDialog, OnlyItsOwnLabelsAreWhite) {
    Open();
    const QColor white(Qt::white);
    // Style sheets reach a widget's palette when it is polished, so this has to happen before the
    // colours are read.
    dialog->ensurePolished();
    EXPECT_EQ(dialog->LABEL_Waiting->palette().color(QPalette::WindowText), white);
    EXPECT_EQ(dialog->LABEL_EndTime->palette().color(QPalette::WindowText), white);
    EXPECT_EQ(dialog->LABEL_DownloadStatus->palette().color(QPalette::WindowText), white);

    QMessageBox box(QMessageBox::Information, "Download Event", "Download Finished!\n", QMessageBox::Ok,
                    dialog.get());
    QFileDialog chooser(dialog.get(), "Select Directory");
    // Only Qt's own chooser has child labels to look at; a native one would have none.
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    for (QWidget* over : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&chooser)}) {
        over->ensurePolished();
        const QList<QLabel*> labels = over->findChildren<QLabel*>();
        // Without this the loop below could pass by checking nothing.
        ASSERT_FALSE(labels.isEmpty());
        for (QLabel* label : labels) {
            label->ensurePolished();
            EXPECT_NE(label->palette().color(QPalette::WindowText), white)
                << over->metaObject()->className() << " " << label->text().toStdString();
        }
    }
}

TEST_F(DownloadDialog, ListOutcomes) {
    // The dialog logs in with "admin", so the DVR refuses it.
    state.password = "other";
    Open();
    // A refused login is no file list.
    ASSERT_TRUE(WaitFor([&] { return !script.boxes.empty(); }));
    EXPECT_EQ(script.boxes.front(), "Query Event: Can not get any list!");
    EXPECT_EQ(dialog->LABEL_Waiting->text(), "No Query List");
    EXPECT_EQ(dialog->LISTVIEW_Channel->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog->EDIT_Interval->isEnabled());
    // After a refused login the dialog stays open, whereas a network error closes it, as the
    // second half shows.
    EXPECT_TRUE(dialog->isVisible());

    // A DVR that cannot be reached closes the dialog after its box.
    dialog.reset();
    script.boxes.clear();
    dvr->Stop();
    dialog = std::make_unique<TFORM_Download>(nullptr, "127.0.0.1", dvr->Port(), "admin", "admin", "240309",
                                              std::vector<long>{0}, std::vector<std::string>{"Lobby"});
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(script.boxes, std::vector<std::string>{"Query Event: Network Error!"});
}

// --- time-range mode ---

TEST_F(DownloadDialog, PickingARowAndTypingKeepTheBoxesInsideTheRange) {
    Open();
    ASSERT_TRUE(Listed());
    dialog->POPUPMENU_ChangeModeClick();
    // The range is set by hand, so the limits below do not depend on what the DVR lists.
    dialog->RangeStart = "07:00:00";
    dialog->RangeEnd = "10:00:00";
    dialog->LISTVIEW_MonoDownload->clear();
    auto* row = new QTreeWidgetItem(dialog->LISTVIEW_MonoDownload, {"08:30:00", "08:32:40"});
    dialog->LISTVIEW_MonoDownloadSelectItem(row);
    EXPECT_EQ(dialog->EDIT_StartTimeHour->text(), "08");
    EXPECT_EQ(dialog->EDIT_StartTimeMin->text(), "30");
    // 08:30:00 to 08:32:40 is 2 minutes and 40 seconds, and only whole minutes count. The end
    // label follows from start and interval: 08:30 + 2 = 08:32.
    EXPECT_EQ(dialog->EDIT_Interval->text(), "2");
    EXPECT_EQ(dialog->LABEL_EndTime->text(), "08:32");

    dialog->EDIT_Interval->setText("1a2");
    // The letter is dropped while typing, leaving 12 minutes, so the end moves to 08:42.
    EXPECT_EQ(dialog->EDIT_Interval->text(), "12");
    EXPECT_EQ(dialog->LABEL_EndTime->text(), "08:42");
    dialog->EDIT_StartTimeHour->setText("11");
    // A range ending exactly at 10:00 has its last usable start in hour 9, so 11 is cut to 9.
    EXPECT_EQ(dialog->EDIT_StartTimeHour->text(), "9") << "the range ends at 10:00";

    // The hour's upper arrow at its maximum wraps to the first hour and its
    // first minute.
    dialog->RangeStart = "08:15:00";
    dialog->SCROLLBAR_StartTimeHourScroll(playback::download::Spin::LineUp);
    EXPECT_EQ(dialog->EDIT_StartTimeHour->text(), "8");
    // The minute was 30. Wrapping to the range's first hour also sets it to the range's first
    // minute.
    EXPECT_EQ(dialog->EDIT_StartTimeMin->text(), "15");
    dialog->EDIT_StartTimeMin->setText("5");
    // In the first hour no minute before the start of the range is accepted, so 5 becomes 15.
    EXPECT_EQ(dialog->EDIT_StartTimeMin->text(), "15");
}

// Adds the steps for saving a time range as one file. Start() opens the dialog itself, so changes
// to `state` have to come before it.
class RangeDownload : public DownloadDialog {
protected:
    // Lists camera 0's files, chooses 08:30 for `minutes` as `type`, saves.
    void Start(int minutes, int type) {
        Open();
        ASSERT_TRUE(Listed());
        dialog->POPUPMENU_ChangeModeClick();
        // Index 0 saves a .vq5 file and index 1 an .avi file.
        dialog->COMBOBOX_DownloadType->setCurrentIndex(type);
        dialog->EDIT_StartTimeHour->setText("8");
        dialog->EDIT_StartTimeMin->setText("30");
        dialog->EDIT_Interval->setText(QString::number(minutes));
        Check({0});
        ChooseTheFolder();
        dialog->IMAGEBTN_SaveClick();
        EXPECT_TRUE(dialog->Running);
    }
    bool Ended() {
        // A run has ended when the label says so or when Save is enabled again, as happens after a
        // failure. Callers check the label to tell the two apart.
        return WaitFor([&] {
            const QString s = dialog->LABEL_Waiting->text();
            return s == "Download Finished" || dialog->IMAGEBTN_Save->isEnabled();
        }, 120s);
    }
};

TEST_F(RangeDownload, TwoMinutesOfEachGenerationFromAPickedRowVerify) {
    // The host eight hours east of UTC: the first generation takes the DVR's
    // zone from it, the second from the reply (28800 s).
    setenv("TZ", "XST-8", 1);
    // Makes the C library take up the new TZ value. In POSIX notation the sign is reversed, so
    // "XST-8" is eight hours ahead of UTC.
    tzset();
    const auto utcMs = [](int hour, int minute) {
        return QDateTime(QDate(2024, 3, 9), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
    };
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        state.apiVersion = api;
        state.recording.zoneOffsetSeconds = 28800;
        Open();
        ASSERT_TRUE(Listed());
        dialog->POPUPMENU_ChangeModeClick();
        auto* row = new QTreeWidgetItem(dialog->LISTVIEW_MonoDownload, {"08:30:00", "08:32:40"});
        dialog->LISTVIEW_MonoDownloadSelectItem(row);
        Check({0});
        ChooseTheFolder();
        dialog->IMAGEBTN_SaveClick();
        ASSERT_TRUE(Ended());
        EXPECT_EQ(dialog->LABEL_Waiting->text(), "Download Finished");
        EXPECT_FALSE(dialog->Running);
        EXPECT_FALSE(dialog->IMAGEBTN_Save->isEnabled()) << "the only way on is Exit";
        // The name is the start time with dashes, then the length in minutes.
        const QString file = DayFolder() + "/08-30-00_2.vq5";
        EXPECT_EQ(FilesIn(DayFolder()), QStringList{"08-30-00_2.vq5"});
        VQ5_DSCHECK_REPORT report;
        EXPECT_EQ(vq5_dscheck(file.toStdString().c_str(), &report), VQ5_DSCHECK_CHECKED);
        CVQ5ReadFile reader;
        ASSERT_TRUE(reader.Open(file.toStdString().c_str()));
        EXPECT_EQ(reader.GetStartTime(), std::uint64_t(utcMs(0, 30))) << "08:30 on the DVR's clock is 00:30 UTC";
        EXPECT_EQ(reader.GetFirstPacketTime(), reader.GetStartTime());
        // 120 seconds at five frames each make 600, and the frame at the end itself makes 601.
        EXPECT_EQ(reader.GetPacketCount(), 601u) << "five frames a second, both ends included";
        EXPECT_EQ(reader.GetTimeZoneOffset(), 28800);
        dialog->IMAGEBUTTON_ExitClick();
        EXPECT_FALSE(dialog->isVisible());
        // The dialog goes before the server it is connected to.
        dialog.reset();
        dvr.reset();
        // Without this the second round would find the day folder in place and be asked about it,
        // with no answer queued.
        ASSERT_TRUE(QDir(folder.filePath("127.0.0.1")).removeRecursively());
    }
}

TEST_F(RangeDownload, AviReplacesAnExistingFile) {
    // One frame a second keeps the ten-minute download small.
    state.recording.frameRate = 1;
    ASSERT_TRUE(QDir().mkpath(DayFolder()));
    QFile old(DayFolder() + "/08-30-00_10.avi");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Open();
    ASSERT_TRUE(Listed());
    dialog->POPUPMENU_ChangeModeClick();
    dialog->COMBOBOX_DownloadType->setCurrentIndex(1);
    // Ten minutes from 08:30 give "08-30-00_10.avi", the name of the file already there.
    auto* row = new QTreeWidgetItem(dialog->LISTVIEW_MonoDownload, {"08:30:00", "08:40:00"});
    dialog->LISTVIEW_MonoDownloadSelectItem(row);
    ASSERT_EQ(dialog->EDIT_StartTimeHour->text(), "08");
    Check({0});
    ChooseTheFolder();
    // This answers the question about the existing day folder. The file in it is replaced with no
    // question of its own.
    script.ThenAnswer(QMessageBox::Yes);
    dialog->IMAGEBTN_SaveClick();
    ASSERT_TRUE(Ended());
    EXPECT_EQ(dialog->LABEL_Waiting->text(), "Download Finished");
    // An AVI file begins with the four characters "RIFF".
    EXPECT_EQ(Read(old.fileName()).substr(0, 4), "RIFF") << "replaced without a question";
}

TEST_F(RangeDownload, ACameraWithAnotherCodecSavesNothingAndSaysWhy) {
    // Must be set before Start(), which builds the server from this state.
    state.recording.EditCamera(0).codec = "h264";
    Start(2, 0);
    ASSERT_TRUE(Ended());
    // Compares the first 29 characters, up to the "M" of the codec's name; the box is checked for
    // the full name below.
    EXPECT_EQ(dialog->LABEL_Waiting->text().left(29), "This camera does not record M");
    // The box comes from a call the download's status handler posted.
    ASSERT_TRUE(WaitFor([&] { return !script.boxes.empty(); }));
    EXPECT_NE(script.boxes.back().find("does not record MPEG-4"), std::string::npos);
    EXPECT_TRUE(FilesIn(DayFolder()).isEmpty());
    // Running stays set after this failure, although Save is enabled again. The first Exit
    // therefore only cancels, and the second one closes the dialog.
    EXPECT_TRUE(dialog->Running) << "Exit cancels, then closes";
    dialog->IMAGEBUTTON_ExitClick();
    EXPECT_TRUE(dialog->isVisible());
    dialog->IMAGEBUTTON_ExitClick();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(RangeDownload, ExitDuringACaptureLeavesNothing) {
    state.recording.fileRate = 0;
    Start(30, 0);
    // Waits until data is being fetched, so that Exit meets a capture already under way.
    ASSERT_TRUE(WaitFor([&] { return dialog->LABEL_Waiting->text() == "File Downloading..."; }, 60s));
    dialog->IMAGEBUTTON_ExitClick();
    EXPECT_EQ(dialog->ExitHint(), "Exit");
    // Checked straight after Exit with no waiting, so the cleanup has to be finished by the time
    // the click returns.
    EXPECT_TRUE(FilesIn(DayFolder()).isEmpty()) << "neither a finished-looking file nor its part";
}

}  // namespace
