// RemoteSetup's record members against the simulator on loopback, at the
// versions whose layouts differ: a load, one edit of each family, a save and
// a load in a second object must give back exactly the edited documents.
#include "SetupTestSupport.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/VersionText.h"

using namespace setup_test;

namespace {

// The sink travels with its setup object so that a test can clear and read the events of later
// calls, such as the one Save fires.
struct Loaded {
    platform::ComPtr<RemoteSetup> setup;
    platform::ComPtr<SetupSink<_IRemoteSetupEvents>> sink;
};

// Failures are reported with EXPECT, as a function returning a value cannot use ASSERT; the caller
// therefore gets the pair even when the load failed. The single expected event also shows that
// connecting fires nothing.
Loaded LoadFrom(const dvrsim::DvrServer& dvr) {
    Loaded l{platform::MakeComObject<RemoteSetup>(), platform::MakeComObject<SetupSink<_IRemoteSetupEvents>>()};
    DWORD cookie = 0;
    EXPECT_EQ(platform::AdviseSink(static_cast<IRemoteSetup*>(l.setup.get()), DIID__IRemoteSetupEvents, l.sink.get(),
                                   &cookie),
              S_OK);
    EXPECT_EQ(l.setup->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword), S_OK);
    EXPECT_EQ(l.setup->Load(), S_OK);
    EXPECT_EQ(l.sink->heard, Events{"load 4096"});
    return l;
}

// Joining the three printed documents gives one string to compare, whichever layout is in use. An
// unwanted change in any of them makes the comparison after the second load fail.
std::string Documents(RemoteSetup& setup) {
    return Printed(setup.DeviceDocument()) + "\n" + Printed(setup.UserDocument()) + "\n" +
           Printed(setup.AlarmDocument());
}

TEST(Setup3Loopback, EveryFamilysEditSurvivesASaveAndNothingElseChanges) {
    for (const char* api : {"1.20", "1.31", "1.40", "1.41", "1.42", "5.61"}) {
        SCOPED_TRACE(api);
        dvrsim::DeviceState state = Device(api);
        const char* models[] = {"HX31", "Axis 214", "Null Camera", "HX59"};
        // The four models fall into different camera classes, and the record members choose their
        // answers by class. They are set before the simulator starts, so the first load already
        // sees them.
        for (int c = 0; c < 4; ++c) state.cameras[static_cast<std::size_t>(c)].model = models[c];
        state.product = "kp";
        dvrsim::DvrServer dvr(state);
        ASSERT_TRUE(dvr.Start());
        const int version = VersionTextToNumber(api);

        Loaded first = LoadFrom(dvr);
        RemoteSetup& s = *first.setup;
        std::string value;
        ASSERT_EQ(s.GetCameras("model", &value), S_OK);
        EXPECT_EQ(value, "4CH");
        ASSERT_EQ(s.GetCam(0, "name", &value), S_OK);
        ASSERT_EQ(s.SetCam(0, "name", "Front door"), S_OK);
        ASSERT_EQ(s.GetUser("operator", "perm_playback", &value), S_OK);
        EXPECT_EQ(value, "0000000000000000");
        ASSERT_EQ(s.SetUser("operator", "perm_playback", "1100000000000000"), S_OK);
        long notices = 0;
        ASSERT_EQ(s.GetAlarmNoticeCount(&notices), S_OK);
        EXPECT_EQ(notices, 2);
        ASSERT_EQ(s.SetAlarmNotice(1, "mailto2", "night@dvr.test"), S_OK);
        long di = -1, out = -1;
        ASSERT_EQ(s.GetDIDO(&di, &out), S_OK);
        EXPECT_EQ(di, 4);
        ASSERT_EQ(s.SetDIDO(0, 0), S_OK);
        ASSERT_EQ(s.GetDeviceInfo("watchdog", 0, "timeout", &value), S_OK);
        EXPECT_EQ(value, "4");
        ASSERT_EQ(s.SetDeviceInfo("watchdog", 0, "timeout", "7"), S_OK);
        auto rule = std::make_unique<ScheduleRuleData>();
        // Schedule rules can be read from 1.41 on. The pre-record list then depends on the
        // version: 11 entries at 1.41, against 3 at 1.42.
        if (version >= 141) {
            ASSERT_EQ(s.GetScheduleRule(0, 1, rule.get()), S_OK);
            EXPECT_EQ(rule->FullRecordRate, 15);
            EXPECT_EQ(rule->PreRecNum, version >= 142 ? 3 : 11);
            rule->FullRecordRate = 10;
            ASSERT_EQ(s.SetScheduleRule(0, 1, *rule), S_OK);
        }
        // The snapshot is taken after the last edit and before Save, so it covers what the edits
        // did to the trees and would also expose a change made by saving or loading.
        const std::string edited = Documents(s);

        dvr.ClearJournal();
        first.sink->heard.clear();
        ASSERT_EQ(s.Save(), S_OK);
        EXPECT_EQ(first.sink->heard, Events{"save 4112"});
        // Below 1.30 the configuration goes out as three posts. The simulator's stored alarm part
        // is then searched for the new address, which proves that the edit arrived and not just
        // that a request was made.
        if (version < 130) {
            // The notices travel in the alarm part, which goes first.
            EXPECT_EQ(Requests(dvr), (std::vector<std::string>{"POST set-config.php?config=alarm",
                                                               "POST set-config.php?config=user",
                                                               "POST set-config.php?config=dvr"}));
            const std::string alarm = dvr.Read([](const dvrsim::DeviceState& d) { return d.configTree.parts.at("alarm"); });
            EXPECT_NE(alarm.find("night@dvr.test"), std::string::npos);
        }

        // A second object holds nothing from the first, so what it reads can only have come back
        // from the simulator.
        Loaded second = LoadFrom(dvr);
        RemoteSetup& r = *second.setup;
        EXPECT_EQ(Documents(r), edited);
        ASSERT_EQ(r.GetCam(0, "name", &value), S_OK);
        EXPECT_EQ(value, "Front door");
        // The user edited by name as "operator" is read here by position, the second in the list,
        // so both ways of access must reach the same element.
        ASSERT_EQ(r.GetUserByIndex(1, "perm_playback", &value), S_OK);
        EXPECT_EQ(value, "1100000000000000");
        ASSERT_EQ(r.GetAlarmNotice(1, "mailto2", &value), S_OK);
        EXPECT_EQ(value, "night@dvr.test");
        ASSERT_EQ(r.GetDIDO(&di, &out), S_OK);
        EXPECT_EQ(di + out, 0);
        ASSERT_EQ(r.GetDeviceInfo("watchdog", 0, "timeout", &value), S_OK);
        EXPECT_EQ(value, "7");
        if (version >= 141) {
            auto back = std::make_unique<ScheduleRuleData>();
            ASSERT_EQ(r.GetScheduleRule(0, 1, back.get()), S_OK);
            EXPECT_EQ(back->FullRecordRate, 10);
        }
    }
}

