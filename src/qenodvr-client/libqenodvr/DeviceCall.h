#pragma once

// A blocking device exchange run off a window's thread: each call gets a
// thread of its own while the calling thread keeps running its events, so
// the window repaints and its timers run meanwhile. The work registers how
// to abort its exchange; Abort (the window is leaving) or the call's
// deadline runs that hook, and the work must then end within its own
// request limits.
//
// Threads: made, run, aborted and destroyed on the window's thread. Run may
// be entered again from the events it runs; each call is answered on its
// own. The work runs on the call's thread and must not touch widgets.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QWidget;

namespace qenodvr {

class DeviceCall {
public:
    // Handed to the work: where it says how its exchange is ended.
    class Abortable {
    public:
        // `hook` may be run from any thread, also at once when the call is
        // aborted already.
        void Set(std::function<void()> hook);
        void Clear();
        bool Aborted() const;

    private:
        friend class DeviceCall;
        void Abort();
        mutable std::mutex mutex_;
        std::function<void()> hook_;
        bool aborted_ = false;
    };

    static constexpr std::chrono::seconds kDefaultDeadline{150};

    DeviceCall() = default;
    ~DeviceCall();
    DeviceCall(const DeviceCall&) = delete;
    DeviceCall& operator=(const DeviceCall&) = delete;

    // Runs `work` and waits for it; false when Abort was asked before it
    // began or while it ran. A call past its deadline has its exchange cut
    // and answers true with what the work made of that.
    bool Run(const std::function<void(Abortable&)>& work, std::chrono::milliseconds deadline = kDefaultDeadline);
    // Aborts the calls under way and refuses every later one.
    void Abort();
    bool Aborted() const;
    // Calls under way.
    int Running() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Abortable>> running_;
    bool aborted_ = false;
};

// While it lives, the mouse, key and close events meant for `window` and
// the windows it owns are dropped: an operator's click cannot start
// anything while the form waits on its device. Painting, timers and posted
// calls go on. Holds nest. GUI thread only.
class InputHold {
public:
    explicit InputHold(QWidget* window);
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Whether input to `window` (or a window it owns) is held now.
    static bool Holding(const QWidget* window);

    // While it lives, the holds made before it drop nothing: a handler that
    // runs inside a held call (a load's event) shows boxes the operator
    // can answer. Holds made while it lives work as usual.
    class Release {
    public:
        Release();
        ~Release();
        Release(const Release&) = delete;
        Release& operator=(const Release&) = delete;

    private:
        std::size_t before_;
    };

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
    const QWidget* window_;
};

}  // namespace qenodvr
