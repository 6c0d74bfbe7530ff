/*
 * Drives an IRemoteInfo object against a simulated DVR and checks its return codes, its status
 * events, and the fields and lists its readers give back. Start has to run first, since it creates
 * the device, the object and the event sink; Connect then reads the product, and GetInfo or the
 * GetRecord calls fill the camera names, dates, hours and minute maps that the fixture's helpers
 * read back. Tests spoil chosen replies by adding faults to the simulator. Events pile up in the
 * sink until Events() takes them out, so a comparison covers what was fired since the previous
 * call.
 */
#include <algorithm>
#include <future>
#include <tuple>
#include <thread>

#include "RemoteTestSupport.h"
#include "tovik/http/DvrRecords.h"

using namespace remote_test;

namespace {

// Keeps the status codes in the order they arrive, so a test can check both which events were
// fired and how many.
class InfoSink : public platform::ComObject<InfoSink, _IRemoteInfoEvents> {
public:
    HRESULT OnStatusInfo(long StatusCode) override {
        // EXPECT rather than ASSERT: an event on a wrong thread fails the test but is still
        // recorded, and the caller still gets S_OK.
        EXPECT_EQ(std::this_thread::get_id(), owner) << "events reach the container's thread";
        events.push_back(StatusCode);
        return S_OK;
    }
    // Set when Start creates the sink, on the same thread that creates the object.
    std::thread::id owner = std::this_thread::get_id();
    std::vector<long> events;
};

// Sets the body and nothing else, so status and headers keep the defaults of Fault. A later caller
// can still add fields, since the fault is returned by value.
dvrsim::Fault ReplyWith(const std::string& pathPrefix, const std::string& body) {
    dvrsim::Fault f;
    f.pathPrefix = pathPrefix;
    f.replaceBody = true;
    f.body = body;
    return f;
}

// Sets the status and leaves the body alone. The 309 case below starts from this and adds a
// header.
dvrsim::Fault StatusFor(const std::string& pathPrefix, int status) {
    dvrsim::Fault f;
    f.pathPrefix = pathPrefix;
    f.status = status;
    return f;
}

// The defaulted comparison lets whole vectors of dates be compared, which checks their order as
// well as their contents.
struct Date {
    long year, month, day;
    bool operator==(const Date&) const = default;
};

class RemoteInfoTest : public ::testing::Test {
protected:
    // May be called again within a test. The new server then replaces the old one while the old
    // object and sink still exist; those are replaced just after. The ASSERTs leave this function
    // but not the calling test.
    void Start(dvrsim::DeviceState state) {
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        info = Create<IRemoteInfo>(CLSID_RemoteInfo);
        ASSERT_TRUE(info);
        sink = Advise<InfoSink>(info.get(), DIID__IRemoteInfoEvents);
    }
    // The defaults give a device of the XML family with four cameras; "1.31" selects the
    // plain-text family.
    void Start(const char* api = "7.43", int channels = 4) { Start(Device(api, channels)); }

    // S_OK does not mean that the login or the read worked: a wrong password also returns S_OK,
    // and the outcome comes as an event. The port is asked for on each call, so it follows a
    // restarted server.
    HRESULT Connect(const char* password = kPassword) {
        return info->ConnectTo("127.0.0.1", dvr->Port(), "admin", password);
    }

    long Status() {
        long status = 0;
        EXPECT_EQ(info->get_LastUpdateStatus(&status), S_OK);
        return status;
    }
    // The events since the last call.
    std::vector<long> Events() { return std::exchange(sink->events, {}); }

    // Replies with status 401 are left out, so a request that is first challenged and then
    // repeated with credentials counts once.
    std::size_t Requests(const std::string& prefix) {
        std::size_t n = 0;
        for (const auto& r : dvr->Requests(prefix)) n += r.status != 401;
        return n;
    }

    // Probes indexes from 0 until GetCameraName refuses one, so an object whose lists were cleared
    // gives 0.
    long CameraCount() {
        long n = 0;
        std::string name;
        while (info->GetCameraName(n, &name) == S_OK) ++n;
        return n;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        std::string name;
        for (long c = 0; info->GetCameraName(c, &name) == S_OK; ++c) names.push_back(name);
        return names;
    }
    // The count starts at 0, so if reading it fails the result is an empty list plus a recorded
    // failure, not a loop over garbage.
    std::vector<Date> Dates(long camera) {
        std::vector<Date> dates;
        long count = 0;
        EXPECT_EQ(info->GetAvailableDateCount(camera, &count), S_OK);
        for (long d = 0; d < count; ++d) {
            Date date{};
            EXPECT_EQ(info->GetAvailableDate(camera, d, &date.year, &date.month, &date.day), S_OK);
            dates.push_back(date);
        }
        return dates;
    }
    // "HH:MM daylight" of each hour of a date.
    std::vector<std::string> Hours(long camera, long date) {
        std::vector<std::string> hours;
        long count = 0;
        EXPECT_EQ(info->GetAvailableTimeCount(camera, date, &count), S_OK);
        for (long t = 0; t < count; ++t) {
            // Neither -1 is a valid time, so a value the reader leaves unset shows up in the text.
            long hour = -1, minute = -1;
            std::string daylight;
            EXPECT_EQ(info->GetAvailableTime(camera, date, t, &hour, &minute, &daylight), S_OK);
            char text[64];
            // Hour 8, minute 0 and "out" become "08:00 out", the form in which the tests spell
            // their expected hours.
            std::snprintf(text, sizeof text, "%02ld:%02ld %s", hour, minute, daylight.c_str());
            hours.push_back(text);
        }
        return hours;
    }
    std::string Product() {
        // The question mark remains if the getter writes nothing, which keeps that apart from a
        // field that was cleared to an empty string.
        std::string product = "?";
        info->get_DvrProduct(&product);
        return product;
    }

