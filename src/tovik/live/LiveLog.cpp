/*
 * Defines the category object behind the header's declaration; Qt's logging rules match it by the
 * string here.
 */
#include "tovik/live/LiveLog.h"

Q_LOGGING_CATEGORY(lcTovikLive, "velmora.tovik.live")
