// The generation-4 system, network and device members over a tree the test
// writes: each type word's reading and writing, the audio of each camera
// class, the watchdog and TV-out codes and the recycle days.
#include "Setup4Fixture.h"

using namespace setup_test;

namespace {

// Cameras 1 "HX59" (its own audio), 2 and 4 "HX31" (through a device), 3 an
// IP camera, 5 without a model. Device 2 is camera 2's; device 4 says
// nothing of its camera.
const std::string kSystem =
    "<audio onboard_count=\"2\" card_count=\"2\"><device no=\"1\" cam_no=\"disable\" sound=\"3\" mic=\"4\" live=\"enable\"/>"
    "<device no=\"2\" cam_no=\"2\" sound=\"7\"/><device no=\"3\" cam_no=\"disable\"/><device no=\"4\"/></audio>"
    "<camera><cam model=\"HX59\"><audio stat=\"enable\"/></cam><cam model=\"HX31\"/><cam model=\"DVR\"/>"
    "<cam model=\"HX31\"/><cam/></camera>"
    "<tvout format=\"pal-n\" other=\"secam\"/><watchdog timeout=\"35\" odd=\"17\"/><recycle duration=\"400\"/>"
    "<qaxil monitor=\"enable\" port=\"80\" setup=\"disable\"/><samba pcname=\"DVR-1\"/>"
    "<timezone zone=\"GMT+08:00\" daylight=\"0\"/><datetime date=\"2026/12/17\" time=\"12:00:00\"/>"
    "<dvr_status><network><net ip=\"127.0.0.1\"/><pppoe enable=\"disable\"/></network></dvr_status>"
    "<ddns hostname=\"dvr\"/><system_id num=\"SIM-0001\"/>";

// One path matches all four devices. The index given to At picks one of them, counted from zero,
// so index 1 is the element with no 2.
constexpr const char* kDevices = "supervision\\dvrinfo\\audio\\device";

class Setup4SystemTest : public Setup4Test {
protected:
    // Each test starts from its own fresh copy of kSystem at version 7.43, so what one test writes
    // does not reach the next.
    void SetUp() override {
        Setup4Test::SetUp();
        LoadTree(Tree("7.43", kSystem));
    }
};

// The rows tell apart a refusal (E_FAIL), an attribute left unanswered (S_OK with the caller's
// text untouched) and one answered with an empty text, as for storage "other". The audio types
// follow the camera classes: own audio reads 2, audio through a device 1, the IP camera 0. A
// camera without a model and number 9, past the five cameras, both read -1.
TEST_F(Setup4SystemTest, ReadsEachTypeWord) {
    const struct {
        const char* method;
        const char* type;
        long no;
        const char* attr;
        HRESULT hr;
        const char* value;  // "(left)": the caller's text untouched
    } cases[] = {
        {"device", "audio", 1, "audio_type", S_OK, "2"},
        {"device", "audio", 2, "audio_type", S_OK, "1"},
        {"device", "audio", 3, "audio_type", S_OK, "0"},
        {"device", "audio", 5, "audio_type", S_OK, "-1"},
        {"device", "audio", 9, "audio_type", S_OK, "-1"},
        {"device", "audio", 0, "onboard_audio_count", S_OK, "2"},
        {"device", "audio", 0, "card_audio_count", S_OK, "2"},
        // A camera with its own audio answers its state, whatever is asked.
        {"device", "audio", 1, "audio_no", S_OK, "enable"},
        {"device", "audio", 1, "anything", S_OK, "enable"},
        {"device", "audio", 2, "audio_no", S_OK, "2"},
        // Device 4 says nothing of its camera before camera 4's is found.
        {"device", "audio", 4, "audio_no", S_OK, "(left)"},
        {"device", "audio", 3, "audio_no", S_OK, "disable"},
        {"device", "audio", 3, "playback_volume", S_OK, "disable"},
        {"device", "audio", 5, "playback_volume", S_OK, "error"},
        {"device", "audio", 2, "playback_volume", S_OK, "7"},
        {"device", "audio", 2, "live_volume", S_OK, "(left)"},
        {"device", "audio", 4, "mic", S_OK, "(left)"},
        {"device", "tvout", 0, "format", S_OK, "9"},
        {"device", "tvout", 0, "other", S_OK, "(left)"},
        {"device", "watchdog", 0, "timeout", S_OK, "5"},
        {"device", "watchdog", 0, "odd", S_OK, "(left)"},
        {"device", "storage", 0, "recycle_days", E_FAIL, "(left)"},
        {"device", "storage", 0, "other", S_OK, ""},
        {"device", "Audio", 0, "audio_type", E_FAIL, "(left)"},
        {"service", "qaxil", 0, "port", S_OK, "80"},
        {"service", "samba", 0, "pcname", S_OK, "DVR-1"},
        {"service", "samba", 0, "group", S_OK, "(left)"},
        {"service", "ftp", 0, "port", E_FAIL, "(left)"},
        {"time", "timezone", 0, "zone", S_OK, "GMT+08:00"},
        {"time", "datetime", 0, "time", S_OK, "12:00:00"},
        {"time", "clock", 0, "time", E_FAIL, "(left)"},
        {"interface", "ipaddress", 0, "ip", S_OK, "127.0.0.1"},
        {"interface", "pppoe", 0, "enable", S_OK, "disable"},
        {"interface", "ddns", 0, "hostname", S_OK, "dvr"},
        {"interface", "ddns", 0, "domain", S_OK, "(left)"},
        {"interface", "wifi", 0, "ip", E_FAIL, "(left)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.type + " " + std::to_string(c.no) + " " + c.attr);
        // A marker and not an empty text: storage "other" really writes an empty one, which would
        // otherwise look the same as no write.
        std::string value = "(left)";
        const std::string method = c.method;
        HRESULT hr = E_UNEXPECTED;
        // The number goes to GetDeviceInfo alone; the rows of the other getters leave it 0. A
        // method word not named here, such as "interface", falls through to GetNetworkInterface.
        if (method == "device") hr = setup->GetDeviceInfo(c.type, c.no, c.attr, &value);
        else if (method == "service") hr = setup->GetNetworkService(c.type, c.attr, &value);
        else if (method == "time") hr = setup->GetTimeInfo(c.type, c.attr, &value);
        else hr = setup->GetNetworkInterface(c.type, c.attr, &value);
        EXPECT_EQ(hr, c.hr);
        // Checked on failing rows too: recycle_days with 400 stored must refuse and leave the text
        // alone.
        EXPECT_EQ(value, c.value);
    }
    std::string id;
    EXPECT_EQ(setup->GetSystemID(&id), S_OK);
    EXPECT_EQ(id, "SIM-0001");
    EXPECT_EQ(setup->GetSystemID(nullptr), E_POINTER);
    EXPECT_EQ(setup->GetDeviceInfo("tvout", 0, "format", nullptr), E_POINTER);
    // Unlike the two calls above, the service getter answers S_OK for a null out pointer.
    EXPECT_EQ(setup->GetNetworkService("qaxil", "port", nullptr), S_OK);
}

// Watchdog codes are translated on the way in, so the stored text differs from the one given: 5
// becomes 35 and 12 becomes 60, which is no fixed multiple. Recycle days are stored as they come,
// up to 365; 366 and -1 are refused.
TEST_F(Setup4SystemTest, WritesEachTypeWord) {
    const struct {
        const char* type;
        long no;
        const char* attr;
        const char* value;
        HRESULT hr;
        // Where to look after the write. On a refused row it names a value of the fixture that
        // must still stand, so the unknown type "net" simply looks at the watchdog's 35.
        const char* path;
        int index;
        const char* attribute;
        const char* stored;
    } cases[] = {
        {"watchdog", 0, "timeout", "5", S_OK, "supervision\\dvrinfo\\watchdog", 0, "timeout", "35"},
        {"watchdog", 0, "timeout", "0", S_OK, "supervision\\dvrinfo\\watchdog", 0, "timeout", "0"},
        {"watchdog", 0, "timeout", "12", S_OK, "supervision\\dvrinfo\\watchdog", 0, "timeout", "60"},
        {"storage", 0, "recycle_days", "365", S_OK, "supervision\\dvrinfo\\recycle", 0, "duration", "365"},
        {"storage", 0, "recycle_days", "366", E_FAIL, "supervision\\dvrinfo\\recycle", 0, "duration", "400"},
        {"storage", 0, "recycle_days", "-1", E_FAIL, "supervision\\dvrinfo\\recycle", 0, "duration", "400"},
        {"storage", 0, "other", "5", E_FAIL, "supervision\\dvrinfo\\recycle", 0, "duration", "400"},
        {"tvout", 0, "format", "3", E_FAIL, "supervision\\dvrinfo\\tvout", 0, "format", "pal-n"},
        {"audio", 1, "audio_no", "disable", S_OK, "supervision\\dvrinfo\\camera\\cam\\audio", 0, "stat", "disable"},
        {"audio", 2, "playback_volume", "9", S_OK, kDevices, 1, "sound", "9"},
        {"audio", 3, "monitor_sound", "disable", S_OK, kDevices, 2, "live", "disable"},
        {"net", 0, "ip", "1", E_FAIL, "supervision\\dvrinfo\\watchdog", 0, "timeout", "35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.attr + " " + c.value);
        // Loaded anew for each row, or the 365 written by one would stand where the next expects
        // the fixture's 400.
        LoadTree(Tree("7.43", kSystem));
        EXPECT_EQ(setup->SetDeviceInfo(c.type, c.no, c.attr, c.value), c.hr);
        EXPECT_EQ(At(c.path, c.attribute, c.index), c.stored);
    }

    // Services: any attribute but the device's own setup switch.
    EXPECT_EQ(setup->SetNetworkService("qaxil", "port", "8080"), S_OK);
    // Answers S_OK yet stores nothing: the switch still reads "disable" below, so the result alone
    // does not tell a caller that the write was dropped.
    EXPECT_EQ(setup->SetNetworkService("qaxil", "setup", "enable"), S_OK);
    // The samba element has no group in kSystem; the write adds the attribute.
    EXPECT_EQ(setup->SetNetworkService("samba", "group", "HOME"), S_OK);
    // The ddns hostname can be read through GetNetworkInterface, but ddns is no service word here,
    // so the write is refused.
    EXPECT_EQ(setup->SetNetworkService("ddns", "hostname", "x"), E_FAIL);
    EXPECT_EQ(At("supervision\\dvrinfo\\qaxil", "port"), "8080");
    EXPECT_EQ(At("supervision\\dvrinfo\\qaxil", "setup"), "disable");
    EXPECT_EQ(At("supervision\\dvrinfo\\samba", "group"), "HOME");
}

// The link between camera and device is kept on the device, in cam_no. Giving camera 2 device 3
// therefore changes two elements: device 2 goes from "2" to "disable" and device 3 takes "2".
// Without the first change, two devices would name the same camera.
TEST_F(Setup4SystemTest, AnAudioDeviceMovesToTheCameraThatTakesIt) {
    std::string value;
    ASSERT_EQ(setup->GetDeviceInfo("audio", 2, "audio_no", &value), S_OK);
    ASSERT_EQ(value, "2");
    ASSERT_EQ(setup->SetDeviceInfo("audio", 2, "audio_no", "3"), S_OK);
    EXPECT_EQ(At(kDevices, "cam_no", 1), "disable");
    EXPECT_EQ(At(kDevices, "cam_no", 2), "2");
    EXPECT_EQ(At(kDevices, "cam_no", 0), "disable");
    // Device 4 has no cam_no, which At shows as "(none)"; the move must not add one.
    EXPECT_EQ(At(kDevices, "cam_no", 3), "(none)");
    ASSERT_EQ(setup->GetDeviceInfo("audio", 2, "audio_no", &value), S_OK);
    EXPECT_EQ(value, "3");
    // "disable" names no device: the camera only lets its device go.
    ASSERT_EQ(setup->SetDeviceInfo("audio", 2, "audio_no", "disable"), S_OK);
    EXPECT_EQ(At(kDevices, "cam_no", 2), "disable");
}

}  // namespace
