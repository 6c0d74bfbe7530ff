#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace dvrsim {

// A misbehaviour the simulated device shows on matching requests, after the
// request passed authentication. Every member has an initializer of its own,
// so a designated initializer names only what it changes.
struct Fault {
    std::string pathPrefix{};  // empty: every path
    std::string method{};      // empty: every method
    int times = -1;          // matching requests it affects; -1: all

    // Read the request and do not answer: it is held until a release (then
    // the route answers), until the client closes its connection or until
    // the server stops (then it is never answered).
    bool hold = false;
    // Wait this long before the reply's headers (a release ends the wait).
    std::chrono::milliseconds delayBeforeHeaders{0};
    // Answer this status instead of the route (401 adds the challenge).
    int status = 0;
    // Replace the body by text that is no XML, or by the given text.
    bool notXml = false;
    bool replaceBody = false;
    std::string body{};
    // Headers added to the reply, and whether "RIZOD-Result" is removed.
    std::vector<std::pair<std::string, std::string>> headers{};
    bool omitResultHeader = false;
    // After this many body bytes: stall (for stallFor, or until released
    // when zero), or close the connection.
    long long stallAfterBytes = -1;
    std::chrono::milliseconds stallFor{0};
    long long closeAfterBytes = -1;
    // Send the body one byte at a time, this long apart: a device that keeps
    // every idle limit from running out but never finishes.
    std::chrono::milliseconds trickleEvery{0};
    // Send the body in blocks of this many bytes, pausing before each block
    // after the first for blockPause (until released when zero): a slow
    // device whose every block still comes in time.
    long long blockBytes = -1;
    std::chrono::milliseconds blockPause{0};

    bool Matches(const std::string& requestMethod, const std::string& path) const {
        return (method.empty() || method == requestMethod) && path.compare(0, pathPrefix.size(), pathPrefix) == 0;
    }
};

}  // namespace dvrsim
