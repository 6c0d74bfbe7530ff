// The cameras of generation 4: the model element, each camera's settings as
// named texts (the client's small decimal codes against the tree's words)
// and the codecs and resolutions a camera offers.
#include "tovik/setup/Cameras4.h"
#include "tovik/setup/RemoteSetup4.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <string_view>

#include "tovik/setup/CameraClass.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// One direction of a translation table: a word of the tree and the code the
// client sees; a value the table lacks takes `otherwise`.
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
constexpr Word kEventModeRead[] = {{"frame_rate", "frate_no_rec"}, {"none", "none"}, {"all", "all"}};
constexpr Word kEventModeWrite[] = {{"frate_no_rec", "frame_rate"}, {"none", "none"}, {"all", "all"}};
constexpr Word kSignRead[] = {{"enable", "1"}};
constexpr Word kSignWrite[] = {{"0", "disable"}};
constexpr Word kCornerRead[] = {{"top-left", "0"}, {"top-right", "1"}, {"bottom-left", "2"}};
constexpr Word kCornerWrite[] = {{"0", "top-left"}, {"1", "top-right"}, {"2", "bottom-left"}};
constexpr Word kRateRead[] = {{"max", "0.0"}};
constexpr Word kRateWrite[] = {{"0.0", "max"}};
constexpr Word kPreRecordFormatRead[] = {{"muti-select", "1"}};

// The API version from which the pre-record lists and defaults live in the
// camera, and the range in which the analog codec is written.
constexpr int kCameraListsVersion = 740;
constexpr int kCodecWrittenFrom = 630;
constexpr int kCodecWrittenTo = 699;
constexpr int kResolutionListVersion = 141;

// A setting of the common table: where it lives below the camera element,
// and how its value reads and writes. A table of null maps passes the value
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

template <std::size_t N>
constexpr std::span<const Word> Table(const Word (&table)[N]) {
    return {table, N};
}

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

// Settings that are read only: the schedule wizard's lists and defaults.
struct ListSetting {
    const char* name;
    const char* element;
    const char* attribute;
    bool fromCameraListsVersion;  // below it the answer is "0"
};

const ListSetting kLists[] = {
    {"fps_list", "fps", "list", false},
    {"fps_occur_default", "fps", "occur_def", false},
    {"fps_not_occur_default", "fps", "not_occur_def", false},
    {"pre_rec_sec_list", "pre_rec_sec", "list", false},
    {"pre_rec_fps_list", "pre_rec_fps", "list", false},
    {"post_rec_sec_list", "post_rec_sec", "list", false},
    {"pre_rec_sec_def", "pre_rec_sec", "def", false},
    {"pre_rec_fps_def", "pre_rec_fps", "def", true},
    {"post_rec_sec_def", "post_rec_sec", "def", false},
};

// The analog cameras' own settings.
struct AnalogSetting {
    const char* name;
    const char* element;
    const char* attribute;
};

const AnalogSetting kAnalogPlain[] = {
    {"resxy", "recording\\resolution", "resxy"},
    {"codec", "recording\\codec", "type"},
    {"save_disk_space", "recording\\save_disk_space", "stat"},
};

// Copies a text into a fixed field of `size` bytes, cut on a character
// boundary.
void CopyField(char* field, std::size_t size, const char* text) {
    const std::string cut = CutUtf8Text(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
    CopyField(field, N, text);
}

}  // namespace