    // Members are destroyed in reverse order, so at the end of a test the sink and the object go
    // before the server they talk to.
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<IRemoteInfo> info;
    platform::ComPtr<InfoSink> sink;
};

TEST_F(RemoteInfoTest, ReadsTheProductAndTheWholeTimeMapInBothApiFamilies) {
    for (const char* api : {"1.31", "7.43"}) {
        SCOPED_TRACE(api);
        Start(api, 3);
        // A copy of the simulator's state, used as the source of the expected values. It outlives
        // the pointers into it that are collected below.
        const dvrsim::DeviceState s = dvr->State();
        const bool legacy = std::string(api) == "1.31";

        ASSERT_EQ(Connect(), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_PRODUCT_OK});
        std::string text;
        info->get_DvrVersion(&text);
        EXPECT_EQ(text, s.firmware);
        EXPECT_EQ(Product(), s.product);
        long value = 0;
        info->get_DvrChannel(&value);
        EXPECT_EQ(value, 3);
        double uptime = 0;
        info->get_DvrUptime(&uptime);
        EXPECT_DOUBLE_EQ(uptime, 86400.5);
        info->get_UserType(&value);
        EXPECT_EQ(value, 2);
        info->get_MonitorOption(&value);
        EXPECT_EQ(value, 3);
        info->get_SetupOption(&value);
        EXPECT_EQ(value, 2);
        unsigned long version = 0;
        info->get_QaxilVersion(&version);
        // The version text becomes a number without its dot: "7.43" reads as 743 and "1.31" as
        // 131.
        EXPECT_EQ(version, legacy ? 131u : 743u);

        // Asking for the minute maps also brings names, dates and hours, yet a single event is
        // expected for the whole chain.
        ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_MIN), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_MIN_OK});
        ASSERT_EQ(CameraCount(), 3);
        for (std::size_t c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            std::string name;
            info->GetCameraName(static_cast<long>(c), &name);
            EXPECT_EQ(name, s.cameras[c].name);
            std::vector<Date> expected;
            // Runs in step with `expected`: entry d of both is the same day. Reversing one without
            // the other would compare hours with the wrong date.
            std::vector<const dvrsim::RecordedDay*> days;
            for (const auto& d : s.recordings[c]) {
                // Days without a recording are not listed by the object, so they must be skipped
                // here for the date indexes to agree.
                if (!d.HasRecording()) continue;
                expected.push_back({d.year, d.month, d.day});
                days.push_back(&d);
            }
            // The plain page lists each camera's dates newest first and this
            // object keeps the reply's order; the XML list is oldest first.
            if (legacy) std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(Dates(static_cast<long>(c)), expected);
            if (legacy) std::reverse(days.begin(), days.end());
            for (std::size_t d = 0; d < days.size(); ++d) {
                std::vector<std::string> hours;
                std::vector<std::string> maps;
                for (int h = 0; h < 24; ++h) {
                    // The time index counts recorded hours, not hours of the clock: with
                    // recordings at 08 and 10 only, index 1 is 10:00.
                    if (!days[d]->HasHour(h)) continue;
                    char text[16];
                    std::snprintf(text, sizeof text, "%02d:00 out", h);
                    hours.push_back(text);
                    std::string map = days[d]->minutes[static_cast<std::size_t>(h)];
                    // The simulator stores minute 0 first. After the reversal minute 0 is the last
                    // character and minute 59 the first.
                    std::reverse(map.begin(), map.end());
                    maps.push_back(map);
                }
                ASSERT_EQ(Hours(static_cast<long>(c), static_cast<long>(d)), hours);
                for (std::size_t t = 0; t < maps.size(); ++t) {
                    std::string minutes;
                    ASSERT_EQ(info->GetAvailableMinute(static_cast<long>(c), static_cast<long>(d), static_cast<long>(t),
                                                       &minutes),
                              S_OK);
                    // Both families give minute 59 first: the plain page sends
                    // it so, and the XML map, minute 0 first, is reversed.
                    EXPECT_EQ(minutes, maps[t]);
                }
            }
        }
        // The two families use different paths, so a request to the wrong one shows that the
        // version was misjudged.
        EXPECT_EQ(Requests("/lib/php/fun_scanmap.php") > 0, legacy);
        EXPECT_EQ(Requests("/qaxil/device/storage") > 0, !legacy);

        ASSERT_EQ(info->UpdateInfo(), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_OK});
        EXPECT_EQ(CameraCount(), 3);
        EXPECT_EQ(Product(), s.product);
    }
}

