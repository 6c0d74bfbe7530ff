// The cameras of generation 4: the model element, each camera's settings as
// named texts (the client's small decimal codes against the tree's words)
// and the codecs and resolutions a camera offers.
#include "tovik/setup/Cameras4.h"
#include "tovik/setup/RemoteSetup4.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "tovik/setup/CameraClass.h"
#include "tovik/setup/CameraTree.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// Used for reading only: the tree's word becomes the client's code "1", and the lookup is given
// "0" for a text that is not in the table.
constexpr tovik::setup::camtree::Word kPreRecordFormatRead[] = {{"muti-select", "1"}};

// The API version from which the pre-record lists and defaults live in the
// camera, and the range in which the analog codec is written.
constexpr int kCameraListsVersion = 740;
// Both ends are included, so the codec is written from 6.30 up to and including 6.99.
constexpr int kCodecWrittenFrom = 630;
constexpr int kCodecWrittenTo = 699;
constexpr int kResolutionListVersion = 141;

// Settings that are read only: the schedule wizard's lists and defaults.
struct ListSetting {
    // Ties the client's setting name to the element and attribute below the camera that hold its
    // value.
    const char* name;
    const char* element;
    const char* attribute;
    bool fromCameraListsVersion;  // below it the answer is "0"
};

// For example, "fps_list" is answered from the list attribute of the camera's fps element. Only
// pre_rec_fps_def depends on the version.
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

// Serves reading and writing alike. A setting with a rule of its own, such as the codec's version
// range, must be handled before the loop over this table.
const AnalogSetting kAnalogPlain[] = {
    {"resxy", "recording\\resolution", "resxy"},
    {"codec", "recording\\codec", "type"},
    {"save_disk_space", "recording\\save_disk_space", "stat"},
};

