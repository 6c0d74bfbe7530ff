#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace velmora::test {

// Looks at `done` until it holds, running the calling thread's Qt events in
// between; false when `limit` passes first. The default is generous: the
// threads and processes a test waits for may be slow on a loaded machine.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace velmora::test
