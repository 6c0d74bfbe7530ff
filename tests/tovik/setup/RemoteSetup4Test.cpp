// RemoteSetup4's transfer against the simulator on loopback, and the way
// every transfer waits: the caller's events run meanwhile, a transfer asked
// for from them is refused, and the object's own event still comes before
// the call returns.
#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstring>

#include "SetupTestSupport.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/setup/ConfigForm.h"
#include "tovik/setup/RemoteSetup4.h"

using namespace setup_test;
using namespace std::chrono_literals;

namespace {

using Setup4Sink = SetupSink<_IRemoteSetup4Events>;

// Gives each test its own simulator, one connected client and a sink that notes each event as its
// kind and status code, such as "load 4096".
class RemoteSetup4Test : public ::testing::Test {
protected:
    void SetUp() override { Start("7.43"); }

    void Start(const char* api) {
        dvr = std::make_unique<dvrsim::DvrServer>(Device(api));
        ASSERT_TRUE(dvr->Start());
        setup = Connect();
        sink = Listen(static_cast<IRemoteSetup4*>(setup.get()));
    }

    // Makes a further client of the same device, which a test needs to see what was really stored
    // there.
    platform::ComPtr<RemoteSetup4> Connect() {
        auto object = platform::MakeComObject<RemoteSetup4>();
        EXPECT_EQ(object->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
        return object;
    }

    static platform::ComPtr<Setup4Sink> Listen(IUnknown* object) {
        auto heard = platform::MakeComObject<Setup4Sink>();
        DWORD cookie = 0;
        EXPECT_EQ(platform::AdviseSink(object, DIID__IRemoteSetup4Events, heard.get(), &cookie), S_OK);
        return heard;
    }

    long Status() {
        long status = 0;
        EXPECT_EQ(setup->get_LastTransferStatus(&status), S_OK);
        return status;
    }

    // The body last uploaded under the key "all", copied out inside dvr->Read, or an empty string
    // if nothing was uploaded.
    std::string Upload() {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
    }

    // Declared first and so destroyed last, after the objects that are connected to it.
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<RemoteSetup4> setup;
    platform::ComPtr<Setup4Sink> sink;
};

TEST_F(RemoteSetup4Test, LoadsTheWholeTreeWithItsVersionAndAudioCounts) {
    dvr->Update([](dvrsim::DeviceState& s) {
        s.configTree.onboardAudio = 2;
        s.configTree.cardAudio = 3;
    });
    // Starts at -1 so that the 0 read before any Load is known to have been written by the call.
    long config = -1;
    EXPECT_EQ(setup->get_AlarmConfig(&config), S_OK);
    EXPECT_EQ(config, 0);
    ASSERT_EQ(setup->Load(), S_OK);
    EXPECT_EQ(sink->heard, Events{"load 4096"});
    EXPECT_EQ(Status(), RMSETUP_LOAD_OK);
    // The tree names its own version here, so one request is enough; the next test shows when a
    // second one is made.
    EXPECT_EQ(Requests(*dvr), std::vector<std::string>{"GET get-config.php?config=all"});
    // The version text "7.43" becomes the number 743.
    EXPECT_EQ(setup->InterfaceVersion(), 743);
    EXPECT_EQ(setup->OnboardAudioCount(), 2);
    EXPECT_EQ(setup->CardAudioCount(), 3);
    EXPECT_EQ(setup->get_AlarmConfig(&config), S_OK);
    EXPECT_NE(config, 0) << "the alarm model's record";
    std::string model;
    EXPECT_EQ(setup->GetCameras("model", &model), S_OK);
    EXPECT_EQ(model, "4CH");
    // A name that is not in the tree is an error here, and a null output pointer is answered with
    // E_POINTER.
    EXPECT_EQ(setup->GetCameras("nothing", &model), E_FAIL);
    EXPECT_EQ(setup->GetCameras("model", nullptr), E_POINTER);
}

TEST_F(RemoteSetup4Test, ATreeOfVersionOneTakesTheProductInformationsVersion) {
    dvr->Update([](dvrsim::DeviceState& s) {
        s.configTree.treeVersion = "1.00";
        s.apiVersion = "6.42";
    });
    ASSERT_EQ(setup->Load(), S_OK);
    // A tree version of "1.00" is not taken as the interface version. The product information is
    // asked for as well, and its 6.42 gives 642. Both requests together still bring a single
    // event.
    EXPECT_EQ(Requests(*dvr), (std::vector<std::string>{"GET get-config.php?config=all", "GET productinfo.php"}));
    EXPECT_EQ(setup->InterfaceVersion(), 642);
    EXPECT_EQ(sink->heard, Events{"load 4096"});

    // A refused product information fails the load with its code.
    dvr->Update([](dvrsim::DeviceState& s) { s.configTree.results["productinfo"] = 1; });
    sink->heard.clear();
    EXPECT_EQ(setup->Load(), E_FAIL);
    EXPECT_EQ(sink->heard, Events{"load 8209"});
}

TEST_F(RemoteSetup4Test, LoadFailuresReturnEFailWithTheirCode) {
    // Builds a fault for the configuration pages and lets each case change what it needs, so the
    // table shows just the difference.
    auto fault = [](auto change) {
        dvrsim::Fault f;
        f.pathPrefix = "/qaxil/config";
        change(f);
        return f;
    };
    // Moves the fault to a path that no request here uses. Those cases then depend on the result
    // code alone.
    auto none = [](dvrsim::Fault& f) { f.pathPrefix = "/none"; };
    const struct {
        const char* name;
        dvrsim::Fault fault;
        std::optional<int> result;
        long status;
    } cases[] = {
        {"refused login", fault([](dvrsim::Fault& f) { f.status = 401; }), 200, RMSETUP_AUTH_ERROR},
        {"denied", fault(none), 2, RMSETUP_LOAD_DENIED},
        {"disabled", fault(none), 6, RMSETUP_LOAD_DISABLED},
        {"no header", fault(none), std::nullopt, RMSETUP_LOAD_ERROR},
        {"not XML", fault([](dvrsim::Fault& f) { f.notXml = true; }), 200, RMSETUP_LOAD_ERROR},
        {"no device", fault([](dvrsim::Fault& f) { f.closeAfterBytes = 0; }), 200, RMSETUP_NETWORK_ERROR},
        // Taken, so the document is the new one; the load still fails.
        {"a root without a version", fault([](dvrsim::Fault& f) {
             f.replaceBody = true;
             f.body = "<supervision><dvrinfo/></supervision>";
         }),
         200, RMSETUP_LOAD_ERROR},
    };
    // A good Load comes first so that there is a document which the failed loads could damage.
    ASSERT_EQ(setup->Load(), S_OK);
    const std::string loaded = Printed(setup->ConfigDocument());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dvr->ClearFaults();
        dvr->AddFault(c.fault);
        // Set anew for each case, so a result from the case before does not carry over.
        dvr->Update([&](dvrsim::DeviceState& s) { s.configTree.results["get_all"] = c.result; });
        sink->heard.clear();
        EXPECT_EQ(setup->Load(), E_FAIL);
        EXPECT_EQ(sink->heard, Events{"load " + std::to_string(c.status)});
        EXPECT_EQ(Status(), c.status);
        // The excepted case is readable XML and replaces the document before the missing version
        // is noticed, so comparing it with the old one would fail.
        if (std::string(c.name) != "a root without a version") {
            EXPECT_EQ(Printed(setup->ConfigDocument()), loaded) << "what was not taken leaves the document";
        }
    }
}

TEST_F(RemoteSetup4Test, SavePostsTheWholeDocumentAndReportsTheDevicesWord) {
    ASSERT_EQ(setup->Load(), S_OK);
    // Drops the request made by Load, so that the list checked below holds nothing but the save.
    dvr->ClearJournal();
    ASSERT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(sink->heard, (Events{"load 4096", "save 4112"}));
    EXPECT_EQ(Requests(*dvr), std::vector<std::string>{"POST set-config.php?config=all"});
    // The boundary is new for every save, as the last check shows. It is read back from the
    // recorded request to rebuild the expected body byte for byte.
    const std::string boundary = BoundaryOf(dvr->Requests("/qaxil/config/set-config.php").back());
    EXPECT_EQ(Upload(), tovik::setup::MakeConfigForm(boundary, "all", Printed(setup->ConfigDocument())).body);

    // Refused while the device is in its own setup: still S_OK.
    dvr->Update([](dvrsim::DeviceState& s) { s.configTree.results["set_all"] = 303; });
    sink->heard.clear();
    // Unlike a failed Load, a save the device refuses still returns S_OK. A caller learns of the
    // refusal from the event or from get_LastTransferStatus.
    EXPECT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(sink->heard, Events{"save 8229"});
    EXPECT_EQ(Status(), RMSETUP_SAVE_INSETUP);
    EXPECT_NE(BoundaryOf(dvr->Requests("/qaxil/config/set-config.php").back()), boundary);
}

TEST_F(RemoteSetup4Test, NothingLoadedIsNothingSaved) {
    dvr->ClearJournal();
    EXPECT_EQ(setup->Save(), S_OK);
    // The event comes even though no request is sent, so a client waiting for it is not left
    // hanging.
    EXPECT_EQ(sink->heard, Events{"save 8224"});
    EXPECT_EQ(Status(), RMSETUP_SAVE_ERROR);
    EXPECT_TRUE(Requests(*dvr).empty());
    // Filled beforehand, so that the empty result shows GetCam has cleared it. Without a document
    // the call succeeds and gives an empty text.
    std::string value = "left";
    EXPECT_EQ(setup->GetCam(0, "name", &value), S_OK);
    EXPECT_EQ(value, "");
}

TEST_F(RemoteSetup4Test, AnImportIsForcedAndAnUnreadableOneSendsNothing) {
    ASSERT_EQ(setup->Load(), S_OK);
    const std::string loaded = Printed(setup->ConfigDocument());
    dvr->ClearJournal();
    // An unclosed tree, no text at all and a lone comment: none of them yields a complete root
    // element.
    for (const char* text : {"<supervision><dvrinfo>", "", "<!-- no element -->"}) {
        SCOPED_TRACE(text);
        sink->heard.clear();
        EXPECT_EQ(setup->ImportDvrConfigure(text), S_OK);
        EXPECT_EQ(sink->heard, Events{"save 8224"});
        EXPECT_EQ(Status(), RMSETUP_SAVE_ERROR);
        EXPECT_EQ(Printed(setup->ConfigDocument()), loaded);
    }
    // Checked after the loop, so it covers all three attempts.
    EXPECT_TRUE(Requests(*dvr).empty());

    const std::string imported = "<supervision version=\"7.43\"><dvrinfo><model model=\"8CH\"/></dvrinfo></supervision>";
    sink->heard.clear();
    EXPECT_EQ(setup->ImportDvrConfigure(imported), S_OK);
    EXPECT_EQ(sink->heard, Events{"save 4112"});
    EXPECT_EQ(Requests(*dvr), std::vector<std::string>{"POST set-config.php?config=all&flag=force"});
    // Loading again reads the tree back from the device, and 8CH in place of the usual 4CH shows
    // that the import was stored there.
    ASSERT_EQ(setup->Load(), S_OK);
    std::string model;
    EXPECT_EQ(setup->GetCameras("model", &model), S_OK);
    EXPECT_EQ(model, "8CH");
}

TEST_F(RemoteSetup4Test, SaveWritesTheAlarmElementsFromTheModel) {
    const std::string tree =
        "<supervision version=\"7.43\"><dvrinfo><alarm><configuration><di di_count=\"4\"/></configuration>"
        "<rule_set_list no=\"1\" desc=\"Gate\"/></alarm></dvrinfo></supervision>";
    // The import is the means of putting this small tree on the device; the Load after it then
    // fills the alarm model from it.
    ASSERT_EQ(setup->ImportDvrConfigure(tree), S_OK);
    ASSERT_EQ(setup->Load(), S_OK);
    long config = 0;
    ASSERT_EQ(setup->get_AlarmConfig(&config), S_OK);
    // The number given out is the address of the alarm record itself, so text written through it
    // reaches the next Save without a setter.
    std::strcpy(reinterpret_cast<_ALARM*>(config)->Email.Ip, "mail.dvr.test");
    ASSERT_EQ(setup->Save(), S_OK);
    // The tree had only di_count. The added stat_list shows that the element is written from the
    // model, with its defaults, and not copied from the loaded document; the same goes for stat
    // and type on the rule below.
    EXPECT_NE(Upload().find("<alarm><configuration><di di_count=\"4\" stat_list=\"disable,nc,no\" />"),
              std::string::npos)
        << Upload();
    EXPECT_NE(Upload().find("<email ip=\"mail.dvr.test\""), std::string::npos);
    EXPECT_NE(Upload().find("<rule_set_list no=\"1\" desc=\"Gate\" stat=\"disable\" type=\"\""), std::string::npos);
}

TEST_F(RemoteSetup4Test, ACameraNameOfAnyScriptSurvivesSaveAndLoad) {
    ASSERT_EQ(setup->Load(), S_OK);
    // Mixes three-byte characters with &, quotes and angle brackets, each of which would break the
    // attribute if it were written unescaped.
    const std::string name = "\xE5\xA4\xA7\xE9\x96\x80 & \"<\xE5\x89\x8D>\"";  // a front gate, in Chinese, with markup
    ASSERT_EQ(setup->SetCam(1, "name", name), S_OK);
    ASSERT_EQ(setup->Save(), S_OK);
    // A second object has nothing in memory, so the name it reads must have come from the device.
    auto other = Connect();
    ASSERT_EQ(other->Load(), S_OK);
    std::string read;
    EXPECT_EQ(other->GetCam(1, "name", &read), S_OK);
    EXPECT_EQ(read, name);
}

// The caller's timer ticks while the device holds its reply back, and a
// transfer started from that timer is refused; the object's event still
// comes before Load returns.
TEST_F(RemoteSetup4Test, TheCallersEventsRunWhileATransferWaits) {
    dvrsim::Fault slow;
    slow.pathPrefix = "/qaxil/config/get-config.php";
    // Far longer than the 20 ms of the timer below, so the timer falls due while Load is still
    // waiting.
    slow.delayBeforeHeaders = 400ms;
    dvr->AddFault(slow);
    std::vector<std::string> order;
    sink->onEvent = [&] { order.push_back("event"); };
    // Both start as S_OK, so the E_FAIL expected below must come from the nested calls; a timer
    // that never ran would fail the test.
    HRESULT nestedLoad = S_OK;
    HRESULT nestedSave = S_OK;
    QTimer timer;
    // A repeating timer would tick many times during the 400 ms and put further entries into
    // `order`.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        order.push_back("timer");
        nestedLoad = setup->Load();
        nestedSave = setup->Save();
        // The documents stay readable meanwhile.
        std::string value;
        EXPECT_EQ(setup->GetCam(0, "name", &value), S_OK);
    });
    timer.start(20);
    ASSERT_EQ(setup->Load(), S_OK);
    order.push_back("returned");
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "event", "returned"}));
    EXPECT_EQ(nestedLoad, E_FAIL);
    EXPECT_EQ(nestedSave, E_FAIL);
    // The refused calls leave no trace: no event of their own and, as the next check shows, no
    // request.
    EXPECT_EQ(sink->heard, Events{"load 4096"});
    EXPECT_EQ(Requests(*dvr), std::vector<std::string>{"GET get-config.php?config=all"});
}

