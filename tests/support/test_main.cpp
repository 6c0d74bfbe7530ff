// Shared entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

#include "support/TempHome.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Before the application object: Qt reads the XDG folders once.
    velmora::test::TempHome home;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
