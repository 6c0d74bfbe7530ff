/*
 * Holds the lines in a ring whose next slot comes from count_, the number of lines since the last
 * clear. Append fills rows_ up to the capacity and then overwrites in place, while data reads
 * everything back through Cell. As long as count_ is 0, a non-empty placeholder text counts as one
 * row of the model, so Append and SetEmptyText have to announce row changes that agree with
 * rowCount.
 */
#include "qenodvr-client/libqenodvr/events/LogRing.h"

#include <algorithm>

namespace qenodvr {

// Both sizes are at least 1, so the modulo in Append never divides by zero and column 0 exists.
LogRing::LogRing(int capacity, int columns, QObject* parent)
    : QAbstractTableModel(parent), capacity_(std::max(1, capacity)), columns_(std::max(1, columns)) {
    for (int c = 0; c < columns_; ++c) header_.append(QString());
}

int LogRing::Append(const QStringList& cells) {
    // With a capacity of 3, counts 0, 1, 2 and 3 give rows 0, 1, 2 and 0: the fourth line replaces
    // the oldest.
    const int row = static_cast<int>(count_ % capacity_);
    QStringList line = cells.mid(0, columns_);
    while (line.size() < columns_) line.append(QString());
    // A view already counts the placeholder as row 0, so this line is announced as a change; an
    // insert would leave the view one row ahead of rowCount.
    if (count_ == 0 && !emptyText_.isEmpty()) {
        // The placeholder row becomes the first line.
        rows_.push_back(std::move(line));
        ++count_;
        emit dataChanged(index(0, 0), index(0, columns_ - 1));
        return row;
    }
    if (count_ < capacity_) {
        beginInsertRows({}, row, row);
        rows_.push_back(std::move(line));
        ++count_;
        endInsertRows();
    } else {
        rows_[row] = std::move(line);
        ++count_;
        emit dataChanged(index(row, 0), index(row, columns_ - 1));
    }
    return row;
}

void LogRing::Clear() {
    beginResetModel();
    rows_.clear();
    count_ = 0;
    endResetModel();
}

void LogRing::SetHeader(int column, const QString& text) {
    if (column < 0 || column >= columns_ || header_[column] == text) return;
    header_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void LogRing::SetEmptyText(const QString& text) {
    if (emptyText_ == text) return;
    const bool wasShown = count_ == 0 && !emptyText_.isEmpty();
    const bool shown = count_ == 0 && !text.isEmpty();
    // Showing or hiding the placeholder moves rowCount between 0 and 1, which needs a reset; new
    // wording for a visible one repaints its cell only.
    if (wasShown != shown) {
        beginResetModel();
        emptyText_ = text;
        endResetModel();
        return;
    }
    emptyText_ = text;
    if (shown) emit dataChanged(index(0, 0), index(0, 0));
}

QString LogRing::Cell(int row, int column) const {
    if (column < 0 || column >= columns_) return {};
    if (count_ == 0) return row == 0 && column == 0 ? emptyText_ : QString();
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[row][column];
}

int LogRing::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (count_ == 0) return emptyText_.isEmpty() ? 0 : 1;
    return static_cast<int>(rows_.size());
}

int LogRing::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant LogRing::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return Cell(index.row(), index.column());
}

QVariant LogRing::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_) return {};
    return header_[section];
}

}  // namespace qenodvr
