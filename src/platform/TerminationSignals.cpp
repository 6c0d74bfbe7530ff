#include "platform/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcSignals, "velmora.platform.signals")

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The write end, read by the handler: only async-signal-safe calls there.
std::atomic<int> g_writeEnd{-1};

extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    const int fd = g_writeEnd.load();
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds requests enough: this one may be dropped.
    if (fd >= 0) {
        const ssize_t written = ::write(fd, &number, 1);
        static_cast<void>(written);
    }
    errno = saved;
}

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A blocking call the signal lands in goes on rather than failing with
    // EINTR in code that never expects it.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> requested, QObject* parent)
    : QObject(parent), requested_(std::move(requested)) {
    if (g_writeEnd.load() >= 0) {
        qCWarning(lcSignals, "the requests to end are already watched in this process");
        return;
    }
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignals, "no pipe for the requests to end: they end the program at once");
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    g_writeEnd.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadPending(); });
    SetAction(&OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_) return;
    SetAction(SIG_DFL);
    g_writeEnd.store(-1);
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::ReadPending() {
    unsigned char numbers[16];
    ssize_t got = 0;
    while ((got = ::read(pipe_[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            if (requested_) requested_(numbers[i]);
        }
    }
}

}  // namespace platform
