#pragma once

// The watched GET lives with the HTTP client, so fennick's engine uses it
// without velmora's code.
#include "platform/http/HttpGetWithTimeout.h"

namespace cmsmain {
using platform::HttpGetResult;
using platform::HttpGetWithTimeout;
using platform::kHttpGetNoSession;
using platform::kHttpGetRead;
using platform::kHttpGetTimedOut;
using platform::kHttpGetTooLarge;
using platform::RequestAbort;
}  // namespace cmsmain
