/*
 * Paints grid cells completely by itself: background, frame and text, without calling the base
 * delegate. The row decides the colours and the column, through PlacementOf, decides how the text
 * lies.
 */
#include "backup/console/LowerGridPainter.h"

#include <QPainter>
#include <QTableWidget>

namespace fennick {

namespace {
const QColor kOddRow(176, 176, 176);
const QColor kFrame(126, 139, 136);
const QColor kSilver(192, 192, 192);
}  // namespace

LowerGridPainter::LowerGridPainter(QTableWidget* grid, std::vector<CellPlacement> columns, CellPlacement beyond)
    : QStyledItemDelegate(grid), grid_(grid), columns_(std::move(columns)), beyond_(beyond) {}

// A negative column takes beyond_ as well, so the cast to an unsigned index is made only for valid
// values.
CellPlacement LowerGridPainter::PlacementOf(int column) const {
    if (column >= 0 && static_cast<std::size_t>(column) < columns_.size()) return columns_[static_cast<std::size_t>(column)];
    return beyond_;
}

void LowerGridPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Row 0 of the grid is its header (the view's own header row); the
    // grid's rows here are its data rows 1, 2, ...
    const int row = index.row() + 1;
    // Compares rows alone, so the whole current row is highlighted, not just the current cell.
    const bool current = grid_->currentRow() == index.row();
    QColor brush = kSilver;
    QColor text = Qt::black;
    if (current) {
        brush = Qt::black;
        text = Qt::white;
    } else if (row % 2 == 1) {
        brush = kOddRow;
    }
    painter->save();
    painter->fillRect(option.rect, brush);
    painter->setPen(QPen(kFrame, 1));
    painter->drawRect(option.rect.adjusted(0, -1, 0, 0));
    const CellPlacement placement = PlacementOf(index.column());
    if (placement != CellPlacement::kNone) {
        QRect r = option.rect.adjusted(0, 1, 0, 0);
        int align = Qt::AlignVCenter;
        switch (placement) {
        case CellPlacement::kCentred: align |= Qt::AlignHCenter; break;
        // In a cell 100 pixels wide the insets of 5 and 4 leave 91 for the text.
        case CellPlacement::kLeftInset: r.adjust(5, 0, -4, 0); align |= Qt::AlignLeft; break;
        case CellPlacement::kRightInset: r.adjust(5, 0, -4, 0); align |= Qt::AlignRight; break;
        default: align |= Qt::AlignLeft; break;
        }
        painter->setPen(text);
        painter->setFont(option.font);
        // ElideNone adds no ellipsis.
        const QString shown = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideNone, r.width());
        painter->drawText(r, align | Qt::TextSingleLine, shown);
    }
    painter->restore();
}

}  // namespace fennick
