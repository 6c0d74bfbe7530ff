/*
 * Runs the record list object against a simulated recorder and compares its lists with what the
 * simulator's own store says they should be. Open starts the device, attaches the sink and
 * connects, in that order, so a test finds the list's events from the first status on. A query
 * returns at once and its result arrives later, so a test waits in Outcome before it reads names,
 * sizes and days. The simulator's request journal and faults show how often the device was asked
 * and what the list does when a reply is wrong, missing or held back.
 */
#include <chrono>

#include "RecordedFileBody.h"
#include "RecordingStore.h"
#include "RecordsTestSupport.h"
#include "platform/ComRuntime.h"
#include "support/LateRelease.h"
#include "tovik/playback/TimeMap.h"
#include "tovik/records/QueryRecordList.h"

using namespace records_test;
using namespace std::chrono_literals;

namespace {

// Four parallel columns: the entries at one index describe one file, in the units the list
// reports, KiB for sizes and seconds for play times.
struct Listed {
    std::vector<std::string> names;
    std::vector<long> sizes;
    std::vector<std::string> starts;
    std::vector<long> playTimes;
};

class RecordList : public ::testing::Test {
protected:
    // ASSERT needs a function returning void, and a failed one leaves Open only, not the test that
    // called it.
    void Open(const dvrsim::DeviceState& state = Recorder()) {
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
        ASSERT_EQ(platform::CoCreateInstance(CLSID_QueryRecordList, nullptr, IID_IQueryRecordList, list.put_void()),
                  S_OK);
        // Attached before ConnectTo so that no status is missed; after Open the tests find exactly
        // one entry, INIT.
        sink = Advise<ListSink>(list.get(), DIID__IQueryRecordListEvents);
        ASSERT_EQ(list->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
    }
    // Runs the events until the next outcome after CONNECTING.
    QUERY_LIST_STATUS Outcome() {
        // A query reports CONNECTING inside its call, so the count taken here already includes it.
        // After Open and one query there are two entries, and the third ends the wait.
        const std::size_t before = sink->statuses.size();
        // The second condition covers an outcome that arrived before this call. An older query's
        // outcome can't satisfy it, because the new query's CONNECTING has become the last entry.
        EXPECT_TRUE(WaitFor([&] {
            return sink->statuses.size() > before ||
                   (!sink->statuses.empty() && sink->statuses.back() != QUERY_LIST_CONNECTING &&
                    sink->statuses.back() != QUERY_LIST_INIT);
        }));
        // After a time-out this is still the last status seen, so the caller's comparison fails as
        // well.
        return sink->statuses.back();
    }
    // Uses EXPECT because the function returns a value, which rules out ASSERT.
    Listed Files() {
        Listed l;
        EXPECT_EQ(list->get_RecordList(&l.names, &l.sizes, &l.starts, &l.playTimes), S_OK);
        return l;
    }
    // What the simulator's store says the camera's files of the day are,
    // newest first, as the list should give them.
    Listed Expected(int camera, std::int64_t fromMs, std::int64_t toMs) {
        Listed l;
        std::vector<dvrsim::RecordedFileBody::Plan> plans;
        // Only the plans are collected inside Update, where the device state is at hand; the
        // columns are worked out from them afterwards.
        dvr->Update([&](dvrsim::DeviceState& s) {
            for (const dvrsim::RecordingFile& f : dvrsim::RecordingStore(s).Files(camera)) {
                // Both comparisons are strict, so toMs is exclusive and a file ending exactly at
                // fromMs is left out. The day is fixed to the 9th, which the tests using this ask
                // for.
                if (f.day == 9 && f.StartMs() < toMs && f.EndMs() > fromMs) plans.push_back(dvrsim::RecordedFileBody::PlanFor(s, f));
            }
        });
        // Walks backwards because the store gives a camera's files oldest first.
        for (auto it = plans.rbegin(); it != plans.rend(); ++it) {
            l.names.push_back(it->file.Name());
            // Whole KiB, rounded down: 2047 bytes count as 1.
            l.sizes.push_back(long(dvrsim::RecordedFileBody(*it).Size() / 1024));
            // The store's milliseconds hold the device's wall clock, so formatting them as UTC
            // gives that clock back without a time zone shift.
            l.starts.push_back(*tovik::UtcText(it->file.StartMs() / 1000));
            // Minutes to seconds: a file from minute 58 to 60 plays (60 - 58) * 60 = 120 seconds.
            l.playTimes.push_back((it->file.endMinute - it->file.firstMinute) * 60);
        }
        return l;
    }

    // Members are destroyed in reverse order, so the list is let go while the device is still
    // running.
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<IQueryRecordList> list;
    platform::ComPtr<ListSink> sink;
};

TEST_F(RecordList, ListsTheCamerasFilesOfTheDayNewestFirst) {
    Open();
    EXPECT_EQ(sink->statuses, (std::vector<QUERY_LIST_STATUS>{QUERY_LIST_INIT}));
    // The arguments are the camera, the day as yymmdd, then hour, minute and second of the
    // window's start and of its end.
    ASSERT_EQ(list->QueryList(0, "240309", 0, 0, 0, 23, 59, 59), S_OK);
    EXPECT_EQ(sink->statuses.back(), QUERY_LIST_CONNECTING) << "at once, inside the call";
    ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);
    const Listed got = Files();
    // The query's last second, 23:59:59, belongs to the window, so the exclusive bound for
    // Expected is the following midnight.
    const Listed want = Expected(0, dvrsim::RecordingStore::WallMs(2024, 3, 9, 0, 0, 0),
                                 dvrsim::RecordingStore::WallMs(2024, 3, 10, 0, 0, 0));
    // Keeps the comparisons below from passing on two empty or nearly empty lists.
    ASSERT_GT(got.names.size(), 10u);
    EXPECT_EQ(got.names, want.names);
    EXPECT_EQ(got.sizes, want.sizes);
    EXPECT_EQ(got.starts, want.starts);
    EXPECT_EQ(got.playTimes, want.playTimes);
    // The last recorded minutes of the day come first; starts are the
    // device's clock as it stands.
    EXPECT_EQ(got.names.front(), "c00_20240309_22_58-60");
    EXPECT_EQ(got.starts.front(), "2024-03-09 22:58:00");
    EXPECT_EQ(got.playTimes.front(), 120);
    // Sorted when read backwards means newest first. Comparing text is enough, since every start
    // has the same fixed-width form from year down to second.
    EXPECT_TRUE(std::is_sorted(got.starts.rbegin(), got.starts.rend()));

