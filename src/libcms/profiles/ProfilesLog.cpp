/*
 * Defines the logging category shared by the profile sources.
 */
#include "libcms/profiles/ProfilesLog.h"

Q_LOGGING_CATEGORY(lcProfiles, "velmora.cms.profiles")
