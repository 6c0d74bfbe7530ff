// The generation-4 device's users, system and network settings, audio
// inputs, security switches and each camera's schedule rules, laid out by
// API version the way these DVRs keep them.
#include <string>

#include "config/ConfigTree.h"

namespace dvrsim::config {

namespace {

// A right with its default and list, as the device writes each one.
void Right(pugi::xml_node node, const std::string& name, bool on) {
    // Right(user, "admin", true) writes "admin", "admin_default" and "admin_list". The default
    // stays "disable" even where the right is on. The joined names are temporaries that live until
    // the end of their Set call, which is as long as c_str() has to stay valid.
    Set(node, name.c_str(), on ? "enable" : "disable");
    Set(node, (name + "_default").c_str(), "disable");
    Set(node, (name + "_list").c_str(), "disable,enable");
}

// The last parameter is the number of camera rows to write, not necessarily the number of cameras:
// UserSection passes the real count for administrators and 16 for other accounts.
void User(pugi::xml_node list, const TreeParts& parts, const ConfigTreeSetup::Account& account, int cameras) {
    const bool admin = account.admin;
    pugi::xml_node user = Child(list, "user");
    Set(user, "name", account.name);
    Set(user, "password", account.password);
    Right(user, "admin", admin);
    // Written from 7.00 on; older trees have no such right.
    if (parts.Api() >= 700) Right(user, "default_login", admin);
    Right(Child(user, "export"), "log", admin);
    Right(Child(user, "dial_in"), "stat", false);
    pugi::xml_node expire = Child(user, "expire");
    Right(expire, "stat", account.expire);
    // The day count is written even when expiry is off. It is not checked against the 1 to 365
    // range given below, so an account should bring a value within it.
    Set(expire, "day", std::to_string(account.day));
    Set(expire, "day_default", "1");
    Set(expire, "day_min", "1");
    Set(expire, "day_max", "365");
    Set(expire, "day_step", "1");
    Set(expire, "time", std::to_string(account.time));
    Right(Child(user, "remote_control"), "stat", admin);
    pugi::xml_node camera = Child(user, "camera");
    for (int c = 1; c <= cameras; ++c) {
        pugi::xml_node cam = Child(camera, "cam");
        Set(cam, "no", std::to_string(c));
        pugi::xml_node local = Child(cam, "local");
        Right(local, "monitor", true);
        // The two playback rights differ on purpose of their tests: for an ordinary account,
        // camera 8 has remote playback but no local one, camera 9 the reverse, and camera 10
        // neither. An administrator has both everywhere.
        Right(local, "playback", admin || c % 2 == 1);
        Right(local, "export", admin);
        pugi::xml_node remote = Child(cam, "remote");
        Right(remote, "monitor", true);
        Right(remote, "playback", admin || c <= 8);
        Right(remote, "control", admin);
    }
}

// The rules every camera records by: a week rule on events and a fully
// recording routine one, with the sources and lists of the version.
void Rules(pugi::xml_node schedule, int api) {
    // Index 0 has to be Sunday and index 6 Saturday, since the loop below tests for these two
    // numbers.
    const char* days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (int n = 1; n <= 2; ++n) {
        pugi::xml_node rule = Child(schedule, "rule");
        Set(rule, "no", std::to_string(n));
        Set(rule, "type", n == 1 ? "week" : "routine");
        pugi::xml_node timetable = Child(rule, "timetable");
        pugi::xml_node week = Child(timetable, "week");
        // Rule 1 covers the whole week and rule 2 the two weekend days.
        for (int d = 0; d < 7; ++d) Set(week, days[d], n == 1 || d == 0 || d == 6 ? "enable" : "disable");
        for (const char* edge : {"start", "end"}) {
            pugi::xml_node time = Child(timetable, edge);
            const bool end = std::string(edge) == "end";
            Set(time, "year", "2026");
            Set(time, "month", "1");
            Set(time, "day", "1");
            // Together with the minutes this gives rule 1 the span 8:00 to 18:30 and rule 2 the
            // span 0:00 to 24:00.
            Set(time, "hour", end ? (n == 1 ? "18" : "24") : (n == 1 ? "8" : "0"));
            Set(time, "minute", end && n == 1 ? "30" : "0");
        }
        pugi::xml_node record = Child(rule, "record");
        Set(record, "mode", n == 1 ? "event" : "fully");
        Set(Child(record, "fully"), "frate", n == 1 ? "max" : "15");
        pugi::xml_node event = Child(record, "event");
        pugi::xml_node source = Child(event, "source");
        Set(source, "motion", "enable");
        // The version steps add up: 6.40 brings the first three sources, and 7.00 writes these as
        // well as the three of the next block.
        if (api >= 640) {
            Set(source, "masking", "disable");
            Set(source, "scene_change", "enable");
            Set(source, "line_crossing", "disable");
        }
        if (api >= 700) {
            Set(source, "missing_object", "disable");
            Set(source, "unattended_object", "enable");
            Set(source, "flow_counting", "disable");
        }
        Set(source, "di", n == 1 ? "enable" : "disable");
        pugi::xml_node action = Child(event, "action");
        Set(Child(action, "occur"), "frate", "max");
        pugi::xml_node quiet = Child(action, "not_occur");
        Set(quiet, "mode", n == 1 ? "pre_post_rec" : "frame_rate");
        Set(quiet, "frate", "5");
        Set(quiet, "prerec", "5");
        // This test and the one below overlap in part. Version 6.42 gets "preframerate" with its
        // list, 7.00 gets neither but keeps the other two lists, and 7.40 gets the value without
        // any list.
        if (api == 642 || api >= 740) Set(quiet, "preframerate", "1");
        Set(quiet, "postrec", "10");
        if (api < 740) {
            // Each list contains the value written above it: 5 here, 1 for "preframerate" and 10
            // for "postrec". Change a value and its list together.
            Set(quiet, "prerec_list", "0,1,2,3,4,5");
            if (api == 642) Set(quiet, "preframerate_list", "0,1,5,10");
            Set(quiet, "postrec_list", "0,5,10,30,60");
        }
    }
}

// The models whose "audio" switch SystemSection turns on at the camera itself. The older
// generations' DeviceSection3 does so for HX59 alone.
bool OwnAudio(const std::string& model) { return model == "HX59" || model == "HX54"; }

}  // namespace

void UserSection(TreeParts& parts) {
    // The counterpart of the test in UserSection3, which returns for a generation-4 tree.
    if (!parts.Generation4()) return;
    pugi::xml_node list = Child(parts.User(), "user_list");
    const ConfigTreeSetup& c = parts.State().configTree;
    const int cameras = static_cast<int>(parts.State().cameras.size());
    // The device reports each account's password; the administrator's is
    // the one the simulator logs in with.
    const std::string adminPassword = parts.State().user == "admin" ? parts.State().password : "admin";
    // The administrator comes first, whatever the configuration lists. Its password is taken from
    // the state if the state's user is "admin"; otherwise a fixed one is used. Expiry is off.
    User(list, parts, {"admin", adminPassword, true, false, 1, 1765000000}, cameras);
    // A copy, so that the accounts added below stay out of the device state.
    std::vector<ConfigTreeSetup::Account> accounts = c.accounts;
    // Without configured accounts there is still one ordinary user, with expiry on after 30 days,
    // so both kinds of account occur.
    if (accounts.empty()) accounts.push_back({"operator", "1234", false, true, 30, 1765000000});
    // userCount includes the administrator written above, hence the strict comparison. With a
    // userCount of 5 and no configured accounts, the operator is followed by user2, user3 and
    // user4, which makes five in all. A userCount below the accounts present removes none.
    for (int n = static_cast<int>(accounts.size()) + 1; n < c.userCount; ++n)
        accounts.push_back({"user" + std::to_string(n), "pw" + std::to_string(n), false, false, 1, 1765000000});
    // An ordinary account gets 16 camera rows even on a DVR with fewer cameras.
    for (const ConfigTreeSetup::Account& account : accounts) User(list, parts, account, account.admin ? cameras : 16);
}

void SystemSection(TreeParts& parts) {
    if (!parts.Generation4()) return;
    const DeviceState& s = parts.State();
    pugi::xml_node dvr = parts.Dvr();

    // One input per audio device, the first ones attached to the first
    // cameras that take their sound from a device.
    pugi::xml_node audio = dvr.child("audio");
    // Both kinds of device share one numbering from 1. The "audio" parent is looked up, not
    // created, so it has to be in the tree before this call.
    const int devices = s.configTree.onboardAudio + s.configTree.cardAudio;
    for (int d = 1; d <= devices; ++d) {
        pugi::xml_node device = Child(audio, "device");
        Set(device, "no", std::to_string(d));
        // The device number doubles as the camera number. Three devices and two cameras give "1",
        // "2" and "disable".
        Set(device, "cam_no", d <= static_cast<int>(s.cameras.size()) ? std::to_string(d) : "disable");
        Set(device, "sound", "5");
        Set(device, "mic", "5");
        Set(device, "live", "enable");
    }
    pugi::xml_node camera = dvr.child("camera");
    std::size_t index = 0;
    // Elements are paired with s.cameras by position, so the tree must list the cameras in the
    // same order. The index test below stops the lookup where the tree has more elements than the
    // state has cameras.
    for (pugi::xml_node cam = camera.child("cam"); cam; cam = cam.next_sibling("cam"), ++index) {
        if (index < s.cameras.size() && OwnAudio(s.cameras[index].model)) Set(Child(cam, "audio"), "stat", "enable");
        Rules(cam.child("schedule"), parts.Api());
    }

    Set(Child(dvr, "tvout"), "format", "ntsc-m");
    Set(Child(dvr, "watchdog"), "timeout", "30");
    Set(Child(dvr, "recycle"), "duration", "30");
    pugi::xml_node qaxil = Child(dvr, "qaxil");
    // The remote monitor and the share's switch are list positions: "1" is
    // JPEG below 7.00 and "Enable" from 7.00, the share off.
    Set(qaxil, "monitor", "1");
    Set(qaxil, "port", "80");
    Set(qaxil, "setup", "disable");
    // The value has to be one of those in the list that follows.
    Set(qaxil, "monitor_total_output_fps", "120");
    Set(qaxil, "monitor_total_output_fps_list", "30,60,120");
    Set(qaxil, "monitor_framerate", "30");
    pugi::xml_node samba = Child(dvr, "samba");
    Set(samba, "enable", "0");
    Set(samba, "pcname", s.name);
    Set(samba, "group", "WORKGROUP");
    // One '1' per camera: four cameras give "1111", and none gives an empty string.
    Set(samba, "exports", std::string(s.cameras.size(), '1'));
    pugi::xml_node zone = Child(dvr, "timezone");
    Set(zone, "zone", "GMT+08:00");
    Set(zone, "daylight", "0");
    pugi::xml_node datetime = Child(dvr, "datetime");
    Set(datetime, "date", "2026/12/17");
    Set(datetime, "time", "12:00:00");
    pugi::xml_node network = Child(Child(dvr, "dvr_status"), "network");
    pugi::xml_node net = Child(network, "net");
    Set(net, "ip", "127.0.0.1");
    Set(net, "netmask", "255.0.0.0");
    Set(net, "gateway", "127.0.0.1");
    Set(net, "dns", "127.0.0.1");
    pugi::xml_node pppoe = Child(network, "pppoe");
    Set(pppoe, "enable", "disable");
    Set(pppoe, "ip", "");
    pugi::xml_node ddns = Child(dvr, "ddns");
    Set(ddns, "enable", "disable");
    Set(ddns, "hostname", "");
    Set(ddns, "domain", "");
    // Built from the channel count, so 16 channels give "SIM-16-0001".
    Set(Child(dvr, "system_id"), "num", "SIM-" + std::to_string(s.channels) + "-0001");

    pugi::xml_node security = Child(dvr, "security");
    Set(security, "enable", "1");
    // This switch and the monitor one follow the configuration, while the others in this section
    // are fixed.
    Set(Child(security, "playback"), "passwd", s.configTree.playbackPasswd ? "enable" : "disable");
    Set(Child(security, "reboot"), "remote", "disable");
    Set(Child(security, "camera"), "color_adjust", "disable");
    Set(Child(security, "monitor"), "passwd", s.configTree.monitorPasswd ? "enable" : "disable");
}

}  // namespace dvrsim::config
