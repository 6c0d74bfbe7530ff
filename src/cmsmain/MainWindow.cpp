#include "cmsmain/MainWindow.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

cmsmain::IMainWindow* FORM_Main = nullptr;

namespace cmsmain {

namespace {

// Ends the modal loop when the watched window closes.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QEventLoop& loop, QObject* window) : loop_(loop), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A closed window is hidden by Qt itself; a minimised one is hidden
        // by the window system (spontaneously) and still counts as open.
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& loop_;
    QObject* window_;
};

}  // namespace

void RunWindowModal(QWidget* window) {
    if (!window) return;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    CloseWatcher watcher(loop, window);
    window->installEventFilter(&watcher);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window->isVisible()) loop.exec();
    if (guard) guard->removeEventFilter(&watcher);
}

}  // namespace cmsmain
