/*
 * Gives the status grids a common look and the small behaviours around it. StyleStatusGrid
 * installs a private delegate that paints every cell according to the grid's kind, while
 * FitStatusColumns computes widths that the caller can apply. GridMouse passes a view's mouse
 * events to callbacks, and the menu builders wire their actions to handlers from the caller. The
 * delegate, the mouse filter and the menus are created with a widget as parent, which deletes
 * them.
 */
#include "qenodvr-client/libqenodvr/StatusGrids.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QStyle>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>

namespace qenodvr {

namespace {

const QColor kOddRow(176, 176, 176);
const QColor kGridColour(192, 192, 192);  // silver
const QColor kHeaderColour(85, 92, 96);
const QColor kFrameColour(126, 139, 136);

// Paints the whole cell without calling the base class, so the style's own selection, hover and
// focus marks do not appear; the black fill alone shows the selected row.
class StatusGridDelegate final : public QStyledItemDelegate {
public:
    StatusGridDelegate(StatusGridKind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        // Data rows are counted from 1 below the header: the first is odd.
        const QColor fill = selected ? QColor(Qt::black) : (index.row() % 2 == 0 ? kOddRow : kGridColour);
        QRect cell = option.rect;
        // Saved and restored because the view uses one painter for many cells, and the pen and
        // font set here would otherwise carry over.
        p->save();
        p->fillRect(cell, fill);
        p->setPen(kFrameColour);
        // drawRect reaches one pixel beyond the given width and height. For a cell at top 20 with
        // height 20 the lines fall on 19 and 39, so cells above each other share one line.
        p->drawRect(QRect(cell.left(), cell.top() - 1, cell.width(), cell.height()));
        p->setPen(selected ? Qt::white : Qt::black);
        p->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int column = index.column();
        int flags = Qt::AlignCenter | Qt::TextSingleLine;
        switch (kind_) {
            case StatusGridKind::kEvents:
                // The event grid's columns from index 6 on are indented and left-aligned; those
                // before stay centred.
                if (column >= 6) {
                    cell.adjust(5, 0, 0, 0);
                    flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                }
                break;
            case StatusGridKind::kConnect:
            case StatusGridKind::kServer:
                // The inset comes before the width test below, which therefore measures against
                // the narrowed cell.
                if (kind_ == StatusGridKind::kConnect) cell.adjust(1, 0, 0, 0);
                // A name wider than its column is drawn from its start.
                if (column == 1 && option.fontMetrics.horizontalAdvance(text) > cell.width()) {
                    flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
                }
                break;
            case StatusGridKind::kChannels:
                break;
            case StatusGridKind::kConnectLog:
                if (column == 2) {
                    cell.adjust(5, 0, 0, 0);
                    flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                }
                break;
        }
        p->drawText(cell, flags, text);
        p->restore();
    }

private:
    StatusGridKind kind_;
};

}  // namespace

// Widens each column to its longest header or cell text, then takes the growth back from the
// widest column. This matters because StyleStatusGrid turns the horizontal scroll bar off. Columns
// designed as 0 or less keep that width, and headers or cell texts may be shorter lists than the
// columns.
std::vector<int> FitStatusColumns(const QAbstractItemView* grid, const std::vector<int>& designed,
                                  const QStringList& headers, const std::vector<QStringList>& cellTexts) {
    const QFontMetrics metrics(grid->font());
    // The header's margins and frame, and the cell's indent of the indented
    // columns, with a pixel or two to spare.
    const int padding = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid) + 8;
    std::vector<int> widths = designed;
    std::vector<int> needed(designed.size(), 0);
    int grown = 0;
    for (std::size_t c = 0; c < designed.size(); ++c) {
        if (designed[c] <= 0) continue;
        if (c < static_cast<std::size_t>(headers.size())) needed[c] = metrics.horizontalAdvance(headers[int(c)]) + padding;
        if (c < cellTexts.size()) {
            for (const QString& text : cellTexts[c]) needed[c] = std::max(needed[c], metrics.horizontalAdvance(text) + padding);
        }
        if (needed[c] > widths[c]) {
            grown += needed[c] - widths[c];
            widths[c] = needed[c];
        }
    }
    // With designed widths 50 and 200 and needs of 70 and 120, the first grows by 20 and the
    // second gives 20 back, ending at 70 and 180. The widest never drops below its own need: were
    // that 190, it would give only 10 and the total would grow by 10. An empty list has no widest
    // column.
    const auto widest = std::max_element(widths.begin(), widths.end());
    if (widest != widths.end()) {
        const std::size_t c = static_cast<std::size_t>(widest - widths.begin());
        *widest -= std::min(grown, std::max(0, *widest - needed[c]));
    }
    return widths;
}

// Digits can differ in width in a proportional font, so the sample is filled with the widest one.
// If that is 8, the result is "8888-88-88 88:88:88", which is no date and serves only for
// measuring.
QString WidestDateTimeText(const QAbstractItemView* grid) {
    const QFontMetrics metrics(grid->font());
    QChar widest('0');
    for (char d = '1'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest)) widest = QChar(d);
    }
    QString text = QStringLiteral("0000-00-00 00:00:00");
    text.replace(QChar('0'), widest);
    return text;
}

