// The record members of generations 2 and 3 over small trees of each
// layout: cameras, users and their packed rights, alarm senders and notices,
// schedule rules and security, inputs and outputs, devices, network and time.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SetupTestSupport.h"
#include "tovik/setup/Records3.h"

using namespace setup_test;
using namespace tovik::setup;

namespace {

// The three documents of one load, parsed from the test's texts.
class Trees {
public:
    // A whole-document tree (from 1.30): `dvrinfo`, `userinfo` and
    // `alarminfo` are the texts inside those groups.
    static Trees Whole(int version, const std::string& dvrinfo, const std::string& userinfo = "",
                       const std::string& alarminfo = "", const char* product = "hx1600") {
        Trees t(version, true, product);
        // The three groups are written even when a test gives no text for them, so paths such as
        // supervision\dvrinfo exist. Everything goes into the device document; the user and alarm
        // documents stay unparsed.
        t.Parse(t.device_, "<supervision><dvrinfo>" + dvrinfo + "</dvrinfo><userinfo>" + userinfo +
                               "</userinfo><alarminfo>" + alarminfo + "</alarminfo></supervision>");
        return t;
    }
    // The three parts of a device below 1.30.
    static Trees Split(int version, const std::string& dvr, const std::string& user = "",
                       const std::string& alarm = "", const char* product = "hx1600") {
        // Each part gets its own document with its own supervision root. There is no dvrinfo,
        // userinfo or alarminfo level, which is why the tests need a different path for each
        // layout.
        Trees t(version, false, product);
        t.Parse(t.device_, "<supervision>" + dvr + "</supervision>");
        t.Parse(t.user_, "<supervision>" + user + "</supervision>");
        t.Parse(t.alarm_, "<supervision>" + alarm + "</supervision>");
        return t;
    }

    // The view carries raw pointers to the documents, so the Trees object must outlive the call it
    // is passed to. Being const does not protect the trees: edits made through the view change the
    // documents, and the tests rely on that with const objects.
    Tree3 operator*() const {
        return {device_.get(), user_.get(), alarm_.get(), version_, whole_, product_, onboard, card};
    }
    TiXmlDocument* Device() const { return device_.get(); }
    TiXmlDocument* User() const { return user_.get(); }
    TiXmlDocument* Alarm() const { return alarm_.get(); }

    // The counts are not taken from the tree. A test on audio devices sets them itself, as a load
    // would have found them; otherwise they stay 0.
    long onboard = 0;
    long card = 0;

private:
    // The product text is kept as a pointer and not copied, so it has to outlive the object; the
    // tests pass literals. Null is allowed and stands for a device without a product name.
    Trees(int version, bool whole, const char* product) : version_(version), whole_(whole), product_(product) {}
    static void Parse(const std::unique_ptr<TiXmlDocument>& doc, const std::string& text) {
        // A text that does not parse is printed with the failure. The ASSERT returns from Parse
        // alone, so the factory still hands out its object and the test goes on with a bad tree.
        ASSERT_TRUE(XmlParse(doc.get(), text.c_str())) << text;
    }

