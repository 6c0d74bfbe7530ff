#pragma once

#include <QLoggingCategory>

// "fennick.db": opening, creating, repairing and failed statements of the
// backup databases.
Q_DECLARE_LOGGING_CATEGORY(lcBackupDb)
