#pragma once

// Simulated generation-4 DVRs for the alarm dialogs: 4 DI, 2 DO, the three
// senders, 8 cameras of which cameras 2 and 5 (indexes 1 and 4) are PTZ
// cameras with 16 and 8 presets and auto-pan 1 and 0, and beside the
// simulator's own rules (e-mail, motion to PTZ with a mask, DI to PTZ, two
// call rules) an FTP, an SMS and a DO rule with events.
#include <string>
#include <vector>

#include "DvrServer.h"

namespace alarm_fixture {

using Edit = dvrsim::ConfigTreeSetup::Edit;

inline std::string SourceList(int api, bool masking = true) {
    std::string list = "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,";
    if (api >= 640) {
        if (masking) list += "camera_masking,";
        list += "camera_scene_change,camera_line_crossing,";
    }
    if (api >= 700) list += "camera_missing_object,camera_unattended_object,camera_flow_counting,";
    return list + "di,system_error,system_warning";
}

inline const char* ActionList() {
    return "none,do,email,ftp,sms,voicedialer,popupwindow,beep,camera_ptz,camera_zoomin,camera_recording,"
           "call_main_monitor,call_quad1_monitor,call_quad2_monitor,call_quad3_monitor,call_quad4_monitor";
}

struct FixtureEvent {
    const char* source;
    int sourceArg;
    const char* action;
    int actionArg;
};

// A rule the simulator's tree lacks, as the `position`-th "rule_set_list"
// (from 0) with number `no`.
inline void AddRule(std::vector<Edit>& edits, int api, int position, int no, const char* type, const char* desc,
                    const std::vector<FixtureEvent>& events) {
    const std::string rule = "dvrinfo\\alarm\\rule_set_list#" + std::to_string(position);
    edits.push_back({rule, "no", std::to_string(no)});
    edits.push_back({rule, "desc", std::string(desc)});
    edits.push_back({rule, "stat", std::string("enable")});
    edits.push_back({rule, "type", std::string(type)});
    edits.push_back({rule, "stat_list", std::string("disable,enable")});
    edits.push_back({rule + "\\trigger", "interval", std::string("60")});
    edits.push_back({rule + "\\action_config\\ftp", "upload_dir", std::string("/alarm")});
    edits.push_back({rule + "\\action_config\\sms", "smsto1", std::string("+886912")});
    edits.push_back({rule + "\\action_config\\sms", "content", std::string("Alarm")});
    if (api < 700) {
        edits.push_back({rule + "\\rule_list", "source_type_list", SourceList(api)});
        edits.push_back({rule + "\\rule_list", "action_type_list", std::string(ActionList())});
        edits.push_back({rule + "\\rule_list", "sys_event_list", std::string("warn,error")});
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string e = rule + "\\rule_list\\rule#" + std::to_string(i);
        edits.push_back({e, "no", std::to_string(i + 1)});
        edits.push_back({e, "source_type", std::string(events[i].source)});
        edits.push_back({e, "source_arg", std::to_string(events[i].sourceArg)});
        edits.push_back({e, "action_type", std::string(events[i].action)});
        edits.push_back({e, "action_arg", std::to_string(events[i].actionArg)});
    }
}

// The DVR at `api` ("6.30", "6.40", "7.00").
inline dvrsim::DeviceState Dvr(const char* api) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = 8;
    s.Normalize();
    for (auto& camera : s.cameras) {
        camera.model = "HX31";
        camera.ptz.present = false;
    }
    s.cameras[1].ptz = {true, 16, 1};
    s.cameras[4].ptz = {true, 8, 0};
    const int number = s.ApiNumber();
    auto& edits = s.configTree.edits;
    AddRule(edits, number, 5, 6, "anything_to_ftp", "Upload", {{"system_error", 2, "ftp", 0}, {"di", 3, "ftp", 0}});
    AddRule(edits, number, 6, 7, "anything_to_sms", "Text", {{"camera_vloss", 7, "sms", 0}});
    AddRule(edits, number, 7, 8, "anything_to_do", "Outputs",
            {{"camera_motion", 0, "do", 1}, {"di", 2, "do", 0}});
    return s;
}

// A 7.00 DVR whose source list lacks "Camera Masking".
inline dvrsim::DeviceState DvrWithoutMasking() {
    dvrsim::DeviceState s = Dvr("7.00");
    s.configTree.edits.push_back({"dvrinfo\\type_set_list\\rule_type_list", "source_type_list", SourceList(700, false)});
    return s;
}

}  // namespace alarm_fixture
