/*
 * Runs the camera-control worker against a simulated DVR and compares the requests the device
 * received with the calls made. Commands and status questions are queued on the worker, and their
 * results come back through the OnStatus and OnCommandDone callbacks. Since the calls return
 * before the device has answered, the tests wait on a condition before they look at results. The
 * last test holds a request open at the device to fill the queue and to destroy the worker in the
 * middle of a request.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <vector>

#include "DvrServer.h"
#include "qenodvr-client/libqenodvr/CPtzWorker.h"
#include "support/WaitFor.h"
#include "tovik/typelib/RemoteTypes.h"

using namespace std::chrono_literals;
using velmora::test::WaitFor;

namespace {

class PtzWorker : public ::testing::Test {
protected:
    // Camera 3 has no PTZ and camera 1 has 12 presets; the tests rely on these two differences.
    // The assertion stops a test early if the simulator can't start.
    void SetUp() override {
        dvrsim::DeviceState state;
        state.channels = 4;
        state.cameras.resize(4);
        state.cameras[3].ptz.present = false;
        state.cameras[1].ptz.presetCount = 12;
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
    }
    // The 5 is the DVR's number in the caller's terms. It isn't part of the request query and is
    // expected back unchanged in the status answer.
    qenodvr::PtzTarget Camera(int camera) const { return {5, camera, "127.0.0.1", dvr->Port(), "admin", "admin"}; }
    // What the device was asked, authentication challenges left out.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const dvrsim::JournalEntry& e : dvr->Requests("/qaxil/misc/ptz")) {
            if (e.status != 401) out.push_back(e.query);
        }
        return out;
    }
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

TEST_F(PtzWorker, SendsEachButtonsCommandWithItsSpeedInClickOrder) {
    qenodvr::CPtzWorker worker;
    std::vector<qenodvr::PtzStatusAnswer> answers;
    std::vector<qenodvr::PtzCommandResult> done;
    worker.OnStatus = [&](const qenodvr::PtzStatusAnswer& a) { answers.push_back(a); };
    worker.OnCommandDone = [&](const qenodvr::PtzCommandResult& r) { done.push_back(r); };

    // The preset count comes with the status, as when a camera is enlarged.
    worker.QueryStatus(Camera(1));
    // The loop relies on the button tags being consecutive: from up to autopan stop they make the
    // 12 commands awaited below.
    for (int tag = qenodvr::kPtzUp; tag <= qenodvr::kPtzAutoPanStop; ++tag) {
        // As fast as the operator's clicks can come: never more than the
        // worker keeps waiting.
        ASSERT_TRUE(WaitFor([&] { return worker.Waiting() < qenodvr::CPtzWorker::kMaxWaiting; }));
        // The last argument is sent as arg0 for every button. For the preset button it is the
        // preset's number, here 7, and for the others it is 10.
        EXPECT_TRUE(worker.Command(Camera(1), tag, tag == qenodvr::kPtzPreset ? 7 : 10));
    }
    ASSERT_TRUE(WaitFor([&] { return done.size() == 12; }));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].dvr, 5);
    EXPECT_EQ(answers[0].camera, 1);
    EXPECT_TRUE(answers[0].ptz);
    EXPECT_EQ(answers[0].presets, 12);

    const std::vector<std::string> expected = {
        "channel=1&command=status&arg0=",
        "channel=1&command=up&arg0=10",
        "channel=1&command=down&arg0=10",
        "channel=1&command=left&arg0=10",
        "channel=1&command=right&arg0=10",
        "channel=1&command=zoom-in&arg0=10",
        "channel=1&command=zoom-out&arg0=10",
        "channel=1&command=focus-near&arg0=10",
        "channel=1&command=focus-far&arg0=10",
        "channel=1&command=auto-focus&arg0=10",
        "channel=1&command=preset&arg0=7",
        "channel=1&command=autopan-start&arg0=10",
        "channel=1&command=autopan-stop&arg0=10",
    };
    // One status question and 12 commands make 13 requests. Comparing the whole list checks order,
    // spelling and arguments at once.
    EXPECT_EQ(Asked(), expected);
    for (const auto& r : done) EXPECT_EQ(r.status, RMINFO_UPDATE_OK) << r.tag;
}

// Three requests for three different cameras are queued back to back. Each must go out with the
// channel it was queued with, not that of the latest call.
TEST_F(PtzWorker, AnswersForACameraWithoutPtzAndKeepsEachClicksCamera) {
    qenodvr::CPtzWorker worker;
    std::vector<qenodvr::PtzStatusAnswer> answers;
    worker.OnStatus = [&](const qenodvr::PtzStatusAnswer& a) { answers.push_back(a); };
    int done = 0;
    worker.OnCommandDone = [&](const qenodvr::PtzCommandResult&) { ++done; };
    worker.QueryStatus(Camera(3));
    worker.Command(Camera(0), qenodvr::kPtzLeft, 3);
    worker.Command(Camera(2), qenodvr::kPtzRight, 4);
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 1 && done == 2; }));
    EXPECT_FALSE(answers[0].ptz);
    EXPECT_EQ(answers[0].camera, 3);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"channel=3&command=status&arg0=", "channel=0&command=left&arg0=3",
                                                 "channel=2&command=right&arg0=4"}));
}

TEST_F(PtzWorker, KeepsAtMostEightWaitingAndLetsGoWithoutWaitingForTheDvr) {
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/misc/ptz";
    hold.hold = true;
    dvr->AddFault(hold);
    // A request time-out far beyond the test's: only an abort ends the held
    // command.
    auto worker = std::make_unique<qenodvr::CPtzWorker>(100000);
    ASSERT_TRUE(worker->Command(Camera(0), qenodvr::kPtzUp, 5));
    // Both conditions are needed: the first command must have left the queue and be held at the
    // device. If it were still waiting, it would take one of the eight places and only seven of
    // the ten commands below would be accepted.
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1 && worker->Waiting() == 0; }));
    int accepted = 0;
    for (int i = 0; i < 10; ++i) accepted += worker->Command(Camera(0), qenodvr::kPtzDown, 5) ? 1 : 0;
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(worker->Waiting(), 8u);
    // A question still goes in, replacing one that waits.
    worker->QueryStatus(Camera(0));
    worker->QueryStatus(Camera(1));
    // Eight commands and one question make nine: the question is not counted against the limit of
    // eight, and the second one took the place of the first.
    EXPECT_EQ(worker->Waiting(), 9u);
    EXPECT_TRUE(worker->Busy());
    // Destroying the worker has to abort the held request and drop the nine entries still waiting,
    // so the device has seen just the first command.
    worker.reset();
    EXPECT_EQ(Asked().size(), 1u);
}

}  // namespace