// Each case first fills the object with a good read and then makes the product read fail, so empty
// fields afterwards prove clearing and not merely a fresh object.
TEST_F(RemoteInfoTest, AFailedProductReadClearsTheFieldsAndReportsTheCause) {
    // Well-formed XML that lacks the setup element. Its version "6.40" is expected to survive as
    // 640, so the version is taken over even though the reply as a whole is rejected.
    const std::string noSetup =
        "<supervision><dvr product=\"kp\" version=\"1.0\" channel=\"4\" uptime=\"1\"/>"
        "<qaxil version=\"6.40\"><user type=\"admin\"/><monitor option=\"jpeg\"/></qaxil></supervision>";
    // The header is what changes the meaning: the same status 500 without it is the plain "server
    // error" case below.
    dvrsim::Fault result309 = StatusFor("/qaxil/info", 500);
    result309.headers = {{"RIZOD-Result", "309"}};
    // No path is set, and the connection is closed after 20 bytes, in the middle of a reply.
    dvrsim::Fault cut;
    cut.closeAfterBytes = 20;
    struct Case {
        const char* name;
        std::optional<dvrsim::Fault> fault;
        const char* password;
        long status;
        unsigned long version;  // the API version number is kept by failures; 0: the device's own
    };
    const Case cases[] = {
        {"login refused", std::nullopt, "wrong", RMINFO_AUTH_ERROR, 0},
        {"setup element missing", ReplyWith("/qaxil/info", noSetup), kPassword, RMINFO_INFO_ERROR, 640},
        {"not XML", ReplyWith("/qaxil/info", "<supervision"), kPassword, RMINFO_INFO_ERROR, 0},
        {"server error", StatusFor("/qaxil/info", 500), kPassword, RMINFO_INFO_ERROR, 0},
        {"password expired", result309, kPassword, RMINFO_AUTH_EXPIRED, 0},
        {"reply cut short", cut, kPassword, RMINFO_DVR_NOAVAIL_ERROR, 0},
    };
    // The number beside each version is what the object must still report when the failing reply
    // brought no version of its own.
    for (const auto& [api, number] : {std::pair<const char*, unsigned long>{"7.43", 743}, {"1.31", 131}}) {
        Start(api);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(api) + " " + c.name);
            // Takes away the previous case's fault; otherwise the good read that prepares this
            // case would fail.
            dvr->ClearFaults();
            ASSERT_EQ(Connect(), S_OK);
            ASSERT_EQ(Product(), "hx1600");
            ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_CAMNAME), S_OK);
            // Drops the events of the preparation so that the check below sees just the failing
            // read.
            Events();

            if (c.fault) dvr->AddFault(*c.fault);
            ASSERT_EQ(Connect(c.password), S_OK);
            EXPECT_EQ(Events(), std::vector<long>{c.status}) << "fired once";
            EXPECT_EQ(Status(), c.status);
            EXPECT_EQ(Product(), "");
            std::string text = "?";
            info->get_DvrVersion(&text);
            EXPECT_EQ(text, "");
            long value = -1;
            info->get_DvrChannel(&value);
            EXPECT_EQ(value, 0);
            unsigned long version = 0;
            info->get_QaxilVersion(&version);
            // A refused login on the 7.43 device leaves 743, while the reply without setup gives
            // 640.
            EXPECT_EQ(version, c.version != 0 ? c.version : number);
            EXPECT_EQ(CameraCount(), 0);
        }
    }
}

TEST_F(RemoteInfoTest, NetworkFailuresOfTheProductRead) {
    Start();
    ASSERT_EQ(info->ConnectTo("127.0.0.1", UnusedPort(), "admin", kPassword), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_NETWORK_ERROR});

    // A device that never answers is given up by the request watchdog.
    dvrsim::Fault silent;
    // Far longer than the request timeout set below, so it is the watchdog that ends the request
    // and not a late reply. The event is the same as for a port where no device answers.
    silent.delayBeforeHeaders = std::chrono::seconds(60);
    dvr->AddFault(silent);
    ASSERT_EQ(info->put_RequestTimeout(1), S_OK);
    ASSERT_EQ(Connect(), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_NETWORK_ERROR});
    dvr->Release();
}

TEST_F(RemoteInfoTest, CheckQaxilVersionTellsWhetherTheApiIsSupported) {
    Start();
    struct Case {
        const char* version;
        long result;
    };
    for (const Case& c : {Case{"1.31", 0}, Case{"1.32", 1}, Case{"7.43", 1}, Case{"7.44", 0}}) {
        SCOPED_TRACE(c.version);
        // Changes the running device, so the port stays the same and no new object is needed.
        dvr->Update([&](dvrsim::DeviceState& s) { s.apiVersion = c.version; });
        long result = 99;
        ASSERT_EQ(info->CheckQAXILVersion("127.0.0.1", dvr->Port(), &result), S_OK);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_OK});
    }
    // The version check must work without a login: ConnectTo was not called in this test, and no
    // Authorization header may be sent.
    for (const auto& r : dvr->Requests("/qaxil/version.php")) EXPECT_EQ(r.Header("Authorization"), "");

    long result = 99;
    ASSERT_EQ(info->CheckQAXILVersion("127.0.0.1", UnusedPort(), &result), S_OK);
    // When no device can be reached the answer is -1, which callers must keep apart from 0, a
    // device that answered with an unsupported version.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_NETWORK_ERROR});
    EXPECT_EQ(info->CheckQAXILVersion("127.0.0.1", dvr->Port(), nullptr), E_POINTER);
}

// The device can write its expiry settings in words or in numbers, and the API version decides
// which spelling is accepted: numbers at 5.60, words at 5.61. The other spelling gives
// EXPIRE_API_ERROR together with E_FAIL.
TEST_F(RemoteInfoTest, ExpiryFollowsTheSpellingOfTheApiVersion) {
    Start();
    struct Case {
        const char* api;
        const char* spelling;
        bool enabled;
        // With expiry enabled, 0 and -3 ask for an update while 1 and 30 do not. With expiry off,
        // even 0 gives EXPIRE_NOPE.
        int diff;
        RMINFO_EXPIRE_STATUS status;
        HRESULT hr;
    };
    const Case cases[] = {
        {"5.60", "word", true, 0, EXPIRE_API_ERROR, E_FAIL},
        {"5.60", "numeric", true, 0, EXPIRE_UPDATE, S_OK},
        {"5.60", "numeric", true, 1, EXPIRE_NOPE, S_OK},
        {"5.60", "numeric", false, 0, EXPIRE_NOPE, S_OK},
        {"5.61", "word", true, 0, EXPIRE_UPDATE, S_OK},
        {"5.61", "word", true, -3, EXPIRE_UPDATE, S_OK},
        {"5.61", "word", true, 30, EXPIRE_NOPE, S_OK},
        {"5.61", "word", false, 0, EXPIRE_NOPE, S_OK},
        {"5.61", "numeric", true, 0, EXPIRE_API_ERROR, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.spelling + (c.enabled ? " on " : " off ") + std::to_string(c.diff));
        dvr->Update([&](dvrsim::DeviceState& s) {
            s.apiVersion = c.api;
            s.expireSpelling = c.spelling;
            s.expireEnabled = c.enabled;
            s.expireDiff = c.diff;
        });
        // Connecting again makes the object read the version that was just changed on the device.
        ASSERT_EQ(Connect(), S_OK);
        // Preset to the harmless answer, so in the update and error cases a call that writes
        // nothing is caught.
        RMINFO_EXPIRE_STATUS status = EXPIRE_NOPE;
        EXPECT_EQ(info->GetExpiration(&status), c.hr);
        EXPECT_EQ(status, c.status);
    }
    EXPECT_EQ(info->GetExpiration(nullptr), E_POINTER);
    Events();
    EXPECT_TRUE(sink->events.empty()) << "reading the expiry fires nothing";
}

