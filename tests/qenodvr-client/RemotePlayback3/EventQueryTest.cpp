// The DVR event query: its rules, the window against the simulator's event
// log on loopback, and the playback window that opens it and plays an event.
#include "PlaybackWindowFixture.h"

#include "DvrServer.h"
#include "controls/TImageBtn.h"
#include "controls/TMousebar.h"
#include "qenodvr-client/RemotePlayback3/EventQueryLogic.h"
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "support/ModalDialogs.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>
#include <ctime>

using namespace playback_test;
using playback::GridRow;
using playback::PlayStart;

namespace {

// The simulator's records are one a minute from midnight UTC; the query
// object shows them in local time, here UTC.
const bool kZoneFixed = [] {
    // This initialiser runs before the tests start, so the zone is set before a time is converted.
    // The 1 replaces a TZ already in the environment, and tzset makes the C library read the new
    // value.
    setenv("TZ", "UTC0", 1);
    tzset();
    return true;
}();

TEST(EventQueryRules, DefaultCameraListsAndTheNumbersOfAList) {
    // The second argument caps the list: 20 cameras with a limit of 16 give 1 to 16.
    EXPECT_EQ(playback::DefaultCameraList(4, 16), "1,2,3,4");
    EXPECT_EQ(playback::DefaultCameraList(20, 16), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16");
    EXPECT_EQ(playback::DefaultCameraList(0, 16), "");
    struct Case {
        const char* list;
        int cameras;
        int limit;
        std::vector<int> numbers;
    };
    // Parts that are empty, not a whole number, below 1 or above the camera count are skipped
    // without ending the list. Blanks around a number are accepted, so " 3 " counts and "4a" does
    // not. In the last case camera 17 exists on the DVR but falls to the limit of 16.
    const Case cases[] = {
        {"1,3,4", 4, 16, {1, 3, 4}},
        {"2,,5", 8, 16, {2, 5}},
        {"0,-1,2,9", 8, 16, {2}},
        {"x,2, 3 ,4a", 8, 16, {2, 3}},
        {"", 8, 16, {}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", 20, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(playback::CameraNumbers(c.list, c.cameras, c.limit), c.numbers);
    }
}

TEST(EventQueryRules, ThePreRecordTimeIsTakenOffAcrossDayAndYearEnds) {
    struct Case {
        const char* time;
        int choice;
        std::optional<PlayStart> start;
    };
    // The start lies one second further back than the chosen time: "10 sec" takes 11 seconds off
    // 00:00:05 and lands on 23:59:54 of the day before. Choice 0 takes off 1 second, choice 5
    // takes 31 and choice 6 takes 61. The year has two digits in the result, and a text without a
    // time or with month 13 gives no start.
    const Case cases[] = {
        {"2008-05-12 00:00:05", 2, PlayStart{8, 5, 11, 23, 59, 54}},  // "10 sec"
        {"2008-05-12 00:00:05", 0, PlayStart{8, 5, 12, 0, 0, 4}},
        {"2008-05-12 00:00:05", -1, PlayStart{8, 5, 12, 0, 0, 4}},  // no choice
        {"2024-03-01 00:00:30", 6, PlayStart{24, 2, 29, 23, 59, 29}},
        {"2009-01-01 00:00:10", 5, PlayStart{8, 12, 31, 23, 59, 39}},
        {"2008-05-12", 0, std::nullopt},
        {"2008-13-12 00:00:05", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " choice " + std::to_string(c.choice));
        EXPECT_EQ(playback::PlayStartOf(c.time, playback::PreRecordSeconds(c.choice)), c.start);
    }
}

TEST(EventQueryRules, TextAndCsvLines) {
    const GridRow header = {"No", "Event Type", "Log Type", "Time", "Content"};
    EXPECT_EQ(playback::TextLine(header), "No     Event Type   Log Type   Time                  Content");
    EXPECT_EQ(playback::CsvLine(header), "No,\"Event Type\",\"Log Type\",Time,Content");
    // The first four columns are padded to 7, 13, 11 and 22 characters. A cell that fills or
    // exceeds its width is not cut, so the next cell follows without a gap.
    EXPECT_EQ(playback::TextLine({"1234567", "a", "", "2008-05-12 00:00:05 long", "x"}),
              "1234567a                       2008-05-12 00:00:05 longx");
    struct Case {
        const char* cell;
        const char* written;
    };
    // A comma, blank, quote or tab puts the cell in quotes, and quotes inside it are doubled.
    // Other bytes, such as the UTF-8 letter here, pass unchanged.
    const Case cases[] = {
        {"Disk1", "Disk1"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"Kamera-\xC3\xA4", "Kamera-\xC3\xA4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(playback::CsvLine({c.cell, "", "", "", ""}), std::string(c.written) + ",,,,");
    }
    // Each line ends in CR LF, the last one too.
    EXPECT_EQ(playback::ExportCsv({header, {"1", "", "", "", ""}}),
              "No,\"Event Type\",\"Log Type\",Time,Content\r\n1,,,,\r\n");
}

// Numbers run from 1, so the event in grid row n carries the number n.
std::vector<playback::LOG_DATA> Events(int n) {
    std::vector<playback::LOG_DATA> logs;
    for (int i = 1; i <= n; ++i) logs.push_back({i, "System", "Info", "2024-03-15 00:00:00", "e", ""});
    return logs;
}

TEST(EventQueryRules, PagesFillTheGridAndOnlyAFullLastPageLeavesASpareRow) {
    struct Case {
        std::vector<int> pages;
        int rows;  // the header included
        bool spare;
    };
    // Pages hold 100 events. 100 + 100 + 30 events and the header make 231 rows; a single full
    // page followed by an empty one makes 100 + 1 + 1 = 102, the last being the spare row. An
    // empty log keeps the header and one row without a number.
    const Case cases[] = {{{100, 100, 30}, 231, false}, {{100, 0}, 102, true}, {{0}, 2, true}, {{7}, 8, false}};
    for (const Case& c : cases) {
        playback::EventLogGrid grid;
        grid.Reset({"No", "Event Type", "Log Type", "Time", "Content"}, "No Data");
        int total = 0;
        for (int n : c.pages) total += n;
        const std::vector<playback::LOG_DATA> logs = Events(total);
        int given = 0;
        for (int n : c.pages) {
            given += n;
            // Append takes the whole list so far and the size of the newest page, not that page
            // alone.
            grid.Append(std::vector<playback::LOG_DATA>(logs.begin(), logs.begin() + given), n);
        }
        SCOPED_TRACE(total);
        EXPECT_EQ(grid.RowCount(), c.rows);
        EXPECT_EQ(grid.Rows().back()[0].empty(), c.spare);
        if (total > 0) {
            // Row 0 is the header, so the index of the last event equals the total.
            EXPECT_EQ(grid.Rows()[static_cast<std::size_t>(total)][0], std::to_string(total));
        }
    }
}

// The query window against a simulated DVR of 4 cameras.
class EventQueryWindow : public ::testing::Test {
protected:
    // The server has to be started before its port is read. The query date 240315 is the simulated
    // calendar's day 2024-03-15, and four cameras with a limit of 16 are what the camera tests
    // below count on.
    EventQueryWindow() {
        dvrsim::DeviceState device;
        device.channels = 4;
        device.password = "pw";
        device.calendar = {"2024-03-15", 3};
        dvr = std::make_unique<dvrsim::DvrServer>(device);
        EXPECT_TRUE(dvr->Start());
        query = std::make_unique<TFORM_RemoteEventQuery>(nullptr, 4, 16);
        query->SetQueryInfo({"127.0.0.1", dvr->Port(), "admin", "pw", "240315", 0}, true);
        query->show();
    }

    // Sets up the log that the next Query reads, so it has to come first. The camera lists belong
    // to the events in order, and an empty one stands for an event that names no cameras. Chunks
    // of 40 records do not line up with the pages of 100.
    void Log(int records, std::vector<std::string> cameras = {}) {
        dvr->Update([&](dvrsim::DeviceState& s) {
            s.eventLog.records = records;
            s.eventLog.chunkRecords = 40;
            s.eventLog.cameraLists = cameras;
        });
    }
    // Runs a query until the log's last page is in.
    void Query(int expected) {
        query->IMAGEBTN_QueryClick();
        // The records arrive after the click has returned, so the size of Logs is polled. A failed
        // ASSERT leaves only this helper, not the calling test, which then goes on with an
        // incomplete log.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return query->Logs.size() == std::size_t(expected); }));
        QCoreApplication::processEvents();
    }
    // The table keeps its header apart from its rows, so this count is one lower than
    // EventLogGrid's RowCount. Cell counts from 0 as well: row 0 is the first event, whereas
    // STRINGGRID_LogListSelectCell counts the header as row 0.
    int DataRows() const { return query->STRINGGRID_LogList->rowCount(); }
    std::string Cell(int row, int column) const {
        // A table cell that was never filled has no item and reads as empty text.
        const QTableWidgetItem* item = query->STRINGGRID_LogList->item(row, column);
        return item ? item->text().toStdString() : std::string();
    }

    // Members are destroyed in reverse order: the query window goes first, then the server it
    // talks to, and the dialog script last.
    dialog_test::DialogScript dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TFORM_RemoteEventQuery> query;
};

TEST_F(EventQueryWindow, ALogOf230EventsFillsTheGridWithoutASpareRow) {
    // Before a query the table holds one placeholder row, with its text in the Content column.
    EXPECT_EQ(DataRows(), 1);
    EXPECT_EQ(Cell(0, 4), "No Data");
    EXPECT_FALSE(query->IMAGEBTN_Export->isEnabled());
    Log(230);
    Query(230);
    // The rows can trail Logs, so the table is polled separately. Two full pages and one of 30
    // leave no spare row.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return DataRows() == 230; }));
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(229, 0), "230");
    EXPECT_EQ(Cell(0, 3), "2024-03-15 00:00:00");
    EXPECT_TRUE(query->IMAGEBTN_Export->isEnabled());
}

// The style draws a margin on each side of a cell's and a header's text, a
// grid line after a cell, and elides what does not fit between them.
TEST_F(EventQueryWindow, EveryColumnShowsItsWholeHeaderAndItsWidestCell) {
    Log(5);
    Query(5);
    ASSERT_TRUE(velmora::test::WaitFor([&] { return DataRows() >= 5; }));
    QTableWidget& grid = *query->STRINGGRID_LogList;
    QHeaderView& header = *grid.horizontalHeader();
    const QFontMetrics cellFont(grid.font());
    const QFontMetrics headerFont(header.font());
    // Qt's item views add one pixel to the focus frame margin on either side of a cell's text,
    // hence the + 1.
    const int cellMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    // The grid line takes a cell's last pixel.
    const int gridLine = grid.showGrid() ? 1 : 0;
    const int headerMargin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int c = 0; c < 5; ++c) {
        const QString title = grid.horizontalHeaderItem(c)->text();
        SCOPED_TRACE(title.toStdString());
        // The header is measured with its own font and margin, which may differ from those of the
        // cells.
        EXPECT_GE(grid.columnWidth(c), headerFont.horizontalAdvance(title) + 2 * headerMargin);
        for (int r = 0; r < 5; ++r) {
            EXPECT_GE(grid.columnWidth(c), cellFont.horizontalAdvance(QString::fromStdString(Cell(r, c))) +
                                               2 * cellMargin + gridLine)
                << Cell(r, c);
        }
    }
}

TEST_F(EventQueryWindow, ALogOfExactlyOnePageKeepsOneEmptyRow) {
    Log(100);
    Query(100);
    // The reply's end brings no page; the spare row stays.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return DataRows() == 101; }));
    // Rows count from 0, so row 99 holds event 100 and row 100 is the spare one.
    EXPECT_EQ(Cell(99, 0), "100");
    EXPECT_EQ(Cell(100, 0), "");
}

TEST_F(EventQueryWindow, SelectingAnEventGivesItsCamerasOrEveryCameraAndItsStart) {
    // One camera list for each event: the first names none, the second mixes real cameras with 9
    // and x.
    Log(3, {"", "2,9,x,3", "4"});
    Query(3);
    query->STRINGGRID_LogListSelectCell(0);
    EXPECT_TRUE(query->SelectedTime.empty()) << "the header row selects nothing";
    EXPECT_FALSE(query->BITBTN_CamNoEdit->isEnabled());

    query->STRINGGRID_LogListSelectCell(1);
    EXPECT_EQ(query->EDIT_CamNo->text(), "1,2,3,4") << "no list: every camera";
    EXPECT_TRUE(query->BITBTN_CamNoEdit->isEnabled());
    // The table's own selection counts from 0, so row 1 is the second event, the one
    // STRINGGRID_LogListSelectCell would call row 2. Moving the current cell has to update the
    // selection without a direct call to the handler.
    query->STRINGGRID_LogList->setCurrentCell(1, 2);
    EXPECT_EQ(query->SelectedCameras, "2,9,x,3");
    // The array has room for 16 numbers, the limit the window was made with. SelectedCameras keeps
    // the raw text, and the numbers are filtered only here.
    int cameras[16] = {};
    int count = 0;
    ASSERT_TRUE(query->GetPlayCameras(cameras, &count));
    EXPECT_EQ(std::vector<int>(cameras, cameras + count), (std::vector<int>{2, 3})) << "9 and x are no cameras here";

    query->COMBOBOX_PlayPreRecord->setCurrentIndex(2);  // "10 sec"
    int yy = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    ASSERT_TRUE(query->GetPlayStart(&yy, &month, &day, &hour, &minute, &second));
    // The second event is at 00:01:00, and "10 sec" takes off 11 seconds, which gives 00:00:49.
    EXPECT_EQ((std::vector<int>{yy, month, day, hour, minute, second}), (std::vector<int>{24, 3, 15, 0, 0, 49}));
}

TEST_F(EventQueryWindow, TheCameraPickerChoosesTheCamerasToPlay) {
    Log(1, {"1,3"});
    Query(1);
    query->STRINGGRID_LogListSelectCell(1);
    // The answer has to be queued before the click that opens the dialog. The cast to a reference
    // throws if some other dialog appears.
    dialogs.Then([](QDialog& d) {
        auto& picker = dynamic_cast<TFORM_K7RSUI4AlarmEventSetup&>(d);
        EXPECT_EQ(picker.windowTitle(), "Select Camera");
        EXPECT_FALSE(picker.LABEL_Title->isVisible());
        EXPECT_FALSE(picker.BITBTN_Back->isVisible());
        // Boxes count from 0, so Box(2) is camera 3, ticked because the event lists 1 and 3.
        EXPECT_TRUE(picker.TFRAME_SelectDevice1->Box(2)->isChecked());
        EXPECT_EQ(picker.TFRAME_SelectDevice1->Box(1)->text(), "[2] Camera 2");
        // Unticking camera 1 and ticking camera 4 turns 1,3 into 3,4.
        picker.TFRAME_SelectDevice1->Box(0)->setChecked(false);
        picker.TFRAME_SelectDevice1->Box(3)->setChecked(true);
        picker.BITBTN_OKClick();
        return picker.result();
    });
    query->BITBTN_CamNoEditClick();
    EXPECT_EQ(query->SelectedCameras, "3,4");
    dialogs.Then([](QDialog& d) {
        auto& picker = dynamic_cast<TFORM_K7RSUI4AlarmEventSetup&>(d);
        picker.TFRAME_SelectDevice1->BITBTN_ClearAllClick();
        picker.BITBTN_OKClick();
        return picker.result();
    });
    query->BITBTN_CamNoEditClick();
    EXPECT_EQ(query->EDIT_CamNo->text(), "1,2,3,4") << "none ticked: every camera";
}

TEST_F(EventQueryWindow, ExportsTheGridAsTextOrCsvLineByLine) {
    Log(2);
    Query(2);
    const std::string folder = velmora::test::MakeTempDir();
    auto exportAs = [&](const char* filter) {
        dialogs.Then([&, filter](QDialog& d) {
            auto& save = static_cast<QFileDialog&>(d);
            // The chosen path has no suffix. The files read back below are log.txt and log.csv, so
            // the suffix has to follow from the selected filter.
            save.selectNameFilter(filter);
            velmora::test::ChooseInFileDialog(save, QString::fromStdString(folder + "/log"));
            return int(QDialog::Accepted);
        });
        query->IMAGEBTN_ExportClick();
    };
    auto read = [](const std::string& path) {
        // Opened without text mode, so the CR LF line ends reach the comparison unchanged.
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return f.readAll().toStdString();
    };
    exportAs("Text files (*.txt)");
    EXPECT_EQ(read(folder + "/log.txt"),
              "No     Event Type   Log Type   Time                  Content\r\n"
              "1      System       Info       2024-03-15 00:00:00   Event 1 <of the day>\r\n"
              "2      Device       Warn       2024-03-15 00:01:00   Event 2 <of the day>\r\n");
    // The same rows go out again under the other filter; only cells with blanks gain quotes, so
    // the number and the one-word types stay bare.
    exportAs("CSV files (*.csv)");
    EXPECT_EQ(read(folder + "/log.csv"),
              "No,\"Event Type\",\"Log Type\",Time,Content\r\n"
              "1,System,Info,\"2024-03-15 00:00:00\",\"Event 1 <of the day>\"\r\n"
              "2,Device,Warn,\"2024-03-15 00:01:00\",\"Event 2 <of the day>\"\r\n");
    // A successful export shows no message box.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(EventQueryWindow, ANetworkFailureSaysSoAndOlderDvrsAreNotPlayedFrom) {
    // The port is read while the server still runs; after Stop the query finds nobody listening
    // there.
    const int port = dvr->Port();
    dvr->Stop();
    query->SetQueryInfo({"127.0.0.1", port, "admin", "pw", "240315", 0}, false);
    EXPECT_FALSE(query->IMAGEBTN_Play->isVisible());
    EXPECT_FALSE(query->EDIT_CamNo->isVisible());
    // Without Play the remaining buttons close up towards Exit, 55 pixels from one left edge to
    // the next.
    EXPECT_EQ(query->IMAGEBTN_Export->x(), query->IMAGEBTN_Exit->x() - 55);
    EXPECT_EQ(query->IMAGEBTN_Query->x(), query->IMAGEBTN_Export->x() - 55);
    query->IMAGEBTN_QueryClick();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !dialogs.boxes.empty(); }));
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Query Fail: Network Error "}));
    // The failed query leaves the single placeholder row in place.
    EXPECT_EQ(DataRows(), 1);

    // The call is refused as a whole: the new date 240316 is not taken over either.
    query->SetQueryInfo({"", port, "admin", "pw", "240316", 0}, true);
    EXPECT_EQ(query->Info.Date, "240315") << "no host: refused";
}