namespace tovik::setup {

HRESULT GetCameras4(const Tree4& tree, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    const char* value = XmlGetAttribute("supervision\\dvrinfo\\model", tree.doc, attr.c_str());
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

HRESULT GetCam4(const Tree4& tree, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    pVal->clear();
    const int index = No < 0 || No > INT_MAX ? -1 : static_cast<int>(No);
    TiXmlDocument* doc = tree.doc;
    const int version = tree.version;
    auto read = [&](const char* element, const char* attribute) {
        return CameraGetAttribute(doc, index, element, attribute);
    };
    // An answer that passes unchanged: empty when missing, or E_FAIL where
    // the tables say so.
    auto plain = [&](const char* value, bool missingFails) {
        if (!value) return missingFails ? E_FAIL : S_OK;
        *pVal = value;
        return S_OK;
    };

    const std::string_view cls = tovik::setup::CameraClass(read("", "model"));
    if (attr == "camtype") {
        *pVal = std::string(cls);
        return S_OK;
    }
    if (cls == tovik::setup::kClassAnalog) {
        if (attr == "format") {
            *pVal = Translate(XmlGetAttribute("supervision\\dvrinfo\\signal", doc, "format"), kSignalRead, "2");
            return S_OK;
        }
        if (attr == "quality") {
            *pVal = Translate(read("recording\\quality", "level"), kQualityRead, "4");
            return S_OK;
        }
        if (attr == "resxylist" && version >= kResolutionListVersion)
            return plain(read("recording\\resolution", "list"), true);
        for (const AnalogSetting& s : kAnalogPlain) {
            if (attr == s.name) return plain(read(s.element, s.attribute), attr != "save_disk_space");
        }
    } else if (cls != tovik::setup::kClassNullCamera && attr == "ip_addr") {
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
    if (attr == "no_event_pre_record_format") {
        *pVal = version < kCameraListsVersion
                    ? "0"
                    : Translate(read("no_event_pre_record", "format"), kPreRecordFormatRead, "0");
        return S_OK;
    }
    for (const ListSetting& s : kLists) {
        if (attr != s.name) continue;
        if (s.fromCameraListsVersion && version < kCameraListsVersion) {
            *pVal = "0";
            return S_OK;
        }
        return plain(read(s.element, s.attribute), false);
    }
    return S_OK;
}

HRESULT SetCam4(const Tree4& tree, long No, const std::string& attr, const std::string& value) {
    const int index = No < 0 || No > INT_MAX ? -1 : static_cast<int>(No);
    TiXmlDocument* doc = tree.doc;
    const int version = tree.version;
    const std::string_view cls = tovik::setup::CameraClass(CameraGetAttribute(doc, index, "", "model"));
    if (cls == tovik::setup::kClassNullCamera) return S_OK;

    if (cls == tovik::setup::kClassAnalog) {
        // What these writes find is not reported.
        if (attr == "quality") {
            CameraSetAttribute(doc, index, "recording\\quality", "level", Translate(value.c_str(), kQualityWrite, "best"));
        } else if (attr == "codec") {
            if (version >= kCodecWrittenFrom && version <= kCodecWrittenTo)
                CameraSetAttribute(doc, index, "recording\\codec", "type", value.c_str());
        } else {
            for (const AnalogSetting& s : kAnalogPlain) {
                if (attr == s.name && attr != "codec") CameraSetAttribute(doc, index, s.element, s.attribute, value.c_str());
            }
        }
    }
    for (const Setting& s : kCommon) {
        if (attr != s.name) continue;
        const char* written = s.write.empty() ? value.c_str() : Translate(value.c_str(), s.write, s.writeOtherwise);
        if (!written) written = value.c_str();
        return CameraSetAttribute(doc, index, s.element, s.attribute, written) ? S_OK : E_FAIL;
    }
    return S_OK;
}

HRESULT GetCamRecordConfig4(const Tree4& tree, long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) {
    if (!CamRecordConfig || CamIndex < 0 || CamIndex > TOVIK_MAX_CHANNEL) return S_OK;
    CAMERA_RECORD_CONFIG& r = *CamRecordConfig;
    TiXmlDocument* doc = tree.doc;
    const int index = static_cast<int>(CamIndex);
    if (const char* codec = CameraGetAttribute(doc, index, "recording\\codec", "type")) CopyField(r.Codec, codec);
    if (const char* resxy = CameraGetAttribute(doc, index, "recording\\resolution", "resxy")) CopyField(r.Resxy, resxy);

    TiXmlElement* list = XmlFindSubElementAt(kCameraPath, doc, index, "recording\\codec_list");
    if (!list) return S_OK;
    // The counts are the record's own from here: a caller's leftovers would
    // send the entries past the arrays.
    r.CamCodecCount = 0;
    constexpr int kMaxCodecs = static_cast<int>(std::size(CAMERA_RECORD_CONFIG{}.CamCodecData));
    for (TiXmlElement* codec = list->FirstChildElement(); codec && r.CamCodecCount < kMaxCodecs;
         codec = codec->NextSiblingElement()) {
        CAM_CODEC& entry = r.CamCodecData[r.CamCodecCount++];
        if (const char* name = codec->Attribute("name")) CopyField(entry.CodecName, name);
        entry.ResDescCount = 0;
        if (const char* resolutions = codec->Attribute("res_list")) {
            const std::string text = CutUtf8Text(resolutions, 1023);
            constexpr int kMaxResolutions = static_cast<int>(std::size(CAM_CODEC{}.ResDesc));
            std::size_t start = 0;
            while (start <= text.size() && entry.ResDescCount < kMaxResolutions) {
                std::size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                if (comma > start) CopyField(entry.ResDesc[entry.ResDescCount++], text.substr(start, comma - start).c_str());
                start = comma + 1;
            }
        }
        if (const char* fallback = codec->Attribute("default")) {
            for (int i = 0; i < entry.ResDescCount; ++i) {
                if (std::strcmp(entry.ResDesc[i], fallback) == 0) {
                    entry.ResDefault = i;
                    break;
                }
            }
        }
    }
    return S_OK;
}

const char* const kCameraAttributes4[] = {
    "camtype", "format", "quality", "resxy", "codec", "resxylist", "save_disk_space", "ip_addr", "name", "model",
    "enable", "frate", "motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "srate", "prerec",
    "postrec", "sign", "osdtime", "osdname", "fps_list", "fps_occur_default", "fps_not_occur_default",
    "no_event_pre_record_format", "pre_rec_sec_list", "pre_rec_fps_list", "post_rec_sec_list", "pre_rec_sec_def",
    "pre_rec_fps_def", "post_rec_sec_def", "week_hour", "sensor", "mask_status", "mask_sensitive"};
const std::size_t kCameraAttributeCount4 = std::size(kCameraAttributes4);

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetCameras(const std::string& attr, std::string* pVal) {
    return tovik::setup::GetCameras4(Tree(), attr, pVal);
}

HRESULT RemoteSetup4::GetCam(long No, const std::string& attr, std::string* pVal) {
    return tovik::setup::GetCam4(Tree(), No, attr, pVal);
}

HRESULT RemoteSetup4::SetCam(long No, const std::string& attr, const std::string& value) {
    return tovik::setup::SetCam4(Tree(), No, attr, value);
}

HRESULT RemoteSetup4::GetCamRecordConfig(long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) {
    return tovik::setup::GetCamRecordConfig4(Tree(), CamIndex, CamRecordConfig);
}
