/*
 * Builds and fills table widgets whose row 0 stands in for a header: Qt's own headers are hidden,
 * and that row can be neither selected nor edited. MakeSetupGrid stores the editable column as a
 * property of the grid, and SetGridRows reads it back when it creates cells, so rows added later
 * follow the same rule. The delegate paints the cells itself and tells header, selected and
 * striped rows apart by row index and state.
 */
#include "cmsmain/SetupGrid.h"

#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>

#include "cmsmain/Dialogs.h"

namespace cmsmain {

namespace {

constexpr int kEditableRole = Qt::UserRole + 40;

QColor Colour(unsigned value) { return ColourOfValue(value); }

}  // namespace

SetupGridDelegate::SetupGridDelegate(Style style, QObject* parent) : QStyledItemDelegate(parent), style_(style) {}

void SetupGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect cell = option.rect;
    const bool header = index.row() == 0;
    const bool selected = !header && (option.state & QStyle::State_Selected);
    QColor background = option.palette.color(QPalette::Base);
    QColor text = option.palette.color(QPalette::Text);
    // The order of these tests is the precedence: header, then selection, then stripes, so a
    // selected odd row in a kHealth grid is black and not grey.
    if (header) {
        background = Qt::white;
        text = Qt::black;
    } else if (selected) {
        background = Qt::black;
        text = Qt::white;
    } else if (style_ == Style::kHealth && index.row() % 2 == 1) {
        background = Colour(kOddRowColour);
    }
    // A cell's own colour (a failed disk's verdict) shows on every row, the
    // selected one too, so a warning never hides under the selection.
    if (const QVariant own = index.data(Qt::ForegroundRole); !header && own.canConvert<QBrush>()) {
        text = own.value<QBrush>().color();
    }
    painter->save();
    painter->fillRect(cell, background);
    if (style_ == Style::kHealth || header) {
        painter->setPen(QPen(Colour(kFrameColour), 1));
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height,
        // so it is shrunk to keep the frame inside the cell.
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    const QString value = index.data(Qt::DisplayRole).toString();
    Qt::Alignment align = Qt::AlignCenter;
    const QRect inner = cell.adjusted(2, 0, -2, 0);
    // Centred text that is too wide would lose both ends. In a 100-pixel cell the inner width is
    // 96, so a name 97 pixels wide starts at the left and loses its tail instead.
    if (style_ == Style::kAlias && index.column() == 1 && option.fontMetrics.horizontalAdvance(value) > inner.width()) {
        align = Qt::AlignLeft | Qt::AlignVCenter;
    }
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(inner, int(align) | Qt::TextSingleLine, value);
    painter->restore();
}

QWidget* SetupGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The handler must be set before the editor opens, or nothing is connected. textEdited reports
    // typing, not text set by the program, and the line as context ends the connection with the
    // editor.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && onEdited) {
        connect(line, &QLineEdit::textEdited, line, [this, line] {
            if (onEdited) onEdited(line);
        });
    }
    return editor;
}

void SetupGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The window writes each typed text into its cell at once; the open
    // editor keeps its caret.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() == index.data(Qt::EditRole).toString()) {
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

QTableWidget* MakeSetupGrid(QWidget* parent, const char* name, int columns, SetupGridDelegate::Style style,
                            int editableColumn) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setColumnCount(columns);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setItemDelegate(new SetupGridDelegate(style, grid));
    // Must be set before SetGridRows below, which takes the cells' flags from it; the column count
    // must be known by then too.
    grid->setProperty("editableColumn", editableColumn);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(style == SetupGridDelegate::Style::kHealth ? QAbstractItemView::SelectRows
                                                                           : QAbstractItemView::SelectItems);
    // The triggers hold for the whole grid, but cells without ItemIsEditable refuse to open, so
    // moving the current cell starts an editor in the editable column alone.
    grid->setEditTriggers(editableColumn >= 0 ? QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                                                    QAbstractItemView::AnyKeyPressed
                                              : QAbstractItemView::NoEditTriggers);
    grid->setShowGrid(style == SetupGridDelegate::Style::kAlias);
    grid->setMouseTracking(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    const int rowHeight = grid->fontMetrics().height() + 2;
    grid->verticalHeader()->setMinimumSectionSize(rowHeight);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    SetGridRows(grid, 2);
    return grid;
}

void SetGridRows(QTableWidget* grid, int rows) {
    const int before = grid->rowCount();
    // Row 0 stays even for a request of 0. Growing from 2 to 5 fills rows 2, 3 and 4 and leaves
    // older cells alone; shrinking drops the rows beyond the count and skips the loop.
    grid->setRowCount(std::max(rows, 1));
    const int editable = grid->property("editableColumn").toInt();
    for (int r = before; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (r > 0) flags |= Qt::ItemIsSelectable;
            if (r > 0 && c == editable) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            grid->setItem(r, c, item);
        }
    }
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

void SetCellText(QTableWidget* grid, int row, int column, const QString& text) {
    // Writing past the end grows the grid: row 4 of a 2-row grid first makes it 5 rows. A column
    // outside the grid has no item, and the text is dropped.
    if (row >= grid->rowCount()) SetGridRows(grid, row + 1);
    if (QTableWidgetItem* item = grid->item(row, column)) item->setText(text);
}

void FitColumnsToTexts(QTableWidget* grid, std::span<const int> minimumWidths) {
    const QFontMetrics metrics(grid->font());
    // The delegate keeps 2 pixels free on each side and frames the cell.
    constexpr int kPadding = 10;
    for (int c = 0; c < grid->columnCount(); ++c) {
        int width = c < static_cast<int>(minimumWidths.size()) ? minimumWidths[static_cast<std::size_t>(c)] : 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            width = std::max(width, metrics.horizontalAdvance(CellText(grid, r, c)) + kPadding);
        }
        grid->setColumnWidth(c, width);
    }
}

QStringList TextItems(std::span<const char* const> names) {
    QStringList items;
    for (const char* n : names) items << n;
    return items;
}

void ClearGridRows(QTableWidget* grid) {
    for (int r = 1; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Items are emptied, not removed, so their flags stay and the same cells remain
            // editable. The empty variant clears a cell's own colour, so paint goes back to the
            // row's.
            if (QTableWidgetItem* item = grid->item(r, c)) {
                item->setText({});
                item->setToolTip({});
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    }
}

}  // namespace cmsmain
