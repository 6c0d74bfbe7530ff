/*
 * Defines the Qt logging category that the e-map file code reports to.
 */
#include "libcms/emap/EmapLog.h"

Q_LOGGING_CATEGORY(lcEmap, "velmora.cms.emap")