// The product name comes from the connected device, but the version is the argument of the call;
// the device itself stays at 7.43 throughout.
TEST_F(RemoteInfoTest, StreamModeChoicesByProductAndVersion) {
    Start();
    struct Case {
        const char* product;
        unsigned long version;
        STREAM_MODE mode;
        // The expected visibility of the enhance and standard choices, then the value returned
        // through the separate saving pointer.
        long enhance, standard, saving;
    };
    // Neighbouring versions mark the edges. For hx1600, 729 offers standard and saving, 730
    // enhance alone, and 731 all three; 660 has no saving but 661 has. The name is compared with
    // case: "KP" at 730 behaves like hx1600, not like "kp". "kp-7733" counts as kp, since at 641
    // it lacks the enhance choice that hx1600 has there.
    const Case cases[] = {
        {"kp", 646, STREAM_MODE_STANDARD, 0, 1, 1},   {"kp", 645, STREAM_MODE_STANDARD, 0, 1, 0},
        {"kp", 561, STREAM_MODE_STANDARD, 0, 1, 1},   {"kp", 660, STREAM_MODE_STANDARD, 0, 1, 0},
        {"kp", 661, STREAM_MODE_STANDARD, 0, 1, 1},   {"kp", 730, STREAM_MODE_STANDARD, 0, 1, 1},
        {"kp-7733", 641, STREAM_MODE_STANDARD, 0, 1, 1}, {"KP", 730, STREAM_MODE_ENHANCE, 1, 0, 0},
        {"hx1600", 730, STREAM_MODE_ENHANCE, 1, 0, 0}, {"hx1600", 731, STREAM_MODE_STANDARD, 1, 1, 1},
        {"hx1600", 641, STREAM_MODE_STANDARD, 1, 1, 1}, {"hx1600", 642, STREAM_MODE_STANDARD, 1, 1, 1},
        {"hx1600", 661, STREAM_MODE_STANDARD, 0, 1, 1}, {"hx1600", 729, STREAM_MODE_STANDARD, 0, 1, 1},
        {"hx1600", 660, STREAM_MODE_STANDARD, 0, 1, 0}, {"hx1600", 561, STREAM_MODE_STANDARD, 0, 1, 1},
        {"hx1600", 646, STREAM_MODE_STANDARD, 0, 1, 1}, {"hx1600", 132, STREAM_MODE_STANDARD, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.version));
        dvr->Update([&](dvrsim::DeviceState& s) { s.product = c.product; });
        ASSERT_EQ(Connect(), S_OK);
        // The value 9 is not among the expected results, so an output that is left unwritten fails
        // the comparison.
        STREAM_MODE_STATUS status{STREAM_MODE_ENHANCE, 9, 9};
        long saving = 9;
        ASSERT_EQ(info->GetStreamModeInitControl(&status, c.version, &saving), S_OK);
        EXPECT_EQ(status.DefaultStreamMode, c.mode);
        EXPECT_EQ(status.EnhanceVisible, c.enhance);
        EXPECT_EQ(status.StandardVisible, c.standard);
        EXPECT_EQ(saving, c.saving);
    }
    STREAM_MODE_STATUS status{STREAM_MODE_ENHANCE, 9, 9};
    long saving = 9;
    // Version 0 is refused before anything is written, as the two nines below confirm.
    EXPECT_EQ(info->GetStreamModeInitControl(&status, 0, &saving), E_INVALIDARG);
    EXPECT_EQ(status.EnhanceVisible, 9);
    EXPECT_EQ(saving, 9);
    EXPECT_EQ(info->GetStreamModeInitControl(nullptr, 730, &saving), E_INVALIDARG);
    EXPECT_EQ(info->GetStreamModeInitControl(&status, 730, nullptr), E_INVALIDARG);
}

// The reply alone decides how many cameras there are: three names give three cameras although the
// device was started with four.
TEST_F(RemoteInfoTest, CameraNamesFixTheCameraList) {
    Start();
    ASSERT_EQ(Connect(), S_OK);
    Events();
    struct Case {
        const char* name;
        std::string body;
        long status;
        std::vector<std::string> names;
    };
    std::string many;
    // Seventy names, cam0 to cam69, more than the list may hold. The surplus is cut off and the
    // read still counts as a success.
    for (int i = 0; i < 70; ++i) many += "cam" + std::to_string(i) + "\n";
    // The text is split at line feeds. "A\n\nB\r\nC" gives A, an empty piece, B with its carriage
    // return, and C; dropping the empty piece leaves three names. A reply that leaves no name at
    // all is an error.
    const Case cases[] = {
        {"empty lines dropped, carriage return kept", "A\n\nB\r\nC", RMINFO_UPDATE_CAMNAME_OK, {"A", "B\r", "C"}},
        {"empty reply", "", RMINFO_INFO_ERROR, {}},
        {"only line feeds", "\n\n", RMINFO_INFO_ERROR, {}},
        {"more cameras than a DVR has", many, RMINFO_UPDATE_CAMNAME_OK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dvr->ClearFaults();
        dvr->AddFault(ReplyWith("/class/fun_camname.php", c.body));
        ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_CAMNAME), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{c.status});
        // This case is checked by count alone, which is why its list of names is left empty in the
        // table.
        if (c.body == many) {
            EXPECT_EQ(CameraCount(), TOVIK_MAX_CHANNEL);
        } else {
            EXPECT_EQ(Names(), c.names);
        }
    }
}

