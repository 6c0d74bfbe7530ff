#pragma once

#include "qenodvr-client/libqenodvr/DvrTreeWidget.h"

namespace cmsmain {
using qenodvr::DvrTreeWidget;
}  // namespace cmsmain