    const auto sent = Sent(*dvr, "/qaxil/crp/listfile");
    // One entry, because Sent leaves out the try that was answered with the authentication
    // challenge. The camera goes out padded to three digits and the times with dashes.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "cam=000+ymd=240309+from=00-00-00+to=23-59-59");
}

TEST_F(RecordList, AWindowListsTheFilesOverlappingIt) {
    Open();
    ASSERT_EQ(list->QueryList(2, "240309", 8, 31, 0, 8, 45, 30), S_OK);
    ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);
    const Listed got = Files();
    // The window ends with second 45:30, so the exclusive bound is 45:31.
    const Listed want = Expected(2, dvrsim::RecordingStore::WallMs(2024, 3, 9, 8, 31, 0),
                                 dvrsim::RecordingStore::WallMs(2024, 3, 9, 8, 45, 31));
    ASSERT_FALSE(got.names.empty());
    EXPECT_EQ(got.names, want.names);
    // The last entry is the oldest. The file runs from 08:30 to 08:38 and the window starts at
    // 08:31, so they overlap although the file began earlier.
    EXPECT_EQ(got.names.back(), "c02_20240309_08_30-38") << "a file that began before the window's start";
}

TEST_F(RecordList, ArgumentsOutOfRangeAreRefusedAndFireNothing) {
    Open();
    struct Case {
        const char* what;
        long camera;
        const char* day;
        long fh, fm, fs, th, tm, ts;
    };
    // Each row spoils one argument and leaves the others valid, so the refusal can only come from
    // that one. The last day text has six characters like a real one, which shows that length
    // alone isn't the test.
    const Case cases[] = {
        {"toHour 24", 0, "240309", 0, 0, 0, 24, 0, 0},      {"camera 64", 64, "240309", 0, 0, 0, 23, 59, 59},
        {"camera -1", -1, "240309", 0, 0, 0, 23, 59, 59},   {"fromMinute 60", 0, "240309", 0, 60, 0, 23, 59, 59},
        {"toSecond 60", 0, "240309", 0, 0, 0, 23, 59, 60},  {"a negative hour", 0, "240309", -1, 0, 0, 23, 59, 59},
        {"five digits", 0, "24039", 0, 0, 0, 23, 59, 59},   {"a day text to escape", 0, "24&03=", 0, 0, 0, 23, 59, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list->QueryList(c.camera, c.day, c.fh, c.fm, c.fs, c.th, c.tm, c.ts), E_FAIL);
    }
    // Port numbers end at 65535.
    EXPECT_EQ(list->ConnectTo("127.0.0.1", 70000, "admin", kPassword), E_FAIL);
    // Not even CONNECTING may be reported for a refused call, and the journal must hold no request
    // for it.
    EXPECT_EQ(sink->statuses, (std::vector<QUERY_LIST_STATUS>{QUERY_LIST_INIT}));
    EXPECT_TRUE(Sent(*dvr, "/qaxil/crp/listfile").empty());
}

