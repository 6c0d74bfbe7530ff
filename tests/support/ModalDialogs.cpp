#include "support/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>

#include "platform/EventLoopWait.h"

namespace velmora::test {

namespace {

QMessageBox::Icon BoxIcon(cmsmain::Dialogs::Icon icon) {
    switch (icon) {
        case cmsmain::Dialogs::Icon::kInformation: return QMessageBox::Information;
        case cmsmain::Dialogs::Icon::kWarning: return QMessageBox::Warning;
        case cmsmain::Dialogs::Icon::kError: return QMessageBox::Critical;
        case cmsmain::Dialogs::Icon::kNone: break;
    }
    return QMessageBox::NoIcon;
}

// Runs the dialog's own modal loop and answers it from a call queued in that
// loop, once the dialog is the active window and the loop has turned once
// more for what the focus change posted. The turns belong to this run: a
// turn still queued when the dialog closes is dropped with `turns`.
int RunModal(QDialog& dialog, const std::function<int(QDialog&)>& answer) {
    QObject turns;
    QPointer<QDialog> shown(&dialog);
    std::exception_ptr failure;
    int waited = 0;
    bool settled = false;
    std::function<void()> turn;
    auto again = [&] { QMetaObject::invokeMethod(&turns, [&] { turn(); }, Qt::QueuedConnection); };
    // The script answers at the dialog's own loop, as the operator does. A
    // turn picked up deeper (a wait on a worker the dialog's events started,
    // a DVR check; the loop of a box shown over it) would hold that wait or
    // box below the script while the script waits for what they finish:
    // it comes back once they are over.
    const int waitsBefore = platform::WaitsRunning();
    const int dialogLoop = QThread::currentThread()->loopLevel() + 1;
    turn = [&] {
        if (!shown || !shown->isVisible()) return;
        if (platform::WaitsRunning() > waitsBefore || QThread::currentThread()->loopLevel() != dialogLoop) {
            QTimer::singleShot(std::chrono::milliseconds(5), &turns, [&] { turn(); });
            return;
        }
        if (QApplication::activeWindow() != shown) {
            if (waited == 0) shown->activateWindow();
            // A window system that never activates it (or a test that moved
            // the activation elsewhere) gets the activation set directly.
            if (++waited >= ModalDialogs::kActivationTurns) QApplication::setActiveWindow(shown);
            again();
            return;
        }
        if (!settled) {
            settled = true;
            again();
            return;
        }
        int result = QDialog::Rejected;
        try {
            result = answer(*shown);
        } catch (...) {
            // Exceptions never cross the loop: the run ends and the caller
            // of Exec sees it.
            failure = std::current_exception();
        }
        if (!shown || !shown->isVisible()) return;
        if (!failure && result == ModalDialogs::kKeepOpen) {
            again();
            return;
        }
        shown->done(result);
    };
    // Where the activation goes back once the dialog closes: a window
    // manager gives it to the window the dialog stood over (its parent's
    // window, else the one active before); offscreen nothing does, and keys
    // typed after the box would go nowhere.
    QPointer<QWidget> before = QApplication::activeWindow();
    QPointer<QWidget> over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    again();
    const int result = dialog.exec();
    if (!QApplication::activeWindow()) {
        for (QWidget* back : {over.data(), before.data()}) {
            if (back && back != shown && back->isVisible()) {
                QApplication::setActiveWindow(back);
                break;
            }
        }
    }
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace

ModalDialogs::ModalDialogs() { cmsmain::InstallDialogs(this); }

ModalDialogs::~ModalDialogs() { cmsmain::InstallDialogs(nullptr); }

void ModalDialogs::Message(QWidget* owner, const std::string& text, const std::string& caption, Icon icon) {
    // On the heap: an owner that closes while the box is up takes the box
    // with it.
    struct Owned {
        QPointer<QMessageBox> box;
        ~Owned() { delete box.data(); }
    } owned{new QMessageBox(BoxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                            QMessageBox::Ok, owner)};
    RunModal(*owned.box, [&](QDialog&) {
        OnMessage(text, caption);
        return int(QMessageBox::Ok);
    });
}

int ModalDialogs::Exec(QDialog& dialog) {
    return RunModal(dialog, [this](QDialog& d) { return Answer(d); });
}

void ChooseInFileDialog(QFileDialog& dialog, const QString& path) {
    const QFileInfo chosen(path);
    dialog.setDirectory(chosen.absolutePath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
        // A dialog without Qt's own widgets (a platform's native one) takes
        // the selection as it is.
        dialog.selectFile(chosen.absoluteFilePath());
        return;
    }
    name->selectAll();
    name->insert(chosen.fileName());
}

}  // namespace velmora::test