// Query, Export, Play and Exit take the clicks on their own pictures only:
// in either mode no button covers another or reaches past its strip.
TEST_F(EventQueryWindow, ThePictureButtonsStandApartInsideTheirStrip) {
    // Both modes run on the same window, so the second pass also checks the move from the playable
    // layout to the shorter one.
    for (const bool playable : {true, false}) {
        SCOPED_TRACE(playable ? "playable" : "query only");
        query->SetQueryInfo({"127.0.0.1", dvr->Port(), "admin", "pw", "240315", 0}, playable);
        std::vector<const QWidget*> shown;
        for (const QWidget* b : std::initializer_list<const QWidget*>{query->IMAGEBTN_Query, query->IMAGEBTN_Export,
                                                                       query->IMAGEBTN_Play, query->IMAGEBTN_Exit}) {
            if (!b->isVisible()) continue;
            // A widget's geometry is given in its parent's coordinates, so it is held against the
            // parent's own rectangle.
            EXPECT_TRUE(b->parentWidget()->rect().contains(b->geometry())) << b->objectName().toStdString();
            for (const QWidget* other : shown) {
                EXPECT_FALSE(b->geometry().intersects(other->geometry()))
                    << b->objectName().toStdString() << " covers " << other->objectName().toStdString();
            }
            shown.push_back(b);
        }
        // Hidden buttons are skipped above, so this count keeps the checks from passing merely
        // because nothing was shown.
        EXPECT_EQ(shown.size(), playable ? 4u : 3u);
    }
}

