#pragma once

#include <QLoggingCategory>

// The live session, its data link and the data-flow packets. Host names,
// codes and sizes only; never credentials, tokens or header values.
Q_DECLARE_LOGGING_CATEGORY(lcTovikLive)
