#pragma once

// The request watchdog lives with the HTTP client, so fennick's engine uses
// it without the device layer.
#include "platform/http/testconnect.h"
