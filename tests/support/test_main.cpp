// Shared entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
#include <QTimer>

#include "controls/Dialogs.h"
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

#include "support/TempHome.h"

#ifdef VELMORA_TEST_WIDGETS
namespace {

// A test whose program asked to end leaves the next test of the process what
// a fresh start finds: nothing asked, and event loops that run. Asking to
// end makes every loop of the thread return at once (dialogs included) until
// the application's own loop has run and returned.
class ProgramEndForgotten final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!cmsmain::TerminateRequested()) return;
        cmsmain::ClearTerminateRequest();
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef VELMORA_TEST_WIDGETS
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndForgotten);
#endif
    // Before the application object: Qt reads the XDG folders once.
    velmora::test::TempHome home;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
