/*
 * Drives a voice call against a simulated DVR on the loopback address, with a fake sound backend
 * in place of real devices. Received packets go through the call into the fake output, and
 * captured sound goes the other way to the server, where both directions can be read back as
 * bytes. Sound time moves only when a test advances the manual clock, while network traffic is
 * awaited in real time by polling. State changes are collected by an event sink, so tests can
 * check the path a call took as well as where it ended.
 */
#include <gtest/gtest.h>

#include "LoopbackPort.h"
#include "VoiceServer.h"
#include "platform/ErrorInfo.h"
#include "platform/sound/FakeSoundBackend.h"
#include "support/HeldNames.h"
#include "support/LateRelease.h"
#include "support/WaitFor.h"
#include "tovik/voice/CVoiceCall.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using velmora::test::WaitFor;

using dvrsim::VoiceServer;

namespace {

// Keeps each change as "old>new" in numbers: 0 stopped, 1 connecting, 2 waiting for the hello, 3
// waiting to be accepted, 4 running, 5 error.
class StateSink : public platform::ComObject<StateSink, _IVoiceCallEvents> {
public:
    HRESULT OnStateChanged(VOICECALL_STATE OldState, VOICECALL_STATE NewState) override {
        changes.push_back(std::to_string(OldState) + ">" + std::to_string(NewState));
        return S_OK;
    }
    std::vector<std::string> changes;
};

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class VoiceCallTest : public ::testing::Test {
protected:
    // The sound backend runs on the fixture's clock, so the clock must be declared before it. The
    // server accepts only the login given here.
    VoiceCallTest() : sound(clock), voice([] { return std::make_pair(std::string("admin"), std::string("s3cret")); }) {
        platform::sound::InstallBackend(&sound);
        sound.SetInputs({{0, "line in"}, {1, "microphone"}}, {0});  // the first refuses
        // Port 0 lets the system choose a free port; tests ask voice.Port() for it.
        EXPECT_TRUE(voice.Start("127.0.0.1", 0));
        call = platform::MakeComObject<CVoiceCall>();
        sink = platform::MakeComObject<StateSink>();
        DWORD cookie = 0;
        // The sink is attached before any Start, so the first change, 0>1, is recorded too.
        EXPECT_EQ(platform::AdviseSink(static_cast<IVoiceCall*>(call.get()), DIID__IVoiceCallEvents, sink.get(), &cookie),
                  S_OK);
    }
    ~VoiceCallTest() override {
        // The call goes first, while the server and the sound devices it may still use exist. The
        // backend is uninstalled before the sound member is destroyed.
        call = nullptr;
        voice.Stop();
        platform::sound::InstallBackend(nullptr);
    }

    VOICECALL_STATE State() {
        VOICECALL_STATE s;
        call->get_State(&s);
        return s;
    }
    bool WaitState(VOICECALL_STATE s) { return WaitFor([&] { return State() == s; }); }

    // Connects with the given password and waits for the call to run.
    void StartCall(const std::string& password = "s3cret") {
        ASSERT_EQ(call->ConnecTo("127.0.0.1", voice.Port(), "admin", password), S_OK);
        long success = 0;
        ASSERT_EQ(call->Start(&success), S_OK);
        EXPECT_EQ(success, 1);
        EXPECT_EQ(State(), VOICECALL_STATE_CONNECTING);
    }
    std::vector<VoiceServer::Call> Calls() { return voice.Calls(); }
    // Lets the fake output take `time` of sound, running the call's events.
    void Play(std::chrono::milliseconds time) {
        for (auto t = 0ms; t < time; t += 10ms) {
            clock.Advance(10ms);
            QCoreApplication::processEvents();
        }
    }

    platform::ManualClock clock;
    platform::sound::FakeSoundBackend sound;
    dvrsim::VoiceServer voice;
    platform::ComPtr<CVoiceCall> call;
    platform::ComPtr<StateSink> sink;
};

}  // namespace

