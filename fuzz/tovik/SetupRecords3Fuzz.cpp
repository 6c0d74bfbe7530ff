// A generation 2 or 3 configuration tree through every record member of
// RemoteSetup: cameras, users and their packed rights, alarm senders and
// notices, schedule rules and security, inputs, outputs, devices, network
// and time, with hostile arguments beside the forms' own. The first byte
// picks the API version (low 4 bits) and the layout (bit 4: the three-part
// layout, where the body is read as each of the three documents); the rest
// is the document. What is answered must keep its shape (rights of 16
// "0"/"1", counts within the record), what is added must read back, and
// the edited tree must print and parse again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "tovik/setup/Records3.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using namespace tovik::setup;

// The low four selector bits index this table, so it must keep sixteen entries. Five versions
// stand in it twice and are drawn twice as often.
constexpr int kVersions3[] = {120, 122, 125, 130, 131, 135, 140, 141, 142, 561, 140, 141, 142, 130, 120, 599};
// Caps the walks whose end comes from a count in the document, so one huge count cannot hold up a
// run.
constexpr long kMaxWalked3 = 40;
const char* const kProducts3[] = {"kp", "mt7733", nullptr};

// Aborts rather than asserting, so a broken expectation also stops a build with NDEBUG set.
void Check3(bool condition) {
    if (!condition) std::abort();
}

bool IsRight3(const std::string& text) {
    if (text.size() != 16) return false;
    for (char c : text) {
        if (c != '0' && c != '1') return false;
    }
    return true;
}

// Uses fixed indices -1 to 5, whatever number of cameras the document has, so the members also
// meet an index below the range. Results are ignored here: each call only has to return.
void Cameras3(const Tree3& tree) {
    std::string value;
    for (long cam = -1; cam < 6; ++cam) {
        for (std::size_t a = 0; a < cams3::kAttributeCount; ++a) {
            const char* attr = cams3::kAttributes[a];
            cams3::GetCam(tree, cam, attr, &value);
            // In C++ -1 % 2 is -1, which counts as true, so cameras -1, 1, 3 and 5 get "0.0" and
            // 0, 2 and 4 get "640*480".
            cams3::SetCam(tree, cam, attr, cam % 2 ? "0.0" : "640*480");
        }
    }
    cams3::GetCameras(tree, "model", &value);
}

void Users3(const Tree3& tree, int selector) {
    const char* const rights[] = {"perm_monitor", "perm_playback", "perm_ptz",
                                  "local_monitor", "local_playback", "local_export"};
    long users = 0;
    users3::GetUserCount(tree, &users);
    std::string value;
    // Goes one step outside the list at both ends: with 2 users it asks for -1, 0, 1 and 2, where
    // -1 and 2 name nobody.
    for (long i = -1; i <= users && i < kMaxWalked3; ++i) {
        for (const char* right : rights) {
            // The shape is required only of a successful read; after a failure the text may be a
            // leftover from an earlier call.
            if (users3::GetUserByIndex(tree, i, right, &value) == S_OK) Check3(IsRight3(value));
        }
        users3::GetUserByIndex(tree, i, "name", &value);
    }
    ReturnStatus status;
    users3::GetUserByName(tree, "admin", "perm_ptz", &value, &status);
    users3::SetUser(tree, "admin", "admin", "0");
    users3::SetUser(tree, "admin", "local_playback", "1010101010101010");
    // Seventeen characters, one more than the shape IsRight3 accepts; the line before passes a
    // well-formed sixteen.
    users3::SetUser(tree, "admin", "perm_monitor", "10101010101010101");

    // What is added reads back as given.
    const std::string name = "fz" + std::to_string(selector);
    // The three rights read back below differ from one another, so a member that mixed up two of
    // them would fail the comparison. A refused add is allowed and skips the whole block.
    if (users3::AddUser(tree, name, "pw", 1, 0, 1, 0, -1, "1100000000000001", "0000000000000000", "1000000000000000",
                        1, "0110000000000000", "0000000000000000", "0000000000000000") == S_OK) {
        Check3(users3::GetUserByName(tree, name, "perm_monitor", &value, &status) == S_OK);
        Check3(value == "1100000000000001");
        Check3(users3::GetUserByName(tree, name, "perm_ptz", &value, &status) == S_OK);
        Check3(value == "1000000000000000");
        // The local rights are compared only in the one-document layout, and only when the read
        // succeeds.
        if (tree.whole && users3::GetUserByName(tree, name, "local_monitor", &value, &status) == S_OK)
            Check3(value == "0110000000000000");
        // The user was just read back by this name, so deleting it has to succeed.
        Check3(users3::DeleteUser(tree, name) == S_OK);
    }
    users3::DeleteUser(tree, "admin");
    // Clearing comes last, since it would leave the calls above no users to work on.
    if (selector & 0x20) users3::ClearUsers(tree);
}

