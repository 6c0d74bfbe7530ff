// The users, alarm senders and notices, inputs and outputs, audio devices,
// system, network and time settings, security switches and schedule rules
// of the setup generations 2 and 3 (API below 6.00), laid out by API version
// the way these DVRs keep them: in the "dvr", "user" and "alarm" parts below
// 1.30, under "dvrinfo", "userinfo" and "alarminfo" from 1.30.
#include <algorithm>
#include <string>

#include "config/ConfigTree.h"

namespace dvrsim::config {

namespace {

// Appends without looking for an attribute of that name, so writing a name twice on one node
// leaves two of them. On a null node pugixml ignores both the append and the assignment, and
// nothing is written.
void Put(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name) = value.c_str();
}

// Makes a new element at each call, even beside one of the same name, which is how the numbered
// rows below come about. Code that may meet an existing element has to look it up first, as
// AudioDevices does.
pugi::xml_node Add(pugi::xml_node parent, const char* name) { return parent.append_child(name); }

// Rights of 16 cameras packed two characters a camera: remote ones in the
// first digit (0x80 monitor, 0x40 playback, 0x20 PTZ of a byte), local ones
// in the second (1 monitor, 2 playback, 4 export).
std::string Remote(bool monitor, bool playback, bool ptz, int cameras) {
    // The result is 32 characters long whatever the camera count. All three rights give 0x80 |
    // 0x40 | 0x20 = 0xE0, written "E0"; monitoring alone gives "80" and a camera past the count
    // "00". Shifting by four loses nothing, because none of the three bits lies in the low half.
    static const char kHex[] = "0123456789ABCDEF";
    std::string packed;
    for (int c = 0; c < 16; ++c) {
        const bool on = c < cameras;
        const int bits = (on && monitor ? 0x80 : 0) | (on && playback ? 0x40 : 0) | (on && ptz ? 0x20 : 0);
        packed += kHex[bits >> 4];
        packed += '0';
    }
    return packed;
}

std::string Local(bool monitor, bool playback, bool exportRight, int cameras) {
    // The same 32-character layout as in Remote, but with the fixed zero first. All three rights
    // give 1 + 2 + 4 = 7, written "07", and monitoring alone "01". The value can't pass 7, so
    // adding it to '0' stays within the digits.
    std::string packed;
    for (int c = 0; c < 16; ++c) {
        const bool on = c < cameras;
        packed += '0';
        packed += static_cast<char>('0' + ((on && monitor ? 1 : 0) | (on && playback ? 2 : 0) | (on && exportRight ? 4 : 0)));
    }
    return packed;
}

// Adds one account under the parent. A tree that is not Whole() gets a short form and an early
// return; a whole one also gets the expiry, the local rights and an attribute whose name depends
// on the version.
void Account(pugi::xml_node parent, const TreeParts& parts, const char* name, bool admin) {
    // The permission strings have room for 16 cameras, so a longer camera list is capped here.
    const int cameras = std::min<int>(16, static_cast<int>(parts.State().cameras.size()));
    pugi::xml_node user = Add(parent, "user");
    Put(user, "name", name);
    Put(user, "passwd", admin ? "1111" : "2222");
    Put(user, "admin", admin ? "1" : "0");
    Put(user, "net", "0");
    Put(user, "dial", admin ? "1" : "0");
    if (!parts.Whole()) {
        Put(user, "play", "1");
        Put(user, "perm", admin ? Remote(true, true, true, cameras) : Remote(true, false, false, cameras));
        return;
    }
    // From 1.42 the whole form writes "export_log" in place of "play"; the value is "1" for both
    // accounts.
    Put(user, parts.Api() >= 142 ? "export_log" : "play", "1");
    // Expiry is on for the operator, with the 30 days written below, and off for the
    // administrator, whose day count is 0.
    Put(user, "expire_enable", admin ? "0" : "1");
    Put(user, "remote_do_control", admin ? "1" : "0");
    Put(user, "expire_day", admin ? "0" : "30");
    // The operator may only watch, remotely and at the DVR.
    Put(user, "perm", admin ? Remote(true, true, true, cameras) : Remote(true, false, false, cameras));
    // For each camera this gives the administrator "07" and the operator "01".
    Put(user, "local_perm", Local(true, admin, admin, cameras));
}

// A row of 16 links, the first `on` of them set.
std::string Links(int on) {
    std::string row(16, '0');
    // Links(3) gives "1110000000000000". The clamp keeps a count above 16 from writing past the
    // end of the row, and a negative one sets nothing.
    for (int i = 0; i < std::clamp(on, 0, 16); ++i) row[static_cast<std::size_t>(i)] = '1';
    return row;
}

void Inputs(pugi::xml_node dvr, const DeviceState& s) {
    // The last entry of the list supplies the counts. Calling back() on an empty list would be
    // undefined, hence the fallback to no inputs and no outputs.
    const auto [inputs, outputs] = s.dido.empty() ? std::pair<int, int>{0, 0} : s.dido.back();
    pugi::xml_node dido = Add(dvr, "dido");
    Put(dido, "di", std::to_string(inputs));
    Put(dido, "do", std::to_string(outputs));
    // The DVR keeps all sixteen rows whatever its count.
    for (int n = 1; n <= 16; ++n) {
        // The rows are siblings of the "dido" element that holds the counts, not its children.
        pugi::xml_node di = Add(dvr, "di");
        Put(di, "no", std::to_string(n));
        // With 3 inputs the states run 1, 2, 1 and then 0 up to row 16, so both nonzero states
        // occur as soon as there are two inputs.
        Put(di, "stat", n <= inputs ? (n % 2 ? "1" : "2") : "0");
        // Input n gets the first n links, which gives each counted input a row of its own: input 3
        // has "1110000000000000". Rows past the count have no link.
        Put(di, "di2rec", Links(n <= inputs ? n : 0));
        Put(di, "di2do", Links(n == 1 ? 1 : 0));
    }
    for (int n = 1; n <= 16; ++n) {
        pugi::xml_node out = Add(dvr, "do");
        Put(out, "no", std::to_string(n));
        Put(out, "stat", n <= outputs ? "1" : "0");
        // From here on the values depend on the row number alone, not on the output count: row 1
        // has the longer time, two motion links and two system event links, row 2 a single
        // "vloss2do" link.
        Put(out, "duron", n == 1 ? "30.0" : "10.0");
        Put(out, "motion2do", Links(n == 1 ? 2 : 0));
        Put(out, "vloss2do", Links(n == 2 ? 1 : 0));
        Put(out, "sysevent2do", n == 1 ? "1100000000000000" : "0000000000000000");
    }
}

// The audio devices: one onboard from 1.22, the card's from the product
// information's channels at 1.31 to 1.40 and from the tree's counts from
// 1.41; the first ones bound to the first cameras that take sound from a
// device.
void AudioDevices(pugi::xml_node dvr, const TreeParts& parts) {
    const DeviceState& s = parts.State();
    const int api = parts.Api();
    int devices = 0;
    // The versions are tested from the newest down, since 1.41 would pass the later tests too. At
    // 1.31 an audioChannel of 4 gives 1 + 3 = 4 devices, while 1, 0 or no value gives 1. Below
    // 1.22 the count stays 0.
    if (api >= 141) devices = s.configTree.onboardAudio + s.configTree.cardAudio;
    else if (api >= 131) devices = 1 + std::max(0, s.configTree.audioChannel.value_or(1) - 1);
    else if (api >= 122) devices = 1;
    // Leaving before the lookup keeps an empty "audio" element out of the tree.
    if (devices == 0) return;
    // An "audio" element already there is reused, because child() returns the first match and a
    // second element would be missed by such a lookup.
    pugi::xml_node audio = dvr.child("audio");
    if (!audio) audio = Add(dvr, "audio");
    // A position in the camera list, counted from 0 and kept across devices, so each search starts
    // after the camera the previous device took.
    int camera = 0;
    for (int d = 1; d <= devices; ++d) {
        // From 1.41 only the cameras whose sound goes through a device take one.
        while (api >= 141 && camera < static_cast<int>(s.cameras.size()) &&
               s.cameras[static_cast<std::size_t>(camera)].model != "HX31" &&
               s.cameras[static_cast<std::size_t>(camera)].model != "HX36" &&
               s.cameras[static_cast<std::size_t>(camera)].model != "HX38" &&
               s.cameras[static_cast<std::size_t>(camera)].model != "HX55")
            ++camera;
        pugi::xml_node device = Add(audio, "device");
        Put(device, "no", std::to_string(d));
        // The increment turns the index into a number counted from 1 and also moves past the
        // camera. With two cameras at 1.41 of which just the second is an HX31, device 1 gets "2"
        // and device 2 "disable".
        Put(device, "cam_no", camera < static_cast<int>(s.cameras.size()) ? std::to_string(++camera) : "disable");
        Put(device, "sound", "5");
        Put(device, "mic", "3");
        Put(device, "live", "enable");
    }
}

void SerialPorts(pugi::xml_node dvr, int api) {
    // There is no "comport" element from 1.41. Version 1.40 has numbered "com" rows, and older
    // ones have one attribute per device.
    if (api > 140) return;
    pugi::xml_node comport = Add(dvr, "comport");
    if (api == 140) {
        const char* devices[] = {"ptz", "voicedialer"};
        for (int n = 1; n <= 2; ++n) {
            pugi::xml_node com = Add(comport, "com");
            Put(com, "no", std::to_string(n));
            // Port 1 carries "ptz" and port 2 "voicedialer", the same assignment as in the older
            // layout below.
            Put(com, "dev", devices[n - 1]);
            Put(com, "baudrate", "9600");
        }
        return;
    }
    // One attribute per device: the port it is on, counted from 1, or 0.
    for (const char* device : {"ptz", "modem", "gsm", "voicedialer", "rfclock", "raidbox", "pos", "none"})
        Put(comport, device, std::string(device) == "ptz" ? "1" : std::string(device) == "voicedialer" ? "2" : "0");
}

// Two rules per camera, a week rule on events and a fully recording
// routine; the pre- and post-recording offers ride on the rules from 1.42.
void ScheduleRules3(pugi::xml_node schedule, int api) {
    // The order matters: the loop below picks the weekend by the indexes 0 and 6.
    const char* days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (int n = 1; n <= 2; ++n) {
        pugi::xml_node rule = Add(schedule, "rule");
        Put(rule, "no", std::to_string(n));
        Put(rule, "type", n == 1 ? "week" : "routine");
        pugi::xml_node timetable = Add(rule, "timetable");
        pugi::xml_node week = Add(timetable, "week");
        // Rule 1 is enabled on all seven days, rule 2 on Sunday and Saturday.
        for (int d = 0; d < 7; ++d) Put(week, days[d], n == 1 || d == 0 || d == 6 ? "enable" : "disable");
        for (const char* edge : {"start", "end"}) {
            pugi::xml_node time = Add(timetable, edge);
            const bool end = std::string(edge) == "end";
            Put(time, "year", "2026");
            Put(time, "month", "1");
            Put(time, "day", "1");
            // Rule 1 runs from 8:00 to 18:30. Rule 2 runs from 0:00 to 24:00, with its end written
            // as hour 24 rather than 0.
            Put(time, "hour", end ? (n == 1 ? "18" : "24") : (n == 1 ? "8" : "0"));
            Put(time, "minute", end && n == 1 ? "30" : "0");
        }
        pugi::xml_node record = Add(rule, "record");
        Put(record, "mode", n == 1 ? "event" : "fully");
        Put(Add(record, "fully"), "frate", n == 1 ? "max" : "15");
        pugi::xml_node event = Add(record, "event");
        pugi::xml_node source = Add(event, "source");
        Put(source, "motion", "enable");
        Put(source, "di", n == 1 ? "enable" : "disable");
        pugi::xml_node action = Add(event, "action");
        Put(Add(action, "occur"), "frate", "max");
        pugi::xml_node quiet = Add(action, "not_occur");
        Put(quiet, "frate", "5");
        Put(quiet, "mode", n == 1 ? "pre_post_rec" : "frame_rate");
        Put(quiet, "prerec", "5");
        Put(quiet, "postrec", "10");
        // The values 5 and 10 set above are members of these lists; a change to either side has to
        // keep it that way.
        if (api >= 142) {
            Put(quiet, "prerec_list", "0,2,5");
            Put(quiet, "postrec_list", "0,5,10,30");
        }
    }
}

}  // namespace

