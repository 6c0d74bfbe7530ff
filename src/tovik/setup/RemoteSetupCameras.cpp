// The cameras of generations 2 and 3: the model element and each camera's
// settings as named texts, in the three camera layouts (flat "cam" elements
// below 1.30 and from 1.30, one element with its sub-elements from 1.40).
#include <climits>
#include <cstring>
#include <span>
#include <string_view>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::cams3 {

namespace {

constexpr int kGroupedVersion = 130;
constexpr int kTreeVersion = 140;
constexpr int kClassVersion = 141;

// One direction of a translation table; a value the table lacks takes
// `otherwise` (null: the value passes unchanged).
struct Word {
    const char* from;
    const char* to;
};

const char* Translate(const char* value, std::span<const Word> table, const char* otherwise) {
    if (value) {
        for (const Word& w : table) {
            if (std::strcmp(value, w.from) == 0) return w.to;
        }
    }
    return otherwise;
}

constexpr Word kSignalRead[] = {{"pal", "0"}, {"ntsc", "1"}};
constexpr Word kQualityRead[] = {{"poor", "0"}, {"low", "1"}, {"middle", "2"}, {"high", "3"}};
constexpr Word kQualityWrite[] = {{"0", "poor"}, {"1", "low"}, {"2", "middle"}, {"3", "high"}};
constexpr Word kEnableRead[] = {{"disable", "0"}, {"enable", "1"}};
constexpr Word kEnableWrite[] = {{"0", "disable"}, {"1", "enable"}, {"2", "hide"}};
constexpr Word kEventModeRead[] = {{"frame_rate", "frate_no_rec"}};
constexpr Word kEventModeWrite[] = {{"frate_no_rec", "frame_rate"}};
constexpr Word kSignRead[] = {{"enable", "1"}};
constexpr Word kSignWrite[] = {{"0", "disable"}};
constexpr Word kCornerRead[] = {{"top-left", "0"}, {"top-right", "1"}, {"bottom-left", "2"}};
constexpr Word kCornerWrite[] = {{"0", "top-left"}, {"1", "top-right"}, {"2", "bottom-left"}};
constexpr Word kRateRead[] = {{"max", "0.0"}};
constexpr Word kRateWrite[] = {{"0.0", "max"}};

template <std::size_t N>
constexpr std::span<const Word> Table(const Word (&table)[N]) {
    return {table, N};
}

// A setting every class of the 1.40 layout has: where it lives below the
// camera element and how it reads and writes. Empty tables pass the value
// unchanged; `missingFails` makes a missing attribute an error on reading.
struct Setting {
    const char* name;
    const char* element;
    const char* attribute;
    std::span<const Word> read;
    const char* readOtherwise;
    std::span<const Word> write;
    const char* writeOtherwise;
    bool missingFails = false;
};

const Setting kCommon[] = {
    {"name", "", "name", {}, nullptr, {}, nullptr},
    {"model", "", "model", {}, nullptr, {}, nullptr},
    {"enable", "", "stat", Table(kEnableRead), "2", Table(kEnableWrite), "disable"},
    {"frate", "schedule\\frame_rate\\fully", "frate", Table(kRateRead), nullptr, Table(kRateWrite), nullptr},
    {"motion", "schedule\\frame_rate\\event", "motion", {}, nullptr, {}, nullptr},
    {"di", "schedule\\frame_rate\\event", "di", {}, nullptr, {}, nullptr},
    {"event_rec_mode", "schedule\\frame_rate\\event\\not_occur", "mode", Table(kEventModeRead), "pre-post_rec",
     Table(kEventModeWrite), "pre_post_rec"},
    {"event_high_frate", "schedule\\frame_rate\\event\\occur", "frate", Table(kRateRead), nullptr, Table(kRateWrite),
     nullptr},
    {"event_low_frate", "schedule\\frame_rate\\event\\not_occur", "frate", Table(kRateRead), nullptr,
     Table(kRateWrite), nullptr},
    {"srate", "motion\\sensitive", "level", {}, nullptr, {}, nullptr},
    {"prerec", "schedule\\frame_rate\\event\\not_occur", "prerec", {}, nullptr, {}, nullptr},
    {"postrec", "schedule\\frame_rate\\event\\not_occur", "postrec", {}, nullptr, {}, nullptr},
    {"sign", "recording\\signature", "stat", Table(kSignRead), "0", Table(kSignWrite), "enable"},
    {"osdtime", "osd", "time", Table(kCornerRead), "3", Table(kCornerWrite), "bottom-right"},
    {"osdname", "osd", "name", Table(kCornerRead), "3", Table(kCornerWrite), "bottom-right"},
    {"week_hour", "schedule\\week", "hour", {}, nullptr, {}, nullptr},
    {"sensor", "motion\\sensor", "mask", {}, nullptr, {}, nullptr},
    {"mask_status", "mask", "status", {}, nullptr, {}, nullptr, true},
    {"mask_sensitive", "mask", "sensitive", {}, nullptr, {}, nullptr, true},
};

// The resolutions of a product: the small models offer two.
constexpr const char* kSmallResolutions[] = {"320*240", "640*480"};
constexpr const char* kResolutions[] = {"320*240", "640*240", "640*480"};

std::span<const char* const> Resolutions(const char* product) {
    const std::string_view p = product ? product : "";
    if (p == "kp" || p == "kp+" || p == "kpmore") return kSmallResolutions;
    return kResolutions;
}

std::string ResolutionList(const char* product) {
    std::string list;
    for (const char* r : Resolutions(product)) list += (list.empty() ? "" : ",") + std::string(r);
    return list;
}

// Below 1.30 the cameras lie in the "dvr" part, then in "dvrinfo".
const char* FlatPath(int version) {
    return version >= kGroupedVersion ? "supervision\\dvrinfo\\cam" : "supervision\\cam";
}

int Index(long No) { return No < 0 || No > INT_MAX ? -1 : static_cast<int>(No); }

HRESULT GetFlat(const Tree3& tree, int index, const std::string& attr, std::string* pVal) {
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
        for (const char* name :
             {"motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "save_disk_space"}) {
            if (attr == name) return S_OK;
        }
    }
    std::string stored = value;
    if (attr == "resxy") {
        const auto list = Resolutions(tree.product);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (value == list[i]) stored = std::to_string(i);
        }
    }
    return XmlSetAttributeAt(FlatPath(tree.version), tree.device, index, attr.c_str(), stored.c_str()) ? S_OK
                                                                                                       : E_FAIL;
}

}  // namespace

