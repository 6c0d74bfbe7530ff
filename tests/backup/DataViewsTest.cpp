// The views of the backup databases: the file view's and the history
// viewer's calculated columns, the lists and values the console reads, and
// the two table models.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <fcntl.h>
#include <unistd.h>

#include "BackupTestSupport.h"
#include "backup/data/ViewRows.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;
using backup::DbRow;
using backup::FileRow;
using backup::LogRow;
using backup::TFORM_ADODataSetCenter;
namespace sql = backup::sql;
using namespace backup_test;

namespace {

// Camera numbers count from 0 here, while folder names and displayed numbers count from 1.
FileRow Row(int state, DATE start, std::int64_t seconds, std::int64_t size, int camera = 0,
            std::string name = "f.vq5") {
    FileRow r;
    r.fCam = camera;
    r.fDateTime = start;
    r.fFileSec = seconds;
    // Both size fields get the same value, so the tests do not depend on which one a calculation
    // reads.
    r.fFileSizeL20 = r.fFileSizeH = size;
    r.fFileState = state;
    r.fFileName = std::move(name);
    return r;
}

// The ASSERT macros need a void function, and a failure leaves only this helper: the calling test
// runs on.
void MakeFile(const fs::path& path, std::int64_t size) {
    fs::create_directories(path.parent_path());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Sparse: a size past 4 GiB costs nothing.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST(TreeviewCalcFields, TimesSizeAndStateTexts) {
    backup::RegisterDataModuleTexts();
    const std::vector<std::string> aliases{"Gate"};
    const backup::TreeviewContext context{velmora::test::MakeTempDir("dvr"), &aliases, nullptr};
    // 3725 seconds are 1:02:05, so a start at 23:59:00 ends at 01:01:05 on the next day and the
    // end text wraps past midnight. The 1999 bytes show as 1, which means the size is cut down and
    // not rounded.
    backup::TreeviewCalc c = ADODATASET_TreeviewCalcFields(Row(0, At(2005, 3, 7, 23, 59, 0), 3725, 1999), context);
    EXPECT_EQ(c.BeginTime, "23:59:00");
    EXPECT_EQ(c.EndTime, "01:01:05");
    EXPECT_EQ(c.Filesize, 1);
    EXPECT_EQ(c.Filename, "f.vq5");

    struct Case {
        int state;
        const char* status;
        const char* filestatus;
    };
    // States 3, 4 and 5 repeat their status as the file status, and 0 and 1 leave it empty. The
    // values 7 and -1 stand for numbers outside the known states. States 2 and 6 are left to the
    // next test, because their file status depends on what lies on disk.
    for (const Case& k : {Case{0, "Waiting", ""}, Case{1, "Downloading", ""}, Case{3, "Not Found", "Not Found"},
                          Case{4, "Cancel", "Cancel"}, Case{5, "CRC ERROR", "CRC ERROR"}, Case{7, "error", ""},
                          Case{-1, "error", ""}}) {
        SCOPED_TRACE(k.state);
        c = ADODATASET_TreeviewCalcFields(Row(k.state, At(2005, 3, 7), 60, 10), context);
        EXPECT_EQ(c.Status, k.status);
        EXPECT_EQ(c.filestatus, k.filestatus);
    }
}

// The local copy of every row is looked for where the download put it.
TEST(TreeviewCalcFields, LocalCopiesOverATreeOfFiles) {
    const fs::path dvr = velmora::test::MakeTempDir("dvr");
    const std::vector<std::string> aliases{"Gate", "Bob's door"};
    const backup::TreeviewContext context{dvr, &aliases, nullptr};
    // The folder is the camera number plus one in three digits, then the alias, then the date:
    // fCam 0 with alias Gate gives "[001] Gate".
    const fs::path day = dvr / "[001] Gate" / "2005-03-07";
    MakeFile(day / "ok.vq5", 1999);
    MakeFile(day / "short.vq5", 1000);
    MakeFile(day / "recycled.vq5", 10);
    // The low 32 bits of this size are 1999, exactly the size in its row, so a comparison cut to
    // 32 bits would wrongly report OK.
    MakeFile(dvr / "[002] Bob's door" / "2005-03-07" / "huge.vq5", (std::int64_t{1} << 32) + 1999);
    // Starts before midnight, mostly after: filed under the next day.
    MakeFile(dvr / "[001] Gate" / "2005-03-08" / "late.vq5", 500);
    // Seen from the day folder, ../../../victim.vq5 climbs over the date, the camera and the DVR
    // folder and lands on this file.
    MakeFile(dvr.parent_path() / "victim.vq5", 10);

    struct Case {
        const char* name;
        FileRow row;
        const char* filestatus;
    };
    const DATE noon = At(2005, 3, 7, 12, 0, 0);
    // The late row runs 900 seconds from 23:55, so it ends at 00:10 with five minutes on the 7th
    // and ten on the 8th. That is why its copy is expected in the folder 2005-03-08.
    const Case cases[] = {
        {"right size", Row(2, noon, 60, 1999, 0, "ok.vq5"), "OK"},
        {"other size", Row(2, noon, 60, 1999, 0, "short.vq5"), "Size Error"},
        {"no copy", Row(2, noon, 60, 1999, 0, "gone.vq5"), "Lost"},
        {"past 4 GiB is no small file", Row(2, noon, 60, 1999, 1, "huge.vq5"), "Size Error"},
        {"past midnight", Row(2, At(2005, 3, 7, 23, 55, 0), 900, 500, 0, "late.vq5"), "OK"},
        {"recycled", Row(6, noon, 60, 10, 0, "recycled.vq5"), "Recycled"},
        {"a name that leaves the folder", Row(6, noon, 60, 10, 0, "../../../victim.vq5"), "Recycled"},
    };
    // Calculating a row in state 6 also deletes its local copy, so this loop changes the disk and
    // the checks after it depend on it having run.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(ADODATASET_TreeviewCalcFields(k.row, context).filestatus, k.filestatus);
    }
    EXPECT_FALSE(fs::exists(day / "recycled.vq5")) << "a recycled file's copy is deleted";
    EXPECT_TRUE(fs::exists(dvr.parent_path() / "victim.vq5"));

    // Before the aliases are loaded the copies cannot be found: nothing is
    // told and nothing deleted.
    const std::vector<std::string> none;
    const backup::TreeviewContext unloaded{dvr, &none, nullptr};
    // A new file is needed because the loop above has already removed recycled.vq5.
    MakeFile(day / "again.vq5", 10);
    EXPECT_EQ(ADODATASET_TreeviewCalcFields(Row(2, noon, 60, 1999, 0, "ok.vq5"), unloaded).filestatus, "");
    EXPECT_EQ(ADODATASET_TreeviewCalcFields(Row(6, noon, 60, 10, 0, "again.vq5"), unloaded).filestatus, "");
    EXPECT_TRUE(fs::exists(day / "again.vq5"));
}

TEST(LogviewerCalcFields, MessagesAndNumbers) {
    backup::RegisterDataModuleTexts();
    const platform::FormTexts texts(backup::kDataModuleTexts);
    struct Case {
        const char* name;
        // The four parts go into param1 to param4 and together choose the message; a change in the
        // last one alone turns the disk text into the recycled count.
        std::array<int, 4> code;
        const char* message;
        const char* dvrno;
        const char* camerano;
    };
    // All cases share the same row values, so the code alone decides which of them appear: value2
    // as the count 7, value3 as the file name, Value4 as the disk. Server 0 and camera 3 show as 1
    // and 4, but only for events that concern a DVR or a camera. Codes without a text, negative or
    // oversized ones included, give empty strings.
    const Case cases[] = {
        {"files recycled", {6, 2, 2, 1}, "GC Delete 7 Files", "", ""},
        {"download", {6, 1, 1, 0}, "Download f.vq5 successful.", "1", "4"},
        {"disk", {6, 2, 2, 0}, "Disk C: GC start", "", ""},
        {"login", {5, 1, 2, 0}, "[f.vq5] Password Error", "", ""},
        {"DVR event", {6, 9, 2, 0}, "DVR f.vq5 connect fail", "1", ""},
        {"check begins", {6, 2, 1, 0}, "", "", ""},
        {"check ends", {6, 2, 3, 0}, "", "", ""},
        {"unknown", {6, 5, 5, 5}, "", "", ""},
        {"negative part", {6, -1, 1, 0}, "", "", ""},
        {"too long", {6, 999999, 999999, 999999}, "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LogRow row;
        row.param1 = k.code[0];
        row.param2 = k.code[1];
        row.param3 = k.code[2];
        row.param4 = k.code[3];
        row.server = 0;
        row.camera = 3;
        row.value2 = 7;
        row.value3 = "f.vq5";
        row.Value4 = "C:";
        backup::LogviewerCalc c = ADODATASET_LogviewerCalcFields(row, texts);
        EXPECT_EQ(c.message, k.message);
        EXPECT_EQ(c.dvrno, k.dvrno);
        EXPECT_EQ(c.camerano, k.camerano);
        // The row is given no time, and its text stays empty instead of showing a default date.
        EXPECT_EQ(c.datetime, "");
    }
}

class DataViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(center.OpenDvrDatabase(0, file), backup::kDvrDatabaseOpen);
        ASSERT_EQ(center.OpenLogDatabase(root), S_OK);
    }