void UserSection3(TreeParts& parts) {
    // UserSection makes the opposite test, so for a given tree one of the two writes the accounts
    // and the other returns at once.
    if (parts.Generation4()) return;
    Account(parts.User(), parts, "admin", true);
    Account(parts.User(), parts, "operator", false);
}

void DeviceSection3(TreeParts& parts) {
    if (parts.Generation4()) return;
    const DeviceState& s = parts.State();
    const int api = parts.Api();
    pugi::xml_node dvr = parts.Dvr();

    Inputs(dvr, s);
    AudioDevices(dvr, parts);
    Put(Add(dvr, "tvout"), "format", "ntsc-m");
    Put(Add(dvr, "watchdog"), "timeout", "30");
    SerialPorts(dvr, api);
    Put(Add(dvr, "recycle"), "duration", "30");
    pugi::xml_node qaxil = Add(dvr, "qaxil");
    Put(qaxil, "monitor", "enable");
    Put(qaxil, "port", "80");
    Put(qaxil, "setup", "disable");
    if (api >= 131) Put(qaxil, "monitor_framerate", "30");
    pugi::xml_node samba = Add(dvr, "samba");
    Put(samba, "enable", "disable");
    Put(samba, "pcname", s.name);
    Put(samba, "group", "WORKGROUP");
    Put(samba, "passwd", "");
    Put(samba, "exports", "record");
    pugi::xml_node zone = Add(dvr, "timezone");
    Put(zone, "zone", "GMT+08:00");
    Put(zone, "daylight", "0");
    pugi::xml_node datetime = Add(dvr, "datetime");
    Put(datetime, "date", "2026/12/17");
    Put(datetime, "time", "12:00:00");
    pugi::xml_node network = Add(Add(dvr, "dvr_status"), "network");
    pugi::xml_node net = Add(network, "net");
    Put(net, "ip", "127.0.0.1");
    Put(net, "netmask", "255.0.0.0");
    Put(net, "gateway", "127.0.0.1");
    Put(net, "dns", "127.0.0.1");
    if (api >= 131) {
        pugi::xml_node pppoe = Add(network, "pppoe");
        Put(pppoe, "enable", "disable");
        Put(pppoe, "ip", "");
    }
    pugi::xml_node ddns = Add(dvr, "ddns");
    Put(ddns, "enable", "disable");
    Put(ddns, "hostname", "");
    Put(ddns, "domain", "");

    // The rest is for 1.41 and later. A setting that older versions need as well belongs above
    // this return.
    if (api < 141) return;
    pugi::xml_node security = Add(dvr, "security");
    Put(security, "enable", "1");
    Put(Add(security, "playback"), "passwd", "enable");
    Put(Add(security, "camera"), "color_adjust", "disable");
    Put(Add(security, "monitor"), "passwd", "disable");
    std::size_t index = 0;
    // Walks the "cam" elements already in the tree, so the cameras must be laid out before this
    // call; with none the loop does nothing. Elements and s.cameras are matched by position and
    // must be in the same order.
    for (pugi::xml_node cam = dvr.child("camera").child("cam"); cam; cam = cam.next_sibling("cam"), ++index) {
        // The index test covers a tree with more "cam" elements than cameras. HX59 is not among
        // the models AudioDevices looks for from 1.41; its switch sits on the camera's own
        // element.
        if (index < s.cameras.size() && s.cameras[index].model == "HX59") Put(Add(cam, "audio"), "stat", "enable");
        // A camera without a "schedule" child yields a null node, on which pugixml drops the rules
        // without an error.
        ScheduleRules3(cam.child("schedule"), api);
    }
}

