#pragma once

#include <QLoggingCategory>

// Log lines of tovik's module, registration and shared helpers.
Q_DECLARE_LOGGING_CATEGORY(lcTovikModule)
