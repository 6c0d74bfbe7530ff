#pragma once

#include <QLoggingCategory>

// Diagnostics of the profile list, packages and carry-over
// ("velmora.cms.profiles").
Q_DECLARE_LOGGING_CATEGORY(lcProfiles)
