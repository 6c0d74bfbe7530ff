#pragma once

#include <QLoggingCategory>

// Diagnostics of the configuration files ("velmora.cms.config").
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
