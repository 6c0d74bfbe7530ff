#pragma once

#include "libcms/forms/Dialogs.h"

// velmora's forms use the dialogs every program with forms shares.
namespace cmsmain {

using forms::CurrentDialogs;
using forms::Dialogs;
using forms::InstallDialogs;
using forms::ProcessPendingMessages;
using forms::RequestTerminate;
using forms::ShowMessage;
using forms::TerminateRequested;

}  // namespace cmsmain
