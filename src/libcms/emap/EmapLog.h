#pragma once

#include <QLoggingCategory>

// Diagnostics of the e-map file ("velmora.cms.emap").
Q_DECLARE_LOGGING_CATEGORY(lcEmap)
