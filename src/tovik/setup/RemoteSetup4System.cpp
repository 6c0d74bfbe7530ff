// System, network and device information of generation 4: string members
// that take a type word and an attribute name, some of them translating
// between the client's small codes and the tree's words.
#include <climits>
#include <cstring>
#include <string_view>

#include "tovik/setup/Records4.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// Backslashes separate the levels, and the last name is a repeated element. The code reaches it by
// position through Device, or by walking its siblings when cam_no decides.
constexpr const char* kDevicePath = "supervision\\dvrinfo\\audio\\device";
constexpr int kMaxRecycleDays = 365;

// The tree's word comes first and the client's code second. CodeOf goes from word to code and
// WatchdogWord goes back, so swapping the two in a table row breaks both directions.
struct Code {
    const char* word;
    const char* code;
};

// Used for reading only: SetDeviceInfo4 has no "tvout" case and answers E_FAIL for it.
constexpr Code kTvOut[] = {{"disable", "0"}, {"ntsc-j", "1"}, {"ntsc-m", "2"}, {"pal-b", "3"}, {"pal-d", "4"},
                           {"pal-g", "5"},   {"pal-h", "6"},  {"pal-i", "7"},  {"pal-m", "8"}, {"pal-n", "9"}};
// Code k stands for 10 + 5k seconds; "0" is off.
constexpr Code kWatchdog[] = {{"0", "0"},  {"15", "1"}, {"20", "2"}, {"25", "3"}, {"30", "4"}, {"35", "5"},
                              {"40", "6"}, {"45", "7"}, {"50", "8"}, {"55", "9"}, {"60", "10"}};

// Taking the table by reference keeps its length N, which the loop needs. "pal-b" gives "3" from
// kTvOut; a word not in the table gives null, which Give turns into leaving the caller's text
// alone. The result points at a literal and needs no freeing.
template <std::size_t N>
const char* CodeOf(const char* word, const Code (&table)[N]) {
    // The word comes straight from an attribute lookup, so a missing attribute arrives here as
    // null, which strcmp must not get.
    if (!word) return nullptr;
    for (const Code& c : table) {
        if (std::strcmp(word, c.word) == 0) return c.code;
    }
    return nullptr;
}

// The watchdog written back: the table's word of a code, the longest time
// for any other.
const char* WatchdogWord(const std::string& code) {
    // Code "4" becomes "30" and "0" stays "0", while "11" or an empty text matches no row and
    // falls through to the longest time.
    for (const Code& c : kWatchdog) {
        if (code == c.code) return c.word;
    }
    return "60";
}

// How a camera's audio is reached: -1 no camera or model, 1 through an audio
// device, 2 the camera's own "audio" element, 0 none.
int AudioType(TiXmlDocument* doc, long No) {
    // Cameras are numbered from 1 here and the tree is indexed from 0. The range is checked before
    // the cast, because a long can be wider than an int and a cut-off number would name another
    // camera.
    if (No < 1 || No > INT_MAX) return -1;
    const char* model = CameraGetAttribute(doc, static_cast<int>(No - 1), "", "model");
    if (!model) return -1;
    // The whole model text must match, so "HX31" with anything added is type 0.
    for (const char* m : {"HX31", "HX36", "HX38", "HX55"}) {
        if (std::strcmp(model, m) == 0) return 1;
    }
    for (const char* m : {"HX59", "HX54"}) {
        if (std::strcmp(model, m) == 0) return 2;
    }
    return 0;
}

// The device attribute behind the client's name.
const char* DeviceAttribute(const std::string& attr) {
    // The result is either a literal or a pointer into attr, so it holds only while attr lives
    // unchanged. Both callers use it within one expression.
    if (attr == "playback_volume") return "sound";
    if (attr == "live_volume") return "mic";
    if (attr == "monitor_sound") return "live";
    return attr.c_str();
}

// Finds a device by its place in the list, 1 being the first, and not by its cam_no. A number out
// of range gives null, as a missing device does.
TiXmlElement* Device(TiXmlDocument* doc, long No) {
    return No < 1 || No > INT_MAX ? nullptr : XmlFindElementAt(kDevicePath, doc, static_cast<int>(No - 1));
}

// A null value is no error here: the caller's text stays as it was, and the methods that use this
// still answer S_OK. Callers that must tell the difference have to preset the text.
void Give(std::string* pVal, const char* value) {
    if (pVal && value) *pVal = value;
}

// "0" to "365" as the device keeps it; atoi's reading, so an empty text is 0.
bool RecycleDays(const char* text) {
    if (!text) return false;
    const int days = ReadDecimal(text);
    return days >= 0 && days <= kMaxRecycleDays;
}

