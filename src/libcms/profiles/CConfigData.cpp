/*
 * Reads an older server list into DVR slots and can rewrite it in the current format. Load parses
 * the XML, then ReadLegacyDvrList collects the UUIDs and fills a slot for each one listed; the
 * first number that does not convert is thrown as a ConfigError and empties all slots. The
 * constructor already runs Load, so callers check Error() before using the slots.
 * ConvertLegacyServerList does so, copies the slots into a fresh record and saves it over the file
 * it read.
 */
#include "libcms/profiles/CConfigData.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "libcms/config/ConfigText.h"
#include "libcms/config/ServerXml.h"
#include "libcms/profiles/CXMLParser.h"

namespace fs = std::filesystem;

namespace {

constexpr long kFail = static_cast<long>(0x80004005u);  // E_FAIL
// The older list names the first 16 cameras, inputs and outputs.
constexpr int kNumbered = 16;

// The attributes of the first "DVR" element carrying one UUID: what the
// older program read with one lookup per attribute, looked up once.
class DvrElement {
public:
    // When no element matches, the map stays empty and each setting reads as missing.
    DvrElement(const CXMLParser& parser, const std::string& uuid) {
        if (auto attributes = parser.AttributesWhere("DVR", "UUID", uuid)) {
            // The first of two equal names, as a lookup by name finds it.
            for (auto& [name, value] : *attributes) values_.emplace(std::move(name), std::move(value));
        }
    }

    std::string Text(const std::string& name, std::size_t width) const {
        auto it = values_.find(name);
        return it == values_.end() ? std::string() : cms::CutUtf8(it->second, width);
    }
    // Missing: 0. Present: a decimal number, or the read fails.
    int32_t Number(const std::string& name) const {
        auto it = values_.find(name);
        if (it == values_.end()) return 0;
        std::optional<int32_t> n = cms::ParseDecimal(it->second);
        if (!n) {
            // The file name is not known here; ParseDvrList adds it once ReadLegacyDvrList has
            // caught the error.
            cms::ConfigError e;
            e.kind = cms::ConfigError::Kind::NotANumber;
            e.element = "DVR";
            e.attribute = name;
            e.detail = "\"" + cms::CutUtf8(it->second, 24) + "\"";
            throw e;
        }
        return *n;
    }
    // 0 when missing or no number, cut to the channels a record holds.
    int32_t Count(const std::string& name) const {
        auto it = values_.find(name);
        if (it == values_.end()) return 0;
        // With a limit of 64, "100" gives 64 while "-3" and "abc" give 0; unlike in Number, a bad
        // value does not fail the load.
        return std::clamp(cms::ParseDecimal(it->second).value_or(0), 0, cms::kMaxChannels);
    }

private:
    std::unordered_map<std::string, std::string> values_;
};

// The format must hold exactly one int conversion: "cameraname_%02d" with 7 gives "cameraname_07".
// A result over 47 characters would be cut.
std::string Numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Expects a slot that ClearDvrSlot has reset: only indexes 0 to 15 of the numbered settings are
// written, even when CAM_COUNT is higher. A throw leaves the slot half filled, and the caller then
// clears it.
void ReadSlot(const DvrElement& e, DVR_CONFIG& d) {
    using cms::kDvrTextMax;
    d.NAME = e.Text("Servername", kDvrTextMax);
    d.IP = e.Text("IP", kDvrTextMax);
    d.USER_NAME = e.Text("Username", kDvrTextMax);
    d.USER_PASSWD = e.Text("Password", kDvrTextMax);
    d.PORT = e.Number("Port");
    d.NETWORK = e.Number("Network");
    d.QUALITY = e.Number("Quality");
    d.ENABLED_ALIAS = e.Number("enabledalias");
    d.ENABLED = e.Number("enabled");
    for (int n = 0; n < kNumbered; ++n) d.ALIAS_NAME[n] = e.Text(Numbered("aliascameraname_%02d", n), kDvrTextMax);
    d.CAM_COUNT = e.Count("cameras");
    d.DI_COUNT = e.Count("DiCount");
    d.DO_COUNT = e.Count("DoCount");
    for (int n = 0; n < kNumbered; ++n) d.MOTION_ALARM[n] = e.Number(Numbered("motionalarm_%02d", n));
    for (int n = 0; n < kNumbered; ++n) d.DI_ALIAS_NAME[n] = e.Text(Numbered("aliasdiname_%02d", n), kDvrTextMax);
    for (int n = 0; n < kNumbered; ++n) d.DO_ALIAS_NAME[n] = e.Text(Numbered("aliasdoname_%02d", n), kDvrTextMax);
    // Per source kind: camera, input, output. "dialarmpaudio" and
    // "doalarmpaudio" are spelt so by the older program.
    const char* popup[] = {"camalarmpopup_%02d", "dialarmpopup_%02d", "doalarmpopup_%02d"};
    const char* audio[] = {"camalarmaudio_%02d", "dialarmpaudio_%02d", "doalarmpaudio_%02d"};
    const char* save[] = {"camsavelog_%02d", "disavelog_%02d", "dosavelog_%02d"};
    const char* ext[] = {"camextmsg_%02d", "diextmsg_%02d", "doextmsg_%02d"};
    // k picks both the name pattern and the first index: k = 1, n = 3 reads "dialarmpopup_03" into
    // ALARM_POPUP[1][3]. The patterns in each array must therefore keep the order of the source
    // kinds.
    for (int k = 0; k < cms::kSourceKinds; ++k) {
        for (int n = 0; n < kNumbered; ++n) d.ALARM_POPUP[k][n] = e.Number(Numbered(popup[k], n));
    }
    for (int k = 0; k < cms::kSourceKinds; ++k) {
        for (int n = 0; n < kNumbered; ++n) d.ALARM_AUDIO[k][n] = e.Number(Numbered(audio[k], n));
    }
    for (int k = 0; k < cms::kSourceKinds; ++k) {
        for (int n = 0; n < kNumbered; ++n) d.SAVE_LOG[k][n] = e.Number(Numbered(save[k], n));
    }
    for (int k = 0; k < cms::kSourceKinds; ++k) {
        for (int n = 0; n < kNumbered; ++n) d.EXT_MSG[k][n] = e.Text(Numbered(ext[k], n), cms::kExtMsgMax);
    }
    for (int n = 0; n < kNumbered; ++n) d.CAM_NAME[n] = e.Text(Numbered("cameraname_%02d", n), kDvrTextMax);
}

}  // namespace

