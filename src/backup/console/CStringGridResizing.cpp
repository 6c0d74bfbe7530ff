#include "backup/console/CStringGridResizing.h"

#include <QTableWidget>

namespace fennick {

CStringGridResizing::CStringGridResizing(QTableWidget* grid) : grid_(grid), columns_(grid->columnCount()) {
    const int width = grid->width();
    fractions_.reserve(std::size_t(columns_));
    for (int k = 0; k < columns_; ++k) {
        // A grid not laid out yet has no width to share: its columns keep
        // nothing rather than dividing by zero.
        fractions_.push_back(width > 0 ? double(grid->columnWidth(k)) / width : 0.0);
    }
}

void CStringGridResizing::Resize() {
    if (columns_ == 0) return;
    QWidget* parent = grid_->parentWidget();
    const int total = parent ? parent->width() : grid_->width();
    int given = 0;
    for (int k = 0; k + 1 < columns_; ++k) {
        const int w = int(total * fractions_[std::size_t(k)]);
        grid_->setColumnWidth(k, w);
        given += w;
    }
    grid_->setColumnWidth(columns_ - 1, total - given);
}

}  // namespace fennick