    fs::path root = velmora::test::MakeTempDir("views");
    // Members are initialised in the order they are declared, so root must stay above file. The
    // folder Gate does not exist yet; opening the database creates it.
    fs::path file = root / "Gate" / "filesta.bdb";
    TFORM_ADODataSetCenter center{TestOptions()};
};

TEST_F(DataViewsTest, ListsAndValuesTheConsoleReads) {
    // Inserted out of order, so that the sorted list below cannot come from insertion order.
    for (const char* date : {"2005-03-09", "2005-03-07", "2005-03-08"}) {
        ASSERT_EQ(center.ExecuteSQL(0, sql::InsertDateStatistics(3, date, 1, 0.5)), S_OK);
    }
    // The old entry shows that the list is cleared even when the camera number is refused.
    std::vector<std::string> dates{"stale"};
    EXPECT_EQ(center.GetVideoDateList(0, -1, &dates), 0);
    EXPECT_TRUE(dates.empty());
    EXPECT_EQ(center.GetVideoDateList(0, 3, &dates), 3);
    EXPECT_EQ(dates, (std::vector<std::string>{"2005-03-07", "2005-03-08", "2005-03-09"}));

    ASSERT_EQ(center.ExecuteSQL(0, sql::SetBasicInfo("channelNum", "16")), S_OK);
    DbRow values;
    EXPECT_EQ(center.GetViewValues(0, sql::BasicInfoValue("channelNum"), 1, &values), S_OK);
    EXPECT_EQ(values, (DbRow{backup::DbValue("16")}));
    // An item that is not there is a failure, not a success with an empty value.
    EXPECT_EQ(center.GetViewValues(0, sql::BasicInfoValue("none"), 1, &values), E_FAIL);

    int rows = 0;
    EXPECT_EQ(center.OpenViewQuery(0, sql::VideoDates(3), &rows), S_OK);
    EXPECT_EQ(rows, 3);
    // OpenViewQuery leaves a cursor in the slot and each call moves it one row on, so the fourth
    // call fails.
    for (const std::string& date : dates) {
        ASSERT_EQ(center.GetNextViewRecord(0, &values, 1), S_OK);
        EXPECT_EQ(values[0].Text(), date);
    }
    EXPECT_EQ(center.GetNextViewRecord(0, &values, 1), E_FAIL);
}

