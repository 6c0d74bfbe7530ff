#include "controls/UiDump.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSaveFile>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include "controls/TImageBtn.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"

namespace controls {

namespace {

// How often the file is brought up to date; a test waits for what it needs
// and never for this.
constexpr int kDumpMs = 150;
// Items of one list beyond this many are left out: a test clicks what the
// operator sees, and a list shows far fewer.
constexpr int kItemsPerView = 400;

QString Field(QString text) {
    text.replace('\\', "\\\\");
    text.replace('\t', "\\t");
    text.replace('\n', "\\n");
    text.remove('\r');
    return text;
}

QString TextOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* u = qobject_cast<const controls::UpDown*>(w)) return QString::number(u->Position());
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* p = qobject_cast<const QProgressBar*>(w)) return QString::number(p->value());
    if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return QString::number(s->value());
    if (auto* t = qobject_cast<const QTabBar*>(w)) return t->tabText(t->currentIndex());
    if (w->isWindow()) return w->windowTitle();
    return {};
}

QString CheckedOf(const QWidget* w) {
    if (w->isWindow()) return w->isMinimized() ? "min" : "-";
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isCheckable() ? (b->isChecked() ? "1" : "0") : "-";
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->isCheckable() ? (g->isChecked() ? "1" : "0") : "-";
    if (auto* b = dynamic_cast<const TImageBtn*>(w)) return b->Down() ? "1" : "0";
    if (auto* p = qobject_cast<const controls::TogglePanel*>(w)) return p->Tag == 1 ? "1" : "0";
    return "-";
}

QString WindowName(const QWidget* w) {
    const QWidget* window = w->window();
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

// kind, name, class, window, x, y, width, height, enabled, checked,
// current (focus, or an item's selection), text, and the pixels the text
// takes on one line in the owner's font: a test sees whether a cell or a
// label shows its text whole.
void Line(QStringList& out, const char* kind, const QString& name, const QString& cls, const QWidget* owner,
          const QRect& global, bool enabled, const QString& checked, bool current, const QString& text) {
    const int textWidth = text.isEmpty() ? 0 : owner->fontMetrics().horizontalAdvance(text);
    out << QStringList{QString::fromLatin1(kind), Field(name), Field(cls), Field(WindowName(owner)),
                       QString::number(global.x()), QString::number(global.y()), QString::number(global.width()),
                       QString::number(global.height()), enabled ? "1" : "0", checked, current ? "1" : "0",
                       Field(text), QString::number(textWidth)}
               .join('\t');
}

QRect Global(const QWidget* w, const QRect& local) { return QRect(w->mapToGlobal(local.topLeft()), local.size()); }

void ItemLine(QStringList& out, const QAbstractItemView* view, const QModelIndex& index, const QString& position) {
    const QRect area = view->viewport()->rect();
    const QRect rect = view->visualRect(index).intersected(area);
    if (rect.isEmpty()) return;
    const QVariant check = index.data(Qt::CheckStateRole);
    const QString checked = check.isValid() ? QString::number(check.toInt() == Qt::Checked ? 1 : 0) : "-";
    const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
    Line(out, "item", view->objectName(), position, view, Global(view->viewport(), rect),
         (index.flags() & Qt::ItemIsEnabled) != 0, checked, selected, index.data(Qt::DisplayRole).toString());
}

// The items the view shows now, row by row from its top.
void Items(QStringList& out, const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const int height = view->viewport()->height();
    QModelIndex row = view->indexAt(QPoint(1, 1));
    if (!row.isValid()) row = view->indexAt(QPoint(view->viewport()->width() / 2, 1));
    if (!row.isValid() && model->rowCount() > 0) {
        // An icon view keeps a margin around its items: nothing lies at its
        // top edge, so its first item stands for the top.
        const QModelIndex first = model->index(0, 0);
        if (view->visualRect(first).intersects(view->viewport()->rect())) row = first;
    }
    if (!row.isValid()) return;
    row = row.sibling(row.row(), 0);
    auto* tree = qobject_cast<const QTreeView*>(view);
    for (int n = 0; n < kItemsPerView && row.isValid(); ++n) {
        if (view->visualRect(row).top() >= height && !view->visualRect(row).isEmpty()) break;
        QString path = QString::number(row.row());
        for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) path.prepend(QString::number(up.row()) + ".");
        const int columns = model->columnCount(row.parent());
        for (int c = 0; c < columns; ++c) {
            ItemLine(out, view, row.sibling(row.row(), c), path + "," + QString::number(c));
        }
        if (tree) {
            row = tree->indexBelow(row);
        } else {
            row = row.sibling(row.row() + 1, 0);
        }
    }
}

