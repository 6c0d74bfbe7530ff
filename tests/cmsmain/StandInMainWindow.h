#pragma once

#include <memory>

#include "cmsmain/MainWindow.h"

// A light main window for the profile manager's tests: it names the profile
// and the access level, and closing it ends the session as closing the
// monitoring window does.
namespace cmsmain {

std::unique_ptr<IMainWindow> MakeStandInMainWindow(const MainWindowArgs& args);

}  // namespace cmsmain
