#pragma once

#include <climits>

namespace tovik {

// A container's port number for the link; one outside the int range becomes
// -1, which the link refuses like any other impossible port.
inline int LinkPort(long port) { return (port < INT_MIN || port > INT_MAX) ? -1 : static_cast<int>(port); }

}  // namespace tovik
