#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DvrServer.h"
#include "platform/ConnectionPoint.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace remote_test {

// A loopback port nothing listens on any more, so a connection is refused
// at once.
inline int UnusedPort() {
    dvrsim::DvrServer gone{dvrsim::DeviceState{}};
    EXPECT_TRUE(gone.Start());
    const int port = gone.Port();
    gone.Stop();
    return port;
}

inline constexpr const char* kPassword = "p\xC3\xA4ss-w0rd";  // UTF-8, not ASCII

inline dvrsim::DeviceState Device(const char* api = "7.43", int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.password = kPassword;
    s.calendar = {"2024-03-15", 3};
    return s;
}

// An object of the library by class, made by the creator its class factory
// uses.
template <class I>
platform::ComPtr<I> Create(const CLSID& clsid) {
    platform::ComPtr<I> object;
    const tovik::ObjectMapEntry* entry = tovik::FindObjectMapEntry(clsid);
    if (!entry) {
        ADD_FAILURE() << "no such class";
        return object;
    }
    EXPECT_EQ(entry->create(nullptr, I::kIid, object.put_void()), S_OK);
    return object;
}

// Runs the event loop until the condition holds; false after a generous
// time-out (real I/O on a loaded machine).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::yield();
    }
    return true;
}

// Connects a sink to the object's source interface.
template <class SinkType>
platform::ComPtr<SinkType> Advise(IUnknown* source, const IID& iid) {
    auto sink = platform::MakeComObject<SinkType>();
    DWORD cookie = 0;
    EXPECT_EQ(platform::AdviseSink(source, iid, sink.get(), &cookie), S_OK);
    return sink;
}

}  // namespace remote_test
