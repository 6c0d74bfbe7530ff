// The widget dump the operator's-road tests find controls by.
#include "controls/UiDump.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The dump's line of the named widget or item, split into its fields.
QStringList LineOf(const QString& dump, const QString& kind, const QString& name, const QString& cls = {}) {
    for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('\t');
        if (f.size() >= 12 && f[0] == kind && f[1] == name && (cls.isEmpty() || f[2] == cls)) return f;
    }
    return {};
}

TEST(UiDump, ListsShownWidgetsWithWhereTheyAreAndWhatTheyShowAndLeavesHiddenOnesOut) {
    QWidget window;
    window.setObjectName("FORM_Test");
    window.setWindowTitle("Test");
    auto* layout = new QVBoxLayout(&window);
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
    auto* table = new QTableWidget(30, 2, &window);
    table->setObjectName("GRID_Rows");
    for (int r = 0; r < 30; ++r) table->setItem(r, 1, new QTableWidgetItem(QString("row %1").arg(r)));
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(box), static_cast<QWidget*>(off),
                       static_cast<QWidget*>(hidden), static_cast<QWidget*>(table)}) {
        layout->addWidget(w);
    }
    window.setGeometry(40, 30, 300, 400);
    window.show();
    hidden->hide();
    table->selectRow(1);

    const QString dump = controls::DumpVisibleWidgets();
    const QStringList note = LineOf(dump, "widget", "LABEL_Note");
    ASSERT_FALSE(note.isEmpty()) << dump.toStdString();
    EXPECT_EQ(note[3], "FORM_Test");
    const QPoint at = label->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(note.mid(4, 4), (QStringList{QString::number(at.x()), QString::number(at.y()),
                                           QString::number(label->width()), QString::number(label->height())}));
    EXPECT_EQ(note[11], "two\\tparts\\nand lines") << "one line per widget, whatever its text";
    EXPECT_EQ(LineOf(dump, "widget", "CHECKBOX_Switch").mid(8, 2), (QStringList{"1", "1"}));
    EXPECT_EQ(LineOf(dump, "widget", "BUTTON_Off")[8], "0") << "disabled";
    EXPECT_TRUE(LineOf(dump, "widget", "BUTTON_Hidden").isEmpty());
    EXPECT_EQ(LineOf(dump, "widget", "FORM_Test")[11], "Test") << "a window's title";

    // Items: those the table shows, with their selection; not the rows
    // scrolled out of sight.
    const QStringList cell = LineOf(dump, "item", "GRID_Rows", "1,1");
    ASSERT_FALSE(cell.isEmpty());
    EXPECT_EQ(cell[10], "1") << "selected";
    EXPECT_EQ(cell[11], "row 1");
    EXPECT_TRUE(LineOf(dump, "item", "GRID_Rows", "29,1").isEmpty());
}

}  // namespace