    // The documents live on the heap, so their addresses stay the same when a factory returns its
    // object by value.
    std::unique_ptr<TiXmlDocument> device_ = std::make_unique<TiXmlDocument>();
    std::unique_ptr<TiXmlDocument> user_ = std::make_unique<TiXmlDocument>();
    std::unique_ptr<TiXmlDocument> alarm_ = std::make_unique<TiXmlDocument>();
    int version_;
    bool whole_;
    const char* product_;
};

// Reads the stored attribute directly, past the record members under test. "(none)" keeps an
// absent attribute apart from one that is present but empty; index picks among the elements that
// share the path, counted from 0.
std::string At(TiXmlDocument* doc, const char* path, const char* name, int index = 0) {
    const char* value = XmlGetAttributeAt(path, doc, index, name);
    return value ? value : "(none)";
}

// A camera of the 1.40 layout with every sub-element the settings use.
std::string TreeCam(const std::string& model, const std::string& extra = "") {
    // The stored words differ from what the settings show: "max" reads as rate "0.0", and
    // "pre_post_rec" as "pre-post_rec". The camera number is "1" in every copy, so tests with
    // several cameras can tell them apart by position only. Extra text is added as a child of the
    // camera.
    return "<cam no=\"1\" name=\"Door\" model=\"" + model +
           "\" stat=\"enable\"><recording><quality level=\"middle\"/><resolution resxy=\"704*480\" "
           "list=\"352*240,704*480\"/><signature stat=\"enable\"/><save_disk_space stat=\"disable\"/></recording>"
           "<schedule><week hour=\"1111\"/><frame_rate><fully frate=\"max\"/><event motion=\"enable\" di=\"disable\">"
           "<occur frate=\"0.0\"/><not_occur frate=\"5\" mode=\"pre_post_rec\" prerec=\"5\" postrec=\"10\"/></event>"
           "</frame_rate></schedule><motion><sensitive level=\"4\"/><sensor mask=\"FF\"/></motion>"
           "<mask status=\"disable\" sensitive=\"3\"/><osd time=\"top-right\" name=\"somewhere\"/>" +
           extra + "</cam>";
}

// The signal format stands beside the camera group and not inside it, so one value serves all the
// cameras of the tree.
std::string Cameras(const std::string& cams) { return "<signal format=\"ntsc\"/><camera>" + cams + "</camera>"; }

// ---- Cameras ----

TEST(Setup3Cameras, FlatLayoutsKeepTheResolutionAsTheProductsIndex) {
    // The flat layouts store an index into a list chosen by the product. For mt7733 the list is
    // 320*240, 640*240, 640*480, so a stored 1 reads as 640*240 and writing 640*480 stores 2. For
    // kp the list has two entries, and the same 1 reads as 640*480. Text outside the list is
    // stored as it is.
    const struct {
        const char* name;
        bool whole;
        int version;
        const char* product;
        const char* stored;
        const char* reads;
        const char* list;
        const char* write;
        const char* kept;
    } cases[] = {
        {"kp at 1.20", false, 120, "kp", "1", "640*480", "320*240,640*480", "640*480", "1"},
        {"kp+ at 1.20", false, 120, "kp+", "0", "320*240", "320*240,640*480", "320*240", "0"},
        {"mt7733 at 1.35", true, 135, "mt7733", "1", "640*240", "320*240,640*240,640*480", "640*480", "2"},
        {"a text not in the list is kept", true, 135, "mt7733", "0", "320*240", "320*240,640*240,640*480",
         "800*600", "800*600"},
        {"an index past the list reads as stored", true, 135, "mt7733", "7", "7", "320*240,640*240,640*480",
         "7", "7"},
        {"no product is any other product", false, 125, nullptr, "2", "640*480", "320*240,640*240,640*480",
         "640*240", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cam = std::string("<cam no=\"1\" resxy=\"") + c.stored + "\" name=\"A\"/>";
        const Trees t = c.whole ? Trees::Whole(c.version, cam, "", "", c.product)
                                : Trees::Split(c.version, cam, "", "", c.product);
        const char* path = c.whole ? "supervision\\dvrinfo\\cam" : "supervision\\cam";
        std::string value;
        ASSERT_EQ(cams3::GetCam(*t, 0, "resxy", &value), S_OK);
        EXPECT_EQ(value, c.reads);
        // There is no camera 5, yet the list is returned, because it depends on the product and
        // not on the camera.
        ASSERT_EQ(cams3::GetCam(*t, 5, "resxylist", &value), S_OK);
        EXPECT_EQ(value, c.list);
        ASSERT_EQ(cams3::SetCam(*t, 0, "resxy", c.write), S_OK);
        EXPECT_EQ(At(t.Device(), path, "resxy"), c.kept);
        // One camera exists, so position 1 is the first past the end; in this layout both reading
        // and writing it fail.
        EXPECT_EQ(cams3::GetCam(*t, 1, "name", &value), E_FAIL);
        EXPECT_EQ(value, "");
        EXPECT_EQ(cams3::SetCam(*t, 1, "name", "B"), E_FAIL);
        EXPECT_EQ(cams3::GetCam(*t, 0, "name", nullptr), E_POINTER);
    }
}

TEST(Setup3Cameras, EventSettingsAreWrittenFromApi130) {
    // The two versions lie on either side of 1.30. Below it these settings are accepted with S_OK
    // and dropped, so a caller cannot tell from the return value that nothing was stored.
    for (const int version : {125, 135}) {
        SCOPED_TRACE(version);
        const std::string cam = "<cam no=\"1\" motion=\"0\"/>";
        const Trees t = version < 130 ? Trees::Split(version, cam) : Trees::Whole(version, cam);
        const std::string before = Printed(t.Device());
        for (const char* name :
             {"motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "save_disk_space"})
            EXPECT_EQ(cams3::SetCam(*t, 0, name, "1"), S_OK) << name;
        if (version < 130) {
            EXPECT_EQ(Printed(t.Device()), before);
        } else {
            EXPECT_EQ(At(t.Device(), "supervision\\dvrinfo\\cam", "motion"), "1");
        }
    }
}

TEST(Setup3Cameras, ClassesAndTheTreeLayoutsSettings) {
    // Five kinds of camera in one tree: an analog model, an IP camera with its address, one given
    // no model text, a Null Camera, and one without the model attribute. The class found from the
    // model decides which settings answer.
    const Trees t = Trees::Whole(
        141, Cameras(TreeCam("HX59") + TreeCam("Axis 214", "<ip addr=\"10.0.0.7\"/>") + TreeCam("") +
                     "<cam name=\"Empty\" model=\"Null Camera\"/>" + "<cam name=\"Bare\"/>"));
    // Stored words become the numbers the forms use: "middle" reads as quality 2 and "top-right"
    // as position 1. A position word that is not known, "somewhere", reads as 3, just like a
    // missing osd element. Camera 9 does not exist and still returns S_OK, unlike in the flat
    // layouts.
    const struct {
        long cam;
        const char* attr;
        HRESULT hr;
        const char* value;
    } reads[] = {
        {0, "camtype", S_OK, "Analog"},        {1, "camtype", S_OK, "IP Cam"},
        {2, "camtype", S_OK, "No Define"},     {3, "camtype", S_OK, "Null Camera"},
        {4, "camtype", S_OK, "No Define"},     {0, "format", S_OK, "1"},
        {0, "quality", S_OK, "2"},             {0, "resxy", S_OK, "704*480"},
        {0, "resxylist", S_OK, "352*240,704*480"}, {0, "save_disk_space", S_OK, "disable"},
        {0, "ip_addr", S_OK, ""},              {1, "ip_addr", S_OK, "10.0.0.7"},
        {1, "format", S_OK, ""},               {0, "frate", S_OK, "0.0"},
        {0, "event_high_frate", S_OK, "0.0"},  {0, "event_low_frate", S_OK, "5"},
        {0, "event_rec_mode", S_OK, "pre-post_rec"}, {0, "enable", S_OK, "1"},
        {0, "sign", S_OK, "1"},                {0, "osdtime", S_OK, "1"},
        {0, "osdname", S_OK, "3"},             {0, "week_hour", S_OK, "1111"},
        {0, "mask_status", S_OK, "disable"},   {3, "name", S_OK, "Empty"},
        {3, "mask_status", E_FAIL, ""},        {4, "enable", S_OK, "2"},
        {4, "osdtime", S_OK, "3"},             {4, "srate", S_OK, ""},
        {0, "bw", S_OK, ""},                   {9, "name", S_OK, ""},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.cam) + " " + r.attr);
        std::string value = "old";
        EXPECT_EQ(cams3::GetCam(*t, r.cam, r.attr, &value), r.hr);
        EXPECT_EQ(value, r.value);
    }

    // Numbers are turned back into words, and those out of range are replaced: quality 9 stores
    // "best", quality 0 stores "middle". S_OK does not prove a change: renaming the Null Camera,
    // or setting the quality of a camera without that element, returns S_OK and stores nothing,
    // while its rate fails.
    const struct {
        long cam;
        const char* attr;
        const char* value;
        HRESULT hr;
        const char* path;
        const char* name;
        const char* stored;
    } writes[] = {
        {0, "frate", "0.0", S_OK, "schedule\\frame_rate\\fully", "frate", "max"},
        {0, "frate", "15", S_OK, "schedule\\frame_rate\\fully", "frate", "15"},
        {0, "event_rec_mode", "pre-post_rec", S_OK, "schedule\\frame_rate\\event\\not_occur", "mode", "pre_post_rec"},
        {0, "event_rec_mode", "frate_no_rec", S_OK, "schedule\\frame_rate\\event\\not_occur", "mode", "frame_rate"},
        {0, "quality", "9", S_OK, "recording\\quality", "level", "best"},
        {0, "enable", "2", S_OK, "", "stat", "hide"},
        {0, "osdname", "7", S_OK, "osd", "name", "bottom-right"},
        {0, "sign", "0", S_OK, "recording\\signature", "stat", "disable"},
        {1, "quality", "0", S_OK, "recording\\quality", "level", "middle"},
        {4, "quality", "0", S_OK, "recording\\quality", "level", "(none)"},
        {4, "frate", "5", E_FAIL, "schedule\\frame_rate\\fully", "frate", "(none)"},
        {4, "name", "Yard", S_OK, "", "name", "Yard"},
        {3, "name", "Renamed", S_OK, "", "name", "Empty"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::to_string(w.cam) + " " + w.attr + "=" + w.value);
        EXPECT_EQ(cams3::SetCam(*t, w.cam, w.attr, w.value), w.hr);
        // The check reads the attribute past the record members, so it sees the stored word and
        // not its translation. A matching pair of mistakes in reading and writing would show up
        // here.
        const char* stored = CameraGetAttribute(t.Device(), static_cast<int>(w.cam), w.path, w.name);
        EXPECT_EQ(stored ? std::string(stored) : "(none)", w.stored);
    }
}

TEST(Setup3Cameras, AtApi140TheClassIsTheModelText) {
    // At 1.40 the model is not looked up: "HX59" is itself the class, which is not one the analog
    // settings know, while a camera whose model text is literally "Analog" answers them.
    const Trees t = Trees::Whole(140, Cameras(TreeCam("HX59") + TreeCam("Analog")), "", "", "kp");
    std::string value;
    ASSERT_EQ(cams3::GetCam(*t, 0, "camtype", &value), S_OK);
    EXPECT_EQ(value, "HX59");
    for (const char* attr : {"format", "quality"}) {
        ASSERT_EQ(cams3::GetCam(*t, 0, attr, &value), S_OK);
        EXPECT_EQ(value, "") << attr;
    }
    ASSERT_EQ(cams3::GetCam(*t, 1, "quality", &value), S_OK);
    EXPECT_EQ(value, "2");
    // Although this camera's tree lists 352*240 and 704*480, the answer at 1.40 is the list of the
    // product, kp.
    ASSERT_EQ(cams3::GetCam(*t, 1, "resxylist", &value), S_OK);
    EXPECT_EQ(value, "320*240,640*480");
    EXPECT_EQ(cams3::GetCameras(*t, "model", &value), E_FAIL);
}

// ---- Users ----

constexpr const char* kNone = "0000000000000000";
constexpr const char* kAll = "1111111111111111";
// A right is passed as 16 characters, one for each camera with camera 1 leftmost, so this one
// grants it on camera 1 alone.
constexpr const char* kFirst = "1000000000000000";

TEST(Setup3Users, AddUserPacksTheRightsInTheDevicesOrder) {
    // The attribute order is part of the expectation. Both whole layouts add expiry, remote output
    // control and local rights; from 1.41 to 1.42 the place of "play" is taken by "export_log".
    const struct {
        const char* name;
        bool whole;
        int version;
        const char* order;
    } cases[] = {
        {"split", false, 120, "name passwd admin net dial play perm "},
        {"whole 1.41", true, 141,
         "name passwd admin net dial play expire_enable remote_do_control expire_day perm local_perm "},
        {"whole 1.42", true, 142,
         "name passwd admin net dial export_log expire_enable remote_do_control expire_day perm local_perm "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trees t = c.whole ? Trees::Whole(c.version, "", "<user name=\"admin\"/>")
                                : Trees::Split(c.version, "", "<user name=\"admin\"/>");
        // The remote rights come as monitoring, playback and PTZ, the local ones later as
        // monitoring, playback and export. Playback is refused in both groups, so a mix-up of the
        // three strings would change the packed bytes.
        ASSERT_EQ(users3::AddUser(*t, "guard", "pw", 0, 1, 1, 1, -3, kFirst, kNone, kFirst, 1, kAll, kNone, kAll), S_OK);
        const TiXmlElement* user = XmlFindElementAt(c.whole ? "supervision\\userinfo\\user" : "supervision\\user",
                                                    c.whole ? t.Device() : t.User(), 1);
        ASSERT_NE(user, nullptr);
        std::string order;
        for (const TiXmlAttribute* a = user->FirstAttribute(); a; a = a->Next()) order += std::string(a->Name()) + " ";
        EXPECT_EQ(order, c.order);
        // Each camera takes two hex digits, 32 in total. Remote monitoring is 80, playback 40 and
        // PTZ 20, so monitoring with PTZ on camera 1 gives A0 and the other 15 cameras give 00.
        EXPECT_STREQ(user->Attribute("perm"), ("A0" + std::string(30, '0')).c_str());
        if (c.whole) {
            // Local rights use the low bits: monitoring 01, playback 02, export 04. Monitoring and
            // export on all 16 cameras make 05 sixteen times.
            EXPECT_STREQ(user->Attribute("local_perm"), "05050505050505050505050505050505");
            EXPECT_STREQ(user->Attribute("expire_day"), "-3");
        }
        long count = 0;
        ASSERT_EQ(users3::GetUserCount(*t, &count), S_OK);
        EXPECT_EQ(count, 2);

        // Taken after the successful add, so the comparison at the end shows that none of the
        // refused calls left a half-made user behind.
        const std::string before = Printed(c.whole ? t.Device() : t.User());
        // Malformed arguments give E_INVALIDARG, and a name that is already taken gives E_FAIL.
        // The type must be in range, and a right needs exactly 16 characters, each 0 or 1.
        const struct {
            const char* why;
            HRESULT hr;
            long type;
            const char* monitor;
        } refused[] = {{"type 2", E_INVALIDARG, 2, kNone},
                       {"15 characters", E_INVALIDARG, 0, "000000000000000"},
                       {"a 2 in a right", E_INVALIDARG, 0, "0000000000000002"},
                       {"the name exists", E_FAIL, 0, kNone}};
        for (const auto& r : refused) {
            EXPECT_EQ(users3::AddUser(*t, "guard", "pw", r.type, 0, 0, 0, 0, r.monitor, kNone, kNone, 0, kNone, kNone,
                                      kNone),
                      r.hr)
                << r.why;
        }
        EXPECT_EQ(users3::AddUser(*t, "x", "", 0, 0, 0, 0, 0, kNone, kNone, kNone, 0, kNone, kNone, kNone),
                  E_INVALIDARG);
        EXPECT_EQ(Printed(c.whole ? t.Device() : t.User()), before);
    }
}

TEST(Setup3Users, StoredRightsAreReadStrictly) {
    // E0 is 80 + 40 + 20, so camera 1 has monitoring, playback and PTZ, and the other cameras have
    // none.
    const std::string e0 = "E0" + std::string(30, '0');
    // A packed string must have 32 characters, with upper-case hex digits: "a0" fails where "A0"
    // would be read. Local export changes its source by version. At 1.40 it is taken from the
    // remote playback bit, 40, while from 1.41 it is bit 04 of the local string. Local playback
    // with 02 first and 03 last gives cameras 1 and 16, since 03 also contains 02.
    const struct {
        const char* name;
        int version;
        std::string perm;
        std::string local;
        const char* attr;
        HRESULT hr;
        ReturnStatus status;
        const char* right;
    } cases[] = {
        {"E0 gives monitoring", 141, e0, "", "perm_monitor", S_OK, RMSETUP_OPT_OK_SUCCESS, kFirst},
        {"E0 gives playback", 141, e0, "", "perm_playback", S_OK, RMSETUP_OPT_OK_SUCCESS, kFirst},
        {"E0 gives PTZ", 141, e0, "", "perm_ptz", S_OK, RMSETUP_OPT_OK_SUCCESS, kFirst},
        {"lower case", 141, "a0" + std::string(30, '0'), "", "perm_monitor", E_FAIL, RMSETUP_OPT_ERR_FAIL, ""},
        {"30 characters", 141, std::string(30, '0'), "", "perm_ptz", E_FAIL, RMSETUP_OPT_ERR_FAIL, ""},
        {"no local string", 141, e0, "", "local_monitor", E_FAIL, RMSETUP_OPT_ERR_FAIL, ""},
        {"local export at 1.40 is remote playback", 140, "40" + std::string(30, '0'), "00000000000000000000000000000000",
         "local_export", S_OK, RMSETUP_OPT_OK_SUCCESS, kFirst},
        {"local export at 1.41 is its own bit", 141, "40" + std::string(30, '0'), "00000000000000000000000000000004",
         "local_export", S_OK, RMSETUP_OPT_OK_SUCCESS, "0000000000000001"},
        {"local playback", 141, e0, "02" + std::string(28, '0') + "03", "local_playback", S_OK, RMSETUP_OPT_OK_SUCCESS,
         "1000000000000001"},
        {"a plain attribute", 141, e0, "", "dial", S_OK, RMSETUP_OPT_OK_SUCCESS, "1"},
        {"a missing attribute", 141, e0, "", "expire_day", E_FAIL, RMSETUP_OPT_ERR_ATTR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string user = "<user name=\"u\" dial=\"1\" perm=\"" + c.perm + "\"";
        // The attribute is left out altogether when a row has no local text, which is how the row
        // without a local string gets its failure.
        if (!c.local.empty()) user += " local_perm=\"" + c.local + "\"";
        const Trees t = Trees::Whole(c.version, "", user + "/>");
        std::string value;
        // The preset is a status that no row expects, so a call that forgot to write the status
        // would be caught.
        ReturnStatus status = RMSETUP_OPT_OK_ATTR_DISABLE;
        EXPECT_EQ(users3::GetUserByName(*t, "u", c.attr, &value, &status), c.hr);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.right);
        std::string byIndex;
        // Access by position goes through the same decoding and must agree with access by name; it
        // has no status to report.
        EXPECT_EQ(users3::GetUserByIndex(*t, 0, c.attr, &byIndex), c.hr);
        EXPECT_EQ(byIndex, c.right);
    }
    const Trees t = Trees::Whole(141, "", "<user name=\"u\"/>");
    std::string value;
    ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
    // Names are compared with case, so "U" does not find "u".
    EXPECT_EQ(users3::GetUserByName(*t, "U", "dial", &value, &status), E_FAIL);
    EXPECT_EQ(status, RMSETUP_OPT_ERR_FAIL);
    // A null output is reported twice, as E_POINTER and as an argument error in the status. The
    // status pointer itself may be null, as the last call shows.
    EXPECT_EQ(users3::GetUserByName(*t, "u", "dial", nullptr, &status), E_POINTER);
    EXPECT_EQ(status, RMSETUP_OPT_ERR_ARG);
    EXPECT_EQ(users3::GetUserByName(*t, "u", "name", &value, nullptr), S_OK);
}

TEST(Setup3Users, SetUserRepacksOneRightWithTheOtherTwoAndGuardsAdmin) {
    const Trees t = Trees::Whole(
        141, "",
        "<user name=\"admin\" admin=\"1\" perm=\"" + std::string("E0") + std::string(30, '0') +
            "\" local_perm=\"07" + std::string(30, '0') + "\"/><user name=\"u\" admin=\"0\" perm=\"" +
            std::string("C0") + std::string(30, '0') + "\" local_perm=\"0" + std::string(31, '0') + "\"/>");
    // The account named admin cannot lose its admin flag, while another user may be given one.
    EXPECT_EQ(users3::SetUser(*t, "admin", "admin", "0"), E_FAIL);
    EXPECT_EQ(users3::SetUser(*t, "u", "admin", "1"), S_OK);
    EXPECT_EQ(At(t.Device(), "supervision\\userinfo\\user", "admin", 1), "1");
    // Remote PTZ on camera 16 keeps camera 1's monitoring and playback.
    EXPECT_EQ(users3::SetUser(*t, "u", "perm_ptz", "0000000000000001"), S_OK);
    // Camera 16 is the last pair of digits, so PTZ there is 20 at the end. The 28 zeros between
    // are cameras 2 to 15, whose rights must come through the repacking unchanged.
    EXPECT_EQ(At(t.Device(), "supervision\\userinfo\\user", "perm", 1), "C0" + std::string(28, '0') + "20");
    EXPECT_EQ(users3::SetUser(*t, "u", "local_export", kAll), S_OK);
    // Only the export bit, 04, is set for each camera, because the local monitoring and playback
    // bits were 0 and are kept so.
    EXPECT_EQ(At(t.Device(), "supervision\\userinfo\\user", "local_perm", 1), "04040404040404040404040404040404");
    const std::string before = Printed(t.Device());
    // A malformed right gives E_FAIL here, not the E_INVALIDARG that AddUser returns for the same
    // mistake, and the stored string stays as it was.
    EXPECT_EQ(users3::SetUser(*t, "u", "perm_monitor", "2000000000000000"), E_FAIL);
    EXPECT_EQ(users3::SetUser(*t, "u", "perm_monitor", "1"), E_FAIL);
    EXPECT_EQ(users3::SetUser(*t, "nobody", "dial", "1"), E_FAIL);
    EXPECT_EQ(Printed(t.Device()), before);

    // Deleting fails both for the protected admin account and for a name that is not there; the
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(users3::DeleteUser(*t, "admin"), E_FAIL);
    EXPECT_EQ(users3::DeleteUser(*t, "nobody"), E_FAIL);
}

TEST(Setup3Users, ClearKeepsAdminAndTheSplitLayoutHasNoLocalRights) {
    // The admin account stands between two others, so clearing has to remove users on both sides
    // of it without losing its place in the list.
    const Trees t = Trees::Split(120, "", "<user name=\"a\"/><user name=\"admin\"/><user name=\"b\"/>");
    ASSERT_EQ(users3::ClearUsers(*t), S_OK);
    long count = 0;
    users3::GetUserCount(*t, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(At(t.User(), "supervision\\user", "name"), "admin");

    ASSERT_EQ(users3::AddUser(*t, "guard", "pw", 0, 0, 0, 0, 0, kAll, kAll, kAll, 0, kAll, kAll, kAll), S_OK);
    // Local rights are accepted by AddUser even where the layout has no room for them. They are
    // dropped, and reading one back fails later.
    EXPECT_EQ(At(t.User(), "supervision\\user", "local_perm", 1), "(none)");
    std::string value;
    ReturnStatus status;
    EXPECT_EQ(users3::GetUserByName(*t, "guard", "local_monitor", &value, &status), E_FAIL);
    EXPECT_EQ(status, RMSETUP_OPT_ERR_FAIL);
    EXPECT_EQ(users3::SetUser(*t, "guard", "perm_playback", kNone), S_OK);
    std::string monitorAndPtz;
    for (int i = 0; i < 16; ++i) monitorAndPtz += "A0";
    // The user had the three remote rights, E0 for each camera. Taking away playback, 40, leaves
    // A0, so monitoring and PTZ survive sixteen times over.
    EXPECT_EQ(At(t.User(), "supervision\\user", "perm", 1), monitorAndPtz);
    EXPECT_EQ(users3::DeleteUser(*t, "guard"), S_OK);
    users3::GetUserCount(*t, &count);
    EXPECT_EQ(count, 1);
}

// ---- Alarm senders and notices ----

std::string Notices(int n) {
    // The mail value repeats the original number. After a deletion renumbers the notices it still
    // tells which one an element was.
    std::string text;
    for (int i = 1; i <= n; ++i) text += "<alarm no=\"" + std::to_string(i) + "\" mail=\"" + std::to_string(i) + "\"/>";
    return text;
}

TEST(Setup3Alarms, NoticesAreNumberedFromOneInEachLayout) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "split");
        const Trees t = whole ? Trees::Whole(141, "", "", Notices(2)) : Trees::Split(120, "", "", Notices(2));
        TiXmlDocument* doc = whole ? t.Device() : t.Alarm();
        const char* path = whole ? "supervision\\alarminfo\\alarm" : "supervision\\alarm";

        long index = -1;
        // The returned index counts from 0 and the stored number from 1: the third notice has
        // index 2 and no=3.
        ASSERT_EQ(alarms3::AddAlarmNotice(*t, &index), S_OK);
        EXPECT_EQ(index, 2);
        const TiXmlElement* added = XmlFindElementAt(path, doc, 2);
        ASSERT_NE(added, nullptr);
        std::string attributes;
        for (const TiXmlAttribute* a = added->FirstAttribute(); a; a = a->Next())
            attributes += std::string(a->Name()) + "=" + a->Value() + " ";
        // A new notice is given its full set of attributes at once, in this order, with just the
        // number filled in.
        EXPECT_EQ(attributes,
                  "no=3 duration= mailto1= mailto2= mailto3= smsto1= smsto2= smsto3= ftp= mail= sms= voicedialer= "
                  "syserr= syswarn= cam= di= ");
        // The index output is optional. The call still adds a notice, the fourth, and the
        // deletions below count on it.
        EXPECT_EQ(alarms3::AddAlarmNotice(*t, nullptr), S_OK);

        // Deleting the first renumbers the rest; deleting the last none.
        ASSERT_EQ(alarms3::DeleteAlarmNotice(*t, 0), S_OK);
        std::string numbers;
        for (int i = 0; i < 3; ++i) numbers += At(doc, path, "no", i) + "/" + At(doc, path, "mail", i) + " ";
        // Pairs of number and mail: the first element is now number 1 but carries mail 2, so it is
        // the former second notice. The added ones moved up to 2 and 3.
        EXPECT_EQ(numbers, "1/2 2/ 3/ ");
        ASSERT_EQ(alarms3::DeleteAlarmNotice(*t, 2), S_OK);
        // Two notices are left after the last deletion, so index 2, valid a moment ago, is now
        // past the end.
        EXPECT_EQ(alarms3::DeleteAlarmNotice(*t, 2), E_FAIL);
        EXPECT_EQ(alarms3::DeleteAlarmNotice(*t, -1), E_FAIL);
        long count = 0;
        ASSERT_EQ(alarms3::GetAlarmNoticeCount(*t, &count), S_OK);
        EXPECT_EQ(count, 2);

        EXPECT_EQ(alarms3::SetAlarmNotice(*t, 1, "cam", "1000"), S_OK);
        std::string value;
        ASSERT_EQ(alarms3::GetAlarmNotice(*t, 1, "cam", &value), S_OK);
        EXPECT_EQ(value, "1000");
        // An attribute name that a notice does not have is an error, whereas the senders below
        // answer S_OK for an attribute they lack.
        EXPECT_EQ(alarms3::GetAlarmNotice(*t, 1, "pager", &value), E_FAIL);
        EXPECT_EQ(alarms3::GetAlarmNotice(*t, 5, "cam", &value), E_FAIL);
        EXPECT_EQ(alarms3::SetAlarmNotice(*t, 5, "cam", "1"), E_FAIL);

        ASSERT_EQ(alarms3::ClearAlarmNotice(*t), S_OK);
        alarms3::GetAlarmNoticeCount(*t, &count);
        EXPECT_EQ(count, 0);
        // Clearing a list that is already empty counts as success, so callers need not check the
        // count first.
        EXPECT_EQ(alarms3::ClearAlarmNotice(*t), S_OK);
    }
}

TEST(Setup3Alarms, SendersAnswerOnlyTheirFourTypes) {
    const Trees t = Trees::Split(120, "", "", "<email ip=\"mail\"/><voice_dialer mode=\"tone\"/>");
    // The text must survive the next four calls. Two are refused for their type, one asks for an
    // attribute the sender lacks and one for a sender that is not in the tree. The last two return
    // S_OK without writing the output.
    std::string value = "kept";
    EXPECT_EQ(alarms3::GetAlarm(*t, "pager", "ip", &value), E_FAIL);
    EXPECT_EQ(alarms3::GetAlarm(*t, "Email", "ip", &value), E_FAIL);
    EXPECT_EQ(alarms3::GetAlarm(*t, "email", "port", &value), S_OK);
    EXPECT_EQ(alarms3::GetAlarm(*t, "ftp", "ip", &value), S_OK);
    EXPECT_EQ(value, "kept");
    // The type is spelled "voicedialer" but its element is voice_dialer, so the type names cannot
    // be used as paths directly.
    EXPECT_EQ(alarms3::GetAlarm(*t, "voicedialer", "mode", &value), S_OK);
    EXPECT_EQ(value, "tone");
    EXPECT_EQ(alarms3::GetAlarm(*t, "email", "ip", nullptr), E_POINTER);
    // Writing adds an attribute to an existing sender element. For sms there is no element, and
    // the call returns S_OK without creating one.
    EXPECT_EQ(alarms3::SetAlarm(*t, "email", "port", "25"), S_OK);
    EXPECT_EQ(At(t.Alarm(), "supervision\\email", "port"), "25");
    EXPECT_EQ(alarms3::SetAlarm(*t, "sms", "center", "1"), S_OK);
    EXPECT_EQ(alarms3::SetAlarm(*t, "pager", "x", "1"), E_FAIL);
    EXPECT_EQ(At(t.Alarm(), "supervision\\sms", "center"), "(none)");
}

// ---- Schedule rules and security ----

std::string Rule(int no, const std::string& lists = "") {
    // The optional text is placed in the not_occur element, where the pre- and post-record lists
    // belong. Sunday is enabled and Monday disabled, so a shift of the days by one would be
    // noticed.
    return "<rule no=\"" + std::to_string(no) +
           "\" type=\"week\"><timetable><week sunday=\"enable\" monday=\"disable\"/><start year=\"2026\" month=\"1\" "
           "day=\"2\" hour=\"8\" minute=\"30\"/><end year=\"2026\" month=\"12\" day=\"31\" hour=\"18\" minute=\"0\"/>"
           "</timetable><record mode=\"event\"><fully frate=\"max\"/><event><source motion=\"enable\" di=\"disable\"/>"
           "<action><occur frate=\"max\"/><not_occur frate=\"5\" mode=\"pre_post_rec\" prerec=\"4\" postrec=\"8\"" +
           lists + "/></action></event></record></rule>";
}

std::string ScheduleCam(const std::string& rules) {
    return "<cam model=\"HX59\"><schedule><week hour=\"1\"/>" + rules + "</schedule></cam>";
}

TEST(Setup3Schedules, RulesByPositionDeletedByNumber) {
    const Trees t = Trees::Whole(141, Cameras(ScheduleCam(Rule(1) + Rule(2) + Rule(3))));
    long count = 0;
    ASSERT_EQ(schedules3::GetScheduleRuleCount(*t, 0, &count), S_OK);
    EXPECT_EQ(count, 3);
    // The second argument is the camera and the third is a rule number here, not a position. Rule
    // 1 goes, and rules 2 and 3 move to positions 0 and 1.
    ASSERT_EQ(schedules3::DeleteScheduleRule(*t, 0, 1), S_OK);
    schedules3::GetScheduleRuleCount(*t, 0, &count);
    EXPECT_EQ(count, 2);
    auto data = std::make_unique<ScheduleRuleData>();
    ASSERT_EQ(schedules3::GetScheduleRule(*t, 0, 1, data.get()), S_OK);
    EXPECT_EQ(data->RuleNo, 3);
    // The remaining rules keep their numbers, unlike alarm notices, so number 1 is no longer
    // found.
    EXPECT_EQ(schedules3::DeleteScheduleRule(*t, 0, 1), E_FAIL);

    // A rule index past the two rules appends a full rule as the third.
    ASSERT_EQ(schedules3::GetScheduleRule(*t, 0, 0, data.get()), S_OK);
    EXPECT_EQ(data->StartTime.wMinute, 30);
    data->RuleNo = 9;
    // From here several values lie outside what a rule can store, to show how each is handled:
    // type 7 leaves the attribute out, rate 0 becomes "max", and the mode SCHEDULE_ALL is stored
    // as "pre_post_rec".
    data->ScheduleType = static_cast<ScheduleTypeEnum>(7);
    data->FullRecordRate = 0;
    data->EventOccurRate = 15;
    data->EventNotOccurMode = SCHEDULE_ALL;
    data->RecordType = SCHEDULE_FULL_RECORD;
    // The count claims 500 entries where the loop fills 128. The stored list ends up with 127
    // commas, that is 128 numbers, so the count is capped before the array is read. The negative
    // post-record count stores no numbers.
    data->PreRecNum = 500;
    for (int i = 0; i < 128; ++i) data->PreRecList[i] = i;
    data->PostRecNum = -4;
    ASSERT_EQ(schedules3::SetScheduleRule(*t, 0, 5, *data), S_OK);
    schedules3::GetScheduleRuleCount(*t, 0, &count);
    EXPECT_EQ(count, 3);
    TiXmlElement* added = XmlFindSubElementAt(kCameraPath, t.Device(), 0, "schedule\\rule");
    // The lookup finds the first rule; two steps along its siblings reach the appended one, and
    // the loop stops early if there are fewer.
    for (int i = 0; i < 2 && added; ++i) added = added->NextSiblingElement("rule");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Attribute("type"), nullptr);
    TiXmlElement* quiet = XmlFindElementFrom("record\\event\\action\\not_occur", added);
    ASSERT_NE(quiet, nullptr);
    EXPECT_STREQ(quiet->Attribute("mode"), "pre_post_rec");
    const std::string preList = quiet->Attribute("prerec_list");
    EXPECT_EQ(std::count(preList.begin(), preList.end(), ','), 127);
    EXPECT_STREQ(quiet->Attribute("postrec_list"), "");
    EXPECT_STREQ(XmlFindElementFrom("record\\fully", added)->Attribute("frate"), "max");
    EXPECT_STREQ(XmlFindElementFrom("record", added)->Attribute("mode"), "fully");

