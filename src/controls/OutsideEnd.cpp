#include "controls/OutsideEnd.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>

#include "platform/TerminationSignals.h"

namespace cmsmain {

namespace {

Q_LOGGING_CATEGORY(lcOutsideEnd, "velmora.end")

// Often enough that a chain of boxes goes by unnoticed, seldom enough that a
// dialog refusing its Cancel does not keep the processor busy.
constexpr int kAgainMs = 50;

}  // namespace

OutsideEnd::OutsideEnd(std::function<bool()> end, QObject* parent) : QObject(parent), end_(std::move(end)) {
    again_.setSingleShot(true);
    again_.setInterval(kAgainMs);
    connect(&again_, &QTimer::timeout, this, [this] { Step(); });
}

OutsideEnd::~OutsideEnd() = default;

void OutsideEnd::WatchSignals() {
    if (signals_) return;
    signals_ = std::make_unique<platform::TerminationSignals>([this](int signal) {
        if (!requested_) qCInfo(lcOutsideEnd, "signal %d: the program closes", signal);
        Request();
    });
}

void OutsideEnd::Request() {
    if (requested_) return;
    requested_ = true;
    // From the event loop: a request may come from inside a handler.
    again_.start(0);
}

void OutsideEnd::Step() {
    if (ended_) return;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
        again_.start(kAgainMs);
        return;
    }
    if (end_ && !end_()) {
        again_.start(kAgainMs);
        return;
    }
    ended_ = true;
}

}  // namespace cmsmain
