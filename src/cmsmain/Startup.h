#pragma once

#include "cmsmain/TFORM_Profile.h"

// velmora's start-up: one copy per user, which removes what writes killed
// before their rename left in its folders (platform::RemoveWriteLeftovers),
// the six forms that live for the whole run in their order, the stored
// language, the message loop. A
// QApplication must exist. GUI thread.
namespace cmsmain {

inline constexpr const char* kSingleInstanceLock = "Velmora 1.4 MUTEX";

struct StartupOptions {
    ProfileServices profileServices;
    // False: create the forms and show the profile manager, but return
    // instead of running the loop (the forms stay until DestroyForms).
    bool runLoop = true;
};

// Returns 0 in every case.
int RunVelmora(const StartupOptions& options = {});

// Ends a run made without its loop: frees the forms RunVelmora made, in
// reverse order of creation, and lets go of the one-copy lock, so the
// process may start again (the program itself keeps both to its end).
void DestroyForms();

}  // namespace cmsmain
