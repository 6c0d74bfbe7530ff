/*
 * Drives the DVR simulator from outside, mostly over HTTP on loopback, and compares the replies
 * with the device's own state and journal. Fleet tests parse a JSON text into a configuration,
 * start a fleet from it and then ask for the ports in use; single-device tests build a server
 * straight from a device state. Requests meant to block run on other threads, and the tests wait
 * until the device reports them as waiting before they release or abort them. The live tests read
 * a data flow in the background while the admin port makes the device send, stall or drop. The
 * last test runs the real program as a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <sstream>
#include <vector>

#include "Config.h"
#include "DvrServer.h"
#include "Fleet.h"
#include "FlowRequest.h"
#include "platform/http/HttpClient.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;
using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// Uses a new client per call, so no connection or login carries over from an earlier request. The
// request points into `body` instead of copying it, which holds because Perform returns before the
// caller's text can go away. The 10 s receive limit makes a device that stays silent fail the test
// instead of hanging it.
HttpResponse Send(int port, const std::string& verb, const std::string& path, const std::string& body = "",
                  const std::string& user = "", const std::string& password = "") {
    HttpClient client;
    HttpRequest r;
    r.verb = verb;
    r.host = "127.0.0.1";
    r.port = static_cast<std::uint16_t>(port);
    r.path = path;
    r.user = user;
    r.password = password;
    r.body = body.data();
    r.bodyLength = body.size();
    r.timeouts.receive = 10s;
    return client.Perform(r);
}

TEST(SimulatorConfig, SampleServesTheFirstDvrAsTheRunScriptExpects) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::LoadFleetConfig(DVRSIM_SAMPLE, config, &error)) << error;
    // Fatal on failure, because the next line takes element 0.
    ASSERT_GE(config.dvrs.size(), 1u);
    const auto& first = config.dvrs[0];
    EXPECT_EQ(first.port, 18081);
    EXPECT_EQ(first.state.user, "admin");
    EXPECT_EQ(first.state.password, "admin");
    EXPECT_EQ(first.state.channels, 16);
    EXPECT_EQ(first.state.cameras.size(), 16u);
    bool legacy = false;
    // Collects over the whole list, so it does not matter which DVR of the sample is the older
    // kind.
    for (const auto& dvr : config.dvrs) legacy |= dvr.state.LegacyTimemap();
    EXPECT_TRUE(legacy);  // both time-map families can be tried by hand
}

TEST(SimulatorConfig, RefusesWhatItDoesNotUnderstand) {
    struct Case {
        const char* name;
        std::string json;
        std::string error;
    };
    // Messages count DVRs from 1, so a bad port in the second entry is reported as "DVR 2" even
    // though its index is 1. Keys are checked at the top and inside a DVR, since a misspelt key
    // that was skipped would leave a default in force unnoticed.
    const Case cases[] = {
        {"not JSON", "{", "not JSON"},
        {"no DVR", "{\"dvrs\": []}", "\"dvrs\" must list at least one DVR"},
        {"unknown top key", "{\"dvrs\": [{}], \"extra\": 1}", "unknown key \"extra\""},
        {"misspelt DVR key", "{\"dvrs\": [{\"channel\": 4}]}", "DVR 1: unknown key \"channel\""},
        {"65 channels", "{\"dvrs\": [{\"channels\": 65}]}", "DVR 1: \"channels\" must be a number 1..64"},
        {"auth word", "{\"dvrs\": [{\"auth\": \"ntlm\"}]}", "DVR 1: \"auth\" must be one of its listed words"},
        {"port", "{\"dvrs\": [{}, {\"port\": 70000}]}", "DVR 2: \"port\" must be a port number"},
        {"address beyond loopback", "{\"dvrs\": [{\"address\": \"10.0.0.1\"}]}",
         "DVR 1: \"address\" must be in 127.0.0.0/8"},
        {"address no address", "{\"dvrs\": [{\"address\": \"127.0.0\"}]}", "DVR 1: \"address\" must be in 127.0.0.0/8"},
        {"video size", "{\"dvrs\": [{\"video_size\": [640, 480]}]}", "DVR 1: \"video_size\" must be"},
        {"frame rate", "{\"dvrs\": [{\"frame_rate\": 60}]}", "DVR 1: \"frame_rate\" must be a number 1..30"},
        {"calendar end", "{\"dvrs\": [{\"calendar\": {\"end\": \"2024-13-01\"}}]}",
         "DVR 1: \"calendar\" must be {\"end\": \"YYYY-MM-DD\"|\"today\"}"},
    };
    for (const Case& c : cases) {
        dvrsim::FleetConfig config;
        std::string error;
        EXPECT_FALSE(dvrsim::ParseFleetConfig(c.json, config, &error)) << c.name;
        // Compares the beginning alone: some messages go on after the part given here, for example
        // with the sizes that are allowed.
        EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
    }
}

TEST(SimulatorConfig, TakesTheLivePictureSizeFrameRateAndAddress) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFleetConfig(
        "{\"dvrs\": [{\"video_size\": [704, 480], \"frame_rate\": 25, \"address\": \"127.1.2.3\"}]}", config, &error))
        << error;
    const dvrsim::DvrConfig& dvr = config.dvrs[0];
    EXPECT_EQ(dvr.state.live.videoWidth, 704);
    EXPECT_EQ(dvr.state.live.videoHeight, 480);
    EXPECT_EQ(dvr.state.live.frameRate, 25);
    EXPECT_EQ(dvr.address, "127.1.2.3");
}

// Gives each test a freshly started four-channel DVR, so faults, journal entries and state changes
// do not leak between tests. The calendar is fixed to three days ending 2024-03-15 so that
// expected dates do not depend on today, and the password differs from the default "admin".
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dvrsim::DeviceState state;
        state.password = "pw";
        state.channels = 4;
        state.calendar = {"2024-03-15", 3};
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        // A fatal failure here keeps the test body from running against a server that is not
        // listening.
        ASSERT_TRUE(dvr->Start());
    }
    HttpResponse Get(const std::string& path, const std::string& password = "pw") {
        return Send(dvr->Port(), "GET", path, "", "admin", password);
    }
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

TEST_F(SimulatorTest, AuthenticatesEveryRouteButTheVersion) {
    EXPECT_EQ(Get("/qaxil/info/productinfo.php", "").status, 401);
    EXPECT_EQ(Get("/qaxil/info/productinfo.php", "wrong").status, 401);
    // An unknown path answers 401 without a password and 404 with one: the login is checked before
    // the route is looked up, so a stranger cannot tell which pages exist.
    EXPECT_EQ(Get("/no/such/page", "").status, 401);
    HttpResponse version = Get("/qaxil/version.php?content=qaxil", "");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.body, "7.43");
    // The exemption hangs on the query as well as the path; without `content=qaxil` the same page
    // asks for a login.
    EXPECT_EQ(Get("/qaxil/version.php", "").status, 401);
    EXPECT_EQ(Get("/no/such/page").status, 404);

    for (const char* mode : {"digest", "both", "basic"}) {
        SCOPED_TRACE(mode);
        dvr->Update([mode](dvrsim::DeviceState& s) { s.auth = mode; });
        // Drops the entries of the round before. Otherwise the search below would find an older
        // 200 and compare the scheme of the wrong mode.
        dvr->ClearJournal();
        EXPECT_EQ(Get("/qaxil/info/productinfo.php").status, 200);
        EXPECT_EQ(Get("/qaxil/info/productinfo.php", "wrong").status, 401);
        // The answered request carried the mode's scheme (how many refusals
        // came before it is the client's business).
        const std::string scheme = std::string(mode) == "basic" ? "Basic ***" : "Digest ***";
        const auto requests = dvr->Requests();
        const auto answered = std::find_if(requests.begin(), requests.end(),
                                           [](const dvrsim::JournalEntry& e) { return e.status == 200; });
        ASSERT_NE(answered, requests.end());
        EXPECT_EQ(answered->Header("Authorization"), scheme);
    }
}

TEST_F(SimulatorTest, FaultsApplyAsSetAndEndOnRelease) {
    dvrsim::Fault once;
    // The camera name page lies outside this prefix, so the request for it neither fails nor uses
    // up the single time; the first product information request does, and the second is answered
    // normally.
    once.pathPrefix = "/qaxil/info";
    once.status = 500;
    once.times = 1;
    dvr->AddFault(once);
    EXPECT_EQ(Get("/class/fun_camname.php").status, 200);
    EXPECT_EQ(Get("/qaxil/info/productinfo.php").status, 500);
    EXPECT_EQ(Get("/qaxil/info/productinfo.php").status, 200);

    // Without a path prefix or a count, this fault stays in force until it is cleared.
    dvrsim::Fault shaped;
    shaped.notXml = true;
    shaped.headers = {{"RIZOD-Result", "309"}};
    dvr->AddFault(shaped);
    HttpResponse r = Get("/qaxil/info/productinfo.php");
    EXPECT_EQ(r.Header("RIZOD-Result"), "309");
    EXPECT_EQ(r.body.find('>'), std::string::npos);
    dvr->ClearFaults();

    dvrsim::Fault silent;
    // An absent header reads as nullopt, which is not the same as an empty one. The trigger page
    // normally sends this header.
    silent.omitResultHeader = true;
    dvr->AddFault(silent);
    EXPECT_EQ(Get("/qaxil/device/do?event-type=alarm&control=trigger&do=1&duration-sec=5").Header("RIZOD-Result"),
              std::nullopt);
    dvr->ClearFaults();

    dvrsim::Fault cut;
    // The headers and 30 bytes of the body get through before the connection closes, so the client
    // has a status of 200 and a body error at once.
    cut.closeAfterBytes = 30;
    dvr->AddFault(cut);
    r = Get("/qaxil/info/productinfo.php");
    EXPECT_EQ(r.error, platform::HttpError::Body);
    EXPECT_EQ(r.status, 200);
    dvr->ClearFaults();

    // A stalled body and a delayed reply both go on when released.
    const std::string whole = Get("/qaxil/info/productinfo.php").body;
    dvrsim::Fault stall;
    stall.pathPrefix = "/qaxil/info";
    stall.stallAfterBytes = 30;
    dvr->AddFault(stall);
    dvrsim::Fault delay;
    delay.pathPrefix = "/class";
    // Far longer than the client's 10 s receive limit, so the delayed reply can succeed only if
    // the release ends the wait.
    delay.delayBeforeHeaders = 1h;
    dvr->AddFault(delay);
    // The async policy matters: a deferred call would not start until get(), and the count of
    // waiting requests below would never reach 2.
    auto stalled = std::async(std::launch::async, [&] { return Get("/qaxil/info/productinfo.php"); });
    auto delayed = std::async(std::launch::async, [&] { return Get("/class/fun_camname.php"); });
    // Releasing only after both requests are waiting proves that each was really caught by its
    // fault and did not slip through earlier.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return dvr->Waiting() == 2; }));
    dvr->Release();
    EXPECT_EQ(stalled.get().body, whole);
    EXPECT_EQ(delayed.get().status, 200);
}

TEST(SimulatorFleet, DvrsServeOnLoopbackAddressesOfTheirOwnWithOnePort) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFleetConfig("{\"admin_port\": 0, \"dvrs\": [{\"name\": \"A\", \"address\": \"127.0.0.2\"}]}",
                                         config, &error))
        << error;
    EXPECT_EQ(config.dvrs[0].voiceAddress, "127.0.0.2") << "two-way audio follows the DVR";
    config.dvrs[0].voicePort = -1;
    dvrsim::Fleet first;
    ASSERT_TRUE(first.Start(config, &error)) << error;
    // Asked for after the start, when the port in use is known. The second DVR is then given the
    // same number.
    const int port = first.Dvrs()[0]->Port();
    // A second DVR on another address takes the same port.
    config.dvrs[0].address = "127.0.0.3";
    // The names tell the two devices apart below, where the configuration they share no longer
    // does.
    config.dvrs[0].state.name = "B";
    config.adminPort = -1;
    dvrsim::Fleet second;
    config.dvrs[0].port = port;
    ASSERT_TRUE(second.Start(config, &error)) << error;
    for (const auto& [host, name] : {std::pair<const char*, const char*>{"127.0.0.2", "A"}, {"127.0.0.3", "B"}}) {
        SCOPED_TRACE(host);
        HttpClient client;
        HttpRequest request;
        request.host = host;
        request.port = static_cast<std::uint16_t>(port);
        request.path = "/qaxil/info/productinfo.php";
        request.user = "admin";
        request.password = "admin";
        request.timeouts.receive = 10s;
        const auto reply = client.Perform(request);
        EXPECT_EQ(reply.status, 200);
        const dvrsim::DvrServer& dvr = std::string(name) == "A" ? *first.Dvrs()[0] : *second.Dvrs()[0];
        EXPECT_EQ(dvr.Address(), host);
        std::size_t answered = 0;
        // Only answered requests count. The client may first be refused with 401 before it sends
        // its login, and that attempt is in the journal too.
        for (const auto& e : dvr.Requests("/qaxil/info")) answered += e.status == 200;
        // Exactly one: a request that reached the other device would leave 0 here, and one device
        // serving both addresses would end up with 2.
        EXPECT_EQ(answered, 1u) << "the DVR of that address answered";
    }
    const HttpResponse list = Send(first.AdminPort(), "GET", "/dvrs");
    EXPECT_NE(std::string(list.body.begin(), list.body.end()).find("\"address\":\"127.0.0.2\""), std::string::npos);
}

TEST(SimulatorFleet, AdminPortHoldsARouteUntilReleasedOrTheClientGoes) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFleetConfig("{\"admin_port\": 0, \"dvrs\": [{\"name\": \"A\", \"password\": \"pw\"}]}",
                                         config, &error))
        << error;
    dvrsim::Fleet fleet;
    ASSERT_TRUE(fleet.Start(config, &error)) << error;
    dvrsim::DvrServer& dvr = *fleet.Dvrs()[0];
    const int admin = fleet.AdminPort();
    EXPECT_EQ(Send(admin, "POST", "/dvrs/0/faults", "{\"path\": \"/qaxil/crm/hello\", \"hold\": true}").status, 204);

    // Other routes answer meanwhile; the held one answers once released.
    auto held = std::async(std::launch::async, [&] {
        return Send(dvr.Port(), "GET", "/qaxil/crm/hello", "", "admin", "pw");
    });
    ASSERT_TRUE(velmora::test::WaitFor([&] { return dvr.Holding() == 1; }));
    EXPECT_EQ(Send(dvr.Port(), "GET", "/qaxil/info/productinfo.php", "", "admin", "pw").status, 200);
    // Shows that the request is truly held and not merely slow to be noticed; a ready future here
    // would mean the hold let it through.
    EXPECT_EQ(held.wait_for(200ms), std::future_status::timeout) << "no answer while held";
    EXPECT_EQ(Send(admin, "POST", "/dvrs/0/release").status, 204);
    EXPECT_EQ(held.get().status, 200);

    // A client that gives up ends the hold: the device notices and stops
    // waiting, with nothing sent.
    HttpClient client;
    HttpRequest request;
    request.host = "127.0.0.1";
    request.port = static_cast<std::uint16_t>(dvr.Port());
    request.path = "/qaxil/crm/hello";
    request.user = "admin";
    request.password = "pw";
    auto abandoned = std::async(std::launch::async, [&] { return client.Perform(request); });
    // The hold outlives the release: releasing let the waiting request go, but the next one to
    // this path is caught again. Aborting before the device holds it would not test the device's
    // side at all.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return dvr.Holding() == 1; }));
    client.Abort();
    EXPECT_EQ(abandoned.get().error, platform::HttpError::Aborted);
    EXPECT_TRUE(velmora::test::WaitFor([&] { return dvr.Holding() == 0; }, 10s)) << "the hold ends with the connection";
    // Holding is the number waiting now and HeldCount the total so far: one request released and
    // one abandoned.
    EXPECT_EQ(dvr.HeldCount(), 2u);
}

// The product information's pairs are counts: the last pair's `do` is how
// many outputs there are, numbered from 0. An accepted trigger raises its
// output in the live status for the seconds sent.
TEST_F(SimulatorTest, OutputNumbersAreCheckedAgainstTheOutputCount) {
    // The last pair says 3, so outputs 0, 1 and 2 exist; the 1 of the first pair does not count.
    dvr->Update([](dvrsim::DeviceState& s) { s.dido = {{4, 1}, {4, 3}}; });
    // The last value is the mask of raised outputs after that trigger, one bit per output. Output
    // 0 gives 0x1, output 2 adds 0x4 for 0x5, and the refused numbers 3, 4 and -1 answer "1" and
    // leave 0x5 as it is. The order of the entries therefore matters.
    for (const auto& [output, result, pulsed] : std::vector<std::tuple<int, const char*, uint32_t>>{
             {0, "0", 0x1}, {2, "0", 0x5}, {3, "1", 0x5}, {4, "1", 0x5}, {-1, "1", 0x5}}) {
        SCOPED_TRACE(output);
        EXPECT_EQ(Get("/qaxil/device/do?event-type=alarm&control=trigger&do=" + std::to_string(output) +
                      "&duration-sec=" + std::to_string(10 + output))
                      .Header("RIZOD-Result"),
                  result);
        EXPECT_EQ(dvr->Live().PulsedOutputs(), pulsed);
    }
    // Moves the pulses on by hand, so no real seconds have to pass. After 11 s output 0 with its
    // 10 s is down and output 2 has one second left, which the next step uses up.
    dvr->Live().AdvancePulses(std::chrono::milliseconds(11000));
    EXPECT_EQ(dvr->Live().PulsedOutputs(), 0x4u) << "output 0 had 10 s, output 2 has 12 s";
    dvr->Live().AdvancePulses(std::chrono::milliseconds(1000));
    EXPECT_EQ(dvr->Live().PulsedOutputs(), 0u);

    // A DVR that refuses the command raises nothing.
    dvr->Update([](dvrsim::DeviceState& s) { s.resultCode = 3; });
    // Output 1 exists, so the result code alone is what keeps the mask at 0.
    Get("/qaxil/device/do?event-type=alarm&control=trigger&do=1&duration-sec=10");
    EXPECT_EQ(dvr->Live().PulsedOutputs(), 0u);
}

TEST_F(SimulatorTest, ServesThePlainTextTimeMapOfOlderDevices) {
    // The API version decides which family of time-map pages the device serves; the newer storage
    // page is expected to be gone at the end of this test.
    dvr->Update([](dvrsim::DeviceState& s) {
        s.apiVersion = "1.31";
        s.legacyDateFormat = "short";
    });
    const std::string dates = Get("/lib/php/fun_date.php").body;
    // Matches a text such as `[1]~240315~240314@[2]~240315`: a camera number in brackets, counted
    // from 1, its dates as yymmdd, and `@` between cameras.
    EXPECT_TRUE(std::regex_match(dates, std::regex(R"(\[1\](~2403\d\d)+(@\[\d\](~2403\d\d)+)*)"))) << dates;
    // Each camera's dates newest first.
    const std::string first = dates.substr(4, 6);
    const std::string second = dates.substr(11, 6);
    EXPECT_GT(first, second) << dates;

    const dvrsim::DeviceState s = dvr->State();
    // Camera numbers in the hour and minute pages count from 0, unlike those in the date list, so
    // `camno=000` is the camera at index 0 here.
    const dvrsim::RecordedDay& day = s.recordings[0].front();
    char ymd[16];
    // Two-digit year, month and day: 2024-03-15 becomes "240315".
    std::snprintf(ymd, sizeof ymd, "%02d%02d%02d", day.year % 100, day.month, day.day);
    const std::string hours = Get(std::string("/lib/php/fun_hour.php?camno=000&ymd=") + ymd).body;
    EXPECT_TRUE(std::regex_match(hours, std::regex(R"(\d\d:00(#\d\d:00)*)"))) << hours;
    // A day outside the calendar is not an error to these pages but a plain text reply.
    EXPECT_EQ(Get("/lib/php/fun_hour.php?camno=000&ymd=990101").body, "No Record");
    // The minute page sends minute 59 first.
    std::string reversed = day.minutes[0];
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(Get(std::string("/lib/php/fun_scanmap.php?camno=000&ymd=") + ymd + "&hour=00").body, reversed);
    EXPECT_EQ(Get("/qaxil/device/storage?type=timemap&control=date-query").status, 404);
}

TEST(SimulatorFleet, AdminPortSteersTheDevices) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFleetConfig(
        "{\"admin_port\": 0, \"dvrs\": [{\"name\": \"A\", \"password\": \"pw\"}, {\"name\": \"B\", \"channels\": 4}]}", config,
        &error))
        << error;
    dvrsim::Fleet fleet;
    ASSERT_TRUE(fleet.Start(config, &error)) << error;
    const int admin = fleet.AdminPort();
    const int port = fleet.Dvrs()[0]->Port();

    HttpResponse list = Send(admin, "GET", "/dvrs");
    EXPECT_NE(list.body.find("\"name\":\"B\""), std::string::npos) << list.body;

    // The change takes effect on the running server: the port fetched before it still answers and
    // already reports the new version.
    EXPECT_EQ(Send(admin, "POST", "/dvrs/0/state", "{\"api_version\": \"1.31\", \"channels\": 8}").status, 204);
    EXPECT_EQ(Send(port, "GET", "/qaxil/version.php?content=qaxil").body, "1.31");
    // A number where a text belongs. The reply names the key, so a mistake made by hand can be
    // found from the answer.
    HttpResponse bad = Send(admin, "POST", "/dvrs/0/state", "{\"api_version\": 131}");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.body, "\"api_version\" must be a text\n");
    EXPECT_EQ(Send(admin, "POST", "/dvrs/7/state", "{}").status, 404);

    // The count of one lets the first request fail and the second succeed without any clearing in
    // between.
    EXPECT_EQ(Send(admin, "POST", "/dvrs/0/faults", "{\"path\": \"/qaxil/info\", \"status\": 404, \"times\": 1}").status, 204);
    EXPECT_EQ(Send(port, "GET", "/qaxil/info/productinfo.php", "", "admin", "pw").status, 404);
    EXPECT_EQ(Send(port, "GET", "/qaxil/info/productinfo.php", "", "admin", "pw").status, 200);

    HttpResponse state = Send(admin, "GET", "/dvrs/0/state");
    EXPECT_NE(state.body.find("\"channels\": 8"), std::string::npos);
    // The whole state is sent except the password. The check looks for the bare text, so it would
    // catch it under any key.
    EXPECT_EQ(state.body.find("pw"), std::string::npos);
    HttpResponse journal = Send(admin, "GET", "/dvrs/0/journal");
    EXPECT_NE(journal.body.find("\"Authorization\": \"Basic ***\""), std::string::npos);
    EXPECT_EQ(journal.body.find("cHc"), std::string::npos);  // no part of a Basic token of "pw"
    // Position 1 is right behind the opening brace, so the count has to be the object's first key.
    EXPECT_EQ(Send(admin, "GET", "/dvrs/0/connections").body.find("\"count\":"), 1u);
    EXPECT_EQ(Send(admin, "DELETE", "/dvrs/0/journal").status, 204);
    // Still empty although admin requests were just made: the journal belongs to the device, and
    // traffic on the admin port does not enter it.
    EXPECT_EQ(Send(admin, "GET", "/dvrs/0/journal").body, "[\n]\n");
}

// A data flow opened the way a client opens one and read on a thread of its
// own until the device ends it or the reader goes.
class FlowReader {
public:
    // One message of the flow with the five header bytes taken off; the length survives as the
    // payload's size.
    struct Packet {
        uint8_t type;
        std::string payload;
    };

    explicit FlowReader(int port) : thread_([this, port] { Run(port); }) {}
    ~FlowReader() {
        // Breaks off a Perform that may still be reading, because join would otherwise wait for
        // the device to end the flow. The join must finish before the members the thread uses are
        // destroyed.
        client_.Abort();
        thread_.join();
    }
    // The whole packets so far.
    std::vector<Packet> Packets() const {
        // Parses from the beginning on a locked snapshot each time, so callers never see a
        // half-appended chunk and there is no parser state to keep between calls.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Packet> out;
        // `at` moves only past packets that are wholly there, so it never exceeds the size and the
        // unsigned subtraction cannot wrap.
        for (std::size_t at = 0; bytes_.size() - at >= 5;) {
            uint32_t length = 0;
            std::memcpy(&length, bytes_.data() + at + 1, 4);
            // The rest of this packet is still to come. With 40 of the 73 bytes of a 68-byte
            // status received, the result is empty until more arrives.
            if (bytes_.size() - at - 5 < length) break;
            out.push_back({uint8_t(bytes_[at]), bytes_.substr(at + 5, length)});
            at += 5 + length;
        }
        return out;
    }
    std::size_t Count(uint8_t type) const {
        std::size_t n = 0;
        for (const Packet& p : Packets()) n += p.type == type;
        return n;
    }
    // The payload of the last packet of the type.
    std::string Last(uint8_t type) const {
        // Stays empty if there is no such packet, which the payload checks below treat as a
        // mismatch.
        std::string last;
        for (const Packet& p : Packets()) {
            if (p.type == type) last = p.payload;
        }
        return last;
    }
    bool Ended() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

private:
    void Run(int port) {
        HttpRequest hello;
        hello.host = "127.0.0.1";
        hello.port = static_cast<std::uint16_t>(port);
        hello.path = "/qaxil/crm/hello";
        hello.user = hello.password = "admin";
        // A failed hello gives an empty token. The open is then refused and the flow ends without
        // packets, which shows up in the test as a wait that never succeeds.
        const std::string token = client_.Perform(hello).Header("CRM-Hello-Auth").value_or("");
        HttpRequest open = hello;
        open.verb = "POST";
        open.path = "/qaxil/crm/dataflow/open";
        open.extraHeaders = dvrsim_test::FlowOpenHeaders(token);
        platform::HttpHandlers handlers;
        handlers.onChunk = [this](const char* data, std::size_t size) {
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_.append(data, size);
            // Never asks to stop, so reading ends when the device closes the flow or the
            // destructor aborts it.
            return true;
        };
        client_.Perform(open, handlers);
        // Taken only after Perform has returned: the chunk handler locks the same mutex, and
        // holding it during the call would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }

    HttpClient client_;
    mutable std::mutex mutex_;
    std::string bytes_;
    // Set when the open request returns for whatever reason, a refusal included.
    bool ended_ = false;
    // Has to stay the last member. Members are built in order of declaration, and the thread
    // starts using the client, the mutex and the buffer at once.
    std::thread thread_;
};

// Reads four bytes in the host's order, which gives the intended value on a little-endian machine.
// A text that is too short reads as 0; the checks that use this expect other values, so a cut
// payload fails them instead of being read past its end.
uint32_t Le32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    if (bytes.size() >= at + 4) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// One DVR of four cameras behind the admin port.
class AdminLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dvrsim::FleetConfig config;
        std::string error;
        ASSERT_TRUE(dvrsim::ParseFleetConfig("{\"admin_port\": 0, \"dvrs\": [{\"channels\": 4}]}", config, &error))
            << error;
        ASSERT_TRUE(fleet.Start(config, &error)) << error;
        // Status packets then come only from changes.
        fleet.Dvrs()[0]->Update([](dvrsim::DeviceState& s) { s.live.statusIntervalMs = 3600 * 1000; });
    }
    int Port() const { return fleet.Dvrs()[0]->Port(); }
    HttpResponse Post(const std::string& action, const std::string& body) {
        return Send(fleet.AdminPort(), "POST", "/dvrs/0/live/" + action, body);
    }
    // A reply that is not JSON gives an empty object, whose numbers read as 0 and whose lists are
    // empty, so checks for other values fail on it.
    QJsonObject Live() {
        const std::string body = Send(fleet.AdminPort(), "GET", "/dvrs/0/live").body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    }

    dvrsim::Fleet fleet;
};

TEST_F(AdminLiveTest, MakesTheLiveSideSendAndBreak) {
    FlowReader flow(Port());
    // A new flow starts with one status packet. Waiting for it makes sure the flow is open before
    // the admin port is asked about it.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return flow.Count(dvrsim::kPacketStatus16) == 1; }));
    EXPECT_EQ(Live()["open_flows"].toInt(), 1);

    // A camera played on the flow shows with its picture size.
    HttpRequest control;
    control.host = "127.0.0.1";
    control.port = static_cast<std::uint16_t>(Port());
    control.path = "/qaxil/crm/control/config";
    control.user = control.password = "admin";
    // Names the flow just opened, number 1 on this fresh device. The reply carries the handler
    // that the play request then has to send back.
    control.extraHeaders = "Handler: 0\nDataflow: 1\nCamera: 2\n";
    const HttpResponse configured = HttpClient().Perform(control);
    ASSERT_EQ(configured.Header("CRM-Config-Code"), "0");
    control.path = "/qaxil/crm/control/play";
    control.extraHeaders = "Handler: " + configured.Header("CRM-Config-Handler").value_or("") + "\n";
    ASSERT_EQ(HttpClient().Perform(control).status, 200);
    EXPECT_EQ(Live()["played_cameras"].toArray(),
              (QJsonArray{QJsonObject{{"camera", 2}, {"width", 352}, {"height", 240}}}));

    struct Case {
        const char* action;
        std::string body;
        uint8_t packet;
        // Judges the payload of the newest packet of that type.
        std::function<bool(const std::string& payload)> shows;
    };
    // Status payloads hold 16 words: camera 3 is at byte 12 and the dido word follows them at 64;
    // 196609 is 0x00030001. A notice is four leading bytes and a text closed by a zero, which is
    // why "door\0" is built with an explicit length of 5. The event text escapes markup, so "a<b"
    // arrives as "a&lt;b".
    const Case cases[] = {
        {"status", "{\"camera\": 3, \"word\": 4294967295}", dvrsim::kPacketStatus16,
         [](const std::string& p) { return Le32(p, 12) == 0xFFFFFFFFu && Le32(p, 0) == 0x10; }},
        {"dido", "{\"word\": 196609}", dvrsim::kPacketStatus16,
         [](const std::string& p) { return Le32(p, 64) == 0x00030001u; }},
        {"notice", "{\"log_type\": 2, \"source\": 5, \"camera\": 1, \"content\": \"door\"}", dvrsim::kPacketEventNotice,
         [](const std::string& p) {
             return p.size() == 128 && p[0] == 2 && p[1] == 5 && p[2] == 1 && p.substr(4, 5) == std::string("door\0", 5);
         }},
        {"text", "{\"log_type\": 1, \"source\": 3, \"content\": \"a<b\"}", dvrsim::kPacketEventText,
         [](const std::string& p) {
             return p.size() == 512 && p.find("log_type=\"Warn\"") != std::string::npos &&
                    p.find("event_type=\"Device\"") != std::string::npos &&
                    p.find("content=\"a&lt;b\"") != std::string::npos;
         }},
        {"analytics", "{\"type\": 17, \"camera\": 3}", dvrsim::kPacketFlowCounting,
         [](const std::string& p) { return Le32(p, 0) == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Counted anew for each case because "status" and "dido" send the same packet type, and
        // the opening status is already among them.
        const std::size_t before = flow.Count(c.packet);
        EXPECT_EQ(Post(c.action, c.body).status, 204);
        ASSERT_TRUE(velmora::test::WaitFor([&] { return flow.Count(c.packet) == before + 1; }));
        EXPECT_TRUE(c.shows(flow.Last(c.packet)));
    }
    const QJsonObject live = Live();
    // The word set earlier is still there after the other actions. It exceeds the range of an int,
    // hence the 64-bit type.
    EXPECT_EQ(live["status_words"].toArray(), (QJsonArray{0x10, 0x10, 0x10, qint64{0xFFFFFFFF}}));
    EXPECT_EQ(live["dido"].toInteger(), 0x00030001);

    // What is sent while the flow is stalled comes once it is released.
    EXPECT_EQ(Post("stall", "{\"stalled\": true}").status, 204);
    // The admin port counts flows held back, so the next packet is known to be sent during the
    // stall and not before it.
    EXPECT_EQ(Live()["stalled_flows"].toInt(), 1);
    EXPECT_EQ(Post("analytics", "{\"type\": 8, \"camera\": 0}").status, 204);
    EXPECT_EQ(Post("stall", "{\"stalled\": false}").status, 204);
    EXPECT_EQ(Live()["stalled_flows"].toInt(), 0);
    EXPECT_TRUE(velmora::test::WaitFor([&] { return flow.Count(dvrsim::kPacketLineCrossing) == 1; }));

    EXPECT_EQ(Post("drop", "").status, 204);
    // The reader never asks to stop, so its end here can only come from the device closing the
    // connection.
    EXPECT_TRUE(velmora::test::WaitFor([&] { return flow.Ended(); }));
    EXPECT_EQ(Live()["open_flows"].toInt(), 0);
    // Played cameras belong to their flow and disappear with it.
    EXPECT_TRUE(Live()["played_cameras"].toArray().isEmpty());
}

TEST_F(AdminLiveTest, RefusesWhatItCannotCarryOut) {
    // Left open on purpose: a case adds its content and the closing quote and brace.
    const std::string notice = "{\"log_type\": 0, \"source\": 0, \"camera\": 0, \"content\": \"";
    struct Case {
        const char* path;
        std::string body;
        int status;
        std::string reason;
    };
    // Limits are tried one step outside: camera 4 of 0..3, 4294967296 after the largest 32-bit
    // value, and 124 bytes where 123 and a closing zero fit. The 100 ampersands are short enough
    // as sent but grow to 500 bytes once escaped, which with the surrounding markup no longer fits
    // 512.
    const Case cases[] = {
        {"/dvrs/0/live/status", "{\"camera\": 4, \"word\": 1}", 400, "\"camera\" must be a number 0..3"},
        {"/dvrs/0/live/status", "{\"camera\": 1.5, \"word\": 1}", 400, "\"camera\" must be a number 0..3"},
        {"/dvrs/0/live/status", "{\"camera\": 1}", 400, "\"word\" is missing"},
        {"/dvrs/0/live/dido", "{\"word\": -1}", 400, "\"word\" must be a number 0..4294967295"},
        {"/dvrs/0/live/dido", "{\"word\": 4294967296}", 400, "\"word\" must be a number 0..4294967295"},
        {"/dvrs/0/live/dido", "[1]", 400, "not a JSON object"},
        {"/dvrs/0/live/notice", "{\"log_type\": 4, \"source\": 0, \"camera\": 0, \"content\": \"\"}", 400,
         "\"log_type\" must be a number 0..3"},
        {"/dvrs/0/live/notice", notice + std::string(124, 'x') + "\"}", 400,
         "\"content\" must be a text of at most 123 bytes"},
        {"/dvrs/0/live/text", "{\"log_type\": 0, \"source\": 8, \"content\": \"\"}", 400,
         "\"source\" must be a number 0..7"},
        {"/dvrs/0/live/text", "{\"log_type\": 0, \"source\": 0, \"content\": \"" + std::string(100, '&') + "\"}", 400,
         "\"content\" must be a text that fits the 512-byte event text"},
        {"/dvrs/0/live/text", "{\"log_type\": 0, \"source\": 0, \"content\": 5}", 400, "\"content\" must be a text"},
        {"/dvrs/0/live/analytics", "{\"type\": 7, \"camera\": 0}", 400, "\"type\" must be one of 8, 9, 16, 17"},
        {"/dvrs/0/live/stall", "{\"stalled\": \"yes\"}", 400, "\"stalled\" must be true or false"},
        {"/dvrs/0/live/drop", "{\"now\": true}", 400, "unknown key \"now\""},
        {"/dvrs/0/live/reboot", "{}", 404, ""},
        {"/dvrs/1/live/drop", "", 404, "no such DVR"},
        {"/dvrs/1/live", "", 404, "no such DVR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (" " + c.body));
        // The bare `/live` path is the query and is read with GET; the actions below it take POST.
        const std::string verb = std::string(c.path).ends_with("/live") ? "GET" : "POST";
        const HttpResponse reply = Send(fleet.AdminPort(), verb, c.path, c.body);
        EXPECT_EQ(reply.status, c.status);
        // An empty reason means that only the status is compared.
        if (!c.reason.empty()) {
            EXPECT_EQ(reply.body, c.reason + "\n");
        }
    }
    // A refused request must leave no trace, not even from the keys that were valid, so the state
    // still has to be the initial one.
    const QJsonObject live = Live();
    EXPECT_EQ(live["status_words"].toArray(), (QJsonArray{0x10, 0x10, 0x10, 0x10})) << "nothing refused was applied";
    EXPECT_EQ(live["dido"].toInteger(), 0);
}

// The local addresses of the sockets listening on `port`, as /proc/net/tcp
// and /proc/net/tcp6 print them ("0100007F" is 127.0.0.1).
std::vector<std::string> ListeningAddresses(int port) {
    std::vector<std::string> out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column titles
        while (std::getline(in, line)) {
            // The columns wanted are the first four, as in `0: 0100007F:1F90 00000000:0000 0A`.
            // The address is in hex with its bytes reversed, and the port is hex too: 1F90 is
            // 8080.
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::size_t colon = local.rfind(':');
            if (colon == std::string::npos || state != "0A") continue;  // 0A: listening
            // One entry per socket, so a second listener on the same port shows up as a second
            // address.
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) out.push_back(local.substr(0, colon));
        }
    }
    return out;
}

TEST(SimulatorFleet, ListensOnLoopbackOnly) {
    dvrsim::FleetConfig config;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFleetConfig("{\"admin_port\": 0, \"dvrs\": [{\"name\": \"A\"}, {\"name\": \"B\"}]}", config, &error))
        << error;
    dvrsim::Fleet fleet;
    ASSERT_TRUE(fleet.Start(config, &error)) << error;
    std::vector<int> ports{fleet.AdminPort()};
    for (const auto& dvr : fleet.Dvrs()) ports.push_back(dvr->Port());
    for (int port : ports) {
        SCOPED_TRACE(port);
        // Comparing the whole list rules out more than a wrong address: a wildcard socket would
        // read 00000000, and an additional IPv6 listener would add an entry.
        EXPECT_EQ(ListeningAddresses(port), std::vector<std::string>{"0100007F"});
    }
}

TEST(SimulatorProgram, RunsStandaloneUntilTerminated) {
    const std::string dir = velmora::test::MakeTempDir("dvrsim");
    const std::string path = dir + "/fleet.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the child opens it. Port 0 avoids a clash with a port already in use; the real number
    // is read from the program's output.
    std::ofstream(path) << "{\"admin_port\": 0, \"dvrs\": [{\"name\": \"Solo\", \"port\": 0, \"api_version\": \"6.40\"}]}";

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child does nothing but redirect its output and start the program. If that fails it
    // leaves with _exit, so that it neither goes on running tests nor flushes buffers copied from
    // the parent.
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(DVRSIM_PROGRAM, DVRSIM_PROGRAM, "--config", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent kept its own write end open, the pipe would never report its end, and the
    // loop below would hang if the child died early.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[512];
    int port = 0;
    std::string printed;
    // Stops at the first matching line or when the child closes its output. In the second case the
    // port stays 0 and everything printed so far goes into the failure message.
    while (port == 0 && std::fgets(line, sizeof line, lines)) {
        printed += line;
        std::cmatch m;
        // The 16 cameras are the default, since the configuration names no channel count.
        if (std::regex_search(line, m, std::regex(R"(DVR "Solo" on 127\.0\.0\.1:(\d+) \(API 6\.40, 16 cameras\))")))
            port = std::stoi(m[1]);
    }
    ASSERT_GT(port, 0) << printed;
    EXPECT_EQ(Send(port, "GET", "/qaxil/version.php?content=qaxil").body, "6.40");
    EXPECT_EQ(Send(port, "GET", "/qaxil/info/productinfo.php", "", "admin", "admin").status, 200);

    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a normal exit from death by the signal: the program has to handle SIGTERM and return 0
    // itself.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Closed after the child is gone, since a line printed on the way out would otherwise hit a
    // pipe without a reader and raise SIGPIPE.
    fclose(lines);
}

}  // namespace
