#pragma once

#include <functional>
#include <span>

#include <QStringList>
#include <QStyledItemDelegate>

class QLineEdit;
class QTableWidget;
class QWidget;

namespace cmsmain {

// The string grids of the DVR setup window: row 0 is the grid's fixed
// header row, data rows start at 1, so row counts read as the window's
// rules state them. Every text is one centred line.
class SetupGridDelegate : public QStyledItemDelegate {
public:
    enum class Style {
        kAlias,   // a DVR name wider than its cell (column 1) is drawn from the left
        kHealth,  // odd rows grey, the selected row black with white text, cells framed
    };

    SetupGridDelegate(Style style, QObject* parent);

    // Called with each editor the grid opens and with each text typed into
    // it (alias grids).
    std::function<void(QLineEdit* editor)> onEdited;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

private:
    Style style_;
};

// A grid of `columns` columns with its header row; `editableColumn` is the
// only column that may be edited in place (-1: none).
QTableWidget* MakeSetupGrid(QWidget* parent, const char* name, int columns, SetupGridDelegate::Style style,
                            int editableColumn = -1);

// Sets the number of rows, the header row included; new cells are empty
// and editable only in the grid's editable column.
void SetGridRows(QTableWidget* grid, int rows);
// The text of a cell; empty when there is none.
QString CellText(const QTableWidget* grid, int row, int column);
void SetCellText(QTableWidget* grid, int row, int column, const QString& text);
// Clears every cell below the header row.
void ClearGridRows(QTableWidget* grid);

// Widens every column to its longest text, header row included, and to
// at least its minimum width (columns beyond the list: no minimum). The
// grid's last column still takes whatever width is left.
void FitColumnsToTexts(QTableWidget* grid, std::span<const int> minimumWidths);

// A choice list's entries.
QStringList TextItems(std::span<const char* const> names);

// The grid colours (0x00BBGGRR values).
inline constexpr unsigned kOddRowColour = 11579568;  // 0xB0B0B0
inline constexpr unsigned kFrameColour = 8948606;    // 0x888B7E

}  // namespace cmsmain
