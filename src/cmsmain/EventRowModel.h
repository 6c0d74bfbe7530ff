#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "cmsmain/EventTexts.h"
#include "libcms/eventdb/EventTypes.h"

namespace platform {
class FormTexts;
}

// Event rows as a list shows them: "Date Time" (cmstime), "Event Type",
// "Message" and a fourth, empty column kept out of sight. The texts are
// worked out once per row when the rows are set. GUI thread only.
namespace cmsmain {

class EventRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kDateTime, kEventType, kMessage, kSpare, kColumnCount };
    // The memo text of a row (any column).
    static constexpr int kMemoRole = Qt::UserRole + 1;

    explicit EventRowModel(QObject* parent = nullptr);

    // `dvrs`: the profile's DVR slots for the names in the messages.
    void SetRows(std::vector<cms::EventRow> rows, const platform::FormTexts& texts, const DVR_LIST* dvrs = nullptr);
    const cms::EventRow* RowAt(int row) const;
    const EventRowTexts* TextsAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<cms::EventRow> rows_;
    std::vector<EventRowTexts> texts_;
};

}  // namespace cmsmain
