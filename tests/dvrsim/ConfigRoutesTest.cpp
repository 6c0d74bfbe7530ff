/*
 * Tests how a simulated DVR serves and accepts its configuration. The fixture starts a DvrServer
 * and talks to it over HTTP on the local machine, changing its DeviceState through Update and
 * looking at it through Read. The other tests call the parts underneath directly: ParseFormData
 * and FormBoundary for uploads, and ApplyStateJson, which changes a DeviceState from which
 * BuildParts then makes the XML. The last test starts a whole Fleet and compares a device's own
 * port with the admin port.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <QJsonDocument>
#include <QJsonObject>

#include <string>

#include "Config.h"
#include "DvrServer.h"
#include "Fleet.h"
#include "config/ConfigTree.h"
#include "config/FormData.h"
#include "platform/http/HttpClient.h"
#include "platform/http/HttpHeaders.h"

namespace {

// These dashes belong to the boundary itself. A delimiter line puts two more in front of it.
const char kBoundary[] = "--------0A1B2C3D4E5F";

// Builds a form with a single part. The line break before the closing delimiter belongs to the
// delimiter and not to the document, which is why an upload can be read back byte for byte.
std::string Form(const std::string& part, const std::string& document, const std::string& boundary = kBoundary) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part + "\"\r\n\r\n" + document + "\r\n--" +
           boundary + "--\r\n";
}

// The line ends with a newline because the result goes into the request's extra headers as it is.
std::string FormType(const std::string& boundary = kBoundary) {
    return "Content-Type: multipart/form-data; boundary=" + boundary + "\n";
}

// Each test calls Start before anything else, since there is no server until then. Calling it
// again, as the version loop does, replaces the device with a new one.
class ConfigRoutesTest : public ::testing::Test {
protected:
    void Start(const char* api, int channels = 3) {
        dvrsim::DeviceState s;
        s.apiVersion = api;
        s.channels = channels;
        // Normalize comes after the channel count is set and before the cameras are named by
        // index. The first two are named without a check, so a test must ask for at least two
        // channels.
        s.Normalize();
        s.cameras[0].model = "HX59";
        s.cameras[1].model = "DVR";
        if (channels > 2) s.cameras[2].model = "Null Camera";
        dvr = std::make_unique<dvrsim::DvrServer>(s);
        ASSERT_TRUE(dvr->Start());
    }

    platform::HttpResponse Send(const std::string& verb, const std::string& target, const std::string& headers = "",
                                const std::string& body = "") {
        platform::HttpClient client;
        platform::HttpRequest r;
        r.verb = verb;
        r.host = "127.0.0.1";
        // The port is asked from the running server, so the tests depend on no fixed number.
        r.port = static_cast<std::uint16_t>(dvr->Port());
        r.path = target;
        r.user = r.password = "admin";
        r.extraHeaders = headers;
        // The request only points to the caller's body, which lives until Perform has returned the
        // reply.
        r.body = body.data();
        r.bodyLength = body.size();
        return client.Perform(r);
    }

    platform::HttpResponse GetPart(const std::string& part) {
        return Send("GET", "/qaxil/config/get-config.php?config=" + part);
    }

    // The device reports the outcome of a configuration request in this header, apart from the
    // HTTP status. No value means that the reply does not have the header.
    static std::optional<std::string> Result(const platform::HttpResponse& reply) {
        return platform::FindHeaderValue(reply.rawHeaders, "RIZOD-Result");
    }

    std::unique_ptr<dvrsim::DvrServer> dvr;
};

TEST_F(ConfigRoutesTest, ServesTheLayoutOfEachApiVersion) {
    // From row to row the layout grows: a flag that turns true stays true in the later rows. The
    // first row is the only device that keeps its configuration in split parts; the others serve
    // one tree named "all".
    const struct {
        const char* api;
        const char* part;
        const char* refused;  // a part this device does not keep
        const char* cam;      // XPath of the first camera
        bool signal;
        bool resolutionList;
        bool generation4;
        bool preRecordLists;
    } cases[] = {
        {"1.20", "dvr", "all", "/supervision/cam", false, false, false, false},
        {"1.35", "all", "dvr", "/supervision/dvrinfo/cam", true, false, false, false},
        {"1.40", "all", "user", "/supervision/dvrinfo/camera/cam", true, false, false, false},
        {"1.41", "all", "alarm", "/supervision/dvrinfo/camera/cam", true, true, false, false},
        {"7.39", "all", "dvr", "/supervision/dvrinfo/camera/cam", true, true, true, false},
        {"7.43", "all", "dvr", "/supervision/dvrinfo/camera/cam", true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        Start(c.api);
        const platform::HttpResponse reply = GetPart(c.part);
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(Result(reply), "200");
        // Asking for a part of the other layout is a bad request and not an empty document.
        EXPECT_EQ(GetPart(c.refused).status, 400);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(reply.body.c_str()));
        pugi::xml_node cam = doc.select_node(c.cam).node();
        ASSERT_TRUE(cam);
        EXPECT_STREQ(cam.attribute("no").value(), "1");
        EXPECT_STREQ(cam.attribute("model").value(), "HX59");
        // The same path matches every camera, so this counts the three channels, while the node
        // above is the first match.
        EXPECT_EQ(doc.select_nodes((std::string(c.cam)).c_str()).size(), 3u);
        EXPECT_EQ(bool(doc.select_node("/supervision/dvrinfo/signal")), c.signal);
        EXPECT_EQ(bool(cam.select_node("recording/resolution/@list")), c.resolutionList);
        EXPECT_EQ(bool(cam.select_node("recording/codec_list")), c.generation4);
        EXPECT_EQ(bool(doc.select_node("/supervision/@version")), c.generation4);
        EXPECT_EQ(bool(cam.select_node("pre_rec_sec")), c.preRecordLists);
        EXPECT_EQ(bool(cam.select_node("fps")), c.generation4);
        // A split device has to serve its other two parts as well, each as a document with its own
        // root.
        if (std::string(c.part) == "dvr") {
            for (const char* part : {"user", "alarm"}) {
                const platform::HttpResponse other = GetPart(part);
                ASSERT_EQ(other.status, 200);
                pugi::xml_document otherDoc;
                EXPECT_TRUE(otherDoc.load_string(other.body.c_str()));
                EXPECT_TRUE(otherDoc.child("supervision"));
            }
        } else {
            // In the single tree the recorder names its own model, here with the three channels of
            // the fixture.
            EXPECT_TRUE(doc.select_node("/supervision/dvrinfo/model[@model='3CH']"));
        }
    }
}

TEST_F(ConfigRoutesTest, TellsIpCamerasTheirAddressAndGenerationFourTheTreeVersion) {
    Start("7.43");
    // The tree version is separate from the API version: the device still behaves as 7.43 but
    // writes 1.00 into its document.
    dvr->Update([](dvrsim::DeviceState& s) { s.configTree.treeVersion = "1.00"; });
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(GetPart("all").body.c_str()));
    EXPECT_STREQ(doc.child("supervision").attribute("version").value(), "1.00");
    // The cameras are in channel order with the models Start gave them, and only the second one
    // gets an address.
    auto cams = doc.select_nodes("/supervision/dvrinfo/camera/cam");
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_FALSE(cams[0].node().child("ip")) << "analog";
    EXPECT_TRUE(cams[1].node().child("ip").attribute("addr"));
    EXPECT_FALSE(cams[2].node().child("ip")) << "no camera";
}

// Shows the two settings before and after a change: without a channel count the attribute is left
// out, and a result set to nullopt removes the header instead of sending an empty one.
TEST_F(ConfigRoutesTest, ProductInformationCarriesItsResultAndTheAudioChannels) {
    Start("1.35");
    platform::HttpResponse reply = Send("GET", "/qaxil/info/productinfo.php");
    EXPECT_EQ(Result(reply), "200");
    EXPECT_EQ(reply.body.find("audio_channel"), std::string::npos);
    dvr->Update([](dvrsim::DeviceState& s) {
        s.configTree.audioChannel = 3;
        // A null result differs from a missing entry: without an entry the device answers 200, as
        // the first request shows.
        s.configTree.results["productinfo"] = std::nullopt;
    });
    reply = Send("GET", "/qaxil/info/productinfo.php");
    EXPECT_EQ(Result(reply), std::nullopt);
    EXPECT_NE(reply.body.find("audio_channel=\"3\""), std::string::npos) << reply.body;
}

TEST_F(ConfigRoutesTest, AWellFormedUploadReplacesItsPartAndIsKept) {
    Start("7.43");
    const std::string document = "<?xml version=\"1.0\"?><supervision version=\"7.43\"><dvrinfo/></supervision>";
    const std::string body = Form("all", document);
    platform::HttpResponse reply = Send("POST", "/qaxil/config/set-config.php?config=all", FormType(), body);
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(Result(reply), "200");
    // The part comes back as it was sent, XML declaration included, so it is stored as text and
    // not built again from a parsed tree.
    EXPECT_EQ(GetPart("all").body, document);
    dvr->Read([&](const dvrsim::DeviceState& s) {
        // The upload is kept as the whole form, with its boundaries and part headers, while the
        // part holds only the document inside.
        EXPECT_EQ(s.configTree.uploads.at("all"), body);
        return 0;
    });

    // A refused save keeps the upload and the part as it was.
    const std::string other = "<supervision><dvrinfo><x/></dvrinfo></supervision>";
    // The kind of result depends on the request: a plain upload of the whole tree looks up
    // "set_all", the same upload with flag=force looks up "import". The refusal is in the result
    // header, and the HTTP status stays 200.
    for (const auto& [kind, target] : {std::pair{"set_all", "config=all"}, std::pair{"import", "config=all&flag=force"}}) {
        SCOPED_TRACE(kind);
        dvr->Update([&](dvrsim::DeviceState& s) { s.configTree.results[kind] = 303; });
        reply = Send("POST", std::string("/qaxil/config/set-config.php?") + target, FormType(), Form("all", other));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(Result(reply), "303");
        EXPECT_EQ(GetPart("all").body, document);
    }
    // With no results set both kinds answer 200 again, and the same document that was refused
    // above now replaces the part.
    dvr->Update([](dvrsim::DeviceState& s) { s.configTree.results.clear(); });
    reply = Send("POST", "/qaxil/config/set-config.php?config=all&flag=force", FormType(), Form("all", other));
    EXPECT_EQ(Result(reply), "200");
    EXPECT_EQ(GetPart("all").body, other);
}

// A malformed form gets status 400 without a result header, unlike the 303 above, where the form
// was fine and the device declined to save it.
TEST_F(ConfigRoutesTest, RefusesAMalformedFormAndStoresNothing) {
    Start("1.20");
    const std::string doc = "<supervision><cam no=\"1\"/></supervision>";
    const std::string good = Form("user", doc);
    // Each row differs from an upload that would be taken in one respect: the content type, the
    // delimiters, the part's headers, the document or the query. A row with two faults would not
    // show which one was caught.
    const struct {
        const char* name;
        std::string target;
        std::string headers;
        std::string body;
    } cases[] = {
        {"no content type", "config=user", "", good},
        {"another content type", "config=user", "Content-Type: text/xml\n", good},
        {"no boundary", "config=user", "Content-Type: multipart/form-data\n", good},
        {"another boundary", "config=user", FormType("--------FFFFFFFFFFFF"), good},
        {"no close delimiter", "config=user", FormType(),
         "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n" + doc + "\r\n"},
        {"delimiter run on", "config=user", FormType(),
         "--" + std::string(kBoundary) + "x\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n" + doc + "\r\n--" +
             kBoundary + "--\r\n"},
        {"headers never end", "config=user", FormType(), "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data"},
        {"no disposition", "config=user", FormType(),
         "--" + std::string(kBoundary) + "\r\nContent-Type: text/xml\r\n\r\n" + doc + "\r\n--" + kBoundary + "--\r\n"},
        {"another part", "config=user", FormType(), Form("dvr", doc)},
        {"two parts", "config=user", FormType(),
         "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n" + doc + "\r\n--" +
             kBoundary + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n" + doc + "\r\n--" + kBoundary +
             "--\r\n"},
        {"no XML", "config=user", FormType(), Form("user", "<supervision><cam></supervision>")},
        {"another root", "config=user", FormType(), Form("user", "<config/>")},
        {"a part this device does not keep", "config=all", FormType(), Form("all", doc)},
        {"unknown parameter", "config=user&x=1", FormType(), good},
        {"forced split part", "config=user&flag=force", FormType(), good},
    };
    // Taken before the uploads, so the comparison after the loop would show a change made by any
    // of them.
    const std::string before = GetPart("user").body;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::HttpResponse reply = Send("POST", "/qaxil/config/set-config.php?" + c.target, c.headers, c.body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(Result(reply), std::nullopt);
    }
    EXPECT_EQ(GetPart("user").body, before);
    // Not only the served part but also the store of raw uploads has to stay untouched.
    EXPECT_TRUE(dvr->Read([](const dvrsim::DeviceState& s) { return s.configTree.uploads.empty(); }));
    // The same form, well made, is taken.
    EXPECT_EQ(Send("POST", "/qaxil/config/set-config.php?config=user", FormType(), good).status, 200);
    EXPECT_EQ(GetPart("user").body, doc);
}

TEST(FormData, ReadsQuotedBoundariesPreambleAndPaddingAsTheStandardAllows) {
    std::vector<dvrsim::FormPart> parts;
    std::string why;
    // The line before the first delimiter and the text after the closing one are skipped, blanks
    // after a delimiter are allowed, and header names are matched without regard to case. The
    // escaped quote in the name is resolved to a plain one.
    const std::string body = "preamble\r\n--a b\t \r\ncontent-disposition: Form-Data; name=\"x\\\"y\"\r\n\r\nvalue\r\n--a b-- \r\nepilogue";
    ASSERT_TRUE(dvrsim::ParseFormData("Multipart/Form-Data; boundary=\"a b\"", body, parts, &why)) << why;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "x\"y");
    EXPECT_EQ(parts[0].content, "value");
    // No boundary is taken when it is missing, ends in a space, is given twice, or belongs to a
    // multipart type other than form-data.
    for (const char* type : {"multipart/form-data; boundary=", "multipart/form-data; boundary=\"a \"",
                             "multipart/form-data; boundary=a; boundary=b", "multipart/mixed; boundary=a"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(dvrsim::FormBoundary(type), "");
    }
    // The multipart standard allows a boundary of at most 70 characters, so 71 is the first length
    // to be refused.
    EXPECT_EQ(dvrsim::FormBoundary("multipart/form-data; boundary=" + std::string(71, 'b')), "");
}

// A result may be a number or null, and a kind that is not listed keeps the answer 200. A kind the
// device does not know is an error, so a spelling mistake in a test setup does not pass unnoticed.
TEST(ConfigTreeJson, SetsResultsAndVersionsAndRefusesUnknownKinds) {
    dvrsim::DeviceState s;
    std::string error;
    ASSERT_TRUE(dvrsim::ApplyStateJson(
        R"({"config_tree": {"results": {"get_user": 1, "productinfo": null}, "tree_version": "1.00",
            "audio_channel": 3, "signal_format": "pal", "audio_counts": [1, 2]}})",
        s, &error))
        << error;
    EXPECT_EQ(s.configTree.Result("get_user"), 1);
    EXPECT_EQ(s.configTree.Result("productinfo"), std::nullopt);
    EXPECT_EQ(s.configTree.Result("set_all"), 200);
    EXPECT_EQ(s.configTree.treeVersion, "1.00");
    EXPECT_EQ(s.configTree.audioChannel, 3);
    EXPECT_EQ(s.configTree.signalFormat, "pal");
    // The second of the two audio counts is the one that ends up here.
    EXPECT_EQ(s.configTree.cardAudio, 2);
    EXPECT_FALSE(dvrsim::ApplyStateJson(R"({"config_tree": {"results": {"get_everything": 1}}})", s, &error));
    // The message has to name the unknown kind, so that the user can find it in the JSON.
    EXPECT_NE(error.find("get_everything"), std::string::npos);
    // The count must be a JSON number; the same digit as a string is refused.
    EXPECT_FALSE(dvrsim::ApplyStateJson(R"({"config_tree": {"audio_channel": "3"}})", s, &error));
}

// An edit names an element by a path with backslashes between the names and #n to choose among
// elements of the same name. A value sets the attribute and null removes it.
TEST(ConfigTreeJson, EditsChangeTheBuiltTreeAndNamesThatAreNoXmlAreRefused) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.43";
    s.channels = 2;
    s.Normalize();
    std::string error;
    // In this raw string a double backslash is the JSON escape for a single one, so the paths
    // arrive with one between names.
    ASSERT_TRUE(dvrsim::ApplyStateJson(
        R"({"config_tree": {"edits": [
            {"path": "dvrinfo\\watchdog", "attribute": "timeout", "value": "17"},
            {"path": "dvrinfo\\timezone", "attribute": "daylight", "value": null},
            {"path": "dvrinfo\\camera\\cam#1\\schedule\\rule#3", "attribute": "no", "value": "7"},
            {"path": "", "attribute": "version", "value": null}]}})",
        s, &error))
        << error;
    ASSERT_EQ(s.configTree.edits.size(), 4u);
    const std::string tree = dvrsim::config::BuildParts(s).at("all");
    EXPECT_NE(tree.find("<watchdog timeout=\"17\"/>"), std::string::npos);
    // The daylight attribute is gone while the zone beside it stays, so a null removes just the
    // attribute it names.
    EXPECT_NE(tree.find("<timezone zone=\"GMT+08:00\"/>"), std::string::npos);
    EXPECT_NE(tree.find("<rule no=\"7\"/>"), std::string::npos) << "the missing rules are made";
    // The last edit took the version from the root element, which 7.43 would otherwise have
    // written there.
    EXPECT_NE(tree.find("<supervision><dvrinfo>"), std::string::npos);
    // The other rows have an element name that starts with a digit, an attribute name with a
    // space, an index that is not a number, and no value at all. A missing value is not the same
    // as null, which asks for removal.
    const char* refused[] = {
        // "\t" in JSON is a tab: the slip of a shell that ate a backslash.
        R"({"config_tree": {"edits": [{"path": "dvrinfo\timezone", "attribute": "daylight", "value": "1"}]}})",
        R"({"config_tree": {"edits": [{"path": "dvrinfo\\1st", "attribute": "a", "value": "1"}]}})",
        R"({"config_tree": {"edits": [{"path": "dvrinfo", "attribute": "a b", "value": "1"}]}})",
        R"({"config_tree": {"edits": [{"path": "dvrinfo#x", "attribute": "a", "value": "1"}]}})",
        R"({"config_tree": {"edits": [{"path": "dvrinfo", "attribute": "a"}]}})",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(dvrsim::ApplyStateJson(json, s, &error));
    }
}

// The admin account is always first, the listed accounts follow, and generated ones fill up to the
// count: admin, guest_1, boss, user3 and user4 make five.
TEST(ConfigTreeJson, AccountsSecurityAndInputCountsShapeTheUsersAndAlarmParts) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.00";
    s.channels = 4;
    s.Normalize();
    std::string error;
    ASSERT_TRUE(dvrsim::ApplyStateJson(
        R"({"config_tree": {"accounts": [{"name": "guest_1", "password": "p_1", "expire": true, "day": 12,
                                           "time": 1700000000}, {"name": "boss", "admin": true}],
            "user_count": 5, "security": [false, true], "di_do_count": [0, 2]}})",
        s, &error))
        << error;
    const std::string tree = dvrsim::config::BuildParts(s).at("all");
    // The two security flags are in the order monitor, playback, and the two counts in the order
    // inputs, outputs. Unequal values in each pair show that they are not swapped.
    for (const char* expected :
         {"name=\"admin\" password=\"admin\"", "name=\"guest_1\" password=\"p_1\"", "name=\"boss\"",
          "name=\"user4\"", "day=\"12\"", "time=\"1700000000\"", "<monitor passwd=\"disable\"/>",
          "<playback passwd=\"enable\"/>", "di_count=\"0\"", "do_count=\"2\""}) {
        EXPECT_NE(tree.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(tree.find("name=\"user5\""), std::string::npos) << "five accounts in all";
    EXPECT_EQ(tree.find("name=\"operator\""), std::string::npos) << "the listed accounts replace the operator";
    // An account without a name, a day of 400, one security flag instead of two, and 65 inputs.
    const char* refused[] = {
        R"({"config_tree": {"accounts": [{"password": "x"}]}})",
        R"({"config_tree": {"accounts": [{"name": "a", "day": 400}]}})",
        R"({"config_tree": {"security": [true]}})",
        R"({"config_tree": {"di_do_count": [65, 2]}})",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(dvrsim::ApplyStateJson(json, s, &error));
    }
}

// Listed rules take the place of the built-in ones, and an event's argument goes to the attribute
// its action uses: for camera_ptz the 3 comes out as cam, for do the 2 comes out as action_arg.
TEST(ConfigTreeJson, AlarmRulesAreTheDvrsRulesWithTheirEventsAndMisspeltWordsAreRefused) {
    dvrsim::DeviceState s;
    s.apiVersion = "7.00";
    s.channels = 4;
    s.Normalize();
    std::string error;
    ASSERT_TRUE(dvrsim::ApplyStateJson(
        R"({"config_tree": {"alarm_rules": [
              {"no": 3, "desc": "Doors", "type": "di_to_do",
               "events": [{"source": "di", "source_arg": 1, "action": "do", "action_arg": 2}]},
              {"desc": "Gate", "type": "camera_motion_to_camera_ptz",
               "events": [{"source": "camera_motion", "action": "camera_ptz", "action_arg": 3, "mask": "F0"}]}]}})",
        s, &error))
        << error;
    ASSERT_EQ(s.configTree.alarmRules.size(), 2u);
    // The first rule asked for number 3, yet the second gets 2: the number comes from the place in
    // the list and does not go on from the rule before.
    EXPECT_EQ(s.configTree.alarmRules[1].no, 2) << "numbered as listed unless told";
    const std::string tree = dvrsim::config::BuildParts(s).at("all");
    for (const char* expected :
         {"desc=\"Doors\"", "source_type=\"di\" source_arg=\"1\" action_type=\"do\" action_arg=\"2\"",
          "desc=\"Gate\"", "mask=\"F0\" action_type=\"camera_ptz\" cam=\"3\""}) {
        EXPECT_NE(tree.find(expected), std::string::npos) << expected << "\n" << tree;
    }
    EXPECT_EQ(tree.find("Front door"), std::string::npos) << "the listed rules replace the built-in ones";
    // Words and keys are checked strictly. Misspelt types and sources, two actions in one string,
    // keys that are not known, a mask of XY, rule number 0 and an object in place of the list are
    // all refused.
    const char* refused[] = {
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_dos"}]}})",
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_do", "events": [{"source": "dii", "action": "do"}]}]}})",
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_do", "events": [{"source": "di", "action": "do,email"}]}]}})",
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_do", "events": [{"source": "di", "action": "do", "arg": 1}]}]}})",
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_do", "events": [{"source": "di", "action": "do", "mask": "XY"}]}]}})",
        R"({"config_tree": {"alarm_rules": [{"no": 0, "type": "di_to_do"}]}})",
        R"({"config_tree": {"alarm_rules": [{"type": "di_to_do", "name": "x"}]}})",
        R"({"config_tree": {"alarm_rules": {"type": "di_to_do"}}})",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        // Each row works on a fresh copy of the accepted state, so a change made by one row could
        // not affect the next.
        dvrsim::DeviceState kept = s;
        EXPECT_FALSE(dvrsim::ApplyStateJson(json, kept, &error));
        EXPECT_EQ(kept.configTree.alarmRules.size(), 2u) << "a refused list changes nothing";
    }
}

TEST(ConfigTreeJson, TheAdminPortShowsStoredPartsAndUploads) {
    dvrsim::FleetConfig config;
    std::string error;
    // Port 0 lets the system choose a free port, which is why the port is asked from the fleet
    // after the start.
    ASSERT_TRUE(dvrsim::ParseFleetConfig(R"({"admin_port": 0, "dvrs": [{"api_version": "7.43", "channels": 2}]})",
                                         config, &error))
        << error;
    dvrsim::Fleet fleet;
    ASSERT_TRUE(fleet.Start(config, &error)) << error;
    // One request helper serves both ports, so the device and the admin side are asked in the same
    // way.
    auto get = [&](int port, const std::string& path) {
        platform::HttpClient client;
        platform::HttpRequest r;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(port);
        r.path = path;
        r.user = r.password = "admin";
        return client.Perform(r);
    };
    ASSERT_EQ(get(fleet.Dvrs()[0]->Port(), "/qaxil/config/get-config.php?config=all").status, 200);
    const platform::HttpResponse reply = get(fleet.AdminPort(), "/dvrs/0/config");
    ASSERT_EQ(reply.status, 200);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body)).object();
    // The parts are strings of XML inside the JSON reply. If the key were missing, Qt would give
    // an empty string and the check would fail without a crash.
    EXPECT_TRUE(o["parts"].toObject()["all"].toString().contains("<camera>"));
    // This test has only read from the device, so there is no upload to show.
    EXPECT_TRUE(o["uploads"].toObject().isEmpty());
}

}  // namespace
