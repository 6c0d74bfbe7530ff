#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace platform {

// The requests to end that reach a desktop program from outside: SIGTERM (a
// log-out, a service stop), SIGHUP (its terminal went away) and SIGINT
// (Ctrl+C). The handler only writes the signal's number into a pipe; the
// object reads it on the thread that created it, which must run an event
// loop, and calls `requested` there with the number. Without this, the
// default action ends the process on the spot and nothing is written.
//
// One object at a time in a process; its end gives the three signals back
// their default action.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void(int signal)> requested, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or a handler could not be set up: the signals
    // then keep their default action.
    bool IsWatching() const { return notifier_ != nullptr; }

private:
    void ReadPending();

    std::function<void(int)> requested_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
