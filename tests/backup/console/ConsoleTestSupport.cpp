#include "ConsoleTestSupport.h"

#include <exception>
#include <stdexcept>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

#include <QMessageBox>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTableWidget>
#include <QTest>

#include "controls/Dialogs.h"

namespace console_test {

namespace {

// Runs the dialog's own modal loop and answers it from a call queued in
// that loop once the dialog is the active window. A dialog the answer
// closed itself ends with its own result.
int RunModal(QDialog& dialog, const std::function<int(QDialog&)>& answer) {
    QObject turns;
    QPointer<QDialog> shown(&dialog);
    std::exception_ptr failure;
    int waited = 0;
    std::function<void()> turn;
    auto again = [&] { QMetaObject::invokeMethod(&turns, [&] { turn(); }, Qt::QueuedConnection); };
    turn = [&] {
        if (!shown || !shown->isVisible()) return;
        if (QApplication::activeWindow() != shown) {
            if (waited == 0) shown->activateWindow();
            if (++waited >= 20) QApplication::setActiveWindow(shown);
            again();
            return;
        }
        int result = QDialog::Rejected;
        try {
            result = answer(*shown);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!shown || !shown->isVisible()) return;
        if (!failure && result == kKeepOpen) {
            again();
            return;
        }
        shown->done(result);
    };
    again();
    const int result = dialog.exec();
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

void Boxes::Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) {
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(caption),
                                                QString::fromStdString(text), QMessageBox::Ok, owner);
    RunModal(*box, [&](QDialog&) {
        boxes.push_back(caption + ": " + text);
        return int(QMessageBox::Ok);
    });
    delete box.data();
}

int Boxes::Exec(QDialog& dialog) {
    return RunModal(dialog, [this](QDialog& d) {
        if (auto* box = qobject_cast<QMessageBox*>(&d)) {
            boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            if (scripts.empty()) return int(QMessageBox::No);
        }
        if (scripts.empty()) return int(QDialog::Rejected);
        Script script = std::move(scripts.front());
        scripts.pop_front();
        const int result = script(d);
        // Asked again next turn.
        if (result == kKeepOpen) scripts.push_front(std::move(script));
        return result;
    });
}

Boxes::Script Press(int button) {
    return [button](QDialog& dialog) {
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
    boxes.scripts.push_front(Act(std::move(act)));
    return cmsmain::CurrentDialogs().Exec(dialog);
}

void ClickBox(QAbstractButton* box) {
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
    table->scrollTo(table->model()->index(row, column));
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace console_test
