/*
 * Defines the Qt logging category once, for its users to link against.
 */
#include "libcms/config/ConfigLog.h"

Q_LOGGING_CATEGORY(lcConfig, "velmora.cms.config")