    auto back = std::make_unique<ScheduleRuleData>();
    back->ScheduleType = SCHEDULE_TYPE_RANGE;
    ASSERT_EQ(schedules3::GetScheduleRule(*t, 0, 2, back.get()), S_OK);
    // The appended rule keeps the number given by the caller, 9, although it is the third in the
    // list.
    EXPECT_EQ(back->RuleNo, 9);
    EXPECT_EQ(back->ScheduleType, 2);
    EXPECT_EQ(back->FullRecordRate, 0);
    EXPECT_EQ(back->EventOccurRate, 15);
    // What comes back is the mode that was stored, not the SCHEDULE_ALL that was passed in, so a
    // write followed by a read may change the caller's data.
    EXPECT_EQ(back->EventNotOccurMode, SCHEDULE_PRE_POST_REC);
    EXPECT_EQ(back->Days[0], 1);
    EXPECT_EQ(back->Days[1], 0);
    EXPECT_EQ(back->VideoFormat, CAM_NTSC);
    // Position 3 is past the last rule. Reading it fails, while writing past the end appends;
    // writing to a camera that does not exist fails too.
    EXPECT_EQ(schedules3::GetScheduleRule(*t, 0, 3, back.get()), E_FAIL);
    EXPECT_EQ(schedules3::SetScheduleRule(*t, 3, 0, *data), E_FAIL);
}

