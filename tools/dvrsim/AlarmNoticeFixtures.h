#pragma once

// DVRs of setup generations 2 and 3 whose alarm senders and notices the
// alarm notice pages are tried on: three notices (camera 3; cameras 2 and
// 16 with the system error and DI 5; the system warning alone), an SMTP
// password with "!" in it, and their own DI counts and firmware.

#include "DeviceModel.h"

namespace dvrsim::fixtures {

// Generation 2 at API 1.25: the split documents (senders and notices in the
// alarm document), firmware "3612.01", 4 cameras, 4 DIs (so DI 5 is beyond
// the count), and a baud rate of 19200, which the short list lacks.
DeviceState AlarmNotices125();
// Generation 2 at API 1.31: 8 cameras, 8 DIs, FTP passive mode on.
DeviceState AlarmNotices131();
// Generation 3 at API 1.42: 16 channels of which 5 and 9 hold no camera,
// 16 DIs, firmware "4031.20".
DeviceState AlarmNotices142();

}  // namespace dvrsim::fixtures
