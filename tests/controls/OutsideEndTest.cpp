// A request to end from outside: the real signals reach the program's own
// close on the GUI thread, once the boxes open over it are answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>

#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "controls/OutsideEnd.h"

namespace {

bool RunUntil(const std::function<bool()>& done, int limitMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(OutsideEnd, EachSignalRunsTheCloseOnceOnTheGuiThreadAndLeavesItsDefaultBehind) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::vector<std::thread::id> ends;
        {
            cmsmain::OutsideEnd end([&] {
                ends.push_back(std::this_thread::get_id());
                return true;
            });
            end.WatchSignals();
            // Taken by another thread, as the kernel may pick any of them:
            // this one blocks the signal meanwhile. (The thread sanitizer
            // defers a signal to the next call its thread makes into the C
            // library, and drops one this thread takes while it is busy
            // starting another.) The sender lives on until the close ran,
            // as a program's threads do.
            sigset_t only {}, before {};
            sigemptyset(&only);
            sigaddset(&only, signal);
            ::pthread_sigmask(SIG_BLOCK, &only, &before);
            std::atomic<bool> seen{false};
            std::thread sender([signal, &seen, only] {
                ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
                ::kill(::getpid(), signal);
                while (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
            const bool closed = RunUntil([&] { return !ends.empty(); });
            seen = true;
            sender.join();
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            ASSERT_TRUE(closed);
            // A log-out may send more than one: the close under way stays
            // the only one.
            ::raise(signal);
            RunUntil([] { return false; }, 200);
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends.front(), std::this_thread::get_id());
        }
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST(OutsideEnd, OpenBoxesAreCancelledLatestFirstAndABusyProgramIsAskedAgain) {
    std::vector<std::string> seen;
    int asked = 0;
    cmsmain::OutsideEnd end([&] {
        seen.push_back(QApplication::activeModalWidget() ? "end under a box" : "end");
        // The first time the devices are still being restarted.
        return ++asked == 2;
    });
    QDialog setup;
    setup.setWindowTitle("Setup");
    QPointer<QMessageBox> box;
    // The setup dialog opens a question, and the request arrives while both
    // run their loops.
    QTimer::singleShot(0, &setup, [&] {
        box = new QMessageBox(QMessageBox::Question, "System Message", "Do you want to exit ?",
                              QMessageBox::Yes | QMessageBox::No, &setup);
        box->setDefaultButton(QMessageBox::Yes);
        QTimer::singleShot(0, &end, [&] { end.Request(); });
        const int answer = box->exec();
        seen.push_back(answer == QMessageBox::Yes ? "box: Yes" : "box: not Yes");
    });
    const int result = setup.exec();
    seen.push_back(result == QDialog::Rejected ? "setup: Cancel" : "setup: OK");
    ASSERT_TRUE(RunUntil([&] { return asked == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"box: not Yes", "setup: Cancel", "end", "end"}));
}

}  // namespace
