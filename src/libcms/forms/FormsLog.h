#pragma once

#include <QLoggingCategory>

// Diagnostics of the forms velmora and quillet share ("velmora.forms").
Q_DECLARE_LOGGING_CATEGORY(lcForms)
