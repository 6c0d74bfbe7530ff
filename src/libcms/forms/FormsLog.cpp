/*
 * Defines the "velmora.forms" logging category that the header declares.
 */
#include "libcms/forms/FormsLog.h"

Q_LOGGING_CATEGORY(lcForms, "velmora.forms")