TEST(Setup3Schedules, ListsByVersionAndNothingBelow141) {
    // At 1.42 the list is split at the commas and the empty item is skipped, so "0,3,,9" gives
    // three numbers ending in 9 and "1,2" gives two. At 1.41 the same text gives 11 and 10 entries
    // instead.
    const std::string lists = " prerec_list=\"0,3,,9\" postrec_list=\"1,2\"";
    const struct {
        int version;
        HRESULT hr;
        int preNum;
        int postNum;
        int lastPre;
    } cases[] = {{140, E_FAIL, -1, -1, -1}, {141, S_OK, 11, 10, 10}, {142, S_OK, 3, 2, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Trees t = Trees::Whole(c.version, Cameras(ScheduleCam(Rule(1, lists) + Rule(2))));
        auto data = std::make_unique<ScheduleRuleData>();
        // The counts start at -1, so at 1.40, where the read is refused, it is visible that they
        // were not written.
        data->PreRecNum = data->PostRecNum = -1;
        data->VideoFormat = CAM_UNKNOWN;
        // The second rule's lists come from the first.
        EXPECT_EQ(schedules3::GetScheduleRule(*t, 0, 1, data.get()), c.hr);
        // The video format is filled in even when the call fails. At 1.40 it comes out as PAL
        // although the tree says ntsc.
        EXPECT_EQ(data->VideoFormat, c.version == 140 ? CAM_PAL : CAM_NTSC);
        EXPECT_EQ(data->PreRecNum, c.preNum);
        EXPECT_EQ(data->PostRecNum, c.postNum);
        // The last entry is checked only where a list was read; with -1 the index would lie before
        // the array.
        if (c.preNum > 0) {
            EXPECT_EQ(data->PreRecList[c.preNum - 1], c.lastPre);
        }
        long count = 7;
        EXPECT_EQ(schedules3::GetScheduleRuleCount(*t, 0, &count), c.version < 141 ? E_FAIL : S_OK);
        EXPECT_EQ(schedules3::SetScheduleRule(*t, 0, 0, *data), c.version < 141 ? E_FAIL : S_OK);
        EXPECT_EQ(schedules3::DeleteScheduleRule(*t, 0, 1), c.version < 141 ? E_FAIL : S_OK);
    }
}

TEST(Setup3Schedules, ARuleMissingAPartIsNeitherReadNorWritten) {
    // The rule has an empty timetable and no record part at all.
    const Trees t = Trees::Whole(141, Cameras(ScheduleCam("<rule no=\"1\"><timetable/></rule>")));
    auto data = std::make_unique<ScheduleRuleData>();
    data->RuleNo = 77;
    EXPECT_EQ(schedules3::GetScheduleRule(*t, 0, 0, data.get()), E_FAIL);
    // The number is still the caller's 77, so a rule is checked for its parts before its fields
    // are copied. The video format is the exception and is set even though the read fails.
    EXPECT_EQ(data->RuleNo, 77);
    EXPECT_EQ(data->VideoFormat, CAM_NTSC);
    const std::string before = Printed(t.Device());
    EXPECT_EQ(schedules3::SetScheduleRule(*t, 0, 0, *data), E_FAIL);
    // The failed write must not leave some of the rule's fields changed.
    EXPECT_EQ(Printed(t.Device()), before);
}

TEST(Setup3Schedules, SecurityFromApi141) {
    const std::string full =
        "<security enable=\"1\"><playback passwd=\"enable\"/><camera color_adjust=\"disable\"/>"
        "<monitor passwd=\"enable\"/></security>";
    // Without its camera element the read fails, yet the structure has been written by then:
    // enable 0 and playback 1 arrive. A caller must look at the result before using the fields.
    const std::string noCamera = "<security enable=\"0\"><playback passwd=\"enable\"/><monitor passwd=\"x\"/></security>";
    const struct {
        int version;
        std::string tree;
        HRESULT hr;
        DvrSecurity expected;
    } cases[] = {
        {140, full, S_OK, {9, 9, 9, 9, 9}},
        {141, full, S_OK, {1, 1, 9, 0, 1}},
        {141, noCamera, E_FAIL, {0, 1, 9, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Trees t = Trees::Whole(c.version, c.tree);
        // The 9s mark fields that were not written. At 1.40 the call returns S_OK and leaves every
        // one of them, so S_OK alone does not mean that there are settings. The remote reboot
        // field stays 9 at all the versions tested.
        DvrSecurity s{9, 9, 9, 9, 9};
        EXPECT_EQ(schedules3::GetSecurity(*t, &s), c.hr);
        EXPECT_EQ(s.SecurityEnable, c.expected.SecurityEnable);
        EXPECT_EQ(s.PlaybackPasswd, c.expected.PlaybackPasswd);
        EXPECT_EQ(s.RemoteReboot, 9);
        EXPECT_EQ(s.HideColorAdjust, c.expected.HideColorAdjust);
        EXPECT_EQ(s.MonitorPasswd, c.expected.MonitorPasswd);
        EXPECT_EQ(schedules3::GetSecurity(*t, nullptr), E_POINTER);
    }
}

// ---- Inputs and outputs, devices, network and time ----

TEST(Setup3Devices, InputOutputCounts) {
    const Trees t = Trees::Split(120, "<dido di=\"300\" do=\"4\"/><di no=\"1\" stat=\"2\"/><do no=\"1\" duron=\"30.0\"/>");
    long di = -1, out = -1;
    ASSERT_EQ(devices3::GetDIDO(*t, &di, &out), S_OK);
    // A count of 300 is not accepted from the tree and reads as 0, without failing the call; the
    // valid count beside it is still returned.
    EXPECT_EQ(di, 0);
    EXPECT_EQ(out, 4);
    // Writing is stricter than reading: 3 and 20 are refused, while 8 and 16 are stored.
    EXPECT_EQ(devices3::SetDIDO(*t, 3, 4), E_INVALIDARG);
    EXPECT_EQ(devices3::SetDIDO(*t, 20, 4), E_INVALIDARG);
    ASSERT_EQ(devices3::SetDIDO(*t, 8, 16), S_OK);
    EXPECT_EQ(At(t.Device(), "supervision\\dido", "di") + "/" + At(t.Device(), "supervision\\dido", "do"), "8/16");
    EXPECT_EQ(devices3::GetDIDO(*t, nullptr, &out), E_POINTER);

    std::string value;
    ASSERT_EQ(devices3::GetDI(*t, 0, "stat", &value), S_OK);
    EXPECT_EQ(value, "2");
    EXPECT_EQ(devices3::GetDI(*t, 1, "stat", &value), E_FAIL);
    // A missing attribute is an error for inputs and outputs, just like a missing element.
    EXPECT_EQ(devices3::GetDO(*t, 0, "stat", &value), E_FAIL);
    EXPECT_EQ(devices3::SetDO(*t, 0, "duron", "60.0"), S_OK);
    EXPECT_EQ(At(t.Device(), "supervision\\do", "duron"), "60.0");
    EXPECT_EQ(devices3::SetDI(*t, 3, "stat", "1"), E_FAIL);

    const Trees none = Trees::Whole(141, "<dido di=\"4\"/>");
    // The element is there but lacks the output count, which fails the read, although an
    // impossible count did not.
    EXPECT_EQ(devices3::GetDIDO(*none, &di, &out), E_FAIL);
    const Trees missing = Trees::Whole(141, "");
    // The counts are valid here, so the failure is due to the missing dido element; writing does
    // not create it.
    EXPECT_EQ(devices3::SetDIDO(*missing, 4, 4), E_FAIL);
}

TEST(Setup3Devices, AudioByCameraModelAndDeviceBinding) {
    Trees t = Trees::Whole(
        141,
        "<audio onboard_count=\"1\" card_count=\"1\"><device no=\"1\" cam_no=\"3\" sound=\"5\" mic=\"2\"/>"
        "<device no=\"2\" cam_no=\"disable\" mic=\"7\"/></audio>" +
            Cameras("<cam model=\"HX59\"><audio stat=\"enable\"/></cam><cam model=\"SIM\"/><cam model=\"HX31\"/>"
                    "<cam/>"));
    // The counts must be set to match the tree, since the record members take them from the load
    // and not from the audio element.
    t.onboard = 1;
    t.card = 1;
    // Cameras count from 1, and number 0 asks about the device as a whole. The audio type follows
    // the model: HX59 gives 2, HX31 gives 1, SIM gives 0 and a camera without a model -1. Camera 3
    // answers "1" for its audio number, because device 1 has cam_no 3.
    const struct {
        long no;
        const char* attr;
        const char* value;
    } reads[] = {
        {1, "audio_type", "2"},   {1, "anything", "enable"},       {2, "audio_type", "0"}, {2, "audio_no", "disable"},
        {3, "audio_type", "1"},   {3, "audio_no", "1"},            {4, "audio_type", "-1"}, {4, "audio_no", "error"},
        {0, "onboard_audio_count", "1"}, {0, "card_audio_count", "1"}, {2, "live_volume", "disable"},
        // Camera 3's own device would be the third, which there is not.
        {3, "live_volume", "old"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.no) + " " + r.attr);
        std::string value = "old";
        // All these reads return S_OK, even for the camera without a model; trouble shows in the
        // value, as "error", -1 or an output left alone.
        EXPECT_EQ(devices3::GetDeviceInfo(*t, "audio", r.no, r.attr, &value), S_OK);
        EXPECT_EQ(value, r.value);
    }
    // Camera 3 moves from device "1" to device "2".
    ASSERT_EQ(devices3::SetDeviceInfo(*t, "audio", 3, "audio_no", "2"), S_OK);
    const char* devices = "supervision\\dvrinfo\\audio\\device";
    // Binding a new device also releases the old one. Otherwise two devices would name camera 3,
    // and the lookup of its number would be ambiguous.
    EXPECT_EQ(At(t.Device(), devices, "cam_no", 0) + "/" + At(t.Device(), devices, "cam_no", 1), "disable/3");
    std::string value;
    ASSERT_EQ(devices3::GetDeviceInfo(*t, "audio", 3, "audio_no", &value), S_OK);
    EXPECT_EQ(value, "2");
    ASSERT_EQ(devices3::SetDeviceInfo(*t, "audio", 1, "audio_no", "disable"), S_OK);
    // Camera 1 has audio of its own, so switching it off changes the camera's audio element and
    // not a device in the list.
    EXPECT_EQ(CameraGetAttribute(t.Device(), 0, "audio", "stat"), std::string("disable"));
    // "live_volume" of camera 1 at 1.40 is the first device's "mic".
    Trees older = Trees::Whole(140, "<audio><device no=\"1\" mic=\"2\"/></audio>");
    ASSERT_EQ(devices3::GetDeviceInfo(*older, "audio", 1, "live_volume", &value), S_OK);
    EXPECT_EQ(value, "2");
    ASSERT_EQ(devices3::SetDeviceInfo(*older, "audio", 1, "live_volume", "6"), S_OK);
    EXPECT_EQ(At(older.Device(), devices, "mic"), "6");
    EXPECT_EQ(devices3::GetDeviceInfo(*older, "audio", 1, "live_volume", nullptr), E_POINTER);
    EXPECT_EQ(devices3::GetDeviceInfo(*older, "Audio", 1, "live_volume", &value), E_FAIL);
}

TEST(Setup3Devices, TablesOfTvOutWatchdogSerialPortsAndRecycling) {
    // At 1.20 each device attribute holds a port number counted from 1: ptz="2" makes port index 1
    // the PTZ, and voicedialer="1" makes index 0 the Voice Dialer. At 1.40 the ports are com
    // elements, matched by position and number together. The rows expecting "old" with S_OK are
    // reads that succeed without an answer.
    const struct {
        const char* name;
        int version;
        bool whole;
        std::string tree;
        const char* type;
        long no;
        const char* attr;
        HRESULT hr;
        const char* value;
    } cases[] = {
        {"pal-i", 141, true, "<tvout format=\"pal-i\"/>", "tvout", 0, "format", S_OK, "7"},
        {"an unknown standard", 141, true, "<tvout format=\"secam\"/>", "tvout", 0, "format", S_OK, "old"},
        {"watchdog 45", 120, false, "<watchdog timeout=\"45\"/>", "watchdog", 0, "timeout", S_OK, "7"},
        {"watchdog missing", 120, false, "", "watchdog", 0, "timeout", S_OK, "old"},
        {"ptz on port 2 at 1.20", 120, false,
         "<comport ptz=\"2\" modem=\"0\" gsm=\"0\" voicedialer=\"1\" rfclock=\"0\" raidbox=\"0\" pos=\"0\" none=\"0\"/>",
         "comport", 1, "", S_OK, "PTZ"},
        {"port 1 at 1.20", 120, false,
         "<comport ptz=\"2\" modem=\"0\" gsm=\"0\" voicedialer=\"1\" rfclock=\"0\" raidbox=\"0\" pos=\"0\" none=\"0\"/>",
         "comport", 0, "", S_OK, "Voice Dialer"},
        {"a missing device ends the search", 135, true, "<comport ptz=\"0\"/>", "comport", 0, "", S_OK, "None"},
        {"com at 1.40", 140, true, "<comport><com no=\"1\" dev=\"raidbox\"/><com no=\"2\" dev=\"pos\"/></comport>",
         "comport", 1, "", S_OK, "POS"},
        {"no com at 1.40", 140, true, "<comport><com no=\"1\" dev=\"raidbox\"/></comport>", "comport", 1, "", S_OK,
         "None"},
        {"com of another number", 140, true, "<comport><com no=\"3\" dev=\"raidbox\"/></comport>", "comport", 0, "",
         S_OK, "None"},
        {"no ports from 1.41", 141, true, "<comport><com no=\"1\" dev=\"ptz\"/></comport>", "comport", 0, "", S_OK,
         "old"},
        {"recycle 365", 141, true, "<recycle duration=\"365\"/>", "storage", 0, "recycle_days", S_OK, "365"},
        {"recycle 400", 141, true, "<recycle duration=\"400\"/>", "storage", 0, "recycle_days", E_FAIL, "old"},
        {"recycle missing", 141, true, "", "storage", 0, "recycle_days", E_FAIL, "old"},
        {"another storage name", 141, true, "<recycle duration=\"5\"/>", "storage", 0, "size", S_OK, ""},
        {"an unknown type", 141, true, "", "disk", 0, "x", E_FAIL, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Trees t = c.whole ? Trees::Whole(c.version, c.tree) : Trees::Split(c.version, c.tree);
        std::string value = "old";
        EXPECT_EQ(devices3::GetDeviceInfo(*t, c.type, c.no, c.attr, &value), c.hr);
        EXPECT_EQ(value, c.value);
    }

    // One tree serves all the writes in order, so a row may depend on the one before it: the
    // refused recycle values are checked against the 365 that an earlier row stored.
    const Trees t = Trees::Whole(141, "<watchdog timeout=\"0\"/><recycle duration=\"30\"/><tvout format=\"disable\"/>");
    // The watchdog takes a table index and stores seconds or the like as text: 7 becomes "45", and
    // 12, past the table, becomes "60". Recycling accepts 365 but not 366, and refuses "30days"
    // instead of using its leading digits.
    const struct {
        const char* type;
        const char* attr;
        const char* value;
        HRESULT hr;
        const char* path;
        const char* name;
        const char* stored;
    } writes[] = {
        {"watchdog", "timeout", "7", S_OK, "supervision\\dvrinfo\\watchdog", "timeout", "45"},
        {"watchdog", "timeout", "12", S_OK, "supervision\\dvrinfo\\watchdog", "timeout", "60"},
        {"storage", "recycle_days", "365", S_OK, "supervision\\dvrinfo\\recycle", "duration", "365"},
        {"storage", "recycle_days", "366", E_FAIL, "supervision\\dvrinfo\\recycle", "duration", "365"},
        {"storage", "recycle_days", "30days", E_FAIL, "supervision\\dvrinfo\\recycle", "duration", "365"},
        {"storage", "size", "1", E_FAIL, "supervision\\dvrinfo\\recycle", "duration", "365"},
        {"tvout", "format", "1", E_FAIL, "supervision\\dvrinfo\\tvout", "format", "disable"},
        {"comport", "dev", "1", E_FAIL, "supervision\\dvrinfo\\tvout", "format", "disable"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::string(w.type) + " " + w.value);
        EXPECT_EQ(devices3::SetDeviceInfo(*t, w.type, 0, w.attr, w.value), w.hr);
        EXPECT_EQ(At(t.Device(), w.path, w.name), w.stored);
    }
}

TEST(Setup3Devices, NetworkServicesInterfacesAndTime) {
    // The address and pppoe elements lie deeper, below dvr_status and network, while ddns stands
    // at the top. The interface reads have to know both places.
    const std::string tree =
        "<qaxil monitor=\"enable\" setup=\"disable\" monitor_framerate=\"30\"/><samba group=\"W\"/>"
        "<timezone zone=\"GMT+08:00\"/><datetime date=\"2026/12/17\"/><ddns enable=\"disable\"/>"
        "<dvr_status><network><net ip=\"10.1.1.1\"/><pppoe enable=\"enable\"/></network></dvr_status>";
    // The monitor frame rate and pppoe are answered from 1.31 on, so each is asked at 130 and at
    // 131. An attribute that is absent, such as port, returns S_OK and leaves the output, while an
    // unknown type fails.
    const struct {
        int version;
        const char* method;
        const char* type;
        const char* attr;
        HRESULT hr;
        const char* value;
    } cases[] = {
        {130, "service", "qaxil", "monitor_framerate", S_OK, ""},
        {131, "service", "qaxil", "monitor_framerate", S_OK, "30"},
        {131, "service", "qaxil", "port", S_OK, "old"},
        {131, "service", "samba", "group", S_OK, "W"},
        {131, "service", "ftp", "group", E_FAIL, "old"},
        {131, "time", "timezone", "zone", S_OK, "GMT+08:00"},
        {131, "time", "datetime", "date", S_OK, "2026/12/17"},
        {131, "time", "clock", "date", E_FAIL, "old"},
        {131, "interface", "ipaddress", "ip", S_OK, "10.1.1.1"},
        {131, "interface", "ddns", "enable", S_OK, "disable"},
        {130, "interface", "pppoe", "enable", S_OK, ""},
        {131, "interface", "pppoe", "enable", S_OK, "enable"},
        {131, "interface", "wifi", "enable", E_FAIL, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.type + " " + c.attr);
        const Trees t = Trees::Whole(c.version, tree);
        std::string value = "old";
        const std::string method = c.method;
        // Any method word other than "service" and "time" goes to the interface read, so a
        // misspelt row would test that member.
        const HRESULT hr = method == "service" ? devices3::GetNetworkService(*t, c.type, c.attr, &value)
                           : method == "time"  ? devices3::GetTimeInfo(*t, c.type, c.attr, &value)
                                               : devices3::GetNetworkInterface(*t, c.type, c.attr, &value);
        EXPECT_EQ(hr, c.hr);
        EXPECT_EQ(value, c.value);
    }

    const Trees t = Trees::Whole(131, tree);
    // The write is accepted but not carried out: setup is still "disable" afterwards. The frame
    // rate on the same element is stored.
    EXPECT_EQ(devices3::SetNetworkService(*t, "qaxil", "setup", "enable"), S_OK);
    EXPECT_EQ(At(t.Device(), "supervision\\dvrinfo\\qaxil", "setup"), "disable");
    EXPECT_EQ(devices3::SetNetworkService(*t, "qaxil", "monitor_framerate", "15"), S_OK);
    EXPECT_EQ(At(t.Device(), "supervision\\dvrinfo\\qaxil", "monitor_framerate"), "15");
    // A null output is tolerated here with S_OK, unlike GetDeviceInfo, which answers E_POINTER.
    EXPECT_EQ(devices3::GetNetworkService(*t, "qaxil", "monitor", nullptr), S_OK);
    const Trees split = Trees::Split(120, "<qaxil port=\"80\"/>");
    // At 1.20 the frame rate does not exist, so the write returns S_OK and adds nothing. The
    // printed document below shows the new port as the sole change.
    EXPECT_EQ(devices3::SetNetworkService(*split, "qaxil", "monitor_framerate", "15"), S_OK);
    EXPECT_EQ(devices3::SetNetworkService(*split, "qaxil", "port", "8080"), S_OK);
    EXPECT_EQ(Printed(split.Device()), "<supervision><qaxil port=\"8080\" /></supervision>");
    EXPECT_EQ(devices3::SetNetworkService(*split, "Qaxil", "port", "1"), E_FAIL);
}

}  // namespace