std::string CameraClass(int version, const char* model) {
    // The 1.40 firmware compares the model text itself with the class names.
    if (version == kTreeVersion) return model ? model : "";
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
    const char* path = tree.whole ? "supervision\\dvrinfo\\model" : "supervision\\model";
    const char* value = XmlGetAttribute(path, tree.device, attr.c_str());
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

HRESULT GetCam(const Tree3& tree, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    pVal->clear();
    const int index = Index(No);
    if (tree.version < kTreeVersion) return GetFlat(tree, index, attr, pVal);

    TiXmlDocument* doc = tree.device;
    auto read = [&](const char* element, const char* attribute) {
        return CameraGetAttribute(doc, index, element, attribute);
    };
    auto plain = [&](const char* value, bool missingFails) {
        if (!value) return missingFails ? E_FAIL : S_OK;
        *pVal = value;
        return S_OK;
    };

    const std::string cls = CameraClass(tree.version, read("", "model"));
    if (attr == "camtype") {
        *pVal = cls;
        return S_OK;
    }
    if (cls == "Analog") {
        if (attr == "format") {
            *pVal = Translate(XmlGetAttribute("supervision\\dvrinfo\\signal", doc, "format"), kSignalRead, "2");
            return S_OK;
        }
        if (attr == "quality") {
            *pVal = Translate(read("recording\\quality", "level"), kQualityRead, "4");
            return S_OK;
        }
        if (attr == "resxy") return plain(read("recording\\resolution", "resxy"), true);
        if (attr == "resxylist") {
            if (tree.version >= kClassVersion) return plain(read("recording\\resolution", "list"), true);
            *pVal = ResolutionList(tree.product);
            return S_OK;
        }
        if (attr == "save_disk_space") return plain(read("recording\\save_disk_space", "stat"), false);
    } else if (cls != "Null Camera" && attr == "ip_addr") {
        return plain(read("ip", "addr"), false);
    }

    for (const Setting& s : kCommon) {
        if (attr != s.name) continue;
        const char* value = read(s.element, s.attribute);
        if (s.read.empty()) return plain(value, s.missingFails);
        // A mapped attribute the tree lacks answers the mapping's last
        // entry; an unmapped value passes unchanged where the table says so.
        const char* mapped = Translate(value, s.read, s.readOtherwise);
        if (mapped) *pVal = mapped;
        else if (value) *pVal = value;
        return S_OK;
    }
    return S_OK;
}

HRESULT SetCam(const Tree3& tree, long No, const std::string& attr, const std::string& value) {
    const int index = Index(No);
    if (tree.version < kTreeVersion) return SetFlat(tree, index, attr, value);

    TiXmlDocument* doc = tree.device;
    const std::string cls = CameraClass(tree.version, CameraGetAttribute(doc, index, "", "model"));
    if (cls == "Null Camera") return S_OK;
    if (cls == "Analog") {
        // What these writes find is not reported.
        if (attr == "quality")
            CameraSetAttribute(doc, index, "recording\\quality", "level", Translate(value.c_str(), kQualityWrite, "best"));
        else if (attr == "resxy")
            CameraSetAttribute(doc, index, "recording\\resolution", "resxy", value.c_str());
        else if (attr == "save_disk_space")
            CameraSetAttribute(doc, index, "recording\\save_disk_space", "stat", value.c_str());
    }
    for (const Setting& s : kCommon) {
        if (attr != s.name) continue;
        const char* written = s.write.empty() ? value.c_str() : Translate(value.c_str(), s.write, s.writeOtherwise);
        if (!written) written = value.c_str();
        return CameraSetAttribute(doc, index, s.element, s.attribute, written) ? S_OK : E_FAIL;
    }
    return S_OK;
}

const char* const kAttributes[] = {
    "camtype", "format", "quality", "resxy", "resxylist", "save_disk_space", "ip_addr", "name", "model", "enable",
    "frate", "motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "srate", "prerec", "postrec",
    "sign", "osdtime", "osdname", "week_hour", "sensor", "mask_status", "mask_sensitive", "bw"};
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
