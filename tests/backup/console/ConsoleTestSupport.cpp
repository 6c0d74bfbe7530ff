/*
 * Answers the program's modal dialogs for the console tests and operates single controls with
 * simulated mouse clicks. Tests queue scripts in Boxes; when a question or dialog opens, Answer
 * takes the front script, runs it on the dialog and hands back its result. Press and Act build
 * such scripts, and RunDialog queues one before running a dialog through the shared hook. Plain
 * messages are only recorded and use up no script.
 */
#include "ConsoleTestSupport.h"

#include <stdexcept>

#include <QAbstractButton>

#include <QMessageBox>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTest>

#include "controls/Dialogs.h"

namespace console_test {

void Boxes::OnMessage(const std::string& text, const std::string& caption) { boxes.push_back(caption + ": " + text); }

int Boxes::Answer(QDialog& d) {
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
        boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        if (scripts.empty()) return int(QMessageBox::No);
    }
    if (scripts.empty()) return int(QDialog::Rejected);
    Script script = std::move(scripts.front());
    // Taken off the queue before it runs, because a script may open another dialog, whose answer
    // must then be the next one.
    scripts.pop_front();
    const int result = script(d);
    // Asked again next turn.
    if (result == kKeepOpen) scripts.push_front(std::move(script));
    return result;
}

Boxes::Script Press(int button) {
    return [button](QDialog& dialog) {
        // A dialog arriving where a question was expected stops the test here instead of being
        // closed with a meaningless button value.
        if (!qobject_cast<QMessageBox*>(&dialog)) throw std::runtime_error("not a question box");
        return button;
    };
}

Boxes::Script Act(std::function<void(QDialog&)> act) {
    return [act](QDialog& dialog) {
        act(dialog);
        return int(QDialog::Rejected);
    };
}

int RunDialog(Boxes& boxes, QDialog& dialog, std::function<void(QDialog&)> act) {
    // Placed in front so that scripts already queued remain for the dialogs that act itself opens.
    boxes.scripts.push_front(Act(std::move(act)));
    return cmsmain::CurrentDialogs().Exec(dialog);
}

void ClickBox(QAbstractButton* box) {
    // Half the height in from the left edge lands on the indicator, however wide the layout has
    // made the box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
}

void ClickArrow(QSpinBox* box, bool up) {
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = box->buttonSymbols();
    option.frame = box->hasFrame();
    const QRect arrow = box->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                     up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
}

void ClickCell(QTableWidget* table, int row, int column) {
    // A cell scrolled out of view has no clickable spot in the viewport, so it is brought in
    // before its rectangle is taken.
    table->scrollTo(table->model()->index(row, column));
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace console_test