TEST(Setup3Loopback, TheSimulatorsTreesAnswerEveryFamily) {
    const struct {
        const char* api;
        const char* resolution;  // camera 0 as the forms see it
        const char* audio;       // audio type of camera 4 (HX59)
        const char* port;        // serial port 0
        const char* pppoe;
        HRESULT security;
    } cases[] = {
        {"1.20", "640*480", "1", "PTZ", "", S_OK},
        {"1.31", "640*480", "1", "PTZ", "disable", S_OK},
        // At 1.40 the class is the model text, so "HX31" has no resolution.
        {"1.40", "", "1", "PTZ", "disable", S_OK},
        {"1.42", "704*480", "2", "old", "disable", S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        dvrsim::DeviceState state = Device(c.api);
        const char* models[] = {"HX31", "Axis 214", "Null Camera", "HX59"};
        for (int n = 0; n < 4; ++n) state.cameras[static_cast<std::size_t>(n)].model = models[n];
        state.product = "kp";
        // With this channel count, device "1" is bound to camera 1 from 1.22 on; at 1.20 the same
        // question is answered with "disable".
        state.configTree.audioChannel = 2;
        dvrsim::DvrServer dvr(state);
        ASSERT_TRUE(dvr.Start());
        Loaded l = LoadFrom(dvr);
        RemoteSetup& s = *l.setup;

        std::string value;
        ASSERT_EQ(s.GetCam(0, "resxy", &value), S_OK);
        EXPECT_EQ(value, c.resolution);
        value = "old";
        // Audio numbers count cameras from 1, unlike GetCam above, which counts from 0. Number 4
        // is therefore models[3], the HX59.
        ASSERT_EQ(s.GetDeviceInfo("audio", 4, "audio_type", &value), S_OK);
        EXPECT_EQ(value, c.audio);
        ASSERT_EQ(s.GetDeviceInfo("audio", 1, "audio_no", &value), S_OK);
        EXPECT_EQ(value, VersionTextToNumber(c.api) >= 122 ? "1" : "disable");
        // The preset text makes an untouched output visible. At 1.42 the serial port read returns
        // S_OK and writes nothing, so "old" is the expected value there.
        value = "old";
        ASSERT_EQ(s.GetDeviceInfo("comport", 0, "", &value), S_OK);
        EXPECT_EQ(value, c.port);
        value = "";
        ASSERT_EQ(s.GetNetworkInterface("pppoe", "enable", &value), S_OK);
        EXPECT_EQ(value, c.pppoe);
        ASSERT_EQ(s.GetNetworkService("samba", "group", &value), S_OK);
        EXPECT_EQ(value, "WORKGROUP");
        ASSERT_EQ(s.GetTimeInfo("timezone", "zone", &value), S_OK);
        EXPECT_EQ(value, "GMT+08:00");
        ASSERT_EQ(s.GetAlarm("email", "ip", &value), S_OK);
        EXPECT_EQ(value, "mail.dvr.test");
        ASSERT_EQ(s.GetUserByName("admin", "perm_ptz", &value, nullptr), S_OK);
        EXPECT_EQ(value, "1111000000000000");
        ASSERT_EQ(s.GetDI(0, "di2rec", &value), S_OK);
        EXPECT_EQ(value, "1000000000000000");
        ASSERT_EQ(s.GetDO(0, "duron", &value), S_OK);
        EXPECT_EQ(value, "30.0");
        DvrSecurity security{};
        EXPECT_EQ(s.GetSecurity(&security), c.security);
        // Starting from 0 matters below 1.41, where the call fails and the count is expected to be
        // 0 still.
        long rules = 0;
        EXPECT_EQ(s.GetScheduleRuleCount(3, &rules), VersionTextToNumber(c.api) >= 141 ? S_OK : E_FAIL);
        EXPECT_EQ(rules, VersionTextToNumber(c.api) >= 141 ? 2 : 0);
    }
}

}  // namespace
