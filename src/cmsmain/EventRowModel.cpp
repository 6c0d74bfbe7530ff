#include "cmsmain/EventRowModel.h"

#include "platform/TextTable.h"

namespace cmsmain {

EventRowModel::EventRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventRowModel::SetRows(std::vector<cms::EventRow> rows, const platform::FormTexts& texts, const DVR_LIST* dvrs) {
    beginResetModel();
    rows_ = std::move(rows);
    texts_.clear();
    texts_.reserve(rows_.size());
    for (const cms::EventRow& r : rows_) texts_.push_back(TextsForRow(r, texts, dvrs));
    endResetModel();
}

const cms::EventRow* EventRowModel::RowAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? &rows_[row] : nullptr;
}

const EventRowTexts* EventRowModel::TextsAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < texts_.size() ? &texts_[row] : nullptr;
}

int EventRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EventRowModel::data(const QModelIndex& index, int role) const {
    const cms::EventRow* row = RowAt(index.row());
    if (!row) return {};
    const EventRowTexts& t = texts_[static_cast<std::size_t>(index.row())];
    if (role == kMemoRole) return QString::fromStdString(t.memo);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kDateTime: return QString::fromStdString(row->cmstime);
        case kEventType: return QString::fromStdString(t.event);
        case kMessage: return QString::fromStdString(t.message);
        default: return {};
    }
}

QVariant EventRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kDateTime: return QStringLiteral("Date Time");
        case kEventType: return QStringLiteral("Event Type");
        case kMessage: return QStringLiteral("Message");
        default: return QString();
    }
}

}  // namespace cmsmain
