#pragma once

#include <memory>

#include "cmsmain/MainWindow.h"

// Until the monitoring window exists, an opened profile shows this window: it
// names the profile and the access level, and closing it ends the session as
// closing the monitoring window will.
namespace cmsmain {

std::unique_ptr<IMainWindow> MakeStandInMainWindow(const MainWindowArgs& args);

}  // namespace cmsmain
