/*
 * Polls a simulated DVR through TFRAME_DvrSnapshot and checks what the frame requests, hands over,
 * paints and reports. The fixture owns the simulator, a manual clock and the frame, whose
 * callbacks record into fixture members that the tests read. The usual order is Make, then
 * Connect, whose SetServer raises OnLoad and so starts polling, then Tick, which advances the
 * clock one interval and waits for OnShow. Network traffic runs in real time even when the clock
 * stands still, so replies are awaited with WaitFor. Faults given to the simulator refuse, hold,
 * cut or slow its replies.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "DvrServer.h"
#include "LiveVideo.h"
#include "platform/Clock.h"
#include "qenodvr-client/libqenodvr/SnapshotFetch.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using velmora::test::WaitFor;

namespace {

// The marks of a cut picture; the simulator draws them at the scale of its
// video size, which the cut keeps.
dvrsim::FrameMarks MarksOf(const QImage& picture, int videoWidth, int videoHeight) {
    // One byte a pixel with no padding between rows, which is why the picture's width also serves
    // as the row stride below. The cast to size_t comes first so that the product is not computed
    // in int.
    std::vector<uint8_t> luma(std::size_t(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) luma[std::size_t(y) * picture.width() + x] = uint8_t(qGray(picture.pixel(x, y)));
    }
    dvrsim::FrameMarks marks{-1, -1};
    // The video size gives the scale of the marks, the last width the stride of the buffer. Marks
    // that cannot be read come back as -1, which matches no camera or counter expected in these
    // tests.
    if (!dvrsim::ReadFrameMarks(luma.data(), videoWidth, videoHeight, picture.width(), marks)) return {-1, -1};
    return marks;
}

class SnapshotFrame : public ::testing::Test {
protected:
    void SetUp() override {
        dvrsim::DeviceState state;
        state.channels = 4;
        state.live.videoWidth = 704;
        state.live.videoHeight = 480;
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
    }
    // The callbacks capture the fixture and write to members declared after the frame, which would
    // be destroyed before it. Dropping the frame here keeps those members alive for as long as it
    // can call back.
    void TearDown() override { frame.reset(); }

    // A frame that starts when it is told its server, as the main window's
    // preview does.
    void Make(platform::Clock& on) {
        // The frame gets no parent, so the unique_ptr is its one owner.
        frame = std::make_unique<TFRAME_DvrSnapshot>(nullptr, on);
        // OnLoad runs inside SetServer, so the frame is already started when Connect returns.
        frame->OnLoad = [this](QObject*, int ret) {
            loads.push_back(ret);
            frame->Start();
        };
        frame->OnError = [this](QObject*, int ret) { errors.push_back(ret); };
        frame->OnShow = [this](QObject*) { ++shows; };
        // The deep copy keeps the recorded picture independent of the buffer the frame passed in.
        frame->OnReceiveImage = [this](QObject*, const QImage& picture) { received.push_back(picture.copy()); };
    }
    void Connect(const std::string& password = "admin", int port = 0) {
        // A port of 0 stands for the simulator's own port, which is known after SetUp has started
        // it.
        frame->SetServer("127.0.0.1", port ? port : dvr->Port(), "admin", password);
    }
    // One more refresh tick on the manual clock, and its end.
    bool Tick() {
        // The count is taken before the clock moves, so an OnShow raised during Advance itself is
        // not missed.
        const int before = shows;
        clock.Advance(std::chrono::milliseconds(frame->Interval()));
        return WaitFor([&] { return shows > before; });
    }

    // The requests the device answered, the challenges of HTTP
    // authentication left out.
    std::vector<dvrsim::JournalEntry> Fetches() const {
        std::vector<dvrsim::JournalEntry> out;
        for (dvrsim::JournalEntry& e : dvr->Requests()) {
            if (e.status != 401) out.push_back(std::move(e));
        }
        return out;
    }

    // Declared first and therefore destroyed last: the frame is built with a reference to this
    // clock.
    platform::ManualClock clock;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TFRAME_DvrSnapshot> frame;
    std::vector<int> loads;
    std::vector<int> errors;
    std::vector<QImage> received;
    int shows = 0;
};

TEST_F(SnapshotFrame, HandsOverANewPictureOfTheCameraEveryTickAndNeverPaints) {
    Make(clock);
    // With SelfPaint off the pictures go to OnReceiveImage; the default paints them on the frame.
    frame->SelfPaint = false;
    frame->show();
    Connect();
    ASSERT_TRUE(frame->SetChannel(2));
    EXPECT_EQ(loads, std::vector<int>{0});

    // The first fetch comes one interval after Start.
    clock.Advance(999ms);
    // Pending events get a chance to run first, otherwise a request already due could go
    // unnoticed.
    QApplication::processEvents();
    EXPECT_TRUE(dvr->Requests().empty());
    clock.Advance(1ms);
    ASSERT_TRUE(WaitFor([&] { return shows == 1; }));
    ASSERT_TRUE(Tick());

    ASSERT_EQ(received.size(), 2u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].size(), QSize(320, 240));
        const dvrsim::FrameMarks marks = MarksOf(received[i], 704, 480);
        EXPECT_EQ(marks.camera, 2);
        // The counters 0 and 1 prove that the second tick brought a new picture and not the first
        // one again.
        EXPECT_EQ(marks.counter, static_cast<int>(i));
    }
    EXPECT_EQ(frame->PicturesPainted(), 0);
    EXPECT_EQ(frame->LastResult(), 0);
    EXPECT_EQ(frame->LastStatus(), 200);
    const auto requests = Fetches();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/qaxil/misc/channel-snapshot");
    EXPECT_EQ(requests[0].query, "channel=2");
    EXPECT_EQ(requests[0].Header("User-Agent"), "DVRSnapshot /1.2");
}

TEST_F(SnapshotFrame, AsksForTheCameraControlInCameraMode) {
    Make(clock);
    frame->SelfPaint = false;
    // Camera mode uses another path and names the channel in the camera parameter instead of
    // channel.
    frame->CameraMode = true;
    Connect();
    frame->SetChannel(1);
    ASSERT_TRUE(Tick());
    const auto requests = Fetches();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/qaxil/device/camera");
    EXPECT_EQ(requests[0].query, "camera=1&control=snapshot&resolution=QVGA&quality=75&motion=show");
    EXPECT_EQ(MarksOf(received.at(0), 704, 480).camera, 1);
}

TEST_F(SnapshotFrame, PaintsEachPictureOnceAndKeepsNothing) {
    Make(clock);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    Connect();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(frame->PicturesPainted(), 1);
    EXPECT_TRUE(received.empty());
    // A repaint shows the plain background until the next picture.
    const QImage after = frame->grab().toImage();
    // The grab is itself a repaint, and the painted count below stays at 1 because it finds no
    // picture to draw.
    EXPECT_EQ(after.pixelColor(300, 200), QColor(Qt::black));
    EXPECT_EQ(frame->PicturesPainted(), 1);
}

TEST_F(SnapshotFrame, AWrongPasswordIsReportedAtTheNextSetServer) {
    Make(clock);
    frame->SelfPaint = false;
    // SetServer does not try the password: the first load still reports 0, and the refusal shows
    // at the first fetch.
    Connect("wrong");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(frame->LastResult(), qenodvr::kSnapshotUnauthorized);
    EXPECT_TRUE(received.empty());
    Connect();
    // The 0 belongs to the first Connect. The 9 reports the refused fetch when the second Connect
    // is made, and polling starts again with the right password.
    EXPECT_EQ(loads, (std::vector<int>{0, 9}));
    ASSERT_TRUE(Tick());
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SnapshotFrame, GivesEachRefusalItsResultAndKeepsPolling) {
    // A status of 0 means no fault is set. That row asks for channel 9 of a device with four
    // channels, so the simulator itself answers 404.
    struct Case {
        int status;
        int channel;
        int result;
    } cases[] = {{0, 9, 4}, {403, 0, 5}, {400, 0, 6}, {500, 0, 7}, {503, 0, 7}};
    Make(clock);
    frame->SelfPaint = false;
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A fault left from the row before would otherwise answer this row's request.
        dvr->ClearFaults();
        if (c.status) {
            dvrsim::Fault fault;
            fault.status = c.status;
            dvr->AddFault(fault);
        }
        frame->SetChannel(c.channel);
        ASSERT_TRUE(Tick());
        EXPECT_EQ(frame->LastResult(), c.result);
        EXPECT_EQ(frame->LastStatus(), c.status ? c.status : 404);
        // A refusal must not end the polling, and the next row relies on the timer being armed.
        EXPECT_TRUE(frame->TimerArmed());
    }
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SnapshotFrame, AHeldReplyTimesOutAndPollingGoesOn) {
    Make(clock);
    frame->SelfPaint = false;
    Connect();
    dvrsim::Fault hold;
    hold.hold = true;
    // Held once, so the fetch after the time-out gets a normal reply.
    hold.times = 1;
    dvr->AddFault(hold);
    clock.Advance(1000ms);
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    EXPECT_EQ(shows, 0);
    // The first second brought the tick that sent the request; this one uses up the time allowed
    // for the reply.
    clock.Advance(1000ms);
    ASSERT_TRUE(WaitFor([&] { return shows == 1; }));
    EXPECT_EQ(frame->LastResult(), qenodvr::kSnapshotTimedOut);
    EXPECT_TRUE(frame->TimerArmed());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(frame->LastResult(), 0);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SnapshotFrame, TheWindowKeepsWorkingWhileTheDvrHoldsTheReplyAndClosesWithoutWaiting) {
    Make(clock);
    frame->show();
    Connect();
    dvrsim::Fault hold;
    hold.hold = true;
    dvr->AddFault(hold);
    clock.Advance(1000ms);
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    ASSERT_TRUE(frame->Fetching());

    bool posted = false;
    // The queued call shows that the event loop turns, and the button click that another window
    // still takes input, both while the fetch is open.
    QMetaObject::invokeMethod(qApp, [&] { posted = true; }, Qt::QueuedConnection);
    QPushButton button("Other");
    bool clicked = false;
    QObject::connect(&button, &QPushButton::clicked, [&] { clicked = true; });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return posted && clicked; }));
    // The reply is still held, so the events above were not handled merely because the fetch had
    // ended.
    EXPECT_EQ(dvr->Holding(), 1u);

    // No time passes on the clock: a frame that waited for its fetch would
    // never be gone.
    frame.reset();
    EXPECT_EQ(shows, 0);
}

TEST_F(SnapshotFrame, AStoppedFetchIsDroppedAndPauseResumesWithStart) {
    Make(clock);
    frame->SelfPaint = false;
    Connect();
    dvrsim::Fault hold;
    hold.hold = true;
    hold.times = 1;
    dvr->AddFault(hold);
    clock.Advance(1000ms);
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    frame->Stop();
    EXPECT_FALSE(frame->Active());
    EXPECT_FALSE(frame->Fetching());
    // Stop also lets go of the connection, which the simulator notices a little later on its own
    // side.
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 0; }));
    clock.Advance(5000ms);
    QApplication::processEvents();
    EXPECT_EQ(shows, 0);
    // A dropped fetch leaves no result behind, not even a time-out after five more seconds.
    EXPECT_EQ(frame->LastResult(), 0);

    // Pause keeps the frame active: Start resumes.
    Connect();
    // Connect has started the frame again through OnLoad, so there is an armed timer for Pause to
    // disarm.
    frame->Pause();
    EXPECT_TRUE(frame->Active());
    EXPECT_FALSE(frame->TimerArmed());
    clock.Advance(5000ms);
    QApplication::processEvents();
    EXPECT_EQ(shows, 0);
    frame->Start();
    ASSERT_TRUE(Tick());
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SnapshotFrame, ABodyTooLargeForAPictureIsAnErrorOnce) {
    Make(clock);
    frame->SelfPaint = false;
    Connect();
    dvrsim::Fault huge;
    huge.replaceBody = true;
    // The body is longer than the limit by 100000 bytes; its content does not matter for that.
    huge.body.assign(qenodvr::kSnapshotBodyLimit + 100000, 'x');
    huge.times = 1;
    dvr->AddFault(huge);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(errors, std::vector<int>{2});
    EXPECT_EQ(frame->LastResult(), qenodvr::kSnapshotFailed);
    ASSERT_TRUE(Tick());
    // The list still holds the single error from the fetch before, and the good picture adds none.
    EXPECT_EQ(errors, std::vector<int>{2});
    EXPECT_EQ(received.size(), 1u);
}

// A picture cut short on the way (a DVR that closes early, a proxy that
// drops the end) is no picture: nothing is handed over, nothing reported,
// the previous picture stays and polling goes on.
TEST_F(SnapshotFrame, ACutPictureIsDroppedAndThePreviousOneStays) {
    Make(clock);
    frame->SelfPaint = false;
    Connect();
    ASSERT_TRUE(Tick());
    ASSERT_EQ(received.size(), 1u);

    const std::vector<uint8_t> jpeg = dvrsim::SnapshotJpeg(0, 704, 480, 7);
    dvrsim::Fault cut;
    cut.pathPrefix = "/qaxil/misc/channel-snapshot";
    cut.replaceBody = true;
    // Keeping two thirds leaves the JPEG's start intact, so the body looks like a picture until
    // decoding runs out of data.
    cut.body.assign(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3));
    cut.times = 1;
    dvr->AddFault(cut);
    ASSERT_TRUE(Tick());
    // The transfer itself counts as finished; the picture is rejected at a later step, so the
    // result alone does not tell that one was handed over.
    EXPECT_EQ(frame->LastResult(), qenodvr::kSnapshotFinished);
    EXPECT_EQ(received.size(), 1u) << "a cut picture is not handed over";
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(frame->TimerArmed());

    ASSERT_TRUE(Tick());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(MarksOf(received[1], 704, 480).camera, 0);
}

TEST_F(SnapshotFrame, AClosedPortGivesNoConnection) {
    dvrsim::DvrServer gone{dvrsim::DeviceState{}};
    // Starting and stopping a second server yields a port number that nothing listens on any more.
    ASSERT_TRUE(gone.Start());
    const int port = gone.Port();
    gone.Stop();
    Make(clock);
    frame->SelfPaint = false;
    Connect("admin", port);
    ASSERT_TRUE(Tick());
    EXPECT_EQ(frame->LastResult(), qenodvr::kSnapshotNoConnection);
    // Without a connection there is no HTTP reply, so the status stays 0.
    EXPECT_EQ(frame->LastStatus(), 0);
    EXPECT_TRUE(frame->TimerArmed());
}

// On the real clock: a body slower than the time-out in all, each block in
// time, still completes. The picture's size, not a stopwatch, shows that the
// body took longer than the time-out.
TEST_F(SnapshotFrame, ASlowBodyInBlocksCompletes) {
    dvrsim::Fault slow;
    slow.pathPrefix = "/qaxil/misc/channel-snapshot";
    slow.blockBytes = 512;
    slow.blockPause = 250ms;
    const std::size_t bytes = dvrsim::SnapshotJpeg(0, 704, 480, 0).size();
    // Pauses fall between blocks, so n bytes have (n - 1) / 512 of them. More than 1000 ms takes
    // at least five pauses of 250 ms, which means a picture of 2561 bytes or more.
    ASSERT_GT(((bytes - 1) / 512) * slow.blockPause, 1000ms) << "a picture of " << bytes << " bytes";
    dvr->AddFault(slow);
    Make(platform::SystemClock());
    frame->SelfPaint = false;
    // The order counts: 10 sets a short interval, then 0 switches to single shot and keeps those
    // 10 ms. Both come before Connect, which starts the timer.
    frame->SetInterval(10);
    frame->SetInterval(0);
    Connect();
    ASSERT_TRUE(WaitFor([&] { return shows == 1; }));
    EXPECT_EQ(frame->LastResult(), 0);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(frame->TimerArmed());
}

TEST_F(SnapshotFrame, IntervalsChannelsAndAnInactiveFrame) {
    Make(clock);
    struct Case {
        int set;
        int interval;
        bool singleShot;
    } cases[] = {{5, 10, false}, {400000, 300000, false}, {0, 300000, true}, {10, 10, false},
                 {300000, 300000, false}, {2500, 2500, false}, {0, 2500, true}, {-7, 10, false}};
    // The rows build on one another. Values are held between 10 and 300000, while 0 keeps the
    // interval of the row before and turns on single shot: after 2500 it leaves 2500.
    for (const Case& c : cases) {
        frame->SetInterval(c.set);
        EXPECT_EQ(frame->Interval(), c.interval) << c.set;
        EXPECT_EQ(frame->SingleShot(), c.singleShot) << c.set;
    }
    EXPECT_FALSE(frame->SetChannel(65));
    EXPECT_FALSE(frame->SetChannel(-1));
    // The refused numbers leave the channel as it was; 0 and 64 are the ends of the range.
    EXPECT_EQ(frame->Channel(), 0);
    EXPECT_TRUE(frame->SetChannel(64));

    // An inactive frame fetches nothing, but its ticks still raise OnShow;
    // Pause does nothing to it and Stop only clears the active flag.
    frame->SetInterval(1000);
    frame->Start();
    frame->Pause();
    EXPECT_TRUE(frame->TimerArmed());
    frame->Stop();
    EXPECT_TRUE(frame->TimerArmed());
    // Without a server the tick armed by Start still fires once, and after Stop it is not armed
    // again.
    ASSERT_TRUE(Tick());
    EXPECT_TRUE(dvr->Requests().empty());
    EXPECT_FALSE(frame->TimerArmed());

    // Single shot: exactly one fetch, one interval after Start.
    frame->SetInterval(0);
    Connect();
    ASSERT_TRUE(Tick());
    clock.Advance(10s);
    QApplication::processEvents();
    EXPECT_EQ(Fetches().size(), 1u);
    // One OnShow came from the inactive tick above and one from the single shot; the ten further
    // seconds add none.
    EXPECT_EQ(shows, 2);
}

}  // namespace
