#pragma once

// The boxes and modal runs of velmora's forms live with the controls, so the
// device layer's dialogs go through the same hook.
#include "controls/Dialogs.h"
