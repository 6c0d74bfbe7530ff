/*
 * Turns the device model into the XML documents the device serves. BuildParts creates a TreeParts,
 * whose constructor lays down the "supervision" roots, then runs the sections over that shared
 * tree in table order, applies the model's edits, and lets Texts serialise the result. The edits
 * come last so that they can change or remove what the sections wrote. BuildKey condenses the
 * model into one string, by which a caller can tell that the documents need building again.
 */
#include "config/ConfigTree.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace dvrsim::config {

namespace {

// BuildParts calls every entry whatever the API version, so a section meant for one generation has
// to return early by itself on the others. Order matters where a section adds to elements that an
// earlier one made.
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

// The roots have to exist before a section runs, because Group and Apply look "supervision" up and
// do not create it. Only a reference to the state is kept, so the state must outlive this object.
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

// Finds the group or makes it, so repeated calls give the same element: ModelSection and
// CameraSection both write into one "dvrinfo". In split mode the part's root is the group and
// wholeName plays no role.
pugi::xml_node TreeParts::Group(const char* wholeName, const char* part) {
    if (!Whole()) return documents_[part].child("supervision");
    pugi::xml_node root = documents_["all"].child("supervision");
    pugi::xml_node group = root.child(wholeName);
    return group ? group : root.append_child(wholeName);
}

pugi::xml_node TreeParts::Dvr() { return Group("dvrinfo", "dvr"); }
pugi::xml_node TreeParts::User() { return Group("userinfo", "user"); }
pugi::xml_node TreeParts::Alarm() { return Group("alarminfo", "alarm"); }

namespace {

bool EditXmlName(const std::string& name) {
    if (name.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_')) return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || u == '_' || u == '-' || u == '.')) return false;
    }
    return true;
}

}  // namespace

// Checks the path step by step between backslashes. For "camera\cam#1" it tests "camera", then
// cuts "cam#1" into the index "1" and the name "cam". A doubled or trailing backslash leaves an
// empty step, which EditXmlName refuses.
bool ValidEdit(const ConfigTreeSetup::Edit& edit) {
    if (!EditXmlName(edit.attribute)) return false;
    if (edit.path.empty()) return true;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = edit.path.find('\\', from);
        std::string step = edit.path.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
        const std::size_t hash = step.find('#');
        if (hash != std::string::npos) {
            const std::string index = step.substr(hash + 1);
            // Four digits at most keep the number well within what atoi can convert in Apply,
            // which has its own limit of 1000.
            if (index.empty() || index.size() > 4 || index.find_first_not_of("0123456789") != std::string::npos) return false;
            step.resize(hash);
        }
        if (!EditXmlName(step)) return false;
        if (cut == std::string::npos) return true;
        from = cut + 1;
    }
}

