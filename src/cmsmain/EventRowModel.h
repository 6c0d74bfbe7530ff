#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QAbstractTableModel>

#include "cmsmain/EventTexts.h"
#include "libcms/eventdb/EventTypes.h"
#include "platform/TextTable.h"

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

// The same columns over a list too long to read whole: it counts the rows
// and reads them a page at a time as the list shows or selects them,
// keeping a few pages, and works out the texts of the rows shown. A row that has gone from the source by the time its
// page is read shows empty. GUI thread only.
class EventPageModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Source {
        std::function<std::int64_t()> count;
        std::function<std::vector<cms::EventRow>(std::int64_t offset, std::int64_t limit)> rows;
    };
    static constexpr int kPageRows = 100;
    static constexpr std::size_t kPagesKept = 8;

    explicit EventPageModel(QObject* parent = nullptr);

    // `dvrs`: the profile's DVR slots for the names in the messages; kept.
    void SetSource(Source source, const platform::FormTexts& texts, const DVR_LIST* dvrs = nullptr);
    // Counts the rows again and forgets every page read.
    void Reload();
    // Reads the row's page when it is not at hand; null past the end.
    const cms::EventRow* RowAt(int row) const;
    const EventRowTexts* TextsAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Texts are worked out for the rows the list asks for, not the whole
    // page: a refresh shows a screenful.
    struct Page {
        std::vector<cms::EventRow> rows;
        std::vector<std::optional<EventRowTexts>> texts;
        std::uint64_t used = 0;
    };
    Page* PageOf(int row) const;

    Source source_;
    platform::FormTexts texts_{""};
    const DVR_LIST* dvrs_ = nullptr;
    int count_ = 0;
    mutable std::map<int, Page> pages_;
    mutable std::uint64_t uses_ = 0;
};

}  // namespace cmsmain
