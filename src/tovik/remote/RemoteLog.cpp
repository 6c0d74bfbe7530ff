/*
 * Defines the Qt logging category by which remote-object lines are filtered.
 */
#include "tovik/remote/RemoteLog.h"

Q_LOGGING_CATEGORY(lcTovikRemote, "velmora.tovik.remote")
