/*
 * Measures the texts of opened Qt windows against the room they are drawn in and collects those
 * that are cut. WalkForms drives it: it opens each form through its opener and hands every window
 * to FindClippedTextsOnEveryPage, which turns the tabs and stacked pages and runs a fresh Walk on
 * each. Dialogs that a form runs while opening arrive at WalkingDialogs::Exec, take the same page
 * walk, and are merged in at the end. Geometry is only right once a window is shown and its
 * layouts have run, so each showing or page turn is followed by Settle before anything is
 * measured.
 */
#include "TextFit.h"

#include "controls/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include <QAbstractButton>
#include <QDialog>
#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeView>

namespace velmora::test {

namespace {

// Layout requests are posted events, and handling one can post more for parents or children, so a
// single round may leave sizes stale. Three rounds let nested layouts come to rest.
void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

QString NameOf(const QObject* o) {
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// Names run from the outermost parent inside the window down to the widget, such as
// "panel/QLabel". The window itself is left out and gives an empty path.
QString PathOf(const QWidget* w, const QWidget* window) {
    QStringList names;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) names.prepend(NameOf(p));
    return names.join('/');
}

// A text as the widget shows it: "&&" is one ampersand, a single "&" marks
// the shortcut and takes no room.
QString WithoutMnemonic(QString text) {
    // Double ampersands are parked as a private-use character so that removing the single ones
    // leaves them alone: "Save && E&xit" becomes "Save & Exit".
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), '&');
    return text;
}

int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// One pass over a window as it stands now, with the findings and the count of texts it looked at.
// Hidden pages are not measured, so each page needs its own Walk after it has been turned to.
class Walk {
public:
    Walk(QWidget* window, QString page) : window_(window), form_(NameOf(window)) {
        if (!page.isEmpty()) form_ += " [" + page + "]";
        // Without a screen the rectangle stays null, and UnclippedWidth then applies no screen
        // limit.
        if (const QScreen* s = window->screen()) screen_ = s->geometry();
    }

    // The findings are moved out, so a Walk is good for one run. A header view is also an item
    // view and turns up in both searches; Cells drops it so that only Header measures it.
    std::vector<ClippedText> Run() {
        for (QLabel* l : window_->findChildren<QLabel*>()) Label(l);
        for (QAbstractButton* b : window_->findChildren<QAbstractButton*>()) Button(b);
        for (QHeaderView* h : window_->findChildren<QHeaderView*>()) Header(h);
        for (QAbstractItemView* v : window_->findChildren<QAbstractItemView*>()) Cells(v);
        for (QComboBox* c : window_->findChildren<QComboBox*>()) Combo(c);
        return std::move(found_);
    }

    int checked = 0;  // texts looked at

private:
    bool Shown(const QWidget* w) const { return w->isVisibleTo(window_) && w->isVisible() && !w->size().isEmpty(); }

    void Report(const QWidget* w, const char* kind, const QString& text, int needed, int room) {
        found_.push_back({form_, PathOf(w, window_), kind, text, needed, room});
    }

