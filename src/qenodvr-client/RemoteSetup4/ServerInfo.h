#pragma once

#include <string>

namespace remotesetup4 {

// A DVR's connection as the dialogs that show a live picture keep it.
struct SERVER_INFO {
    std::string host;
    int port = 0;
    std::string userName;
    std::string password;
};

}  // namespace remotesetup4
