// The generation-4 camera members over small trees the simulator sends in
// place of its own: each camera's settings by class and API version, the
// writes, and the codec record.
#include <cstring>

#include "SetupTestSupport.h"
#include "tovik/setup/RemoteSetup4.h"

using namespace setup_test;

namespace {

// Cameras: 0 analog with every setting, 1 an IP camera, 2 no camera, 3 a
// model no table knows, 4 an analog camera that lacks its mapped settings,
// 5 without a model.
std::string Tree(const std::string& version) {
    // The `no` attributes count from 1 while the tests index from 0, so camera 0 is `no="1"`.
    // Several cameras carry settings their class must not show: the analog camera 0 and the empty
    // camera 2 both have an `ip` address, yet the read table expects "" for each. Removing such an
    // attribute as redundant would leave those rows passing for the wrong reason.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><supervision version=\"" + version +
           "\"><dvrinfo><model model=\"16CH\"/><signal format=\"pal\"/><camera>"
           "<cam no=\"1\" name=\"Gate\" model=\"HX59\" stat=\"enable\">"
           "<recording><quality level=\"best\"/><resolution resxy=\"704*480\" list=\"352*240,704*480\"/>"
           "<codec type=\"H.264\"/><signature stat=\"enable\"/><save_disk_space stat=\"disable\"/></recording>"
           "<schedule><week hour=\"111\"/><frame_rate><fully frate=\"max\"/><event motion=\"enable\" di=\"disable\">"
           "<occur frate=\"15\"/><not_occur frate=\"max\" mode=\"pre_post_rec\" prerec=\"5\" postrec=\"10\"/>"
           "</event></frame_rate></schedule>"
           "<motion><sensitive level=\"7\"/><sensor mask=\"FF\"/></motion><mask status=\"enable\" sensitive=\"3\"/>"
           "<osd time=\"top-right\" name=\"middle\"/><ip addr=\"10.0.0.9\"/>"
           "<fps list=\"0,30,15\" occur_def=\"0\" not_occur_def=\"15\"/><pre_rec_sec list=\"0,5\" def=\"5\"/>"
           "<pre_rec_fps list=\"0,1\" def=\"1\"/><post_rec_sec list=\"0,10\" def=\"10\"/>"
           "<no_event_pre_record format=\"muti-select\"/></cam>"
           "<cam no=\"2\" name=\"Lobby\" model=\"DVR\" stat=\"hide\"><recording><quality level=\"poor\"/></recording>"
           "<schedule><frame_rate><event><not_occur mode=\"frame_rate\"/></event></frame_rate></schedule>"
           "<ip addr=\"10.0.0.2\"/><osd time=\"bottom-left\" name=\"top-left\"/></cam>"
           "<cam no=\"3\" name=\"Empty\" model=\"Null Camera\"><ip addr=\"10.0.0.3\"/><osd time=\"top-left\"/></cam>"
           "<cam no=\"4\" name=\"Odd\" model=\"SIM-BOX\" stat=\"disable\"><ip/>"
           "<schedule><frame_rate><event><not_occur mode=\"none\"/></event></frame_rate></schedule></cam>"
           "<cam no=\"5\" name=\"Bare\" model=\"HX31\"><recording/></cam>"
           "<cam no=\"6\" name=\"Nameless\"><schedule><frame_rate><event><not_occur mode=\"all\"/></event>"
           "</frame_rate></schedule></cam>"
           "</camera></dvrinfo></supervision>";
}

// Each test gets its own simulated DVR and a setup object connected to it. The tests then swap
// configurations with `Load`, change them through `setup`, and look at the result either through
// `Get`, in the client's codes, or through `Attribute`, in the words stored in the tree.
class Setup4CamerasTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use `setup`
    // without checking the connection again.
    void SetUp() override {
        ASSERT_TRUE(dvr.Start());
        setup = platform::MakeComObject<RemoteSetup4>();
        ASSERT_EQ(setup->ConnectTo("127.0.0.1", dvr.Port(), "admin", kPassword), S_OK);
    }