    // How much of a line drawn at `strip` (widget coordinates, one pixel
    // high) the parents and the screen leave: a text cut by them is cut.
    int UnclippedWidth(const QWidget* w, const QRect& strip) const {
        // The strip stays in the widget's own coordinates, and each parent's rectangle is shifted
        // back by the offset gathered so far. For a label at x 80 in a parent 100 wide, the parent
        // spans -80 to 19, so a strip of 50 pixels from 0 keeps 20.
        QRect seen = strip;
        QPoint offset(0, 0);
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            seen = seen.intersected(p->rect().translated(-offset));
            // Climbing ends at the window, whose position is relative to the screen and no longer
            // to a parent. The screen limit is applied separately below.
            if (p->isWindow()) break;
            offset += p->pos();
        }
        if (!screen_.isNull()) seen = seen.intersected(screen_.translated(-w->mapToGlobal(QPoint(0, 0))));
        return seen.width();
    }

    // How much of it no sibling covers. A text covered whole is not shown
    // (a cover panel over a page); one covered in part is cut.
    static int UncoveredWidth(const QWidget* w, const QRect& strip) {
        // The strip is one pixel high, so the pieces of the region lie side by side and their
        // widths can be added.
        int width = 0;
        for (const QRect& r : w->visibleRegion().intersected(strip)) width += r.width();
        return width;
    }

    // Checks a text of `needed` pixels placed by `alignment` in `room`.
    void Check(const QWidget* w, const char* kind, const QString& text, int needed, const QRect& room,
               Qt::Alignment alignment) {
        const QRect placed = QStyle::alignedRect(w->layoutDirection(), alignment, QSize(needed, 1),
                                                 QRect(room.left(), room.center().y(), room.width(), 1));
        const int uncovered = UncoveredWidth(w, placed);
        // Nothing visible although parents and screen leave enough room means that a sibling
        // covers the text whole: it is neither counted nor reported. If the parents or the screen
        // are what hides it, the check goes on and reports it.
        if (uncovered == 0 && UnclippedWidth(w, placed) >= std::min(needed, room.width())) return;
        ++checked;
        if (needed > room.width()) {
            Report(w, kind, text, needed, room.width());
            return;
        }
        // A text of 120 pixels that fits its room, but has 30 covered by a sibling, is reported as
        // needing 120 and having 90.
        const int visible = std::min(UnclippedWidth(w, placed), uncovered);
        if (visible < needed) Report(w, kind, text, needed, visible);
    }

    void Label(QLabel* l) {
        if (!Shown(l) || l->text().isEmpty()) return;
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics metrics(l->font());
        int indent = l->indent();
        // A negative indent means that QLabel picks one itself: half the width of an "x" when it
        // has a frame, otherwise none. With an "x" 7 pixels wide that is 3.
        if (indent < 0) indent = l->frameWidth() > 0 ? metrics.horizontalAdvance('x') / 2 : 0;
        const Qt::Alignment align = l->alignment();
        if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
        if (align & Qt::AlignRight) room.setRight(room.right() - indent);

        // Follows QLabel's own choice, where automatic format turns rich when the text looks like
        // markup. Measuring the tags as plain text would give far too large a width.
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
        if (l->wordWrap()) {
            // Wrapped labels never reach Check, which counts the others.
            ++checked;
            // A wrapped text is cut when a single word is wider than the
            // label or its lines need more height than the label has.
            const QString plain = rich ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
            for (const QString& word : plain.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
                if (metrics.horizontalAdvance(word) > room.width()) {
                    Report(l, "label", l->text(), metrics.horizontalAdvance(word), room.width());
                    return;
                }
            }
            // Here the two numbers of the report are heights: three lines needing 48 pixels in a
            // label 40 high give 48 and 40.
            const int height = l->heightForWidth(l->width());
            if (height > l->height()) Report(l, "label (height)", l->text(), height, l->height());
            return;
        }
        int needed = 0;
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(l->font());
            document.setDocumentMargin(0);
            document.setHtml(l->text());
            // The ideal width is fractional and is rounded up, so 101.2 counts as 102 and a text
            // too wide by a fraction is still found.
            needed = static_cast<int>(std::ceil(document.idealWidth()));
        } else {
            // QLabel reads "&" as a shortcut mark only when it has a buddy; otherwise the
            // character is drawn and takes room.
            needed = WidestLine(metrics, l->buddy() ? WithoutMnemonic(l->text()) : l->text());
        }
        Check(l, "label", l->text(), needed, room, align);
    }

    void Button(QAbstractButton* b) {
        if (!Shown(b) || b->text().isEmpty()) return;
        const QString text = WithoutMnemonic(b->text());
        const QFontMetrics metrics(b->font());
        int needed = WidestLine(metrics, text);
        if (!b->icon().isNull()) needed += b->iconSize().width() + 4;
        // The style works out the contents rectangle from this option, so it has to carry the
        // button's real state, icon and features. A default button, for one, can have a wider
        // frame in some styles.
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        option.icon = b->icon();
        option.iconSize = b->iconSize();
        QStyle::SubElement contents;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            contents = QStyle::SE_PushButtonContents;
            align = Qt::AlignCenter;
            if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
            if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
            if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        } else if (qobject_cast<QCheckBox*>(b)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<QRadioButton*>(b)) {
            contents = QStyle::SE_RadioButtonContents;
        } else if (auto* tool = qobject_cast<QToolButton*>(b)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
            // Tool buttons have no contents rectangle to ask the style for, so half the button
            // margin is taken off each side.
            const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            Check(b, "button", b->text(), needed, b->rect().adjusted(margin / 2, 0, -margin / 2, 0), Qt::AlignCenter);
            return;
        } else {
            return;  // a button that draws itself
        }
        const QRect room = b->style()->subElementRect(contents, &option, b);
        Check(b, "button", b->text(), needed, room, align);
    }

    // A view's columns must show whole without scrolling: a designed list
    // whose last column starts beyond its edge, or under the vertical scroll
    // bar, hides that column from the operator.
    static int ViewportExtent(const QHeaderView* h) {
        return h->orientation() == Qt::Horizontal ? h->viewport()->width() : h->viewport()->height();
    }

    void Header(QHeaderView* h) {
        if (!Shown(h) || !h->model()) return;
        const QFontMetrics metrics(h->font());
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const int extent = ViewportExtent(h);
        // Goes through the columns in the order shown, which differs from the model's order once
        // sections have been moved.
        for (int visual = 0; visual < h->count(); ++visual) {
            const int section = h->logicalIndex(visual);
            if (h->isSectionHidden(section) || h->sectionSize(section) == 0) continue;
            const QString text = h->model()->headerData(section, h->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            int needed = WidestLine(metrics, text) + margin;
            if (h->isSortIndicatorShown() && h->sortIndicatorSection() == section) {
                needed += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h);
            }
            int room = h->orientation() == Qt::Horizontal ? h->sectionSize(section) : h->width();
            if (h->orientation() == Qt::Horizontal) {
                // The position counts from the header's start regardless of scrolling. A column
                // 100 wide starting at 250 in a viewport of 300 has 50 pixels; one starting past
                // the edge gets a negative room and is reported whatever its text.
                const int start = h->sectionPosition(section);
                room = std::min(room, extent - start);
            }
            ++checked;
            if (needed > room) Report(h, "header", text, needed, room);
        }
    }

    // The cells of a list or grid as filled when the form opened.
    void Cells(QAbstractItemView* v) {
        // List views are left out, and header views belong to Header.
        if (!Shown(v) || !v->model() || qobject_cast<QListView*>(v) || qobject_cast<QHeaderView*>(v)) return;
        const QAbstractItemModel* m = v->model();
        // Item text is drawn inset on both sides by the focus frame margin plus one pixel.
        const int focus = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
        const int width = v->viewport()->width();
        int rows = 0;
        // At most 200 rows are visited, so a huge model does not stall the walk. An empty model
        // gives an invalid first index and the loop never starts.
        for (QModelIndex row = m->index(0, 0, v->rootIndex()); row.isValid() && rows < 200; ++rows) {
            for (int column = 0; column < m->columnCount(row.parent()); ++column) {
                const QModelIndex index = row.siblingAtColumn(column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty()) continue;
                const QRect r = v->visualRect(index);
                // Cells scrolled out above or below are skipped, as are hidden ones, whose
                // rectangle is empty.
                if (r.isEmpty() || r.bottom() < 0 || r.top() >= v->viewport()->height()) continue;
                QFont font = v->font();
                if (const QVariant f = index.data(Qt::FontRole); f.canConvert<QFont>()) font = f.value<QFont>();
                int needed = WidestLine(QFontMetrics(font), text) + focus;
                if (!index.data(Qt::DecorationRole).isNull()) {
                    const QSize icon = v->iconSize().isValid()
                                           ? v->iconSize()
                                           : QSize(v->style()->pixelMetric(QStyle::PM_SmallIconSize), 0);
                    needed += icon.width() + 4;
                }
                if (index.data(Qt::CheckStateRole).isValid()) {
                    needed += v->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
                }
                // A cell reaching past the right edge of the viewport only has the part up to that
                // edge.
                const int room = std::min(r.width(), width - r.left());
                ++checked;
                if (needed > room) Report(v, "cell", text, needed, room);
            }
            // In a tree the next row shown may be a child or belong to another parent, so the view
            // is asked. Elsewhere the next sibling is enough, and it turns invalid after the last
            // row, which ends the loop.
            if (auto* tree = qobject_cast<QTreeView*>(v)) {
                row = tree->indexBelow(row);
            } else {
                row = row.siblingAtRow(row.row() + 1);
            }
        }
    }

    void Combo(QComboBox* c) {
        if (!Shown(c)) return;
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        option.frame = c->hasFrame();
        option.iconSize = c->iconSize();
        const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
        // The shown item is drawn one pixel in from the field's sides.
        const QRect room = field.adjusted(1, 0, -1, 0);
        const QFontMetrics metrics(c->font());
        // Every item is measured against the closed field, not just the current one, because any
        // of them may be chosen.
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            if (text.isEmpty()) continue;
            int needed = metrics.horizontalAdvance(text);
            if (!c->itemIcon(i).isNull()) needed += c->iconSize().width() + 4;
            Check(c, "combo item", text, needed, room, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }

    QWidget* window_;
    QString form_;
    QRect screen_;
    std::vector<ClippedText> found_;
};

}  // namespace

