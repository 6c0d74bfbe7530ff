/*
 * Runs blocking work on a thread of its own while the calling thread keeps handling events, and
 * filters operator input during such a wait. Run lists an Abortable for each call, starts the
 * thread, waits, joins and takes the entry off again. Abort reaches the listed calls through their
 * hooks and closes the door to later ones with aborted_. InputHold works apart from this: the
 * holds share one list and a release mark, and an application-wide event filter compares its own
 * position with that mark to decide whether it still drops input.
 */
#include "qenodvr-client/libqenodvr/DeviceCall.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/EventLoopWait.h"

namespace qenodvr {

// The hook runs with mutex_ held, here and in Abort, so it must not call back into the same
// Abortable: the mutex is not recursive. If the abort came first, the hook runs at once, so an
// abort between starting the work and registering its hook is not lost.
void DeviceCall::Abortable::Set(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
    if (aborted_ && hook_) hook_();
}

// Taking the lock waits for a hook in progress. Once this returns the old hook neither runs nor
// can start, so the work may then destroy what the hook refers to.
void DeviceCall::Abortable::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = nullptr;
}

bool DeviceCall::Abortable::Aborted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

void DeviceCall::Abortable::Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    if (hook_) hook_();
}

DeviceCall::~DeviceCall() { Abort(); }

void DeviceCall::Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    aborted_ = true;
    for (const auto& r : running_) r->Abort();
}

bool DeviceCall::Aborted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aborted_;
}

int DeviceCall::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(running_.size());
}

bool DeviceCall::Run(const std::function<void(Abortable&)>& work, std::chrono::milliseconds deadline) {
    auto abortable = std::make_shared<Abortable>();
    {
        // The test and the insertion share one lock. An Abort therefore either comes first and the
        // call is refused, or finds the entry in running_ and cuts it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) return false;
        running_.push_back(abortable);
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto wakeup = std::make_shared<platform::WaitWakeup>();
    // work is captured by reference, which holds only because Run joins the thread before it
    // returns.
    std::thread thread([abortable, done, wakeup, &work] {
        if (!abortable->Aborted()) work(*abortable);
        abortable->Clear();
        // done is set before the wake-up, so a waiter woken by it finds the condition already
        // true.
        done->store(true);
        wakeup->Wake();
    });
    // The steady clock keeps the deadline unaffected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + deadline;
    bool overdue = false;
    platform::WaitRunningEvents(
        [&] {
            if (done->load()) return true;
            if (!overdue && std::chrono::steady_clock::now() >= until) {
                // The work's own limits end it once its exchange is cut.
                overdue = true;
                // This marks only the one call as aborted, not the DeviceCall, which is why an
                // overdue call still answers true below. The overdue flag keeps the hook from
                // being run again on later checks.
                abortable->Abort();
            }
            return false;
        },
        *wakeup, std::chrono::milliseconds(20));
    thread.join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_.erase(std::find(running_.begin(), running_.end(), abortable));
    return !aborted_;
}

// ---- InputHold ----

namespace {

std::vector<const QWidget*>& HoldWindows() {
    static std::vector<const QWidget*> held;
    return held;
}

// The holds below this position in HoldWindows are released.
std::size_t& HoldReleasedBelow() {
    static std::size_t below = 0;
    return below;
}

// parentWidget also leads from a dialog to the window that owns it, so owned windows count as part
// of the held one.
bool HoldOwnedBy(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == window) return true;
    }
    return false;
}

bool HoldInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

class InputHold::Filter : public QObject {
public:
    Filter(QWidget* window, std::size_t position) : window_(window), position_(position) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!window_ || position_ < HoldReleasedBelow() || !HoldInputEvent(event->type()) || !watched->isWidgetType()) {
            return false;
        }
        // A close the program itself asks for (the form closing after its
        // call) is not the operator's.
        if (event->type() == QEvent::Close && !event->spontaneous()) return false;
        if (!HoldOwnedBy(static_cast<QWidget*>(watched), window_)) return false;
        // A close event arrives accepted, and swallowing it in that state would still close the
        // window. Ignoring it first keeps the window open.
        event->ignore();
        return true;
    }

private:
    // Becomes null when the window is destroyed, after which the filter lets everything through.
    QPointer<QWidget> window_;
    std::size_t position_;
};

InputHold::InputHold(QWidget* window)
    : filter_(std::make_unique<Filter>(window, HoldWindows().size())), window_(window) {
    HoldWindows().push_back(window);
    qApp->installEventFilter(filter_.get());
}

InputHold::~InputHold() {
    qApp->removeEventFilter(filter_.get());
    auto& held = HoldWindows();
    // The search runs from the back because one window may be held twice: in A, B, A the last A is
    // the one erased. std::next(it).base() turns the reverse iterator into a forward one to the
    // same element.
    auto it = std::find(held.rbegin(), held.rend(), window_);
    if (it != held.rend()) held.erase(std::next(it).base());
}

bool InputHold::Holding(const QWidget* window) {
    const auto& held = HoldWindows();
    for (std::size_t i = HoldReleasedBelow(); i < held.size(); ++i) {
        if (HoldOwnedBy(window, held[i])) return true;
    }
    return false;
}

InputHold::Release::Release() : before_(HoldReleasedBelow()) { HoldReleasedBelow() = HoldWindows().size(); }

InputHold::Release::~Release() { HoldReleasedBelow() = before_; }

}  // namespace qenodvr
