/*
 * Checks the log viewer: which rows a query shows, how the operator moves through them, and how
 * the From and To pickers are kept in order. Rows go straight into the log database, while the
 * viewer gets a fixed clock, so its starting period is the same on every run. The mode picks the
 * table: 1 reads backupevent and 0 reads lobby. Each test builds its viewer through the fixture
 * and drives it inside its modal loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QWheelEvent>

#include "BackupTestSupport.h"
#include "ConsoleTestSupport.h"
#include "backup/console/TFORM_HistoryLog.h"

namespace {

using console_test::Boxes;
using console_test::RunDialog;

// Write spells this same day out as text in cmstime. If one changes without the other, the rows
// fall outside the viewer's period and the queries come back empty.
const QDate kToday(2024, 6, 12);

// A program log with rows written at the given times of today, each with
// its time as its message text, in `table`.
class HistoryLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        backup_test::UseUtc();
        data = std::make_unique<backup::TFORM_ADODataSetCenter>(backup_test::TestOptions());
        ASSERT_EQ(data->OpenLogDatabase(temp.path().toStdString()), S_OK);
    }
    // The table name is joined into the statement because SQL can't bind one. The remaining
    // columns are the same in every row, so rows differ only in their time.
    void Write(const std::string& table, const std::vector<const char*>& times) {
        auto db = backup_test::Raw(data->LogDatabasePath());
        for (const char* t : times) {
            SQLite::Statement insert(db, "INSERT INTO " + table +
                                             " (param1, param2, param3, param4, server, camera, value3, cmstime)"
                                             " VALUES (6, 2, 1, 0, 1, 2, ?, ?)");
            insert.bind(1, t);
            insert.bind(2, std::string("2024/06/12 ") + t);
            insert.exec();
        }
    }
    // The clock stands at 14:30, which becomes the end of the period. Beep is replaced after
    // SetMode, so beeps counts only what happens from then on. The callback holds the fixture, so
    // a viewer must not outlive its test.
    std::unique_ptr<fennick::TFORM_HistoryLog> Viewer(int mode) {
        auto v = std::make_unique<fennick::TFORM_HistoryLog>(nullptr, data.get(),
                                                             [] { return QDateTime(kToday, QTime(14, 30, 0)); });
        v->SetMode(mode);
        v->Beep = [this] { ++beeps; };
        return v;
    }
    // Reads the first column through the model, so the rows come in the order in which the grid
    // shows them.
    std::vector<std::string> Shown(fennick::TFORM_HistoryLog& v) {
        std::vector<std::string> times;
        for (int r = 0; r < v.DBGrid1->model()->rowCount(); ++r) {
            times.push_back(v.DBGrid1->model()->index(r, 0).data().toString().toStdString());
        }
        return times;
    }

    QTemporaryDir temp;
    std::unique_ptr<backup::TFORM_ADODataSetCenter> data;
    int beeps = 0;
};

// Both ends of the period are exclusive: of the five rows, those at 00:00:00 and 14:30:00 drop out
// with the one at 16:00:00, and two remain. The lobby row lies inside the period but belongs to
// the other mode.
TEST_F(HistoryLogTest, ShowsTodayUpToNowWithoutTheRowsAtEitherBound) {
    Write("backupevent", {"00:00:00", "09:15:00", "14:29:59", "14:30:00", "16:00:00"});
    Write("lobby", {"10:00:00"});
    Boxes boxes;
    auto viewer = Viewer(1);
    auto& v = *viewer;
    EXPECT_EQ(v.LABEL_Total->text(), "[0/0]");
    EXPECT_EQ(v.DATETIMEPICKER_FromDate->date(), kToday);
    EXPECT_EQ(v.DATETIMEPICKER_FromTime->time(), QTime(0, 0, 0));
    EXPECT_EQ(v.DATETIMEPICKER_ToTime->time(), QTime(14, 30, 0));
    RunDialog(boxes, v, [&](QDialog&) {
        EXPECT_EQ(v.size(), QSize(800, 600));
        EXPECT_FALSE(v.DBGrid1->isColumnHidden(1));
        QTest::mouseClick(v.BUTTON_Query, Qt::LeftButton);
        EXPECT_EQ(Shown(v), (std::vector<std::string>{"2024/06/12 09:15:00", "2024/06/12 14:29:59"}));
        // The first number is the current row counted from 1, the second the rows found. A query
        // puts the operator on the first row.
        EXPECT_EQ(v.LABEL_Total->text(), "Total count: (1/2)");
        EXPECT_EQ(v.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), "Camera No");

        // One notch towards the operator moves down a row, away moves up.
        auto wheel = [&](int delta) {
            // The event is sent to the viewport, where a grid gets its wheel input. An angle of
            // 120 is one notch, negative when turned towards the user.
            QWheelEvent turn(QPointF(50, 50), v.DBGrid1->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                             QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(v.DBGrid1->viewport(), &turn);
        };
        wheel(-120);
        EXPECT_EQ(v.DBGrid1->currentIndex().row(), 1);
        EXPECT_EQ(v.LABEL_Total->text(), "Total count: (2/2)");
        wheel(120);
        EXPECT_EQ(v.DBGrid1->currentIndex().row(), 0);
        QTest::mouseClick(v.NavigatorLast, Qt::LeftButton);
        EXPECT_EQ(v.LABEL_Total->text(), "Total count: (2/2)");

        // The field-less fifth column closes again under the mouse.
        v.DBGrid1->setColumnWidth(4, 40);
        // (From elsewhere first: a pointer already there makes no move.)
        QTest::mouseMove(v.DBGrid1->viewport(), QPoint(5, 5));
        QTest::mouseMove(v.DBGrid1->viewport(), QPoint(30, 30));
        EXPECT_EQ(v.DBGrid1->columnWidth(4), 0);

        // The window keeps its size: a resize is undone at once, before the next line reads it.
        v.resize(700, 500);
        EXPECT_EQ(v.size(), QSize(800, 600));
        QTest::mouseClick(v.BUTTON_Close, Qt::LeftButton);
    });
    EXPECT_TRUE(boxes.boxes.empty());
}

// The picker just changed is the one corrected: it takes the value of the other end, and that end
// stays as it was. Ends that are equal are in order and give no beep.
TEST_F(HistoryLogTest, KeepsThePeriodInOrderWithABeepForEachCorrection) {
    Boxes boxes;
    auto viewer = Viewer(1);
    auto& v = *viewer;
    RunDialog(boxes, v, [&](QDialog&) {
        v.DATETIMEPICKER_FromDate->setDate(kToday.addDays(3));
        EXPECT_EQ(v.DATETIMEPICKER_FromDate->date(), kToday);
        EXPECT_EQ(beeps, 1);
        // 10:00 lies before the 14:30 of the To picker, so it stands and the count stays at 1.
        v.DATETIMEPICKER_FromTime->setTime(QTime(10, 0, 0));
        EXPECT_EQ(beeps, 1);
        v.DATETIMEPICKER_ToTime->setFocus();
        v.DATETIMEPICKER_ToTime->setTime(QTime(9, 0, 0));
        EXPECT_EQ(v.DATETIMEPICKER_ToTime->time(), QTime(10, 0, 0));
        EXPECT_EQ(beeps, 2);
        // The To time was pulled up to 10:00 a moment ago, so 11:00 is now too late and falls back
        // to 10:00.
        v.DATETIMEPICKER_FromTime->setTime(QTime(11, 0, 0));
        EXPECT_EQ(v.DATETIMEPICKER_FromTime->time(), QTime(10, 0, 0));
        EXPECT_EQ(beeps, 3);
        v.DATETIMEPICKER_ToDate->setDate(kToday.addDays(-1));
        EXPECT_EQ(v.DATETIMEPICKER_ToDate->date(), kToday);
        EXPECT_EQ(beeps, 4);
        // Another day: the times are free.
        v.DATETIMEPICKER_ToDate->setDate(kToday.addDays(1));
        // 01:00 is earlier in the day than the From time of 10:00 but lies on the next day, so
        // whole moments have to be compared, not times alone.
        v.DATETIMEPICKER_ToTime->setTime(QTime(1, 0, 0));
        EXPECT_EQ(beeps, 4);
    });
}

// The backupevent row at 09:15 lies inside the period as well, so its absence shows that mode 0
// reads the lobby table alone.
TEST_F(HistoryLogTest, LoginModeShowsTheLobbyWithoutDvrAndCamera) {
    Write("backupevent", {"09:15:00"});
    Write("lobby", {"08:00:00", "13:00:00"});
    Boxes boxes;
    auto viewer = Viewer(0);
    auto& v = *viewer;
    RunDialog(boxes, v, [&](QDialog&) {
        EXPECT_TRUE(v.DBGrid1->isColumnHidden(1));
        EXPECT_TRUE(v.DBGrid1->isColumnHidden(2));
        QTest::mouseClick(v.BUTTON_Query, Qt::LeftButton);
        EXPECT_EQ(Shown(v), (std::vector<std::string>{"2024/06/12 08:00:00", "2024/06/12 13:00:00"}));
    });
}

}  // namespace
