#include "config/ConfigTree.h"

#include <sstream>

namespace dvrsim::config {

namespace {

const Section kSections[] = {
    &ModelSection,
    &CameraSection,
    &UserSection,
    &SystemSection,
    &AlarmSection,
    &UserSection3,
    &DeviceSection3,
    &AlarmSection3,
};

}  // namespace

TreeParts::TreeParts(const DeviceState& state) : state_(state), api_(state.ApiNumber()) {
    const char* names[] = {"dvr", "user", "alarm"};
    if (Whole()) {
        pugi::xml_node root = documents_["all"].append_child("supervision");
        if (Generation4()) {
            const std::string& version = state.configTree.treeVersion.empty() ? state.apiVersion
                                                                                : state.configTree.treeVersion;
            root.append_attribute("version") = version.c_str();
        }
        return;
    }
    for (const char* part : names) documents_[part].append_child("supervision");
}

pugi::xml_node TreeParts::Group(const char* wholeName, const char* part) {
    if (!Whole()) return documents_[part].child("supervision");
    pugi::xml_node root = documents_["all"].child("supervision");
    pugi::xml_node group = root.child(wholeName);
    return group ? group : root.append_child(wholeName);
}

pugi::xml_node TreeParts::Dvr() { return Group("dvrinfo", "dvr"); }
pugi::xml_node TreeParts::User() { return Group("userinfo", "user"); }
pugi::xml_node TreeParts::Alarm() { return Group("alarminfo", "alarm"); }

std::map<std::string, std::string> TreeParts::Texts() const {
    std::map<std::string, std::string> out;
    for (const auto& [part, document] : documents_) {
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        text << "\n";
        out[part] = text.str();
    }
    return out;
}

std::span<const Section> Sections() { return kSections; }

std::map<std::string, std::string> BuildParts(const DeviceState& state) {
    TreeParts parts(state);
    for (Section section : Sections()) section(parts);
    return parts.Texts();
}

bool ServesPart(const DeviceState& state, const std::string& part) {
    if (state.ApiNumber() >= 130) return part == "all";
    return part == "dvr" || part == "user" || part == "alarm";
}

std::string BuildKey(const DeviceState& state) {
    const ConfigTreeSetup& c = state.configTree;
    std::string key = state.apiVersion + '\n' + state.product + '\n' + c.treeVersion + '\n' + c.signalFormat + '\n' +
                      std::to_string(c.onboardAudio) + '\n' + std::to_string(c.cardAudio) + '\n';
    key += std::to_string(c.audioChannel.value_or(-1)) + '\n';
    for (const auto& [di, out] : state.dido) key += std::to_string(di) + ',' + std::to_string(out) + ';';
    key += '\n';
    for (const Camera& camera : state.cameras) key += camera.name + '\n' + camera.model + '\n';
    return key;
}

const char* CameraClass(const std::string& model) {
    static const char* const kAnalog[] = {"HX31", "HX36", "HX38", "HX55", "HX59", "HX54"};
    // The IP models of both setup generations' tables.
    static const char* const kIp[] = {"AXIS 2XX series",           "DVR",
                                      "Harvane KP/MT/ZN series DVR", "Panasonic NP/NS/NF series",
                                      "A-MTK series",              "ACTI series",
                                      "VIVOTEK series",            "Axis 214",
                                      "PANOSONIC NP/NS/NF series"};
    for (const char* m : kAnalog) {
        if (model == m) return "Analog";
    }
    for (const char* m : kIp) {
        if (model == m) return "IP Cam";
    }
    return model == "Null Camera" ? "Null Camera" : "No Define";
}

}  // namespace dvrsim::config
