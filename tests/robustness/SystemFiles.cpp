/*
 * Stamps one generation number into five files of a folder and reads it back from each, so that a
 * run cut off at any moment can be checked afterwards. Writing goes file by file and stops at the
 * first failure. Reading takes each file alone: a missing one is generation 0, while one that does
 * not load or whose parts disagree gives nullopt and a reason. Writer and readers share the key,
 * the UUID and the text forms of the number, so a change on one side needs the same change on the
 * other.
 */
#include "SystemFiles.h"

#include <memory>
#include <span>
#include <vector>

#include "libcms/config/ServerXml.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/profiles/CXMLParser.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryKey.h"
#include "platform/SettingsStore.h"
#include "qenodvr-client/libqenodvr/PositionTable.h"

namespace kill_test {

namespace {

constexpr const char* kKey = "SOFTWARE\\DVR\\DVR\\KillTest";
constexpr const char* kDvrUuid = "kill-test-dvr";

std::optional<std::int64_t> Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

// Takes decimal digits only, so a sign, a space or an empty text gives nullopt. The limit of 15
// digits keeps std::stoll from throwing: 999999999999999 is far below the largest 64-bit value.
std::optional<std::int64_t> Number(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15) {
        return std::nullopt;
    }
    return std::stoll(text);
}

}  // namespace

// Settings come first because kill_test_writer goes on from the number found there: after a kill
// in the middle, settings.ini holds g while later files may still hold an older number. With
// another file ahead of it, a restarted run could write a number that file already has.
bool SystemFiles::WriteGeneration(std::int64_t g, std::string* error) const {
    const std::string text = std::to_string(g);

    platform::SettingsStore store(Settings());
    if (!store.Update(
            [&](platform::SettingsTree& t) {
                return t.CreateKey(platform::HKEY_CURRENT_USER, kKey) &&
                       t.SetValue(platform::HKEY_CURRENT_USER, kKey, "Generation",
                                  platform::SettingValue::String(text));
            },
            error)) {
        return false;
    }

    CXMLParser profiles(Profiles().string());
    // Exactly one GLOBALVALUE must take the number, as ProfilesGeneration also asks for one. With
    // any other result the || skips the save.
    if (profiles.SetAttributeOfAll("GLOBALVALUE", "generation", text) != 1 || !profiles.SaveToFile(Profiles().string())) {
        if (error) *error = "profiles.xml not written";
        return false;
    }

    auto config = std::make_unique<CMS_CONFIG>();
    config->HEADER.VERSION = "Velmora-2.30";
    DVR_CONFIG& dvr = config->DVR[0];
    dvr.UUID = kDvrUuid;
    // The number goes into two fields, here and in USER_PASSWD, so that ServerGeneration can
    // notice a record mixed from two writes: 12 gives "generation 12" and "pw-12".
    dvr.NAME = "generation " + text;
    dvr.IP = "127.0.0.1";
    dvr.PORT = 80;
    dvr.USER_NAME = "admin";
    dvr.USER_PASSWD = "pw-" + text;
    dvr.CAM_COUNT = 4;
    cms::ConfigError configError;
    if (!SaveDataToXml(Server().string(), config.get(), &configError)) {
        if (error) *error = configError.Message();
        return false;
    }

    auto set = std::make_unique<CMS_CONFIG_SET>();
    set->GSM_DATA.DURATION = static_cast<int32_t>(g);
    if (SaveConfigSetToXml(Views().string(), set.get(), &configError) != cms::ConfigSetSave::Written) {
        if (error) *error = configError.Message();
        return false;
    }

    qenodvr::PositionTable table;
    // Every record gets the same number, which lets PositionsGeneration tell a half-replaced file
    // by records that differ.
    for (int type = 0; type < qenodvr::kSplitTypes; ++type) table.SetSplitType(type, static_cast<int32_t>(g));
    if (!table.Save(Positions())) {
        if (error) *error = "pos.cfg not written";
        return false;
    }
    return true;
}