TEST_F(DataViewsTest, TheFileViewFollowsItsDvrAndPassesTheModelTester) {
    backup::TreeviewModel* model = center.DATASOURCE_Treeview();
    // The tester must be attached before the model is filled, so that it watches every later
    // reset. In Fatal mode a broken model rule ends the whole test process.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(center.OpenTreeview(0, "2005-03-07"), E_FAIL) << "no DVR chosen yet";

    ASSERT_EQ(center.ExecuteSQL(0, sql::SetCameraAlias(1, "Yard")), S_OK);
    for (int i = 0; i < 3; ++i) {
        // The start minute falls as i rises: f0 starts at 10:02, f1 at 10:01 and f2 at 10:00.
        // Start order is therefore the reverse of insertion order.
        sql::ListedFile f{"2005-03-07", At(2005, 3, 7, 10, 2 - i, 0), "f" + std::to_string(i) + ".vq5", 1999, 60};
        ASSERT_EQ(center.ExecuteSQL(0, sql::InsertListedFile(1, f)), S_OK);
    }
    center.SetTreeviewDvr(0);
    EXPECT_EQ(center.TreeviewDvr(), 0);
    // The first argument is the camera, not the DVR slot, which SetTreeviewDvr has already chosen.
    ASSERT_EQ(center.OpenTreeview(1, "2005-03-07"), S_OK);
    ASSERT_EQ(model->rowCount(), 3);
    auto cell = [&](int row, const char* column) {
        return model->data(model->index(row, backup::TreeviewModel::ColumnOf(column))).toString().toStdString();
    };
    EXPECT_EQ(cell(0, "Filename"), "f2.vq5") << "in start order";
    EXPECT_EQ(cell(0, "BeginTime"), "10:00:00");
    EXPECT_EQ(cell(0, "EndTime"), "10:01:00");
    EXPECT_EQ(cell(0, "Filesize"), "1");
    EXPECT_EQ(cell(0, "Status"), "Waiting");
    EXPECT_EQ(cell(2, "fDateTime"), "2005/03/07 10:02:00");
    EXPECT_EQ(model->headerData(backup::TreeviewModel::ColumnOf("filestatus"), Qt::Horizontal).toString(),
              "filestatus");

    // A DVR that is not open leaves the view where it was.
    center.SetTreeviewDvr(9);
    EXPECT_EQ(center.TreeviewDvr(), 0);
    // Detaching empties the model as well as forgetting the DVR, while the tester is still
    // watching.
    center.DetachTreeview();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(center.TreeviewDvr(), -1);
}

