/*
 * Drives the event log query through its public interface against a simulated recorder on
 * loopback, then feeds the streaming XML reader behind it by hand. In the query tests QueryEvent
 * starts a request, results come to a sink while WaitFor runs the event loop, and the sink fetches
 * a page inside each QUERY_UPDATE. What is checked is therefore the order of results and the
 * record numbers on each page. The device's log has to be set up before QueryEvent. The handler
 * tests need neither device nor event loop, but share the fixed time zone, because time texts are
 * in local time.
 */
#include <cstdlib>
#include <ctime>

#include "RemoteTestSupport.h"
#include "tovik/remote/CQueryContentHandler.h"
#include "tovik/remote/CRemoteQuery.h"

using namespace remote_test;

namespace {

// Event times are shown in local time: a fixed zone (UTC+8, no daylight
// saving) gives them known texts.
const bool kZoneFixed = [] {
    // In a POSIX TZ string the sign counts hours west of Greenwich, so "XST-8" means UTC+8. The
    // final 1 overwrites a TZ already set in the environment.
    setenv("TZ", "XST-8", 1);
    // Makes the C library take up the new TZ now; localtime_r, for one, need not look at the
    // variable again.
    tzset();
    return true;
}();

// One page as get_EventLogList hands it out; `empty` when all six columns
// came back empty.
struct Page {
    bool empty = true;
    std::vector<int32_t> numbers;
    std::vector<std::string> eventTypes, logTypes, times, contents, cameras;
};

// Reads the next page into six variants and turns them into a Page. A page counts as empty only if
// all six columns hold monostate. If just some of them do, std::get throws and the test fails, so
// a half-filled page cannot pass unnoticed.
Page Fetch(IRemoteQuery* query) {
    // The first column starts with a value, so a call that leaves its outputs untouched at the end
    // of the log is not mistaken for an empty page.
    EventLogColumn columns[6] = {std::vector<int32_t>{99}, {}, {}, {}, {}, {}};
    EXPECT_EQ(query->get_EventLogList(&columns[0], &columns[1], &columns[2], &columns[3], &columns[4], &columns[5]), S_OK);
    Page page;
    page.empty = true;
    for (const EventLogColumn& c : columns) page.empty = page.empty && std::holds_alternative<std::monostate>(c);
    if (page.empty) return page;
    page.numbers = std::get<std::vector<int32_t>>(columns[0]);
    std::vector<std::string>* texts[] = {&page.eventTypes, &page.logTypes, &page.times, &page.contents, &page.cameras};
    // Column 0 holds the numbers, so text i comes from column i + 1; the order of `texts` must
    // match the argument order of get_EventLogList.
    for (int i = 0; i < 5; ++i) *texts[i] = std::get<std::vector<std::string>>(columns[i + 1]);
    return page;
}

// Both ends are included: Range(21, 25) gives five numbers, and a first above last gives none.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> v;
    for (int32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// Keeps the results and, like the main program's event query, fetches the
// next page inside every update.
class QuerySink : public platform::ComObject<QuerySink, _IRemoteQueryEvents> {
public:
    HRESULT OnQueryResult(QUERY_RESULT result) override {
        results.push_back(result);
        // The page is stored before onResult runs, and fetching here, inside the event, ties each
        // entry in `pages` to one QUERY_UPDATE.
        if (result == QUERY_UPDATE && fetchOnUpdate) pages.push_back(Fetch(query));
        if (onResult) onResult(result);
        return S_OK;
    }
    // A plain pointer, since a counted one would form a cycle with the connection that holds the
    // sink. It must be set before the first update, because Fetch calls through it unchecked.
    IRemoteQuery* query = nullptr;
    bool fetchOnUpdate = true;
    std::function<void(QUERY_RESULT)> onResult;
    std::vector<QUERY_RESULT> results;
    std::vector<Page> pages;
};

// True for the two failure results only. A query that succeeds has no closing result of its own in
// these tests, so those wait for a number of results or pages instead.
bool Ended(QUERY_RESULT r) { return r == QUERY_ERR_NETWORK || r == QUERY_ERR_UNKNOW; }

class RemoteQueryTest : public ::testing::Test {
public:
    // The device starts first because ConnectTo needs its port, and the sink is connected before
    // any query so that QUERY_START is not missed. The query date is the day that Device() puts in
    // the calendar.
    void SetUp() override {
        ASSERT_TRUE(dvr.Start());
        query = Create<IRemoteQuery>(CLSID_CRemoteQuery);
        ASSERT_TRUE(query);
        sink = Advise<QuerySink>(query.get(), DIID__IRemoteQueryEvents);
        sink->query = query.get();
        ASSERT_EQ(query->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword, 1), S_OK);
        ASSERT_EQ(query->put_QueryDate("240315"), S_OK);
    }

    // Changes the simulator's event log settings through dvr.Update. Call it before QueryEvent, so
    // that the reply is made with the new settings.
    void Log(const std::function<void(dvrsim::EventLogSetup&)>& set) {
        dvr.Update([&](dvrsim::DeviceState& s) { set(s.eventLog); });
    }

    // Hands over the results and leaves the list empty, so the next check sees only what came
    // after this call.
    std::vector<QUERY_RESULT> Results() { return std::exchange(sink->results, {}); }
    // Empties the sink's pages and keeps nothing but their numbers. Copy a page first if its texts
    // are still needed.
    std::vector<std::vector<int32_t>> PageNumbers() {
        std::vector<std::vector<int32_t>> numbers;
        for (const Page& p : std::exchange(sink->pages, {})) numbers.push_back(p.numbers);
        return numbers;
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the query
    // that may still be talking to it.
    dvrsim::DvrServer dvr{Device()};
    platform::ComPtr<IRemoteQuery> query;
    platform::ComPtr<QuerySink> sink;
};

TEST_F(RemoteQueryTest, ALogArrivesPageByPage) {
    // Chunks of 3 records do not line up with pages of 10, so a page has to be gathered from
    // several pieces of the reply.
    Log([](dvrsim::EventLogSetup& s) {
        s.records = 25;
        s.chunkRecords = 3;
        s.pauseMs = 2;
    });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() == 4; }));
    // 25 records make updates at record 10, at record 20 and at the end for the remaining 5, which
    // with QUERY_START gives four results.
    EXPECT_EQ(Results(), (std::vector<QUERY_RESULT>{QUERY_START, QUERY_UPDATE, QUERY_UPDATE, QUERY_UPDATE}));
    ASSERT_EQ(sink->pages.size(), 3u);
    // A copy, because PageNumbers() below empties the sink's list.
    const Page first = sink->pages[0];
    EXPECT_EQ(PageNumbers(), (std::vector<std::vector<int32_t>>{Range(1, 10), Range(11, 20), Range(21, 25)}));
    EXPECT_EQ(first.eventTypes[0], "System");
    EXPECT_EQ(first.logTypes[0], "Info");
    EXPECT_EQ(first.times[0], "2024-03-15 08:00:00") << "00:00 UTC in the test's zone, UTC+8";
    EXPECT_EQ(first.times[1], "2024-03-15 08:01:00");
    EXPECT_EQ(first.contents[0], "Event 1 <of the day>");
    EXPECT_EQ(first.cameras[0], "1");
    EXPECT_EQ(first.eventTypes[1], "Device");
    EXPECT_EQ(first.logTypes[2], "Error");

    const Page after = Fetch(query.get());
    EXPECT_TRUE(after.empty) << "once the log is exhausted every column is empty";
}

