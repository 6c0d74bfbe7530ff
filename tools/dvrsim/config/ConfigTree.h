#pragma once

#include <map>
#include <span>
#include <string>

#include <pugixml.hpp>

#include "DeviceModel.h"

// The device's configuration tree ("supervision"), built from the device
// model the way a DVR of the model's API version lays it out:
//
// - below API 1.30 three documents ("dvr", "user", "alarm"), each rooted at
//   "supervision" with its sections directly below;
// - from 1.30 one document ("all") with the sections grouped under
//   "supervision\dvrinfo", "supervision\userinfo" and
//   "supervision\alarminfo"; from 6.00 (setup generation 4) the root carries
//   the tree's version.
//
// The tree is made by sections, one function per family of settings (model
// and cameras, users, inputs and outputs, alarm senders, ...), each writing
// its elements for the API version into the place TreeParts gives it.
// Sections run in the order of Sections() on one tree, so a later section
// may add to elements an earlier one made (schedule rules into each camera's
// "schedule"). A new family is a new function in config/ and one line in
// Sections().
namespace dvrsim::config {

// What every section writes with: an attribute, a child element.
inline void Set(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name) = value.c_str();
}
inline pugi::xml_node Child(pugi::xml_node parent, const char* name) { return parent.append_child(name); }

// The places one build writes into.
class TreeParts {
public:
    explicit TreeParts(const DeviceState& state);
    TreeParts(const TreeParts&) = delete;
    TreeParts& operator=(const TreeParts&) = delete;

    const DeviceState& State() const { return state_; }
    // The API version as a number, "a.b" read as a x 100 + b.
    int Api() const { return api_; }
    // One document in groups (from 1.30) or three documents.
    bool Whole() const { return api_ >= 130; }
    // Setup generation 4 (from 6.00).
    bool Generation4() const { return api_ >= 600; }

    // Where the device's, the users' and the alarm settings go: in the whole
    // document "supervision\dvrinfo", "supervision\userinfo" and
    // "supervision\alarminfo" (each made on first use), in split mode the
    // root "supervision" of the part "dvr", "user" or "alarm".
    pugi::xml_node Dvr();
    pugi::xml_node User();
    pugi::xml_node Alarm();

    // Applies one of the model's edits (ConfigTreeSetup::Edit).
    void Apply(const ConfigTreeSetup::Edit& edit);

    // The documents by part name, as the device sends them: an XML
    // declaration, then the tree without added white space.
    std::map<std::string, std::string> Texts() const;

private:
    pugi::xml_node Group(const char* wholeName, const char* part);

    const DeviceState& state_;
    int api_;
    std::map<std::string, pugi::xml_document> documents_;
};

// Whether an edit (ConfigTreeSetup::Edit) names elements and an attribute
// that can be written: XML names of letters, digits, '_', '-' and '.', not
// starting with a digit, '-' or '.' (a step may end in "#k"); an empty path
// is the root. An edit that fails this would make a document no parser takes.
bool ValidEdit(const ConfigTreeSetup::Edit& edit);

// Whether a word is one the generation-4 DVRs of any version list for an
// alarm rule's type, an event's source or an event's action.
enum class AlarmWord { kType, kSource, kAction };
bool KnownAlarmWord(AlarmWord kind, const std::string& word);

// One family of settings.
using Section = void (*)(TreeParts& parts);

// The sections in the order they write.
std::span<const Section> Sections();

// The documents of every part the device serves, built from the model.
std::map<std::string, std::string> BuildParts(const DeviceState& state);

// The parts a device of this model serves: "all" from 1.30, else "dvr",
// "user" and "alarm".
bool ServesPart(const DeviceState& state, const std::string& part);

// What the built documents depend on; BuildParts again when it changes.
std::string BuildKey(const DeviceState& state);

// The camera class a DVR gives a model text: "Analog", "IP Cam",
// "Null Camera" or "No Define".
const char* CameraClass(const std::string& model);

// The sections of this folder.
void ModelSection(TreeParts& parts);   // "model", "signal", "audio" counts
void CameraSection(TreeParts& parts);  // the cameras in the three layouts
// Generation 4 (from 6.00) only:
void UserSection(TreeParts& parts);    // "userinfo\user_list"
void SystemSection(TreeParts& parts);  // audio inputs, system, network, security, schedule rules
void AlarmSection(TreeParts& parts);   // "type_set_list" and "alarm"
// Generations 2 and 3 (below 6.00) only:
void UserSection3(TreeParts& parts);    // "user" accounts with packed rights
void DeviceSection3(TreeParts& parts);  // inputs/outputs, audio devices, system, network, security, schedule rules
void AlarmSection3(TreeParts& parts);   // the four senders and the alarm notices

}  // namespace dvrsim::config
