// The alarm rule wizard's settings step on its own: the types it offers,
// the refused "r" type, the interval and name filters and what "Next"
// writes into the rule.
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmRule.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"

namespace {

// Message boxes answered with OK and counted.
class RuleDialogBoxes final : public cmsmain::Dialogs {
public:
    // Installs itself for as long as it lives, so a test declares it before the dialog: locals die
    // in reverse order and the dialog is gone before the null pointer goes in.
    RuleDialogBoxes() { cmsmain::InstallDialogs(this); }
    ~RuleDialogBoxes() override { cmsmain::InstallDialogs(nullptr); }
    void Message(QWidget* owner, const std::string& text, const std::string&, Icon) override {
        // Noted before the box opens; caption and icon are dropped, so the tests compare the text
        // alone.
        boxes.push_back(text);
        QMessageBox box(QMessageBox::NoIcon, "", QString::fromStdString(text), QMessageBox::Ok, owner);
        // Has to be queued before exec(), which blocks: the zero timer fires inside the box's own
        // event loop and ends it. With the box as context object the timer cannot outlive it.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    int Exec(QDialog& dialog) override { return dialog.exec(); }
    std::vector<std::string> boxes;
};

// A rule as the model makes one: "Disable"/"Enable", the given types and
// properties, interval 60 in 30..86400.
struct RuleDialogRule {
    // The rule holds raw pointers into these three vectors. They must stay unresized and the
    // struct uncopied while a dialog uses the rule, since a copy's pointers would still lead to
    // the first object's vectors.
    std::vector<const char*> status{"Disable", "Enable"};
    std::vector<const char*> types, properties;
    ALARM_RULE rule{};
    // Types and properties run in parallel, entry i of one describing entry i of the other. The
    // counts are taken from each list separately, so a caller passes lists of equal length.
    RuleDialogRule(std::vector<const char*> t, std::vector<const char*> p) : types(std::move(t)), properties(std::move(p)) {
        rule.RuleInfo.No = 7;
        std::strcpy(rule.RuleInfo.RuleName, "Gate");
        rule.RuleInfo.StatDesc = status.data();
        rule.RuleInfo.StatDescCount = 2;
        rule.RuleInfo.StatusIndex = 1;
        rule.RuleInfo.TypeDesc = types.data();
        rule.RuleInfo.TypeDescCount = int32_t(types.size());
        rule.RuleInfo.TypeListProperty = properties.data();
        rule.RuleInfo.TypeListPropertyCount = int32_t(properties.size());
        rule.Trigger.Interval = 60;
        rule.Trigger.IntervalMin = 30;
        rule.Trigger.IntervalMax = 86400;
        rule.Trigger.IntervalStep = 1;
    }
};

QStringList Entries(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// The whole text at once, as pasted over the box's text.
void PasteOver(QLineEdit* edit, const QString& text) {
    // Pasting replaces the selection in one edit, so a filter meets the finished string instead of
    // one key at a time.
    QApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Chooses entry `index` in the dropped-down list, as with the mouse.
void ChooseInList(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* view = box->view();
    // Moving the view's current index chooses nothing yet; Return in the list makes the choice,
    // and the events run afterwards let the popup close.
    view->setCurrentIndex(view->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
}

TEST(AlarmRuleDialog, OffersTheTypesOfTheListAndRefusesAReadOnlyOne) {
    RuleDialogBoxes boxes;
    // Six types go in and four come out: "Advanced" is dropped although it is "w", and the fifth
    // goes with its "h". Wording is changed for some entries only, as "Camera Motion" stays in
    // front of "Camera PTZ". Positions shift too: box entry 3 is type 5.
    RuleDialogRule r({"Anything -> E-Mail", "Camera Motion -> Call Monitor", "DI -> DO", "Advanced", "System Event -> DO",
                      "Camera Motion -> Camera PTZ"},
                     {"w", "r", "w", "w", "h", "w"});
    r.rule.RuleInfo.TypeIndex = 3;  // "Advanced": not offered
    // The last two numbers are the counts of DI and DO, here 4 and 2, so no type is left out for
    // want of either.
    TFORM_K7RSUI4AlarmRule dialog(nullptr, &r.rule, 4, 2);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(Entries(dialog.COMBOBOX_Type), (QStringList{"All Events -> E-Mail", "Camera Events -> Call Monitor",
                                                          "DI -> DO", "Camera Motion -> Camera PTZ"}));
    EXPECT_EQ(dialog.COMBOBOX_Type->currentIndex(), 0) << "a type not offered opens with the first";
    EXPECT_EQ(dialog.LABEL_RuleNo->text(), "7");
    EXPECT_EQ(dialog.COMBOBOX_Status->currentText(), "Enable");
    EXPECT_EQ(dialog.CSPINEDIT_Interval->text(), "60");

    // "r": the message, and the first entry again.
    dialog.COMBOBOX_Type->setFocus();
    // One step down from entry 0 lands on "Call Monitor", whose property is "r".
    QTest::keyClick(dialog.COMBOBOX_Type, Qt::Key_Down);
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Remote can't be set, please to DVR"}));
    EXPECT_EQ(dialog.COMBOBOX_Type->currentIndex(), 0);
    // "DI -> DO": interval 5 from 5.
    ChooseInList(dialog.COMBOBOX_Type, 2);
    EXPECT_EQ(dialog.COMBOBOX_Type->currentText(), "DI -> DO");
    EXPECT_EQ(dialog.CSPINEDIT_Interval->text(), "5");
    EXPECT_EQ(dialog.CSPINEDIT_Interval->MinValue, 5);
    // The new minimum reaches the rule as soon as the type is chosen, before "Next"; the interval
    // itself is checked after the click.
    EXPECT_EQ(r.rule.Trigger.IntervalMin, 5);
    dialog.BITBTN_Next->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(r.rule.RuleInfo.TypeIndex, 2);
    EXPECT_EQ(r.rule.Trigger.Interval, 5);
}

TEST(AlarmRuleDialog, WithoutDiOrDoOnlyTheCameraAndSenderTypesAreOffered) {
    RuleDialogRule r({"Anything -> E-Mail", "Anything -> DO", "DI -> DO", "Camera Motion -> Camera Zoom In",
                      "Camera Motion -> Camera PTZ", "System Event -> DO"},
                     {"w", "w", "w", "w", "w", "w"});
    // Either count at zero is enough to drop the DO types: 4 DI with no output gives the same
    // three entries as 2 outputs with no DI. Nothing presses "Next", so both rounds start from the
    // same rule.
    for (auto [di, out] : {std::pair{0, 2}, std::pair{4, 0}}) {
        TFORM_K7RSUI4AlarmRule dialog(nullptr, &r.rule, di, out);
        dialog.show();
        QApplication::processEvents();
        EXPECT_EQ(Entries(dialog.COMBOBOX_Type), (QStringList{"All Events -> E-Mail", "Camera Motion -> Camera Zoom In",
                                                              "Camera Motion -> Camera PTZ"}));
    }
}

TEST(AlarmRuleDialog, TheIntervalAndNameFiltersAndWhatNextWrites) {
    RuleDialogBoxes boxes;
    RuleDialogRule r({"Camera Motion -> Camera PTZ"}, {"w"});
    // 45 lies inside 30..86400 and differs from the struct's usual 60, so the check below cannot
    // pass on a default.
    r.rule.Trigger.Interval = 45;
    TFORM_K7RSUI4AlarmRule dialog(nullptr, &r.rule, 0, 0);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.CSPINEDIT_Interval->text(), "45") << "a stored interval stays";
    // Each row gives the pasted text, what the box then shows and what "Next" stores. The eleven
    // nines exceed a 32-bit integer and must still end at the maximum of 86400, not wrap round.
    const struct {
        QString typed;
        QString shown;
        int next;
    } intervals[] = {
        {"a1b2", "12", 30},  // below the minimum: kept as typed, Next reads the minimum
        {"007", "7", 30},
        {"900000", "86400", 86400},
        {"99999999999", "86400", 86400},
        {"x", "30", 30},  // nothing left: the minimum
        {"120", "120", 120},
    };
    // All rows share one dialog and one rule, so each paste has to replace what the row before
    // left in the box and in the rule.
    for (const auto& c : intervals) {
        PasteOver(dialog.CSPINEDIT_Interval, c.typed);
        EXPECT_EQ(dialog.CSPINEDIT_Interval->text(), c.shown) << c.typed.toStdString();
        dialog.BITBTN_NextClick();
        EXPECT_EQ(r.rule.Trigger.Interval, c.next) << c.typed.toStdString();
    }
    // "#" and "!" are dropped wherever they stand, and "[" goes while "]" stays. Characters
    // outside ASCII pass.
    const struct {
        QString typed;
        QString kept;
    } names[] = {
        {"Door #1", "Door 1"},
        {"[A]", "A]"},
        {QString::fromUtf8("\xE5\x89\x8D\xE9\x96\x80 2!"), QString::fromUtf8("\xE5\x89\x8D\xE9\x96\x80 2")},
    };
    for (const auto& c : names) {
        PasteOver(dialog.EDIT_Name, c.typed);
        EXPECT_EQ(dialog.EDIT_Name->text(), c.kept) << c.typed.toStdString();
    }
    // 50 characters of three bytes: 42 whole ones fit the 127 bytes.
    dialog.EDIT_Name->setText(QString(50, QChar(0x9580)));
    dialog.BITBTN_NextClick();
    // 42 characters take 126 bytes and a 43rd would need 129. Cutting at byte 127 would leave a
    // stray lead byte, which the comparison of the decoded name below would show.
    EXPECT_EQ(std::strlen(r.rule.RuleInfo.RuleName), 126u);
    EXPECT_EQ(QString::fromUtf8(r.rule.RuleInfo.RuleName), QString(42, QChar(0x9580)));
    // Number and status were not touched in the dialog, so "Next" must leave them as they were.
    EXPECT_EQ(r.rule.RuleInfo.No, 7);
    EXPECT_EQ(r.rule.RuleInfo.StatusIndex, 1);
}

}  // namespace
