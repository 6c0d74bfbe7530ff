/*
 * Checks a fixed-size table model whose rows are reused once it is full. Appending returns the row
 * written, and Qt's model signals are counted to show that a view sees inserts while the ring
 * fills and a single changed row afterwards.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "qenodvr-client/libqenodvr/events/LogRing.h"

namespace {

using qenodvr::LogRing;

QStringList Line(int n) { return {QString::number(n), "text " + QString::number(n)}; }

TEST(LogRing, FillsThenOverwritesTheOldestFromTheTop) {
    LogRing ring(3, 2);
    QSignalSpy inserted(&ring, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&ring, &QAbstractItemModel::dataChanged);
    // While there is room, line n lands in row n - 1.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(ring.Append(Line(n)), n - 1);
    EXPECT_EQ(ring.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(changed.count(), 0);

    EXPECT_EQ(ring.Append(Line(4)), 0) << "the fourth line goes to the top row";
    EXPECT_EQ(ring.rowCount(), 3);
    // Count goes on past the capacity while rowCount stays at 3; the fourth line's row is 3 % 3 =
    // 0.
    EXPECT_EQ(ring.Count(), 4);
    EXPECT_EQ(ring.Cell(0, 0), "4");
    EXPECT_EQ(ring.Cell(1, 0), "2");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0) << "only that row changes";
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 0);
    EXPECT_EQ(inserted.count(), 3);
}

TEST(LogRing, TheEmptyTextStandsInTheFirstCellUntilALineComes) {
    LogRing ring(10, 3);
    EXPECT_EQ(ring.rowCount(), 0);
    ring.SetEmptyText("No Data");
    EXPECT_EQ(ring.rowCount(), 1);
    EXPECT_EQ(ring.data(ring.index(0, 0), Qt::DisplayRole).toString(), "No Data");
    ring.Append({"1", "x"});
    // The first real line takes over the placeholder's row, so the count stays at 1.
    EXPECT_EQ(ring.rowCount(), 1);
    EXPECT_EQ(ring.Cell(0, 0), "1");
    EXPECT_EQ(ring.Cell(0, 2), "") << "missing cells are empty";
}

TEST(LogRing, ClearingStartsAgainAtTheTop) {
    LogRing ring(3, 1);
    // Five lines in three rows would put the next one in row 2, so the 0 below proves that the
    // position was reset.
    for (int n = 1; n <= 5; ++n) ring.Append({QString::number(n)});
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.rowCount(), 0);
    EXPECT_EQ(ring.Append({"1"}), 0);
    EXPECT_EQ(ring.rowCount(), 1);
}

}  // namespace