TEST_F(RemoteInfoTest, LegacyDateListsFeedOnlyTheNamedCameras) {
    Start("1.31", 4);
    ASSERT_EQ(Connect(), S_OK);
    Events();
    // Markers count cameras from 1. The first date precedes every marker and is dropped. Under
    // [1], 2024-03-14 is taken, the eight digits 20240315 are not, and 240316 is read as
    // 2024-03-16. [5] exceeds the four cameras and [0] names none, so their dates are lost. [2]
    // gives camera index 1 its 2024-03-12, and the unclosed [3 feeds nobody.
    dvr->AddFault(ReplyWith("/lib/php/fun_date.php",
                            "2024-03-01~[1]~2024-03-14~20240315~240316@[5]~2024-03-13@[0]~2024-03-11@[2]~2024-03-12#[3~2024-03-10"));
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_DATE_OK});
    EXPECT_EQ(Dates(0), (std::vector<Date>{{2024, 3, 14}, {2024, 3, 16}}));
    EXPECT_EQ(Dates(1), (std::vector<Date>{{2024, 3, 12}}));
    EXPECT_EQ(Dates(2), std::vector<Date>{}) << "a marker without its bracket ends the list";
    EXPECT_EQ(Dates(3), std::vector<Date>{});
}

TEST_F(RemoteInfoTest, XmlDatesAreMatchedToCamerasByPosition) {
    Start("7.43", 3);
    ASSERT_EQ(Connect(), S_OK);
    Events();
    // The `no` attributes are ignored: the first cam element feeds camera 0 although it says 7,
    // and the second feeds camera 1 although it says 0. In the second, the tag of a child does not
    // matter, "bad" is skipped, and 240303 is read as 2024-03-03. The date without a name stops
    // the reading, so 2024-03-04 is not reached. Camera 2 has no element and stays empty.
    dvr->AddFault(ReplyWith("/qaxil/device/storage",
                            "<supervision><cam no=\"7\"><date name=\"2024-03-01\"/></cam>"
                            "<cam no=\"0\"><x name=\"2024-03-02\"/><date name=\"bad\"/><date name=\"240303\"/><date/>"
                            "<date name=\"2024-03-04\"/></cam></supervision>"));
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_DATE_OK});
    EXPECT_EQ(Dates(0), (std::vector<Date>{{2024, 3, 1}}));
    EXPECT_EQ(Dates(1), (std::vector<Date>{{2024, 3, 2}, {2024, 3, 3}})) << "reading stops at a child without name";
    EXPECT_EQ(Dates(2), std::vector<Date>{});

    dvr->ClearFaults();
    // Not well-formed XML, so unlike the odd dates above it is an information error and the camera
    // list is cleared as well.
    dvr->AddFault(ReplyWith("/qaxil/device/storage", "<supervision><cam>"));
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_INFO_ERROR});
    EXPECT_EQ(CameraCount(), 0);
}

TEST_F(RemoteInfoTest, HourListsOfBothFamilies) {
    // The 26th hour element is never read; all-zero maps and elements
    // without `no` add no hour.
    std::string xml = "<supervision>";
    for (int i = 0; i < 26; ++i) {
        std::string min(60, '0');
        // One minute is marked in each map except that of element 3, which stays all zeros and
        // must therefore yield no hour.
        if (i != 3) min[static_cast<std::size_t>(i % 60)] = '2';
        // Element 5 gets no `no` attribute. The time wraps at 24, so element 24 repeats hour 0,
        // and that repeat is expected in the list as an entry of its own.
        xml += "<hour " + std::string(i == 5 ? "" : "no=\"" + std::to_string(i) + "\" ") + "time=\"" +
               std::to_string(i % 24) + "\" min=\"" + min + "\" daylight=\"" + (i == 2 ? "in" : "out") + "\"/>";
        // A foreign element in the middle neither ends the reading nor uses up one of the 25
        // places; element 24, after it, is still expected.
        if (i == 10) xml += "<other/>";
    }
    xml += "</supervision>";
    struct Case {
        const char* name;
        const char* api;
        std::string body;
        std::vector<std::string> hours;
    };
    std::vector<std::string> xmlHours;
    // Elements 3 and 5 add no hour but do count towards the limit of 25, so 23 entries remain and
    // element 25 does not move up.
    for (int i = 0; i < 25; ++i) {
        if (i == 3 || i == 5) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%02d:00 %s", i % 24, i == 2 ? "in" : "out");
        xmlHours.push_back(text);
    }
    // In the plain list "9:00" is dropped because it lacks the leading zero, the empty pieces
    // vanish, and 08:30 is kept as an entry of its own. A "No" in the reply discards even the
    // 08:00 before it. An empty list still ends with RMINFO_UPDATE_HOUR_OK.
    const Case cases[] = {
        {"XML: 25 elements at most", "7.43", xml, xmlHours},
        {"plain: HH:MM pieces only", "1.31", "08:00#09:00#9:00#08:30##", {"08:00 out", "09:00 out", "08:30 out"}},
        {"plain: No means none", "1.31", "08:00#No Record", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.api, 2);
        ASSERT_EQ(Connect(), S_OK);
        ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
        const std::vector<Date> dates = Dates(1);
        ASSERT_FALSE(dates.empty());
        // The hour request must name a date the camera lists, so one is taken from the list just
        // read. Its index, the last one, is used again for the check below.
        const Date day = dates.back();
        // Added only after the dates were read: in the XML family dates and hours share this path,
        // and an earlier fault would have replaced the date list too.
        dvr->AddFault(ReplyWith(c.api[0] == '1' ? "/lib/php/fun_hour.php" : "/qaxil/device/storage", c.body));
        Events();
        ASSERT_EQ(info->GetRecordHourByCam(1, day.year, day.month, day.day), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_HOUR_OK});
        EXPECT_EQ(Hours(1, static_cast<long>(dates.size()) - 1), c.hours);
    }
}

