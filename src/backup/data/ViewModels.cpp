/*
 * Serves two row sets to Qt views as flat, read-only tables. For each set one array of names fixes
 * the column order, the column count, the header titles and the lookup by name, while the switch
 * in data() maps the same positions to row fields, so array and switch must change together.
 * SetRows swaps the whole set inside a model reset, after which the views fetch cells through
 * data().
 */
#include "backup/data/ViewModels.h"

#include <array>

#include "backup/data/DateTimeTexts.h"

namespace backup {

namespace {

// Positions 0 to 11 are stored fields, 12 to 19 calculated ones. The size is written out, so
// removing a name without lowering it would leave a null pointer that Find cannot compare.
constexpr std::array<const char*, 20> kTreeviewColumns = {
    "fInd",      "fCam",     "fDate",     "fDateTime", "fFileName", "fFileSizeH", "fFileSizeL20",
    "fUnixTime", "fFileSec", "fFileState", "checkstatus", "fFileLocation", "Filename", "BeginTime",
    "EndTime",   "Filesize", "Status",    "filestatus", "Location",  "INDEX"};

// Positions 0 to 16 are stored fields, 17 to 20 calculated ones.
constexpr std::array<const char*, 21> kLogviewerColumns = {
    "id",     "param1", "param2", "param3",  "param4",  "start",      "server",
    "camera", "value1", "value2", "value3",  "Value4",  "ps",         "dvrtime",
    "cmstime", "alarmpopup", "poped", "message", "dvrno", "camerano", "datetime"};

// An exact, case-sensitive search from the front: in the log columns "Value4" gives 11 but
// "value4" gives -1.
template <std::size_t N>
int Find(const std::array<const char*, N>& columns, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == columns[i]) return static_cast<int>(i);
    }
    return -1;
}

QVariant Q(const std::string& s) { return QString::fromStdString(s); }
// Where std::int64_t is long, handing it straight to QVariant would be ambiguous; the parameter
// converts it to long long first.
QVariant Q(long long v) { return v; }

// Accepts an index only at the top level and within both counts, so data() can use the row number
// unchecked afterwards. An index left over from a larger row set is refused here and yields an
// empty cell.
bool Valid(const QModelIndex& index, std::size_t rows, std::size_t columns) {
    return index.isValid() && !index.parent().isValid() && index.row() >= 0 &&
           static_cast<std::size_t>(index.row()) < rows && index.column() >= 0 &&
           static_cast<std::size_t>(index.column()) < columns;
}

}  // namespace

int TreeviewModel::ColumnOf(std::string_view name) { return Find(kTreeviewColumns, name); }

void TreeviewModel::SetRows(std::vector<Row> rows) {
    // The swap must stay between begin and end: the reset makes views drop their old indexes and
    // ask for the counts again. The rows are moved in, not copied.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TreeviewModel::rowCount(const QModelIndex& parent) const {
    // In a table no cell has children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TreeviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kTreeviewColumns.size());
}

QVariant TreeviewModel::data(const QModelIndex& index, int role) const {
    // Roles other than display get an empty variant, which leaves fonts, colours and alignment to
    // the view.
    if (role != Qt::DisplayRole || !Valid(index, rows_.size(), kTreeviewColumns.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    const FileRow& s = r.stored;
    switch (index.column()) {
        case 0: return Q(s.fInd);
        case 1: return s.fCam;
        case 2: return Q(s.fDate);
        // A row without a readable date-time shows a blank cell.
        case 3: return s.fDateTime ? Q(DbTimeText(*s.fDateTime)) : QVariant();
        case 4: return Q(s.fFileName);
        case 5: return Q(s.fFileSizeH);
        case 6: return Q(s.fFileSizeL20);
        case 7: return Q(s.fUnixTime);
        case 8: return Q(s.fFileSec);
        case 9: return s.fFileState;
        case 10: return s.checkstatus;
        case 11: return Q(s.fFileLocation);
        case 12: return Q(r.calc.Filename);
        case 13: return Q(r.calc.BeginTime);
        case 14: return Q(r.calc.EndTime);
        case 15: return r.calc.Filesize;
        case 16: return Q(r.calc.Status);
        case 17: return Q(r.calc.filestatus);
        case 18: return Q(r.calc.Location);
        default: return {};  // INDEX is never filled
    }
}

QVariant TreeviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= kTreeviewColumns.size()) {
        // Row headers and other roles fall back to Qt's own answer, which for row headers is the
        // section number counted from 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(kTreeviewColumns[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags TreeviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No editable flag is given, which keeps the grid read-only; ItemNeverHasChildren lets a view
    // skip looking for child rows.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int LogviewerModel::ColumnOf(std::string_view name) { return Find(kLogviewerColumns, name); }

void LogviewerModel::SetRows(std::vector<Row> rows) {
    // Same reset bracket as in the file view's model; the old rows are gone once it ends.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int LogviewerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LogviewerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kLogviewerColumns.size());
}

QVariant LogviewerModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !Valid(index, rows_.size(), kLogviewerColumns.size())) return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    const LogRow& s = r.stored;
    switch (index.column()) {
        case 0: return Q(s.id);
        case 1: return s.param1;
        case 2: return s.param2;
        case 3: return s.param3;
        case 4: return s.param4;
        case 5: return s.start;
        case 6: return s.server;
        case 7: return s.camera;
        case 8: return s.value1;
        case 9: return s.value2;
        case 10: return Q(s.value3);
        case 11: return Q(s.Value4);
        case 12: return Q(s.ps);
        case 13: return Q(s.dvrtime);
        case 14: return Q(s.cmstime);
        case 15: return s.alarmpopup;
        case 16: return s.poped;
        case 17: return Q(r.calc.message);
        case 18: return Q(r.calc.dvrno);
        case 19: return Q(r.calc.camerano);
        // Valid has refused 21 and above, so only column 20, datetime, arrives here.
        default: return Q(r.calc.datetime);
    }
}

QVariant LogviewerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= kLogviewerColumns.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(kLogviewerColumns[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags LogviewerModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace backup