TEST_F(VoiceCallTest, RunsThroughItsStatesAndCarriesSoundBothWaysByteForByte) {
    voice.SetTone(5);
    StartCall();
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    EXPECT_EQ(sink->changes, (std::vector<std::string>{"0>1", "1>2", "2>3", "3>4"}));
    EXPECT_EQ(sound.OpenedInputDevice(), 1) << "the first input that opens";
    EXPECT_EQ(sound.LastInputFormat(), (platform::sound::StreamFormat{8000, 1, platform::sound::SampleType::kUint8}));
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].user, "admin");
    EXPECT_TRUE(Calls()[0].accepted);

    // DVR to operator: five tone packets play in order, then silence.
    ASSERT_TRUE(WaitFor([&] { return Calls()[0].sent.size() == 5 && call->PlayingBuffers() == 5; }));
    Play(1000ms);
    const auto played = sound.TakePlayed();
    const auto tone = Concat(Calls()[0].sent);
    ASSERT_GE(played.size(), tone.size());
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + long(tone.size())), tone);
    // 0x80 is the middle of unsigned 8-bit samples, which is silence.
    for (std::size_t i = tone.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0x80);
    // Every buffer must come back to the pool of sixteen once its sound has played.
    ASSERT_TRUE(WaitFor([&] { return call->FreeBuffers() == 16; }));

    // Operator to DVR: each captured 100 ms is one packet.
    std::vector<uint8_t> a(800), b(800);
    for (int i = 0; i < 800; ++i) a[std::size_t(i)] = uint8_t(i), b[std::size_t(i)] = uint8_t(255 - i % 200);
    ASSERT_TRUE(sound.Capture(a));
    ASSERT_TRUE(sound.Capture(b));
    ASSERT_TRUE(WaitFor([&] { return Calls()[0].received.size() == 2; }));
    EXPECT_EQ(Calls()[0].received[0], a);
    EXPECT_EQ(Calls()[0].received[1], b);

    ASSERT_EQ(call->Stop(), S_OK);
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    EXPECT_EQ(sink->changes.back(), "4>0");
    // Capture reports whether an open input took the sound, so false shows that Stop closed the
    // device.
    EXPECT_FALSE(sound.Capture(a)) << "the capture device is closed";
    EXPECT_EQ(sound.OpenOutputs(), 0);
    ASSERT_TRUE(WaitFor([&] { return voice.OpenConnections() == 0; }));
}

TEST_F(VoiceCallTest, AudioLoopSendsEveryReceivedPacketBackBesideTheMicrophone) {
    voice.SetTone(6, 20ms);
    // Any value other than 0 switches the loop on and reads back as 1.
    ASSERT_EQ(call->put_AudioLoop(7), S_OK);
    long loop = 0;
    call->get_AudioLoop(&loop);
    EXPECT_EQ(loop, 1);
    StartCall();
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    std::vector<uint8_t> mic(800, 0x42);
    sound.Capture(mic);
    // Six looped packets and one from the microphone make seven.
    ASSERT_TRUE(WaitFor([&] { return Calls()[0].sent.size() == 6 && Calls()[0].received.size() == 7; }));
    auto received = Calls()[0].received;
    const auto sent = Calls()[0].sent;
    // The microphone's packet may arrive anywhere among the looped ones. It is taken out by its
    // content, and the rest must equal what the DVR sent, in order.
    auto micAt = std::find(received.begin(), received.end(), mic);
    ASSERT_NE(micAt, received.end());
    received.erase(micAt);
    EXPECT_EQ(received, sent);
    EXPECT_EQ(call->PlayingBuffers(), 0) << "looped sound is not played";
}

TEST_F(VoiceCallTest, SoundArrivingWhileAllSixteenBuffersPlayIsDropped) {
    // Twenty packets come while the clock stands still. No buffer is freed, so sixteen are kept
    // and the last four are dropped.
    voice.SetTone(20, 10ms);
    StartCall();
    ASSERT_TRUE(WaitFor([&] { return Calls().size() == 1 && Calls()[0].sent.size() == 20; }));
    ASSERT_TRUE(WaitFor([&] { return call->PlayingBuffers() == 16; }));
    // Give the last packets time to arrive and be dropped.
    ASSERT_TRUE(WaitFor([&] { return !WaitFor([&] { return call->PlayingBuffers() != 16; }, 200ms); }));
    EXPECT_EQ(call->FreeBuffers(), 0);
    Play(2500ms);
    const auto played = sound.TakePlayed();
    const auto sent = Calls()[0].sent;
    const auto first16 = Concat(std::vector<std::vector<uint8_t>>(sent.begin(), sent.begin() + 16));
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + long(first16.size())), first16);
    for (std::size_t i = first16.size(); i < played.size(); ++i) ASSERT_EQ(played[i], 0x80);
}

