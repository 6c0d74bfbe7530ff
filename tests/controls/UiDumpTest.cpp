// The widget dump the operator's-road tests find controls by.
#include "controls/UiDump.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The dump's line of the named widget or item, split into its fields.
QStringList LineOf(const QString& dump, const QString& kind, const QString& name, const QString& cls = {}) {
    // Empty lines are skipped, but empty fields between tabs are kept, so each field stays at its
    // index. The tests below read 0 as kind, 1 name, 2 class, cell or part, 3 window, 4 to 7 x, y,
    // width and height, 8 enabled, 9 checked, 10 selected, 11 text and, for items, 12 the text's
    // width.
    for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        // Shorter lines are passed over, so a line that is returned can be read up to field 11.
        // The first match wins; a caller with several lines of one name gives the third field too.
        if (f.size() >= 12 && f[0] == kind && f[1] == name && (cls.isEmpty() || f[2] == cls)) return f;
    }
    return {};
}

TEST(UiDump, ListsShownWidgetsWithWhereTheyAreAndWhatTheyShowAndLeavesHiddenOnesOut) {
    QWidget window;
    window.setObjectName("FORM_Test");
    window.setWindowTitle("Test");
    auto* layout = new QVBoxLayout(&window);
    // The text holds a tab and a line break, the two characters that part the dump's own fields
    // and lines.
    auto* label = new QLabel("two\tparts\nand lines", &window);
    label->setObjectName("LABEL_Note");
    auto* box = new QCheckBox("Switch", &window);
    box->setObjectName("CHECKBOX_Switch");
    box->setChecked(true);
    auto* off = new QPushButton("Off", &window);
    off->setObjectName("BUTTON_Off");
    off->setEnabled(false);
    auto* hidden = new QPushButton("Hidden", &window);
    hidden->setObjectName("BUTTON_Hidden");
    // Thirty rows do not fit into a window 400 pixels high that other widgets share, so the last
    // ones are out of sight.
    auto* table = new QTableWidget(30, 2, &window);
    table->setObjectName("GRID_Rows");
    // Only column 1 gets items; cell 0,0 stays free for the narrow text further down.
    for (int r = 0; r < 30; ++r) table->setItem(r, 1, new QTableWidgetItem(QString("row %1").arg(r)));
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(box), static_cast<QWidget*>(off),
                       static_cast<QWidget*>(hidden), static_cast<QWidget*>(table)}) {
        layout->addWidget(w);
    }
    window.setGeometry(40, 30, 300, 400);
    window.show();
    // Hidden after the window was shown, so the dump has to go by what is visible now.
    hidden->hide();
    table->selectRow(1);

    const QString dump = controls::DumpVisibleWidgets();
    const QStringList note = LineOf(dump, "widget", "LABEL_Note");
    ASSERT_FALSE(note.isEmpty()) << dump.toStdString();
    EXPECT_EQ(note[3], "FORM_Test");
    // The dump gives screen positions, so the label's corner is mapped from its own coordinates
    // before comparing.
    const QPoint at = label->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(note.mid(4, 4), (QStringList{QString::number(at.x()), QString::number(at.y()),
                                           QString::number(label->width()), QString::number(label->height())}));
    EXPECT_EQ(note[11], "two\\tparts\\nand lines") << "one line per widget, whatever its text";
    EXPECT_EQ(LineOf(dump, "widget", "CHECKBOX_Switch").mid(8, 2), (QStringList{"1", "1"}));
    EXPECT_EQ(LineOf(dump, "widget", "BUTTON_Off")[8], "0") << "disabled";
    // LineOf returns an empty list when nothing matches, which here is the wanted result.
    EXPECT_TRUE(LineOf(dump, "widget", "BUTTON_Hidden").isEmpty());
    EXPECT_EQ(LineOf(dump, "widget", "FORM_Test")[11], "Test") << "a window's title";

    // Items: those the table shows, with their selection; not the rows
    // scrolled out of sight.
    const QStringList cell = LineOf(dump, "item", "GRID_Rows", "1,1");
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_EQ(cell[10], "1") << "selected";
    EXPECT_EQ(cell[11], "row 1");
    EXPECT_TRUE(LineOf(dump, "item", "GRID_Rows", "29,1").isEmpty());
    // With the width the text takes, a test sees a cell too narrow for it.
    table->setItem(0, 0, new QTableWidgetItem("a text far wider than its column"));
    table->setColumnWidth(0, 40);
    // A dump is a text made at the time of the call, so the new item and the column width need a
    // fresh one.
    const QStringList narrow = LineOf(controls::DumpVisibleWidgets(), "item", "GRID_Rows", "0,0");
    // LineOf already accepts 12 fields, so the 13th has to be confirmed before it is read.
    ASSERT_EQ(narrow.size(), 13);
    EXPECT_EQ(narrow[12].toInt(), table->fontMetrics().horizontalAdvance("a text far wider than its column"));
    // The text's own width in field 12 exceeds the cell's width in field 6, which is how a caller
    // can tell that the text is cut off.
    EXPECT_GT(narrow[12].toInt(), narrow[6].toInt());
    // This line comes from the first dump; the changes since then touched only column 0.
    EXPECT_EQ(cell[12].toInt(), table->fontMetrics().horizontalAdvance("row 1"));
}

// A menu's entries are no widgets: the dump names each one shown as a part
// of the menu, where it is and its text without the mnemonic.
TEST(UiDump, ListsTheEntriesOfAMenuShown) {
    QMenu menu;
    menu.setObjectName("POPUPMENU_File");
    menu.addAction("&Save");
    menu.addSeparator();
    // Separators and hidden entries keep their place in the numbering, so Exit is action3 although
    // only two entries are listed.
    menu.addAction("Hidden")->setVisible(false);
    menu.addAction("E&xit")->setEnabled(false);
    // popup returns at once, where exec would wait for a choice, so the menu is still open when
    // the dump is made.
    menu.popup(QPoint(100, 100));

    const QString dump = controls::DumpVisibleWidgets();
    const QStringList save = LineOf(dump, "part", "POPUPMENU_File", "action0");
    ASSERT_FALSE(save.isEmpty()) << dump.toStdString();
    EXPECT_EQ(save[11], "Save");
    // actionGeometry is relative to the menu, so the corner is mapped to the screen while the size
    // is taken as it is.
    const QRect at(menu.mapToGlobal(menu.actionGeometry(menu.actions()[0]).topLeft()),
                   menu.actionGeometry(menu.actions()[0]).size());
    EXPECT_EQ(save.mid(4, 4), (QStringList{QString::number(at.x()), QString::number(at.y()),
                                           QString::number(at.width()), QString::number(at.height())}));
    EXPECT_TRUE(LineOf(dump, "part", "POPUPMENU_File", "action1").isEmpty()) << "the separator";
    EXPECT_TRUE(LineOf(dump, "part", "POPUPMENU_File", "action2").isEmpty()) << "the hidden entry";
    const QStringList exit = LineOf(dump, "part", "POPUPMENU_File", "action3");
    ASSERT_FALSE(exit.isEmpty());
    EXPECT_EQ(exit[11], "Exit");
    EXPECT_EQ(exit[8], "0") << "disabled";
}

}  // namespace
