/*
 * Reads and writes one named camera setting in the XML tree, using a table that gives its element
 * path, attribute and word maps. GetCam settles class-dependent names first, then walks the table,
 * then asks the generation's later hook; SetCam turns away the null class, runs the analog writes,
 * then walks the same table. Nothing is kept between calls. S_OK can come back with *pVal
 * untouched, for an unknown name or a missing attribute that has no fallback, so a caller should
 * set *pVal beforehand.
 */
#include "tovik/setup/CameraTree.h"

#include <cstring>

#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::camtree {

namespace {

constexpr std::string_view kCameraTreeAnalog = "Analog";
constexpr std::string_view kCameraTreeNull = "Null Camera";

constexpr Word kCameraTreeSignalRead[] = {{"pal", "0"}, {"ntsc", "1"}};
// The top level is not listed: GetCam reads whatever is missing here as "4", and SetCam writes
// whatever the write table lacks as "best".
constexpr Word kCameraTreeQualityRead[] = {{"poor", "0"}, {"low", "1"}, {"middle", "2"}, {"high", "3"}};
constexpr Word kCameraTreeQualityWrite[] = {{"0", "poor"}, {"1", "low"}, {"2", "middle"}, {"3", "high"}};
constexpr Word kCameraTreeEnableRead[] = {{"disable", "0"}, {"enable", "1"}};
// The write side lists "hide" because its fallback is "disable". The read side needs no such row,
// since its fallback is already "2".
constexpr Word kCameraTreeEnableWrite[] = {{"0", "disable"}, {"1", "enable"}, {"2", "hide"}};
// "frame_rate" must stay the first row here and in the write table, because CameraTreeEventModes
// keeps only that row for a generation without the other modes.
constexpr Word kCameraTreeEventModeRead[] = {{"frame_rate", "frate_no_rec"}, {"none", "none"}, {"all", "all"}};
constexpr Word kCameraTreeEventModeWrite[] = {{"frate_no_rec", "frame_rate"}, {"none", "none"}, {"all", "all"}};
// One row is enough for a two-way choice: reading gives "1" for "enable" and "0" for the rest, and
// writing gives "disable" for "0" and "enable" for the rest.
constexpr Word kCameraTreeSignRead[] = {{"enable", "1"}};
constexpr Word kCameraTreeSignWrite[] = {{"0", "disable"}};
constexpr Word kCameraTreeCornerRead[] = {{"top-left", "0"}, {"top-right", "1"}, {"bottom-left", "2"}};
constexpr Word kCameraTreeCornerWrite[] = {{"0", "top-left"}, {"1", "top-right"}, {"2", "bottom-left"}};
// The match is on text, not on the number, so "0.0" is written as "max" but "0" is written as it
// stands.
constexpr Word kCameraTreeRateRead[] = {{"max", "0.0"}};
constexpr Word kCameraTreeRateWrite[] = {{"0.0", "max"}};

template <std::size_t N>
constexpr std::span<const Word> CameraTreeTable(const Word (&table)[N]) {
    return {table, N};
}

// A setting every class has: where it lives below the camera element and
// how it reads and writes. Empty tables pass the value unchanged;
// `missingFails` makes a missing attribute an error on reading.
struct CameraTreeSetting {
    const char* name;
    const char* element;
    const char* attribute;
    std::span<const Word> read;
    const char* readOtherwise;
    std::span<const Word> write;
    const char* writeOtherwise;
    bool missingFails = false;
};

// An empty element path means the camera element itself. Names must be unique, since both GetCam
// and SetCam stop at the first match.
const CameraTreeSetting kCameraTreeCommon[] = {
    {"name", "", "name", {}, nullptr, {}, nullptr},
    {"model", "", "model", {}, nullptr, {}, nullptr},
    {"enable", "", "stat", CameraTreeTable(kCameraTreeEnableRead), "2", CameraTreeTable(kCameraTreeEnableWrite),
     "disable"},
    {"frate", "schedule\\frame_rate\\fully", "frate", CameraTreeTable(kCameraTreeRateRead), nullptr,
     CameraTreeTable(kCameraTreeRateWrite), nullptr},
    {"motion", "schedule\\frame_rate\\event", "motion", {}, nullptr, {}, nullptr},
    {"di", "schedule\\frame_rate\\event", "di", {}, nullptr, {}, nullptr},
    // The event modes' tables are the generation's (EventModeTable).
    {"event_rec_mode", "schedule\\frame_rate\\event\\not_occur", "mode", {}, "pre-post_rec", {}, "pre_post_rec"},
    {"event_high_frate", "schedule\\frame_rate\\event\\occur", "frate", CameraTreeTable(kCameraTreeRateRead), nullptr,
     CameraTreeTable(kCameraTreeRateWrite), nullptr},
    {"event_low_frate", "schedule\\frame_rate\\event\\not_occur", "frate", CameraTreeTable(kCameraTreeRateRead),
     nullptr, CameraTreeTable(kCameraTreeRateWrite), nullptr},
    {"srate", "motion\\sensitive", "level", {}, nullptr, {}, nullptr},
    {"prerec", "schedule\\frame_rate\\event\\not_occur", "prerec", {}, nullptr, {}, nullptr},
    {"postrec", "schedule\\frame_rate\\event\\not_occur", "postrec", {}, nullptr, {}, nullptr},
    {"sign", "recording\\signature", "stat", CameraTreeTable(kCameraTreeSignRead), "0",
     CameraTreeTable(kCameraTreeSignWrite), "enable"},
    {"osdtime", "osd", "time", CameraTreeTable(kCameraTreeCornerRead), "3", CameraTreeTable(kCameraTreeCornerWrite),
     "bottom-right"},
    {"osdname", "osd", "name", CameraTreeTable(kCameraTreeCornerRead), "3", CameraTreeTable(kCameraTreeCornerWrite),
     "bottom-right"},
    {"week_hour", "schedule\\week", "hour", {}, nullptr, {}, nullptr},
    {"sensor", "motion\\sensor", "mask", {}, nullptr, {}, nullptr},
    {"mask_status", "mask", "status", {}, nullptr, {}, nullptr, true},
    {"mask_sensitive", "mask", "sensitive", {}, nullptr, {}, nullptr, true},
};

// The event modes' words: "frame_rate" only, or with "none" and "all".
std::span<const Word> CameraTreeEventModes(std::span<const Word> table, const Generation& generation) {
    return table.first(generation.noneAndAllModes ? table.size() : 1);
}

// A common setting with the generation's tables in place.
CameraTreeSetting CameraTreeWithTables(const CameraTreeSetting& s, const Generation& generation) {
    CameraTreeSetting out = s;
    // Found by name, so renaming the table row would leave its maps empty, and the raw tree word
    // would then reach the client.
    if (std::strcmp(s.name, "event_rec_mode") == 0) {
        out.read = CameraTreeEventModes(CameraTreeTable(kCameraTreeEventModeRead), generation);
        out.write = CameraTreeEventModes(CameraTreeTable(kCameraTreeEventModeWrite), generation);
    }
    return out;
}

}  // namespace