TEST_F(VoiceCallTest, ADvrThatStopsReadingKeepsOnlyTheNewestSecondsWaitingAndTheCallGoesOn) {
    voice.SetTone(0);
    StartCall();
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    // 100 ms of sound whose first two bytes number it.
    auto sound100ms = [](int n) {
        std::vector<uint8_t> samples(800, 0x80);
        samples[0] = uint8_t(n);
        samples[1] = uint8_t(n >> 8);
        return samples;
    };
    auto numberOf = [](const std::vector<uint8_t>& samples) { return samples[0] | samples[1] << 8; };
    int captured = 0;
    auto capture = [&] {
        ASSERT_TRUE(sound.Capture(sound100ms(captured++)));
        QCoreApplication::processEvents();
    };

    // The DVR stops reading: once the connection holds what it can, sound
    // waits in the call, and a minute more of it leaves no more waiting
    // than the limit.
    voice.HoldReading(true);
    while (call->QueuedSendBytes() == 0 && captured < 20000) capture();
    ASSERT_GT(call->QueuedSendBytes(), 0u);
    // The call keeps the socket's own buffer small: what the connection
    // holds (with the DVR's side) is seconds of sound, not minutes.
    EXPECT_LT(captured, 100);
    // The number of the first packet of the minute, used at the end to tell that minute's packets
    // from earlier ones.
    const int heldFrom = captured;
    std::size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        capture();
        // Measured after every capture, so a short rise above the limit would be caught, not just
        // the amount left at the end.
        most = std::max(most, call->QueuedSendBytes());
    }
    EXPECT_LE(most, CVoiceCall::kSendLimitBytes);
    EXPECT_EQ(State(), VOICECALL_STATE_RUNNING);

    // It reads again: the newest sound comes, then what is captured now.
    voice.HoldReading(false);
    const int newest = captured - 1;
    auto arrived = [&](int n) {
        return WaitFor([&] {
            // The list is copied once, so the check for empty and the read of the last packet see
            // the same data. No sound is captured during the wait, so the newest packet stays
            // last.
            const auto received = Calls()[0].received;
            return !received.empty() && numberOf(received.back()) == n;
        });
    };
    ASSERT_TRUE(arrived(newest));
    capture();
    ASSERT_TRUE(arrived(captured - 1));
    EXPECT_EQ(call->QueuedSendBytes(), 0u);
    EXPECT_EQ(State(), VOICECALL_STATE_RUNNING);

    // Every packet came whole and in order; of the held minute, only the
    // newest few seconds beyond what the connection held.
    const auto received = Calls()[0].received;
    int previous = -1, ofTheMinute = 0;
    for (const auto& samples : received) {
        const int n = numberOf(samples);
        // Comparing with a rebuilt packet shows that sound is dropped in whole packets, never cut.
        // Numbers only have to grow, since dropped packets leave gaps.
        ASSERT_EQ(samples, sound100ms(n));
        ASSERT_GT(n, previous);
        previous = n;
        ofTheMinute += n >= heldFrom ? 1 : 0;
    }
    // Fewer than the 600 captured shows that old sound really was dropped.
    EXPECT_LT(ofTheMinute, 600);
}

// A refusal comes after the hello and leads to the stopped state, not to the error state, so a new
// call needs no Stop first.
TEST_F(VoiceCallTest, ARefusedLoginEndsTheCall) {
    StartCall("wrong");
    ASSERT_TRUE(WaitState(VOICECALL_STATE_STOP));
    EXPECT_EQ(sink->changes, (std::vector<std::string>{"0>1", "1>2", "2>3", "3>0"}));
    EXPECT_TRUE(Calls()[0].refused);
    EXPECT_EQ(sound.OpenOutputs(), 0);
}

TEST_F(VoiceCallTest, NothingListeningEndsInError) {
    ASSERT_EQ(call->ConnecTo("127.0.0.1", dvrsim::UnusedLoopbackPort(), "admin", "s3cret"), S_OK);
    long success = 0;
    // Start succeeds even though nobody listens; the failed connection is reported later through
    // the state.
    ASSERT_EQ(call->Start(&success), S_OK);
    EXPECT_EQ(success, 1);
    ASSERT_TRUE(WaitState(VOICECALL_STATE_ERROR));
    EXPECT_EQ(sink->changes, (std::vector<std::string>{"0>1", "1>5"}));
    // An error needs a Stop before anything else.
    EXPECT_EQ(call->Start(&success), E_FAIL);
    EXPECT_EQ(call->ConnecTo("127.0.0.1", 1, "a", "b"), E_FAIL);
    call->Stop();
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
}

