#pragma once

#include <string>
#include <vector>

#include "backup/console/TFORM_Main.h"
#include "backup/console/TFORM_Profile.h"

// fennick's start-up: the command line decides the run, one interactive
// instance per user holds the program's lock (a second one asks it to show
// its main window and ends), the long-lived forms are made in their order
// and the message loop runs until the profile window closes.
namespace fennick {

struct StartupOptions {
    // The profile window's services; a null main-window factory builds
    // TFORM_Main with `main` (its data module filled in).
    ProfileServices profile;
    MainServices main;
};

// Returns the program's exit code: 0 in every case the program itself
// decides. A QApplication must not exist yet; it is made here only when the
// run needs windows.
int RunFennick(int argc, char** argv, const StartupOptions& options = {});

// The local socket through which a second start asks the running instance
// to show its main window: named after the instance lock's file.
std::string ShowRequestName();
// Asks the running instance to show its main window; false when none
// listens.
bool AskRunningInstanceToShow();

}  // namespace fennick

namespace fennick {
class TFORM_Close;
}

extern backup::TFORM_ADODataSetCenter* FORM_ADODataSetCenter;
extern fennick::TFORM_Close* FORM_Close;