TEST_F(RemoteInfoTest, MinuteMapsOfPlainHoursAndHalfHours) {
    Start("1.31", 2);
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    const Date day = Dates(0).front();
    dvr->AddFault(ReplyWith("/lib/php/fun_hour.php", "08:00#08:30"));
    // Hours are fetched for camera 0 alone, so camera 1 has nothing for which a minute map could
    // be requested.
    ASSERT_EQ(info->GetRecordHourByCam(0, day.year, day.month, day.day), S_OK);
    dvr->ClearFaults();
    dvr->AddFault(ReplyWith("/lib/php/fun_scanmap.php", "xyz"));
    Events();
    ASSERT_EQ(info->GetRecordMin(day.year, day.month, day.day, 8), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_MIN_OK});
    EXPECT_EQ(Requests("/lib/php/fun_scanmap.php"), 1u) << "only camera 0 has the hour";
    // In this query cameras count from 0 and are padded to three digits, unlike the markers of the
    // plain date list, which start at 1.
    EXPECT_NE(dvr->Requests("/lib/php/fun_scanmap.php").back().query.find("camno=000&"), std::string::npos);
    std::string minutes;
    EXPECT_EQ(info->GetAvailableMinute(0, 0, 0, &minutes), S_OK);
    EXPECT_EQ(minutes, "xyz") << "given back as the device sent it";
    // Index 1 is the 08:30 entry. It exists but has no minute map, hence E_FAIL; an index past the
    // end of the list would give E_INVALIDARG.
    EXPECT_EQ(info->GetAvailableMinute(0, 0, 1, &minutes), E_FAIL) << "08:30 is no whole hour";
}

TEST_F(RemoteInfoTest, RecordRequestsOfOneDate) {
    Start("7.43", 2);
    ASSERT_EQ(Connect(), S_OK);
    Events();

    // Nothing read yet: the failure rule reports the last good exchange.
    ASSERT_EQ(info->GetRecordHour(2024, 3, 15), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_DVR_NOAVAIL_ERROR});
    EXPECT_EQ(Product(), "") << "the failure rule clears everything";

    // The failure above cleared the product and the lists, so the connection and the dates have to
    // be read anew.
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    Events();
    const Date day = Dates(0).back();
    // Empties the request journal so that the check below counts just the requests of
    // GetRecordHour.
    dvr->ClearJournal();
    ASSERT_EQ(info->GetRecordHour(day.year, day.month, day.day), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_HOUR_OK});
    EXPECT_GT(Requests("/qaxil/device/storage"), 0u);
    EXPECT_FALSE(Hours(0, static_cast<long>(Dates(0).size()) - 1).empty());

    // No minute request at API 1.32 and up.
    dvr->ClearJournal();
    // The XML hour elements already carry their minute maps, so there is nothing left to ask for,
    // yet the caller still gets its completion event.
    ASSERT_EQ(info->GetRecordMin(day.year, day.month, day.day, 0), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_MIN_OK});
    EXPECT_TRUE(dvr->Requests().empty());

    // With two cameras the valid indexes are 0 and 1. A bad index is refused through the return
    // value, without an event.
    EXPECT_EQ(info->GetRecordHourByCam(2, day.year, day.month, day.day), E_INVALIDARG);
    EXPECT_EQ(info->GetRecordHourByCam(-1, day.year, day.month, day.day), E_INVALIDARG);
    EXPECT_TRUE(sink->events.empty());

    // A date the camera does not list ends by the failure rule unsent.
    ASSERT_EQ(info->GetRecordHourByCam(0, 1999, 1, 1), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_INFO_ERROR});
    EXPECT_TRUE(dvr->Requests().empty());
    EXPECT_EQ(CameraCount(), 0);
}

// Two kinds of failure are set side by side: losing a minute map leaves names, dates, hours and
// product usable, while losing an hour list clears everything.
TEST_F(RemoteInfoTest, AFailingMinuteMapKeepsWhatWasReadButOtherFailuresClearIt) {
    Start("1.31", 2);
    ASSERT_EQ(Connect(), S_OK);
    dvr->AddFault(StatusFor("/lib/php/fun_scanmap.php", 500));
    Events();
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_MIN), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_GETMIN_FALSE});
    EXPECT_EQ(Status(), RMINFO_GETMIN_FALSE);
    EXPECT_EQ(CameraCount(), 2);
    EXPECT_FALSE(Hours(0, 0).empty());
    EXPECT_EQ(Product(), "hx1600");

    // The fault is still in place, so the full update also ends with the minute-map status instead
    // of RMINFO_UPDATE_OK.
    ASSERT_EQ(info->UpdateInfo(), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_GETMIN_FALSE});

    dvr->ClearFaults();
    dvr->AddFault(StatusFor("/lib/php/fun_hour.php", 500));
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_HOUR), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_INFO_ERROR});
    EXPECT_EQ(CameraCount(), 0);
    EXPECT_EQ(Product(), "");
}

