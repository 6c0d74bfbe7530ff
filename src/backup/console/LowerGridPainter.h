#pragma once

#include <QStyledItemDelegate>

#include <vector>

class QTableWidget;

namespace fennick {

// How a column's text lies in its cell.
enum class CellPlacement { kCentred, kLeftInset, kRightInset, kLeft, kNone };

// The painting of the main window's four lower grids: odd rows grey, the
// current row black on white text, the rest silver; a one-pixel frame in
// the grids' line colour; the header row white and centred. `columns`
// gives each column's placement; columns beyond it take `beyond`.
class LowerGridPainter : public QStyledItemDelegate {
public:
    LowerGridPainter(QTableWidget* grid, std::vector<CellPlacement> columns, CellPlacement beyond);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where column `column` is drawn.
    CellPlacement PlacementOf(int column) const;

private:
    QTableWidget* grid_;
    std::vector<CellPlacement> columns_;
    CellPlacement beyond_;
};

}  // namespace fennick
