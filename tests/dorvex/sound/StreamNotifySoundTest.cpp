#include <gtest/gtest.h>

#include "dorvex/sound/CStreamNotifySound.h"
#include "platform/sound/FakeSoundBackend.h"

#include <deque>
#include <thread>

using namespace std::chrono_literals;
using platform::ManualClock;
using platform::sound::FakeSoundBackend;

namespace {

VQ5_WAVE_FORMAT Mono(uint32_t rate) {
    VQ5_WAVE_FORMAT f;
    f.formatTag = 1;
    f.channels = 1;
    f.samplesPerSec = rate;
    return f;
}

// A client like the playback stream: fills what the ring allows from its
// queue and marks the last chunk; remembers what happened and when.
class Client : public IDSoundCB {
public:
    Client(CStreamNotifySound& sound, ManualClock& clock) : sound_(sound), clock_(clock) {}

    void Queue(std::vector<char> chunk) {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(std::move(chunk));
    }
    void SetAutoFill(bool on) { autoFill_ = on; }

    void OnFillChunk() override {
        std::lock_guard<std::mutex> hold(lock_);
        ++fills;
        threads.push_back(std::this_thread::get_id());
        if (!autoFill_) return;
        // At most two chunks a call, as the playback stream does, so the ring
        // is never written past the cursor.
        for (int n = 0; n < 2 && sound_.check_if_put_the_chunk() && !ended; ++n) {
            if (!queue_.empty()) {
                std::vector<char> c = std::move(queue_.front());
                queue_.pop_front();
                const bool last = queue_.empty();
                sound_.filled_with_one_chunk(c.data(), int(c.size()), last ? 2 : 3);
                if (last) lastDataWritten = clock_.Now();
            } else {
                sound_.filled_with_one_chunk(nullptr, 0, 2);
            }
        }
    }
    void OnPlayEnd() override {
        ended = true;
        endAt = clock_.Now();
        sound_.Stop();
    }

    std::mutex lock_;
    int fills = 0;
    std::vector<std::thread::id> threads;
    bool ended = false;
    platform::Clock::TimePoint lastDataWritten{};
    platform::Clock::TimePoint endAt{};

private:
    CStreamNotifySound& sound_;
    ManualClock& clock_;
    std::deque<std::vector<char>> queue_;
    bool autoFill_ = false;
};

class StreamNotifySound : public ::testing::Test {
protected:
    StreamNotifySound() : fake(clock) { platform::sound::InstallBackend(&fake); }
    ~StreamNotifySound() override { platform::sound::InstallBackend(nullptr); }

    // Moves time and lets the notification thread finish what that woke.
    void Step(platform::Clock::Duration d, CStreamNotifySound& s) {
        clock.Advance(d);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!s.notifier_idle() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        ASSERT_TRUE(s.notifier_idle());
    }
    int Fills(Client& c) {
        std::lock_guard<std::mutex> hold(c.lock_);
        return c.fills;
    }

    ManualClock clock;
    FakeSoundBackend fake;
};

}  // namespace

TEST_F(StreamNotifySound, RingGeometryFollowsTheRate) {
    struct Case {
        uint32_t rate, chunk;
    } cases[] = {{8000, 3000}, {11025, 4134}, {44100, 16536}, {16000, 6000}};
    for (const Case& c : cases) {
        CStreamNotifySound s;
        const auto f = Mono(c.rate);
        ASSERT_EQ(s.init(&f, nullptr), S_OK);
        EXPECT_EQ(s.get_notify_size(), c.chunk) << c.rate;
        EXPECT_EQ(s.get_total_buffer_size(), c.chunk * 16) << c.rate;
    }
    CStreamNotifySound bad;
    EXPECT_EQ(bad.init(nullptr, nullptr), E_POINTER);
    const auto zero = Mono(0);
    EXPECT_EQ(bad.init(&zero, nullptr), E_INVALIDARG);
    EXPECT_EQ(bad.Play(0, 1, 0, -1, 0), CStreamNotifySound::kResultNoBuffer);
    EXPECT_EQ(bad.Stop(), CStreamNotifySound::kResultNoBuffer);
    EXPECT_EQ(bad.filled_with_one_chunk(nullptr, 0, 3), CStreamNotifySound::kResultNoBuffer);
}