    // Loads `tree` as the device's configuration.
    void Load(const std::string& tree) {
        // The simulator answers one request under this path with `tree` as the body. The fault is
        // armed for a single use, so each call adds a new one just before the request it is meant
        // for.
        dvrsim::Fault fault;
        fault.pathPrefix = "/qaxil/config/get-config.php";
        fault.times = 1;
        fault.replaceBody = true;
        fault.body = tree;
        dvr.AddFault(fault);
        // A fatal assertion in a helper returns from the helper only. The calling test is marked
        // as failed but goes on with whatever document `setup` then holds.
        ASSERT_EQ(setup->Load(), S_OK);
    }

    // Returns status and text together so that one comparison covers both. The text starts as
    // "left over", which makes a call that leaves its output alone visible: the E_FAIL rows of the
    // read table expect "", so a failing read has to clear the string too.
    std::pair<HRESULT, std::string> Get(long camera, const char* attr) {
        std::string value = "left over";
        const HRESULT hr = setup->GetCam(camera, attr, &value);
        return {hr, value};
    }

    // Reads the document directly instead of through `GetCam`, so a mapping error made in both
    // directions cannot hide itself. An empty `element` stands for the `cam` element, and "(none)"
    // tells a missing attribute from one that is present but empty.
    std::string Attribute(long camera, const char* element, const char* name) {
        const char* value = CameraGetAttribute(setup->ConfigDocument(), static_cast<int>(camera), element, name);
        return value ? value : "(none)";
    }

    // The device is a 7.43 one throughout, yet rows for 7.39 or 6.50 expect other results, so the
    // version that counts is the one in the loaded tree. Members are destroyed in reverse order,
    // which releases `setup` while the server it is connected to still exists; keep `dvr` declared
    // first.
    dvrsim::DvrServer dvr{Device("7.43")};
    platform::ComPtr<RemoteSetup4> setup;
};

// One read: the tree's version, the zero-based camera, the setting's name, and the status and text
// expected back.
struct Read {
    const char* version;
    long camera;
    const char* attr;
    HRESULT hr;
    const char* value;
};

