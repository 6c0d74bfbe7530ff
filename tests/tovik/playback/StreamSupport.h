/*
 * Records what a playback stream reports and gives a test step-by-step control of it. Open starts
 * the recorder, builds the stream on the fixture's manual clock and subscribes the sink, so it
 * comes before Connect and the other stream calls. Run and Wait then process Qt events until a
 * condition holds; Run also advances the clock, while Wait leaves it still. Callbacks are kept in
 * one vector in order of arrival, and the fake sound output writes to a log shared with the
 * fixture, so the log can be read after the output is gone.
 */
#pragma once

// A headless container for the playback stream: a sink that records every
// event with the thread it came on, a fake sound output, and a driver that
// moves the stream's manual clock tick by tick while the test thread's
// events run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlaybackSim.h"
#include "dorvex/sound/IDSoundCB.h"
#include "platform/ConnectionPoint.h"
#include "tovik/playback/PlaybackSound.h"
#include "tovik/playback/RemotePlaybackStream.h"

namespace playback_test {

// Each callback is flattened to a name and up to two doubles, so dates, camera numbers and enum
// codes compare and print alike. Arguments a callback lacks stay 0.
struct Event {
    Event(std::string name, double a = 0, double b = 0) : name(std::move(name)), a(a), b(b) {}
    std::string name;
    double a = 0;
    double b = 0;
    std::thread::id thread;
    // The thread is left out, so an expected event built in a test, which carries no thread id,
    // can equal a recorded one.
    bool operator==(const Event& o) const { return name == o.name && a == o.a && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.name << "(" << e.a << ", " << e.b << ")";
}

class Sink : public platform::ComObject<Sink, _IRemotePlaybackStreamEvents> {
public:
    std::vector<Event> events;

    HRESULT OnPlayTimeInfo(DATE t) override { return Add({"OnPlayTimeInfo", t}); }
    HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED s) override { return Add({"OnStatusUpdate", double(s)}); }
    HRESULT OnStateChanged(RMPB_STATE o, RMPB_STATE n) override { return Add({"OnStateChanged", double(o), double(n)}); }
    HRESULT OnFrameReady() override { return Add({"OnFrameReady"}); }
    HRESULT OnErrorInfo(long camera, ORRIN_STATUS s) override { return Add({"OnErrorInfo", double(camera), double(s)}); }

