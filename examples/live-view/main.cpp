// live-view: a sample container of the device library. It shows the live
// cameras of one DVR in a 4, 9 or 16 split, or one camera in a single-channel
// view (camN), and ends cleanly when its window is closed or it is asked to
// end (SIGINT, SIGTERM).
//
//   live-view HOST PORT USER [4|9|16|cam1..cam64]
//
// The password comes from the environment variable LIVE_VIEW_PASSWORD, else
// from the first line of standard input; never from the command line, which
// every user of the machine can read.

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "LiveViewWindow.h"
#include "SingleViewWindow.h"

namespace {

int g_signalSocket[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only a write is safe here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(g_signalSocket[0], &byte, 1);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: live-view HOST PORT USER [4|9|16|cam1..cam64]\n"
                 "Shows the live cameras of the DVR at HOST:PORT in a split of 4, 9 or 16 windows (16 unless given),\n"
                 "or camera N alone (camN; keys: R records, S saves a snapshot, Z switches the zoom).\n"
                 "The password is read from LIVE_VIEW_PASSWORD, else from the first line of standard input.\n");
}

std::string ReadPassword() {
    if (const char* value = std::getenv("LIVE_VIEW_PASSWORD")) {
        std::string password = value;
        // Nothing the sample starts inherits it.
        ::unsetenv("LIVE_VIEW_PASSWORD");
        return password;
    }
    termios saved {};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fprintf(stderr, "Password: ");
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

bool ValidPort(const std::string& text) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const int port = std::stoi(text);
    return port > 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        Usage();
        return 2;
    }
    const std::string host = argv[1];
    const std::string port = argv[2];
    int split = 16;
    long camera = -1;
    if (argc == 5) {
        const std::string s = argv[4];
        split = s == "4" ? 4 : s == "9" ? 9 : s == "16" ? 16 : 0;
        if (split == 0 && s.size() > 3 && s.size() <= 5 && s.compare(0, 3, "cam") == 0 &&
            s.find_first_not_of("0123456789", 3) == std::string::npos) {
            camera = std::stol(s.substr(3)) - 1;
            if (camera >= 0 && camera < 64) split = 1;
        }
    }
    if (host.empty() || !ValidPort(port) || split == 0) {
        Usage();
        return 2;
    }

    const std::string password = ReadPassword();

    QApplication app(argc, argv);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalSocket) != 0) {
        std::perror("live-view: socketpair");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    std::unique_ptr<QWidget> window;
    bool started = false;
    if (split == 1) {
        auto single = std::make_unique<SingleViewWindow>(host, port, argv[3], password, camera);
        started = single->Start();
        window = std::move(single);
    } else {
        auto many = std::make_unique<LiveViewWindow>(host, port, argv[3], password, split);
        started = many->Start();
        window = std::move(many);
    }
    QSocketNotifier signalNotifier(g_signalSocket[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, window.get(), [&] {
        char byte = 0;
        [[maybe_unused]] ssize_t n = ::read(g_signalSocket[1], &byte, 1);
        window->close();
    });
    if (!started) {
        std::fprintf(stderr, "live-view: the device library could not make its objects\n");
        return 1;
    }
    window->show();
    const int result = app.exec();
    ::close(g_signalSocket[0]);
    ::close(g_signalSocket[1]);
    return result;
}