void StyleStatusGrid(QAbstractItemView* grid, StatusGridKind kind) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->viewport()->setCursor(Qt::PointingHandCursor);
    // The view does not take ownership of a delegate, so the grid is also passed as its parent.
    grid->setItemDelegate(new StatusGridDelegate(kind, grid));
    QPalette palette = grid->palette();
    // Colours the area below the last row, which the delegate never paints.
    palette.setColor(QPalette::Base, kGridColour);
    grid->setPalette(palette);
    // Views other than tables have none of these parts. The built-in grid lines are off because
    // the delegate draws its own.
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        table->setShowGrid(false);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStyleSheet(
            QString("QHeaderView::section { background-color: %1; color: white; border: 1px solid %2; }")
                .arg(kHeaderColour.name(), kFrameColour.name()));
        table->horizontalHeader()->setHighlightSections(false);
    }
}

// An item view receives its mouse events on the viewport, so the filter goes there. Tracking is
// needed for moves without a pressed button and is left alone when there is no move handler.
GridMouse::GridMouse(QAbstractItemView* view, std::function<bool(QMouseEvent*)> press,
                     std::function<void(QMouseEvent*)> move)
    : QObject(view), press_(std::move(press)), move_(std::move(move)) {
    view->viewport()->installEventFilter(this);
    if (move_) view->viewport()->setMouseTracking(true);
}

// The press handler's result decides whether the view still sees the press: true swallows it.
// Moves are always passed on. The second press of a double click arrives as another event type and
// does not reach the handler.
bool GridMouse::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && press_) return press_(static_cast<QMouseEvent*>(event));
    if (event->type() == QEvent::MouseMove && move_) move_(static_cast<QMouseEvent*>(event));
    return false;
}

// Expects a point in viewport coordinates, as GridMouse's events carry. Off the cells the tooltip
// stays as it was.
void HintFromCell(QAbstractItemView* grid, const QPoint& at) {
    const QModelIndex index = grid->indexAt(at);
    if (!index.isValid()) return;
    grid->setToolTip(index.data(Qt::DisplayRole).toString());
}

// Positions outside the grid are ignored. A table cell has no item until one is set, so the first
// write creates it, and the table then owns it.
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text) {
    if (row < 0 || row >= grid->rowCount() || column < 0 || column >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    if (item->text() != text) item->setText(text);
}

// The decimal mark is a point in every locale: 5 gives "5.00".
QString Fixed2(double value) { return QString::asprintf("%0.2f", value); }

// Sees only this application's windows and needs the exact title, case included.
bool TopLevelWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) return true;
    }
    return false;
}

// The menu owns the action. The name becomes its object name, separate from the caption shown.
QAction* AddMenuAction(QMenu* menu, const char* name, const char* caption, bool checkable) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(checkable);
    return action;
}

namespace {

AutoScrollMenu BuildAutoScrollMenu(QWidget* owner, const char* name, const char* onName, const char* offName,
                                   const char* clearAllName, const AutoScrollMenuHandlers& handlers) {
    AutoScrollMenu built;
    built.menu = new QMenu(owner);
    built.menu->setObjectName(name);
    QMenu* scroll = built.menu->addMenu("Auto Scroll");
    // On and Off are not in an exclusive group, so a click toggles only its own mark; keeping the
    // two in step falls to the handlers, and popup runs just before the menu shows.
    built.on = AddMenuAction(scroll, onName, "On", true);
    built.off = AddMenuAction(scroll, offName, "Off", true);
    built.clearAll = AddMenuAction(built.menu, clearAllName, "Clear All", false);
    // The owner is the context of all four connections, so none of them fires after it is
    // destroyed.
    QObject::connect(built.menu, &QMenu::aboutToShow, owner, handlers.popup);
    QObject::connect(built.on, &QAction::triggered, owner, handlers.on);
    QObject::connect(built.off, &QAction::triggered, owner, handlers.off);
    QObject::connect(built.clearAll, &QAction::triggered, owner, handlers.clearAll);
    return built;
}

}  // namespace

// Only the connect log's menu is attached to a grid here; the event menu is just returned for the
// caller to show.
StatusGridMenus BuildStatusGridMenus(QWidget* owner, QAbstractItemView* connectLogGrid,
                                     const AutoScrollMenuHandlers& events, const AutoScrollMenuHandlers& connectLog) {
    StatusGridMenus built;
    built.events = BuildAutoScrollMenu(owner, "POPUOMENU_MonitorEvent", "On1", "Off1", "ClearAll1", events);
    built.connectLog =
        BuildAutoScrollMenu(owner, "POPUPMENU_ConnectLog", "On2", "Off2", "ConnectLogClearAll", connectLog);
    QMenu* logMenu = built.connectLog.menu;
    // Without this policy the grid would not emit the signal connected below.
    connectLogGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(connectLogGrid, &QWidget::customContextMenuRequested, owner,
                     [logMenu, connectLogGrid](const QPoint& at) {
                         // A scroll area reports the position relative to its viewport; mapping it
                         // through the grid itself would shift the menu by the header's height.
                         // popup returns at once and does not wait for a choice.
                         logMenu->popup(connectLogGrid->viewport()->mapToGlobal(at));
                     });
    return built;
}

}  // namespace qenodvr
