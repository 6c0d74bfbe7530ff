// RemoteSetup's transfer against the simulator on loopback: the product
// information, the layouts by version, the audio counts, the judges' codes
// as the events carry them, and the forms a Save posts.
#include <QCoreApplication>
#include <QTimer>

#include "SetupTestSupport.h"
#include "tovik/http/DvrQuery.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/setup/ConfigForm.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/VersionText.h"

using namespace setup_test;

namespace {

using Sink = SetupSink<_IRemoteSetupEvents>;

// Tests that need a device call Start themselves, since the API version is part of what they vary.
// Members are destroyed in reverse order of declaration, so the sink and the setup object are
// released before the simulator they talk to goes away.
class RemoteSetupTest : public ::testing::Test {
protected:
    // Calling it again inside a test replaces all three members, which is how the table loops give
    // each case its own simulator, setup object and event list. An ASSERT that fails in here
    // returns from Start alone; the calling test still runs on.
    void Start(const char* api, int channels = 4) {
        dvr = std::make_unique<dvrsim::DvrServer>(Device(api, channels));
        ASSERT_TRUE(dvr->Start());
        setup = platform::MakeComObject<RemoteSetup>();
        sink = platform::MakeComObject<Sink>();
        DWORD cookie = 0;
        // The sink is attached before ConnectTo, so an event fired while connecting would be
        // recorded as well. The tests compare the whole event list, and thereby also hold
        // ConnectTo to firing none.
        ASSERT_EQ(platform::AdviseSink(static_cast<IRemoteSetup*>(setup.get()), DIID__IRemoteSetupEvents, sink.get(), &cookie), S_OK);
        ASSERT_EQ(setup->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
    }

    long Status() {
        long status = 0;
        // An EXPECT is used because ASSERT macros cannot return from a function with a result. If
        // the getter writes nothing, the caller gets 0.
        EXPECT_EQ(setup->get_LastTransferStatus(&status), S_OK);
        return status;
    }

    void Results(const std::map<std::string, std::optional<int>>& results) {
        dvr->Update([&](dvrsim::DeviceState& s) {
            // Kinds that are not named keep their earlier code, so calls add up until Start builds
            // a new simulator. An empty optional is stored as an entry too; it stands for a reply
            // without a result code.
            for (const auto& [kind, code] : results) s.configTree.results[kind] = code;
        });
    }

    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemoteSetup> setup;
    platform::ComPtr<Sink> sink;
};

TEST_F(RemoteSetupTest, LoadsTheLayoutAndAudioCountsOfEachVersion) {
    const struct {
        const char* api;
        // The same channel number counts differently by version: 3 gives one onboard and no card
        // input at 1.25, 1.30 and 1.41, but one onboard and two card inputs at 1.35. Only the 1.35
        // rows read the product information a second time.
        std::optional<int> audioChannel;
        bool whole;
        long onboard;
        long card;
        std::vector<std::string> requests;
    } cases[] = {
        {"1.20", std::nullopt, false, 0, 0,
         {"GET productinfo.php", "GET get-config.php?config=dvr", "GET get-config.php?config=user",
          "GET get-config.php?config=alarm"}},
        {"1.25", 3, false, 1, 0,
         {"GET productinfo.php", "GET get-config.php?config=dvr", "GET get-config.php?config=user",
          "GET get-config.php?config=alarm"}},
        {"1.30", 3, true, 1, 0, {"GET productinfo.php", "GET get-config.php?config=all"}},
        {"1.35", 3, true, 1, 2, {"GET productinfo.php", "GET get-config.php?config=all", "GET productinfo.php"}},
        {"1.35", 1, true, 1, 0, {"GET productinfo.php", "GET get-config.php?config=all", "GET productinfo.php"}},
        {"1.41", 3, true, 1, 0, {"GET productinfo.php", "GET get-config.php?config=all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " audio_channel " + (c.audioChannel ? std::to_string(*c.audioChannel) : "-"));
        Start(c.api);
        // This has to follow Start, which creates the simulator, and precede Load, which reads the
        // value.
        dvr->Update([&](dvrsim::DeviceState& s) { s.configTree.audioChannel = c.audioChannel; });
        EXPECT_EQ(Status(), RMSETUP_INIT);
        ASSERT_EQ(setup->Load(), S_OK);
        EXPECT_EQ(sink->heard, Events{"load 4096"});
        EXPECT_EQ(Status(), RMSETUP_LOAD_OK);
        EXPECT_EQ(Requests(*dvr), c.requests);
        EXPECT_EQ(setup->InterfaceVersion(), VersionTextToNumber(c.api));
        EXPECT_EQ(setup->WholeDocument(), c.whole);
        EXPECT_EQ(setup->OnboardAudioCount(), c.onboard);
        EXPECT_EQ(setup->CardAudioCount(), c.card);
        EXPECT_STREQ(setup->Product(), "hx1600");

        // The device document is the device's tree, whatever was asked for
        // the audio counts.
        const std::string part = c.whole ? "all" : "dvr";
        // The tree is copied out of the simulator and put through the same parser and printer as
        // the loaded document, so the comparison is between trees and not between raw reply texts.
        const std::string kept = dvr->Read([&](const dvrsim::DeviceState& s) { return s.configTree.parts.at(part); });
        TiXmlDocument sent;
        ASSERT_TRUE(XmlParse(&sent, kept.c_str()));
        EXPECT_EQ(Printed(setup->DeviceDocument()), Printed(&sent));
        if (!c.whole) {
            EXPECT_NE(setup->AlarmDocument()->RootElement(), nullptr);
        }
    }
}

TEST_F(RemoteSetupTest, LoadFailuresFireTheJudgesCode) {
    const struct {
        const char* name;
        const char* api;
        std::map<std::string, std::optional<int>> results;
        // The return value and the status are separate answers. A refused configuration part still
        // returns S_OK and shows its failure in the event and the status, while a failed product
        // information returns E_FAIL as well.
        HRESULT hr;
        long status;
        std::vector<std::string> requests;
    } cases[] = {
        {"a refused user part stops before the alarm part", "1.20", {{"get_user", 1}}, S_OK, RMSETUP_LOAD_DENIED,
         {"GET productinfo.php", "GET get-config.php?config=dvr", "GET get-config.php?config=user"}},
        {"a disabled device part", "1.20", {{"get_dvr", 6}}, S_OK, RMSETUP_LOAD_DISABLED,
         {"GET productinfo.php", "GET get-config.php?config=dvr"}},
        {"a refused product information", "1.41", {{"productinfo", 2}}, E_FAIL, RMSETUP_LOAD_DENIED,
         {"GET productinfo.php"}},
        {"a product information without its result", "1.41", {{"productinfo", std::nullopt}}, E_FAIL,
         RMSETUP_LOAD_ERROR, {"GET productinfo.php"}},
        // The audio channels are asked after the refused configuration; the
        // outcome is the most recent exchange's, which did not fail.
        {"1.35 refused, product information read again", "1.35", {{"get_all", 1}}, S_OK, RMSETUP_NETWORK_ERROR,
         {"GET productinfo.php", "GET get-config.php?config=all", "GET productinfo.php"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.api);
        Results(c.results);
        EXPECT_EQ(setup->Load(), c.hr);
        EXPECT_EQ(sink->heard, Events{"load " + std::to_string(c.status)});
        EXPECT_EQ(Status(), c.status);
        // The exact request list shows where the load stopped: with get_user refused at 1.20, the
        // alarm part is not asked for.
        EXPECT_EQ(Requests(*dvr), c.requests);
    }
}

TEST_F(RemoteSetupTest, RefusedLoginAndMissingVersionEndTheLoadWithItsEvent) {
    Start("1.41");
    dvrsim::Fault refuse;
    refuse.pathPrefix = "/qaxil/info/productinfo.php";
    // A 401 from the product information must come out as the login error, 8194, and not as the
    // refusal code that a result inside the reply would give.
    refuse.status = 401;
    dvr->AddFault(refuse);
    EXPECT_EQ(setup->Load(), E_FAIL);
    EXPECT_EQ(sink->heard, Events{"load 8194"});
    EXPECT_EQ(Status(), RMSETUP_AUTH_ERROR);

    // Without a version the load cannot go on; the client still hears why.
    dvr->ClearFaults();
    dvrsim::Fault noVersion;
    noVersion.pathPrefix = "/qaxil/info/productinfo.php";
    noVersion.replaceBody = true;
    noVersion.body = "<supervision><dvr product=\"kp\"/></supervision>";
    dvr->AddFault(noVersion);
    // The sink keeps adding to its list, so the first load's event has to go before the second is
    // checked.
    sink->heard.clear();
    EXPECT_EQ(setup->Load(), E_FAIL);
    EXPECT_EQ(sink->heard, Events{"load 8208"});
    EXPECT_EQ(Status(), RMSETUP_LOAD_ERROR);
}

TEST_F(RemoteSetupTest, LoadBeforeConnectToFailsOnTheTransport) {
    // Start is not called here, so the fixture's own members stay null and a separate object is
    // needed. Its load must still report through the event, with 8193, and not just by the return
    // value.
    auto fresh = platform::MakeComObject<RemoteSetup>();
    auto heard = platform::MakeComObject<Sink>();
    DWORD cookie = 0;
    ASSERT_EQ(platform::AdviseSink(static_cast<IRemoteSetup*>(fresh.get()), DIID__IRemoteSetupEvents, heard.get(), &cookie), S_OK);
    EXPECT_EQ(fresh->Load(), E_FAIL);
    EXPECT_EQ(heard->heard, Events{"load 8193"});
    long status = 0;
    EXPECT_EQ(fresh->get_LastTransferStatus(&status), S_OK);
    EXPECT_EQ(status, RMSETUP_NETWORK_ERROR);
    EXPECT_EQ(fresh->get_LastTransferStatus(nullptr), E_POINTER);
}

TEST_F(RemoteSetupTest, AWholeConfigurationWithoutItsHeaderTurnsToTheSplitLayout) {
    Start("1.41");
    ASSERT_EQ(setup->Load(), S_OK);
    const std::string loaded = Printed(setup->DeviceDocument());
    // The first load succeeded as a whole document. Without a result for get_all, the second load
    // switches the layout flag yet keeps the tree read before.
    Results({{"get_all", std::nullopt}});
    sink->heard.clear();
    EXPECT_EQ(setup->Load(), S_OK);
    EXPECT_EQ(sink->heard, Events{"load 8208"});
    EXPECT_FALSE(setup->WholeDocument());
    EXPECT_EQ(Printed(setup->DeviceDocument()), loaded) << "a refused reply leaves the document";

    // Split, the parts never loaded are empty, and an empty part is never
    // posted: nothing goes out.
    dvr->ClearJournal();
    sink->heard.clear();
    EXPECT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(sink->heard, Events{"save 8224"});
    EXPECT_TRUE(Requests(*dvr).empty());
}

TEST_F(RemoteSetupTest, ASplitSavePostsAlarmUserDeviceWithOneBoundaryAndStopsAtARefusal) {
    Start("1.20");
    ASSERT_EQ(setup->Load(), S_OK);
    dvr->ClearJournal();
    EXPECT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(sink->heard, (Events{"load 4096", "save 4112"}));
    EXPECT_EQ(Requests(*dvr), (std::vector<std::string>{"POST set-config.php?config=alarm",
                                                        "POST set-config.php?config=user",
                                                        "POST set-config.php?config=dvr"}));
    // These are the raw requests, including those answered with 401, which the loop further down
    // has to skip.
    const auto posts = dvr->Requests("/qaxil/config/set-config.php");
    const std::string boundary = BoundaryOf(posts.back());
    ASSERT_EQ(boundary.size(), 20u);
    auto uploads = dvr->Read([](const dvrsim::DeviceState& s) { return s.configTree.uploads; });
    const struct {
        const char* part;
        TiXmlDocument* doc;
    } parts[] = {{"alarm", setup->AlarmDocument()}, {"user", setup->UserDocument()}, {"dvr", setup->DeviceDocument()}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        // Rebuilding the form from the boundary seen on the wire and the printed document must
        // give exactly the body the simulator stored.
        EXPECT_EQ(uploads.at(p.part), tovik::setup::MakeConfigForm(boundary, p.part, Printed(p.doc)).body);
    }
    for (const auto& post : posts) {
        if (post.status == 401) continue;
        EXPECT_EQ(BoundaryOf(post), boundary);
        EXPECT_EQ(post.Header("Content-Length"), std::to_string(post.bodySize));
    }

    // Another Save makes another boundary; a refused user part ends it.
    Results({{"set_user", 1}});
    dvr->ClearJournal();
    sink->heard.clear();
    EXPECT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(sink->heard, Events{"save 8225"});
    EXPECT_EQ(Status(), RMSETUP_SAVE_DENIED);
    EXPECT_EQ(Requests(*dvr),
              (std::vector<std::string>{"POST set-config.php?config=alarm", "POST set-config.php?config=user"}));
    EXPECT_NE(BoundaryOf(dvr->Requests("/qaxil/config/set-config.php").back()), boundary);
}

TEST_F(RemoteSetupTest, AWholeSavePostsOnePartAndReportsTheDevicesWord) {
    Start("1.41");
    ASSERT_EQ(setup->Load(), S_OK);
    const struct {
        std::optional<int> result;
        long status;
    } cases[] = {{200, RMSETUP_SAVE_OK}, {303, RMSETUP_SAVE_INSETUP}, {304, RMSETUP_SAVE_WRONG},
                 {307, RMSETUP_SAVE_NOTMONITOR}, {std::nullopt, RMSETUP_SAVE_ERROR}};
    // The document is not edited between the rounds, yet every Save posts it again. All five
    // return S_OK, so a caller learns of 303, 304 or 307 only from the event or the status.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        Results({{"set_all", c.result}});
        dvr->ClearJournal();
        sink->heard.clear();
        EXPECT_EQ(setup->Save(), S_OK);
        EXPECT_EQ(sink->heard, Events{"save " + std::to_string(c.status)});
        EXPECT_EQ(Requests(*dvr), std::vector<std::string>{"POST set-config.php?config=all"});
    }
}

TEST_F(RemoteSetupTest, CameraModelQueryReadsTheTree) {
    for (const char* api : {"1.41", "7.43"}) {
        SCOPED_TRACE(api);
        Start(api);
        DVR_CONNECT_INFO info;
        info.host = "127.0.0.1";
        info.port = static_cast<unsigned short>(dvr->Port());
        info.user = "admin";
        info.password = kPassword;
        EXPECT_EQ(DvrQueryCameraModel(info, 0), "HX59");
        // Camera numbers start at 0 here. Start makes four channels by default, so 4 is the first
        // number past the end and is answered without a model.
        EXPECT_EQ(DvrQueryCameraModel(info, 2), "Null Camera");
        EXPECT_EQ(DvrQueryCameraModel(info, 4), "");
    }
}

}  // namespace
