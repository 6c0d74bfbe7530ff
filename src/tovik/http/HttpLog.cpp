/*
 * Defines the Qt logging category object that the header declares.
 */
#include "tovik/http/HttpLog.h"

Q_LOGGING_CATEGORY(lcTovikHttp, "velmora.tovik.http")