namespace cms {

bool ReadLegacyDvrList(const CXMLParser& parser, std::array<DVR_CONFIG, MAX_SERVERS>& dvrSlots,
                       std::array<std::string, MAX_SERVERS>& uuids, ConfigError* error) {
    // Ensures that no UUID of an earlier load can fill a slot that the new document leaves empty.
    for (std::string& u : uuids) u.clear();
    parser.GetAttributeList("DVR", "UUID", uuids);
    try {
        for (std::size_t k = 0; k < dvrSlots.size(); ++k) {
            ClearDvrSlot(dvrSlots[k]);
            if (uuids[k].empty()) continue;
            // The slot keeps the UUID cut to kUuidMax, but the lookup below needs the full text to
            // match the document's attribute.
            dvrSlots[k].UUID = CutUtf8(uuids[k], kUuidMax);
            ReadSlot(DvrElement(parser, uuids[k]), dvrSlots[k]);
        }
    } catch (const ConfigError& e) {
        // Slots before the bad one are already filled, so all are cleared: the caller gets the
        // whole list or nothing.
        for (DVR_CONFIG& d : dvrSlots) ClearDvrSlot(d);
        if (error) *error = e;
        return false;
    }
    return true;
}

}  // namespace cms

// path_ is built from folder_ and subPath_, so both must stay declared before it in the class. An
// empty subPath gives folder/server.xml.
CConfigData::CConfigData(fs::path folder, std::string subPath)
    : folder_(std::move(folder)), subPath_(std::move(subPath)), path_(folder_ / subPath_ / "server.xml") {
    Load();
}

// Defined here because destroying the unique_ptr needs the complete CXMLParser, which the header
// only forward-declares.
CConfigData::~CConfigData() = default;

long CConfigData::Load() {
    error_ = {};
    error_.file = path_.string();
    rootName_.clear();
    parser_ = std::make_unique<CXMLParser>(path_.string());
    switch (parser_->source()) {
        case CXMLParser::Source::kLoaded:
        case CXMLParser::Source::kText:
            // Set before the slots are read, so the root name is known even when a value then
            // fails.
            rootName_ = parser_->RootName();
            return ParseDvrList();
        case CXMLParser::Source::kMissing:
            error_.kind = cms::ConfigError::Kind::CannotRead;
            error_.detail = "there is no such file, or it is empty";
            break;
        case CXMLParser::Source::kUnreadable:
        case CXMLParser::Source::kBroken:
            error_.kind = cms::ConfigError::Kind::CannotRead;
            error_.detail = parser_->loadProblem();
            break;
    }
    // Without a parser, a later ParseDvrList returns kFail.
    parser_.reset();
    for (DVR_CONFIG& d : dvr_) cms::ClearDvrSlot(d);
    return kFail;
}

long CConfigData::ParseDvrList() {
    if (!parser_) return kFail;
    if (!cms::ReadLegacyDvrList(*parser_, dvr_, uuids_, &error_)) {
        // The caught error replaced error_ as a whole, including the file name that Load had set.
        error_.file = path_.string();
        return kFail;
    }
    return 0;
}

void CConfigData::CopyDvrConfigs(CMS_CONFIG& destination) const {
    std::copy(dvr_.begin(), dvr_.end(), destination.DVR.begin());
}

bool ConvertLegacyServerList(const fs::path& folder, cms::ConfigError* error) {
    auto config = std::make_unique<CMS_CONFIG>();
    {
        // The inner block destroys this reader before SaveDataToXml writes to the same path.
        CConfigData data(folder, "");
        if (data.Error().IsError()) {
            if (error) *error = data.Error();
            return false;
        }
        // Converting a current file would lose its passwords and backup
        // settings.
        if (data.RootName() == "PROFILE") {
            if (error) {
                *error = {};
                error->kind = cms::ConfigError::Kind::CannotRead;
                error->file = data.Path().string();
                error->detail = "it is a current server.xml, not an older server list";
            }
            return false;
        }
        data.CopyDvrConfigs(*config);
    }
    return SaveDataToXml((folder / "server.xml").string(), config.get(), error);
}
