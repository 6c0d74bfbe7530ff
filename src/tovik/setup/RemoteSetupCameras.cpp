// The cameras of generations 2 and 3: the model element and each camera's
// settings as named texts, in the three camera layouts (flat "cam" elements
// below 1.30 and from 1.30, one element with its sub-elements from 1.40).
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "tovik/setup/CameraTree.h"
#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::cams3 {

namespace {

// Versions are written as major times 100 plus minor, so 130 is 1.30. From here on the flat
// cameras lie below "dvrinfo".
constexpr int kGroupedVersion = 130;
// Below this the flat functions serve a camera; from here on the camtree functions do.
constexpr int kTreeVersion = 140;
// From here on the resolution list is read from the tree and not derived from the product.
constexpr int kClassVersion = 141;

// The resolutions of a product: the small models offer two.
constexpr const char* kSmallResolutions[] = {"320*240", "640*480"};
// The order is part of the stored format, as flat trees keep the position in this list. Moving an
// entry would change the meaning of stored settings.
constexpr const char* kResolutions[] = {"320*240", "640*240", "640*480"};

// A null product counts as an unknown one and gets the full list. The span refers to arrays that
// live as long as the program, so it may be kept.
std::span<const char* const> Resolutions(const char* product) {
    const std::string_view p = product ? product : "";
    if (p == "kp" || p == "kp+" || p == "kpmore") return kSmallResolutions;
    return kResolutions;
}

// For "kp" this gives "320*240,640*480": the comma goes before each entry but the first.
std::string ResolutionList(const char* product) {
    std::string list;
    for (const char* r : Resolutions(product)) list += (list.empty() ? "" : ",") + std::string(r);
    return list;
}

// Below 1.30 the cameras lie in the "dvr" part, then in "dvrinfo".
const char* FlatPath(int version) {
    return version >= kGroupedVersion ? "supervision\\dvrinfo\\cam" : "supervision\\cam";
}

// Cameras are counted from 0 in this interface. A number that does not fit becomes -1, so the cast
// cannot turn it into some other camera's index.
int Index(long No) { return No < 0 || No > INT_MAX ? -1 : static_cast<int>(No); }

// Relies on GetCam having checked and cleared pVal, so a failed lookup leaves an empty text.
HRESULT GetFlat(const Tree3& tree, int index, const std::string& attr, std::string* pVal) {
    // Derived from the product alone, so it is answered before the lookup and for a camera that
    // does not exist too.
    if (attr == "resxylist") {
        *pVal = ResolutionList(tree.product);
        return S_OK;
    }
    const char* value = XmlGetAttributeAt(FlatPath(tree.version), tree.device, index, attr.c_str());
    if (!value) return E_FAIL;
    if (attr == "resxy") {
        // Stored as the index into the product's list; an index the list
        // lacks is shown as stored rather than as some other resolution.
        const auto list = Resolutions(tree.product);
        // A stored "1" means "640*480" for the small models but "640*240" for the others. A stored
        // "2" is "640*480" in the full list, while a small model shows it as "2".
        const int at = ReadDecimal(value);
        *pVal = at >= 0 && static_cast<std::size_t>(at) < list.size() ? list[static_cast<std::size_t>(at)] : value;
        return S_OK;
    }
    *pVal = value;
    return S_OK;
}

HRESULT SetFlat(const Tree3& tree, int index, const std::string& attr, const std::string& value) {
    // Devices below 1.30 have no event recording and no disk saving.
    if (tree.version < kGroupedVersion) {
        // Accepted and dropped: the client gets S_OK and the tree is not changed.
        for (const char* name :
             {"motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "save_disk_space"}) {
            if (attr == name) return S_OK;
        }
    }
    std::string stored = value;
    if (attr == "resxy") {
        const auto list = Resolutions(tree.product);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The reverse of the reading in GetFlat: "640*480" is stored as "1" for a small model
            // and as "2" otherwise. A text not in the list is stored as given.
            if (value == list[i]) stored = std::to_string(i);
        }
    }
    return XmlSetAttributeAt(FlatPath(tree.version), tree.device, index, attr.c_str(), stored.c_str()) ? S_OK
                                                                                                       : E_FAIL;
}

}  // namespace

// Turns a model text into the class name that camtree works with. Matches are on the whole text,
// so a model with anything added is "No Define".
std::string CameraClass(int version, const char* model) {
    // The 1.40 firmware compares the model text itself with the class names.
    if (version == kTreeVersion) return model ? model : "";
    // Reached for versions other than 1.40 only; there a missing model gives an empty class
    // instead.
    if (!model) return "No Define";
    const std::string_view m(model);
    for (std::string_view analog : {"HX31", "HX36", "HX38", "HX55", "HX59"}) {
        if (m == analog) return "Analog";
    }
    for (std::string_view ip : {"Axis 214", "Harvane KP/MT/ZN series DVR", "PANOSONIC NP/NS/NF series"}) {
        if (m == ip) return "IP Cam";
    }
    return m == "Null Camera" ? "Null Camera" : "No Define";
}