TEST_F(RemoteQueryTest, ALogOfExactlyOnePageEndsWithAnEmptyPage) {
    // The tenth record fills the page and brings the first update. The end of the log brings
    // another one although nothing is left, so a client must expect an update with an empty page.
    Log([](dvrsim::EventLogSetup& s) { s.records = 10; });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() == 3; }));
    EXPECT_EQ(Results(), (std::vector<QUERY_RESULT>{QUERY_START, QUERY_UPDATE, QUERY_UPDATE}));
    ASSERT_EQ(sink->pages.size(), 2u);
    EXPECT_EQ(sink->pages[0].numbers, Range(1, 10));
    EXPECT_TRUE(sink->pages[1].empty);
}

TEST_F(RemoteQueryTest, ASecondQueryOfTheSameDateKeepsTheFirstRecordsAhead) {
    Log([](dvrsim::EventLogSetup& s) { s.records = 25; });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() == 4; }));
    // Both calls are made for their side effect: they drop the first query's results and pages, so
    // that the counts below belong to the second query.
    Results();
    PageNumbers();

    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() == 2; }));
    EXPECT_EQ(Results(), (std::vector<QUERY_RESULT>{QUERY_START, QUERY_UPDATE})) << "no full page is reached again";
    ASSERT_EQ(sink->pages.size(), 1u);
    EXPECT_EQ(PageNumbers()[0], Range(1, 10)) << "paging starts again at the first query's records";
    std::vector<int32_t> rest;
    // The first query's pages were all fetched, yet its records are still held. After the page 1
    // to 10 seen in the update, the loop reads the other 15 of the first query and then the 25 of
    // the second, 40 in all, until an empty page ends it.
    for (Page p = Fetch(query.get()); !p.empty; p = Fetch(query.get())) rest.insert(rest.end(), p.numbers.begin(), p.numbers.end());
    std::vector<int32_t> expected = Range(11, 25);
    const std::vector<int32_t> second = Range(1, 25);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(rest, expected);

    // A new date starts afresh.
    ASSERT_EQ(query->put_QueryDate("240314"), S_OK);
    EXPECT_TRUE(Fetch(query.get()).empty);
}