    std::vector<Event> Named(const std::string& name) const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
    std::size_t Count(const std::string& name) const { return Named(name).size(); }
    bool Has(const Event& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    std::vector<Event> States() const { return Named("OnStateChanged"); }

    // Runs on the thread that raised the event, after the event is stored and before the callback
    // returns to the stream.
    std::function<void(const Event&)> onEvent;

private:
    HRESULT Add(Event e) {
        e.thread = std::this_thread::get_id();
        events.push_back(e);
        // The handler gets a reference into `events`, which stops being valid if another event is
        // added and the vector grows.
        if (onEvent) onEvent(events.back());
        return S_OK;
    }
};

inline Event StateChange(RMPB_STATE from, RMPB_STATE to) { return {"OnStateChanged", double(from), double(to)}; }

// A sound output that takes every chunk and tells what it got.
class FakeSound final : public tovik::PlaybackSound {
public:
    struct Log {
        std::vector<std::string> calls;
        std::vector<std::vector<char>> chunks;
        IDSoundCB* client = nullptr;
        bool refuseInit = false;
        bool acceptChunks = true;
        std::uint32_t chunkSize = 3000;
        // Held while `calls` is counted and while `calls` or `chunks` is appended to.
        std::mutex mutex;
        std::size_t Count(const std::string& call) {
            std::lock_guard<std::mutex> lock(mutex);
            return std::size_t(std::count(calls.begin(), calls.end(), call));
        }
    };
    explicit FakeSound(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    ~FakeSound() override { log_->client = nullptr; }
    HRESULT Init(int, int) override {
        Note("Init");
        return log_->refuseInit ? E_FAIL : S_OK;
    }
    void RegisterCB(IDSoundCB* client) override { log_->client = client; }
    std::uint16_t Play(int, std::uint32_t, int, int, int) override {
        Note("Play");
        return 0;
    }
    std::uint16_t Pause() override {
        Note("Pause");
        return 0;
    }
    std::uint16_t Stop() override {
        Note("Stop");
        return 0;
    }
    bool CheckIfPutTheChunk() override { return log_->acceptChunks; }
    std::uint16_t FilledWithOneChunk(const char* data, int length, std::uint16_t) override {
        std::lock_guard<std::mutex> lock(log_->mutex);
        // The bytes are copied, so the log does not depend on how long the caller keeps its
        // buffer.
        log_->chunks.emplace_back(data, data + length);
        return 1;
    }
    std::uint32_t ChunkSize() const override { return log_->chunkSize; }

private:
    void Note(const char* call) {
        std::lock_guard<std::mutex> lock(log_->mutex);
        log_->calls.push_back(call);
    }
    std::shared_ptr<Log> log_;
};

// The stream on a manual clock against a simulated DVR, with a sink.
class StreamFixture : public ::testing::Test {
protected:
    // The ASSERT macros here leave Open alone, not the test that called it; the test goes on with
    // whatever was set up by then.
    void Open(const dvrsim::DeviceState& state, tovik::PlaybackStreamOptions options = {}) {
        dvr = StartRecorder(state);
        ASSERT_TRUE(dvr);
        if (!options.soundFactory) {
            // The factory holds its own reference to the log, so each output it makes writes to
            // the same one. A factory passed in by the test is kept.
            options.soundFactory = [log = sound] { return std::make_unique<FakeSound>(log); };
        }
        stream = platform::MakeComObject<RemotePlaybackStream>(clock, options);
        ASSERT_TRUE(stream);
        sink = platform::MakeComObject<Sink>();
        DWORD cookie = 0;
        ASSERT_EQ(platform::AdviseSink(static_cast<IRemotePlaybackStream*>(stream.get()), DIID__IRemotePlaybackStreamEvents,
                                       sink.get(), &cookie),
                  S_OK);
    }
    HRESULT Connect() { return stream->Connect("127.0.0.1", dvr->Port(), "admin", "admin"); }
    // A failing get_State would read as INIT, the value set beforehand.
    RMPB_STATE State() {
        RMPB_STATE s = RMPB_STATE_INIT;
        stream->get_State(&s);
        return s;
    }
    // Runs the test thread's events, moving the clock one tick at a time,
    // until `done` holds; false after a generous real-time limit.
    bool Run(const std::function<bool()>& done, std::chrono::milliseconds tick = std::chrono::milliseconds(10),
             int limitMs = 30000) {
        // The limit runs on real time, so moving the manual clock does not use it up.
        QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            // Events are processed on both sides of the tick: first those already waiting at the
            // old time, so `done` can hold before the clock moves, then those the advance brought.
            // The short sleep gives other threads real time to work between ticks.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (done()) return true;
            clock.Advance(tick);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Runs the events without moving the clock.
    bool Wait(const std::function<bool()>& done, int limitMs = 30000) {
        QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            // The 5 ms bound brings control back to `done` and the deadline even if events keep
            // arriving.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::yield();
        }
        return true;
    }
    // A refused Connect gives false at once, without spending the time limit in Run.
    bool Connected() { return Connect() == S_OK && Run([&] { return State() == RMPB_STATE_PAUSE; }); }
    static DATE Day(int hour, int minute, int second) {
        platform::DateParts p;
        p.year = kYear;
        p.month = kMonth;
        p.day = kDay;
        p.hour = hour;
        p.minute = minute;
        p.second = second;
        return *platform::PartsToDate(p);
    }

    // Members are destroyed in reverse order, so the fixture lets go of the sink and the stream
    // while the recorder, the sound log and the clock still exist. Keep the clock and the recorder
    // above the stream.
    platform::ManualClock clock;
    std::shared_ptr<FakeSound::Log> sound = std::make_shared<FakeSound::Log>();
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemotePlaybackStream> stream;
    platform::ComPtr<Sink> sink;
};

}  // namespace playback_test