// The playback window's side of the event query.
TEST_F(PlaybackWindow, TheEventQueryButtonOpensTheQueryAndTogglesItBetweenNormalAndMinimised) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->show();
    // The version arrives some time after connecting, and whether the query offers Play depends on
    // it, so the button is pressed only once 731 is there.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return window->Servers.At(0)->apiVersion == 731; }));
    window->IMAGEBTN_EventQueryClick();
    TFORM_RemoteEventQuery* query = window->EventQueryWindow;
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isVisible());
    // Host, date and camera count are handed over by the playback window; nothing is typed into
    // the query.
    EXPECT_EQ(query->Info.Host, "127.0.0.1");
    EXPECT_EQ(query->Info.Date, "240309");
    EXPECT_EQ(query->DvrCameraCount(), 16);
    EXPECT_TRUE(query->IMAGEBTN_Play->isVisible()) << "API 7.31 plays events";
    window->IMAGEBTN_EventQueryClick();
    EXPECT_TRUE(query->isMinimized());
    window->IMAGEBTN_EventQueryClick();
    EXPECT_FALSE(query->isMinimized());
    // The later clicks act on the same window and do not make a second one.
    EXPECT_EQ(window->EventQueryWindow, query);

    query->IMAGEBTN_Exit->OnClick(query->IMAGEBTN_Exit);
    // After Exit the playback window holds no query window, so the old pointer is not used again
    // here.
    EXPECT_EQ(window->EventQueryWindow, nullptr);
}