TEST_F(RemoteQueryTest, FailedQueriesEndWithAFailureResult) {
    // `prepare` runs after the defaults are in place and spoils one thing. `results` is the full
    // sequence expected, ending in the failure, and `pages` holds the numbers fetched on the way.
    struct Case {
        const char* name;
        std::function<void(RemoteQueryTest&)> prepare;
        std::vector<QUERY_RESULT> results;
        std::vector<std::vector<int32_t>> pages;
    };
    // Failures to reach the device or to be let in end in QUERY_ERR_NETWORK with no page, while a
    // reply that cannot be read to its end gives QUERY_ERR_UNKNOW. Records read before the break
    // are still delivered: a cut after 12 gives one update for 1 to 10 and one for 11 and 12.
    // unknownAttributeAt counts from 0, so 4 spoils the fifth record and leaves 1 to 4; with 0
    // there is nothing to show and no update comes.
    const Case cases[] = {
        {"unreachable",
         [](RemoteQueryTest& t) { t.query->ConnectTo("127.0.0.1", UnusedPort(), "admin", kPassword, 1); },
         {QUERY_START, QUERY_ERR_NETWORK},
         {}},
        {"impossible port",
         [](RemoteQueryTest& t) { t.query->ConnectTo("127.0.0.1", 70000, "admin", kPassword, 1); },
         {QUERY_START, QUERY_ERR_NETWORK},
         {}},
        {"login refused",
         [](RemoteQueryTest& t) { t.query->ConnectTo("127.0.0.1", t.dvr.Port(), "admin", "wrong", 1); },
         {QUERY_START, QUERY_ERR_NETWORK},
         {}},
        {"server error",
         [](RemoteQueryTest& t) {
             dvrsim::Fault f;
             f.status = 500;
             t.dvr.AddFault(f);
         },
         {QUERY_START, QUERY_ERR_NETWORK},
         {}},
        {"XML cut off after 12 records",
         [](RemoteQueryTest& t) { t.Log([](dvrsim::EventLogSetup& s) { s.truncateAfter = 12; }); },
         {QUERY_START, QUERY_UPDATE, QUERY_UPDATE, QUERY_ERR_UNKNOW},
         {Range(1, 10), Range(11, 12)}},
        {"unknown attribute on the fifth record",
         [](RemoteQueryTest& t) { t.Log([](dvrsim::EventLogSetup& s) { s.unknownAttributeAt = 4; }); },
         {QUERY_START, QUERY_UPDATE, QUERY_ERR_UNKNOW},
         {Range(1, 4)}},
        {"unknown attribute on the first record",
         [](RemoteQueryTest& t) { t.Log([](dvrsim::EventLogSetup& s) { s.unknownAttributeAt = 0; }); },
         {QUERY_START, QUERY_ERR_UNKNOW},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, because records of the same date pile up in one object and
        // would shift the pages of the next case.
        query = Create<IRemoteQuery>(CLSID_CRemoteQuery);
        sink = Advise<QuerySink>(query.get(), DIID__IRemoteQueryEvents);
        sink->query = query.get();
        query->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword, 1);
        query->put_QueryDate("240315");
        dvr.ClearFaults();
        // Faults and log settings live in the server, which all cases share, so both are reset
        // before `prepare` sets its own.
        Log([](dvrsim::EventLogSetup& s) { s = {}; });
        c.prepare(*this);
        ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
        // The number of results differs from case to case, so the wait is for a failure as the
        // last one. The empty check keeps back() off an empty vector.
        ASSERT_TRUE(WaitFor([&] { return !sink->results.empty() && Ended(sink->results.back()); }));
        EXPECT_EQ(Results(), c.results);
        EXPECT_EQ(PageNumbers(), c.pages);
    }
}