// The camera's class is settled first, then the setting's name, and for some names the version. An
// absent value therefore has several outcomes: camera 4 lacks a quality and reads "4", lacks a
// resolution and fails, and lacks a disk space switch and reads "" with S_OK. Cameras outside the
// tree, such as 9 and -1, read an empty name without failing.
TEST_F(Setup4CamerasTest, ReadsEachSettingByClassAndVersion) {
    // Mapped settings turn the tree's words into codes. For `enable`, "enable" reads "1", "hide"
    // reads "2", "disable" reads "0", and camera 4, which has no `stat`, reads "2". For the
    // on-screen positions "top-left" is "0", "top-right" "1", "bottom-left" "2" and "middle" "3",
    // the last also being the answer without an `osd` element. A frame rate of "max" reads "0.0",
    // and a missing event mode reads "pre-post_rec".
    const Read cases[] = {
        {"7.43", 0, "camtype", S_OK, "Analog"},
        {"7.43", 1, "camtype", S_OK, "IP Cam"},
        {"7.43", 2, "camtype", S_OK, "Null Camera"},
        {"7.43", 3, "camtype", S_OK, "No Define"},
        {"7.43", 5, "camtype", S_OK, "No Define"},
        {"7.43", 9, "camtype", S_OK, "No Define"},
        // Analog settings.
        {"7.43", 0, "format", S_OK, "0"},
        {"7.43", 0, "quality", S_OK, "4"},
        {"7.43", 4, "quality", S_OK, "4"},
        {"7.43", 1, "quality", S_OK, ""},
        {"7.43", 0, "resxy", S_OK, "704*480"},
        {"7.43", 4, "resxy", E_FAIL, ""},
        {"7.43", 0, "codec", S_OK, "H.264"},
        {"7.43", 4, "codec", E_FAIL, ""},
        {"7.43", 0, "save_disk_space", S_OK, "disable"},
        {"7.43", 4, "save_disk_space", S_OK, ""},
        {"1.41", 0, "resxylist", S_OK, "352*240,704*480"},
        {"1.41", 4, "resxylist", E_FAIL, ""},
        {"1.40", 0, "resxylist", S_OK, ""},
        // The address of a camera that is no analog one and not empty.
        {"7.43", 1, "ip_addr", S_OK, "10.0.0.2"},
        {"7.43", 3, "ip_addr", S_OK, ""},
        {"7.43", 0, "ip_addr", S_OK, ""},
        {"7.43", 2, "ip_addr", S_OK, ""},
        // Common settings, mapped and plain.
        {"7.43", 0, "name", S_OK, "Gate"},
        {"7.43", 2, "name", S_OK, "Empty"},
        {"7.43", 0, "enable", S_OK, "1"},
        {"7.43", 1, "enable", S_OK, "2"},
        {"7.43", 3, "enable", S_OK, "0"},
        {"7.43", 4, "enable", S_OK, "2"},
        {"7.43", 0, "frate", S_OK, "0.0"},
        {"7.43", 0, "event_high_frate", S_OK, "15"},
        {"7.43", 0, "event_low_frate", S_OK, "0.0"},
        {"7.43", 4, "frate", S_OK, ""},
        {"7.43", 0, "event_rec_mode", S_OK, "pre-post_rec"},
        {"7.43", 1, "event_rec_mode", S_OK, "frate_no_rec"},
        {"7.43", 3, "event_rec_mode", S_OK, "none"},
        {"7.43", 5, "event_rec_mode", S_OK, "all"},
        {"7.43", 4, "event_rec_mode", S_OK, "pre-post_rec"},
        {"7.43", 0, "motion", S_OK, "enable"},
        {"7.43", 0, "srate", S_OK, "7"},
        {"7.43", 0, "prerec", S_OK, "5"},
        {"7.43", 0, "sign", S_OK, "1"},
        {"7.43", 1, "sign", S_OK, "0"},
        {"7.43", 0, "osdtime", S_OK, "1"},
        {"7.43", 0, "osdname", S_OK, "3"},
        {"7.43", 1, "osdtime", S_OK, "2"},
        {"7.43", 1, "osdname", S_OK, "0"},
        {"7.43", 4, "osdtime", S_OK, "3"},
        {"7.43", 0, "week_hour", S_OK, "111"},
        {"7.43", 0, "sensor", S_OK, "FF"},
        {"7.43", 0, "mask_status", S_OK, "enable"},
        {"7.43", 0, "mask_sensitive", S_OK, "3"},
        {"7.43", 1, "mask_status", E_FAIL, ""},
        {"7.43", 1, "mask_sensitive", E_FAIL, ""},
        // The schedule wizard's lists, some of them only from 7.40.
        {"7.43", 0, "fps_list", S_OK, "0,30,15"},
        {"7.43", 0, "fps_not_occur_default", S_OK, "15"},
        {"7.43", 0, "pre_rec_fps_list", S_OK, "0,1"},
        {"7.43", 0, "pre_rec_fps_def", S_OK, "1"},
        {"7.39", 0, "pre_rec_fps_def", S_OK, "0"},
        {"7.43", 0, "no_event_pre_record_format", S_OK, "1"},
        {"7.39", 0, "no_event_pre_record_format", S_OK, "0"},
        {"7.43", 1, "no_event_pre_record_format", S_OK, "0"},
        {"7.39", 0, "post_rec_sec_def", S_OK, "10"},
        {"7.43", 1, "pre_rec_sec_list", S_OK, ""},
        // Names it does not know, and names with another case.
        {"7.43", 0, "bw", S_OK, ""},
        {"7.43", 0, "Name", S_OK, ""},
        {"7.43", 9, "name", S_OK, ""},
        {"7.43", -1, "name", S_OK, ""},
    };
    // Holds the version of the tree now loaded. It starts empty, so the first row always loads
    // one.
    std::string loaded;
    for (const Read& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " camera " + std::to_string(c.camera) + " " + c.attr);
        // Reads are expected to leave the tree as it is, so neighbouring rows of the same version
        // can share one. The comparison is by content, since `loaded` is a std::string.
        if (loaded != c.version) {
            Load(Tree(c.version));
            loaded = c.version;
        }
        EXPECT_EQ(Get(c.camera, c.attr), std::make_pair(c.hr, std::string(c.value)));
    }
    EXPECT_EQ(setup->GetCam(0, "name", nullptr), E_POINTER);
}