TEST_F(StreamNotifySound, PlayAsksOnlyAnIdleSoundForDataOnTheCallersThread) {
    CStreamNotifySound s;
    Client client(s, clock);
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    s.RegisterCB(&client);
    EXPECT_EQ(s.Play(0, 1, 0, -1, 0), 0);
    ASSERT_EQ(Fills(client), 1);
    EXPECT_EQ(client.threads[0], std::this_thread::get_id());
    EXPECT_EQ(s.IsSoundPlaying(), 1);
    EXPECT_EQ(s.Play(0, 1, 0, -1, 0), CStreamNotifySound::kResultAlreadyPlaying);
    EXPECT_EQ(s.Pause(), 0);
    EXPECT_EQ(s.state(), CStreamNotifySound::kStatePaused);
    EXPECT_EQ(s.Play(0, 1, 0, -1, 0), 0);
    EXPECT_EQ(Fills(client), 1);
    EXPECT_EQ(fake.OutputsOpened(), 2);
    EXPECT_EQ(fake.LastOutputFormat().sampleRate, 8000);

    // Another frequency reopens the output at that rate.
    s.Pause();
    EXPECT_EQ(s.Play(0, 1, 0, 11025, 0), 0);
    EXPECT_EQ(fake.LastOutputFormat().sampleRate, 11025);
    EXPECT_EQ(s.output_rate(), 11025);
}

TEST_F(StreamNotifySound, ChunkEndsWakeTheClientAndBoundariesCoalesce) {
    CStreamNotifySound s;
    Client client(s, clock);
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    s.RegisterCB(&client);
    s.Play(0, 1, 0, -1, 0);
    ASSERT_EQ(Fills(client), 1);
    // 3000-byte chunks, pulled 500 bytes (31.25 ms) at a time.
    Step(5 * 31250us, s);
    EXPECT_EQ(s.play_cursor(), 2500u);
    EXPECT_EQ(Fills(client), 1);
    Step(31250us, s);  // the cursor passes byte 2999
    EXPECT_EQ(s.play_cursor(), 3000u);
    EXPECT_EQ(Fills(client), 2);
    EXPECT_NE(client.threads[1], std::this_thread::get_id());
    // Chunk ends passed while the client is busy leave one call pending,
    // however many there were.
    {
        std::lock_guard<std::mutex> busy(client.lock_);
        clock.Advance(3 * 187500us);
    }
    Step(0s, s);
    EXPECT_GE(Fills(client), 3);
    EXPECT_LE(Fills(client), 4);
    // Looping: the cursor comes round again.
    Step(12 * 187500us, s);
    EXPECT_EQ(s.play_cursor(), 0u);
}

TEST_F(StreamNotifySound, SpaceAndPermissionFollowTheCursor) {
    CStreamNotifySound s;
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    for (int i = 0; i < 2; ++i) s.filled_with_one_chunk(nullptr, 0, 3);  // write position in chunk 2
    s.Play(0, 1, 0, -1, 0);
    EXPECT_TRUE(s.check_if_put_the_chunk());  // cursor 0
    Step(5 * 187500us, s);                     // cursor in chunk 5
    EXPECT_EQ(s.get_space(), 3u * 3000);

    CStreamNotifySound t;
    t.init(&f, nullptr);
    for (int i = 0; i < 5; ++i) t.filled_with_one_chunk(nullptr, 0, 3);  // write position 15000
    t.Play(0, 1, 0, -1, 0);
    Step(2 * 187500us, t);  // cursor 6000, chunk 2
    EXPECT_EQ(t.get_space(), 13u * 3000);
    EXPECT_TRUE(t.check_if_put_the_chunk());
    Step(3 * 187500us, t);  // cursor exactly at the write position
    EXPECT_EQ(t.play_cursor(), 15000u);
    EXPECT_TRUE(t.check_if_put_the_chunk());
    Step(31250us, t);  // 500 bytes into it
    EXPECT_FALSE(t.check_if_put_the_chunk());
    Step(5 * 31250us, t);  // at the chunk's end + 0: still inside the permitted range's top
    EXPECT_EQ(t.play_cursor(), 18000u);
    EXPECT_FALSE(t.check_if_put_the_chunk());
    Step(31250us, t);
    EXPECT_TRUE(t.check_if_put_the_chunk());
}