// Walks from the root to the element, creating missing steps on the way, then sets or removes the
// attribute. An edit that fails ValidEdit is dropped silently. In split mode the first step names
// the document, as in "dvr\cam#1", so an empty path has no target there.
void TreeParts::Apply(const ConfigTreeSetup::Edit& edit) {
    if (!ValidEdit(edit)) return;
    std::vector<std::string> steps;
    std::size_t from = 0;
    // An empty path is the root itself.
    for (; !edit.path.empty();) {
        const std::size_t cut = edit.path.find('\\', from);
        steps.push_back(edit.path.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    pugi::xml_node node;
    std::size_t first = 0;
    if (Whole()) {
        node = documents_["all"].child("supervision");
    } else {
        if (steps.empty()) return;
        // Looked up with find because operator[] would add an empty document under an unknown
        // name, and Texts would then output it.
        auto it = documents_.find(steps.front());
        if (it == documents_.end()) return;
        node = it->second.child("supervision");
        first = 1;
    }
    for (std::size_t i = first; i < steps.size() && node; ++i) {
        std::string name = steps[i];
        int index = 0;
        const std::size_t hash = name.find('#');
        if (hash != std::string::npos) {
            index = std::atoi(name.c_str() + hash + 1);
            name.resize(hash);
        }
        if (name.empty() || index < 0 || index > 1000) return;
        pugi::xml_node child = node.child(name.c_str());
        for (int k = 0; k < index && child; ++k) child = child.next_sibling(name.c_str());
        if (!child) {
            // Missing siblings are filled in up to the index, which counts from 0. For "cam#2"
            // with one "cam" present, have starts at 1 and two elements are appended; child ends
            // as the third, the one the edit means.
            int have = 0;
            for (pugi::xml_node c = node.child(name.c_str()); c; c = c.next_sibling(name.c_str())) ++have;
            for (; have <= index; ++have) child = node.append_child(name.c_str());
        }
        node = child;
    }
    if (!node || edit.attribute.empty()) return;
    if (!edit.value) {
        node.remove_attribute(edit.attribute.c_str());
        return;
    }
    // An existing attribute is reused, since appending a second one with the same name would make
    // the XML malformed.
    pugi::xml_attribute a = node.attribute(edit.attribute.c_str());
    if (!a) a = node.append_attribute(edit.attribute.c_str());
    a.set_value(edit.value->c_str());
}

std::map<std::string, std::string> TreeParts::Texts() const {
    std::map<std::string, std::string> out;
    for (const auto& [part, document] : documents_) {
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        // The declaration is already written above, so pugixml must not add its own.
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
    for (const ConfigTreeSetup::Edit& edit : state.configTree.edits) parts.Apply(edit);
    return parts.Texts();
}

// The limit of 130 has to match TreeParts::Whole(), or the names accepted here would differ from
// those BuildParts returns.
bool ServesPart(const DeviceState& state, const std::string& part) {
    if (state.ApiNumber() >= 130) return part == "all";
    return part == "dvr" || part == "user" || part == "alarm";
}

// Joins the model values that shape the documents. A section that starts to read another field of
// the model needs that field added here, or a change in it leaves the key as it was and the old
// documents in use.
std::string BuildKey(const DeviceState& state) {
    const ConfigTreeSetup& c = state.configTree;
    std::string key = state.apiVersion + '\n' + state.product + '\n' + c.treeVersion + '\n' + c.signalFormat + '\n' +
                      std::to_string(c.onboardAudio) + '\n' + std::to_string(c.cardAudio) + '\n';
    key += std::to_string(c.audioChannel.value_or(-1)) + '\n';
    for (const auto& [di, out] : state.dido) key += std::to_string(di) + ',' + std::to_string(out) + ';';
    key += '\n';
    for (const Camera& camera : state.cameras) key += camera.name + '\n' + camera.model + '\n';
    for (const ConfigTreeSetup::Edit& edit : c.edits) {
        // The quotes keep an edit that sets the text "(none)" apart from one that removes the
        // attribute.
        key += edit.path + '@' + edit.attribute + '=' + (edit.value ? "'" + *edit.value + "'" : "(none)") + '\n';
    }
    for (const ConfigTreeSetup::Account& a : c.accounts) {
        key += a.name + '\n' + a.password + '\n' + std::to_string(a.admin) + std::to_string(a.expire) + ',' +
               std::to_string(a.day) + ',' + std::to_string(a.time) + '\n';
    }
    key += state.user + '\n' + state.password + '\n' + std::to_string(c.userCount) + ',' + std::to_string(c.monitorPasswd) + std::to_string(c.playbackPasswd) +
           ',' + std::to_string(c.diCount) + ',' + std::to_string(c.doCount) + '\n';
    for (const ConfigTreeSetup::AlarmRule& r : c.alarmRules) {
        key += std::to_string(r.no) + ':' + r.desc + ':' + r.type + '\n';
        for (const ConfigTreeSetup::AlarmEvent& e : r.events) {
            key += e.source + ',' + std::to_string(e.sourceArg) + ',' + e.action + ',' + std::to_string(e.actionArg) +
                   ',' + e.mask + '\n';
        }
    }
    return key;
}

// Compares whole texts with case, so "HX31" is "Analog" but "hx31" is "No Define". TreeCamera
// compares the returned words: "Null Camera" disables the camera, and only classes other than
// "Analog" and "Null Camera" get an "ip" element.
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