// A DVR named by a host name whose lookup is slow: the caller's thread never
// waits for the resolver, and a Stop meanwhile ends the call at once.
TEST_F(VoiceCallTest, AHostNameIsLookedUpWithoutHoldingTheCaller) {
    // Names answer when let go: by the test, or after 20 s by a LateRelease
    // when a step waited for them.
    velmora::test::HeldNames names("dvr.test", "127.0.0.1");
    struct Case {
        const char* name;
        const char* host;
        bool stopWhileLookingUp;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {"a name that answers", "dvr.test", false, {"0>1", "1>2", "2>3", "3>4"}},
        {"a name nobody knows", "nobody.test", false, {"0>1", "1>5"}},
        {"a Stop during the lookup", "dvr.test", true, {"0>1", "1>0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round lets the names go, so they must be held again before the next one.
        names.Hold();
        sink->changes.clear();
        ASSERT_EQ(call->ConnecTo(c.host, voice.Port(), "admin", "s3cret"), S_OK);
        long success = 0;
        // If Start waited for the lookup, it could return only after this late release had fired.
        // That turns a hang into a failed check.
        velmora::test::LateRelease late(names.LetGoLater());
        ASSERT_EQ(call->Start(&success), S_OK);
        EXPECT_FALSE(late.Fired()) << "Start waited for the name";
        EXPECT_EQ(success, 1);
        EXPECT_EQ(State(), VOICECALL_STATE_CONNECTING);
        if (c.stopWhileLookingUp) {
            ASSERT_EQ(call->Stop(), S_OK);
            EXPECT_FALSE(late.Done()) << "Stop waited for the name";
            names.LetGo();
            // Gives the answer that comes after the Stop a chance to arrive. It must not bring the
            // call back to life, which the state check below confirms.
            QCoreApplication::processEvents();
        } else {
            EXPECT_FALSE(late.Done());
            names.LetGo();
            ASSERT_TRUE(WaitState(c.changes.back() == "3>4" ? VOICECALL_STATE_RUNNING : VOICECALL_STATE_ERROR));
            call->Stop();
        }
        // The Stop that ends the first two rounds adds a change of its own, so only as many
        // changes as the case lists are compared. The minimum keeps the range valid when fewer
        // were recorded.
        EXPECT_EQ(std::vector<std::string>(sink->changes.begin(),
                                           sink->changes.begin() + long(std::min(sink->changes.size(), c.changes.size()))),
                  c.changes);
        EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    }
    // Accounts for all three rounds: the unknown name and the stopped lookup never led to a
    // connection.
    EXPECT_EQ(Calls().size(), 1u) << "only the name that answered reached the DVR";
}

// A close by the other side counts as a normal end: the call goes to stopped, not to error.
TEST_F(VoiceCallTest, TheDvrClosingARunningCallStopsIt) {
    StartCall();
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    ASSERT_TRUE(voice.CloseCall());
    ASSERT_TRUE(WaitState(VOICECALL_STATE_STOP));
    EXPECT_EQ(sink->changes.back(), "4>0");
}

TEST_F(VoiceCallTest, MalformedAndUnexpectedPackets) {
    // A held hello keeps the call waiting; a hello of length 10 is collected
    // whole and dropped; the real one then goes on.
    voice.HoldHello(true);
    voice.HoldAcceptance(true);
    voice.SetTone(0);
    StartCall();
    ASSERT_TRUE(WaitState(VOICECALL_STATE_WAITING_HELLO));
    ASSERT_TRUE(WaitFor([&] { return voice.OpenConnections() == 1; }));
    // A packet starts with its type and its length, two bytes each, low byte first, and the length
    // includes these four. Here that is type 0 and length 10, so six bytes follow.
    ASSERT_TRUE(voice.SendRaw({0, 0, 10, 0, 1, 2, 3, 4, 5, 6}));
    // A wait that is meant to run out: the state must not change for 300 ms.
    EXPECT_FALSE(WaitFor([&] { return State() != VOICECALL_STATE_WAITING_HELLO; }, 300ms));
    voice.HoldHello(false);
    ASSERT_TRUE(WaitState(VOICECALL_STATE_WAITING_ACCEPTED));
    // A second hello is ignored; so is audio before acceptance.
    ASSERT_TRUE(voice.SendHello());
    ASSERT_TRUE(voice.SendRaw({6, 0, 6, 0, 9, 9}));
    EXPECT_FALSE(WaitFor([&] { return State() != VOICECALL_STATE_WAITING_ACCEPTED; }, 300ms));
    EXPECT_EQ(Calls()[0].received.size(), 0u);
    voice.HoldAcceptance(false);
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    // Audio sent before acceptance must be dropped, not kept and played once the call runs.
    EXPECT_EQ(call->PlayingBuffers(), 0);

    // An audio packet sent byte by byte is played whole, once.
    ASSERT_TRUE(voice.SendSplit([] {
        // The length 0x0324 is 804: four bytes of header and 800 of sound.
        std::vector<uint8_t> p{6, 0, 0x24, 3};
        const auto tone = VoiceServer::Tone(1000);
        p.insert(p.end(), tone.begin(), tone.end());
        return p;
    }()));
    // The long limit leaves time for all 804 bytes to travel one at a time.
    ASSERT_TRUE(WaitFor([&] { return call->PlayingBuffers() == 1; }, 60s));
    Play(200ms);
    const auto played = sound.TakePlayed();
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + 800), VoiceServer::Tone(1000));

    // A length below the header's own is a protocol error.
    ASSERT_TRUE(voice.SendRaw({6, 0, 2, 0}));
    ASSERT_TRUE(WaitState(VOICECALL_STATE_ERROR));
    EXPECT_EQ(sink->changes.back(), "4>5");
}