TEST_F(PlaybackWindow, PlayingAnEventBindsItsCamerasWithRecordingsAndSeeksBeforeIt) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->show();
    window->IMAGEBTN_EventQueryClick();
    TFORM_RemoteEventQuery* query = window->EventQueryWindow;
    ASSERT_NE(query, nullptr);
    // Camera 8 (index 7) recorded nothing.
    query->Logs = {{1, "Alarm", "Warn", "2024-03-09 13:05:05", "motion", "2,8,3"}};
    // Logs was filled by hand, without a query, so the row has to be selected explicitly for its
    // cameras and time to be taken.
    query->STRINGGRID_LogListSelectCell(1);
    query->COMBOBOX_PlayPreRecord->setCurrentIndex(2);  // "10 sec"
    // Seeks made while connecting are dropped, so that only those from Play are compared.
    stream->calls.clear();

    query->IMAGEBTN_Play->OnClick(query->IMAGEBTN_Play);
    EXPECT_EQ(Windows(), 4) << "the split grows to hold three cameras";
    // Shown cameras count from 0: 1 and 2 are the event's cameras 2 and 3. Camera 8 is left out,
    // though the split was still sized for all three.
    EXPECT_EQ(window->ShownCameras, (std::vector<long>{1, 2}));
    EXPECT_EQ(Shown(0), 1);
    EXPECT_EQ(Shown(1), 2);
    // 13:05:05 less 11 seconds is 13:04:54.
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 13, 4, 54), DST_TYPE_OUT)}));
    EXPECT_EQ(window->CurrentHour, "13");
    // Hour and track follow the start of play, so the track stands at minute 4 and not at the
    // event's own minute 5.
    EXPECT_EQ(window->TrackPosition(), 4);
    EXPECT_EQ(window->SeekSecond, 0);
    EXPECT_TRUE(query->isMinimized());

    // An event whose cameras recorded nothing binds none and still seeks.
    query->showNormal();
    query->Logs = {{2, "Alarm", "Warn", "2024-03-09 15:00:30", "motion", "8"}};
    query->STRINGGRID_LogListSelectCell(1);
    query->COMBOBOX_PlayPreRecord->setCurrentIndex(0);
    stream->calls.clear();
    query->IMAGEBTN_Play->OnClick(query->IMAGEBTN_Play);
    // The cameras of the previous event are cleared, not kept, when the new event has none to
    // show.
    EXPECT_TRUE(window->ShownCameras.empty());
    // The first choice takes off a single second, so 15:00:30 becomes 15:00:29.
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 15, 0, 29), DST_TYPE_IN)}));
    EXPECT_TRUE(query->isMinimized());
}

}  // namespace
