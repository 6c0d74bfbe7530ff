#pragma once

#include <string>

namespace dvrsim_test {

// The headers of "/qaxil/crm/dataflow/open" as clients send them, in the
// HTTP client's form (one line each).
inline std::string FlowOpenHeaders(const std::string& token) {
    return "HX-Auth:\t" + token + "\nQuality: 0\t\nBandwidth: 512000\nLanguage: eng\nStream-Mode: bandwidth\nHX-KeepAlive: 1\n";
}

}  // namespace dvrsim_test