TEST_F(StreamNotifySound, LastChunkIsPaddedAndTheEndComesOnThe17thRequest) {
    CStreamNotifySound s;
    Client client(s, clock);
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    s.RegisterCB(&client);
    std::vector<char> data(1000, 0x11);
    EXPECT_EQ(s.filled_with_one_chunk(data.data(), 1000, 2), 1);
    EXPECT_EQ(s.state(), CStreamNotifySound::kStateLastWritten);
    int requests = 0;  // after the last data chunk
    while (!client.ended && requests < 40) {
        s.filled_with_one_chunk(nullptr, 0, 2);
        ++requests;
    }
    EXPECT_EQ(requests, 17);
    EXPECT_TRUE(s.ended());
    EXPECT_EQ(s.Play(0, 1, 0, -1, 0), 0);
    EXPECT_EQ(s.IsSoundPlaying(), 0);
    EXPECT_EQ(fake.OutputsOpened(), 0);
    s.init(&f, nullptr);
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(s.Play(0, 1, 0, -1, 0), 0);
    EXPECT_EQ(s.IsSoundPlaying(), 1);
}

TEST_F(StreamNotifySound, PlaysTheDataThenSilenceAndEndsThreeSecondsAfterItWithoutADevice) {
    fake.SetOutput(false);  // the silent output takes the sound
    CStreamNotifySound s;
    Client client(s, clock);
    client.SetAutoFill(true);
    // Enough data for the writes to run a whole ring ahead of the cursor.
    for (int i = 0; i < 60; ++i) client.Queue(std::vector<char>(i == 59 ? 1000 : 3000, char(i + 1)));
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    s.RegisterCB(&client);
    s.Play(0, 1, 0, -1, 0);
    while (!client.ended) Step(31250us, s);
    // The ring's 16 chunks after the last data was written, by which time
    // the output has played it.
    const auto waited = client.endAt - client.lastDataWritten;
    EXPECT_GE(waited, 3s - 2 * 187500us);
    EXPECT_LE(waited, 3s + 187500us);
    EXPECT_EQ(s.state(), CStreamNotifySound::kStateIdle);
}

TEST_F(StreamNotifySound, TheOutputTakesTheRingInOrderAndPadsTheLastChunk) {
    CStreamNotifySound s;
    const auto f = Mono(8000);
    s.init(&f, nullptr);
    std::vector<char> a(3000, 0x21), b(1000, 0x42);
    s.filled_with_one_chunk(a.data(), 3000, 3);
    s.filled_with_one_chunk(b.data(), 1000, 2);
    s.Play(0, 0, 0, -1, 0);  // once, not looping
    Step(3s, s);
    const auto played = fake.TakePlayed();
    ASSERT_GE(played.size(), 6000u);
    for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(played[i], 0x21);
    for (std::size_t i = 3000; i < 4000; ++i) ASSERT_EQ(played[i], 0x42);
    for (std::size_t i = 4000; i < played.size(); ++i) ASSERT_EQ(played[i], 0);
    EXPECT_EQ(s.IsSoundPlaying(), 0);  // the end of the ring ends a play without looping
}
