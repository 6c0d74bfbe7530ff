#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A profile package ("*.bkp"): the files of a profile folder, each behind a
// 204-byte header, with no overall header, count or end mark:
//
//   offset   0  100 bytes  version tag of the writer, NUL-terminated, zero-padded
//   offset 100  100 bytes  file name without folder, NUL-terminated, zero-padded
//   offset 200    4 bytes  record length: 204 + the file's size, signed 32-bit little-endian
//   offset 204             the file's bytes
//
// A package is outside input: its lengths and names are checked before
// anything is allocated or written. Main thread; no state.
namespace cms {

class DvrSecretBox;
class PackageSecretBox;

constexpr std::size_t kPackageHeaderBytes = 204;
constexpr std::size_t kPackageTextBytes = 100;
// The whole package is read into memory: far more than a profile's files.
constexpr std::size_t kMaxPackageBytes = 256u << 20;

// The files of a profile that travel, in the order an export writes them
// (server.xml always, the others when present); the only names an import
// writes.
inline constexpr std::array<std::string_view, 4> kPackageFiles{"server.xml", "emap.xml", "Velmora.xml",
                                                               "pos.cfg"};

struct PackageRecord {
    std::string tag;
    std::string name;
    std::string data;
};

struct PackageContents {
    // A record length below 204 or beyond the rest of the package, a header
    // cut short, a file name without its NUL: nothing of it may be used.
    bool damaged = false;
    std::string problem;
    std::vector<PackageRecord> records;

    // The version tag of the first record; empty when there is none.
    std::string FirstTag() const { return records.empty() ? std::string() : records.front().tag; }
};

// One record: header and data.
std::string PackRecord(std::string_view tag, std::string_view name, std::string_view data);

PackageContents ParsePackage(std::string_view bytes);

struct ExportResult {
    enum class Status {
        kWritten,
        kNoServerXml,  // the profile folder has no server.xml: nothing to export
        kCannotRead,   // a file of the profile cannot be read, or its server.xml cannot be converted
        kNoSpace,      // the package does not fit on its disk
        kCannotWrite,  // the package cannot be written
    };
    Status status = Status::kCannotWrite;
    // DVRs whose password travels empty: it does not open with this user's key.
    std::vector<std::string> emptied;
    std::string detail;
};

// Writes the package of the profile folder atomically (0600): a failure
// leaves a file already at that path as it was. server.xml travels with its
// DVR passwords sealed under `package` (see PackagedServerXml.h), which may
// be null when it holds none; the other files as they are. `userBox` null:
// the user's own key.
ExportResult ExportProfile(const std::filesystem::path& packagePath, const std::filesystem::path& profileFolder,
                           std::string_view versionTag, PackageSecretBox* package,
                           DvrSecretBox* userBox = nullptr);

// Writes the records among kPackageFiles into the folder, which must exist;
// other names are skipped (and logged), an empty record gives no file, a
// name met again replaces the earlier file. False, with the reason, when a
// file cannot be written.
bool UnpackProfile(const PackageContents& package, const std::filesystem::path& folder, std::string* error);

}  // namespace cms