// Measures only what the window shows now. The count is added to the caller's, so it can run over
// several windows, and a null pointer skips it.
std::vector<ClippedText> FindClippedTexts(QWidget* window, int* checked) {
    Settle();
    Walk walk(window, {});
    std::vector<ClippedText> found = walk.Run();
    if (checked) *checked += walk.checked;
    return found;
}

// Starts with the window as it opened, then turns each tab and stacked page and puts the first one
// back. Texts outside the pages are met again on every turn, so findings are kept once by widget,
// kind and text; the form name is left out of the key because it carries the page. The count is
// not reduced this way and includes the repeats.
std::vector<ClippedText> FindClippedTextsOnEveryPage(QWidget* window, int* checked) {
    std::vector<ClippedText> all = FindClippedTexts(window, checked);
    std::set<std::tuple<QString, QString, QString>> seen;
    for (const ClippedText& c : all) seen.insert({c.widget, c.kind, c.text});
    auto add = [&](std::vector<ClippedText> more) {
        for (ClippedText& c : more) {
            if (seen.insert({c.widget, c.kind, c.text}).second) all.push_back(std::move(c));
        }
    };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // The current page was covered by the first walk, and a disabled tab cannot be opened
            // by the user.
            if (i == shown || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            Settle();
            Walk walk(window, WithoutMnemonic(tabs->tabText(i)));
            add(walk.Run());
            if (checked) *checked += walk.checked;
        }
        // Later walks must find the window as it opened, since whether a nested widget is visible
        // depends on the page chosen here.
        tabs->setCurrentIndex(shown);
        Settle();
    }
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        // A tab widget keeps its pages in a stacked widget of its own. Those were walked above,
        // and turning the stack directly would leave the tab bar out of step.
        if (!stack->isVisibleTo(window) || qobject_cast<QTabWidget*>(stack->parentWidget())) continue;
        const int shown = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            if (i == shown) continue;
            stack->setCurrentIndex(i);
            Settle();
            Walk walk(window, NameOf(stack) + " " + QString::number(i));
            add(walk.Run());
            if (checked) *checked += walk.checked;
        }
        stack->setCurrentIndex(shown);
        Settle();
    }
    return all;
}

