#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The files of the system the kill test writes, one generation number in
// each, and how each is read back. A folder holds one of each.
namespace kill_test {

struct SystemFiles {
    std::filesystem::path folder;

    std::filesystem::path Settings() const { return folder / "settings.ini"; }
    std::filesystem::path Profiles() const { return folder / "profiles.xml"; }
    std::filesystem::path Server() const { return folder / "server.xml"; }
    std::filesystem::path Views() const { return folder / "Velmora.xml"; }
    std::filesystem::path Positions() const { return folder / "pos.cfg"; }
    std::filesystem::path Recording() const { return folder / "camera.vq5"; }
    // fennick's database of one DVR; cmslog.mdb and FKLog.mdb lie in the
    // folder itself.
    std::filesystem::path BackupDatabase() const { return folder / "Gate" / "filesta.bdb"; }

    // Writes generation `g` into every file but the recording and the event
    // log; false with the reason when one cannot be written.
    bool WriteGeneration(std::int64_t g, std::string* error) const;

    // The generation each file holds; nullopt (with the reason) when the
    // file does not read as a whole file of its kind. A missing file reads
    // as generation 0.
    std::optional<std::int64_t> SettingsGeneration(std::string* error) const;
    std::optional<std::int64_t> ProfilesGeneration(std::string* error) const;
    std::optional<std::int64_t> ServerGeneration(std::string* error) const;
    std::optional<std::int64_t> ViewsGeneration(std::string* error) const;
    std::optional<std::int64_t> PositionsGeneration(std::string* error) const;
};

}  // namespace kill_test
