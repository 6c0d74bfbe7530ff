#pragma once

#include "qenodvr-client/libqenodvr/BackgroundQueries.h"

namespace cmsmain {
using qenodvr::BackgroundQueries;
}  // namespace cmsmain