// A client that lets go of the object from inside the wait does not end it
// under the running call; a new transfer may start from the object's own
// event, as the forms chain a Load after a Save.
TEST_F(RemoteSetup4Test, TheObjectLivesUntilItsCallReturns) {
    ASSERT_EQ(setup->Load(), S_OK);
    dvrsim::Fault slow;
    slow.pathPrefix = "/qaxil/config/set-config.php";
    slow.delayBeforeHeaders = 200ms;
    dvr->AddFault(slow);
    HRESULT chained = E_FAIL;
    // Not counted, so that the fixture's reference is the only one the test holds. After Save
    // returns, this pointer may no longer be valid.
    RemoteSetup4* raw = setup.get();
    sink->onEvent = [&] {
        // The Load started here reports to this same handler. Without the check on the text, its
        // event would start yet another Load, and so on without end.
        if (sink->heard.back() == "save 4112") chained = raw->Load();
    };
    // Releases the object 20 ms into the 200 ms wait, so from then on the running call has to keep
    // it alive by itself.
    QTimer::singleShot(20, [&] { setup = nullptr; });
    EXPECT_EQ(raw->Save(), S_OK);
    EXPECT_EQ(chained, S_OK);
    // The first entry is from the Load at the top, the last from the chained one, whose event
    // comes before Save has returned.
    EXPECT_EQ(sink->heard, (Events{"load 4096", "save 4112", "load 4096"}));
}

}  // namespace
