#pragma once

#include <vector>

class QTableWidget;

namespace fennick {

// Keeps a grid's columns in the proportions they had when this was made:
// Resize gives each column its share of the parent's width (cut to whole
// pixels) and the last column the rest, so the columns fill the parent
// exactly. The main window calls Resize on every resize of its own. GUI
// thread only; the grid must outlive this.
class CStringGridResizing {
public:
    explicit CStringGridResizing(QTableWidget* grid);

    void Resize();

private:
    QTableWidget* grid_;
    int columns_;
    std::vector<double> fractions_;
};

}  // namespace fennick
