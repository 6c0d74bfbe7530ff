#pragma once

#include <QLoggingCategory>

// Diagnostics of the record lists, downloads and exports.
Q_DECLARE_LOGGING_CATEGORY(lcTovikRecords)
