// Devices, inputs and outputs, network services and interfaces, and time of
// generations 2 and 3. The dispatching members report only a type they do
// not know: once a known type has its reader or writer, what that finds in
// the tree (a missing element, a value outside its table) leaves the output
// untouched and the tree unchanged, and the call still succeeds.
#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <string_view>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::devices3 {

namespace {

// Versions are the API version times a hundred, so 130 stands for 1.30. From here on the serial
// ports lie under "dvrinfo" (see SerialPort), while GetNetworkInterface still answers PPPoE as
// empty at exactly this version.
constexpr int kGroupedVersion = 130;
// The one version at which the ports are listed as separate "com" elements. Below it each device
// has an attribute naming its port, above it SerialPort gives no answer.
constexpr int kComElementVersion = 140;
// Below this the camera's model is not asked, and each camera takes its sound through an audio
// device.
constexpr int kCameraAudioVersion = 141;
// The highest count GetDIDO believes, for inputs and outputs alike; a larger one is reported as 0,
// not cut down to 256.
constexpr int kMaxInputs = 256;

// Where a device section lies: under "dvrinfo" in one document, under the
// root in the "dvr" part.
std::string Section(const Tree3& tree, const char* name) {
    // For "dido" this gives "supervision\dvrinfo\dido" in a whole tree and "supervision\dido"
    // otherwise. Paths written out in full elsewhere in these functions do not follow tree.whole,
    // so choose with care which of the two a new section needs.
    return std::string(tree.whole ? "supervision\\dvrinfo\\" : "supervision\\") + name;
}

// Narrows a caller's number to a list position, with -1 for one that cannot be a position. Where
// long has 64 bits a bare cast would turn 4294967296 into 0 and quietly pick the first element.
int Index(long No) { return No < 0 || No > INT_MAX ? -1 : static_cast<int>(No); }

// The tree's words and the positions the forms show, in table order.
constexpr const char* kTvStandards[] = {"disable", "ntsc-j", "ntsc-m", "pal-b", "pal-d",
                                        "pal-g",   "pal-h",  "pal-i",  "pal-m", "pal-n"};
// Both tables are indexed by the position the forms exchange, so inserting or reordering entries
// changes the meaning of every number after that point. "30" is shown as "4", and "60", the
// eleventh entry, as "10".
constexpr const char* kWatchdogTimes[] = {"0", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"};
struct SerialDevice {
    const char* word;
    const char* shown;
};
// Order matters for trees older than 1.40: the first device whose port matches wins, and the
// search stops at the first word the tree has no attribute for.
constexpr SerialDevice kSerialDevices[] = {{"ptz", "PTZ"},        {"modem", "Modem"},       {"gsm", "GSM Modem"},
                                           {"voicedialer", "Voice Dialer"}, {"rfclock", "RF clock"},
                                           {"raidbox", "Raid box"}, {"pos", "POS"},         {"none", "None"}};
constexpr const char* kNoSerialDevice = "None";

// The position of `value` in the table as text; false when it has none.
bool Position(const char* value, std::span<const char* const> table, std::string* out) {
    // XmlGetAttribute gives a null for what it does not find, and strcmp must not see it.
    if (!value) return false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (std::strcmp(value, table[i]) == 0) {
            *out = std::to_string(i);
            // `out` is written only on a match, so a caller's earlier text survives a value
            // outside the table.
            return true;
        }
    }
    return false;
}

// The interface names of the audio settings that the tree names otherwise.
std::string AudioAttribute(const std::string& attr) {
    // The names cross over: "live_volume" is stored as "mic", while the stored "live" belongs to
    // "monitor_sound". Names not listed here pass through unchanged.
    if (attr == "playback_volume") return "sound";
    if (attr == "live_volume") return "mic";
    if (attr == "monitor_sound") return "live";
    return attr;
}

// How camera No (from 1) takes its sound: 1 through an audio device, 2 by
// its own switch, 0 none, -1 when the camera tells no model.
int AudioType(const Tree3& tree, long No) {
    // Old trees answer 1 before the model is looked up, so a camera without a model is no error
    // there.
    if (tree.version < kCameraAudioVersion) return 1;
    // Cameras are counted from 1 by the callers but from 0 in the document, hence No - 1 here and
    // in CameraAudio.
    const char* model = CameraGetAttribute(tree.device, Index(No - 1), "", "model");
    if (!model) return -1;
    const std::string_view m(model);
    if (m == "HX31" || m == "HX36" || m == "HX38" || m == "HX55") return 1;
    // A model in neither comparison yields 0, so a new model counts as having no sound until it is
    // added here.
    return m == "HX59" ? 2 : 0;
}

TiXmlElement* CameraAudio(const Tree3& tree, long No) {
    // The camera's own "audio" element, which serves only type 2. Types that go through a device
    // use the list under AudioDevices instead.
    return XmlFindSubElementAt(kCameraPath, tree.device, Index(No - 1), "audio");
}

std::string AudioDevices(const Tree3& tree) { return Section(tree, "audio\\device"); }

// The number of the audio device bound to camera No; "disable" when none
// is. False when the devices cannot tell.
bool BoundDevice(const Tree3& tree, long No, std::string* out) {
    // The sum is formed in long long so that two large counts cannot overflow.
    const long long devices = static_cast<long long>(tree.onboardAudio) + tree.cardAudio;
    TiXmlElement* device = XmlFindElement(AudioDevices(tree).c_str(), tree.device);
    // The walk is bounded by the announced counts, not by the elements present. With four devices
    // announced and three listed, a camera bound to none of the three runs out of elements and
    // gets false, not "disable". With no devices announced the answer is "disable" at once.
    for (long long i = 0; i < devices; ++i, device = device ? device->NextSiblingElement("device") : nullptr) {
        const char* camera = device ? device->Attribute("cam_no") : nullptr;
        if (!camera) return false;
        // The camera number is compared by value here, while BindDevice compares it as text.
        if (ReadDecimal(camera) != No) continue;
        const char* number = device->Attribute("no");
        if (!number) return false;
        *out = number;
        return true;
    }
    *out = "disable";
    return true;
}

// Binds camera No to the audio device numbered `number`, freeing the one it
// had; all or nothing.
void BindDevice(const Tree3& tree, long No, const std::string& number) {
    const std::string path = AudioDevices(tree);
    TiXmlElement* first = XmlFindElement(path.c_str(), tree.device);
    for (TiXmlElement* d = first; d; d = d->NextSiblingElement("device")) {
        // The first pass changes nothing and gives up if a device lacks its number. This makes the
        // binding all or nothing, and it lets the second pass compare `number` with the attribute
        // without a null check.
        if (!d->Attribute("no")) return;
    }
    const std::string camera = std::to_string(No);
    for (TiXmlElement* d = first; d; d = d->NextSiblingElement("device")) {
        const char* bound = d->Attribute("cam_no");
        // The chosen device takes the camera even if it served another one, and any other device
        // holding this camera is released. Moving camera 3 from device 1 to device 2 leaves
        // "disable" on 1 and "3" on 2. A number no device carries, such as the "disable"
        // BoundDevice reports, only releases.
        if (number == d->Attribute("no")) d->SetAttribute("cam_no", camera.c_str());
        else if (bound && camera == bound) d->SetAttribute("cam_no", "disable");
    }
}

// The serial device of port No.
void SerialPort(const Tree3& tree, long No, std::string* pVal) {
    // Above 1.40 the caller's text stays as it was; "None" is not written.
    if (tree.version > kComElementVersion) return;
    if (tree.version == kComElementVersion) {
        // A port the DVR does not list, or lists with a device we have no
        // name for, has nothing on it as far as the forms can tell.
        *pVal = kNoSerialDevice;
        TiXmlElement* com = XmlFindElementAt("supervision\\dvrinfo\\comport\\com", tree.device, Index(No));
        // Ports are asked for from 0 but numbered from 1 in the tree. Port 0 must be the first
        // "com" and carry no="1"; an element whose number disagrees with its position is treated
        // as not listed.
        if (!com || ReadDecimal(com->Attribute("no")) != No + 1) return;
        for (const SerialDevice& d : kSerialDevices) {
            // The words in the table differ from one another, so at most one entry matches
            // although the loop runs to its end.
            if (const char* dev = com->Attribute("dev"); dev && std::strcmp(dev, d.word) == 0) *pVal = d.shown;
        }
        return;
    }
    // Older DVRs keep one attribute per device holding the port it is on,
    // counted from 1.
    const char* path = tree.version >= kGroupedVersion ? "supervision\\dvrinfo\\comport" : "supervision\\comport";
    // The path is chosen by version and not by Section, since the ports moved under "dvrinfo" with
    // 1.30.
    TiXmlElement* ports = XmlFindElement(path, tree.device);
    *pVal = kNoSerialDevice;
    for (const SerialDevice& d : kSerialDevices) {
        const char* port = ports ? ports->Attribute(d.word) : nullptr;
        // A missing attribute ends the search instead of skipping one device, so "None" stands
        // even if a later device names this port.
        if (!port) return;
        // Port 1 with modem="2" gives "Modem", once "ptz" is present and names another port. The
        // INT_MAX test comes first because No + 1 would overflow a 32-bit long.
        if (No < INT_MAX && ReadDecimal(port) == No + 1) {
            *pVal = d.shown;
            return;
        }
    }
}

// "recycle_days" as the device keeps it: a whole number of days up to a
// year.
bool RecycleDays(const char* text) {
    // Three characters are enough for 365, and the limit keeps the later conversion to small
    // numbers.
    if (!text || !*text || std::strlen(text) > 3) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    // "0", "007" and "365" pass, "366" does not. Signs and blanks have already been refused by the
    // digit test.
    return ReadDecimal(text) <= 365;
}

HRESULT GetAt(const Tree3& tree, const char* section, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // Inputs and outputs are counted from 0, unlike cameras and audio devices, so No goes to Index
    // without subtracting one.
    const char* value = XmlGetAttributeAt(Section(tree, section).c_str(), tree.device, Index(No), attr.c_str());
    // Unlike ReadInto, a missing section, position or attribute is an error the caller sees.
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

HRESULT SetAt(const Tree3& tree, const char* section, long No, const std::string& attr, const std::string& value) {
    // The attribute name and the value go to the tree unchecked by this function; the result only
    // tells whether the write took place.
    return XmlSetAttributeAt(Section(tree, section).c_str(), tree.device, Index(No), attr.c_str(), value.c_str())
               ? S_OK
               : E_FAIL;
}

// Reads attribute `attr` of the section into pVal when both are there.
void ReadInto(const Tree3& tree, const std::string& path, const std::string& attr, std::string* pVal) {
    // A null pVal is accepted silently here. The network and time getters therefore report S_OK
    // for a known type even when they are given nowhere to put the answer.
    if (!pVal) return;
    if (const char* value = XmlGetAttribute(path.c_str(), tree.device, attr.c_str())) *pVal = value;
}

}  // namespace

HRESULT GetDIDO(const Tree3& tree, long* pDI, long* pDO) {
    if (!pDI || !pDO) return E_POINTER;
    const std::string path = Section(tree, "dido");
    const char* di = XmlGetAttribute(path.c_str(), tree.device, "di");
    const char* out = XmlGetAttribute(path.c_str(), tree.device, "do");
    // Both attributes must be there before either count is stored, so a failed call leaves both
    // outputs alone.
    if (!di || !out) return E_FAIL;
    auto count = [](const char* text) {
        const int n = ReadDecimal(text);
        // A count below 0 or above 256 becomes 0 and the call still succeeds: "300" reads as no
        // inputs, "16" as 16.
        return n < 0 || n > kMaxInputs ? 0 : n;
    };
    *pDI = count(di);
    *pDO = count(out);
    return S_OK;
}

HRESULT SetDIDO(const Tree3& tree, long Di, long Do) {
    // Accepts 0, 4, 8, 12 and 16. This is narrower than what GetDIDO reads, so a count such as 6
    // can be read but not written back.
    auto allowed = [](long n) { return n >= 0 && n <= 16 && n % 4 == 0; };
    if (!allowed(Di) || !allowed(Do)) return E_INVALIDARG;
    const std::string path = Section(tree, "dido");
    // The element is looked up first, so that a missing section is reported before anything is
    // written; the results of the two writes below are not checked.
    if (!XmlFindElement(path.c_str(), tree.device)) return E_FAIL;
    XmlSetAttribute(path.c_str(), tree.device, "di", std::to_string(Di).c_str());
    XmlSetAttribute(path.c_str(), tree.device, "do", std::to_string(Do).c_str());
    return S_OK;
}

HRESULT GetDI(const Tree3& tree, long No, const std::string& attr, std::string* pVal) {
    return GetAt(tree, "di", No, attr, pVal);
}
HRESULT SetDI(const Tree3& tree, long No, const std::string& attr, const std::string& value) {
    return SetAt(tree, "di", No, attr, value);
}
HRESULT GetDO(const Tree3& tree, long No, const std::string& attr, std::string* pVal) {
    return GetAt(tree, "do", No, attr, pVal);
}
HRESULT SetDO(const Tree3& tree, long No, const std::string& attr, const std::string& value) {
    return SetAt(tree, "do", No, attr, value);
}

HRESULT GetDeviceInfo(const Tree3& tree, const std::string& type, long No, const std::string& attr,
                      std::string* pVal) {
    if (!pVal) return E_POINTER;
    if (type == "audio") {
        const int audioType = AudioType(tree, No);
        // These three names are answered before the type is considered, so a caller can learn that
        // a camera has type 0 or -1 instead of getting "disable" or "error".
        if (attr == "audio_type") *pVal = std::to_string(audioType);
        else if (attr == "onboard_audio_count") *pVal = std::to_string(tree.onboardAudio);
        else if (attr == "card_audio_count") *pVal = std::to_string(tree.cardAudio);
        else if (audioType == 2) {
            // For a camera with its own switch any other attribute name answers with "stat",
            // "audio_no" included.
            if (TiXmlElement* audio = CameraAudio(tree, No); audio && audio->Attribute("stat"))
                *pVal = audio->Attribute("stat");
        } else if (audioType == 1 && attr == "audio_no") {
            // "audio_no" needs a search because the binding is stored on the device, not on the
            // camera. The cases after this one keep their order: types 0 and -1 must be answered
            // before the last branch, which reads the device at position No - 1 and fits type 1
            // only.
            std::string bound;
            if (BoundDevice(tree, No, &bound)) *pVal = bound;
        } else if (audioType == 0) {
            *pVal = "disable";
        } else if (audioType == -1) {
            *pVal = "error";
        } else if (const char* value = XmlGetAttributeAt(AudioDevices(tree).c_str(), tree.device, Index(No - 1),
                                                          AudioAttribute(attr).c_str())) {
            *pVal = value;
        }
        return S_OK;
    }
    if (type == "tvout" || type == "watchdog") {
        const bool tv = type == "tvout";
        const char* value = XmlGetAttribute(Section(tree, tv ? "tvout" : "watchdog").c_str(), tree.device, attr.c_str());
        std::string shown;
        // The attribute name is not checked: whichever is asked for, its value is looked up in the
        // table and given back as a position, so "pal-b" comes out as "3". No is not used for
        // these types.
        if (tv ? Position(value, kTvStandards, &shown) : Position(value, kWatchdogTimes, &shown)) *pVal = shown;
        return S_OK;
    }
    if (type == "comport") {
        SerialPort(tree, No, pVal);
        return S_OK;
    }
    if (type == "storage") {
        if (attr != "recycle_days") {
            // Another storage attribute reads as empty with S_OK, while SetDeviceInfo refuses it
            // with E_FAIL.
            pVal->clear();
            return S_OK;
        }
        const char* days = XmlGetAttribute("supervision\\dvrinfo\\recycle", tree.device, "duration");
        // Storage is stricter than the other types: a missing duration or one outside 0 to 365
        // fails the call instead of leaving the output as it was.
        if (!days) return E_FAIL;
        const int n = ReadDecimal(days);
        if (n < 0 || n > 365) return E_FAIL;
        *pVal = days;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT SetDeviceInfo(const Tree3& tree, const std::string& type, long No, const std::string& attr,
                      const std::string& value) {
    if (type == "audio") {
        const int audioType = AudioType(tree, No);
        if (audioType == 1 && attr == "audio_no") {
            // Only type 1 has a binding to change; BindDevice returns nothing, so a refused
            // binding still ends in S_OK.
            BindDevice(tree, No, value);
        } else if (audioType == 2) {
            // As in reading, the attribute name does not matter for type 2 and the value goes to
            // "stat".
            if (TiXmlElement* audio = CameraAudio(tree, No)) audio->SetAttribute("stat", value.c_str());
        } else {
            XmlSetAttributeAt(AudioDevices(tree).c_str(), tree.device, Index(No - 1), AudioAttribute(attr).c_str(),
                              value.c_str());
        }
        return S_OK;
    }
    if (type == "watchdog") {
        // Positions 0 to 9 name their time; anything else is the longest.
        const char* time = kWatchdogTimes[std::size(kWatchdogTimes) - 1];
        // GetDeviceInfo shows "60" as position "10". That text has two characters, misses this
        // test and ends at the last entry, which is "60" again. "4" selects "30".
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') time = kWatchdogTimes[value[0] - '0'];
        XmlSetAttribute(Section(tree, "watchdog").c_str(), tree.device, attr.c_str(), time);
        return S_OK;
    }
    if (type == "storage") {
        // The value is checked before the write, so what is stored here also passes the range test
        // on reading. "tvout" and "comport" have no writer and end in the E_FAIL below.
        if (attr != "recycle_days" || !RecycleDays(value.c_str())) return E_FAIL;
        return XmlSetAttribute("supervision\\dvrinfo\\recycle", tree.device, "duration", value.c_str()) ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

HRESULT GetNetworkService(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    if (type == "qaxil") {
        // The live frame rate is a setting from 1.31 on.
        if (attr == "monitor_framerate" && (!tree.whole || tree.version == kGroupedVersion)) {
            if (pVal) pVal->clear();
            return S_OK;
        }
        ReadInto(tree, Section(tree, "qaxil"), attr, pVal);
        return S_OK;
    }
    if (type == "samba") {
        ReadInto(tree, Section(tree, "samba"), attr, pVal);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT SetNetworkService(const Tree3& tree, const std::string& type, const std::string& attr,
                          const std::string& value) {
    if (type == "qaxil") {
        // Whether the DVR may be set up remotely is the DVR's own to say.
        if (attr == "setup") return S_OK;
        if (attr == "monitor_framerate" && !tree.whole) return S_OK;
        XmlSetAttribute(Section(tree, "qaxil").c_str(), tree.device, attr.c_str(), value.c_str());
        return S_OK;
    }
    if (type == "samba") {
        XmlSetAttribute(Section(tree, "samba").c_str(), tree.device, attr.c_str(), value.c_str());
        return S_OK;
    }
    return E_FAIL;
}

HRESULT GetTimeInfo(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    // The type doubles as the section's element name below, so only these two may get through.
    if (type != "timezone" && type != "datetime") return E_FAIL;
    ReadInto(tree, Section(tree, type.c_str()), attr, pVal);
    return S_OK;
}

HRESULT GetNetworkInterface(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    if (type == "ipaddress") {
        // The address is read from the status branch of the tree, not from a settings section.
        ReadInto(tree, Section(tree, "dvr_status\\network\\net"), attr, pVal);
        return S_OK;
    }
    if (type == "ddns") {
        ReadInto(tree, Section(tree, "ddns"), attr, pVal);
        return S_OK;
    }
    if (type == "pppoe") {
        if (tree.version <= kGroupedVersion) {
            // An empty text is given up to and including 1.30; later versions keep the old text
            // when the element is missing.
            if (pVal) pVal->clear();
        } else {
            ReadInto(tree, "supervision\\dvrinfo\\dvr_status\\network\\pppoe", attr, pVal);
        }
        return S_OK;
    }
    return E_FAIL;
}

}  // namespace tovik::setup::devices3

namespace devices3 = tovik::setup::devices3;

// The members below hold no logic of their own. Each asks Tree() afresh and hands the result to
// the function of the same name in devices3, so behaviour is changed there and not here.
HRESULT RemoteSetup::GetDIDO(long* pDI, long* pDO) { return devices3::GetDIDO(Tree(), pDI, pDO); }
HRESULT RemoteSetup::SetDIDO(long Di, long Do) { return devices3::SetDIDO(Tree(), Di, Do); }
HRESULT RemoteSetup::GetDI(long No, const std::string& attr, std::string* pVal) {
    return devices3::GetDI(Tree(), No, attr, pVal);
}
HRESULT RemoteSetup::SetDI(long No, const std::string& attr, const std::string& value) {
    return devices3::SetDI(Tree(), No, attr, value);
}
HRESULT RemoteSetup::GetDO(long No, const std::string& attr, std::string* pVal) {
    return devices3::GetDO(Tree(), No, attr, pVal);
}
HRESULT RemoteSetup::SetDO(long No, const std::string& attr, const std::string& value) {
    return devices3::SetDO(Tree(), No, attr, value);
}
HRESULT RemoteSetup::GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) {
    return devices3::GetDeviceInfo(Tree(), type, No, attr, pVal);
}
HRESULT RemoteSetup::SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                                   const std::string& value) {
    return devices3::SetDeviceInfo(Tree(), type, No, attr, value);
}
HRESULT RemoteSetup::GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) {
    return devices3::GetNetworkService(Tree(), type, attr, pVal);
}
HRESULT RemoteSetup::SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) {
    return devices3::SetNetworkService(Tree(), type, attr, value);
}
HRESULT RemoteSetup::GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) {
    return devices3::GetTimeInfo(Tree(), type, attr, pVal);
}
HRESULT RemoteSetup::GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) {
    return devices3::GetNetworkInterface(Tree(), type, attr, pVal);
}