TEST_F(RemoteInfoTest, PairsValuesAndReaderArguments) {
    Start();
    ASSERT_EQ(Connect(), S_OK);
    long count = 0;
    ASSERT_EQ(info->GetDIDOPairCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    // Preset to 7 because the first pair is 0 and 0, which untouched zeros would imitate.
    unsigned long di = 7, out = 7;
    ASSERT_EQ(info->GetDIDOPair(0, &di, &out), S_OK);
    EXPECT_EQ(di, 0u);
    EXPECT_EQ(out, 0u);
    ASSERT_EQ(info->GetDIDOPair(1, &di, &out), S_OK);
    EXPECT_EQ(di, 4u);
    EXPECT_EQ(out, 4u);
    di = out = 77;
    // An index out of range is E_FAIL here, whereas the camera, date and time readers below answer
    // E_INVALIDARG. The outputs keep their 77.
    EXPECT_EQ(info->GetDIDOPair(2, &di, &out), E_FAIL);
    EXPECT_EQ(info->GetDIDOPair(-1, &di, &out), E_FAIL);
    EXPECT_EQ(di, 77u);
    EXPECT_EQ(info->GetDIDOPair(0, nullptr, &out), E_POINTER);

    std::string value = "kept";
    // Keys are matched with case. An unknown key still returns S_OK and leaves the string as it
    // was, so S_OK alone does not tell that a value was found.
    EXPECT_EQ(info->GetInformationValue("APIVERSION", &value), S_OK);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(info->GetInformationValue("apiversion", &value), S_OK);
    EXPECT_EQ(value, "7.43");
    // A null output gives E_FAIL here, not the E_POINTER of the other readers.
    EXPECT_EQ(info->GetInformationValue("apiversion", nullptr), E_FAIL);

    // The pairs come from the last product document, even after a reset.
    ASSERT_EQ(info->ResetInfo(), S_OK);
    EXPECT_EQ(Product(), "");
    info->GetDIDOPairCount(&count);
    EXPECT_EQ(count, 2);

    // Reads dates but no hours, so time index 0 is already past the end of the empty hour lists.
    ASSERT_EQ(info->GetInfo(RMINFO_GET_STORAGE_DATE), S_OK);
    long year, month, day, hour, minute;
    std::string text;
    // The device has four cameras, so 4 is the first index past the end.
    EXPECT_EQ(info->GetCameraName(4, &text), E_INVALIDARG);
    EXPECT_EQ(info->GetCameraName(-1, &text), E_INVALIDARG);
    EXPECT_EQ(info->GetCameraName(0, nullptr), E_POINTER);
    EXPECT_EQ(info->GetAvailableDateCount(4, &count), E_INVALIDARG);
    EXPECT_EQ(info->GetAvailableDateCount(0, nullptr), E_POINTER);
    EXPECT_EQ(info->GetAvailableDate(0, 99, &year, &month, &day), E_INVALIDARG);
    EXPECT_EQ(info->GetAvailableDate(0, 0, &year, nullptr, &day), E_POINTER);
    EXPECT_EQ(info->GetAvailableTimeCount(0, 99, &count), E_INVALIDARG);
    EXPECT_EQ(info->GetAvailableTime(0, 0, 0, &hour, &minute, &text), E_INVALIDARG) << "no hours fetched";
    // The same indexes as the call above, which gave E_INVALIDARG; with a null output the answer
    // is E_POINTER, so the pointers are checked before the indexes.
    EXPECT_EQ(info->GetAvailableTime(0, 0, 0, &hour, &minute, nullptr), E_POINTER);
    EXPECT_EQ(info->GetAvailableMinute(0, 0, 0, &text), E_INVALIDARG);
    EXPECT_EQ(info->GetAvailableMinute(0, 0, 0, nullptr), E_POINTER);
    EXPECT_EQ(info->get_DvrProduct(nullptr), E_POINTER);
    EXPECT_EQ(info->get_LastUpdateStatus(nullptr), E_POINTER);
}

TEST_F(RemoteInfoTest, EventTextsArePostedAsBareRecords) {
    Start();
    ASSERT_EQ(Connect(), S_OK);
    Events();
    const auto record = dvrsim::MakeEventRecord(1, 4, 2, "Disk 2 is full");
    std::string text = "before";
    ASSERT_EQ(info->GetLog(record.data(), "eng", &text), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_POST_OK});
    EXPECT_EQ(text, "Disk 2 is full");
    const auto post = dvr->Requests("/qaxil/device/storage").back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.query, "type=log&control=message-query&language=eng");
    // The body is exactly the size of one record: the header announces multipart, but no boundary
    // or part headers surround the bytes.
    EXPECT_EQ(post.bodySize, kEventRecordSize);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the header and leaves the rest of the boundary open.
    EXPECT_EQ(post.Header("Content-Type").rfind("multipart/form-data; boundary=--------", 0), 0u);

    // The language is percent-encoded, so an ampersand or equals sign inside it cannot add a
    // parameter to the query.
    EXPECT_EQ(info->GetLog(record.data(), "eng&x=1", &text), S_OK);
    EXPECT_EQ(dvr->Requests("/qaxil/device/storage").back().query,
              "type=log&control=message-query&language=eng%26x%3D1");
    Events();

    struct Case {
        const char* name;
        int status;
        long event;
    };
    // Only a 400 is passed on with a code of its own. A refused login is a plain information error
    // here, not the RMINFO_AUTH_ERROR that the product read reports.
    for (const Case& c : {Case{"bad request", 400, HTTP_BAD_REQUEST}, Case{"server error", 500, RMINFO_INFO_ERROR},
                          Case{"login refused", 401, RMINFO_INFO_ERROR}}) {
        SCOPED_TRACE(c.name);
        dvr->ClearFaults();
        dvr->AddFault(StatusFor("/qaxil/device/storage", c.status));
        text = "kept";
        ASSERT_EQ(info->GetLog(record.data(), "eng", &text), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{c.event});
        EXPECT_EQ(text, "kept");
    }
    EXPECT_EQ(Product(), "hx1600") << "a failed event text clears nothing";

    // Remembers how many requests were made, to show that the three rejected calls below send
    // nothing.
    const std::size_t sent = dvr->Requests().size();
    EXPECT_EQ(info->GetLog(record.data(), std::string(250, 'e'), &text), E_INVALIDARG);
    EXPECT_EQ(info->GetLog(nullptr, "eng", &text), E_POINTER);
    EXPECT_EQ(info->GetLog(record.data(), "eng", nullptr), E_POINTER);
    EXPECT_EQ(dvr->Requests().size(), sent);
    EXPECT_TRUE(sink->events.empty());

    // Points the object at a port without a device. The failed connect fires its own event, which
    // is thrown away so that only the one from GetLog is compared.
    ASSERT_EQ(info->ConnectTo("127.0.0.1", UnusedPort(), "admin", kPassword), S_OK);
    Events();
    ASSERT_EQ(info->GetLog(record.data(), "eng", &text), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_NETWORK_ERROR});
}