// Writes map the client's codes to the tree's words, and S_OK does not prove that anything was
// stored. A quality for camera 4, a codec at 7.00 and a name for the empty channel all return S_OK
// and change nothing, so each row also names the attribute to inspect afterwards.
TEST_F(Setup4CamerasTest, WritesEachSettingByClassAndVersion) {
    // Codes outside the known range still store a word: quality "9" ends as "best" and enable "7"
    // as "disable". The codec rows sit on both sides of each version limit, with 6.29 and 7.00
    // keeping "H.264" while 6.30 takes "MPEG4".
    const struct {
        const char* version;
        long camera;
        const char* attr;
        const char* value;
        HRESULT hr;
        // Path below the `cam` element, with "" for the `cam` element itself.
        const char* element;    // where the write lands
        const char* attribute;
        const char* stored;     // "(none)": nothing there
    } cases[] = {
        {"7.43", 0, "quality", "2", S_OK, "recording\\quality", "level", "middle"},
        {"7.43", 0, "quality", "9", S_OK, "recording\\quality", "level", "best"},
        {"7.43", 4, "quality", "1", S_OK, "recording\\quality", "level", "(none)"},
        {"7.43", 1, "quality", "1", S_OK, "recording\\quality", "level", "poor"},
        {"7.43", 0, "resxy", "352*240", S_OK, "recording\\resolution", "resxy", "352*240"},
        {"7.43", 0, "save_disk_space", "enable", S_OK, "recording\\save_disk_space", "stat", "enable"},
        // The analog codec is written only by the 6.30 to 6.99 devices.
        {"6.50", 0, "codec", "MPEG4", S_OK, "recording\\codec", "type", "MPEG4"},
        {"6.30", 0, "codec", "MPEG4", S_OK, "recording\\codec", "type", "MPEG4"},
        {"6.29", 0, "codec", "MPEG4", S_OK, "recording\\codec", "type", "H.264"},
        {"7.00", 0, "codec", "MPEG4", S_OK, "recording\\codec", "type", "H.264"},
        {"7.43", 0, "frate", "0.0", S_OK, "schedule\\frame_rate\\fully", "frate", "max"},
        {"7.43", 0, "frate", "12", S_OK, "schedule\\frame_rate\\fully", "frate", "12"},
        {"7.43", 0, "event_low_frate", "0.0", S_OK, "schedule\\frame_rate\\event\\not_occur", "frate", "max"},
        {"7.43", 0, "event_rec_mode", "pre-post_rec", S_OK, "schedule\\frame_rate\\event\\not_occur", "mode",
         "pre_post_rec"},
        {"7.43", 0, "event_rec_mode", "frate_no_rec", S_OK, "schedule\\frame_rate\\event\\not_occur", "mode",
         "frame_rate"},
        {"7.43", 0, "event_rec_mode", "all", S_OK, "schedule\\frame_rate\\event\\not_occur", "mode", "all"},
        {"7.43", 0, "enable", "2", S_OK, "", "stat", "hide"},
        {"7.43", 0, "enable", "7", S_OK, "", "stat", "disable"},
        {"7.43", 0, "sign", "0", S_OK, "recording\\signature", "stat", "disable"},
        {"7.43", 0, "sign", "x", S_OK, "recording\\signature", "stat", "enable"},
        {"7.43", 0, "osdtime", "1", S_OK, "osd", "time", "top-right"},
        {"7.43", 0, "osdname", "5", S_OK, "osd", "name", "bottom-right"},
        {"7.43", 1, "name", "Hall", S_OK, "", "name", "Hall"},
        {"7.43", 1, "srate", "3", E_FAIL, "motion\\sensitive", "level", "(none)"},
        {"7.43", 3, "mask_status", "enable", E_FAIL, "mask", "status", "(none)"},
        {"7.43", 9, "name", "Ghost", E_FAIL, "", "name", "(none)"},
        // An empty channel takes nothing, and names it does not know change
        // nothing.
        {"7.43", 2, "name", "Renamed", S_OK, "", "name", "Empty"},
        {"7.43", 2, "osdtime", "2", S_OK, "osd", "time", "top-left"},
        {"7.43", 0, "bw", "1", S_OK, "", "bw", "(none)"},
        {"7.43", 0, "ip_addr", "1.2.3.4", S_OK, "ip", "addr", "10.0.0.9"},
        {"7.43", 0, "fps_list", "1", S_OK, "fps", "list", "0,30,15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " camera " + std::to_string(c.camera) + " " + c.attr + "=" + c.value);
        // Unlike the read test, this one loads a new tree for each row, because an earlier write
        // would otherwise show up in the later rows.
        Load(Tree(c.version));
        // Has to be taken after the load and before the write, as it is the state a failed write
        // must leave behind.
        const std::string before = Printed(setup->ConfigDocument());
        EXPECT_EQ(setup->SetCam(c.camera, c.attr, c.value), c.hr);
        EXPECT_EQ(Attribute(c.camera, c.element, c.attribute), c.stored);
        // The whole document is compared here, not just the one attribute, so an element created
        // on the way to the failure would be noticed as well.
        if (c.hr == E_FAIL) {
            EXPECT_EQ(Printed(setup->ConfigDocument()), before) << "a failed write creates nothing";
        }
    }

    // What is written reads back in the client's codes.
    Load(Tree("7.43"));
    // The five writes go into one tree, each to a different attribute, so none disturbs another.
    // Frame rate "0.0", for instance, is stored as "max" and has to come back as "0.0", not as the
    // stored word.
    for (const auto& [attr, value] : std::vector<std::pair<const char*, const char*>>{
             {"quality", "4"}, {"frate", "0.0"}, {"event_rec_mode", "pre-post_rec"}, {"osdname", "2"}, {"enable", "1"}}) {
        SCOPED_TRACE(attr);
        ASSERT_EQ(setup->SetCam(0, attr, value), S_OK);
        EXPECT_EQ(Get(0, attr), std::make_pair(S_OK, std::string(value)));
    }
}

std::string CodecTree(const std::string& codecs) {
    // One analog camera with a current codec and resolution; `codecs` supplies the `c` elements of
    // its codec list.
    return "<supervision version=\"7.43\"><dvrinfo><camera><cam model=\"HX59\"><recording><codec type=\"H.264\"/>"
           "<resolution resxy=\"704*480\"/><codec_list>" +
           codecs + "</codec_list></recording></cam></camera></dvrinfo></supervision>";
}

TEST_F(Setup4CamerasTest, FillsTheCodecRecordFromTheCodecList) {
    // The three entries differ on purpose: a complete one, one with empty pieces in its list and
    // no default, and one without a name.
    Load(CodecTree("<c name=\"H.264\" res_list=\"352*240,704*240,704*480\" default=\"704*480\"/>"
                   "<c name=\"MPEG4\" res_list=\"352*240,,704*240,\"/>"
                   "<c res_list=\"352*240\" default=\"352*240\"/>"));
    auto record = std::make_unique<CAMERA_RECORD_CONFIG>();
    std::memset(record.get(), 0, sizeof *record);
    // A marker in a record that is otherwise zero. If the call reset the default of an entry that
    // has none, the 7 would be gone.
    record->CamCodecData[1].ResDefault = 7;
    ASSERT_EQ(setup->GetCamRecordConfig(0, record.get()), S_OK);
    EXPECT_STREQ(record->Codec, "H.264");
    EXPECT_STREQ(record->Resxy, "704*480");
    // Fatal, because the checks below mean nothing unless all three entries were filled.
    ASSERT_EQ(record->CamCodecCount, 3);
    EXPECT_STREQ(record->CamCodecData[0].CodecName, "H.264");
    EXPECT_EQ(record->CamCodecData[0].ResDescCount, 3);
    // The default is kept as a zero-based position in the resolution list, not as text: "704*480"
    // is the third of three, hence 2.
    EXPECT_EQ(record->CamCodecData[0].ResDefault, 2);
    // The list "352*240,,704*240," splits into four pieces, two of them empty. The kept ones move
    // together, so "704*240" lands at index 1 and not at 2.
    EXPECT_STREQ(record->CamCodecData[1].ResDesc[1], "704*240");
    EXPECT_EQ(record->CamCodecData[1].ResDescCount, 2) << "empty pieces are skipped";
    EXPECT_EQ(record->CamCodecData[1].ResDefault, 7) << "no default: as the caller passed it";
    // An entry without a name still takes its place in the record, with an empty string for the
    // name.
    EXPECT_STREQ(record->CamCodecData[2].CodecName, "");
    EXPECT_EQ(record->CamCodecData[2].ResDefault, 0);

    // A null record is accepted with S_OK, unlike the null output of `GetCam`, which gives
    // E_POINTER.
    EXPECT_EQ(setup->GetCamRecordConfig(0, nullptr), S_OK);
    for (long camera : {-1L, 65L}) {
        auto untouched = std::make_unique<CAMERA_RECORD_CONFIG>();
        // Filling each byte with 0x5A makes the 32-bit count 0x5A5A5A5A, so the check below shows
        // that the call returned S_OK without setting it.
        std::memset(untouched.get(), 0x5A, sizeof *untouched);
        EXPECT_EQ(setup->GetCamRecordConfig(camera, untouched.get()), S_OK);
        EXPECT_EQ(untouched->CamCodecCount, 0x5A5A5A5A);
    }
}

TEST_F(Setup4CamerasTest, TheCodecRecordStaysWithinItsArraysWhateverTheTreeOrTheCaller) {
    std::string resolutions;
    // Builds "100*0,101*1" and so on up to "124*24": 25 distinct texts, five more than one entry
    // keeps, each showing its own position.
    for (int i = 0; i < 25; ++i) resolutions += (i ? "," : "") + std::to_string(100 + i) + "*" + std::to_string(i);
    std::string codecs;
    // 22 codecs are two more than the record holds. Only the first has a 300-character name, which
    // tries the name limit, and each one's default is "121*21", at index 21 of the list.
    for (int i = 0; i < 22; ++i) {
        codecs += "<c name=\"" + std::string(i == 0 ? 300 : 1, 'N') + "\" res_list=\"" + resolutions + "\" default=\"" +
                  std::to_string(100 + 21) + "*21\"/>";
    }
    Load(CodecTree(codecs));
    // A record the caller did not clear: its counts would send the entries
    // past the arrays.
    auto record = std::make_unique<CAMERA_RECORD_CONFIG>();
    // With this fill both counts start as 0x7F7F7F7F, a large positive number. The call has to
    // begin counting at zero itself; continuing from the caller's value would index far outside
    // the arrays.
    std::memset(record.get(), 0x7F, sizeof *record);
    ASSERT_EQ(setup->GetCamRecordConfig(0, record.get()), S_OK);
    EXPECT_EQ(record->CamCodecCount, 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const CAM_CODEC& codec = record->CamCodecData[i];
        EXPECT_EQ(codec.ResDescCount, 20);
        EXPECT_STREQ(codec.ResDesc[19], "119*19");
        // The long name is cut to 127 characters plus the terminating zero, while the
        // one-character names arrive whole.
        EXPECT_EQ(std::strlen(codec.CodecName), i == 0 ? 127u : 1u);
        EXPECT_EQ(codec.ResDefault, 0x7F7F7F7F) << "the default is the 22nd text, past the 20 kept";
    }
}

}  // namespace