HRESULT GetCameras(const Tree3& tree, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // The document is the same in both cases; only a whole tree has the "dvrinfo" level.
    const char* path = tree.whole ? "supervision\\dvrinfo\\model" : "supervision\\model";
    const char* value = XmlGetAttribute(path, tree.device, attr.c_str());
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

namespace {

// The camera element's answers with this generation's analog settings: the
// resolution list before 1.41 is the product's.
camtree::Generation Cams3Generation(const Tree3& tree, int index) {
    TiXmlDocument* doc = tree.device;
    camtree::Generation generation;
    // The tree is captured by reference, so the Generation must not outlive it. GetCam and SetCam
    // build it as a temporary for a single call, which keeps to that. The document pointer and
    // index are copied.
    generation.analogRead = [&tree, doc, index](const std::string& attr,
                                                std::string* pVal) -> std::optional<HRESULT> {
        auto read = [&](const char* element, const char* attribute) {
            return CameraGetAttribute(doc, index, element, attribute);
        };
        if (attr == "resxy") return camtree::Plain(read("recording\\resolution", "resxy"), true, pVal);
        if (attr == "resxylist") {
            // At 1.40 exactly the tree is not asked for the list, and the product decides as it
            // does for the flat layouts.
            if (tree.version >= kClassVersion) return camtree::Plain(read("recording\\resolution", "list"), true, pVal);
            *pVal = ResolutionList(tree.product);
            return S_OK;
        }
        if (attr == "save_disk_space") return camtree::Plain(read("recording\\save_disk_space", "stat"), false, pVal);
        // An empty optional means this generation has no answer of its own, which differs from an
        // answer that failed.
        return std::nullopt;
    };
    generation.analogWrite = [doc, index](const std::string& attr, const std::string& value) {
        // Only these two settings are written here; any other name passes through without a
        // change, "resxylist" included.
        if (attr == "resxy") CameraSetAttribute(doc, index, "recording\\resolution", "resxy", value.c_str());
        else if (attr == "save_disk_space")
            CameraSetAttribute(doc, index, "recording\\save_disk_space", "stat", value.c_str());
    };
    return generation;
}

}  // namespace

HRESULT GetCam(const Tree3& tree, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // Cleared before anything can fail, so the caller never mistakes an old text for the camera's
    // setting.
    pVal->clear();
    const int index = Index(No);
    if (tree.version < kTreeVersion) return GetFlat(tree, index, attr, pVal);
    // The class depends on the camera's model, so it is looked up anew on each call and follows a
    // change of model. A null model is handled by CameraClass.
    const std::string cls = CameraClass(tree.version, CameraGetAttribute(tree.device, index, "", "model"));
    return camtree::GetCam(tree.device, index, cls, attr, pVal, Cams3Generation(tree, index));
}

HRESULT SetCam(const Tree3& tree, long No, const std::string& attr, const std::string& value) {
    const int index = Index(No);
    // The same version split as in GetCam; the two must change together, or a setting would be
    // written in one layout and read in another.
    if (tree.version < kTreeVersion) return SetFlat(tree, index, attr, value);
    const std::string cls = CameraClass(tree.version, CameraGetAttribute(tree.device, index, "", "model"));
    return camtree::SetCam(tree.device, index, cls, attr, value, Cams3Generation(tree, index));
}

const char* const kAttributes[] = {
    "camtype", "format", "quality", "resxy", "resxylist", "save_disk_space", "ip_addr", "name", "model", "enable",
    "frate", "motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "srate", "prerec", "postrec",
    "sign", "osdtime", "osdname", "week_hour", "sensor", "mask_status", "mask_sensitive", "bw"};
// Computed from the array, so adding a name needs no second edit.
const std::size_t kAttributeCount = std::size(kAttributes);

}  // namespace tovik::setup::cams3

HRESULT RemoteSetup::GetCameras(const std::string& attr, std::string* pVal) {
    return tovik::setup::cams3::GetCameras(Tree(), attr, pVal);
}

HRESULT RemoteSetup::GetCam(long No, const std::string& attr, std::string* pVal) {
    return tovik::setup::cams3::GetCam(Tree(), No, attr, pVal);
}

HRESULT RemoteSetup::SetCam(long No, const std::string& attr, const std::string& value) {
    return tovik::setup::cams3::SetCam(Tree(), No, attr, value);
}
