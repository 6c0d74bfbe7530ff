/*
 * Checks how downloaded files are judged and how the health dialog shows and repairs what it
 * finds. The first test calls the classifier alone; the others fill real DVR databases and a
 * backup folder, open the dialog and compare its grids, the database rows and the files on disk. A
 * check starts when the dialog is shown, and its findings open the modal Reschedule dialog, which
 * a script queued beforehand has to answer. Confirming there changes rows and files and leads to a
 * second check, so those tests wait for two checks before they look at results.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "BackupTestSupport.h"
#include "ConsoleTestSupport.h"
#include "backup/console/HealthCheck.h"
#include "backup/console/TFORM_FilesHealth.h"
#include "backup/console/TFORM_Reschedule.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"

namespace {

namespace fs = std::filesystem;
using backup_test::At;
using console_test::Boxes;
using console_test::ClickBox;
using fennick::health::Verdict;

// A copy's size counts in state 2 alone: state 5 gives a CRC error though both sizes are 1000, and
// state 1 stays kOther though just 10 of 1000 bytes are there.
TEST(HealthVerdict, JudgesEachStateAndComparesWholeSizes) {
    // This is 4294967306. Its low 32 bits are just 10, so a comparison cut to 32 bits would take a
    // 10-byte copy for a complete one; the case "past 4 GiB, 4 GiB short" catches that.
    const std::int64_t big = (std::int64_t(1) << 32) + 10;
    struct Case {
        const char* name;
        std::int64_t state;
        // Empty means that there is no local copy, which differs from a copy of 0 bytes.
        std::optional<std::int64_t> local;
        std::int64_t listed;
        Verdict verdict;
    };
    const Case cases[] = {
        {"complete and equal", 2, 1000, 1000, Verdict::kHealthy},
        {"one byte short", 2, 999, 1000, Verdict::kSizeError},
        {"no copy", 2, std::nullopt, 1000, Verdict::kLost},
        {"past 4 GiB, equal", 2, big, big, Verdict::kHealthy},
        {"past 4 GiB, 4 GiB short", 2, 10, big, Verdict::kSizeError},
        {"not found", 3, std::nullopt, 1000, Verdict::kNotFound},
        {"download failed", 5, 1000, 1000, Verdict::kCrcError},
        {"recycled", 6, std::nullopt, 1000, Verdict::kRecycled},
        {"waiting", 0, std::nullopt, 1000, Verdict::kOther},
        {"downloading", 1, 10, 1000, Verdict::kOther},
        {"cancelled", 4, std::nullopt, 1000, Verdict::kOther},
    };
    for (const Case& c : cases) {
        // Puts the case name into a failure message, since the loop has one EXPECT for every case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fennick::health::Classify(c.state, c.local, c.listed), c.verdict);
    }
}

// Two DVRs backed up into <temp>/backup; each file's local copy where its
// state says it was downloaded.
class FilesHealthTest : public ::testing::Test {
protected:
    // The database has to be open before its name, channel count and aliases can be written. The
    // aliases "Cam0" and "Cam1" must match those that AddFile passes to LocalFilePath, or the
    // copies would lie where the check doesn't look.
    void SetUp() override {
        backup_test::UseUtc();
        root = temp.path().toStdString();
        fs::create_directories(root / "backup");
        data = std::make_unique<backup::TFORM_ADODataSetCenter>(backup_test::TestOptions());
        data->SetBoxFunction(dataBoxes.Function());
        for (int d = 0; d < 2; ++d) {
            ASSERT_EQ(data->OpenDvrDatabase(d, Folder(d) / "filesta.bdb"), backup::kDvrDatabaseOpen);
            ASSERT_EQ(data->ExecuteSQL(d, backup::sql::SetBasicInfo("DvrName", d == 0 ? "North" : "South")), S_OK);
            ASSERT_EQ(data->ExecuteSQL(d, backup::sql::SetBasicInfo("channelNum", "2")), S_OK);
            for (int c = 0; c < 2; ++c) ASSERT_EQ(data->ExecuteSQL(d, backup::sql::SetCameraAlias(c, "Cam" + std::to_string(c))), S_OK);
        }
    }
    // The folder is named like the DvrName stored in SetUp, so the two have to change together.
    fs::path Folder(int d) const { return root / "backup" / (d == 0 ? "North" : "South"); }
    // A file in `state`; its local copy of `localBytes` (none when negative).
    fs::path AddFile(int d, int c, DATE start, int state, std::int64_t localBytes, std::int64_t listed = 100) {
        // The counter runs over both DVRs and all cameras, giving f1.vq5, f2.vq5 and so on, so a
        // name picks out one row in State and in the UPDATE below.
        const std::string name = "f" + std::to_string(++files) + ".vq5";
        const backup::sql::ListedFile f{backup::DateKey(start), start, name, listed, 60};
        EXPECT_EQ(data->ExecuteSQL(d, backup::sql::InsertListedFile(c, f)), S_OK);
        auto db = backup_test::Raw(Folder(d) / "filesta.bdb");
        // The insert takes no state, so it is set afterwards over a separate connection, straight
        // in the camera's table: camera 1 is cam001.
        db.exec("UPDATE cam00" + std::to_string(c) + " SET fFileState=" + std::to_string(state) +
                " WHERE fFileName='" + name + "'");
        const fs::path path = *backup::LocalFilePath(Folder(d), c, "Cam" + std::to_string(c), start, 60, name);
        // Zero would write an empty file; a negative size alone leaves the copy out.
        if (localBytes >= 0) {
            fs::create_directories(path.parent_path());
            backup_test::WriteBytes(path, std::string(std::size_t(localBytes), 'x'));
        }
        // Returned even when nothing was written, as the tests take the row's name from it for
        // State.
        return path;
    }
    // Returns -1 when the row is gone. The states used here run from 0 to 6, so -1 can't be
    // mistaken for one of them.
    std::int64_t State(int d, int c, const std::string& name) {
        auto db = backup_test::Raw(Folder(d) / "filesta.bdb");
        SQLite::Statement q(db, "SELECT fFileState FROM cam00" + std::to_string(c) + " WHERE fFileName=?");
        q.bind(1, name);
        return q.executeStep() ? q.getColumn(0).getInt64() : -1;
    }
    // A cell without an item reads as "", the same as an item with empty text, so the expected
    // rows needn't tell them apart.
    static std::vector<std::string> Row(QTableWidget* grid, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const auto* item = grid->item(row, c);
            cells.push_back(item ? item->text().toStdString() : "");
        }
        return cells;
    }
    // Shows the dialog and waits for `checks` checks to end.
    void ShowAndWait(fennick::TFORM_FilesHealth& form, int checks) {
        form.show();
        // Both conditions are needed: the count alone could be reached while a further check is
        // already running and the grids are being filled again. The wait gives up after 20
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.ChecksDone() >= checks && !form.Checking(); }, 20000));
    }

    // Members go in reverse order: the data centre first, then the boxes whose function it was
    // given, and the folder with the open databases last.
    QTemporaryDir temp;
    fs::path root;
    backup_test::Boxes dataBoxes;
    std::unique_ptr<backup::TFORM_ADODataSetCenter> data;
    int files = 0;
};

// One file for nearly each verdict on North and one healthy file on South. The script retries the
// lost file, drops the not-found and recycled rows and leaves the CRC errors alone, so these must
// still be listed by the second check.
TEST_F(FilesHealthTest, SortsTheFilesIntoTheTabsAndRetriesOrDropsThemAsChosen) {
    const fs::path healthy = AddFile(0, 0, At(2024, 1, 10, 8), 2, 100);
    const fs::path shortCopy = AddFile(0, 0, At(2024, 1, 10, 9), 2, 99);
    const fs::path lost = AddFile(0, 1, At(2024, 1, 11, 8), 2, 100);
    // Makes the file lost by taking its whole folder. This comes before the later files are
    // written, so that none of their folders can go with it.
    fs::remove_all(lost.parent_path());
    // The DVR no longer had it; a file of its name lies where it would go.
    const fs::path notFound = AddFile(0, 1, At(2024, 1, 12, 8), 3, 100);
    AddFile(0, 1, At(2024, 1, 12, 9), 5, -1);
    AddFile(0, 0, At(2024, 1, 9, 9), 6, -1);
    AddFile(0, 0, At(2024, 1, 9, 10), 0, -1);
    AddFile(1, 0, At(2024, 1, 10, 8), 2, 100);

    Boxes boxes;
    std::vector<bool> twins;
    // Runs inside the modal dialog that opens after the first check, so it has to be queued before
    // the form is shown.
    boxes.scripts.push_back([&](QDialog& d) {
        // A cast to a reference throws if some other dialog comes up, so the script can't act on
        // the wrong one.
        auto& r = dynamic_cast<fennick::TFORM_Reschedule&>(d);
        for (QCheckBox* b : {r.CHECKBOX_Lostfile, r.CHECKBOX_DeleteLostfile, r.CHECKBOX_NotFound,
                             r.CHECKBOX_DeleteNotFound, r.CHECKBOX_CRCError, r.CHECKBOX_DeleteCRCError,
                             r.CHECKBOX_DeleteRecycle}) {
            twins.push_back(b->isEnabled());
        }
        QTest::mouseClick(r.Button1, Qt::LeftButton);  // nothing chosen: stays
        // Retry and delete exclude each other for the same kind of file: ticking one turns its
        // twin off, and unticking it turns the twin on again.
        ClickBox(r.CHECKBOX_DeleteLostfile);
        twins.push_back(r.CHECKBOX_Lostfile->isEnabled());
        ClickBox(r.CHECKBOX_DeleteLostfile);
        twins.push_back(r.CHECKBOX_Lostfile->isEnabled());
        ClickBox(r.CHECKBOX_Lostfile);
        twins.push_back(r.CHECKBOX_DeleteLostfile->isChecked());
        twins.push_back(r.CHECKBOX_DeleteLostfile->isEnabled());
        ClickBox(r.CHECKBOX_DeleteNotFound);
        ClickBox(r.CHECKBOX_DeleteRecycle);
        QTest::mouseClick(r.Button1, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    fennick::TFORM_FilesHealth form(nullptr, data.get());
    ShowAndWait(form, 2);

    // The first seven values are the boxes as the dialog opens. Then delete ticked gives false,
    // delete unticked gives true, and retry ticked leaves delete neither checked nor enabled.
    EXPECT_EQ(twins, (std::vector<bool>{true, true, true, true, true, true, true, false, true, false, false}));
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Fennick: Please Select"});
    // Retried: waiting again, its copy gone; the not-found row dropped with
    // the file of its name left alone; recycled rows dropped.
    EXPECT_EQ(State(0, 1, lost.filename().string()), 0);
    EXPECT_EQ(State(0, 1, notFound.filename().string()), -1);
    EXPECT_TRUE(fs::exists(notFound));
    EXPECT_TRUE(fs::exists(healthy));
    EXPECT_TRUE(fs::exists(shortCopy));

    // The check after OK: what is left.
    QTableWidget* summary = form.STRINGGRID_statistic;
    ASSERT_EQ(summary->rowCount(), 3);
    // Five of North's seven rows remain: one healthy, two CRC errors (the 99-byte copy and the
    // file in state 5) and two waiting. The waiting ones count in the 5 but in no verdict column.
    EXPECT_EQ(Row(summary, 0), (std::vector<std::string>{"1", "North", "5", "1", "0", "0", "2", "0"}));
    EXPECT_EQ(Row(summary, 1), (std::vector<std::string>{"2", "South", "1", "1", "0", "0", "0", "0"}));
    EXPECT_EQ(Row(summary, 2), (std::vector<std::string>{"Total", "", "6", "2", "0", "0", "2", "0"}));
    ASSERT_EQ(form.STRINGGRID_CRCError->rowCount(), 2);
    EXPECT_EQ(Row(form.STRINGGRID_CRCError, 0)[4], shortCopy.string());
    EXPECT_EQ(Row(form.STRINGGRID_CRCError, 0)[1], "1");
    // The second error belongs to camera index 1, which the grid shows as 2.
    EXPECT_EQ(Row(form.STRINGGRID_CRCError, 1)[2], "2");
    // An empty list still has one row, a blank one, so a row count of 1 doesn't mean that a file
    // was found.
    EXPECT_EQ(form.STRINGGRID_Lost->rowCount(), 1);
    EXPECT_EQ(Row(form.STRINGGRID_Lost, 0)[0], "");
    EXPECT_EQ(form.StatusBar1->findChild<QLabel*>()->text(), "Successful.");
    // The two CRC errors were not chosen in the dialog, so there is still something to modify.
    EXPECT_TRUE(form.BUTTON_Adjust->isEnabled());
}

// The choices are the reverse of the test above: the not-found file is retried and the lost one
// dropped. The file on disk that bears the not-found row's name must outlive a retry too.
TEST_F(FilesHealthTest, ListsNotFoundFilesByNameAndNeverDeletesTheirNamesakes) {
    const fs::path lost = AddFile(0, 0, At(2024, 1, 11, 8), 2, -1);
    const fs::path notFound = AddFile(0, 1, At(2024, 1, 12, 8), 3, 100);
    Boxes boxes;
    boxes.scripts.push_back([&](QDialog& d) {
        auto& r = dynamic_cast<fennick::TFORM_Reschedule&>(d);
        ClickBox(r.CHECKBOX_NotFound);
        ClickBox(r.CHECKBOX_DeleteLostfile);
        QTest::mouseClick(r.Button1, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    fennick::TFORM_FilesHealth form(nullptr, data.get());
    // The first check lists them; Modify runs; then the recheck finds none.
    ShowAndWait(form, 2);
    EXPECT_EQ(State(0, 1, notFound.filename().string()), 0);
    EXPECT_EQ(State(0, 0, lost.filename().string()), -1);
    EXPECT_TRUE(fs::exists(notFound));
    EXPECT_FALSE(form.BUTTON_Adjust->isEnabled());
    // The one row left is the retried file. It is waiting again, so it counts in the total and
    // under no verdict.
    EXPECT_EQ(form.Sums(), (fennick::health::Counts{1, 0, 0, 0, 0, 0}));
}

// One healthy file gives a check that finds nothing, so no dialog opens and the number of checks
// depends on the resize and the button alone.
TEST_F(FilesHealthTest, WithoutProblemsModifyStaysOffAndAResizeDuringACheckRunsOneMore) {
    AddFile(0, 0, At(2024, 1, 10, 8), 2, 100);
    Boxes boxes;
    fennick::TFORM_FilesHealth form(nullptr, data.get());
    bool lockedWhileChecking = false;
    bool resized = false;
    // Runs inside the check's pass of events: the buttons are off, and a
    // resize now asks for one more check.
    // The probe queues itself again: it holds itself weakly, so it goes
    // with the test.
    auto probe = std::make_shared<std::function<void()>>();
    *probe = [&, weakProbe = std::weak_ptr<std::function<void()>>(probe)] {
        // Acts just once. Without the flag each further check would be resized as well, and the
        // checks would never end.
        if (form.Checking() && !resized) {
            lockedWhileChecking = !form.BUTTON_Checkall->isEnabled() && !form.BUTTON_Adjust->isEnabled() &&
                                  !form.Button1->isEnabled();
            resized = true;
            // The width has to change, since a resize to the same size sends no event.
            form.resize(form.width() + 40, form.height());
            return;
        }
        const auto again = weakProbe.lock();
        // Queued rather than called, so control goes back to the event loop and the check gets its
        // turn between two probes.
        if (!resized && again) QMetaObject::invokeMethod(&form, *again, Qt::QueuedConnection);
    };
    // Posted before the form is shown, so the probe is already waiting when the first check
    // handles events.
    QMetaObject::invokeMethod(&form, *probe, Qt::QueuedConnection);
    ShowAndWait(form, 2);
    EXPECT_TRUE(resized);
    EXPECT_TRUE(lockedWhileChecking);
    // Gives a third check time to start, if the resize had asked for more than one.
    QTest::qWait(50);
    EXPECT_EQ(form.ChecksDone(), 2);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(form.BUTTON_Adjust->isEnabled());
    EXPECT_TRUE(form.BUTTON_Checkall->isEnabled());
    QTest::mouseClick(form.BUTTON_Checkall, Qt::LeftButton);
    // Read right after the click with no waiting: the button's check has ended by the time the
    // click returns.
    EXPECT_EQ(form.ChecksDone(), 3);
}

}  // namespace