// Copies a text into a fixed field of `size` bytes, cut on a character
// boundary.
void CopyField(char* field, std::size_t size, const char* text) {
    // One byte is kept for the terminator, so a field of 16 bytes takes at most 15 bytes of text,
    // and a character that would straddle the limit is dropped whole. The size must be at least 1,
    // as size - 1 would wrap around at 0.
    const std::string cut = CutUtf8Text(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

template <std::size_t N>
void CopyField(char (&field)[N], const char* text) {
    // N comes from the array itself, so the limit follows the field's declaration if that changes.
    CopyField(field, N, text);
}

namespace camtree = tovik::setup::camtree;

// The camera element's answers with this generation's analog settings (the
// codec, written only in its version range) and the wizard's lists after
// the common settings.
camtree::Generation Cams4Generation(const tovik::setup::Tree4& tree, int index) {
    // The callbacks below copy the document pointer, the index and the version instead of keeping
    // a reference to tree, which is often a temporary from Tree(). The document itself must
    // outlive them.
    TiXmlDocument* doc = tree.doc;
    const int version = tree.version;
    auto read = [doc, index](const char* element, const char* attribute) {
        return CameraGetAttribute(doc, index, element, attribute);
    };
    camtree::Generation generation;
    generation.noneAndAllModes = true;
    // An empty optional means the name is not one of these settings, which differs from an HRESULT
    // that answers it.
    generation.analogRead = [read, version](const std::string& attr, std::string* pVal) -> std::optional<HRESULT> {
        // Below 1.41 the name falls through to the table, which has no row for it, and so ends as
        // not answered.
        if (attr == "resxylist" && version >= kResolutionListVersion)
            return camtree::Plain(read("recording\\resolution", "list"), true, pVal);
        for (const AnalogSetting& s : kAnalogPlain) {
            if (attr == s.name) return camtree::Plain(read(s.element, s.attribute), attr != "save_disk_space", pVal);
        }
        return std::nullopt;
    };
    generation.analogWrite = [doc, index, version](const std::string& attr, const std::string& value) {
        // Outside the range a codec change is dropped without an error: version 650 writes it,
        // version 700 does not. The return is needed in both cases, since the table below also has
        // a codec row and would write it for every version.
        if (attr == "codec") {
            if (version >= kCodecWrittenFrom && version <= kCodecWrittenTo)
                CameraSetAttribute(doc, index, "recording\\codec", "type", value.c_str());
            return;
        }
        for (const AnalogSetting& s : kAnalogPlain) {
            if (attr == s.name) CameraSetAttribute(doc, index, s.element, s.attribute, value.c_str());
        }
    };
    generation.laterRead = [read, version](const std::string& attr, std::string* pVal) -> std::optional<HRESULT> {
        // At version 739 the answer is "0" without a look at the tree; from 740 the camera's own
        // word is translated.
        if (attr == "no_event_pre_record_format") {
            *pVal = version < kCameraListsVersion
                        ? "0"
                        : camtree::Translate(read("no_event_pre_record", "format"), kPreRecordFormatRead, "0");
            return S_OK;
        }
        for (const ListSetting& s : kLists) {
            if (attr != s.name) continue;
            // An older tree is not searched for such a default; the client gets "0" and S_OK, as
            // with the format above.
            if (s.fromCameraListsVersion && version < kCameraListsVersion) {
                *pVal = "0";
                return S_OK;
            }
            return camtree::Plain(read(s.element, s.attribute), false, pVal);
        }
        return std::nullopt;
    };
    return generation;
}

}  // namespace

namespace tovik::setup {

HRESULT GetCameras4(const Tree4& tree, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // The client's text is used directly as the attribute name, so any attribute of the model
    // element can be read. A missing one gives E_FAIL and leaves *pVal as it was.
    const char* value = XmlGetAttribute("supervision\\dvrinfo\\model", tree.doc, attr.c_str());
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

HRESULT GetCam4(const Tree4& tree, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // Cleared first, so that no earlier text of the caller can pass for an answer when the lookup
    // writes nothing.
    pVal->clear();
    // A number that does not fit an int becomes -1. A plain cast could wrap it onto the index of a
    // real camera.
    const int index = No < 0 || No > INT_MAX ? -1 : static_cast<int>(No);
    const std::string_view cls = CameraClass(CameraGetAttribute(tree.doc, index, "", "model"));
    return camtree::GetCam(tree.doc, index, cls, attr, pVal, Cams4Generation(tree, index));
}

HRESULT SetCam4(const Tree4& tree, long No, const std::string& attr, const std::string& value) {
    const int index = No < 0 || No > INT_MAX ? -1 : static_cast<int>(No);
    // The class comes from the model stored in the tree, not from the caller, so reading and
    // writing treat a camera alike.
    const std::string_view cls = CameraClass(CameraGetAttribute(tree.doc, index, "", "model"));
    return camtree::SetCam(tree.doc, index, cls, attr, value, Cams4Generation(tree, index));
}

HRESULT GetCamRecordConfig4(const Tree4& tree, long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) {
    // A null record or an index out of range is not reported as an error: the call returns S_OK
    // and writes nothing.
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
    // Both limits are taken from the record's declared arrays, so the loops follow if the arrays
    // change size. Codecs and resolutions beyond them are left out.
    constexpr int kMaxCodecs = static_cast<int>(std::size(CAMERA_RECORD_CONFIG{}.CamCodecData));
    for (TiXmlElement* codec = list->FirstChildElement(); codec && r.CamCodecCount < kMaxCodecs;
         codec = codec->NextSiblingElement()) {
        // The slot is counted as soon as it is taken, so even a codec without a name occupies an
        // entry.
        CAM_CODEC& entry = r.CamCodecData[r.CamCodecCount++];
        if (const char* name = codec->Attribute("name")) CopyField(entry.CodecName, name);
        entry.ResDescCount = 0;
        if (const char* resolutions = codec->Attribute("res_list")) {
            const std::string text = CutUtf8Text(resolutions, 1023);
            constexpr int kMaxResolutions = static_cast<int>(std::size(CAM_CODEC{}.ResDesc));
            std::size_t start = 0;
            // Splits at commas and skips empty pieces. With "704x576,,352x288" the first name ends
            // at 7, the piece at 8 is empty, and the last runs from 9 to the end at 16; start then
            // becomes 17 and the loop stops. A trailing comma gives one more empty piece and no
            // entry.
            while (start <= text.size() && entry.ResDescCount < kMaxResolutions) {
                std::size_t comma = text.find(',', start);
                if (comma == std::string::npos) comma = text.size();
                if (comma > start) CopyField(entry.ResDesc[entry.ResDescCount++], text.substr(start, comma - start).c_str());
                start = comma + 1;
            }
        }
        if (const char* fallback = codec->Attribute("default")) {
            for (int i = 0; i < entry.ResDescCount; ++i) {
                // The tree names the default, while the record holds its position: with
                // "704x576,352x288" and the default "352x288" the result is 1. The comparison is
                // exact and runs over the stored names, which may have been cut to fit their
                // fields.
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
// Taken from the array, so a name added above is counted without a second edit.
const std::size_t kCameraAttributeCount4 = std::size(kCameraAttributes4);

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetCameras(const std::string& attr, std::string* pVal) {
    // Tree() pairs the current document with its version at each call, so these members see a
    // newly loaded document at once and no pointer is kept between calls.
    return tovik::setup::GetCameras4(Tree(), attr, pVal);
}

HRESULT RemoteSetup4::GetCam(long No, const std::string& attr, std::string* pVal) {
    return tovik::setup::GetCam4(Tree(), No, attr, pVal);
}

HRESULT RemoteSetup4::SetCam(long No, const std::string& attr, const std::string& value) {
    // Changes the document in memory only; the device sees it with the next Save.
    return tovik::setup::SetCam4(Tree(), No, attr, value);
}

HRESULT RemoteSetup4::GetCamRecordConfig(long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) {
    return tovik::setup::GetCamRecordConfig4(Tree(), CamIndex, CamRecordConfig);
}