void AlarmSection3(TreeParts& parts) {
    if (parts.Generation4()) return;
    pugi::xml_node alarm = parts.Alarm();
    pugi::xml_node email = Add(alarm, "email");
    // The same host is written again as "srvip" below, so a change of mail server has to be made
    // in both places.
    Put(email, "ip", "mail.dvr.test");
    Put(email, "port", "25");
    Put(email, "user", "alarm");
    Put(email, "passwd", "");
    Put(email, "sender", "dvr@dvr.test");
    // What the generation-2 and -3 forms read of the mail server.
    Put(email, "srvip", "mail.dvr.test");
    Put(email, "smtp", "1");
    pugi::xml_node ftp = Add(alarm, "ftp");
    Put(ftp, "ip", "ftp.dvr.test");
    Put(ftp, "user", "upload");
    Put(ftp, "passwd", "");
    Put(ftp, "dir", "/alarm");
    if (parts.Api() >= 131) Put(ftp, "passive_mode", "0");
    pugi::xml_node sms = Add(alarm, "sms");
    Put(sms, "com_port", "1");
    Put(sms, "center", "");
    Put(sms, "baudrate", "9600");
    Put(sms, "subject", "DVR alarm");
    pugi::xml_node dialer = Add(alarm, "voice_dialer");
    // Repeated as "dialmode" below; the two carry the same value.
    Put(dialer, "mode", "tone");
    Put(dialer, "phone1", "");
    Put(dialer, "phone2", "");
    // What the setup forms' system pages edit.
    Put(dialer, "dialmode", "tone");
    Put(dialer, "voicedialerto1", "0911222333");
    Put(dialer, "voicedialerto2", "");
    Put(dialer, "voicedialerto3", "");
    // Two notices: camera motion mailed, system errors by SMS.
    for (int n = 1; n <= 2; ++n) {
        pugi::xml_node notice = Add(alarm, "alarm");
        Put(notice, "no", std::to_string(n));
        Put(notice, "duration", n == 1 ? "10" : "30");
        Put(notice, "mailto1", n == 1 ? "guard@dvr.test" : "");
        for (const char* name : {"mailto2", "mailto3"}) Put(notice, name, "");
        Put(notice, "smsto1", n == 2 ? "0912345678" : "");
        for (const char* name : {"smsto2", "smsto3", "ftp"}) Put(notice, name, "");
        // The switches agree with the addresses above: notice 1 has "mailto1" filled and "mail"
        // on, notice 2 has "smsto1" filled and "sms" on.
        Put(notice, "mail", n == 1 ? "1" : "0");
        Put(notice, "sms", n == 2 ? "1" : "0");
        Put(notice, "voicedialer", "0");
        Put(notice, "syserr", n == 2 ? "1" : "0");
        Put(notice, "syswarn", "0");
        // Notice 1 is tied to the first two cameras. Notice 2 has no camera and depends on
        // "syserr" instead.
        Put(notice, "cam", n == 1 ? "1100000000000000" : "0000000000000000");
        Put(notice, "di", "0000000000000000");
    }
}

}  // namespace dvrsim::config
