// dvrsim: serves the simulated DVRs of a configuration file on loopback
// until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Config.h"
#include "Fleet.h"

namespace {

// Prints to stderr, which keeps stdout for the list of DVRs. It returns, and the caller chooses
// the exit code.
void Usage() {
    std::fprintf(stderr,
                 "usage: dvrsim --config FILE [--admin-port N] [--video-size WxH] [--frame-rate N] [--verbose]\n"
                 "Serves the DVRs of FILE on 127.0.0.1 until interrupted; port 0 in FILE picks a free port.\n"
                 "--video-size (352x240, 704x240 or 704x480) and --frame-rate (1..60) set the live video of every\n"
                 "DVR for cameras not asked for a resolution.\n");
}

}  // namespace

// Returns 2 for a bad command line, 1 when the configuration can't be loaded or the fleet can't
// start, and 0 after a signal has stopped it.
int main(int argc, char** argv) {
    std::string configPath;
    // Stands for "not given". Zero can't serve, since it is a port the option accepts.
    int adminPort = -2;
    bool verbose = false;
    int videoWidth = 0, videoHeight = 0, frameRate = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that is last and lacks its value fails this test and ends in the usage branch.
        if (arg == "--config" && i + 1 < argc) {
            configPath = argv[++i];
        } else if (arg == "--admin-port" && i + 1 < argc) {
            char* end = nullptr;
            long port = std::strtol(argv[++i], &end, 10);
            // A character left after the number, as in "80x", is refused along with ports out of
            // range.
            if (*end || port < 0 || port > 65535) {
                Usage();
                return 2;
            }
            adminPort = static_cast<int>(port);
        } else if (arg == "--video-size" && i + 1 < argc) {
            const std::string size = argv[++i];
            if (size == "352x240" || size == "704x240" || size == "704x480") {
                // The comparison above fixes the form, so stoi can't fail: "704x480" splits into
                // 704 and, after the x at index 3, 480.
                videoWidth = std::stoi(size.substr(0, 3));
                videoHeight = std::stoi(size.substr(4));
            } else {
                Usage();
                return 2;
            }
        } else if (arg == "--frame-rate" && i + 1 < argc) {
            char* end = nullptr;
            long rate = std::strtol(argv[++i], &end, 10);
            // Refusing 0 leaves it free to mean "not given" below.
            if (*end || rate < 1 || rate > 60) {
                Usage();
                return 2;
            }
            frameRate = static_cast<int>(rate);
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            Usage();
            return 2;
        }
    }
    if (configPath.empty()) {
        Usage();
        return 2;
    }

    dvrsim::FleetConfig config;
    std::string error;
    if (!dvrsim::LoadFleetConfig(configPath, config, &error)) {
        std::fprintf(stderr, "dvrsim: %s: %s\n", configPath.c_str(), error.c_str());
        return 1;
    }
    // Applied after loading, so the command line wins over the file.
    if (adminPort != -2) config.adminPort = adminPort;
    for (dvrsim::DvrConfig& dvr : config.dvrs) {
        if (videoWidth) {
            dvr.state.live.videoWidth = videoWidth;
            dvr.state.live.videoHeight = videoHeight;
        }
        if (frameRate) dvr.state.live.frameRate = frameRate;
    }

    // Signals are taken by sigwait below, not by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Has to come before the fleet starts: new threads inherit the mask, and a thread without it
    // could take the signal and end the process by its default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    dvrsim::Fleet fleet;
    if (!fleet.Start(config, &error)) {
        std::fprintf(stderr, "dvrsim: %s\n", error.c_str());
        return 1;
    }
    for (const auto& dvr : fleet.Dvrs()) {
        // The tuple holds copies, so the values can be used after Read has returned.
        auto [name, api, channels] = dvr->Read([](const dvrsim::DeviceState& s) {
            return std::tuple(s.name, s.apiVersion, s.channels);
        });
        std::printf("dvrsim: DVR \"%s\" on 127.0.0.1:%d (API %s, %d cameras)\n", name.c_str(), dvr->Port(), api.c_str(),
                    channels);
        if (verbose) {
            // The logger gets its own copy of the name, because the local one ends with this pass
            // of the loop.
            dvr->SetRequestLogger([name = name](const dvrsim::JournalEntry& e) {
                std::fprintf(stderr, "dvrsim: %s %s %s%s%s -> %d\n", name.c_str(), e.method.c_str(), e.path.c_str(),
                             e.query.empty() ? "" : "?", e.query.c_str(), e.status);
            });
        }
    }
    if (fleet.AdminPort() > 0) std::printf("dvrsim: admin on 127.0.0.1:%d\n", fleet.AdminPort());
    // Piped output is buffered, and without the flush a reader would not see the ports while the
    // program waits.
    std::fflush(stdout);

    int received = 0;
    // Blocks until one of the two signals masked above arrives.
    sigwait(&signals, &received);
    std::printf("dvrsim: stopping\n");
    fleet.Stop();
    return 0;
}
