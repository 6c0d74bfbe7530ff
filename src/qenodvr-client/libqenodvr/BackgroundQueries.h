#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

// Requests to a device that a window must not wait for: each runs on a
// thread of its own (whose requests carry their own time-outs) and its
// result is handed to the window on the GUI thread, unless the window has
// let go of its queries meanwhile. Letting go (Cancel, or the owner's
// destructor) asks each query to stop through its stop token, on which a
// query aborts its requests, and waits for the threads.
namespace qenodvr {

class BackgroundQueries {
public:
    BackgroundQueries() = default;
    ~BackgroundQueries() { Cancel(); }
    BackgroundQueries(const BackgroundQueries&) = delete;
    BackgroundQueries& operator=(const BackgroundQueries&) = delete;

    template <class R>
    void Run(std::function<R(std::stop_token)> work, std::function<void(R)> done) {
        Reap();
        auto alive = alive_;
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([work = std::move(work), done = std::move(done), alive, finished, stop = stop_.get_token()] {
            R result = work(stop);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [done, alive, result = std::move(result)] {
                    if (*alive) done(result);
                },
                Qt::QueuedConnection);
            *finished = true;
        });
        running_.push_back({std::move(thread), finished});
    }

    // Results still to come are dropped; the queries are asked to stop and
    // waited for.
    void Cancel() {
        *alive_ = false;
        stop_.request_stop();
        for (Running& r : running_) {
            if (r.thread.joinable()) r.thread.join();
        }
        running_.clear();
        alive_ = std::make_shared<std::atomic<bool>>(true);
        stop_ = std::stop_source();
    }

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void Reap() {
        for (auto it = running_.begin(); it != running_.end();) {
            if (*it->finished) {
                it->thread.join();
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::stop_source stop_;
    std::vector<Running> running_;
};

}  // namespace qenodvr
