/*
 * Drives the voice call dialog by clicking its buttons while a real call object talks to a
 * simulated voice server over loopback. Sound goes through a fake backend and time through a
 * manual clock, so the call duration does not depend on real seconds. The connection itself
 * proceeds asynchronously, so states that depend on the server are polled with WaitFor, while the
 * effects of a stop click are checked at once. One separate test covers the mapping from call
 * state to captions without a dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <unistd.h>

#include "VoiceServer.h"
#include "platform/sound/FakeSoundBackend.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"
#include "support/ModalDialogs.h"
#include "support/WaitFor.h"
#include "tovik/voice/CVoiceCall.h"

using namespace std::chrono_literals;
using velmora::test::WaitFor;

namespace {

// Stands in for modal message boxes, which would otherwise block the click that raises them; each
// is kept as "caption: text".
class BoxRecorder final : public velmora::test::ModalDialogs {
public:
    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    int Answer(QDialog&) override { return 0; }
    std::vector<std::string> boxes;
};

class VoiceCallForm : public ::testing::Test {
protected:
    // The backend is installed and given an input device before any form exists, since a call
    // started without an input ends in an error box.
    VoiceCallForm() : sound(clock), voice([] { return std::make_pair(std::string("op"), std::string("pw")); }) {
        platform::sound::InstallBackend(&sound);
        sound.SetInputs({{0, "microphone"}});
        EXPECT_TRUE(voice.Start(address, 9456)) << address;
    }
    // The form goes first because its call may still use the server and the sound backend; the
    // backend is uninstalled last, before the member it points to is destroyed.
    ~VoiceCallForm() override {
        form.reset();
        voice.Stop();
        platform::sound::InstallBackend(nullptr);
    }

    // The dialog over a real call object; it connects to the fixed port of
    // the simulator's voice server on the test's own loopback address.
    void Open(const std::string& password = "pw") {
        form = std::make_unique<TFORM_VoiceCall>(nullptr, "Front Gate", address, "op", password,
                                                 qenodvr::CreateVoiceCall, clock);
    }
    VOICECALL_STATE State() {
        // Starts as the error state, so a getter that leaves it untouched cannot pass for a
        // stopped or running call.
        VOICECALL_STATE s = VOICECALL_STATE_ERROR;
        form->VoiceCall()->get_State(&s);
        return s;
    }
    std::string Button() { return form->BTN_Start->text().toStdString(); }
    std::string StateText() { return form->LABEL_State->text().toStdString(); }

    // An address of this process alone, so parallel tests never share 9456.
    static std::string OwnLoopbackAddress() {
        // Spreads the low 22 bits of the process id over three octets. Process 12345 gives 0, 192
        // and (57 << 2) | 1 = 229, so 127.0.192.229. The last octet is odd and at most 253, so it
        // is never 0 or 255.
        const unsigned pid = unsigned(getpid());
        return "127." + std::to_string((pid >> 14) & 255) + "." + std::to_string((pid >> 6) & 255) + "." +
               std::to_string(((pid & 63) << 2) | 1);
    }

    // Declaration order matters: the address is ready before the server starts on it, and the
    // clock exists before the sound backend that takes it.
    const std::string address = OwnLoopbackAddress();
    platform::ManualClock clock;
    platform::sound::FakeSoundBackend sound;
    dvrsim::VoiceServer voice;
    std::unique_ptr<TFORM_VoiceCall> form;
};

}  // namespace

TEST(VoiceCallDisplay, FollowsTheCallState) {
    using D = qenodvr::VoiceCallDisplay::Duration;
    struct Case {
        long state;
        const char* button;
        const char* label;
        D duration;
    } cases[] = {{0, "IDS_7", "IDS_2", D::kStop},      {1, "IDS_2", "IDS_3", D::kUnchanged},
                 {2, "IDS_2", "IDS_4", D::kUnchanged}, {3, "IDS_2", "IDS_4", D::kUnchanged},
                 {4, "IDS_2", "IDS_6", D::kStart},     {5, "IDS_2", "IDS_0", D::kUnchanged}};
    for (const Case& c : cases) {
        const auto d = qenodvr::DisplayForVoiceState(c.state);
        EXPECT_STREQ(d.button, c.button) << c.state;
        EXPECT_STREQ(d.state, c.label) << c.state;
        EXPECT_EQ(d.duration, c.duration) << c.state;
    }
    EXPECT_EQ(qenodvr::FormatCallDuration(75), "00:01:15");
    // Hours run on past a day: 93661 seconds are 26 hours, 1 minute and 1 second.
    EXPECT_EQ(qenodvr::FormatCallDuration(3600 * 26 + 61), "26:01:01");
    EXPECT_EQ(qenodvr::FormatCallDuration(0), "00:00:00");
}

TEST_F(VoiceCallForm, ShowsTheCallAndItsDuration) {
    Open();
    EXPECT_EQ(form->windowTitle().toStdString(), "Front Gate");
    EXPECT_EQ(StateText(), "Disconnected");
    EXPECT_TRUE(form->LABEL_DurationTime->isHidden());
    EXPECT_TRUE(voice.Calls().empty()) << "nothing connects before Start";

    form->BTN_Start->click();
    EXPECT_EQ(Button(), "Stop");
    ASSERT_TRUE(WaitFor([&] { return State() == VOICECALL_STATE_RUNNING; }));
    EXPECT_EQ(StateText(), "Connected");
    EXPECT_FALSE(form->LABEL_DurationTime->isHidden());
    EXPECT_EQ(voice.Calls().at(0).user, "op");

    // Time moves in single seconds with events processed between them, so the dialog can update
    // along the way; the wait afterwards allows for a display that lags behind the clock.
    for (int s = 0; s < 75; ++s) {
        clock.Advance(1s);
        QApplication::processEvents();
    }
    ASSERT_TRUE(WaitFor([&] { return form->LABEL_DurationTime->text() == "00:01:15"; }, 5s))
        << form->LABEL_DurationTime->text().toStdString();

    form->BTN_Start->click();  // Stop
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    EXPECT_EQ(Button(), "Start");
    EXPECT_EQ(StateText(), "Stop");
    EXPECT_TRUE(form->LABEL_DurationTime->isHidden());
    EXPECT_FALSE(form->DurationTimerEnabled());
}

TEST_F(VoiceCallForm, StopWhileConnectingAndErrorsShowOnTheButton) {
    // Holding back the server's hello keeps the call in its waiting state long enough to press
    // Stop there.
    voice.HoldHello(true);
    Open();
    form->BTN_Start->click();
    ASSERT_TRUE(WaitFor([&] { return State() == VOICECALL_STATE_WAITING_HELLO; }));
    EXPECT_EQ(StateText(), "Waitng");
    form->BTN_Start->click();
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    EXPECT_EQ(Button(), "Start");

    // A refused login ends in the stop state; a lost stream in the error
    // state, where the button still reads Stop and stops the call.
    voice.HoldHello(false);
    form->BTN_Start->click();
    ASSERT_TRUE(WaitFor([&] { return State() == VOICECALL_STATE_RUNNING; }));
    ASSERT_TRUE(voice.SendRaw({6, 0, 2, 0}));
    ASSERT_TRUE(WaitFor([&] { return State() == VOICECALL_STATE_ERROR; }));
    EXPECT_EQ(StateText(), "Error");
    EXPECT_EQ(Button(), "Stop");
    EXPECT_FALSE(form->LABEL_DurationTime->isHidden()) << "the duration stays until the stop";
    form->BTN_Start->click();
    EXPECT_EQ(Button(), "Start");
}

TEST_F(VoiceCallForm, ClosingDuringACallStopsIt) {
    Open();
    form->show();
    form->BTN_Start->click();
    ASSERT_TRUE(WaitFor([&] { return State() == VOICECALL_STATE_RUNNING; }));
    form->BTN_Exit->click();
    EXPECT_FALSE(form->isVisible());
    // Closing hides the form but the fixture still owns it, so its call object can be asked for
    // the state.
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    // The server notices the closed connection on its own time, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return voice.OpenConnections() == 0; }));
    EXPECT_TRUE(voice.Calls().at(0).clientClosed);
}

TEST_F(VoiceCallForm, ACallThatCannotStartShowsTheBox) {
    BoxRecorder boxes;
    // Replaces the microphone set up by the fixture with an empty device list.
    sound.SetInputs({});
    Open();
    form->BTN_Start->click();
    EXPECT_EQ(boxes.boxes,
              (std::vector<std::string>{"Error: Audio input device not found / Audio output device not found"}));
    EXPECT_EQ(State(), VOICECALL_STATE_STOP);
    // The ampersand is Qt's mnemonic mark, which text() returns as it is; after a stopped call the
    // caption is the plain "Start".
    EXPECT_EQ(Button(), "&Start");
}