TEST_F(VoiceCallTest, TargetPortAndDevices) {
    long port = 0;
    call->get_DefaultHostPort(&port);
    EXPECT_EQ(port, 9456);
    StartCall();
    call->get_DefaultHostPort(&port);
    // The default port does not follow the target: StartCall connected to the server's own port,
    // and 9456 still reads back.
    EXPECT_EQ(port, 9456);
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    EXPECT_EQ(call->ConnecTo("10.1.1.1", 9000, "x", "y"), E_FAIL);
    // Starts at 5 so that the 0 below shows that a refused Start writes its answer. The running
    // call is left as it was.
    long success = 5;
    EXPECT_EQ(call->Start(&success), E_FAIL);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(State(), VOICECALL_STATE_RUNNING);
    call->Stop();
    // The target kept: the next call reaches the same server.
    call->Start(&success);
    ASSERT_TRUE(WaitState(VOICECALL_STATE_RUNNING));
    EXPECT_EQ(Calls().size(), 2u);
    call->Stop();

    // Each case takes away one thing a call needs. Start must then fail at once, without a state
    // change, and leave the reason in the error information.
    struct Case {
        const char* name;
        std::vector<platform::sound::InputDevice> inputs;
        std::set<int> refusing;
        bool output;
        const char* error;
    } cases[] = {{"no input", {}, {}, true, "Audio input device not found"},
                 {"every input refuses", {{0, "a"}, {3, "b"}}, {0, 3}, true, "Audio input device not found"},
                 {"no output", {{0, "a"}}, {}, false, "Audio output device not found"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sound.SetInputs(c.inputs, c.refusing);
        sound.SetOutput(c.output);
        const auto before = sink->changes.size();
        EXPECT_EQ(call->Start(&success), E_FAIL);
        EXPECT_EQ(success, 0);
        EXPECT_EQ(State(), VOICECALL_STATE_STOP);
        EXPECT_EQ(sink->changes.size(), before);
        auto info = platform::GetErrorInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.error);
        EXPECT_EQ(info->source, "Tovik.VoiceCall");
        // In the last case the input could be opened but no output exists, so this also checks
        // that no input is left open.
        EXPECT_EQ(sound.OpenedInputDevice(), -1);
    }
}

// Stands outside the fixture so that no fake sound is installed. With a null backend the machine's
// own devices are used, and the test is skipped where one can capture.
TEST(VoiceCallMachine, WithoutSoundDevicesTheCallCannotStart) {
    platform::sound::InstallBackend(nullptr);
    if (!platform::sound::CurrentBackend().InputDevices().empty()) GTEST_SKIP() << "this machine has a capture device";
    auto call = platform::MakeComObject<CVoiceCall>();
    call->ConnecTo("127.0.0.1", dvrsim::UnusedLoopbackPort(), "admin", "admin");
    long success = 1;
    EXPECT_EQ(call->Start(&success), E_FAIL);
    EXPECT_EQ(success, 0);
    auto info = platform::GetErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "Audio input device not found");
}
