#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace platform {

// How a host-name lookup ended.
enum class HostLookup {
    Found,   // the address is in `address`
    Failed,  // the name is unknown, or no IPv4 address answers to it
    GaveUp,  // the caller gave up (`giveUp` held, or the limit passed) first
};

// The first IPv4 address of `host`, in dotted form. A dotted address is
// taken as it stands. A name goes to the system's resolver on a thread of
// its own, so that the caller need not wait for it: `giveUp` is asked every
// few milliseconds and ends the wait, and so does `limit` (zero: none); the
// resolver's late answer is then dropped. The resolver's thread touches
// nothing but its own copy of the name and of the answer, so it may outlive
// everything else.
HostLookup LookUpIPv4(const std::string& host, std::string& address, const std::function<bool()>& giveUp = {},
                      std::chrono::milliseconds limit = std::chrono::milliseconds(0));

// For tests: every later lookup of a name (dotted addresses excepted) is
// answered by `hook` instead of the system's resolver, on the lookup's own
// thread, so a test can make a name slow or make it stand for 127.0.0.1. An
// empty hook gives the lookups back to the system.
using HostLookupHook = std::function<bool(const std::string& host, std::string& address)>;
void SetHostLookupHookForTests(HostLookupHook hook);

}  // namespace platform
