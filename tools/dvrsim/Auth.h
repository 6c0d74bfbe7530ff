#pragma once

#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace dvrsim {

// HTTP authentication of one simulated device: Basic, Digest (MD5, qop
// "auth") or both, against the device's own user name and password.
class Auth {
public:
    Auth();

    // True when the request carries credentials of the scheme(s) `mode`
    // allows ("basic", "digest" or "both") that match.
    bool Check(const httplib::Request& request, const std::string& mode, const std::string& user,
               const std::string& password) const;
    // Makes the response a 401 with the challenge(s) of `mode`.
    void Challenge(httplib::Response& response, const std::string& mode) const;

    static constexpr const char* kRealm = "DVR";

private:
    std::string nonce_;
    std::string opaque_;
};

}  // namespace dvrsim
