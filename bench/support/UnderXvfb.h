#pragma once

// Benchmarks of real windows need an X server: without one (or on the
// offscreen platform) the program runs itself again under xvfb-run on a
// screen of the given size (1920x1080 unless told).

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::bench {

// Returns only when the program may go on here; otherwise it is replaced
// by itself under xvfb-run.
inline void RunUnderXvfbWithoutDisplay(int argc, char** argv, const char* screen = "1920x1080x24") {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool offscreen = platform && std::string(platform) == "offscreen";
    if ((!offscreen && std::getenv("DISPLAY")) || std::getenv("VELMORA_BENCH_UNDER_XVFB") ||
        access("/usr/bin/xvfb-run", X_OK) != 0) {
        return;
    }
    setenv("VELMORA_BENCH_UNDER_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static std::string server;
    server = std::string("-screen 0 ") + screen;
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               server.data()};
    static char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        args.push_back(self);
    } else {
        args.push_back(argv[0]);
    }
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execv("/usr/bin/xvfb-run", args.data());
}

}  // namespace velmora::bench
