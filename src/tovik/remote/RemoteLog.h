#pragma once

#include <QLoggingCategory>

// Log lines of the control, information, event-log and sequencer objects:
// paths and statuses only, never credentials.
Q_DECLARE_LOGGING_CATEGORY(lcTovikRemote)