std::optional<std::int64_t> SystemFiles::SettingsGeneration(std::string* error) const {
    if (!std::filesystem::exists(Settings())) return 0;
    platform::SettingsStore store(Settings());
    std::optional<platform::SettingValue> value;
    std::string why;
    if (!store.Read([&](const platform::SettingsTree& t) { value = t.GetValue(platform::HKEY_CURRENT_USER, kKey, "Generation"); },
                    &why)) {
        return Fail(error, "settings.ini: " + why);
    }
    // Checked before the missing value: a store that was read with a problem must not pass for a
    // fresh one at generation 0.
    if (!store.LastProblem().empty()) return Fail(error, store.LastProblem());
    if (!value) return 0;
    std::optional<std::int64_t> g = value->type == platform::SettingValue::Type::String ? Number(value->text) : std::nullopt;
    if (!g) return Fail(error, "settings.ini: a generation that is no number");
    return g;
}

std::optional<std::int64_t> SystemFiles::ProfilesGeneration(std::string* error) const {
    if (!std::filesystem::exists(Profiles())) return 0;
    CXMLParser profiles(Profiles().string());
    if (profiles.source() != CXMLParser::Source::kLoaded) return Fail(error, "profiles.xml: " + profiles.loadProblem());
    std::vector<std::string> values(1);
    if (profiles.GetAttributeList("GLOBALVALUE", "generation", std::span<std::string>(values)) != 1) {
        return Fail(error, "profiles.xml: no GLOBALVALUE");
    }
    // An empty attribute counts as not yet stamped; Number would refuse it.
    if (values[0].empty()) return 0;
    std::optional<std::int64_t> g = Number(values[0]);
    if (!g) return Fail(error, "profiles.xml: a generation that is no number");
    return g;
}

std::optional<std::int64_t> SystemFiles::ServerGeneration(std::string* error) const {
    auto config = std::make_unique<CMS_CONFIG>();
    cms::ConfigError configError;
    cms::ServerLoad load = LoadDataFromXml(Server().string(), config.get(), &configError);
    if (load == cms::ServerLoad::NoFile) return 0;
    if (load != cms::ServerLoad::Read || configError.kind != cms::ConfigError::Kind::None) {
        return Fail(error, "server.xml: " + configError.Message());
    }
    const DVR_CONFIG& dvr = config->DVR[0];
    const std::string prefix = "generation ";
    // Searching backwards from position 0 can match only at the start, so this asks whether NAME
    // begins with the prefix.
    if (dvr.UUID != kDvrUuid || dvr.NAME.rfind(prefix, 0) != 0) return Fail(error, "server.xml: not the DVR written");
    std::optional<std::int64_t> g = Number(dvr.NAME.substr(prefix.size()));
    if (!g || dvr.USER_PASSWD != "pw-" + std::to_string(*g) || dvr.CAM_COUNT != 4) {
        return Fail(error, "server.xml: the DVR's fields do not belong together");
    }
    return g;
}

std::optional<std::int64_t> SystemFiles::ViewsGeneration(std::string* error) const {
    auto set = std::make_unique<CMS_CONFIG_SET>();
    cms::ConfigError configError;
    cms::ConfigSetLoad load = LoadConfigSetFromXml(Views().string(), set.get(), &configError);
    if (load == cms::ConfigSetLoad::NoFile) return 0;
    if (load != cms::ConfigSetLoad::Read) return Fail(error, "Velmora.xml: " + configError.Message());
    return set->GSM_DATA.DURATION;
}

std::optional<std::int64_t> SystemFiles::PositionsGeneration(std::string* error) const {
    if (!std::filesystem::exists(Positions())) return 0;
    std::error_code ec;
    // Given an error code, file_size does not throw but returns the largest value, which does not
    // match the expected size, so a failed query ends here too.
    if (std::filesystem::file_size(Positions(), ec) != qenodvr::kPositionFileSize) {
        return Fail(error, "pos.cfg: not of its size");
    }
    std::optional<std::string> bytes = platform::ReadFileBytes(Positions(), qenodvr::kPositionFileSize);
    if (!bytes) return Fail(error, "pos.cfg: unreadable");
    // The split type of every record is the generation, at byte 100.
    auto at = [&](int type) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes->data()) + type * qenodvr::kSplitRecordSize + 100;
        // The bytes are put together lowest first: 2C 01 00 00 gives 44 + 1 * 256 = 300. The top
        // byte is made unsigned before its shift, since 128 or more would otherwise reach an int's
        // sign bit.
        return static_cast<std::int64_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    };
    for (int type = 1; type < qenodvr::kSplitTypes; ++type) {
        if (at(type) != at(0)) return Fail(error, "pos.cfg: records of two generations");
    }
    return at(0);
}

}  // namespace kill_test