void Widget(QStringList& out, const QWidget* w) {
    Line(out, "widget", w->objectName(), QString::fromLatin1(w->metaObject()->className()), w, Global(w, w->rect()),
         w->isEnabled(), CheckedOf(w), w->hasFocus(), TextOf(w));
    if (auto* parts = dynamic_cast<const UiDumpParts*>(w)) {
        for (const auto& [name, rect] : parts->DumpParts()) {
            Line(out, "part", w->objectName(), name, w, Global(w, rect), w->isEnabled(), "-", false, QString());
        }
    }
    if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // A tab scrolled out of the bar is not there to be clicked.
            const QRect shown = tabs->tabRect(i).intersected(tabs->rect());
            if (shown.width() < tabs->tabRect(i).width() / 2) continue;
            Line(out, "part", w->objectName(), "tab" + QString::number(i), w, Global(w, shown),
                 tabs->isTabEnabled(i), i == tabs->currentIndex() ? "1" : "0", false, tabs->tabText(i));
        }
    }
    // A menu's and a menu bar's entries are actions, not widgets: each one
    // shown is a part, its text without the mnemonic's '&'.
    const auto* menu = qobject_cast<const QMenu*>(w);
    const auto* bar = qobject_cast<const QMenuBar*>(w);
    if (menu || bar) {
        const QList<QAction*> actions = w->actions();
        for (int i = 0; i < actions.size(); ++i) {
            const QAction* a = actions[i];
            if (!a->isVisible() || a->isSeparator()) continue;
            const QRect at = menu ? menu->actionGeometry(actions[i]) : bar->actionGeometry(actions[i]);
            if (at.isEmpty()) continue;
            Line(out, "part", w->objectName(), "action" + QString::number(i), w, Global(w, at), a->isEnabled(),
                 a->isCheckable() ? (a->isChecked() ? "1" : "0") : "-", false, QString(a->text()).remove('&'));
        }
    }
    if (auto* view = qobject_cast<const QAbstractItemView*>(w); view && !qobject_cast<const QHeaderView*>(w)) {
        Items(out, view);
    }
}

void Walk(QStringList& out, const QWidget* w) {
    Widget(out, w);
    for (QObject* child : w->children()) {
        auto* c = qobject_cast<const QWidget*>(child);
        if (c && !c->isWindow() && c->isVisible()) Walk(out, c);
    }
}

class DumpWriter final : public QObject {
public:
    DumpWriter(const QString& path, QObject* parent) : QObject(parent), path_(path) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { Write(); });
        timer->start(kDumpMs);
    }

private:
    void Write() {
        const QByteArray text = DumpVisibleWidgets().toUtf8();
        if (text == last_) return;
        // Whole or not at all: the reader never sees half a dump.
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) return;
        last_ = text;
    }

    QString path_;
    QByteArray last_;
};

}  // namespace

QString DumpVisibleWidgets() {
    QStringList out;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) Walk(out, window);
    }
    return out.join('\n') + '\n';
}

void InstallUiDump() {
    const QString path = qEnvironmentVariable("VELMORA_UI_DUMP");
    if (path.isEmpty() || !qApp) return;
    new DumpWriter(path, qApp);
}

}  // namespace controls