TEST_F(RemoteQueryTest, QueriesThatNeverStart) {
    // A second argument of zero or less is refused through the event, while the call itself
    // returns S_OK. No event loop runs before the check, so the result has to come from inside
    // QueryEvent.
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 0), S_OK);
    EXPECT_EQ(Results(), std::vector<QUERY_RESULT>{QUERY_ERR_UNKNOW});
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, -3), S_OK);
    EXPECT_EQ(Results(), std::vector<QUERY_RESULT>{QUERY_ERR_UNKNOW});

    // Without a date there is nothing to ask for.
    auto fresh = Create<IRemoteQuery>(CLSID_CRemoteQuery);
    auto freshSink = Advise<QuerySink>(fresh.get(), DIID__IRemoteQueryEvents);
    freshSink->query = fresh.get();
    fresh->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword, 1);
    ASSERT_EQ(fresh->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    QCoreApplication::processEvents();
    // QUERY_START is announced even without a date, but nothing follows it. A client that waits
    // for an update after each start would wait forever here.
    EXPECT_EQ(freshSink->results, std::vector<QUERY_RESULT>{QUERY_START});
    // The server's journal spans the whole test, so this also shows that neither ConnectTo nor the
    // two refused queries sent anything.
    EXPECT_TRUE(dvr.Requests().empty());

    // The page size must be at least 1; zero and negative counts are turned down by the return
    // value, not by an event.
    EXPECT_EQ(query->put_RefreshCount(0), E_FAIL);
    EXPECT_EQ(query->put_RefreshCount(-1), E_FAIL);
}

TEST_F(RemoteQueryTest, TheRequestNamesKindDayAndLanguageAndLogsInOverHttp) {
    // A second ConnectTo replaces the settings made in SetUp; its last argument, 6, becomes
    // language=grm in the request below.
    ASSERT_EQ(query->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword, 6), S_OK);
    ASSERT_EQ(query->put_RefreshCount(3), S_OK);
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_SYS, 1), S_OK);
    // Updates now come after every 3 records and the log is longer than that, so more than one may
    // have arrived by the time the condition is looked at. Hence "at least" rather than an exact
    // count.
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() >= 2 && sink->pages.size() >= 1; }));
    EXPECT_EQ(sink->pages[0].numbers, Range(1, 3));
    EXPECT_EQ(sink->pages[0].eventTypes, (std::vector<std::string>{"System", "System", "System"}));
    const auto request = dvr.Requests("/qaxil/device/storage").back();
    EXPECT_EQ(request.query, "type=log&control=log-view-system&ymd=240315&language=grm");
    // The journal shows the scheme with the credentials masked, so this proves that Basic was used
    // but not what was sent in it.
    EXPECT_EQ(request.Header("Authorization"), "Basic ***");
    EXPECT_EQ(request.query.find("admin"), std::string::npos);

    // The day goes into the query encoded.
    ASSERT_EQ(query->put_QueryDate("24&03"), S_OK);
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_POS, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return Ended(sink->results.back()); }));
    EXPECT_EQ(sink->results.back(), QUERY_ERR_NETWORK) << "the device refuses such a day";
    EXPECT_EQ(dvr.Requests("/qaxil/device/storage").back().query,
              "type=log&control=log-view-pos&ymd=24%2603&language=grm");

    // Numbers 2 and 4 to 8 have words of their own. The others tried here, 0 and 9 to 11 among
    // them, give "eng" and never null, so the word can go straight into the request.
    const struct {
        long language;
        const char* word;
    } words[] = {{0, "eng"}, {1, "eng"}, {2, "chn"}, {3, "eng"}, {4, "jpn"},  {5, "frn"},
                 {6, "grm"}, {7, "ptg"}, {8, "spn"}, {9, "eng"}, {10, "eng"}, {11, "eng"}};
    for (const auto& w : words) EXPECT_STREQ(CRemoteQuery::LanguageWord(w.language), w.word) << w.language;
    EXPECT_STREQ(CRemoteQuery::ControlWord(QUERY_TYPE_ALL), "log-view-all");
    EXPECT_STREQ(CRemoteQuery::ControlWord(QUERY_TYPE_DEV), "log-view-device");
    // The value 9 is forced in by a cast and gets the word for all events, the same kind of
    // fallback as for languages.
    EXPECT_STREQ(CRemoteQuery::ControlWord(static_cast<QUERY_TYPE>(9)), "log-view-all");
}

