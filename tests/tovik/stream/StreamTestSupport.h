#pragma once

// A headless container for the live stream object: a sink that records
// every event in order, the simulated DVR, and waits that run the test
// thread's event loop (the stream's events arrive through it).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DvrServer.h"
#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "tovik/live/stream/RemoteMonitorStream.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace stream_test {

struct Event {
    Event(std::string name, long a = 0, long b = 0, long c = 0, std::string text = {})
        : name(std::move(name)), a(a), b(b), c(c), text(std::move(text)) {}
    std::string name;
    long a;
    long b;
    long c;
    std::string text;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    out << e.name << "(" << e.a << ", " << e.b << ", " << e.c;
    if (!e.text.empty()) out << ", \"" << e.text << "\"";
    return out << ")";
}

class Sink : public platform::ComObject<Sink, _IRemoteMonitorStreamEvents> {
public:
    std::vector<Event> events;

    HRESULT OnError(long code, long param) override { return Add({"OnError", code, param}); }
    HRESULT OnStatusInfo(long code, long param) override { return Add({"OnStatusInfo", code, param}); }
    HRESULT OnReceivedStream(long camera, long, const unsigned char*, long) override {
        return Add({"OnReceivedStream", camera});
    }
    HRESULT OnReceivedImage(long camera) override { return Add({"OnReceivedImage", camera}); }
    HRESULT OnDeviceStatusChanged() override { return Add({"OnDeviceStatusChanged"}); }
    HRESULT OnReceivedEventLog(long source, long type, const std::string& content) override {
        return Add({"OnReceivedEventLog", source, type, 0, content});
    }
    HRESULT OnCameraStateChanged(long camera, long state) override { return Add({"OnCameraStateChanged", camera, state}); }
    HRESULT OnSetupStatusChanged() override { return Add({"OnSetupStatusChanged"}); }
    HRESULT OnPTZStatusInfo(long status, long command, long camera) override {
        return Add({"OnPTZStatusInfo", status, command, camera});
    }
    HRESULT OnCameraLineCrossing(long camera) override { return Add({"OnCameraLineCrossing", camera}); }
    HRESULT OnCameraMissingObject(long camera) override { return Add({"OnCameraMissingObject", camera}); }
    HRESULT OnCameraUnattendedObject(long camera) override { return Add({"OnCameraUnattendedObject", camera}); }
    HRESULT OnCameraFlowCounting(long camera) override { return Add({"OnCameraFlowCounting", camera}); }
    HRESULT OnDOStatusInfo(long status, long command, long output) override {
        return Add({"OnDOStatusInfo", status, command, output});
    }

    std::vector<Event> Named(const std::string& name) const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
    std::size_t Count(const std::string& name) const { return Named(name).size(); }
    bool Has(const Event& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    std::size_t CountOf(const Event& e) const { return std::size_t(std::count(events.begin(), events.end(), e)); }
    // OnStatusInfo and OnError in arrival order.
    std::vector<Event> SessionEvents() const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.name == "OnStatusInfo" || e.name == "OnError") out.push_back(e);
        }
        return out;
    }

    // Called inside every event, after it was recorded.
    std::function<void(const Event&)> onEvent;

private:
    HRESULT Add(Event e) {
        events.push_back(e);
        if (onEvent) onEvent(e);
        return S_OK;
    }
};

// Runs the test thread's events until `done` holds; false after a generous
// time-out (real I/O on a loaded machine).
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::yield();
    }
    return true;
}

// Runs the events waiting now.
inline void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline platform::ComPtr<Sink> AdviseSink(IUnknown* stream) {
    auto sink = platform::MakeComObject<Sink>();
    DWORD cookie = 0;
    EXPECT_EQ(platform::AdviseSink(stream, DIID__IRemoteMonitorStreamEvents, sink.get(), &cookie), S_OK);
    return sink;
}

// A DVR of `channels` cameras with user "admin" and a non-ASCII password,
// whose idle flows stay silent unless a test says otherwise.
inline dvrsim::DeviceState Device(int channels = 4, const char* api = "7.43") {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.password = "p\xC3\xA4ss";
    s.live.statusIntervalMs = 3600 * 1000;
    return s;
}

inline std::unique_ptr<dvrsim::DvrServer> StartDevice(const dvrsim::DeviceState& state) {
    auto dvr = std::make_unique<dvrsim::DvrServer>(state);
    EXPECT_TRUE(dvr->Start());
    return dvr;
}

// A stream object on the given clock, connected to the device.
inline platform::ComPtr<RemoteMonitorStream> MakeStream(platform::Clock& clock, const dvrsim::DvrServer* dvr,
                                                        tovik::RemoteMonitorStreamTimings timings = {}) {
    auto stream = platform::MakeComObject<RemoteMonitorStream>(clock, timings);
    EXPECT_TRUE(stream);
    if (stream && dvr) {
        EXPECT_EQ(stream->ConnectTo("127.0.0.1", std::to_string(dvr->Port()), "admin", "p\xC3\xA4ss"), S_OK);
    }
    return stream;
}

// A device and a stream object on the test's clock, connected to it, with a
// sink.
class StreamFixture : public ::testing::Test {
protected:
    void Open(const dvrsim::DeviceState& state) {
        dvr = StartDevice(state);
        stream = MakeStream(clock, dvr.get());
        sink = AdviseSink(static_cast<IRemoteMonitorStream*>(stream.get()));
    }
    bool WaitReady() {
        return WaitFor([&] { return sink->Has({"OnStatusInfo", RMMSG_I_DATALINK_SUCCEEDED}); });
    }
    STREAM_STATE State() {
        STREAM_STATE s = STREAM_STATE_FAILED;
        EXPECT_EQ(stream->get_StreamState(&s), S_OK);
        return s;
    }

    platform::ManualClock clock;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemoteMonitorStream> stream;
    platform::ComPtr<Sink> sink;
};

}  // namespace stream_test