// Returns a temporary, so a c_str() taken from it is good only inside the same full expression.
// Don't keep that pointer in a variable.
std::string Path(const char* element) { return std::string("supervision\\dvrinfo\\") + element; }

// A type word that picks one element whose attributes pass unchanged.
HRESULT Plain(TiXmlDocument* doc, const std::string& type, const std::string& attr, std::string* pVal,
              std::initializer_list<std::pair<const char*, const char*>> types) {
    // The client's word and the element are separate because they can differ: "ipaddress" leads to
    // supervision\dvrinfo\dvr_status\network\net.
    for (const auto& [word, element] : types) {
        if (type == word) {
            // A missing attribute leaves pVal untouched and still counts as success; only an
            // unknown type word fails.
            Give(pVal, XmlGetAttribute(Path(element).c_str(), doc, attr.c_str()));
            return S_OK;
        }
    }
    return E_FAIL;
}

}  // namespace

namespace tovik::setup {

// Picks the element by the type word. "audio", "tvout" and "watchdog" answer S_OK even when
// nothing was found, while "storage" fails on a recycle time that is missing or out of range.
HRESULT GetDeviceInfo4(const Tree4& tree, const AudioCounts& audio, const std::string& type, long No,
                       const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    TiXmlDocument* doc = tree.doc;
    if (type == "audio") {
        // Worked out before attr is looked at, since "audio_type" returns the number itself and
        // the later branches depend on it.
        const int audioType = AudioType(doc, No);
        // This and the two counts come before the branches on the type, so they are answered for a
        // camera that does not exist as well, with "-1" as its type.
        if (attr == "audio_type") {
            *pVal = std::to_string(audioType);
        } else if (attr == "onboard_audio_count") {
            *pVal = std::to_string(audio.onboard);
        } else if (attr == "card_audio_count") {
            *pVal = std::to_string(audio.card);
        } else if (audioType == 2) {
            // Every attribute not answered above gets the "stat" of the camera's own element,
            // whatever its name. Type 2 implies that No passed the range check in AudioType, so
            // the cast holds.
            Give(pVal, CameraGetAttribute(doc, static_cast<int>(No - 1), "audio", "stat"));
        } else if (audioType == 1 && attr == "audio_no") {
            // A device that says nothing of its camera ends the search: the
            // devices after it are not trusted to be in order.
            const char* found = "disable";
            // For camera 3 with devices on cameras 1 and 3, the walk stops at the second device
            // and returns its "no". If no device has the camera, "disable" stays.
            for (TiXmlElement* device = XmlFindElement(kDevicePath, doc); device;
                 device = device->NextSiblingElement("device")) {
                const char* camera = device->Attribute("cam_no");
                if (!camera) {
                    // Null makes Give leave the caller's text, so an abandoned search differs from
                    // the "disable" of a finished one.
                    found = nullptr;
                    break;
                }
                // Compared as numbers. A released device holds "disable", which reads as 0 and
                // cannot match, because No is at least 1 here.
                if (ReadDecimal(camera) == No) {
                    found = device->Attribute("no");
                    break;
                }
            }
            Give(pVal, found);
        } else if (audioType == 0) {
            *pVal = "disable";
        } else if (audioType == -1) {
            *pVal = "error";
        } else if (TiXmlElement* device = Device(doc, No)) {
            Give(pVal, device->Attribute(DeviceAttribute(attr)));
        }
        // Audio problems are told in the text, as "error" or "disable", and not in the result
        // code.
        return S_OK;
    }
    if (type == "tvout") {
        Give(pVal, CodeOf(XmlGetAttribute(Path("tvout").c_str(), doc, attr.c_str()), kTvOut));
        return S_OK;
    }
    if (type == "watchdog") {
        // A stored "30" is returned as "4". A stored time between the steps, such as "17", has no
        // code and leaves the caller's text.
        Give(pVal, CodeOf(XmlGetAttribute(Path("watchdog").c_str(), doc, attr.c_str()), kWatchdog));
        return S_OK;
    }
    if (type == "storage") {
        // Other storage settings answer an empty text with success, unlike the untouched text of
        // the types above.
        if (attr != "recycle_days") {
            pVal->clear();
            return S_OK;
        }
        const char* days = XmlGetAttribute(Path("recycle").c_str(), doc, "duration");
        // Covers a missing attribute too, since RecycleDays refuses null. "365" passes, "366"
        // fails, and pVal is not changed on failure.
        if (!RecycleDays(days)) return E_FAIL;
        *pVal = days;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT SetDeviceInfo4(const Tree4& tree, const std::string& type, long No, const std::string& attr,
                       const std::string& value) {
    TiXmlDocument* doc = tree.doc;
    if (type == "audio") {
        const int audioType = AudioType(doc, No);
        if (audioType == 1 && attr == "audio_no") {
            // The device named takes the camera, any other device that had
            // it lets it go.
            const std::string camera = std::to_string(No);
            // The walk goes on after the match, because the previous holder may stand before or
            // after it. With No 3 and value "2", device 2 gets cam_no "3" and a device 5 that had
            // "3" gets "disable". A value that names no device just releases the camera.
            for (TiXmlElement* device = XmlFindElement(kDevicePath, doc); device;
                 device = device->NextSiblingElement("device")) {
                const char* number = device->Attribute("no");
                // Without a number a device cannot be chosen, and it is also passed over for
                // release.
                if (!number) continue;
                const char* current = device->Attribute("cam_no");
                if (value == number) device->SetAttribute("cam_no", camera.c_str());
                else if (current && camera == current) device->SetAttribute("cam_no", "disable");
            }
        } else if (audioType == 2) {
            // As in reading, the attribute name plays no part for this type: the value goes to
            // "stat".
            CameraSetAttribute(doc, static_cast<int>(No - 1), "audio", "stat", value.c_str());
        } else if (TiXmlElement* device = Device(doc, No)) {
            device->SetAttribute(DeviceAttribute(attr), value.c_str());
        }
        return S_OK;
    }
    if (type == "watchdog") {
        // The client sends a code and the tree gets seconds, so "5" is stored as "35".
        XmlSetAttribute(Path("watchdog").c_str(), doc, attr.c_str(), WatchdogWord(value));
        return S_OK;
    }
    // The client's "recycle_days" is the "duration" of the recycle element. The same check guards
    // reading, so a value accepted here can be read back.
    if (type == "storage" && attr == "recycle_days" && RecycleDays(value.c_str()))
        return XmlSetAttribute(Path("recycle").c_str(), doc, "duration", value.c_str()) ? S_OK : E_FAIL;
    return E_FAIL;
}

HRESULT GetNetworkService4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    return Plain(tree.doc, type, attr, pVal, {{"qaxil", "qaxil"}, {"samba", "samba"}});
}

HRESULT SetNetworkService4(const Tree4& tree, const std::string& type, const std::string& attr,
                           const std::string& value) {
    // The type word becomes part of the path below, so it must be one of these two element names.
    if (type != "qaxil" && type != "samba") return E_FAIL;
    // The device's own setup switch is the device's to set.
    if (type == "qaxil" && attr == "setup") return S_OK;
    XmlSetAttribute(Path(type.c_str()).c_str(), tree.doc, attr.c_str(), value.c_str());
    return S_OK;
}

HRESULT GetTimeInfo4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    return Plain(tree.doc, type, attr, pVal, {{"timezone", "timezone"}, {"datetime", "datetime"}});
}

HRESULT GetNetworkInterface4(const Tree4& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    return Plain(tree.doc, type, attr, pVal,
                 {{"ipaddress", "dvr_status\\network\\net"}, {"ddns", "ddns"}, {"pppoe", "dvr_status\\network\\pppoe"}});
}

HRESULT GetSystemID4(const Tree4& tree, std::string* pSystemID) {
    if (!pSystemID) return E_POINTER;
    // Unlike the Plain readers, a missing number is a failure here, so the caller can tell it from
    // an old text.
    const char* id = XmlGetAttribute(Path("system_id").c_str(), tree.doc, "num");
    if (!id) return E_FAIL;
    *pSystemID = id;
    return S_OK;
}

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) {
    // The audio counts are kept in this object and not in the tree, so they are handed over beside
    // it, onboard first.
    return tovik::setup::GetDeviceInfo4(Tree(), {onboardAudio_, cardAudio_}, type, No, attr, pVal);
}

HRESULT RemoteSetup4::SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                                    const std::string& value) {
    return tovik::setup::SetDeviceInfo4(Tree(), type, No, attr, value);
}

HRESULT RemoteSetup4::GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) {
    return tovik::setup::GetNetworkService4(Tree(), type, attr, pVal);
}

HRESULT RemoteSetup4::SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) {
    return tovik::setup::SetNetworkService4(Tree(), type, attr, value);
}

HRESULT RemoteSetup4::GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) {
    return tovik::setup::GetTimeInfo4(Tree(), type, attr, pVal);
}

HRESULT RemoteSetup4::GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) {
    return tovik::setup::GetNetworkInterface4(Tree(), type, attr, pVal);
}

HRESULT RemoteSetup4::GetSystemID(std::string* pSystemID) { return tovik::setup::GetSystemID4(Tree(), pSystemID); }
