/*
 * Checks the DO dialog at three depths: the duration filter as a plain function, the form on
 * devices whose RecordingStream notes each call, and the form on a started device connected to a
 * simulated DVR. The tests that follow a button's running time give the form a ManualClock, so a
 * time ends only when the test advances that clock and then lets the event loop run. Widgets are
 * reached through Rows() or by object name, so the row order and the names are both part of what
 * is held fixed here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "DvrServer.h"
#include "RecordingStream.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"
#include "support/WaitFor.h"
#include "tovik/live/stream/RemoteMonitorStream.h"

using namespace std::chrono_literals;
using device_test::RecordingStream;
using velmora::test::WaitFor;

namespace {

// The stream and the output count are set directly and the device is never started, so no
// connection and no background read takes part. The caller keeps ownership: the forms get raw
// pointers, so the device has to be declared before the form that uses it.
std::unique_ptr<CDvrDevice> DeviceWithOutputs(const std::string& host, int outputs) {
    DEVICEINFO info;
    info.host = host;
    auto device = std::make_unique<CDvrDevice>(info);
    device->stream = platform::MakeComObject<RecordingStream>();
    device->doCount = outputs;
    return device;
}

std::vector<std::string> Captions(const TFORM_DoControl& form) {
    std::vector<std::string> out;
    for (QLabel* label : form.Rows().labels) out.push_back(label->text().toStdString());
    return out;
}

// One pass is not enough when handling an event queues another, hence three. It does not wait for
// other threads; whatever depends on an answer from the DVR uses WaitFor instead.
void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

TEST(DoDurationFilter, KeepsDigitsWithinTheRange) {
    // A removed non-digit sends the caret to the end: "12x5" gives "125", and "x", with no digit
    // left, gives the least value "5". Correcting the number alone does not: "5000" is cut to
    // "3600" and "0007" becomes "7". The twenty nines exceed even a 64-bit integer and must still
    // end at 3600. Empty text and "3" are left as they are, since a user passes through both while
    // typing a longer number.
    struct Case {
        const char* typed;
        const char* text;
        bool caretToEnd;
    } cases[] = {{"12x5", "125", true}, {"x", "5", true},     {"5000", "3600", false}, {"3600", "3600", false},
                 {"0007", "7", false},  {"10", "10", false},  {"99999999999999999999", "3600", false},
                 {"", "", false},       {"3", "3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const qenodvr::DurationText out = qenodvr::FilterDurationText(c.typed);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.caretToEnd, c.caretToEnd);
    }
}

TEST(DoControlForm, RowsFollowTheChosenDvrsOutputs) {
    auto four = DeviceWithOutputs("10.0.0.4", 4);
    auto none = DeviceWithOutputs("10.0.0.5", 0);
    platform::ManualClock clock;
    TFORM_DoControl form(nullptr, {four.get(), none.get()}, clock);
    form.show();
    EXPECT_EQ(form.windowTitle(), "DO Control");
    EXPECT_EQ(form.COMBOBOX_DvrList->currentText(), "10.0.0.4");
    EXPECT_EQ(Captions(form), (std::vector<std::string>{"DO 1", "DO 2", "DO 3", "DO 4"}));
    // Object names count from 1 but the tag holds the output number counted from 0, so BitBtn_2
    // carries tag 1.
    QPushButton* second = form.findChild<QPushButton*>("BitBtn_2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), "Trigger");
    EXPECT_EQ(second->property("tag").toInt(), 1);
    EXPECT_EQ(form.findChild<TCSpinEdit*>("SpinEdit_3")->text(), "10");
    EXPECT_EQ(form.findChild<QLabel*>("DO_4")->y() - form.findChild<QLabel*>("DO_3")->y(), 30);

    // Choosing the other DVR rebuilds the rows inside this call; no event loop runs before the
    // checks.
    form.COMBOBOX_DvrList->setCurrentIndex(1);
    EXPECT_TRUE(form.Rows().labels.empty()) << "only the header";
    EXPECT_FALSE(form.LABEL_Name->isHidden());
    // findChild also finds hidden children and those still awaiting deletion, so a null result
    // shows that the old row has left the form's object tree.
    EXPECT_EQ(form.findChild<QPushButton*>("BitBtn_1"), nullptr);

    TFORM_DoControl empty(nullptr, {}, clock);
    empty.show();
    EXPECT_EQ(empty.COMBOBOX_DvrList->count(), 0);
    EXPECT_TRUE(empty.Rows().buttons.empty());
}

TEST(DoControlForm, TheDurationEditFiltersWhatIsTyped) {
    auto device = DeviceWithOutputs("10.0.0.4", 1);
    TFORM_DoControl form(nullptr, {device.get()});
    form.show();
    TCSpinEdit* edit = form.Rows().durations.at(0);
    // A row starts with "10", which would otherwise stay in front of the typed keys.
    edit->clear();
    // The keys arrive one by one and the filter runs in between: "1", "12", then "12x" is cut back
    // to "12", and the 5 must land behind it. A caret left elsewhere would give a different
    // number.
    QTest::keyClicks(edit, "12x5");
    EXPECT_EQ(edit->text(), "125");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // With the text selected, the first key replaces "125"; the value passes 3600 only at the
    // fourth key.
    edit->selectAll();
    QTest::keyClicks(edit, "5000");
    EXPECT_EQ(edit->text(), "3600");

    // Cleared, and below five: the edit sets the least when it loses the
    // focus.
    edit->clear();
    EXPECT_EQ(edit->text(), "");
    // The event is sent by hand so that the check does not depend on the test window really
    // holding the keyboard focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(edit->text(), "5");
    // Text set by code stays "3" without a loss of focus, so Value() has to apply the lower limit
    // itself.
    edit->setText("3");
    EXPECT_EQ(edit->Value(), 5) << "a trigger never sends less";
}

// Output 0 starts at 0 s for 5 s and output 2 starts at 2 s for 8 s, so they are due at 5 s and 10
// s. At 5 s only the first may end, which one timer shared by all rows would get wrong.
TEST(DoControlForm, EachOutputKeepsItsOwnTimeAndADvrChangeEndsThemAll) {
    auto first = DeviceWithOutputs("10.0.0.4", 4);
    auto second = DeviceWithOutputs("10.0.0.5", 2);
    platform::ManualClock clock;
    TFORM_DoControl form(nullptr, {first.get(), second.get()}, clock);
    form.show();
    form.Rows().durations[0]->setText("5");
    form.Rows().durations[2]->setText("8");
    form.Rows().buttons[0]->click();
    clock.Advance(2s);
    Settle();
    form.Rows().buttons[2]->click();
    // The cast holds because DeviceWithOutputs puts a RecordingStream into each device.
    auto* stream = static_cast<RecordingStream*>(first->stream.get());
    EXPECT_TRUE(stream->Called("DOInfo(0,5)"));
    EXPECT_TRUE(stream->Called("DOInfo(2,8)"));
    EXPECT_EQ(form.RunningTimers(), (std::vector<int>{0, 2}));

    clock.Advance(3s);
    Settle();
    EXPECT_TRUE(form.Rows().buttons[0]->isEnabled()) << "five seconds are over";
    EXPECT_FALSE(form.Rows().buttons[2]->isEnabled());
    EXPECT_EQ(form.RunningTimers(), (std::vector<int>{2}));

    form.COMBOBOX_DvrList->setCurrentIndex(1);
    EXPECT_TRUE(form.RunningTimers().empty());
    for (QPushButton* b : form.Rows().buttons) EXPECT_TRUE(b->isEnabled());
    form.COMBOBOX_DvrList->setCurrentIndex(0);
    for (QPushButton* b : form.Rows().buttons) EXPECT_TRUE(b->isEnabled()) << "nothing runs on after the change";
    // This moves the clock to 15 s, past the 10 s at which output 2 was due, so a timer that
    // survived the change would show up here.
    clock.Advance(10s);
    Settle();
    EXPECT_EQ(stream->CountOf("DOInfo("), 2u) << "nothing is sent again";
}

// The dialog, the device and tovik's live stream against a simulated DVR:
// the trigger reaches the DVR, which raises the output in its live status
// for the duration sent.
TEST(DoControlForm, ATriggerRaisesTheDvrsOutputForItsDuration) {
    dvrsim::DeviceState state;
    state.channels = 4;
    state.dido = {{4, 4}};
    dvrsim::DvrServer dvr(state);
    ASSERT_TRUE(dvr.Start());
    DEVICEINFO info;
    info.name = "Gate";
    info.host = "127.0.0.1";
    info.port = dvr.Port();
    info.user = "admin";
    info.password = "admin";
    info.pollingDuration = 10;
    // Three times run independently: this clock for the stream, which is never advanced, the
    // form's clock below, and the DVR's pulses, moved by AdvancePulses. The button and the real
    // output therefore end separately.
    platform::ManualClock streamClock;
    CDvrDevice device(info, [&](IRemoteMonitorStream** out) {
        // detach() gives the reference to the caller through the out pointer; otherwise the ComPtr
        // would release the stream on return.
        auto stream = platform::MakeComObject<RemoteMonitorStream>(streamClock);
        *out = stream.detach();
        return S_OK;
    });
    bool ready = false;
    std::vector<int32_t> doStatus;
    struct Watcher {
        bool* ready;
        std::vector<int32_t>* status;
        void Info(CDvrDevice*, int32_t code, int32_t) { *ready |= code == RMMSG_I_DATALINK_SUCCEEDED; }
        void Status(CDvrDevice*, int32_t code, int32_t, int32_t) { status->push_back(code); }
    } watcher{&ready, &doStatus};
    device.AddStatusInfoHandler(qenodvr::Bind(&watcher, &Watcher::Info));
    device.AddDOStatusInfoHandler(qenodvr::Bind(&watcher, &Watcher::Status));
    device.Start();
    // The link and the output count come from separate work and can finish in either order. The
    // form needs both: the count for its rows, the link for the trigger.
    ASSERT_TRUE(WaitFor([&] { return ready && !device.ReadingDOCount(); }));
    ASSERT_EQ(device.GetDOCount(), 4);
    // Only the low 16 bits of Dido are compared. Output number 1, the second row, is bit 1 there
    // and so reads 0x2.
    auto outputs = [&] {
        DEVICE_STATUS s{};
        device.stream->DeviceStatusGet(&s);
        return s.Dido & 0xFFFFu;
    };

    platform::ManualClock clock;
    TFORM_DoControl form(nullptr, {&device}, clock);
    form.show();
    ASSERT_EQ(form.Rows().buttons.size(), 4u);
    form.Rows().buttons[1]->click();
    ASSERT_TRUE(WaitFor([&] { return !dvr.Requests("/qaxil/device/do").empty(); }));
    const std::string query = dvr.Requests("/qaxil/device/do").front().query;
    EXPECT_NE(query.find("do=1&duration-sec=10"), std::string::npos) << query;
    EXPECT_TRUE(WaitFor([&] { return outputs() == 0x2u; })) << "output 2 on in the live status";
    EXPECT_TRUE(WaitFor([&] { return !doStatus.empty(); }));

    // The row still has its initial ten seconds, so 9999 ms must leave the button grey and one
    // more millisecond must free it.
    clock.Advance(9999ms);
    Settle();
    EXPECT_FALSE(form.Rows().buttons[1]->isEnabled()) << "grey for the ten seconds";
    clock.Advance(1ms);
    Settle();
    EXPECT_TRUE(form.Rows().buttons[1]->isEnabled());

    dvr.Live().AdvancePulses(10s);
    EXPECT_TRUE(WaitFor([&] { return outputs() == 0u; })) << "the DVR ends the output by itself";
    // The handlers point to the watcher and its two variables, which are declared after the device
    // and so go before it. The session is ended while they still exist.
    device.Stop();
    dvr.Stop();
}
