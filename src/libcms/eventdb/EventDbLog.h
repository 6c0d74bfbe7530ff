#pragma once

#include <QLoggingCategory>

// "velmora.eventdb": opening, repairs and failed statements of cmslog.mdb.
Q_DECLARE_LOGGING_CATEGORY(lcEventDb)
