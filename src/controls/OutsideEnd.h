#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QTimer>

namespace platform {
class TerminationSignals;
}

namespace cmsmain {

// A request to end from outside the program (a log-out, a service stop,
// Ctrl+C) runs the program's own orderly close, without the question its
// quit asks: the files a quit writes are written, and the process ends with
// status 0 instead of being cut off by the signal.
//
// Boxes and dialogs that are open are answered as their Cancel first, the
// latest first: each runs a nested event loop that the close could not
// leave. Then `end` is called; it answers false when the program cannot
// close just now (its devices are being restarted) and is asked again
// shortly. A further request while the close is under way changes nothing;
// what hangs is for the program's exit watchdog. GUI thread only.
class OutsideEnd : public QObject {
public:
    explicit OutsideEnd(std::function<bool()> end, QObject* parent = nullptr);
    ~OutsideEnd() override;

    // Takes SIGTERM, SIGHUP and SIGINT as requests for this object.
    void WatchSignals();
    void Request();
    bool Requested() const { return requested_; }

private:
    void Step();

    std::function<bool()> end_;
    QTimer again_;
    bool requested_ = false;
    bool ended_ = false;
    std::unique_ptr<platform::TerminationSignals> signals_;
};

}  // namespace cmsmain