TEST_F(RemoteInfoTest, GetInfoKindsAndTheAsynchronousMode) {
    Start("7.43", 2);
    ASSERT_EQ(Connect(), S_OK);
    Events();
    // Kinds and modes that are not known are accepted with S_OK but do nothing: no event follows,
    // and the last status is still that of Connect.
    EXPECT_EQ(info->GetInfo(5), S_OK);
    EXPECT_EQ(info->GetInfo(-1), S_OK);
    EXPECT_EQ(info->GetInfoEx(2, RMINFO_GET_SYSTEM), S_OK);
    EXPECT_TRUE(sink->events.empty());
    EXPECT_EQ(Status(), RMINFO_UPDATE_PRODUCT_OK);

    // Mode 1 works within the call, so the event is already there on return; mode 0 below hands
    // the work to a worker.
    ASSERT_EQ(info->GetInfoEx(1, RMINFO_GET_STORAGE_CAMNAME), S_OK);
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_CAMNAME_OK});

    ASSERT_EQ(info->GetInfoEx(0, RMINFO_GET_STORAGE_DATE), S_OK);
    EXPECT_TRUE(sink->events.empty()) << "the worker's event arrives through the event loop";
    ASSERT_TRUE(WaitFor([&] { return !sink->events.empty(); }));
    EXPECT_EQ(Events(), std::vector<long>{RMINFO_UPDATE_DATE_OK});
    EXPECT_EQ(CameraCount(), 2);
    EXPECT_FALSE(Dates(0).empty());

    // A second asynchronous request waits for the first one's worker.
    ASSERT_EQ(info->GetInfoEx(0, RMINFO_GET_SYSTEM), S_OK);
    ASSERT_EQ(info->GetInfoEx(0, RMINFO_GET_STORAGE_CAMNAME), S_OK);
    ASSERT_TRUE(WaitFor([&] { return sink->events.size() == 2; }));
    EXPECT_EQ(Events(), (std::vector<long>{RMINFO_UPDATE_PRODUCT_OK, RMINFO_UPDATE_CAMNAME_OK}));

    // Released while its worker runs: the object waits for it.
    ASSERT_EQ(info->GetInfoEx(0, RMINFO_GET_STORAGE_MIN), S_OK);
    info.reset();
}

// A device that never answers does not hold up the release of the object:
// its worker's request is aborted, not waited out (here there is no
// watchdog, so waiting would last the link's whole deadline).
TEST_F(RemoteInfoTest, ReleasingAbortsTheWorkersRequest) {
    Start("7.43", 2);
    ASSERT_EQ(Connect(), S_OK);
    ASSERT_EQ(info->put_RequestTimeout(0), S_OK);
    dvrsim::Fault hold;
    hold.pathPrefix = "/class/fun_camname.php";
    hold.hold = true;
    dvr->AddFault(hold);
    ASSERT_EQ(info->GetInfoEx(0, RMINFO_GET_STORAGE_CAMNAME), S_OK);
    // Waits until the device holds the request, so the release below meets a worker that is truly
    // in the middle of it.
    ASSERT_TRUE(WaitFor([&] { return dvr->Holding() == 1; }));
    // Releases on another thread, so a release that hangs shows up as a timeout here instead of
    // blocking the test thread at once.
    auto released = std::async(std::launch::async, [this] { info.reset(); });
    // EXPECT lets the test go on to Release after a timeout. That matters because the future's
    // destructor waits for its thread.
    EXPECT_EQ(released.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    dvr->Release();
}

// Product replies no device sends end as an information error, with the
// process and the fields intact.
TEST_F(RemoteInfoTest, HostileProductRepliesAreInformationErrors) {
    std::string nested = "<supervision>";
    // The elements are never closed, so the parser meets both extreme depth and a document that
    // just ends.
    for (int i = 0; i < 40000; ++i) nested += "<dvr>";
    // Well-formed XML padded with 9 * 1,048,576 spaces, so its size is the only thing wrong. The
    // expected event is the one a reply cut short also gives.
    const std::string huge = "<supervision>" + std::string(9u << 20, ' ') + "</supervision>";
    for (const auto& [name, body, status] : std::vector<std::tuple<const char*, std::string, long>>{
             {"40000 nested elements", nested, RMINFO_INFO_ERROR},
             {"a body of 9 MiB", huge, RMINFO_DVR_NOAVAIL_ERROR}}) {
        SCOPED_TRACE(name);
        // A fresh server per case, so the fault of the first case does not reach the second.
        Start("7.43", 2);
        dvr->AddFault(ReplyWith("/qaxil/info", body));
        ASSERT_EQ(Connect(), S_OK);
        EXPECT_EQ(Events(), std::vector<long>{status});
        EXPECT_EQ(Product(), "");
    }
}

}  // namespace
