// The detection dialog's question to the alarm rules before a new motion
// area is stored. The alarm page answers it once it holds the rules; until
// then every area may be stored.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

bool TDVRRemoteSetup4::CheckMotionMaskChange(const std::string&) { return true; }
