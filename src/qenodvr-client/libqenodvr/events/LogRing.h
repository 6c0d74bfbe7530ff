#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

namespace qenodvr {

// A running list of the lower panel ("DVR Events", "Connecting Log") as a
// ring of fixed size: once full, each new line overwrites the oldest from the
// top while the line numbers (written by the caller) keep counting. An append
// inserts one row while the ring fills and changes one row afterwards, so a
// view redraws that row only and keeps the operator's selection.
//
// GUI thread only.
class LogRing final : public QAbstractTableModel {
    Q_OBJECT

public:
    LogRing(int capacity, int columns, QObject* parent = nullptr);

    int Capacity() const { return capacity_; }
    // Lines written since the list was last cleared.
    std::int64_t Count() const { return count_; }

    // Writes line Count() into ring row Count() mod capacity and returns that
    // row; missing cells are empty, surplus ones dropped.
    int Append(const QStringList& cells);
    // Empties the list; the next line goes to row 0.
    void Clear();

    void SetHeader(int column, const QString& text);
    // What the first cell shows while no line has been written.
    void SetEmptyText(const QString& text);
    QString Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int capacity_;
    int columns_;
    std::int64_t count_ = 0;
    std::vector<QStringList> rows_;
    QStringList header_;
    QString emptyText_;
};

// What a row of the event list points at: a click on a valid row selects
// that camera.
struct EventRowCamera {
    int32_t valid = 0;
    int32_t dvr = 0;
    int32_t camera = 0;
};

}  // namespace qenodvr
