/*
 * Defines the logging category object that the header declares for other sources.
 */
#include "tovik/module/TovikLog.h"

Q_LOGGING_CATEGORY(lcTovikModule, "velmora.tovik.module")