TEST_F(RemoteQueryTest, CapitalNamesAndFractionalTimeStampsAreRead) {
    Log([](dvrsim::EventLogSetup& s) {
        s.records = 5;
        s.upperCase = true;
        s.fractionalTime = true;
    });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    // Five records do not fill a page, so the single update comes at the end of the log: one start
    // and one update.
    ASSERT_TRUE(WaitFor([&] { return sink->results.size() == 2; }));
    EXPECT_EQ(Results(), (std::vector<QUERY_RESULT>{QUERY_START, QUERY_UPDATE}));
    ASSERT_EQ(sink->pages.size(), 1u);
    const Page& page = sink->pages[0];
    EXPECT_EQ(page.numbers, Range(1, 5));
    EXPECT_EQ(page.times[0], "2024-03-15 08:00:00");
    EXPECT_EQ(page.contents[4], "Event 5 <of the day>");
    EXPECT_EQ(page.cameras[4], "1");
}

TEST_F(RemoteQueryTest, RecordsAreReadWhileTheReplyIsStillComing) {
    Log([](dvrsim::EventLogSetup& s) {
        // The device stops after exactly one page of records, so an update can arrive here only if
        // records are handled before the reply is complete.
        s.holdAfter = 10;
        s.chunkRecords = 4;
    });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->pages.size() == 1 && dvr.Waiting() == 1; }));
    // One more turn of the event loop gives a surplus update the chance to show up before the
    // count is checked again.
    QCoreApplication::processEvents();
    ASSERT_EQ(sink->pages.size(), 1u) << "the first page came while the device held the rest";
    EXPECT_EQ(sink->pages[0].numbers, Range(1, 10));
    dvr.Release();
    // The default log has 120 records: twelve full pages, then the empty one that a log ending on
    // a page boundary brings, thirteen in all.
    ASSERT_TRUE(WaitFor([&] { return sink->pages.size() == 13; }));
    EXPECT_EQ(sink->pages[11].numbers, Range(111, 120));
    EXPECT_TRUE(sink->pages[12].empty);
}

TEST_F(RemoteQueryTest, ReleasingTheObjectEndsARunningQuery) {
    Log([](dvrsim::EventLogSetup& s) { s.holdAfter = 5; });
    ASSERT_EQ(query->QueryEvent(QUERY_TYPE_ALL, 1), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr.Waiting() == 1; }));
    // The test's hold on the sink goes first, so the query is taken down without the test keeping
    // its listener alive.
    sink.reset();
    query.reset();  // aborts the held request and waits for the worker
    // Notifications the worker had queued would be delivered here, after the object is gone, and
    // must not touch it.
    QCoreApplication::processEvents();
    dvr.Release();
}