TEST_F(DataViewsTest, TheHistoryShowsRowsStrictlyBetweenItsMoments) {
    backup::LogviewerModel* model = center.DATASOURCE_Logviewr();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Kind 6 lands in the backup event table and kind 5 in the lobby table, so each view opened
    // below finds exactly one row.
    ASSERT_EQ(center.WriteEventLog(6, 1, 1, 0, 1, 0, 3, 0, 0, "f.vq5", "", ""), S_OK);
    ASSERT_EQ(center.WriteEventLog(5, 6, 0, 0, 1, 0, 0, 0, 0, "", "", ""), S_OK);

    ASSERT_EQ(center.OpenLogviewer(backup::LogTable::kBackupEvent, At(2008, 3, 5), At(2008, 3, 6)), S_OK);
    ASSERT_EQ(model->rowCount(), 1);
    // The lambda reads row 0 at the moment of the call, so it also serves after the view is
    // reopened on the other table.
    auto cell = [&](const char* column) {
        return model->data(model->index(0, backup::LogviewerModel::ColumnOf(column))).toString().toStdString();
    };
    EXPECT_EQ(cell("message"), "Download f.vq5 successful.");
    EXPECT_EQ(cell("dvrno"), "1");
    EXPECT_EQ(cell("camerano"), "4");
    // The time comes from the fixed clock in TestOptions, which makes it exact to the second.
    EXPECT_EQ(cell("cmstime"), "2008/03/05 07:04:09");

    ASSERT_EQ(center.OpenLogviewer(backup::LogTable::kLobby, At(2008, 3, 5), At(2008, 3, 6)), S_OK);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(cell("message"), "Program Start");
    // Both ends are excluded.
    ASSERT_EQ(center.OpenLogviewer(backup::LogTable::kLobby, At(2008, 3, 5, 7, 4, 9), At(2008, 3, 6)), S_OK);
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(center.OpenLogviewer(backup::LogTable::kLobby, At(2008, 3, 5), At(2008, 3, 5, 7, 4, 9)), S_OK);
    EXPECT_EQ(model->rowCount(), 0);
}

}  // namespace
