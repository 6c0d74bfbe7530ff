/*
 * Serves event rows to a table view through two models that share the same cell and header
 * functions. EventRowModel holds all its rows and works out their texts at once when they are set.
 * EventPageModel holds only a count and a small cache: data asks RowAt and TextsAt, both go
 * through PageOf, and that reads a page from the source on a miss. Const lookups therefore change
 * the cache, and a row or text pointer lasts only until its page is dropped by a later lookup or
 * by Reload.
 */
#include "cmsmain/EventRowModel.h"

#include <algorithm>
#include <limits>

#include "platform/TextTable.h"

namespace cmsmain {

namespace {

QVariant CellData(const cms::EventRow& row, const EventRowTexts& t, int column, int role) {
    // The memo is answered before the column is looked at, so the hidden column gives it as well.
    if (role == EventRowModel::kMemoRole) return QString::fromStdString(t.memo);
    if (role != Qt::DisplayRole) return {};
    switch (column) {
        case EventRowModel::kDateTime: return QString::fromStdString(row.cmstime);
        case EventRowModel::kEventType: return QString::fromStdString(t.event);
        case EventRowModel::kMessage: return QString::fromStdString(t.message);
        default: return {};
    }
}

QVariant HeaderData(int section, Qt::Orientation orientation, int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case EventRowModel::kDateTime: return QStringLiteral("Date Time");
        case EventRowModel::kEventType: return QStringLiteral("Event Type");
        case EventRowModel::kMessage: return QStringLiteral("Message");
        default: return QString();
    }
}

}  // namespace

EventRowModel::EventRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventRowModel::SetRows(std::vector<cms::EventRow> rows, const platform::FormTexts& texts, const DVR_LIST* dvrs) {
    beginResetModel();
    rows_ = std::move(rows);
    texts_.clear();
    texts_.reserve(rows_.size());
    // texts_ runs parallel to rows_, one entry per row in the same order; data relies on this when
    // it indexes texts_ after checking only the row.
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
    // A table has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EventRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EventRowModel::data(const QModelIndex& index, int role) const {
    const cms::EventRow* row = RowAt(index.row());
    if (!row) return {};
    return CellData(*row, texts_[static_cast<std::size_t>(index.row())], index.column(), role);
}

QVariant EventRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return HeaderData(section, orientation, role);
}

EventPageModel::EventPageModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventPageModel::SetSource(Source source, const platform::FormTexts& texts, const DVR_LIST* dvrs) {
    source_ = std::move(source);
    texts_ = texts;
    dvrs_ = dvrs;
    // The reload comes last: it counts through the new source, and it drops cached pages whose
    // texts were made with the earlier texts and DVR slots. The dvrs pointer is used again
    // whenever a row is first shown, so the slots must outlive that use.
    Reload();
}

void EventPageModel::Reload() {
    beginResetModel();
    pages_.clear();
    const std::int64_t count = source_.count ? source_.count() : 0;
    // Qt counts rows in int, so a larger count is cut to the int maximum and a negative one
    // becomes an empty list.
    count_ = static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
    endResetModel();
}

// Finds or reads the page that holds a row: row 250 belongs to page 2, read from offset 200.
// Returns null for a row outside the count or without a row source. A page that comes back short
// or empty is cached like a full one and is not read again until it is evicted or Reload runs.
EventPageModel::Page* EventPageModel::PageOf(int row) const {
    if (row < 0 || row >= count_ || !source_.rows) return nullptr;
    const int number = row / kPageRows;
    auto found = pages_.find(number);
    if (found == pages_.end()) {
        // Room is made before the read, so at most 8 pages, or 800 rows, are held. The page with
        // the lowest use number is the one touched longest ago.
        if (pages_.size() >= kPagesKept) {
            auto oldest = std::min_element(pages_.begin(), pages_.end(),
                                           [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
            pages_.erase(oldest);
        }
        Page page;
        page.rows = source_.rows(static_cast<std::int64_t>(number) * kPageRows, kPageRows);
        page.texts.resize(page.rows.size());
        found = pages_.emplace(number, std::move(page)).first;
    }
    // The stamp is taken on hits as well as on new pages, which makes the eviction order least
    // recently used and not oldest read.
    found->second.used = ++uses_;
    return &found->second;
}

const cms::EventRow* EventPageModel::RowAt(int row) const {
    const Page* page = PageOf(row);
    const std::size_t i = static_cast<std::size_t>(row % kPageRows);
    // The page can be shorter than the count promised, so the place within it is checked too. For
    // a negative row the remainder casts to a huge number, but page is null then and is tested
    // first.
    return page && i < page->rows.size() ? &page->rows[i] : nullptr;
}

const EventRowTexts* EventPageModel::TextsAt(int row) const {
    Page* page = PageOf(row);
    const std::size_t i = static_cast<std::size_t>(row % kPageRows);
    if (!page || i >= page->rows.size()) return nullptr;
    std::optional<EventRowTexts>& texts = page->texts[i];
    // Worked out on the first request and kept with the page, so repainting the same row does not
    // format it again.
    if (!texts) texts = TextsForRow(page->rows[i], texts_, dvrs_);
    return &*texts;
}

int EventPageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int EventPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : EventRowModel::kColumnCount;
}

QVariant EventPageModel::data(const QModelIndex& index, int role) const {
    // A list asks for many roles per cell while it paints; only two are
    // served.
    if (role != Qt::DisplayRole && role != EventRowModel::kMemoRole) return {};
    const cms::EventRow* row = RowAt(index.row());
    // The row pointer stays good across this second lookup: RowAt has just put the page in the
    // cache, so TextsAt finds it there and evicts nothing.
    const EventRowTexts* texts = TextsAt(index.row());
    if (!row || !texts) return {};
    return CellData(*row, *texts, index.column(), role);
}

QVariant EventPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return HeaderData(section, orientation, role);
}

}  // namespace cmsmain
