#pragma once

// The look and the mouse of the status grids below a video grid, shared by
// the main window and the monitor windows: alternate rows grey, the selected
// row black with white text, a thin frame, the text placed per kind of grid;
// presses and moves handed to the window; the cell under the mouse as the
// grid's hint.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAbstractItemView;
class QAction;
class QMenu;
class QMouseEvent;
class QPoint;
class QTableWidget;
class QWidget;

namespace qenodvr {

enum class StatusGridKind {
    kEvents,      // centred up to the type, the later columns indented
    kConnect,     // the main window's connection status
    kServer,      // the main window's DVR status
    kChannels,    // every column centred
    kConnectLog,  // the message indented
};

// Selection by rows, no editing, the drawing and the header of the kind.
void StyleStatusGrid(QAbstractItemView* grid, StatusGridKind kind);

// The widths of a status grid's columns: each designed width (0 for a
// hidden column) at least as wide as its header text and each of its
// `cellTexts` (by column: the "No Data" row, a date and time), so no text is
// cut; what the columns grew is taken back from the widest one, as far as
// its own texts allow, so together they keep the designed width.
std::vector<int> FitStatusColumns(const QAbstractItemView* grid, const std::vector<int>& designed,
                                  const QStringList& headers, const std::vector<QStringList>& cellTexts = {});
// A date and time as the lists write them ("yyyy-MM-dd HH:mm:ss") in the
// widest digit of the grid's font: what a time column must show whole.
QString WidestDateTimeText(const QAbstractItemView* grid);

// Presses and moves over a grid's cells reach the handlers (either may be
// empty); a press handler's true keeps the press from the grid. Owned by
// the grid.
class GridMouse final : public QObject {
public:
    GridMouse(QAbstractItemView* view, std::function<bool(QMouseEvent*)> press, std::function<void(QMouseEvent*)> move);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QMouseEvent*)> press_;
    std::function<void(QMouseEvent*)> move_;
};

// The grid's hint becomes the text of the data cell at the point.
void HintFromCell(QAbstractItemView* grid, const QPoint& at);
// Writes a cell when its text changed (rows and columns outside: nothing).
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text);
// "%0.2f".
QString Fixed2(double value);
// Whether a shown top-level window has the title (a box of an earlier
// answer still open).
bool TopLevelWindowTitled(const QString& title);

// A menu item with the object name the window's tests and settings look for.
QAction* AddMenuAction(QMenu* menu, const char* name, const char* caption, bool checkable);

// The pop-up menu of a status grid: "Auto Scroll" with On and Off, then
// "Clear All".
struct AutoScrollMenu {
    QMenu* menu = nullptr;
    QAction* on = nullptr;
    QAction* off = nullptr;
    QAction* clearAll = nullptr;
};
struct AutoScrollMenuHandlers {
    std::function<void()> popup;  // just before the menu shows
    std::function<void()> on;
    std::function<void()> off;
    std::function<void()> clearAll;
};
struct StatusGridMenus {
    AutoScrollMenu events;      // the events grid's
    AutoScrollMenu connectLog;  // the connect log's
};
// The two status-grid menus as the main window and the monitor windows
// name them, owned by and connected through the owner; the connect log's
// pops up on a right click in its grid.
StatusGridMenus BuildStatusGridMenus(QWidget* owner, QAbstractItemView* connectLogGrid,
                                     const AutoScrollMenuHandlers& events, const AutoScrollMenuHandlers& connectLog);

}  // namespace qenodvr
