#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Config.h"
#include "DvrServer.h"

namespace httplib {
class Server;
}

namespace dvrsim {

// The DVRs of one configuration, each on its own loopback port, and the
// admin port through which a test or a person outside the process steers
// them:
//   GET    /dvrs                     [{"index", "name", "address", "port", "voice_port"}]
//   GET    /dvrs/<i>/state           the device (password left out)
//   POST   /dvrs/<i>/state           change it (keys of ApplyStateJson)
//   GET    /dvrs/<i>/journal         the requests it saw
//   DELETE /dvrs/<i>/journal
//   GET    /dvrs/<i>/connections     {"count": n}
//   POST   /dvrs/<i>/faults          add a fault (keys of ParseFaultJson)
//   DELETE /dvrs/<i>/faults
//   POST   /dvrs/<i>/release         end every delay and stall
//   GET    /dvrs/<i>/live            flows, played cameras, status words
//   POST   /dvrs/<i>/live/<action>   make the live side send or break
//                                    (status, dido, notice, text, analytics,
//                                    drop, stall: keys of ApplyLiveJson)
//   GET    /dvrs/<i>/voice           the two-way audio calls
//   POST   /dvrs/<i>/voice/<action>  make the voice server misbehave
//                                    (ApplyVoiceAction)
class Fleet {
public:
    Fleet();
    ~Fleet();
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    bool Start(const FleetConfig& config, std::string* error = nullptr);
    void Stop();

    const std::vector<std::unique_ptr<DvrServer>>& Dvrs() const { return dvrs_; }
    int AdminPort() const { return adminPort_; }

private:
    bool StartAdmin(int port, std::string* error);

    std::vector<std::unique_ptr<DvrServer>> dvrs_;
    std::unique_ptr<httplib::Server> admin_;
    std::thread adminThread_;
    int adminPort_ = -1;
};

}  // namespace dvrsim
