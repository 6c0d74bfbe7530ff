// The generation-4 device's alarm rules: the rule types, sources and
// actions it offers ("type_set_list", from 6.21) and one "alarm" element with
// its sender settings and a rule of each event form, laid out by API
// version the way these DVRs keep them.
#include <string>

#include "config/ConfigTree.h"

namespace dvrsim::config {

namespace {

// The rule types of these DVRs; from 6.40 also one the setup object has no
// word for.
std::string Types(int api) {
    // The order counts, because Properties describes these words by position. New types are added
    // at the end so that the earlier places stay put.
    std::string types =
        "anything_to_email,anything_to_ftp,anything_to_sms,anything_to_do,camera_motion_to_camera_zoom_in,"
        "camera_motion_to_camera_ptz,camera_motion_to_call_monitor,di_to_do,di_to_camera_recording,"
        "di_to_camera_ptz,di_to_call_monitor,camera_motion_to_do,camera_v-loss_to_do,system_event_to_do,advanced";
    if (api >= 640) types += ",camera_masking_to_do";
    return types;
}

// Holds one entry for each word of Types at the same version: 15 below 640 and 16 from there on.
// The "h" falls on "advanced". Both functions must switch at the same version, or the two lists no
// longer line up.
std::string Properties(int api) {
    std::string properties = "w,w,w,w,w,w,w,w,w,w,w,w,w,w,h";
    if (api >= 640) properties += ",w";
    return properties;
}

// Each version range has its full list, because newer words are not added at the end but placed
// before "di". Version 640 brings three camera sources and 700 three more, and each version keeps
// the words of the one before.
std::string Sources(int api) {
    if (api < 640)
        return "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,di,"
               "system_error,system_warning";
    if (api < 700)
        return "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,"
               "camera_masking,camera_scene_change,camera_line_crossing,di,system_error,system_warning";
    return "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,camera_masking,"
           "camera_scene_change,camera_line_crossing,camera_missing_object,camera_unattended_object,"
           "camera_flow_counting,di,system_error,system_warning";
}

std::string Actions(int api) {
    std::string actions = "none,do,email,ftp,sms,voicedialer,popupwindow,beep,camera_ptz,camera_zoomin,camera_recording";
    // Unlike the sources, the monitor calls are simply appended, so the first eleven actions are
    // the same in every version.
    if (api >= 601) actions += ",call_main_monitor,call_quad1_monitor,call_quad2_monitor,call_quad3_monitor,call_quad4_monitor";
    return actions;
}

// Writes the device-wide settings: inputs, outputs and the senders for mail, FTP, SMS and voice
// dialling. Beside many of the values stands a list of the allowed ones, and the value chosen is
// taken from that list. The whole element is the same for every API version and depends only on
// the two counts in the setup.
void Configuration(pugi::xml_node alarm, const ConfigTreeSetup& c) {
    pugi::xml_node configuration = Child(alarm, "configuration");
    pugi::xml_node di = Child(configuration, "di");
    // Written even when the count is 0; the loop then adds no inputs.
    Set(di, "di_count", std::to_string(c.diCount));
    Set(di, "stat_list", "disable,nc,no");
    const char* inputs[] = {"nc", "no", "disable", "nc"};
    for (int n = 1; n <= c.diCount; ++n) {
        pugi::xml_node input = Child(di, "di");
        Set(input, "no", std::to_string(n));
        // The states repeat every four inputs: input 1 gets "nc", 2 "no", 3 "disable", 4 "nc", and
        // input 5 starts again at "nc". Three inputs are enough to show every state of stat_list.
        Set(input, "stat", inputs[(n - 1) % 4]);
    }
    pugi::xml_node dout = Child(configuration, "do");
    Set(dout, "do_count", std::to_string(c.doCount));
    Set(dout, "stat_list", "disable,enable");
    Set(dout, "duration_list", "5,10,30,60,120,300,600,1800,3600");
    const char* durations[] = {"10", "60"};
    for (int n = 1; n <= c.doCount; ++n) {
        pugi::xml_node output = Child(dout, "do");
        Set(output, "no", std::to_string(n));
        // Only the first output is enabled, so both states appear as soon as there are two
        // outputs.
        Set(output, "stat", n == 1 ? "enable" : "disable");
        // Odd outputs get 10 and even ones 60, both values from duration_list.
        Set(output, "duration", durations[(n - 1) % 2]);
    }
    pugi::xml_node email = Child(configuration, "email");
    Set(email, "ip", "mail.dvr.test");
    Set(email, "smtp_auth", "enable");
    Set(email, "user", "alarm");
    Set(email, "passwd", "");
    Set(email, "sender", "dvr@dvr.test");
    Set(email, "smtp_auth_list", "disable,enable");
    pugi::xml_node ftp = Child(configuration, "ftp");
    Set(ftp, "ip", "ftp.dvr.test");
    Set(ftp, "passive_mode", "enable");
    Set(ftp, "user", "upload");
    Set(ftp, "passwd", "");
    Set(ftp, "passive_mode_list", "disable,enable");
    pugi::xml_node sms = Child(configuration, "sms");
    Set(sms, "com_port", "COM1");
    Set(sms, "baudrate", "9600");
    Set(sms, "baudrate_list", "1200,2400,4800,9600,19200,38400,57600,115200,230400,460800,921600");
    pugi::xml_node dialer = Child(configuration, "voicedialer");
    Set(dialer, "com_port", "disable");
    Set(dialer, "dialmode", "tone");
    Set(dialer, "dialmode_list", "tone,pulse");
}

// One "rule_set_list" with the version's attributes and action settings;
// its events are the caller's.
pugi::xml_node Rule(pugi::xml_node alarm, int api, int no, const char* desc, const char* type) {
    pugi::xml_node rule = Child(alarm, "rule_set_list");
    Set(rule, "no", std::to_string(no));
    Set(rule, "desc", desc);
    Set(rule, "stat", "enable");
    Set(rule, "type", type);
    Set(rule, "stat_list", "disable,enable");
    // Below 630 each rule carries the type list itself. AlarmSection writes a shared list from 621
    // on, so versions 621 to 629 have it in both places.
    if (api < 630) Set(rule, "type_list", Types(api));
    // The properties begin at 601, later than the type list they describe, so a rule below 601 has
    // the words without them.
    if (api >= 601 && api < 630) Set(rule, "type_list_property", Properties(api));
    pugi::xml_node trigger = Child(rule, "trigger");
    Set(trigger, "mode", "level");
    // The interval lies within the bounds written below it, 30 to 86400, and equals the default.
    Set(trigger, "interval", "60");
    Set(trigger, "max_count", "10");
    Set(trigger, "mode_list", "level,edge");
    Set(trigger, "interval_min", "30");
    Set(trigger, "interval_max", "86400");
    Set(trigger, "interval_default", "60");
    Set(trigger, "interval_step", "1");
    pugi::xml_node config = Child(rule, "action_config");
    pugi::xml_node email = Child(config, "email");
    Set(email, "enable", "enable");
    Set(email, "mailto1", "guard@dvr.test");
    Set(email, "mailto2", "");
    Set(email, "mailto3", "");
    Set(email, "enable_list", "disable,enable");
    pugi::xml_node ftp = Child(config, "ftp");
    Set(ftp, "enable", "disable");
    Set(ftp, "upload_dir", "/alarm");
    Set(ftp, "enable_list", "disable,enable");
    pugi::xml_node sms = Child(config, "sms");
    Set(sms, "enable", "disable");
    // The three recipients are written as empty attributes, so the names are there although no
    // number is set.
    for (const char* to : {"smsto1", "smsto2", "smsto3"}) Set(sms, to, "");
    Set(sms, "content", "Alarm");
    Set(sms, "enable_list", "disable,enable");
    pugi::xml_node dialer = Child(config, "voicedialer");
    Set(dialer, "enable", "disable");
    for (const char* to : {"voicedialerto1", "voicedialerto2", "voicedialerto3"}) Set(dialer, to, "");
    Set(dialer, "enable_list", "disable,enable");
    // The last version with this element is 620, so the check includes it, and 621 already leaves
    // it out.
    if (api <= 620) {
        pugi::xml_node ptz = Child(config, "ptz");
        Set(ptz, "enable", "disable");
        Set(ptz, "camera", "1");
        Set(ptz, "preset_id", "2");
        Set(ptz, "enable_list", "disable,enable");
    }
    pugi::xml_node beep = Child(config, "beep");
    Set(beep, "enable", "enable");
    Set(beep, "duration", "5");
    Set(beep, "enable_list", "disable,enable");
    Set(beep, "duration_min", "1");
    Set(beep, "duration_max", "60");
    Set(beep, "duration_step", "1");
    pugi::xml_node popup = Child(config, "popupwindow");
    Set(popup, "enable", "disable");
    Set(popup, "content", "");
    Set(popup, "enable_list", "disable,enable");
    pugi::xml_node list = Child(rule, "rule_list");
    // Below 700 each rule's list names its own sources and actions. From 700 AlarmSection writes
    // them once under "rule_type_list", so exactly one of the two places has them for a given
    // version.
    if (api < 700) {
        Set(list, "source_type_list", Sources(api));
        Set(list, "action_type_list", Actions(api));
        Set(list, "sys_event_list", "warn,error");
    }
    return list;
}

// Writes one event that moves a camera. The target is fixed: camera 3, preset 1, for 10. Only the
// source, its argument and the presence of a mask vary, and the event has no "no" attribute.
void PtzEvent(pugi::xml_node list, const char* source, int sourceArg, bool mask) {
    pugi::xml_node event = Child(list, "rule");
    Set(event, "source_type", source);
    Set(event, "source_arg", std::to_string(sourceArg));
    // The mask is 300 times the letter F. Without one the attribute is left out, not written
    // empty.
    if (mask) Set(event, "mask", std::string(300, 'F'));
    Set(event, "action_type", "camera_ptz");
    Set(event, "cam", "3");
    Set(event, "preset_point", "1");
    Set(event, "duration", "10");
    Set(event, "return_position", "1");
    Set(event, "autopan", "0");
}

}  // namespace

// Tells whether a word occurs in any version's list of the given kind. It does not say whether a
// certain version offers it: "camera_flow_counting" is known here, though Sources gives it only
// from 700 on.
bool KnownAlarmWord(AlarmWord kind, const std::string& word) {
    // The newest version lists every word an older one does.
    constexpr int kNewest = 9999;
    const std::string list = kind == AlarmWord::kType     ? Types(kNewest)
                             : kind == AlarmWord::kSource ? Sources(kNewest)
                                                          : Actions(kNewest);
    // Commas around both the list and the word make the match cover whole words: ",do," is found
    // among the actions, while ",camera," is not, although "camera_ptz" begins that way. A word
    // with a comma is refused first, since "do,email" would otherwise match two neighbours.
    return !word.empty() && word.find(',') == std::string::npos &&
           (',' + list + ',').find(',' + word + ',') != std::string::npos;
}

// Adds the alarm part to the tree. The shared lists come first where the version has them, then
// the "alarm" element with its configuration, then either the rules from the setup or the built-in
// ones, never both. Other generations get nothing.
void AlarmSection(TreeParts& parts) {
    if (!parts.Generation4()) return;
    const int api = parts.Api();
    pugi::xml_node dvr = parts.Dvr();
    // Up to 620 this element does not exist and the rules are the only place for the type list.
    if (api >= 621) {
        pugi::xml_node set = Child(dvr, "type_set_list");
        Set(Child(set, "type"), "list", Types(api));
        Set(Child(set, "type_list"), "property", Properties(api));
        if (api >= 700) {
            pugi::xml_node lists = Child(set, "rule_type_list");
            Set(lists, "source_type_list", Sources(api));
            Set(lists, "action_type_list", Actions(api));
            Set(lists, "sys_event_list", "warn,error");
        }
    }

    pugi::xml_node alarm = Child(dvr, "alarm");
    const ConfigTreeSetup& c = parts.State().configTree;
    Configuration(alarm, c);
    // A single configured rule is enough to replace all five built-in ones.
    if (!c.alarmRules.empty()) {
        for (const ConfigTreeSetup::AlarmRule& r : c.alarmRules) {
            pugi::xml_node list = Rule(alarm, api, r.no, r.desc.c_str(), r.type.c_str());
            // Events are numbered from 1 within each rule, so the count starts afresh here.
            int no = 0;
            for (const ConfigTreeSetup::AlarmEvent& e : r.events) {
                pugi::xml_node event = Child(list, "rule");
                Set(event, "no", std::to_string(++no));
                Set(event, "source_type", e.source);
                Set(event, "source_arg", std::to_string(e.sourceArg));
                if (!e.mask.empty()) Set(event, "mask", e.mask);
                Set(event, "action_type", e.action);
                // The argument goes to a different attribute depending on the action: with 3 and
                // "camera_ptz" the event gets cam="3" plus four fixed movement settings, and with
                // any other action it gets action_arg="3".
                if (e.action == "camera_ptz") {
                    Set(event, "cam", std::to_string(e.actionArg));
                    Set(event, "preset_point", "1");
                    Set(event, "duration", "10");
                    Set(event, "return_position", "1");
                    Set(event, "autopan", "0");
                } else {
                    Set(event, "action_arg", std::to_string(e.actionArg));
                }
            }
        }
        return;
    }
    // The built-in rules show the different event forms side by side. This first one is the
    // general form, with a source, an action and one argument for each.
    pugi::xml_node generic = Rule(alarm, api, 1, "Front door", "anything_to_email");
    pugi::xml_node event = Child(generic, "rule");
    Set(event, "no", "1");
    Set(event, "source_type", "camera_motion");
    Set(event, "source_arg", "1");
    Set(event, "action_type", "email");
    Set(event, "action_arg", "0");
    // A rule name in Chinese ("front gate motion") as the DVR's menu keeps it.
    PtzEvent(Rule(alarm, api, 2, "\xE5\x89\x8D\xE9\x96\x80 motion", "camera_motion_to_camera_ptz"), "camera_motion", 2,
             true);
    // A monitor event names no source or action of its own, as the rule's type already gives both.
    // Each screen attribute holds a comma-separated list, as in "1,4", or stays empty.
    pugi::xml_node calls = Child(Rule(alarm, api, 3, "Lobby calls", "camera_motion_to_call_monitor"), "rule");
    Set(calls, "duration", "10");
    Set(calls, "M", "1,4");
    Set(calls, "Q1", "");
    Set(calls, "Q2", "7");
    Set(calls, "Q3", "");
    Set(calls, "Q4", "");
    // The same form as rule 2, but triggered by input 1 and therefore without a mask, which goes
    // with motion.
    PtzEvent(Rule(alarm, api, 4, "Gate input", "di_to_camera_ptz"), "di", 1, false);
    // The input form adds di_no. It writes only M and Q1, so the other screens are absent here,
    // while in rule 3 the unused ones are present but empty.
    pugi::xml_node input = Child(Rule(alarm, api, 5, "Door input", "di_to_call_monitor"), "rule");
    Set(input, "di_no", "2");
    Set(input, "duration", "20");
    Set(input, "M", "3");
    Set(input, "Q1", "5");
}

}  // namespace dvrsim::config