TEST_F(RecordList, ARepliesThatIsNoListEmptiesItAndAFailedRequestKeepsIt) {
    Open();
    ASSERT_EQ(list->QueryList(0, "240309", 22, 0, 0, 22, 59, 59), S_OK);
    ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);
    ASSERT_FALSE(Files().names.empty());

    dvrsim::Fault page;
    page.pathPrefix = "/qaxil/crp/listfile";
    page.status = 500;
    // The fault is used up by one request, so the query after it gets a real list again.
    page.times = 1;
    dvr->AddFault(page);
    ASSERT_EQ(list->QueryList(0, "240309", 22, 0, 0, 22, 59, 59), S_OK);
    EXPECT_EQ(Outcome(), QUERY_LIST_NO_LIST) << "an error page is no file list";
    EXPECT_TRUE(Files().names.empty());

    ASSERT_EQ(list->QueryList(0, "240309", 22, 0, 0, 22, 59, 59), S_OK);
    ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);
    // Nothing listens on this port, so the next query gets no reply at all. The list filled just
    // before must survive that, whereas the error page above, being a reply, emptied it.
    ASSERT_EQ(list->ConnectTo("127.0.0.1", dvrsim::UnusedLoopbackPort(), "admin", kPassword), S_OK);
    ASSERT_EQ(list->QueryList(0, "240309", 22, 0, 0, 22, 59, 59), S_OK);
    EXPECT_EQ(Outcome(), QUERY_LIST_ERR_NETWROK);
    EXPECT_FALSE(Files().names.empty()) << "a list nobody replaced stays";
}