std::string Describe(const std::vector<ClippedText>& clipped) {
    std::ostringstream out;
    for (const ClippedText& c : clipped) {
        out << c.form.toStdString() << ": " << c.widget.toStdString() << " " << c.kind.toStdString() << " \""
            << c.text.toStdString() << "\" needs " << c.needed << " px, has " << c.room << "\n";
    }
    return out.str();
}

namespace {

// Walks every dialog a form runs while it opens, then closes it unanswered.
class WalkingDialogs final : public cmsmain::Dialogs {
public:
    // Messages are dropped, so that no box waits for an answer while a form opens.
    void Message(QWidget*, const std::string&, const std::string&, Icon) override {}
    // Shows the dialog without an event loop of its own, so nothing waits for a user. The caller
    // gets Rejected, as if the dialog had been cancelled. No counter is passed, so these texts do
    // not add to the form's count.
    int Exec(QDialog& dialog) override {
        dialog.show();
        std::vector<ClippedText> more = FindClippedTextsOnEveryPage(&dialog);
        found.insert(found.end(), more.begin(), more.end());
        dialog.hide();
        return QDialog::Rejected;
    }
    std::vector<ClippedText> found;
};

}  // namespace

OpenedWindows Shown(QWidget* window) {
    window->show();
    Settle();
    return {window};
}

// Returns the cut texts of all forms, followed by those of the dialogs they ran, and the number of
// texts looked at per form. The number lets a caller notice a form that showed nothing to measure.
FormsWalked WalkForms(const std::vector<FormOpener>& openers) {
    WalkingDialogs dialogs;
    FormsWalked walked;
    for (const FormOpener& opener : openers) {
        cmsmain::InstallDialogs(&dialogs);
        int checked = 0;
        {
            // The bag lives only for this block, so its contents are gone before the pending
            // events below are handled and the next form opens.
            FormBag bag;
            for (QWidget* window : opener.open(bag)) {
                std::vector<ClippedText> found = FindClippedTextsOnEveryPage(window, &checked);
                walked.clipped.insert(walked.clipped.end(), found.begin(), found.end());
            }
        }
        // A form marked this way gets no entry in the counts, but its cut texts are still
        // reported.
        if (!opener.pictureTextsOnly) walked.checked.emplace_back(opener.name, checked);
        Settle();
        // Objects released with deleteLater() wait for an event loop that does not run here, so
        // their deletion is forced before the next form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The handler is a local object, so it must be uninstalled before this function returns or the
    // installed pointer would dangle.
    cmsmain::InstallDialogs(nullptr);
    walked.clipped.insert(walked.clipped.end(), dialogs.found.begin(), dialogs.found.end());
    return walked;
}

}  // namespace velmora::test