// A null value skips the table and takes the fallback, so a missing attribute and an unknown word
// get the same answer.
const char* Translate(const char* value, std::span<const Word> table, const char* otherwise) {
    if (value) {
        for (const Word& w : table) {
            if (std::strcmp(value, w.from) == 0) return w.to;
        }
    }
    return otherwise;
}

HRESULT Plain(const char* value, bool missingFails, std::string* pVal) {
    if (!value) return missingFails ? E_FAIL : S_OK;
    *pVal = value;
    return S_OK;
}

HRESULT GetCam(TiXmlDocument* doc, int index, std::string_view cls, const std::string& attr, std::string* pVal,
               const Generation& generation) {
    auto read = [&](const char* element, const char* attribute) {
        return CameraGetAttribute(doc, index, element, attribute);
    };
    // Comes before the class checks because the answer is the class itself and needs nothing from
    // the tree, whatever the class.
    if (attr == "camtype") {
        *pVal = std::string(cls);
        return S_OK;
    }
    if (cls == kCameraTreeAnalog) {
        if (attr == "format") {
            *pVal = Translate(XmlGetAttribute("supervision\\dvrinfo\\signal", doc, "format"), kCameraTreeSignalRead,
                              "2");
            return S_OK;
        }
        if (attr == "quality") {
            *pVal = Translate(read("recording\\quality", "level"), kCameraTreeQualityRead, "4");
            return S_OK;
        }
        // An empty std::function throws when called, hence the test. The hook runs before the
        // shared table, so a name it answers hides the shared setting, while nullopt lets the
        // search go on.
        if (generation.analogRead) {
            if (const std::optional<HRESULT> hr = generation.analogRead(attr, pVal)) return *hr;
        }
    } else if (cls != kCameraTreeNull && attr == "ip_addr") {
        return Plain(read("ip", "addr"), false, pVal);
    }

    for (const CameraTreeSetting& common : kCameraTreeCommon) {
        if (attr != common.name) continue;
        const CameraTreeSetting s = CameraTreeWithTables(common, generation);
        const char* value = read(s.element, s.attribute);
        if (s.read.empty()) return Plain(value, s.missingFails, pVal);
        // A mapped attribute the tree lacks answers the mapping's last
        // entry; an unmapped value passes unchanged where the table says so.
        const char* mapped = Translate(value, s.read, s.readOtherwise);
        // The fallback is null only for the frame rates. "max" reads as "0.0", "12.5" has no row
        // and passes as it is, and a missing rate leaves *pVal alone.
        if (mapped) *pVal = mapped;
        else if (value) *pVal = value;
        return S_OK;
    }
    if (generation.laterRead) {
        if (const std::optional<HRESULT> hr = generation.laterRead(attr, pVal)) return *hr;
    }
    return S_OK;
}

// Writing is stricter than reading for the null class: GetCam still reads the shared settings, but
// here S_OK returns before the tree is touched.
HRESULT SetCam(TiXmlDocument* doc, int index, std::string_view cls, const std::string& attr, const std::string& value,
               const Generation& generation) {
    if (cls == kCameraTreeNull) return S_OK;
    if (cls == kCameraTreeAnalog) {
        // What these writes find is not reported.
        if (attr == "quality") {
            CameraSetAttribute(doc, index, "recording\\quality", "level",
                               Translate(value.c_str(), kCameraTreeQualityWrite, "best"));
        } else if (generation.analogWrite) {
            generation.analogWrite(attr, value);
        }
    }
    // Analog writes fall through to here, so a name that both analogWrite and the table know is
    // written twice, and the table's write decides the result.
    for (const CameraTreeSetting& common : kCameraTreeCommon) {
        if (attr != common.name) continue;
        const CameraTreeSetting s = CameraTreeWithTables(common, generation);
        const char* written = s.write.empty() ? value.c_str() : Translate(value.c_str(), s.write, s.writeOtherwise);
        // Null means the table had no row and no fallback, as for a frame rate of "12.5", so the
        // client's text goes in unchanged.
        if (!written) written = value.c_str();
        return CameraSetAttribute(doc, index, s.element, s.attribute, written) ? S_OK : E_FAIL;
    }
    return S_OK;
}

}  // namespace tovik::setup::camtree