TEST_F(RecordList, ASecondQueryReplacesARunningOneAndTheReleaseDoesNotWaitForTheDevice) {
    Open();
    dvrsim::Fault hold;
    hold.pathPrefix = "/qaxil/crp/listfile";
    hold.hold = true;
    // Only the first request is held; the query that replaces it gets its answer normally.
    hold.times = 1;
    dvr->AddFault(hold);
    ASSERT_EQ(list->QueryList(0, "240309", 0, 0, 0, 23, 59, 59), S_OK);
    // The first query must have reached the device before the second is made, or the fault would
    // still be unused and would catch the second one.
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    {
        // Frees the device later on. Had QueryList waited for the held reply, it could have
        // returned only after that, and Done would be true.
        velmora::test::LateRelease late([&] { dvr->Release(); });
        ASSERT_EQ(list->QueryList(1, "240309", 0, 0, 0, 23, 59, 59), S_OK);
        EXPECT_FALSE(late.Done()) << "the held query is aborted, not waited for";
    }
    ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);
    // File names begin with the camera, so c01 shows that the list is the second query's.
    EXPECT_EQ(Files().names.front().substr(0, 3), "c01");
    // Nothing more comes of the first.
    WaitFor([] { return false; }, 200ms);
    // Two CONNECTING in a row and one outcome: the replaced query ends without a status of its
    // own.
    EXPECT_EQ(sink->statuses, (std::vector<QUERY_LIST_STATUS>{QUERY_LIST_INIT, QUERY_LIST_CONNECTING,
                                                               QUERY_LIST_CONNECTING, QUERY_LIST_SUCESSFUL}));

    // The first use spent the fault, so it has to be added again to hold the next request.
    dvr->AddFault(hold);
    ASSERT_EQ(list->QueryList(0, "240309", 0, 0, 0, 23, 59, 59), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    velmora::test::LateRelease late([&] { dvr->Release(); });
    // Gives up the fixture's reference while a request is still held, which must not block on the
    // reply.
    list = nullptr;
    EXPECT_FALSE(late.Done()) << "the release waited for the device";
    dvr->Release();
}

TEST_F(RecordList, DayListsOfBothFamilies) {
    for (const char* api : {"1.31", "1.32"}) {
        SCOPED_TRACE(api);
        Open(Recorder(api));
        // A marker value: the getter returns S_OK before anything is loaded, so only the surviving
        // 123.0 shows that it left the vector alone.
        std::vector<DATE> days = {123.0};
        EXPECT_EQ(list->get_QueryDateListByCamera(0, &days), S_OK);
        EXPECT_EQ(days, std::vector<DATE>{123.0}) << "nothing loaded yet: untouched";
        ASSERT_EQ(list->QueryDateList(2024, 3, 9), S_OK);
        EXPECT_EQ(sink->statuses.back(), QUERY_LIST_CONNECTING);
        ASSERT_EQ(Outcome(), QUERY_LIST_SUCESSFUL);

        // Camera 0 recorded on both days, camera 3 skips 2024-03-08.
        ASSERT_EQ(list->get_QueryDateListByCamera(0, &days), S_OK);
        // Days come oldest first.
        EXPECT_EQ(days, (std::vector<DATE>{*tovik::DateOf({2024, 3, 8}), *tovik::DateOf({2024, 3, 9})}));
        ASSERT_EQ(list->get_QueryDateListByCamera(3, &days), S_OK);
        EXPECT_EQ(days, (std::vector<DATE>{*tovik::DateOf({2024, 3, 9})}));
        EXPECT_EQ(list->get_QueryDateListByCamera(64, &days), E_INVALIDARG) << "within 0..64 but no position of the list";
        EXPECT_EQ(list->get_QueryDateListByCamera(65, &days), E_INVALIDARG);
        EXPECT_EQ(list->get_QueryDateListByCamera(0, nullptr), E_INVALIDARG);

        // A 1.31 device must be asked through the two PHP pages and never through the storage
        // path, a 1.32 device the other way round.
        const bool legacy = std::string(api) == "1.31";
        EXPECT_EQ(Sent(*dvr, "/lib/php/fun_date.php").size(), legacy ? 1u : 0u);
        EXPECT_EQ(Sent(*dvr, "/lib/php/fun_scanmap.php").empty(), !legacy);
        EXPECT_EQ(Sent(*dvr, "/qaxil/device/storage").empty(), legacy);
        // The list goes before the device it is connected to, and the next round opens both anew.
        list = nullptr;
        dvr.reset();
    }
}

TEST_F(RecordList, ADayListThatFailsSaysSo) {
    Open();
    dvrsim::Fault refused;
    // Only the product information is made to fail, and that alone ends the day query. The call
    // itself still returns S_OK; the failure shows in the status.
    refused.pathPrefix = "/qaxil/info/productinfo.php";
    refused.status = 500;
    dvr->AddFault(refused);
    ASSERT_EQ(list->QueryDateList(2024, 3, 9), S_OK);
    EXPECT_EQ(Outcome(), QUERY_LIST_ERR_NETWROK);
}

}  // namespace
