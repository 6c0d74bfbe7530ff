#pragma once

#include <QLoggingCategory>

// Requests of the device links; URLs and link status only, never credentials
// or header values.
Q_DECLARE_LOGGING_CATEGORY(lcTovikHttp)