void Alarms3(const Tree3& tree) {
    std::string value;
    for (const char* type : {"email", "ftp", "sms", "voicedialer", "pager"}) {
        alarms3::GetAlarm(tree, type, "ip", &value);
        alarms3::SetAlarm(tree, type, "ip", "x");
    }
    long count = 0;
    alarms3::GetAlarmNoticeCount(tree, &count);
    long index = -1;
    if (alarms3::AddAlarmNotice(tree, &index) == S_OK) {
        // count was taken before the add, so a new notice must land at the end. Indices start at 0
        // and "no" at 1: with 3 notices before, the new one has index 3 and "no" 4.
        Check3(index == count);
        Check3(alarms3::GetAlarmNotice(tree, index, "no", &value) == S_OK && value == std::to_string(count + 1));
    }
    alarms3::SetAlarmNotice(tree, 0, "cam", "1");
    // Removing the first notice shifts all the others down, and each must then be renumbered. The
    // walk requires notice i to carry i + 1, so old "no" 2 must now read 1.
    if (alarms3::DeleteAlarmNotice(tree, 0) == S_OK) {
        long after = 0;
        alarms3::GetAlarmNoticeCount(tree, &after);
        for (long i = 0; i < after && i < kMaxWalked3; ++i) {
            Check3(alarms3::GetAlarmNotice(tree, i, "no", &value) == S_OK && value == std::to_string(i + 1));
        }
    }
    // At most count + 1 notices can be left here, so this index lies past the end.
    alarms3::DeleteAlarmNotice(tree, count + 5);
}

void Schedules3(const Tree3& tree) {
    auto data = std::make_unique<ScheduleRuleData>();
    const int cameras = XmlCountElements(kCameraPath, tree.device);
    for (long camera = -1; camera < cameras && camera < 6; ++camera) {
        long rules = 0;
        schedules3::GetScheduleRuleCount(tree, camera, &rules);
        for (long r = -1; r <= rules && r < kMaxWalked3; ++r) {
            // Filling the record first exposes fields the getter leaves unset: an int made of 0x7F
            // bytes is far above 128 and fails the range checks below.
            std::memset(data.get(), 0x7F, sizeof *data);
            if (schedules3::GetScheduleRule(tree, camera, r, data.get()) == S_OK) {
                Check3(data->PreRecNum >= 0 && data->PreRecNum <= 128);
                Check3(data->PostRecNum >= 0 && data->PostRecNum <= 128);
            }
            // A record the client left full of garbage.
            schedules3::SetScheduleRule(tree, camera, r, *data);
        }
        schedules3::DeleteScheduleRule(tree, camera, 0);
        // Writes well past the last rule, reusing whatever the walk left in the record.
        schedules3::SetScheduleRule(tree, camera, rules + 3, *data);
    }
    DvrSecurity security;
    schedules3::GetSecurity(tree, &security);
}

void Devices3(const Tree3& tree) {
    long di = 0, out = 0;
    // The counts start at 0 and are judged only on success; 256 is the upper limit for both.
    if (devices3::GetDIDO(tree, &di, &out) == S_OK) Check3(di >= 0 && di <= 256 && out >= 0 && out <= 256);
    devices3::SetDIDO(tree, 4, 8);
    std::string value;
    // The counts requested just above are 4 and 8, so -1 to 17 runs past both ends of either
    // range.
    for (long no = -1; no < 18; ++no) {
        devices3::GetDI(tree, no, "stat", &value);
        devices3::SetDO(tree, no, "duron", "30.0");
    }
    for (const char* type : {"audio", "tvout", "watchdog", "comport", "storage", "disk"}) {
        for (long no = -1; no <= 5; ++no) {
            // Each attribute is tried on each type, so members also meet pairs that do not belong
            // together, such as "watchdog" with "audio_no".
            for (const char* attr : {"audio_type", "audio_no", "live_volume", "format", "timeout", "recycle_days"}) {
                devices3::GetDeviceInfo(tree, type, no, attr, &value);
                devices3::SetDeviceInfo(tree, type, no, attr, no % 2 ? "2" : "disable");
            }
        }
    }
    for (const char* type : {"qaxil", "samba"}) {
        devices3::GetNetworkService(tree, type, "monitor_framerate", &value);
        devices3::SetNetworkService(tree, type, "setup", "enable");
    }
    devices3::GetTimeInfo(tree, "datetime", "date", &value);
    for (const char* type : {"ipaddress", "ddns", "pppoe"}) devices3::GetNetworkInterface(tree, type, "ip", &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected input = fuzz::Select(data, size);
    // The parser is handed only a character pointer, so the body is copied into a string that ends
    // in a zero byte.
    const std::string body(input.body);
    const int version = kVersions3[input.selector & 15];
    const bool split = (input.selector & 16) != 0;
    TiXmlDocument device, user, alarm;
    if (!XmlParse(&device, body.c_str())) return 0;
    // Split documents hold equal content but are separate trees, so an edit to one does not show
    // in the others. Otherwise user and alarm stay empty.
    if (split) {
        XmlParse(&user, body.c_str());
        XmlParse(&alarm, body.c_str());
    }
    // Bit 6 serves twice. Selector 0x47 gives version 141, the whole layout, "mt7733", 1 and 1 <<
    // 30; the null product goes with bit 6 clear and so with 1.
    const Tree3 tree{&device, &user, &alarm, version, !split, kProducts3[(input.selector >> 6) % 3],
                     (input.selector & 0x20) ? 2L : 1L, (input.selector & 0x40) ? 1L << 30 : 1L};

    // All five work on the same trees, so each sees the edits of those before it.
    Cameras3(tree);
    Users3(tree, input.selector);
    Alarms3(tree);
    Schedules3(tree);
    Devices3(tree);

    for (TiXmlDocument* doc : {&device, &user, &alarm}) {
        std::string printed;
        XmlPrintDocument(*doc, printed);
        TiXmlDocument again;
        XmlParse(&again, printed.c_str());
    }
    return 0;
}