TEST(QueryContentHandler, ReadsRecordsFedInAnyPieces) {
    // Names of elements and attributes match in any case, and `other` is skipped together with its
    // attributes, although an unknown attribute on a log element would be an error. The last
    // record gives its time with a fraction and its content as one three-byte character.
    const std::string xml =
        "<?xml version=\"1.0\"?><supervision><loglist>"
        "<log no=\"7\" event_type=\"Disk\" log_type=\"Warn\" timestamp=\"0\" content=\"a &amp; b\" cam=\"3\"/>"
        "<Log No=\"8\"/><other no=\"1\" anything=\"x\"/><LOG TIMESTAMP=\"1700000000.9\" CONTENT=\"\xE7\xA3\x81\"/>"
        "</loglist></supervision>";
    // Pieces of one byte cut through tags, the &amp; entity and the three-byte character; 7 cuts
    // at shifting places, and the full size feeds everything at once. All three must give the same
    // records.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, xml.size()}) {
        SCOPED_TRACE(piece);
        std::vector<EVENT_LOG_RECORD> records;
        CQueryContentHandler handler([&](EVENT_LOG_RECORD&& r) { records.push_back(std::move(r)); });
        for (std::size_t at = 0; at < xml.size(); at += piece) {
            // Feed must report success even when a piece stops in the middle of a tag; min() keeps
            // the last, shorter piece inside the string.
            ASSERT_TRUE(handler.Feed(xml.data() + at, std::min(piece, xml.size() - at)));
        }
        EXPECT_TRUE(handler.Finish());
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].number, 7);
        EXPECT_EQ(records[0].eventType, "Disk");
        EXPECT_EQ(records[0].logType, "Warn");
        EXPECT_EQ(records[0].time, "1970-01-01 08:00:00");
        EXPECT_EQ(records[0].content, "a & b");
        EXPECT_EQ(records[0].camera, "3");
        EXPECT_EQ(records[1].number, 8);
        EXPECT_EQ(records[1].time, "") << "absent attributes stay empty";
        EXPECT_EQ(records[2].time, "2023-11-15 06:13:20") << "whole seconds, local time";
        EXPECT_EQ(records[2].content, "\xE7\xA3\x81");
    }
}

TEST(QueryContentHandler, RefusesWhatIsNoCompleteEventLog) {
    // `records` is how many were handed out before the text went wrong; what follows the error is
    // not delivered, as with record 3 after the unknown attribute.
    struct Case {
        const char* name;
        std::string xml;
        std::size_t records;
    };
    const Case cases[] = {
        {"not XML", "this is not XML <<<", 0},
        {"empty reply", "", 0},
        {"cut off", "<supervision><log no=\"1\"/><log no=", 1},
        {"mismatched tags", "<supervision><log no=\"1\"/></log></supervision>", 1},
        {"unknown attribute", "<supervision><log no=\"1\"/><log no=\"2\" extra=\"x\"/><log no=\"3\"/></supervision>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t records = 0;
        CQueryContentHandler handler([&](EVENT_LOG_RECORD&&) { ++records; });
        // The result of Feed is left unchecked because not every case is wrong at that point: an
        // empty reply or one that just breaks off is found out when Finish is called.
        handler.Feed(c.xml.data(), c.xml.size());
        EXPECT_FALSE(handler.Finish());
        EXPECT_TRUE(handler.Failed());
        EXPECT_EQ(records, c.records);
    }
}

TEST(QueryContentHandler, LongTextsAreCut) {
    std::string value(1500, 'v');
    value += "\xF0\x9F\x98\x80";  // beyond the cut either way
    // Texts are limited to 999 bytes. In `cam` the four-byte character starts at byte 999, so a
    // plain cut would keep one byte of it; the text has to end at 998 instead.
    const std::string xml = "<supervision><log content=\"" + value + "\" cam=\"" + std::string(998, 'c') +
                            "\xF0\x9F\x98\x80\"/></supervision>";
    std::vector<EVENT_LOG_RECORD> records;
    CQueryContentHandler handler([&](EVENT_LOG_RECORD&& r) { records.push_back(std::move(r)); });
    handler.Feed(xml.data(), xml.size());
    ASSERT_TRUE(handler.Finish());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].content, std::string(999, 'v'));
    EXPECT_EQ(records[0].camera, std::string(998, 'c')) << "a character is never split";
}

TEST(QueryContentHandler, TimeTexts) {
    // 1710460800 is midnight UTC on that day, shown as 08:00. A leading space and plus sign are
    // accepted and .999 is dropped, not rounded up. Text without digits reads as 0 and gives the
    // epoch, while a negative number or one too large for 64 bits gives an empty text.
    const struct {
        const char* timestamp;
        const char* text;
    } cases[] = {
        {"1710460800", "2024-03-15 08:00:00"}, {" +1710460800.999", "2024-03-15 08:00:00"},
        {"abc", "1970-01-01 08:00:00"},         {"-5", ""},
        {"99999999999999999999", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EventTimeText(c.timestamp), c.text) << c.timestamp;
}

}  // namespace
