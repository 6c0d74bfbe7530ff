/*
 * Checks the camera tour by moving a fake clock and comparing the exact times of its
 * announcements. Each group cycles through its entries, each with a dwell in seconds, on a timer
 * of its own; the sink notes every announcement with the fake time since the test began. No real
 * time has to pass: Advance moves the clock step by step and runs the event loop after each step,
 * so that due timers fire. Start itself announces at once, before any step.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "tovik/remote/CRemoteSequencer.h"

using namespace std::chrono_literals;

namespace {

// "t=<ms> g<group> d<dvr> c<camera>" of each announcement.
class TourSink : public platform::ComObject<TourSink, _IRemoteSequencerEvents> {
public:
    HRESULT OnSequencerReady(long GroupIndex, long Dvr, long Camera) override {
        heard.push_back("t=" + std::to_string(now()) + " g" + std::to_string(GroupIndex) + " d" + std::to_string(Dvr) +
                        " c" + std::to_string(Camera));
        // Runs after the announcement is noted, so `heard` is complete even if the callback stops
        // the tour or releases it.
        if (onEvent) onEvent();
        return S_OK;
    }
    std::function<long long()> now;
    std::function<void()> onEvent;
    std::vector<std::string> heard;
};

class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        start = clock.Now();
        tour = platform::MakeComObject<CRemoteSequencer>(clock);
        ASSERT_TRUE(tour);
        sink = platform::MakeComObject<TourSink>();
        // Has to be set before the first Start, because calling an empty std::function throws.
        sink->now = [this] {
            return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start).count());
        };
        DWORD cookie = 0;
        ASSERT_EQ(platform::AdviseSink(static_cast<IRemoteSequencer*>(tour.get()), DIID__IRemoteSequencerEvents,
                                       sink.get(), &cookie),
                  S_OK);
    }

    // Moves the fake clock in steps, letting the timers run after each.
    void Advance(std::chrono::milliseconds total, std::chrono::milliseconds step = 1s) {
        // A timer that falls due within a step is seen at the end of that step, so times are exact
        // only for dwells that are multiples of the step. With the default of 1s, Advance(30s)
        // makes 30 turns of the event loop.
        for (auto passed = 0ms; passed < total; passed += step) {
            clock.Advance(step);
            QCoreApplication::processEvents();
        }
    }

    std::vector<std::string> Heard() { return std::exchange(sink->heard, {}); }

    // Declared before the tour, which is created with this clock, so that the clock is destroyed
    // after it.
    platform::ManualClock clock;
    platform::Clock::TimePoint start;
    platform::ComPtr<CRemoteSequencer> tour;
    platform::ComPtr<TourSink> sink;
};

TEST_F(SequencerTest, EachEntryStaysForItsOwnDwellAndTheTourWraps) {
    // The arguments are group, dvr, camera and dwell in seconds.
    ASSERT_EQ(tour->SetSequencerDataByGroup(0, 1, 2, 3), S_OK);
    ASSERT_EQ(tour->SetSequencerDataByGroup(0, 1, 5, 10), S_OK);
    ASSERT_EQ(tour->Start(), S_OK);
    EXPECT_EQ(Heard(), std::vector<std::string>{"t=0 g0 d1 c2"}) << "the first entry is announced by Start";
    Advance(30s);
    // Camera 2 stays 3 s and camera 5 stays 10 s, which gives 0, 3, 13, 16, 26 and 29; the next
    // change would be at 39, past the 30 s.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"t=3000 g0 d1 c5", "t=13000 g0 d1 c2", "t=16000 g0 d1 c5",
                                                 "t=26000 g0 d1 c2", "t=29000 g0 d1 c5"}));
}

TEST_F(SequencerTest, StopKeepsTheGroupsPlaceAndStartResumesThere) {
    tour->SetSequencerDataByGroup(0, 1, 2, 3);
    tour->SetSequencerDataByGroup(0, 1, 5, 10);
    tour->Start();
    Advance(3s);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"t=0 g0 d1 c2", "t=3000 g0 d1 c5"}));
    ASSERT_EQ(tour->Stop(), S_OK);
    Advance(30s);
    EXPECT_TRUE(Heard().empty());
    ASSERT_EQ(tour->Start(), S_OK);
    // The clock stood at 3 s and moved on 30 s while stopped. Camera 2 then gets its full 3 s
    // again, so camera 5 follows at 36 s.
    EXPECT_EQ(Heard(), std::vector<std::string>{"t=33000 g0 d1 c2"}) << "the entry after camera 5, at once";
    Advance(3s);
    EXPECT_EQ(Heard(), std::vector<std::string>{"t=36000 g0 d1 c5"});
}

TEST_F(SequencerTest, GroupsRunOnTheirOwnTimers) {
    // Group 7 is filled first on purpose: the order of announcements follows the group number, not
    // the order of the calls.
    tour->SetSequencerDataByGroup(7, 2, 9, 5);
    tour->SetSequencerDataByGroup(3, 4, 1, 2);
    tour->SetSequencerDataByGroup(3, 4, 6, 2);
    tour->Start();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"t=0 g3 d4 c1", "t=0 g7 d2 c9"})) << "in group order";
    Advance(9s);
    // Group 3 changes every 2 s and group 7 every 5 s. A group with a single entry announces it
    // again each time its dwell ends.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"t=2000 g3 d4 c6", "t=4000 g3 d4 c1", "t=5000 g7 d2 c9",
                                                 "t=6000 g3 d4 c6", "t=8000 g3 d4 c1"}));
}

TEST_F(SequencerTest, EmptyToursAndGroupsOutsideTheSixteen) {
    // Valid groups are 0 to 15, so 16 and -1 lie just outside either end.
    EXPECT_EQ(tour->SetSequencerDataByGroup(16, 1, 1, 1), E_INVALIDARG);
    EXPECT_EQ(tour->SetSequencerDataByGroup(-1, 1, 1, 1), E_INVALIDARG);
    ASSERT_EQ(tour->Start(), S_OK);
    Advance(5s);
    EXPECT_TRUE(Heard().empty());

    // Entries added while the tour runs are announced when their turn comes.
    tour->SetSequencerDataByGroup(15, 3, 3, 1);
    // The tour is already running from the Start above; calling it again gets the group filled
    // since then going, at once at 5 s. The entry added after it needs no further Start.
    tour->Start();
    tour->SetSequencerDataByGroup(15, 3, 4, 1);
    Advance(2s);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"t=5000 g15 d3 c3", "t=6000 g15 d3 c4", "t=7000 g15 d3 c3"}));
}

TEST_F(SequencerTest, AZeroDwellCyclesAtTheShortestTimerPeriod) {
    EXPECT_EQ(CRemoteSequencer::DwellMilliseconds(0), platform::kTimerMinimumMs);
    // A negative dwell goes to the longest period, not the shortest. 3000000 s would be 3000000000
    // ms, which is cut to the same limit.
    EXPECT_EQ(CRemoteSequencer::DwellMilliseconds(-2), platform::kTimerMaximumMs);
    EXPECT_EQ(CRemoteSequencer::DwellMilliseconds(3000000), platform::kTimerMaximumMs);
    EXPECT_EQ(CRemoteSequencer::DwellMilliseconds(7), 7000u);

    tour->SetSequencerDataByGroup(1, 0, 8, 0);
    tour->Start();
    // Each step is one shortest period long, so three steps give three announcements besides the
    // one from Start.
    Advance(std::chrono::milliseconds(3 * platform::kTimerMinimumMs), std::chrono::milliseconds(platform::kTimerMinimumMs));
    EXPECT_EQ(Heard().size(), 4u);
}

TEST_F(SequencerTest, ASinkMayStopTheTourOrReleaseTheObjectInsideTheEvent) {
    tour->SetSequencerDataByGroup(0, 1, 1, 1);
    tour->SetSequencerDataByGroup(1, 1, 2, 1);
    sink->onEvent = [this] { tour->Stop(); };
    tour->Start();
    EXPECT_EQ(Heard(), std::vector<std::string>{"t=0 g0 d1 c1"}) << "group 1 is not stepped once stopped";
    Advance(3s);
    EXPECT_TRUE(Heard().empty());

    sink->onEvent = [this] { tour.reset(); };
    // The callback drops the fixture's reference while Start is still running, so the call goes
    // through a plain pointer. That pointer must not be used once Start has returned.
    CRemoteSequencer* raw = tour.get();
    raw->Start();
    EXPECT_FALSE(tour);
    // No timer of the released object may fire any more while the clock moves on.
    Advance(3s);
}

}  // namespace
